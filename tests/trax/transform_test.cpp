// Moving, rotating, scaling and cloning cuts.
#include "trax_fixture.h"

#include <gtest/gtest.h>

namespace {

// Every pixel holds v, so any sample taken inside the 100 x 100 image reads exactly v, wherever
// the cut lies.
Img flatGray(uint8_t v)
{
    return patternImage(QIT_GRAY, 100, 100, [v](int, int, int) { return v; });
}

} // namespace

// qctMove shifts the geometry and the laid-out items in place and keeps sampled values. qctRotate,
// qctScale and qctUpdateMap rebuild the map and zero the values, even as a 0-degree turn or a
// factor of 1.
TEST(TraxTransform, MoveKeepsValuesRebuildsResetThem)
{
    Img img = flatGray(77);
    Cut c = makeCut(QCT_CIRCLE);
    qctShot(c.get(), img.get(), 0, 0);
    ASSERT_EQ(item(c.get(), 0, 3).value[0], 77);

    // The default circle's centre moves from (30, 30) to (35, 28). Item 0 sits at centre x plus
    // radius, 35 + 15 = 50, which is also the bounding rectangle's right edge.
    qctMove(c.get(), 5, -2);
    EXPECT_EQ(qctGetGeometry(c.get(), 0), 35);
    EXPECT_EQ(qctGetGeometry(c.get(), 1), 28);
    EXPECT_EQ(item(c.get(), 0, 3).value[0], 77); // values survive a move
    EXPECT_DOUBLE_EQ(item(c.get(), 0, 0).x, 50);
    EXPECT_DOUBLE_EQ(qctGetBoundRect(c.get()).right, 50);

    qctRotate(c.get(), 0, 0, 0);
    EXPECT_EQ(item(c.get(), 0, 3).value[0], 0);
    qctShot(c.get(), img.get(), 0, 0);
    qctScale(c.get(), 1);
    EXPECT_EQ(item(c.get(), 0, 3).value[0], 0);
    qctShot(c.get(), img.get(), 0, 0);
    qctUpdateMap(c.get());
    EXPECT_EQ(item(c.get(), 0, 3).value[0], 0);
}

TEST(TraxTransform, MoveCarriesEveryControlPoint)
{
    // Type codes 0 to 13 are each checked.
    for (int32_t type = 0; type < 14; ++type) {
        SCOPED_TRACE(type);
        Cut c = makeCut(type);
        Cut moved(qctClone(c.get()));
        // The clone is laid out from the moved geometry, so comparing it with the moved cut's own
        // items checks that the move shifted the map and the control points alike.
        qctMove(moved.get(), 3, 4);
        // The moved map equals the map laid out from the moved geometry.
        Cut rebuilt(qctClone(moved.get()));
        ASSERT_EQ(qctGetCount(rebuilt.get()), qctGetCount(c.get()));
        for (int32_t p = 0; p < qctGetCount(c.get()); ++p)
            for (int32_t i = 0; i < qctGetPathLength(qctGetAt(c.get(), p)); ++i) {
                EXPECT_NEAR(item(moved.get(), p, i).x, item(c.get(), p, i).x + 3, 1e-9);
                EXPECT_NEAR(item(rebuilt.get(), p, i).x, item(moved.get(), p, i).x, 1e-9);
                EXPECT_NEAR(item(rebuilt.get(), p, i).y, item(moved.get(), p, i).y, 1e-9);
            }
    }
}

TEST(TraxTransform, Rotate)
{
    Cut line = makeCut(QCT_LINE); // (11, 30) -> (69, 30)
    // The centre (40, 30) is the line's midpoint, so a half turn swaps its ends. Item 0 follows
    // the new start at x 69.
    qctRotate(line.get(), 40, 30, 180);
    EXPECT_NEAR(qctGetGeometry(line.get(), 0), 69, 1e-9);
    EXPECT_NEAR(qctGetGeometry(line.get(), 1), 30, 1e-9);
    EXPECT_NEAR(qctGetGeometry(line.get(), 2), 11, 1e-9);
    EXPECT_NEAR(item(line.get(), 0, 0).x, 69, 1e-9);

    // A positive angle turns from +x towards +y.
    Cut pt = makeCut(QCT_POINT);
    // The offset (15, 0) from (0, 15) turns into (0, 15), putting the point at (0, 30).
    qctRotate(pt.get(), 0, 15, 90);
    EXPECT_NEAR(qctGetGeometry(pt.get(), 0), 0, 1e-9);
    EXPECT_NEAR(qctGetGeometry(pt.get(), 1), 30, 1e-9);

    Cut poly = makeCut(QCT_POLYGON);
    // Indexes 4 and 5 hold the vertex at the rotation centre (69, 30), the only point a turn
    // leaves fixed.
    qctRotate(poly.get(), 69, 30, 37);
    EXPECT_NEAR(qctGetGeometry(poly.get(), 4), 69, 1e-9);
    EXPECT_NEAR(qctGetGeometry(poly.get(), 5), 30, 1e-9);

    // The shape's own angles stay; only its control points turn.
    Cut rake = makeCut(QCT_RAKE);
    // Index 4 still reads 0 after a 30-degree turn about the origin.
    qctRotate(rake.get(), 0, 0, 30);
    EXPECT_EQ(qctGetGeometry(rake.get(), 4), 0);
}

TEST(TraxTransform, ScaleAboutTheOrigin)
{
    Cut c = makeCut(QCT_CIRCLE);
    // Centre (30, 30) becomes (60, 60) and radius 15 becomes 30. The single path holds 188 items,
    // about the circumference 2π·30 ≈ 188.5.
    qctScale(c.get(), 2);
    EXPECT_EQ(qctGetGeometry(c.get(), 0), 60);
    EXPECT_EQ(qctGetGeometry(c.get(), 1), 60);
    EXPECT_EQ(qctGetGeometry(c.get(), 2), 30);
    EXPECT_EQ(lengths(c.get()), std::vector<int32_t>{188});

    Cut e = makeCut(QCT_ELLIPSE);
    // With x doubled and y halved, centre (30, 30) becomes (60, 15), and radii 15 and 15 become 30
    // and 7.5.
    qctScaleEx(e.get(), 2, 0.5);
    EXPECT_EQ(qctGetGeometry(e.get(), 0), 60);
    EXPECT_EQ(qctGetGeometry(e.get(), 1), 15);
    EXPECT_EQ(qctGetGeometry(e.get(), 2), 30);
    EXPECT_EQ(qctGetGeometry(e.get(), 3), 7.5);

    Cut eye = makeCut(QCT_BULLSEYE);
    qctScaleEx(eye.get(), 2, 3);
    EXPECT_EQ(qctGetGeometry(eye.get(), 1), 90);
    EXPECT_EQ(qctGetGeometry(eye.get(), 2), 24);
    EXPECT_EQ(qctGetGeometry(eye.get(), 3), 50);
    EXPECT_EQ(qctGetGeometry(eye.get(), 4), 3); // counts are not scaled

    Cut two = makeCut(QCT_ANYTWO);
    // The factors 0.5 and 2 leave index 6 at 34.5 and index 7 at 84.
    qctScaleEx(two.get(), 0.5, 2);
    EXPECT_EQ(qctGetGeometry(two.get(), 6), 34.5);
    EXPECT_EQ(qctGetGeometry(two.get(), 7), 84);
}

// Every geometry value is offset by 1 and the map rebuilt, so a clone that fell back to defaults
// would fail. Alignment and a shot are also applied before cloning.
TEST(TraxTransform, CloneCopiesGeometryAndAlignmentNotValues)
{
    Img img = flatGray(9);
    for (int32_t type = 0; type < 14; ++type) {
        SCOPED_TRACE(type);
        Cut c = makeCut(type);
        for (int32_t i = 0; i < qctGetGeometryCount(c.get()); ++i)
            qctSetGeometry(c.get(), i, qctGetGeometry(c.get(), i) + 1);
        qctUpdateMap(c.get());
        qctAlign(c.get(), 1, 2, 3, 4, 5, 7);
        qctSetAlignType(c.get(), 6);
        qctShot(c.get(), img.get(), 0, 0);

        // The clone must match the geometry from index -1 upward, the alignment and the path
        // lengths. Its items start with value 0 and channel 0, although the source was shot.
        Cut k(qctClone(c.get()));
        ASSERT_TRUE(k);
        EXPECT_EQ(qctGetType(k.get()), type);
        for (int32_t i = -1; i < qctGetGeometryCount(c.get()); ++i)
            EXPECT_EQ(qctGetGeometry(k.get(), i), qctGetGeometry(c.get(), i)) << i;
        EXPECT_EQ(qctGetAlignType(k.get()), 6);
        EXPECT_EQ(qctGetAlignAngle(k.get()), 5);
        EXPECT_EQ(qctGetAlignCenter(k.get()).y, 4);
        EXPECT_EQ(qctGetAlignOffset(k.get()).x, 1);
        EXPECT_EQ(lengths(k.get()), lengths(c.get()));
        EXPECT_EQ(item(k.get(), 0, 0).value[0], 0);
        EXPECT_EQ(qctGetAt(k.get(), 0)->channel, 0);
        // Vertex shapes own their own array.
        if (type == QCT_POLYLINE || type == QCT_POLYGON || type == QCT_ANYSEG) {
            // Writing the clone's first vertex must leave the source's vertex unchanged.
            qctSetGeometry(k.get(), 0, -50);
            EXPECT_NE(qctGetGeometry(c.get(), 0), -50);
        }
    }
}

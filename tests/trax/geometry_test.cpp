// Geometry indices, counts, clamps and out-of-range reads.
#include "trax_fixture.h"

#include <gtest/gtest.h>

TEST(TraxGeometry, CountsAndOutOfRangeReads)
{
    struct Case {
        int32_t type, count;
        double outside; // qctGetGeometry one past the last index
    };
    // The value read past the last index differs by shape, so no single sentinel can be relied on.
    const Case table[] = {
        {QCT_POINT, 2, -1.0},
        {QCT_LINE, 4, 4294967295.0},
        {QCT_ARC, 5, 4294967295.0},
        {QCT_CIRCLE, 3, 4294967295.0},
        {QCT_BULLSEYE, 5, 4294967295.0},
        {QCT_RAKE, 6, 4294967295.0},
        {QCT_SPOKE, 6, 4294967295.0},
        {QCT_POLYLINE, 6, -1.0},
        {QCT_ELLIPSE, 5, 4294967295.0},
        {QCT_ANYTWO, 8, 4294967295.0},
        {QCT_POLYGON, 6, -1.0},
        {QCT_ARCH, 7, 4294967295.0},
        {QCT_ANYSEG, 4, 0.0},
        {QCT_SQUARE, 5, 0.0},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.type);
        Cut cut = makeCut(c.type);
        EXPECT_EQ(qctGetGeometryCount(cut.get()), c.count);
        // Index c.count is one past the last valid index, because indices run from 0 to count - 1.
        EXPECT_EQ(qctGetGeometry(cut.get(), c.count), c.outside);
        // Every index reads back what was set.
        for (int32_t i = 0; i < c.count; ++i) {
            // 2.0 + i gives each index its own value, so a write landing on a neighbouring index
            // would show.
            qctSetGeometry(cut.get(), i, 2.0 + i);
            EXPECT_EQ(qctGetGeometry(cut.get(), i), 2.0 + i) << i;
        }
    }
}

TEST(TraxGeometry, SetIsStoredButNotLaidOutUntilUpdate)
{
    Cut line = makeCut(QCT_LINE);
    // Index 2 is the line's end x, which moves from 69 to 20.5. The map keeps its 59 samples until
    // qctUpdateMap.
    qctSetGeometry(line.get(), 2, 20.5);
    EXPECT_EQ(qctGetGeometry(line.get(), 2), 20.5);
    EXPECT_EQ(lengths(line.get()), std::vector<int32_t>{59}); // stale map
    EXPECT_EQ(qctGetBoundRect(line.get()).right, 69);
    qctUpdateMap(line.get());
    // The new length is 9.5, and the layout gives ceil(9.5) + 1 = 11 samples, matching 58 + 1 = 59
    // before.
    EXPECT_EQ(lengths(line.get()), std::vector<int32_t>{11});
    EXPECT_EQ(qctGetBoundRect(line.get()).right, 21);
    // The line has 4 indices, so index 7 is silently ignored in this build.
    qctSetGeometry(line.get(), 7, 1); // outside: nothing changes
    // Index 3, the end y, still holds its default of 30.
    EXPECT_EQ(qctGetGeometry(line.get(), 3), 30);
}

TEST(TraxGeometry, Clamps)
{
    struct Case {
        int32_t type, index;
        double value, stored;
    };
    const Case table[] = {
        {QCT_BULLSEYE, 2, 1.0, 2.0},  // inner radius at least 2
        {QCT_BULLSEYE, 3, 5.0, 13.0}, // outer at least inner (12) + 1
        {QCT_BULLSEYE, 4, 1.9, 3.0},  // below 2: ignored
        {QCT_BULLSEYE, 4, 7.8, 7.0},  // truncated
        {QCT_ARCH, 2, -4.0, 2.0},
        {QCT_ARCH, 3, 29.5, 30.0},
        {QCT_ARCH, 6, 1.0, 2.0}, // at least 2
        {QCT_ARCH, 6, 4.9, 4.0},
        {QCT_RAKE, 5, 0.5, 2.0}, // below 1: ignored
        {QCT_RAKE, 5, 1.0, 1.0},
        {QCT_SPOKE, 5, 1.0, 2.0}, // at least 2
        {QCT_SPOKE, 5, 6.7, 6.0},
        {QCT_SPOKE, 2, 0.5, 0.5}, // spoke radii are not clamped
        {QCT_POLYGON, -1, 3.0, 3.0},
        {QCT_ANYSEG, -1, 2.0, 2.0},
        {QCT_ANYSEG, -1, 4.0, 4.0},
        {QCT_BULLSEYE, 4, 1e12, QCT_MAX_SEGMENTS}, // beyond any map's capacity
    };
    for (const Case &c : table) {
        SCOPED_TRACE(testing::Message() << c.type << " [" << c.index << "] = " << c.value);
        Cut cut = makeCut(c.type);
        // The value read back is the one after clamping or truncation. An ignored set leaves the
        // default.
        qctSetGeometry(cut.get(), c.index, c.value);
        EXPECT_EQ(qctGetGeometry(cut.get(), c.index), c.stored);
    }
    // The arch's segment count of 1 stores 2, and two arcs are laid out.
    Cut arch = makeCut(QCT_ARCH);
    qctSetGeometry(arch.get(), 6, 1);
    qctUpdateMap(arch.get());
    EXPECT_EQ(qctGetCount(arch.get()), 2);
}

TEST(TraxGeometry, RakeOfOneToothAndManyTeeth)
{
    Cut rake = makeCut(QCT_RAKE);
    // One tooth sits on the rake's left edge at x 15.
    qctSetGeometry(rake.get(), 5, 1);
    qctUpdateMap(rake.get());
    ASSERT_EQ(qctGetCount(rake.get()), 1);
    EXPECT_EQ(item(rake.get(), 0, 0).x, 15);
    qctSetGeometry(rake.get(), 5, 51);
    qctUpdateMap(rake.get());
    ASSERT_EQ(qctGetCount(rake.get()), 51);
    EXPECT_DOUBLE_EQ(item(rake.get(), 50, 0).x, 65); // left to right, one per pixel
    // 51 teeth have 50 gaps of 1 pixel from x 15, so tooth 50 is at 65 and tooth 25 is at 15 + 25
    // = 40.
    EXPECT_DOUBLE_EQ(item(rake.get(), 25, 0).x, 40);
}

TEST(TraxGeometry, PathsMadeByTheCaller)
{
    // A path made here has owned 0, unlike the paths a cut lays out itself, and its items start
    // zeroed.
    QxPath *p = qctCreatePath(1, 3, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(qctGetPathLength(p), 2);
    EXPECT_EQ(qctGetPathChannel(p), 3);
    EXPECT_EQ(p->owned, 0);
    // value holds four entries, so index 3 is its last.
    EXPECT_EQ(qctGetPathArray(p)[1].value[3], 0);
    EXPECT_EQ(qctGetPathArray(p)[1].x, 0);
    qctDestroyPath(p);
    // Both destroy calls accept null without effect.
    qctDestroyPath(nullptr);
    qxDestroyCut(nullptr);
    // Type codes run from 0 to 13, so 14 and -1 give null.
    EXPECT_EQ(qxCreateCut(14), nullptr);
    EXPECT_EQ(qxCreateCut(-1), nullptr);
}

#if defined(QX_DIAGNOSTIC)
// Built only with QX_DIAGNOSTIC. Each call breaks a precondition and must abort with a message
// containing "precondition".
TEST(TraxGeometryDeathTest, DiagnosticBuildsStopOnBrokenPreconditions)
{
    Cut circle = makeCut(QCT_CIRCLE);
    // A circle has indices 0 to 2. Where a release build ignores index 3, this build aborts.
    EXPECT_DEATH(qctSetGeometry(circle.get(), 3, 1), "precondition");
    // A radius of 0 is stored by the set but refused when the map is laid out.
    qctSetGeometry(circle.get(), 2, 0);
    EXPECT_DEATH(qctUpdateMap(circle.get()), "precondition");
    Cut poly = makeCut(QCT_POLYLINE);
    EXPECT_DEATH(qctSetGeometry(poly.get(), -1, 1), "precondition");
    EXPECT_DEATH(qctGetCount(nullptr), "precondition");
    EXPECT_DEATH(qctCreatePath(0, 0, 1), "precondition");
}
#endif

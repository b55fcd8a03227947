// Bad input on the safe paths: this program links a copy of the library
// built without the precondition stops, so every call below runs to its
// documented end.  Run under the sanitizers, it also shows that nothing is
// read or written outside the cut, image, mask or arrays.
#include "trax_fixture.h"

#include <qx/veil.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Img flat(uint8_t v)
{
    return patternImage(QIT_GRAY, 50, 50, [v](int, int, int) { return v; });
}

} // namespace

TEST(TraxUnchecked, NullCutsPathsAndImages)
{
    EXPECT_EQ(qctGetType(nullptr), -1);
    EXPECT_EQ(qctGetCount(nullptr), 0);
    EXPECT_EQ(qctGetAt(nullptr, 0), nullptr);
    EXPECT_EQ(qctGetMap(nullptr), nullptr);
    EXPECT_EQ(qctGetBoundRect(nullptr).right, 0);
    EXPECT_EQ(qctGetGeometryCount(nullptr), 0);
    EXPECT_EQ(qctGetGeometry(nullptr, 0), -1.0);
    EXPECT_EQ(qctGetAlignType(nullptr), -1);
    EXPECT_EQ(qctClone(nullptr), nullptr);
    EXPECT_EQ(qctGetPathLength(nullptr), 0);
    EXPECT_EQ(qctGetPathArray(nullptr), nullptr);
    EXPECT_EQ(qctCreatePath(0, 1, 1), nullptr);
    EXPECT_EQ(qctCreatePath(-5, 1, 1), nullptr);
    qctSetGeometry(nullptr, 0, 1);
    qctUpdateMap(nullptr);
    qctMove(nullptr, 1, 1);
    qctRotate(nullptr, 0, 0, 1);
    qctScale(nullptr, 2);
    qctAlign(nullptr, 0, 0, 0, 0, 0, 7);
    qctSetAlignType(nullptr, 1);
    Img img = flat(3);
    qctShot(nullptr, img.get(), 0, 0);
    EXPECT_EQ(qctDraw(nullptr, nullptr, nullptr), nullptr);

    Cut c = makeCut(QCT_LINE);
    qctShot(c.get(), nullptr, 0, 0);
    qctShotE1(c.get(), nullptr, 0, 0, nullptr);
    qctShotE2(c.get(), nullptr, 0, 0, 1, nullptr);
    EXPECT_EQ(qctGetAt(c.get(), 0)->channel, 0);
    EXPECT_EQ(qctGetAt(c.get(), 1), nullptr);
    EXPECT_EQ(qctGetAt(c.get(), -1), nullptr);
}

TEST(TraxUnchecked, IndexesOutsideTheRangeChangeNothing)
{
    for (int32_t type = 0; type < 14; ++type) {
        SCOPED_TRACE(type);
        Cut c = makeCut(type);
        int32_t n = qctGetGeometryCount(c.get());
        std::vector<double> before;
        for (int32_t i = 0; i < n; ++i)
            before.push_back(qctGetGeometry(c.get(), i));
        for (int32_t bad : {n, n + 1, 1000, INT32_MAX, INT32_MIN, -7})
            if (!(bad < 0 && (type == QCT_POLYLINE || type == QCT_POLYGON || type == QCT_ANYSEG)))
                qctSetGeometry(c.get(), bad, 123);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(qctGetGeometry(c.get(), i), before[i]) << i;
        EXPECT_EQ(qctGetGeometryCount(c.get()), n);
    }
}

TEST(TraxUnchecked, GeometryThatCannotBeLaidOut)
{
    Img img = flat(9);
    struct Case {
        int32_t type, index;
        double value;
    };
    // Each leaves its ring, arc, ellipse or segment out of the map, or
    // stops at the map's capacity, and never loops for ever.
    const Case table[] = {
        {QCT_CIRCLE, 2, 0},      {QCT_CIRCLE, 2, -3},      {QCT_CIRCLE, 2, kNaN},
        {QCT_CIRCLE, 2, 1e12},   {QCT_CIRCLE, 0, kInf},    {QCT_ARC, 2, 0},
        {QCT_ARC, 3, kNaN},      {QCT_ARC, 2, 1e15},       {QCT_ARC, 3, -1e300},
        {QCT_ELLIPSE, 2, 0},     {QCT_ELLIPSE, 3, -1},     {QCT_ELLIPSE, 2, 3e6},
        {QCT_ELLIPSE, 4, kNaN},  {QCT_ELLIPSE, 0, 1e15},   {QCT_ELLIPSE, 2, 0.2},
        {QCT_LINE, 2, kNaN},     {QCT_LINE, 2, 1e300},     {QCT_LINE, 0, -kInf},
        {QCT_BULLSEYE, 2, kNaN}, {QCT_BULLSEYE, 3, 1e300}, {QCT_SPOKE, 2, 30},
        {QCT_SPOKE, 3, kNaN},    {QCT_RAKE, 2, 1e300},     {QCT_ARCH, 4, kInf},
        {QCT_SQUARE, 4, kNaN},   {QCT_ANYTWO, 0, kNaN},
    };
    for (const Case &k : table) {
        SCOPED_TRACE(testing::Message() << k.type << " [" << k.index << "] = " << k.value);
        Cut c = makeCut(k.type);
        qctSetGeometry(c.get(), k.index, k.value);
        qctUpdateMap(c.get());
        int64_t items = 0;
        for (int32_t len : lengths(c.get())) {
            EXPECT_GE(len, 2);
            items += len;
        }
        EXPECT_LE(items, QCT_MAX_MAP_ITEMS);
        qctShot(c.get(), img.get(), 0, 0);
        qctShotE2(c.get(), img.get(), kNaN, 1e300, 1, nullptr);
        QxgContext *dc = qxgCreateContext(nullptr, 50, 50, QX_CONTEXT_RETAINED, 0);
        QxgStroke *h = qctDraw(c.get(), dc, nullptr);
        EXPECT_TRUE(h);
        qctDraw(c.get(), dc, h);
        qxgDestroyContext(dc);
        Cut k2(qctClone(c.get()));
        EXPECT_TRUE(k2);
    }
    // A radius of 0 leaves the circle out; a bull's-eye keeps the rings it
    // can lay out.
    Cut circle = makeCut(QCT_CIRCLE);
    qctSetGeometry(circle.get(), 2, 0);
    qctUpdateMap(circle.get());
    EXPECT_EQ(qctGetCount(circle.get()), 0);
    EXPECT_EQ(qctGetBoundRect(circle.get()).right, 0);
}

TEST(TraxUnchecked, HugeCountsStopAtTheMapCapacity)
{
    // Millions of rings, all but the first far past the capacity: the
    // layout stops at the first ring that does not fit.
    Cut eye = makeCut(QCT_BULLSEYE);
    qctSetGeometry(eye.get(), 2, 2);
    qctSetGeometry(eye.get(), 3, 1e300);
    qctSetGeometry(eye.get(), 4, 1e9);
    EXPECT_EQ(qctGetGeometry(eye.get(), 4), QCT_MAX_SEGMENTS);
    qctUpdateMap(eye.get());
    EXPECT_EQ(lengths(eye.get()), std::vector<int32_t>{13});
    Cut spoke = makeCut(QCT_SPOKE);
    qctSetGeometry(spoke.get(), 3, 1e300);
    qctSetGeometry(spoke.get(), 5, 1e12);
    qctUpdateMap(spoke.get());
    EXPECT_EQ(qctGetCount(spoke.get()), 0);

    // Vertex counts past what a map can hold are refused.
    Cut poly = makeCut(QCT_POLYLINE);
    qctSetGeometry(poly.get(), -1, 1e12);
    qctSetGeometry(poly.get(), -1, kNaN);
    qctSetGeometry(poly.get(), -1, 0); // below 2: refused
    EXPECT_EQ(qctGetGeometry(poly.get(), -1), 3);
    Cut pg = makeCut(QCT_POLYGON);
    qctSetGeometry(pg.get(), -1, 2);
    EXPECT_EQ(qctGetGeometry(pg.get(), -1), 3);
}

TEST(TraxUnchecked, BadImagesAndMasksReadNothingOutside)
{
    Cut line = makeCut(QCT_LINE);
    Img img = flat(50);
    // Rows that run past the block: read as all zero.
    QxImage lying = *img;
    lying.height = 1000;
    qctShot(line.get(), &lying, 0, 0);
    EXPECT_EQ(item(line.get(), 0, 5).value[0], 0);
    qctShot(line.get(), img.get(), 0, -25);
    EXPECT_EQ(item(line.get(), 0, 5).value[0], 50);

    QxMask *m = qxCreateMask(QMK_SHAPE_RECT, 80, 80);
    QxMask bad = *m;
    bad.pitch = 1; // shorter than a row
    qctShotE1(line.get(), &lying, 0, 0, &bad);
    EXPECT_EQ(item(line.get(), 0, 5).value[0], 50); // skipped
    qxDestroyMask(m);

    // Far, infinite and NaN positions.
    qctShotE2(line.get(), img.get(), -1e300, 0, 0, nullptr);
    EXPECT_TRUE(std::isfinite(item(line.get(), 0, 5).value[0]));
    qctShot(line.get(), img.get(), kInf, 0);
    EXPECT_EQ(item(line.get(), 0, 5).value[0], 0);
    qctShotE2(line.get(), img.get(), 0, kNaN, 1, nullptr);
    EXPECT_EQ(item(line.get(), 0, 5).value[0], 0);
}

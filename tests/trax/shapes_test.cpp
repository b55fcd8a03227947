// Default layouts of the fourteen shapes and the layout rules of the path
// builders.
#include "trax_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Layout {
    int32_t type;
    std::vector<int32_t> lengths;
    double firstX, firstY; // first item of the first path
    double lastX, lastY;   // last item of the last path
};

} // namespace

TEST(TraxShapes, DefaultLayouts)
{
    const double s60 = 58 * std::sin(60 * kPi / 180);
    const Layout table[] = {
        {QCT_POINT, {2}, 15, 15, 15, 15},
        {QCT_LINE, {59}, 11, 30, 69, 30},
        // 90 degrees of radius 29: 2 pi 29 / 4 + 0.5 -> 46 samples.
        {QCT_ARC,
         {46},
         10,
         39,
         39 + 29 * std::cos(kPi + 45 / 29.0),
         39 + 29 * std::sin(kPi + 45 / 29.0)},
        {QCT_CIRCLE, {94}, 45, 30, 30 + 15 * std::cos(93 / 15.0), 30 + 15 * std::sin(93 / 15.0)},
        {QCT_BULLSEYE,
         {75, 116, 157},
         42,
         30,
         30 + 25 * std::cos(156 / 25.0),
         30 + 25 * std::sin(156 / 25.0)},
        {QCT_RAKE, {31, 31}, 15, 15, 65, 45},
        {QCT_SPOKE, {14, 14, 14, 14}, 48, 36, 36, 11},
        {QCT_POLYLINE, {59, 59}, 11, 30, 0, 0},
        {QCT_ELLIPSE, {}, 45, 30, 0, 0},
        {QCT_ANYTWO, {59, 59}, 11, 30, 69, 42},
        {QCT_POLYGON, {59, 59, 59}, 11, 30, 69 - 58, 30},
        {QCT_ARCH, {46, 85}, 10, 39, 0, 0},
        {QCT_ANYSEG, {59}, 11, 30, 69, 30},
        // The default rectangle outline is flat: two of its sides have no
        // length and keep both samples on the corner.
        {QCT_SQUARE, {59, 2, 59, 2}, 11, 30, 11, 30},
    };
    for (const Layout &l : table) {
        SCOPED_TRACE(l.type);
        Cut cut = makeCut(l.type);
        ASSERT_TRUE(cut);
        EXPECT_EQ(qctGetType(cut.get()), l.type);
        if (l.type == QCT_ELLIPSE) {
            // A closed integer raster: four mirrored quarters.
            ASSERT_EQ(qctGetCount(cut.get()), 1);
            EXPECT_EQ(qctGetPathLength(qctGetAt(cut.get(), 0)) % 4, 0);
        } else {
            EXPECT_EQ(lengths(cut.get()), l.lengths);
        }
        const QxPathItem &first = item(cut.get(), 0, 0);
        EXPECT_NEAR(first.x, l.firstX, 1e-9);
        EXPECT_NEAR(first.y, l.firstY, 1e-9);
        int32_t last = qctGetCount(cut.get()) - 1;
        if (l.lastX != 0 || l.lastY != 0) {
            EXPECT_NEAR(lastItem(cut.get(), last).x, l.lastX, 1e-9);
            EXPECT_NEAR(lastItem(cut.get(), last).y, l.lastY, 1e-9);
        }
        // Fresh paths: channel 0, owned, zero values; alignment all zero.
        const QxPath *p = qctGetAt(cut.get(), last);
        EXPECT_EQ(p->channel, 0);
        EXPECT_EQ(p->owned, 1);
        EXPECT_EQ(lastItem(cut.get(), last).value[0], 0);
        EXPECT_EQ(qctGetAlignType(cut.get()), 0);
        EXPECT_EQ(qctGetAlignAngle(cut.get()), 0);
    }
    // The polyline's middle vertex (40, 80.2295) ends its first path.
    Cut poly = makeCut(QCT_POLYLINE);
    EXPECT_NEAR(lastItem(poly.get(), 0).x, 11 + 58 * 0.5, 1e-9);
    EXPECT_NEAR(lastItem(poly.get(), 0).y, 30 + s60, 1e-9);
    EXPECT_NEAR(qctGetGeometry(poly.get(), 3), 80.2295, 1e-4);
}

TEST(TraxShapes, BoundsCoverEveryItem)
{
    Cut point = makeCut(QCT_POINT);
    __qx_rect_f64_ r = qctGetBoundRect(point.get());
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 15);
    Cut rake = makeCut(QCT_RAKE);
    r = qctGetBoundRect(rake.get());
    EXPECT_NEAR(r.left, 15, 1e-9);
    EXPECT_NEAR(r.top, 15, 1e-9);
    EXPECT_NEAR(r.right, 65, 1e-9);
    EXPECT_NEAR(r.bottom, 45, 1e-9);
}

TEST(TraxShapes, SegmentSamplesOnePixelApart)
{
    Cut line = makeCut(QCT_LINE);
    double ends[][2] = {{10, 11}, {10.6, 12}, {0.4, 2}, {1, 2}};
    for (auto &e : ends) {
        qctSetGeometry(line.get(), 0, 0);
        qctSetGeometry(line.get(), 1, 0);
        qctSetGeometry(line.get(), 2, e[0]);
        qctSetGeometry(line.get(), 3, 0);
        qctUpdateMap(line.get());
        int32_t n = static_cast<int32_t>(e[1]);
        ASSERT_EQ(lengths(line.get()), std::vector<int32_t>{n});
        for (int32_t i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(item(line.get(), 0, i).x, i);
    }
    // A slanted line: unit steps along its direction.
    qctSetGeometry(line.get(), 2, 3);
    qctSetGeometry(line.get(), 3, 4);
    qctUpdateMap(line.get());
    ASSERT_EQ(lengths(line.get()), std::vector<int32_t>{6});
    EXPECT_NEAR(item(line.get(), 0, 5).x, 3, 1e-12);
    EXPECT_NEAR(item(line.get(), 0, 5).y, 4, 1e-12);
}

TEST(TraxShapes, CirclesAndArcs)
{
    Cut circle = makeCut(QCT_CIRCLE);
    qctSetGeometry(circle.get(), 2, 0.5);
    qctUpdateMap(circle.get());
    ASSERT_EQ(lengths(circle.get()), std::vector<int32_t>{4});
    // Four samples two radians apart.
    EXPECT_NEAR(item(circle.get(), 0, 1).x, 30 + 0.5 * std::cos(2.0), 1e-12);
    EXPECT_NEAR(item(circle.get(), 0, 1).y, 30 + 0.5 * std::sin(2.0), 1e-12);

    Cut arc = makeCut(QCT_ARC);
    qctSetGeometry(arc.get(), 2, 100);
    qctSetGeometry(arc.get(), 3, 350);
    qctSetGeometry(arc.get(), 4, 10);
    qctUpdateMap(arc.get());
    // 20 degrees of radius 100: 34.9 -> 35 samples, from 350 degrees on.
    ASSERT_EQ(lengths(arc.get()), std::vector<int32_t>{35});
    EXPECT_NEAR(item(arc.get(), 0, 0).x, 39 + 100 * std::cos(350 * kPi / 180), 1e-9);
    EXPECT_NEAR(item(arc.get(), 0, 0).y, 39 + 100 * std::sin(350 * kPi / 180), 1e-9);
    qctSetGeometry(arc.get(), 4, 350);
    qctUpdateMap(arc.get());
    EXPECT_EQ(lengths(arc.get()), std::vector<int32_t>{628}); // a full turn
}

TEST(TraxShapes, RingsSpokesAndTeeth)
{
    Cut eye = makeCut(QCT_BULLSEYE);
    EXPECT_EQ(qctGetGeometry(eye.get(), 4), 3);
    qctSetGeometry(eye.get(), 3, 13);
    qctSetGeometry(eye.get(), 4, 5);
    qctUpdateMap(eye.get());
    // Gap raised to 1: rings of radius 12 .. 16.
    ASSERT_EQ(qctGetCount(eye.get()), 5);
    EXPECT_NEAR(item(eye.get(), 4, 0).x, 30 + 16, 1e-12);

    Cut arch = makeCut(QCT_ARCH);
    ASSERT_EQ(qctGetCount(arch.get()), 2);
    EXPECT_NEAR(item(arch.get(), 1, 0).x, 39 - 54, 1e-9);
    // The outer arc ends near 270 degrees (straight up).
    EXPECT_NEAR(lastItem(arch.get(), 1).x, 39, 1.0);
    EXPECT_NEAR(lastItem(arch.get(), 1).y, 39 - 54, 0.1);

    Cut spoke = makeCut(QCT_SPOKE);
    const double ang[] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) {
        double a = ang[i] * kPi / 180;
        EXPECT_NEAR(item(spoke.get(), i, 0).x, 36 + 12 * std::cos(a), 1e-9);
        EXPECT_NEAR(item(spoke.get(), i, 0).y, 36 + 12 * std::sin(a), 1e-9);
        EXPECT_NEAR(lastItem(spoke.get(), i).x, 36 + 25 * std::cos(a), 1e-9);
    }

    // A turned rake: teeth turn about the rectangle's centre.
    Cut rake = makeCut(QCT_RAKE);
    qctSetGeometry(rake.get(), 4, 90);
    qctSetGeometry(rake.get(), 5, 3);
    qctUpdateMap(rake.get());
    ASSERT_EQ(qctGetCount(rake.get()), 3);
    // Tooth 0 ran from (15, 15) down to (15, 45); about (40, 30) by 90
    // degrees it runs from (55, 5) to (25, 5).
    EXPECT_NEAR(item(rake.get(), 0, 0).x, 55, 1e-9);
    EXPECT_NEAR(item(rake.get(), 0, 0).y, 5, 1e-9);
    EXPECT_NEAR(lastItem(rake.get(), 0).x, 25, 1e-9);
    EXPECT_NEAR(item(rake.get(), 1, 0).y, 30, 1e-9); // the middle tooth
}

TEST(TraxShapes, TurnedRectangleOutline)
{
    Cut sq = makeCut(QCT_SQUARE);
    double g[] = {10, 20, 30, 40, 90};
    for (int i = 0; i < 5; ++i)
        qctSetGeometry(sq.get(), i, g[i]);
    qctUpdateMap(sq.get());
    ASSERT_EQ(qctGetCount(sq.get()), 4);
    // (10, 20) about (20, 30) by 90 degrees is (30, 20).
    EXPECT_NEAR(item(sq.get(), 0, 0).x, 30, 1e-9);
    EXPECT_NEAR(item(sq.get(), 0, 0).y, 20, 1e-9);
    EXPECT_EQ(qctGetGeometry(sq.get(), 4), 90);
}

TEST(TraxShapes, EllipseRaster)
{
    Cut e = makeCut(QCT_ELLIPSE);
    qctSetGeometry(e.get(), 2, 1);
    qctSetGeometry(e.get(), 3, 1);
    qctUpdateMap(e.get());
    ASSERT_EQ(lengths(e.get()), std::vector<int32_t>{8}); // exactly 8 * max(rx, ry)
    const int expect[8][2] = {{31, 30}, {30, 31}, {30, 31}, {29, 30},
                              {29, 30}, {30, 29}, {30, 29}, {31, 30}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(item(e.get(), 0, i).x, expect[i][0]) << i;
        EXPECT_EQ(item(e.get(), 0, i).y, expect[i][1]) << i;
    }

    // A wide ellipse: every raster point lies on it within a pixel, and the
    // run passes the four extreme points.
    qctSetGeometry(e.get(), 2, 20);
    qctSetGeometry(e.get(), 3, 8);
    qctUpdateMap(e.get());
    const QxPath *p = qctGetAt(e.get(), 0);
    bool right = false, bottom = false, left = false, top = false;
    for (int32_t i = 0; i < p->length; ++i) {
        double x = p->pItemArray[i].x - 30, y = p->pItemArray[i].y - 30;
        EXPECT_NEAR(std::sqrt(x * x / 400 + y * y / 64), 1.0, 0.15) << i;
        right |= x == 20 && y == 0;
        bottom |= x == 0 && y == 8;
        left |= x == -20 && y == 0;
        top |= x == 0 && y == -8;
    }
    EXPECT_TRUE(right && bottom && left && top);

    // Turned by 90 degrees: the long axis stands upright.
    qctSetGeometry(e.get(), 4, 90);
    qctUpdateMap(e.get());
    __qx_rect_f64_ r = qctGetBoundRect(e.get());
    EXPECT_NEAR(r.bottom - r.top, 40, 1);
    EXPECT_NEAR(r.right - r.left, 16, 1);
}

// Every raster ellipse passes its four axis ends, tall thin ones included
// (their steep part reaches the axis below the end), and each point lies
// within a pixel of the ellipse.
TEST(TraxShapes, EllipseRasterReachesAxisEnds)
{
    const int radii[][2] = {{1, 1},   {2, 53},    {3, 15},    {1, 10}, {1, 100},
                            {100, 1}, {53, 2},    {5, 5},     {20, 8}, {8, 20},
                            {7, 40},  {295, 208}, {208, 295}, {4, 9},  {31, 30}};
    Cut e = makeCut(QCT_ELLIPSE);
    for (const auto &r : radii) {
        const int rx = r[0], ry = r[1];
        qctSetGeometry(e.get(), 2, rx);
        qctSetGeometry(e.get(), 3, ry);
        qctUpdateMap(e.get());
        const QxPath *p = qctGetAt(e.get(), 0);
        ASSERT_NE(p, nullptr) << rx << " x " << ry;
        EXPECT_LE(p->length, 8 * std::max(rx, ry)) << rx << " x " << ry;
        bool right = false, bottom = false, left = false, top = false;
        for (int32_t i = 0; i < p->length; ++i) {
            const int x = static_cast<int>(p->pItemArray[i].x) - 30;
            const int y = static_cast<int>(p->pItemArray[i].y) - 30;
            right |= x == rx && y == 0;
            bottom |= x == 0 && y == ry;
            left |= x == -rx && y == 0;
            top |= x == 0 && y == -ry;
            // Within a pixel of the true curve, measured against a dense
            // sampling of it.
            auto gap = [&](double t) {
                return std::hypot(x - rx * std::cos(t), y - ry * std::sin(t));
            };
            double nearest = 1e9, best = 0;
            for (int k = 0; k < 256; ++k)
                if (gap(k * (2 * M_PI / 256)) < nearest) {
                    nearest = gap(k * (2 * M_PI / 256));
                    best = k * (2 * M_PI / 256);
                }
            for (int k = -64; k <= 64; ++k)
                nearest = std::min(nearest, gap(best + k * (2 * M_PI / 256 / 64)));
            EXPECT_LE(nearest, 1.0) << rx << " x " << ry << " item " << i;
        }
        EXPECT_TRUE(right && bottom && left && top) << rx << " x " << ry;
    }
}

// The steep part's decision values are single-precision: at 295 x 208 the
// float sums step x one row later than exact arithmetic would.
TEST(TraxShapes, EllipseRasterSinglePrecisionSteps)
{
    Cut e = makeCut(QCT_ELLIPSE);
    qctSetGeometry(e.get(), 2, 295);
    qctSetGeometry(e.get(), 3, 208);
    qctUpdateMap(e.get());
    const struct {
        int item, dx, dy;
    } expect[] = {{0, 295, 0}, {54, 285, 54}, {55, 285, 55}, {56, 284, 56}};
    for (const auto &c : expect) {
        EXPECT_EQ(item(e.get(), 0, c.item).x, 30 + c.dx) << c.item;
        EXPECT_EQ(item(e.get(), 0, c.item).y, 30 + c.dy) << c.item;
    }
}

TEST(TraxShapes, VertexShapes)
{
    Cut poly = makeCut(QCT_POLYGON);
    EXPECT_EQ(qctGetGeometryCount(poly.get()), 6);
    qctSetGeometry(poly.get(), -1, 5);
    EXPECT_EQ(qctGetGeometry(poly.get(), -1), 5);
    EXPECT_EQ(qctGetGeometryCount(poly.get()), 10);
    EXPECT_EQ(qctGetGeometry(poly.get(), 9), 0); // zero-filled until set
    qctSetGeometry(poly.get(), 2, 7);
    qctSetGeometry(poly.get(), 3, 8);
    qctSetGeometry(poly.get(), 10, 99); // past the vertices: ignored
    EXPECT_EQ(qctGetGeometry(poly.get(), 10), -1.0);
    qctUpdateMap(poly.get());
    ASSERT_EQ(qctGetCount(poly.get()), 5);
    EXPECT_EQ(item(poly.get(), 1, 0).x, 7);
    EXPECT_EQ(item(poly.get(), 1, 0).y, 8);

    Cut free = makeCut(QCT_ANYSEG);
    qctSetGeometry(free.get(), -1, 5);
    for (int i = 0; i < 10; ++i)
        qctSetGeometry(free.get(), i, i * 3);
    qctUpdateMap(free.get());
    EXPECT_EQ(qctGetCount(free.get()), 2); // the odd last vertex is no path
    EXPECT_EQ(qctGetGeometry(free.get(), 10), 0.0);
    qctSetGeometry(free.get(), -1, 1); // below 2: nothing changes
    EXPECT_EQ(qctGetGeometry(free.get(), -1), 5);

    Cut line = makeCut(QCT_POLYLINE);
    qctSetGeometry(line.get(), -1, 1.5); // above 1: one vertex at (0, 0)
    EXPECT_EQ(qctGetGeometry(line.get(), -1), 1);
    qctUpdateMap(line.get());
    EXPECT_EQ(qctGetCount(line.get()), 0);
    __qx_rect_f64_ r = qctGetBoundRect(line.get());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
}

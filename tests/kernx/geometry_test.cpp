/*
 * Checks the minimum-area box around a point set (iqxGetBoundBoxE2), raw image moments
 * (iqxCalcMoment), the ellipse fit (iqxFitEllipseE1) and that the kernel headers build as C. Boxes
 * come back as a centre, a width and height, and an angle in degrees kept in [0, 90), so a shape
 * turned past 90 degrees reports its sides swapped. Helpers build point sets from rectangles and
 * ellipses turned about a centre and rounded to integers, and each case compares the results with
 * hand-computed or generated expectations.
 */
#include "bin_image.h"

#include <qx/kernx.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Pts = std::vector<__qx_point_>;

// Compares all five box fields, to 1e-9 unless a looser tolerance is passed.
void expectBox(const __qx_box2d_ &b, double cx, double cy, double w, double h, double angle,
               double tol = 1e-9)
{
    EXPECT_NEAR(b.cx, cx, tol);
    EXPECT_NEAR(b.cy, cy, tol);
    EXPECT_NEAR(b.width, w, tol);
    EXPECT_NEAR(b.height, h, tol);
    EXPECT_NEAR(b.angle, angle, tol);
}

// Integer points of a w x h rectangle turned by `deg` about (cx, cy), with
// every lattice point strictly inside added as well.
Pts rotatedRect(double cx, double cy, double w, double h, double deg)
{
    const double r = deg * M_PI / 180, c = std::cos(r), s = std::sin(r);
    // Only the four corners, rounded to the nearest integer, are produced; callers add any
    // interior points themselves.
    Pts out;
    for (double u : {-w / 2, w / 2})
        for (double v : {-h / 2, h / 2})
            out.push_back({static_cast<int32_t>(std::lround(cx + u * c - v * s)),
                           static_cast<int32_t>(std::lround(cy + u * s + v * c))});
    return out;
}

} // namespace

TEST(KernxBoundBox, AxisParallelAndDegenerateSets)
{
    // a filled 10 x 4 block of pixel centres: 9 x 3, angle 0, width along x
    Pts block;
    for (int y = 5; y < 9; ++y)
        for (int x = 2; x < 12; ++x)
            block.push_back({x, y});
    // Pixel centres x 2..11 and y 5..8 span 9 by 3, centred at (6.5, 6.5).
    expectBox(iqxGetBoundBoxE2(block.data(), static_cast<int32_t>(block.size())), 6.5, 6.5, 9, 3,
              0);
    // a tall one keeps angle 0 with the width across
    Pts tall = {{0, 0}, {2, 0}, {2, 7}, {0, 7}, {1, 3}};
    // Spans x 0..2 and y 0..7, so width 2 and height 7 with angle 0 rather than the same box at
    // 90.
    expectBox(iqxGetBoundBoxE2(tall.data(), 5), 1, 3.5, 2, 7, 0);
    // squares of equal area at 0 and 90 degrees: angle 0
    Pts sq = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    expectBox(iqxGetBoundBoxE2(sq.data(), 4), 2, 2, 4, 4, 0);

    // One point or repeats of it give a zero-size box at that point; collinear points give one
    // zero side, and (0,0) to (3,3) gives a box of length sqrt(18) at 45 degrees.
    Pts one = {{7, -3}};
    expectBox(iqxGetBoundBoxE2(one.data(), 1), 7, -3, 0, 0, 0);
    Pts dup = {{7, -3}, {7, -3}, {7, -3}};
    expectBox(iqxGetBoundBoxE2(dup.data(), 3), 7, -3, 0, 0, 0);
    Pts row = {{1, 2}, {5, 2}, {3, 2}};
    expectBox(iqxGetBoundBoxE2(row.data(), 3), 3, 2, 4, 0, 0);
    Pts column = {{1, 2}, {1, 8}};
    expectBox(iqxGetBoundBoxE2(column.data(), 2), 1, 5, 0, 6, 0);
    Pts slope = {{0, 0}, {3, 3}, {1, 1}};
    expectBox(iqxGetBoundBoxE2(slope.data(), 3), 1.5, 1.5, std::sqrt(18.0), 0, 45);
    expectBox(iqxGetBoundBoxE2(nullptr, 4), 0, 0, 0, 0, 0);
    expectBox(iqxGetBoundBoxE2(sq.data(), 0), 0, 0, 0, 0, 0);
}

TEST(KernxBoundBox, TurnedRectanglesComeBackWithTheirAngle)
{
    for (double deg : {10.0, 30.0, 60.0, 80.0, 120.0, 165.0}) {
        Pts pts = rotatedRect(500, 400, 300, 100, deg);
        // interior points must not change the answer
        std::mt19937 rng(static_cast<uint32_t>(deg));
        // Interior points stay within 140 and 40 of the centre, inside the rectangle's half-sides
        // of 150 and 50.
        std::uniform_real_distribution<double> u(-140, 140), v(-40, 40);
        const double r = deg * M_PI / 180;
        for (int i = 0; i < 200; ++i) {
            double a = u(rng), b = v(rng);
            pts.push_back(
                {static_cast<int32_t>(std::lround(500 + a * std::cos(r) - b * std::sin(r))),
                 static_cast<int32_t>(std::lround(400 + a * std::sin(r) + b * std::cos(r)))});
        }
        __qx_box2d_ b = iqxGetBoundBoxE2(pts.data(), static_cast<int32_t>(pts.size()));
        // Angles are reported modulo 90; e.g. 120 gives 30, and since 120 mod 180 is at least 90,
        // the 300 side is then the height.
        double want = std::fmod(deg, 90.0);
        bool swapped = std::fmod(deg, 180.0) >= 90.0;
        SCOPED_TRACE(deg);
        EXPECT_NEAR(b.angle, want, 0.5);
        EXPECT_NEAR(b.cx, 500, 1.0);
        EXPECT_NEAR(b.cy, 400, 1.0);
        EXPECT_NEAR(swapped ? b.height : b.width, 300, 1.5);
        EXPECT_NEAR(swapped ? b.width : b.height, 100, 1.5);
        EXPECT_GE(b.angle, 0.0);
        EXPECT_LT(b.angle, 90.0);
    }
}

TEST(KernxBoundBox, EveryPointLiesInsideTheBox)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-1000, 1000);
    for (int round = 0; round < 20; ++round) {
        Pts pts(3 + round * 7);
        for (auto &p : pts)
            p = {coord(rng), coord(rng) / (1 + round % 4)};
        __qx_box2d_ b = iqxGetBoundBoxE2(pts.data(), static_cast<int32_t>(pts.size()));
        const double r = b.angle * M_PI / 180, c = std::cos(r), s = std::sin(r);
        for (const auto &p : pts) {
            double dx = p.x - b.cx, dy = p.y - b.cy;
            // Each point is projected onto the box's own axes, turned by its angle, and must land
            // within half the width and half the height.
            EXPECT_LE(std::fabs(dx * c + dy * s), b.width / 2 + 1e-6);
            EXPECT_LE(std::fabs(-dx * s + dy * c), b.height / 2 + 1e-6);
        }
        // and no axis-parallel box is smaller
        int minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
        for (const auto &p : pts) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // A minimum-area box may not exceed the area of the axis-parallel box around the same
        // points.
        EXPECT_LE(b.width * b.height, double(maxX - minX) * (maxY - minY) + 1e-6);
    }
}

// A thin triangle across the whole 32-bit range: the third point lies one
// unit of cross product off the long side, which rounding in doubles hides
// (the calipers used to circle for ever on it).
TEST(KernxBoundBox, NearlyFlatHullAtFarCoordinates)
{
    const __qx_point_ a{INT32_MIN, INT32_MIN}, b{2147483643, 852516371}, c{1960075259, 721613126};
    // b - a is (4294967291, 3000000019), the long side whose length the box width must match.
    const double length = std::hypot(4294967291.0, 3000000019.0);
    // The same triangle forward, reversed, and with a repeated point must all give the same box.
    for (const Pts &pts : {Pts{a, b, c}, Pts{c, b, a}, Pts{b, a, c, a}}) {
        __qx_box2d_ box = iqxGetBoundBoxE2(pts.data(), static_cast<int32_t>(pts.size()));
        EXPECT_NEAR(box.width, length, 1e-3 * length);
        // The third point lies barely off the long side, so the height must stay below one unit.
        EXPECT_LT(box.height, 1.0);
        EXPECT_NEAR(box.cx, (double(a.x) + b.x) / 2, 1.0);
        EXPECT_NEAR(box.cy, (double(a.y) + b.y) / 2, 1.0);
        EXPECT_NEAR(box.angle, std::atan2(3000000019.0, 4294967291.0) * 180 / M_PI, 1e-6);
    }
}

TEST(KernxMoment, RawMomentsOfBinaryAndGrayImages)
{
    // Set pixels are (1, 1) and (3, 2): m00 counts them, m01 sums y to 3 and m10 sums x to 4.
    BinImage bin = binFromText({"....", ".#..", "...#"});
    double m00 = -1, m01 = -1, m10 = -1;
    EXPECT_EQ(iqxCalcMoment(bin.get(), &m00, &m01, &m10), 1);
    EXPECT_EQ(m00, 2);
    EXPECT_EQ(m01, 1 + 2);
    EXPECT_EQ(m10, 1 + 3);
    BinImage gray = blankImage(QIT_GRAY, 3, 2);
    gray->data.ptr[gray->pitch + 2] = 200;
    // Gray images weight by value: 200 at x 2 gives m00 200 and m10 400, and a null output pointer
    // is skipped.
    EXPECT_EQ(iqxCalcMoment(gray.get(), &m00, nullptr, &m10), 1);
    EXPECT_EQ(m00, 200);
    EXPECT_EQ(m10, 400);
    BinImage empty = blankImage(QIT_BIN, 5, 5);
    EXPECT_EQ(iqxCalcMoment(empty.get(), &m00, &m01, &m10), 1);
    EXPECT_EQ(m00, 0);
    BinImage rgb = blankImage(QIT_RGB, 3, 3, 1);
    // Colour images are refused with 0, and m00 is still reset to 0.
    EXPECT_EQ(iqxCalcMoment(rgb.get(), &m00, &m01, &m10), 0);
    EXPECT_EQ(m00, 0);
    EXPECT_EQ(iqxCalcMoment(nullptr, nullptr, nullptr, nullptr), 0);
}

namespace {

// n points at parameter angles spread evenly from `from` up to, but not including, `to`, on
// semi-axes a and b, turned by deg about (cx, cy) and rounded.
Pts ellipsePoints(double cx, double cy, double a, double b, double deg, int n, double from = 0,
                  double to = 360)
{
    Pts out;
    const double r = deg * M_PI / 180;
    for (int i = 0; i < n; ++i) {
        double t = (from + (to - from) * i / n) * M_PI / 180;
        double u = a * std::cos(t), v = b * std::sin(t);
        out.push_back({static_cast<int32_t>(std::lround(cx + u * std::cos(r) - v * std::sin(r))),
                       static_cast<int32_t>(std::lround(cy + u * std::sin(r) + v * std::cos(r)))});
    }
    return out;
}

} // namespace

TEST(KernxEllipse, FitsTurnedEllipsesInBothConventions)
{
    // Semi-axes 200 and 100 give full axes 400 and 200. Modes 3 and 2 report the major axis as the
    // width with its full angle, 120 staying 120; modes 1 and 0 keep the angle in [0, 90), so at
    // 120 degrees the minor axis lies along 30 and becomes the width.
    struct Case {
        double deg;
        int mode;
        double width, height, angle;
    } cases[] = {
        // major axis first (mode 3 and 2)
        {30, 3, 400, 200, 30},
        {120, 3, 400, 200, 120},
        {120, 2, 400, 200, 120},
        // angle in [0, 90), width along it (modes 1 and 0)
        {30, 1, 400, 200, 30},
        {120, 1, 200, 400, 30},
        {120, 0, 200, 400, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.deg << " mode " << c.mode);
        Pts pts = ellipsePoints(1200, 900, 200, 100, c.deg, 360);
        __qx_box2d_ e;
        ASSERT_EQ(iqxFitEllipseE1(pts.data(), static_cast<int32_t>(pts.size()), c.mode, &e), 1);
        EXPECT_NEAR(e.cx, 1200, 0.2);
        EXPECT_NEAR(e.cy, 900, 0.2);
        EXPECT_NEAR(e.width, c.width, 0.5);
        EXPECT_NEAR(e.height, c.height, 0.5);
        EXPECT_NEAR(e.angle, c.angle, 0.2);
    }
    // A circle from half its arc (an algebraic fit is slightly biased on a
    // partial arc: within 1 %), and the minimum of 5 points.
    Pts arc = ellipsePoints(500, 600, 300, 300, 0, 90, 0, 180);
    __qx_box2d_ e;
    ASSERT_EQ(iqxFitEllipseE1(arc.data(), 90, 3, &e), 1);
    EXPECT_NEAR(e.cx, 500, 3);
    EXPECT_NEAR(e.cy, 600, 3);
    EXPECT_NEAR(e.width, 600, 6);
    EXPECT_NEAR(e.height, 600, 6);
    Pts five = ellipsePoints(0, 0, 10, 5, 0, 5);
    // Five points are the least the fit accepts; four are refused below.
    EXPECT_EQ(iqxFitEllipseE1(five.data(), 5, 3, &e), 1);
}

TEST(KernxEllipse, RefusesWhatIsNoEllipse)
{
    __qx_box2d_ e{1, 2, 3, 4, 5};
    Pts line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    // Collinear points are refused with 0, and the output is zeroed, replacing what it held.
    EXPECT_EQ(iqxFitEllipseE1(line.data(), 7, 3, &e), 0);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.cx, 0);
    Pts same(9, __qx_point_{4, 4});
    EXPECT_EQ(iqxFitEllipseE1(same.data(), 9, 3, &e), 0);
    EXPECT_EQ(iqxFitEllipseE1(same.data(), 9, 0, &e), 0);
    Pts four = ellipsePoints(0, 0, 10, 5, 0, 4);
    EXPECT_EQ(iqxFitEllipseE1(four.data(), 4, 3, &e), 0);
    EXPECT_EQ(iqxFitEllipseE1(nullptr, 9, 3, &e), 0);
    EXPECT_EQ(iqxFitEllipseE1(four.data(), 4, 3, nullptr), 0);
}

extern "C" int qxTestKernxHeadersInC(void);

TEST(KernxHeaders, CompileAsC)
{
    // The C-compiled check is expected to return 2.
    EXPECT_EQ(qxTestKernxHeadersInC(), 2);
}

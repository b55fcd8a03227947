#include <qx/geon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

TEST(GeonArc, CircleThroughThreePoints)
{
    float fx = -9, fy = -9, fr = -9;
    EXPECT_EQ(qxCalcArcCenter({0, 0}, {3, 1}, {5, 5}, &fx, &fy, &fr), 1);
    EXPECT_NEAR(fx, 0, 1e-5);
    EXPECT_NEAR(fy, 5, 1e-5);
    EXPECT_NEAR(fr, 5, 1e-5);
    float ex = -9, ey = -9, er = -9;
    EXPECT_EQ(qxCalcArcCenterE1({0, 0}, {3, 1}, {5, 5}, &ex, &ey, &er), 1);
    EXPECT_NEAR(ex, 0, 1e-6);
    EXPECT_NEAR(ey, 5, 1e-6);
    EXPECT_NEAR(er, 5, 1e-6);
    double dx, dy, dr;
    EXPECT_EQ(qxCalcArcCenterEx({0, 0}, {3, 1}, {5, 5}, &dx, &dy, &dr), 1);
    EXPECT_NEAR(dr, 5, 1e-12);

    // every order but the right-angle one would divide by a zero slope
    EXPECT_EQ(qxCalcArcCenterF64({0, 0}, {2, 0}, {0, 2}, &dx, &dy, &dr), 1);
    EXPECT_DOUBLE_EQ(dx, 1);
    EXPECT_DOUBLE_EQ(dy, 1);
    EXPECT_DOUBLE_EQ(dr, std::sqrt(2.0));
    // radius may be left out
    EXPECT_EQ(qxCalcArcCenterEx({0, 0}, {3, 1}, {5, 5}, &dx, &dy, nullptr), 1);
    EXPECT_EQ(qxCalcArcCenterE1({0, 0}, {3, 1}, {5, 5}, nullptr, nullptr, nullptr), 1);
}

TEST(GeonArc, CollinearAndRepeatedPoints)
{
    float fx = 7, fy = 7, fr = 7;
    EXPECT_EQ(qxCalcArcCenter({0, 0}, {1, 1}, {2, 2}, &fx, &fy, &fr), 0);
    EXPECT_EQ(fx, 7); // no centre
    EXPECT_EQ(fr, 0);
    float ex = 7, ey = 7, er = 7;
    EXPECT_EQ(qxCalcArcCenterE1({0, 0}, {1, 1}, {2, 2}, &ex, &ey, &er), 0);
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, 0);
    EXPECT_LT(er, 0);
    double dx = 7, dy = 7, dr = 7;
    EXPECT_EQ(qxCalcArcCenterEx({0, 0}, {1, 1}, {2, 2}, &dx, &dy, &dr), 0);
    EXPECT_EQ(dx, 7);
    EXPECT_LT(dr, 0);
    // two equal points: nothing written
    fr = 7;
    EXPECT_EQ(qxCalcArcCenter({1, 1}, {1, 1}, {4, 0}, &fx, &fy, &fr), 0);
    EXPECT_EQ(fr, 7);
    EXPECT_EQ(qxIsAdequateArc({1, 1}, {4, 0}, {4, 0}), 0);
    EXPECT_EQ(qxIsAdequateArc({0, 0}, {1, 1}, {2, 2}), 0);
    EXPECT_EQ(qxIsAdequateArc({0, 0}, {3, 1}, {5, 5}), 1);
    // points on one horizontal line: no usable order at all
    fr = 7;
    EXPECT_EQ(qxCalcArcCenter({0, 0}, {1, 0}, {5, 0}, &fx, &fy, &fr), 0);
    EXPECT_EQ(fr, 7);
}

TEST(GeonEllipse, RasterPointsOfAnEllipse)
{
    // A unit circle fills exactly 8 points.
    __qx_point_ pts[8];
    ASSERT_EQ(qxGenEllipse(10, 20, 1, 1, pts, 8), 8);
    const std::vector<std::pair<int, int>> want = {{11, 20}, {10, 21}, {10, 21}, {9, 20},
                                                   {9, 20},  {10, 19}, {10, 19}, {11, 20}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::make_pair(pts[i].x, pts[i].y), want[i]) << i;

    // A larger ellipse: 4n points, symmetric, all close to the curve, and
    // every point 8-connected to the next within each quadrant.
    std::vector<__qx_point_> big(4000);
    int n = qxGenEllipse(100, 50, 40, 15, big.data(), 4000);
    ASSERT_GT(n, 0);
    ASSERT_EQ(n % 4, 0);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < n; ++i) {
        double u = (big[i].x - 100) / 40.0, v = (big[i].y - 50) / 15.0;
        EXPECT_NEAR(std::sqrt(u * u + v * v), 1.0, 0.08) << i;
        seen.insert({big[i].x, big[i].y});
        if (i % (n / 4) != 0) {
            EXPECT_LE(std::abs(big[i].x - big[i - 1].x), 1);
            EXPECT_LE(std::abs(big[i].y - big[i - 1].y), 1);
        }
    }
    for (auto [x, y] : seen) {
        EXPECT_TRUE(seen.count({200 - x, y}));
        EXPECT_TRUE(seen.count({x, 100 - y}));
    }
    // Too small a buffer is a broken precondition: diagnostic builds stop,
    // others write the points that fit and nothing beyond.
    const int quarter = n / 4;
    std::vector<__qx_point_> small(quarter + 3, __qx_point_{-1, -1});
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxGenEllipse(100, 50, 40, 15, small.data(), quarter + 2), "precondition");
#else
    EXPECT_EQ(qxGenEllipse(100, 50, 40, 15, small.data(), quarter + 2), quarter + 2);
    EXPECT_EQ(small[quarter + 1].x, big[quarter + 1].x);
    EXPECT_EQ(small[quarter + 2].x, -1);
#endif
    EXPECT_EQ(qxGenEllipse(100, 50, 40, 15, nullptr, 10), 0);
    EXPECT_EQ(qxGenEllipse(100, 50, -4, 15, big.data(), 4000), 0);
}

namespace {

std::vector<__qx_point_> ellipsePoints(double cx, double cy, double a, double b, double deg, int n)
{
    std::vector<__qx_point_> out;
    const double r = deg * M_PI / 180;
    for (int i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / n, u = a * std::cos(t), v = b * std::sin(t);
        out.push_back({static_cast<int32_t>(std::lround(cx + u * std::cos(r) - v * std::sin(r))),
                       static_cast<int32_t>(std::lround(cy + u * std::sin(r) + v * std::cos(r)))});
    }
    return out;
}

} // namespace

TEST(GeonEllipse, FitWithErrorFigures)
{
    std::vector<__qx_point_> pts = ellipsePoints(300, 200, 120, 60, 35, 200);
    const std::vector<__qx_point_> before = pts;
    __qx_box2d_ e;
    double mean = -1, hi = -1, lo = -1;
    ASSERT_EQ(qxApproxEllipse(pts.data(), 200, &e, &mean, &hi, &lo), 1);
    EXPECT_NEAR(e.cx, 300, 0.5);
    EXPECT_NEAR(e.cy, 200, 0.5);
    EXPECT_NEAR(e.width, 240, 1);
    EXPECT_NEAR(e.height, 120, 1);
    EXPECT_NEAR(e.angle, 35, 0.5);
    EXPECT_LT(mean, 0.02);
    EXPECT_GE(hi, 0);
    EXPECT_LT(hi, 0.05);
    EXPECT_LT(lo, 0);
    EXPECT_GT(lo, -0.05);
    // the points now lie in the ellipse's frame: the first one, on the
    // major axis, turned back onto the horizontal through the centre
    EXPECT_NE(pts[0].y, before[0].y);
    EXPECT_NEAR(pts[0].y, 200, 1.5);
    EXPECT_NEAR(pts[0].x, 420, 1.5);

    // without error pointers the answer alone (the points still turn)
    std::vector<__qx_point_> again = before;
    EXPECT_EQ(qxApproxEllipse(again.data(), 200, &e, nullptr, nullptr, nullptr), 1);

    // fewer than 7 points: 0, untouched
    std::vector<__qx_point_> six = ellipsePoints(300, 200, 120, 60, 35, 6);
    const std::vector<__qx_point_> six0 = six;
    EXPECT_EQ(qxApproxEllipse(six.data(), 6, &e, &mean, &hi, &lo), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(six[i].x, six0[i].x);
    EXPECT_EQ(qxApproxEllipse(nullptr, 9, &e, &mean, nullptr, nullptr), 0);

    // a failed fit: 0, but the figures asked for are still written
    std::vector<__qx_point_> line = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    hi = -1;
    EXPECT_EQ(qxApproxEllipse(line.data(), 7, &e, nullptr, &hi, nullptr), 0);
    EXPECT_NE(hi, -1);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(qxApproxEllipse(line.data(), 7, &e, nullptr, nullptr, nullptr), 0);
}

TEST(GeonEllipse, PointInsideCircleIsNotBuilt)
{
    EXPECT_EQ(qxIsPointInsideCircle({0, 0}, {0, 0}, 5), -1);
    EXPECT_EQ(qxIsPointInsideCircleE1({0, 0}, {0, 0}, 5), -1);
    EXPECT_EQ(qxIsPointInsideCircleE2({0, 0}, {0, 0}, 5), -1);
}

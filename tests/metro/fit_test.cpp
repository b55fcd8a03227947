// Line, circle and ellipse fits: exact answers on exact points, outliers
// handled by the robust methods, the refusals, and agreement with OpenCV's
// fitLine / fitEllipseDirect where it is installed.
#include "metro_fixture.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#if defined(QX_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

using namespace metrotest;

namespace {

// Points on a line through (40, 300) at 30 degrees, with noise; every
// fifth point thrown 6 to 30 pixels to one side.
std::vector<__qx_point_f64_> linePoints(int n, double noise, bool outliers)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, noise);
    std::uniform_real_distribution<double> far(6, 30);
    const double dx = std::cos(kPi / 6), dy = std::sin(kPi / 6);
    std::vector<__qx_point_f64_> pts;
    for (int i = 0; i < n; ++i) {
        const double t = i * 2.0 - n;
        double off = noise > 0 ? g(rng) : 0;
        if (outliers && i % 5 == 2)
            off += far(rng);
        pts.push_back({40 + t * dx - off * dy, 300 + t * dy + off * dx});
    }
    return pts;
}

// Points on a circle, over an arc from a0 to a1 degrees.
std::vector<__qx_point_f64_> circlePoints(int n, double cx, double cy, double r, double a0,
                                          double a1, double noise, bool outliers)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0, noise);
    std::vector<__qx_point_f64_> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (a0 + (a1 - a0) * i / (n - 1)) * kPi / 180;
        double rr = r + (noise > 0 ? g(rng) : 0);
        if (outliers && i % 4 == 1)
            rr += 8 + i % 7;
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

std::vector<__qx_point_f64_> ellipsePoints(int n, double cx, double cy, double a, double b,
                                           double deg, double noise)
{
    std::mt19937 rng(9);
    std::normal_distribution<double> g(0, noise);
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    std::vector<__qx_point_f64_> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double x = a * std::cos(t) + (noise > 0 ? g(rng) : 0);
        const double y = b * std::sin(t) + (noise > 0 ? g(rng) : 0);
        pts.push_back({cx + c * x - s * y, cy + s * x + c * y});
    }
    return pts;
}

double lineDistance(const QxLineFit &l, double x, double y)
{
    return (y - l.py) * l.dx - (x - l.px) * l.dy;
}

} // namespace

TEST(MetroFit, LineMethodsOnCleanAndContaminatedPoints)
{
    // Exact points: every method gives the line itself.
    for (int32_t m : {QXM_FIT_LSQ, QXM_FIT_HUBER, QXM_FIT_TUKEY, QXM_FIT_ALGEBRAIC}) {
        const auto pts = linePoints(50, 0, false);
        QxLineFit l;
        ASSERT_EQ(qxmFitLine(pts.data(), 50, m, &l), 1) << m;
        EXPECT_NEAR(l.angle, 30.0, 1e-9);
        EXPECT_NEAR(lineDistance(l, 40, 300), 0, 1e-9);
        EXPECT_LT(l.rms, 1e-9);
        EXPECT_EQ(l.used, 50);
    }
    // A fifth of the points far off to one side: least squares is pulled
    // away, Tukey keeps to the line and rejects exactly the outliers.
    const auto pts = linePoints(100, 0.05, true);
    QxLineFit lsq, huber, tukey;
    ASSERT_EQ(qxmFitLine(pts.data(), 100, QXM_FIT_LSQ, &lsq), 1);
    ASSERT_EQ(qxmFitLine(pts.data(), 100, QXM_FIT_HUBER, &huber), 1);
    ASSERT_EQ(qxmFitLine(pts.data(), 100, QXM_FIT_TUKEY, &tukey), 1);
    EXPECT_GT(std::fabs(lineDistance(lsq, 40, 300)), 1.0);
    EXPECT_LT(std::fabs(lineDistance(huber, 40, 300)), std::fabs(lineDistance(lsq, 40, 300)));
    EXPECT_LT(std::fabs(lineDistance(tukey, 40, 300)), 0.03);
    EXPECT_NEAR(tukey.angle, 30.0, 0.02);
    EXPECT_EQ(lsq.used, 100);
    EXPECT_EQ(tukey.used, 80);
    EXPECT_NEAR(tukey.rms, 0.05, 0.015);
}

TEST(MetroFit, LineDirectionConvention)
{
    // A vertical line answers (0, 1) and 90 degrees; a line falling to the
    // right keeps dx > 0 and a negative angle.
    const __qx_point_f64_ vertical[] = {{5, 9}, {5, 1}, {5, 4}};
    QxLineFit l;
    ASSERT_EQ(qxmFitLine(vertical, 3, QXM_FIT_LSQ, &l), 1);
    EXPECT_NEAR(l.dx, 0.0, 1e-15);
    EXPECT_GE(l.dx, 0.0);
    EXPECT_NEAR(l.dy, 1.0, 1e-15);
    EXPECT_NEAR(l.angle, 90.0, 1e-12);
    const __qx_point_f64_ falling[] = {{0, 10}, {10, 0}};
    ASSERT_EQ(qxmFitLine(falling, 2, QXM_FIT_LSQ, &l), 1);
    EXPECT_GT(l.dx, 0);
    EXPECT_NEAR(l.angle, -45.0, 1e-9);
}

TEST(MetroFit, CircleMethods)
{
    // A quarter arc with noise: Kasa's algebraic circle is biased inwards on
    // short arcs; the geometric fit is not.
    const auto arc = circlePoints(400, 312.25, 207.5, 80, -20, 70, 0.2, false);
    QxCircleFit alg, geo;
    ASSERT_EQ(qxmFitCircle(arc.data(), 400, QXM_FIT_ALGEBRAIC, &alg), 1);
    ASSERT_EQ(qxmFitCircle(arc.data(), 400, QXM_FIT_LSQ, &geo), 1);
    EXPECT_NEAR(geo.cx, 312.25, 0.1);
    EXPECT_NEAR(geo.cy, 207.5, 0.1);
    EXPECT_NEAR(geo.radius, 80, 0.1);
    EXPECT_NEAR(geo.rms, 0.2, 0.02);
    EXPECT_LE(geo.rms, alg.rms);
    // Outliers on a full circle: Tukey ignores them, Huber is between.
    const auto dirty = circlePoints(200, 50, 60, 30, 0, 359, 0.02, true);
    QxCircleFit lsq, huber, tukey;
    ASSERT_EQ(qxmFitCircle(dirty.data(), 200, QXM_FIT_LSQ, &lsq), 1);
    ASSERT_EQ(qxmFitCircle(dirty.data(), 200, QXM_FIT_HUBER, &huber), 1);
    ASSERT_EQ(qxmFitCircle(dirty.data(), 200, QXM_FIT_TUKEY, &tukey), 1);
    EXPECT_GT(lsq.radius - 30, 1.5);
    EXPECT_LT(std::fabs(huber.radius - 30), lsq.radius - 30);
    EXPECT_NEAR(tukey.radius, 30, 0.01);
    EXPECT_NEAR(tukey.cx, 50, 0.01);
    EXPECT_NEAR(tukey.cy, 60, 0.01);
    EXPECT_EQ(tukey.used, 150);
}

TEST(MetroFit, EllipseDirectThenGeometric)
{
    const auto exact = ellipsePoints(60, 120.5, 80.25, 60, 25, 30, 0);
    for (int32_t m : {QXM_FIT_ALGEBRAIC, QXM_FIT_LSQ, QXM_FIT_TUKEY}) {
        QxEllipseFit e;
        ASSERT_EQ(qxmFitEllipse(exact.data(), 60, m, &e), 1) << m;
        EXPECT_NEAR(e.box.cx, 120.5, 1e-6);
        EXPECT_NEAR(e.box.cy, 80.25, 1e-6);
        EXPECT_NEAR(e.box.width, 120, 1e-6);
        EXPECT_NEAR(e.box.height, 50, 1e-6);
        EXPECT_NEAR(e.box.angle, 30, 1e-6);
        EXPECT_LT(e.rms, 1e-6);
    }
    // With noise the geometric fit's RMS is the smallest orthogonal RMS,
    // so it is at most the direct fit's (measured the same way).
    const auto noisy = ellipsePoints(300, 10, 20, 40, 38, 120, 0.3);
    QxEllipseFit direct, geo;
    ASSERT_EQ(qxmFitEllipse(noisy.data(), 300, QXM_FIT_ALGEBRAIC, &direct), 1);
    ASSERT_EQ(qxmFitEllipse(noisy.data(), 300, QXM_FIT_LSQ, &geo), 1);
    EXPECT_LE(geo.rms, direct.rms + 1e-12);
    EXPECT_NEAR(geo.rms, 0.3, 0.05);
    EXPECT_NEAR(geo.box.width, 80, 0.3);
    EXPECT_NEAR(geo.box.height, 76, 0.3);
    EXPECT_GE(geo.box.angle, 0);
    EXPECT_LT(geo.box.angle, 180);
}

TEST(MetroFit, RefusalsLeaveAZeroRecordAndACode)
{
    const double nan = std::nan("");
    const __qx_point_f64_ collinear[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    const __qx_point_f64_ same[] = {{2, 2}, {2, 2}, {2, 2}};
    const __qx_point_f64_ withNaN[] = {{0, 0}, {1, nan}, {2, 0}, {0, 3}, {4, 1}};
    const __qx_point_f64_ ok[] = {{0, 0}, {4, 1}, {2, 5}, {-1, 3}, {3, -2}, {5, 4}};
    struct Case {
        const char *what;
        int kind; // 0 line, 1 circle, 2 ellipse
        const __qx_point_f64_ *pts;
        int32_t n;
        int32_t method;
        int32_t code;
    } cases[] = {
        {"null points", 0, nullptr, 5, QXM_FIT_LSQ, QX_ERR_BAD_ARGUMENT},
        {"one point for a line", 0, ok, 1, QXM_FIT_LSQ, QX_ERR_BAD_SIZE},
        {"negative count", 1, ok, -3, QXM_FIT_LSQ, QX_ERR_BAD_SIZE},
        {"two points for a circle", 1, ok, 2, QXM_FIT_LSQ, QX_ERR_BAD_SIZE},
        {"four points for an ellipse", 2, ok, 4, QXM_FIT_LSQ, QX_ERR_BAD_SIZE},
        {"NaN coordinate", 1, withNaN, 5, QXM_FIT_LSQ, QX_ERR_BAD_ARGUMENT},
        {"unknown method", 0, ok, 6, 9, QX_ERR_BAD_ARGUMENT},
        {"coincident points for a line", 0, same, 3, QXM_FIT_TUKEY, QX_ERR_FAILED},
        {"collinear points for a circle", 1, collinear, 6, QXM_FIT_LSQ, QX_ERR_FAILED},
        {"collinear points, robust circle", 1, collinear, 6, QXM_FIT_TUKEY, QX_ERR_FAILED},
        {"collinear points for an ellipse", 2, collinear, 6, QXM_FIT_LSQ, QX_ERR_FAILED},
    };
    for (const Case &c : cases) {
        qxeSetLastError(0);
        int32_t r = -1;
        double first = -1;
        if (c.kind == 0) {
            QxLineFit l;
            r = qxmFitLine(c.pts, c.n, c.method, &l);
            first = l.px + l.dx + l.rms;
        } else if (c.kind == 1) {
            QxCircleFit k;
            r = qxmFitCircle(c.pts, c.n, c.method, &k);
            first = k.cx + k.radius + k.rms;
        } else {
            QxEllipseFit e;
            r = qxmFitEllipse(c.pts, c.n, c.method, &e);
            first = e.box.cx + e.box.width + e.rms;
        }
        EXPECT_EQ(r, 0) << c.what;
        EXPECT_EQ(first, 0.0) << c.what;
        EXPECT_EQ(qxGetLastError(), c.code) << c.what;
    }
    EXPECT_EQ(qxmFitCircle(ok, 6, QXM_FIT_LSQ, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // Success clears an earlier error.
    QxCircleFit k;
    EXPECT_EQ(qxmFitCircle(ok, 6, QXM_FIT_LSQ, &k), 1);
    EXPECT_EQ(qxGetLastError(), 0);
}

TEST(MetroFit, ManyPointsStayLinearInTime)
{
    // Half a million points on a circle with noise: a correct answer, and
    // in time linear in the count (seconds even under the sanitizers).
    const auto pts = circlePoints(500000, 1000, 800, 600, 0, 360, 0.1, false);
    const auto t0 = std::chrono::steady_clock::now();
    QxCircleFit c;
    ASSERT_EQ(qxmFitCircle(pts.data(), static_cast<int32_t>(pts.size()), QXM_FIT_TUKEY, &c), 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_NEAR(c.radius, 600, 1e-3);
    EXPECT_NEAR(c.cx, 1000, 1e-3);
    EXPECT_LT(s, 60.0);
}

#if defined(QX_TEST_OPENCV)
TEST(MetroFit, AgreesWithOpenCv)
{
    // fitLine with DIST_L2 is the same total least squares.
    const auto lp = linePoints(200, 0.5, false);
    std::vector<cv::Point2f> cvl;
    for (const auto &p : lp)
        cvl.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    cv::Vec4f ref;
    cv::fitLine(cvl, ref, cv::DIST_L2, 0, 0.01, 0.01);
    QxLineFit l;
    ASSERT_EQ(qxmFitLine(lp.data(), 200, QXM_FIT_LSQ, &l), 1);
    EXPECT_NEAR(std::fabs(l.dx * ref[1] - l.dy * ref[0]), 0, 1e-5); // parallel
    EXPECT_NEAR(lineDistance(l, ref[2], ref[3]), 0, 1e-3);

    // fitEllipseDirect solves the same constrained conic; on noisy points
    // the two land within a few hundredths of a pixel of each other (the
    // normalisations differ).  fitEllipse, another algebraic fit, lands
    // close to the geometric one.
    const auto ep = ellipsePoints(300, 210, 140, 70, 30, 35, 0.5);
    std::vector<cv::Point2f> cve;
    for (const auto &p : ep)
        cve.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    const cv::RotatedRect direct = cv::fitEllipseDirect(cve);
    const cv::RotatedRect general = cv::fitEllipse(cve);
    QxEllipseFit ours, geo;
    ASSERT_EQ(qxmFitEllipse(ep.data(), 300, QXM_FIT_ALGEBRAIC, &ours), 1);
    ASSERT_EQ(qxmFitEllipse(ep.data(), 300, QXM_FIT_LSQ, &geo), 1);
    auto major = [](const cv::RotatedRect &r, double *len, double *deg) {
        *len = std::max(r.size.width, r.size.height);
        *deg = r.angle + (r.size.width >= r.size.height ? 0 : 90);
        *deg = std::fmod(*deg + 360, 180);
    };
    double len, deg;
    major(direct, &len, &deg);
    EXPECT_NEAR(ours.box.cx, direct.center.x, 0.02);
    EXPECT_NEAR(ours.box.cy, direct.center.y, 0.02);
    EXPECT_NEAR(ours.box.width, len, 0.08);
    EXPECT_NEAR(ours.box.height, std::min(direct.size.width, direct.size.height), 0.05);
    EXPECT_NEAR(ours.box.angle, deg, 0.05);
    std::printf("direct ellipse vs fitEllipseDirect: centre (%.4f, %.4f), axes (%.4f, %.4f), "
                "angle %.4f\n",
                ours.box.cx - direct.center.x, ours.box.cy - direct.center.y, ours.box.width - len,
                ours.box.height - std::min(direct.size.width, direct.size.height),
                ours.box.angle - deg);
    major(general, &len, &deg);
    EXPECT_NEAR(geo.box.cx, general.center.x, 0.1);
    EXPECT_NEAR(geo.box.width, len, 0.3);
    EXPECT_NEAR(geo.box.angle, deg, 0.5);
}
#endif

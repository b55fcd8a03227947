// The find tools: a rendered disc found by its spokes to a fiftieth of a
// pixel, a rendered side found by a rake, outliers rejected by the robust
// fits, and the refusals.
#include "metro_fixture.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace metrotest;

namespace {

QxCaliperParams caliper(int32_t count, double length, double halfWidth, int32_t method)
{
    QxCaliperParams c;
    c.count = count;
    c.method = method;
    c.searchLength = length;
    c.halfWidth = halfWidth;
    return c;
}

// A bright disc of radius 50 about (97.3, 88.6); dark dots just inside the
// rim (45 from the centre) at 0, 120 and 240 degrees when asked.
ImagePtr disc(double noise, bool dots)
{
    const double cx = 97.3, cy = 88.6;
    return render(
        200, 180,
        [=](double x, double y) {
            double v = blurredStep(50 - std::hypot(x - cx, y - cy));
            if (dots)
                for (int k = 0; k < 3; ++k) {
                    const double a = k * 2 * kPi / 3;
                    const double d =
                        std::hypot(x - cx - 45 * std::cos(a), y - cy - 45 * std::sin(a));
                    v -= blurredStep(3.5 - d, 0, 100);
                }
            return v;
        },
        noise, 11);
}

} // namespace

TEST(MetroFind, CircleOfRadius50)
{
    // Spokes start 15 pixels inside the rim and run outwards: bright to dark.
    const QxCaliperParams c = caliper(36, 30, 1, QXM_FIT_LSQ);
    const QxEdgeParams p = edgeParams(1, 10, QXM_POLARITY_FALLING, QXM_SELECT_FIRST);
    for (double noise : {0.0, 2.0}) {
        auto img = disc(noise, false);
        QxFoundCircle f;
        QxGaugePoint pts[40];
        ASSERT_EQ(qxmFindCircle(img.get(), 96, 90, 49, &c, &p, &f, pts, 40), 36);
        const double tol = noise > 0 ? 0.05 : 0.02;
        EXPECT_NEAR(f.circle.cx, 97.3, tol) << noise;
        EXPECT_NEAR(f.circle.cy, 88.6, tol) << noise;
        EXPECT_NEAR(f.circle.radius, 50, tol) << noise;
        EXPECT_EQ(f.edgeCount, 36);
        EXPECT_EQ(f.circle.used, 36);
        std::printf("circle r=50, noise %.0f: centre error (%.4f, %.4f), radius error %.4f, "
                    "rms %.4f\n",
                    noise, f.circle.cx - 97.3, f.circle.cy - 88.6, f.circle.radius - 50,
                    f.circle.rms);
        for (int i = 0; i < 36; ++i) {
            EXPECT_EQ(pts[i].caliper, i);
            EXPECT_NEAR(std::hypot(pts[i].x - f.circle.cx, pts[i].y - f.circle.cy) -
                            f.circle.radius,
                        pts[i].residual, 1e-9);
        }
    }
}

TEST(MetroFind, CircleOutliersRejected)
{
    // Taking the first falling edge, three spokes stop at a dark dot: least
    // squares is pulled, Tukey rejects exactly those three.
    auto img = disc(0, true);
    const QxEdgeParams p = edgeParams(1, 10, QXM_POLARITY_FALLING, QXM_SELECT_FIRST);
    QxFoundCircle lsq, tukey;
    QxGaugePoint pts[36];
    const QxCaliperParams cl = caliper(36, 30, 1, QXM_FIT_LSQ);
    const QxCaliperParams ct = caliper(36, 30, 1, QXM_FIT_TUKEY);
    ASSERT_EQ(qxmFindCircle(img.get(), 97, 89, 50, &cl, &p, &lsq, nullptr, 0), 36);
    ASSERT_EQ(qxmFindCircle(img.get(), 97, 89, 50, &ct, &p, &tukey, pts, 36), 36);
    EXPECT_GT(std::fabs(lsq.circle.radius - 50), 0.3);
    EXPECT_NEAR(tukey.circle.radius, 50, 0.02);
    EXPECT_NEAR(tukey.circle.cx, 97.3, 0.02);
    EXPECT_EQ(tukey.circle.used, 33);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(pts[i].used, i % 12 == 0 ? 0 : 1) << i;
}

TEST(MetroFind, LineFromARake)
{
    // Bright below a side through (150.4, 90.2) at 8 degrees; the expected
    // segment is 3 pixels off and turned by 2 degrees.  Teeth point 90
    // degrees from the segment's direction: downwards, dark to bright.
    const double deg = 8, ang = deg * kPi / 180;
    const double nx = -std::sin(ang), ny = std::cos(ang);
    auto img = render(300, 200, [=](double x, double y) {
        double v = blurredStep((x - 150.4) * nx + (y - 90.2) * ny);
        // A brighter spot above the side at x = 70 gives the second tooth a
        // stronger, wrong edge.
        return v + blurredStep(5 - std::hypot(x - 70, y - 68), 0, 150);
    });
    const double a = (deg + 2) * kPi / 180;
    const double x1 = 40, y1 = 90.2 - 3 + (40 - 150.4) * std::tan(a);
    const double x2 = 260, y2 = 90.2 - 3 + (260 - 150.4) * std::tan(a);
    const QxEdgeParams p = edgeParams(1, 10, QXM_POLARITY_ALL, QXM_SELECT_STRONGEST);
    for (int32_t m : {QXM_FIT_LSQ, QXM_FIT_TUKEY}) {
        const QxCaliperParams c = caliper(11, 40, 3, m);
        QxFoundLine f;
        QxGaugePoint pts[11];
        ASSERT_EQ(qxmFindLine(img.get(), x1, y1, x2, y2, &c, &p, &f, pts, 11), 11);
        // Distance of the fitted line's ends to the true side.
        const double e1 = (f.start.x - 150.4) * nx + (f.start.y - 90.2) * ny;
        const double e2 = (f.end.x - 150.4) * nx + (f.end.y - 90.2) * ny;
        if (m == QXM_FIT_TUKEY) {
            EXPECT_NEAR(f.line.angle, deg, 0.01);
            EXPECT_NEAR(e1, 0, 0.02);
            EXPECT_NEAR(e2, 0, 0.02);
            EXPECT_EQ(f.line.used, 10);
            EXPECT_EQ(pts[1].used, 0); // the tooth at x = 70
            EXPECT_EQ(pts[0].used + pts[2].used + pts[10].used, 3);
        } else {
            EXPECT_GT(std::fabs(e1) + std::fabs(e2), 0.3);
            EXPECT_EQ(f.line.used, 11);
        }
        // The ends are the expected segment's ends moved onto the line.
        EXPECT_NEAR((f.start.x - x1) * f.line.dx + (f.start.y - y1) * f.line.dy, 0, 1e-9);
    }
}

TEST(MetroFind, TooFewEdgesAndRefusals)
{
    auto flat = render(80, 60, [](double, double) { return 100.0; });
    const QxEdgeParams p = edgeParams();
    const QxCaliperParams c = caliper(8, 20, 2, QXM_FIT_TUKEY);
    QxFoundLine fl;
    QxFoundCircle fc;
    fl.edgeCount = 99;
    EXPECT_EQ(qxmFindLine(flat.get(), 10, 30, 70, 30, &c, &p, &fl, nullptr, 0), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_FAILED);
    EXPECT_EQ(fl.edgeCount, 0);
    EXPECT_EQ(qxmFindCircle(flat.get(), 40, 30, 20, &c, &p, &fc, nullptr, 0), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_FAILED);
    // Wholly outside: no edge, the same failure, no crash.
    EXPECT_EQ(qxmFindCircle(flat.get(), -900, 30, 20, &c, &p, &fc, nullptr, 0), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_FAILED);

    const double nan = std::nan("");
    struct Case {
        const char *what;
        QxCaliperParams c;
        double r;
        int32_t code;
    } cases[] = {
        {"one tooth", caliper(1, 20, 2, 0), 20, QX_ERR_BAD_ARGUMENT},
        {"too many teeth", caliper(1 << 20, 20, 2, 0), 20, QX_ERR_BAD_ARGUMENT},
        {"zero search length", caliper(8, 0, 2, 0), 20, QX_ERR_BAD_ARGUMENT},
        {"negative half width", caliper(8, 20, -2, 0), 20, QX_ERR_BAD_ARGUMENT},
        {"NaN search length", caliper(8, nan, 2, 0), 20, QX_ERR_BAD_ARGUMENT},
        {"unknown method", caliper(8, 20, 2, 17), 20, QX_ERR_BAD_ARGUMENT},
        {"zero radius", caliper(8, 20, 2, 0), 0, QX_ERR_BAD_ARGUMENT},
        {"NaN radius", caliper(8, 20, 2, 0), nan, QX_ERR_BAD_ARGUMENT},
    };
    for (const Case &k : cases) {
        if (k.r == 20) {
            EXPECT_EQ(qxmFindLine(flat.get(), 10, 30, 70, 30, &k.c, &p, &fl, nullptr, 0), -1)
                << k.what;
            EXPECT_EQ(qxGetLastError(), k.code) << k.what;
        }
        EXPECT_EQ(qxmFindCircle(flat.get(), 40, 30, k.r, &k.c, &p, &fc, nullptr, 0), -1) << k.what;
        EXPECT_EQ(qxGetLastError(), k.code) << k.what;
    }
    EXPECT_EQ(qxmFindLine(flat.get(), 10, 30, 10, 30, &c, &p, &fl, nullptr, 0), -1);
    EXPECT_EQ(qxmFindLine(flat.get(), nan, 30, 10, 30, &c, &p, &fl, nullptr, 0), -1);
    EXPECT_EQ(qxmFindLine(flat.get(), 10, 30, 70, 30, &c, &p, nullptr, nullptr, 0), -1);
    EXPECT_EQ(qxmFindLine(flat.get(), 10, 30, 70, 30, &c, &p, &fl, nullptr, 3), -1);
    EXPECT_EQ(qxmFindLine(nullptr, 10, 30, 70, 30, &c, &p, &fl, nullptr, 0), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

TEST(MetroFind, ThreadsShareOneImage)
{
    // The tools keep no state: threads measuring one image at once answer
    // exactly what one thread answers.
    auto img = disc(0, true);
    const QxCaliperParams c = caliper(36, 30, 1, QXM_FIT_TUKEY);
    const QxEdgeParams p = edgeParams(1, 10, QXM_POLARITY_FALLING, QXM_SELECT_FIRST);
    QxFoundCircle ref;
    ASSERT_EQ(qxmFindCircle(img.get(), 97, 89, 50, &c, &p, &ref, nullptr, 0), 36);
    QxEdgeChains *refChains = qxmEdgesSubpix(img.get(), 1.0, 10, 20);
    ASSERT_NE(refChains, nullptr);
    std::vector<int> bad(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k) {
                QxFoundCircle f;
                if (qxmFindCircle(img.get(), 97, 89, 50, &c, &p, &f, nullptr, 0) != 36 ||
                    std::memcmp(&f, &ref, sizeof f) != 0)
                    ++bad[t];
                QxEdgeChains *ch = qxmEdgesSubpix(img.get(), 1.0, 10, 20);
                if (!ch || ch->pointCount != refChains->pointCount ||
                    std::memcmp(ch->points, refChains->points,
                                sizeof(__qx_point_f_) * ch->pointCount) != 0)
                    ++bad[t];
                qxmDestroyEdgeChains(ch);
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
    qxmDestroyEdgeChains(refChains);
}

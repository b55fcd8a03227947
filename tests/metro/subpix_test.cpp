// Sub-pixel edges of whole images: a rendered disc traced as one closed
// chain on its true circle, a step as one open chain, the two forms of the
// row loops in agreement, and the refusals.
#include "metro_fixture.h"
#include "subpix_rows.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace metrotest;

namespace {

struct ChainsDeleter {
    void operator()(QxEdgeChains *c) const { qxmDestroyEdgeChains(c); }
};
using ChainsPtr = std::unique_ptr<QxEdgeChains, ChainsDeleter>;

} // namespace

TEST(MetroSubpix, DiscIsOneClosedChainOnTheCircle)
{
    const double cx = 78.3, cy = 69.7, r = 40;
    for (double noise : {0.0, 2.0}) {
        auto img = discImage(170, 140, cx, cy, r, noise, 21);
        ChainsPtr c(qxmEdgesSubpix(img.get(), 1.0, 10, 20));
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->chainCount, 1) << noise;
        const QxEdgeChain &ch = c->chains[0];
        EXPECT_EQ(ch.closed, 1);
        EXPECT_EQ(ch.count, c->pointCount);
        // About one point per pixel of circumference (2 pi 40 = 251).
        EXPECT_GT(ch.count, 200);
        EXPECT_LT(ch.count, 300);
        double ss = 0, worst = 0;
        for (int32_t i = 0; i < ch.count; ++i) {
            const double e = std::hypot(ch.points[i].x - cx, ch.points[i].y - cy) - r;
            ss += e * e;
            worst = std::max(worst, std::fabs(e));
            if (i > 0) { // consecutive points are neighbours
                EXPECT_LT(std::hypot(ch.points[i].x - ch.points[i - 1].x,
                                     ch.points[i].y - ch.points[i - 1].y),
                          2.2);
            }
        }
        const double rms = std::sqrt(ss / ch.count);
        EXPECT_LE(rms, noise > 0 ? 0.1 : 0.05);
        std::printf("disc r=40, noise %.0f: sub-pixel edge RMS %.4f px, worst %.4f px, %d "
                    "points\n",
                    noise, rms, worst, ch.count);
    }
}

TEST(MetroSubpix, StepIsOneOpenChain)
{
    // A slanted step in a non-square image: one open chain from the top
    // rows to the bottom ones, every point on the step.
    const double angle = 100; // normal pointing down-left of straight right
    auto img = stepImage(90, 60, 41.6, 30, angle);
    ChainsPtr c(qxmEdgesSubpix(img.get(), 1.0, 5, 15));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->chainCount, 1);
    const QxEdgeChain &ch = c->chains[0];
    EXPECT_EQ(ch.closed, 0);
    const double nx = std::cos(angle * kPi / 180), ny = std::sin(angle * kPi / 180);
    double ss = 0;
    for (int32_t i = 0; i < ch.count; ++i) {
        const double d = (ch.points[i].x - 41.6) * nx + (ch.points[i].y - 30) * ny;
        ss += d * d;
        EXPECT_GE(ch.points[i].x, 0.5);
        EXPECT_LE(ch.points[i].x, 88.5);
        EXPECT_GE(ch.points[i].y, 0.5);
        EXPECT_LE(ch.points[i].y, 58.5);
    }
    EXPECT_LE(std::sqrt(ss / ch.count), 0.05);
    // The chain runs from one end to the other.
    EXPECT_GT(std::fabs(ch.points[0].x - ch.points[ch.count - 1].x), 85);
}

TEST(MetroSubpix, ThresholdsDecide)
{
    // Two steps of 100 and 30: the weak one (peak gradient about 8) goes
    // with high = 20, as it touches no strong one.
    auto img = render(80, 50, [](double x, double) {
        return blurredStep(x - 20.5) + blurredStep(x - 55.5, 0, 30);
    });
    ChainsPtr both(qxmEdgesSubpix(img.get(), 1.0, 5, 7));
    ChainsPtr strong(qxmEdgesSubpix(img.get(), 1.0, 5, 20));
    ChainsPtr none(qxmEdgesSubpix(img.get(), 1.0, 40, 40));
    ASSERT_TRUE(both && strong && none);
    EXPECT_EQ(both->chainCount, 2);
    ASSERT_EQ(strong->chainCount, 1);
    EXPECT_NEAR(strong->chains[0].points[0].x, 20.5, 0.02);
    EXPECT_EQ(none->chainCount, 0);
    EXPECT_EQ(none->pointCount, 0);
}

TEST(MetroSubpix, RowFormsAgree)
{
    const qx::metro::SubpixRows *wide = qx::metro::subpixRowsAvx2();
    if (!wide)
        GTEST_SKIP() << "no AVX2 with FMA on this processor";
    const qx::metro::SubpixRows &base = qx::metro::subpixRowsBaseline();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0, 255);
    const float k[4] = {0.4f, 0.2f, 0.07f, 0.03f};
    for (int32_t w : {1, 3, 7, 8, 31, 257}) {
        std::vector<float> rows[7];
        for (auto &r : rows) {
            r.resize(w);
            for (float &v : r)
                v = u(rng);
        }
        std::vector<float> a(w), b(w), gx1(w), gy1(w), m1(w), gx2(w), gy2(w), m2(w);
        base.blurRow(rows[0].data(), a.data(), w, k, 3);
        wide->blurRow(rows[0].data(), b.data(), w, k, 3);
        for (int32_t x = 0; x < w; ++x)
            ASSERT_NEAR(a[x], b[x], 1e-3) << w << " " << x;
        const float *win[7];
        for (int i = 0; i < 7; ++i)
            win[i] = rows[i].data();
        base.blurColumns(win, a.data(), w, k, 3);
        wide->blurColumns(win, b.data(), w, k, 3);
        for (int32_t x = 0; x < w; ++x)
            ASSERT_NEAR(a[x], b[x], 1e-3);
        base.gradient(win[0], win[1], win[2], gx1.data(), gy1.data(), m1.data(), w);
        wide->gradient(win[0], win[1], win[2], gx2.data(), gy2.data(), m2.data(), w);
        for (int32_t x = 0; x < w; ++x) {
            ASSERT_NEAR(m1[x], m2[x], 1e-3);
            ASSERT_NEAR(m1[x], std::hypot(gx1[x], gy1[x]), 1e-3);
        }
        // The taps sum to 1, so a constant row stays constant, ends included.
        std::vector<float> flat(w, 77.0f);
        for (const qx::metro::SubpixRows *form : {&base, wide}) {
            form->blurRow(flat.data(), a.data(), w, k, 3);
            for (int32_t x = 0; x < w; ++x)
                ASSERT_NEAR(a[x], 77.0f, 1e-3) << w << " " << x;
        }
    }
}

TEST(MetroSubpix, Refusals)
{
    auto img = discImage(40, 30, 20, 15, 8);
    auto tiny = render(2, 9, [](double, double) { return 0.0; });
    QxImage odd = *img;
    odd.imageType = QIT_YUV;
    const double nan = std::nan("");
    struct Case {
        const char *what;
        const QxImage *img;
        double sigma, low, high;
        int32_t code;
    } cases[] = {
        {"null image", nullptr, 1, 10, 20, QX_ERR_BAD_ARGUMENT},
        {"negative sigma", img.get(), -1, 10, 20, QX_ERR_BAD_ARGUMENT},
        {"huge sigma", img.get(), 1000, 10, 20, QX_ERR_BAD_ARGUMENT},
        {"NaN sigma", img.get(), nan, 10, 20, QX_ERR_BAD_ARGUMENT},
        {"low above high", img.get(), 1, 30, 20, QX_ERR_BAD_ARGUMENT},
        {"negative low", img.get(), 1, -1, 20, QX_ERR_BAD_ARGUMENT},
        {"NaN high", img.get(), 1, 10, nan, QX_ERR_BAD_ARGUMENT},
        {"type not read", &odd, 1, 10, 20, QX_ERR_BAD_TYPE},
        {"narrower than 3", tiny.get(), 1, 10, 20, QX_ERR_BAD_SIZE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qxmEdgesSubpix(c.img, c.sigma, c.low, c.high), nullptr) << c.what;
        EXPECT_EQ(qxGetLastError(), c.code) << c.what;
    }
    // No smoothing at all is allowed, and so is a 3 x 3 image.
    ChainsPtr raw(qxmEdgesSubpix(img.get(), 0, 10, 20));
    EXPECT_NE(raw, nullptr);
    auto three = render(3, 3, [](double x, double) { return x > 1 ? 200.0 : 0.0; });
    ChainsPtr small(qxmEdgesSubpix(three.get(), 1, 1, 2));
    ASSERT_NE(small, nullptr);
    EXPECT_LE(small->pointCount, 1);
    qxmDestroyEdgeChains(nullptr);
}

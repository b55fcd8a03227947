// Edges measured along rectangles and arcs: sub-pixel accuracy on rendered
// steps at many angles and offsets, polarity, pairs and selection, regions
// partly or wholly outside, profiles of the cut tool's paths, and the
// refusals.
#include "metro_fixture.h"

#include <qx/envo.h>
#include <qx/trax.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace metrotest;

namespace {

std::vector<QxEdge1D> edgesOf(const QxImage *img, const QxMeasureRect &r, const QxEdgeParams &p)
{
    std::vector<QxEdge1D> e(64);
    const int32_t n = qxmMeasureEdges(img, &r, &p, e.data(), 64);
    e.resize(n < 0 ? 0 : n);
    return e;
}

// RMS position error of the one edge measured across steps at a spread of
// angles and sub-pixel offsets; the profile points along the step's normal
// (dark to bright).
double stepErrorRms(double noise)
{
    double ss = 0;
    int cases = 0;
    for (int k = 0; k < 24; ++k) {
        const double angle = k * 15.0 + 3.7 * (k % 3);
        const double px = 60.0 + 0.137 * k, py = 50.0 - 0.291 * (k % 5);
        auto img = stepImage(121, 101, px, py, angle, noise, 100 + k);
        const QxMeasureRect r = {60, 50, angle, 40, 5};
        const auto e = edgesOf(img.get(), r, edgeParams(1.0, 10, QXM_POLARITY_RISING));
        EXPECT_EQ(e.size(), 1u) << "angle " << angle;
        if (e.size() != 1)
            continue;
        const double nx = std::cos(angle * kPi / 180), ny = std::sin(angle * kPi / 180);
        const double err = (e[0].x - px) * nx + (e[0].y - py) * ny;
        ss += err * err;
        ++cases;
        // The edge lies on the profile's centre line, at its distance.
        EXPECT_NEAR((e[0].x - 60) * -ny + (e[0].y - 50) * nx, 0, 1e-9);
        EXPECT_NEAR(e[0].distance, 20 + (e[0].x - 60) * nx + (e[0].y - 50) * ny, 1e-9);
        // Peak derivative of a step of 100 blurred by 1, smoothed by 1:
        // 100 / (sqrt(2 pi) sqrt(2)) = 28.2, a little less once sampled.
        EXPECT_NEAR(e[0].amplitude, 28.2, noise > 0 ? 2.5 : 1.5);
    }
    return cases ? std::sqrt(ss / cases) : 1e9;
}

} // namespace

TEST(MetroMeasure, StepPositionWithoutNoise)
{
    const double rms = stepErrorRms(0);
    EXPECT_LE(rms, 0.02);
    RecordProperty("rms", std::to_string(rms));
    std::printf("step edge position RMS without noise: %.4f px\n", rms);
}

TEST(MetroMeasure, StepPositionWithNoise)
{
    const double rms = stepErrorRms(2.0);
    EXPECT_LE(rms, 0.05);
    std::printf("step edge position RMS with noise sigma 2: %.4f px\n", rms);
}

TEST(MetroMeasure, PolarityAndDirection)
{
    // A vertical step at x = 30.4, bright to the right.
    auto img = stepImage(64, 40, 30.4, 0, 0);
    const QxMeasureRect right = {32, 20, 0, 30, 2}, left = {32, 20, 180, 30, 2};
    struct Case {
        const QxMeasureRect *r;
        int32_t polarity;
        size_t count;
        double sign;
    } cases[] = {
        {&right, QXM_POLARITY_ALL, 1, 1},     {&right, QXM_POLARITY_RISING, 1, 1},
        {&right, QXM_POLARITY_FALLING, 0, 0}, {&left, QXM_POLARITY_FALLING, 1, -1},
        {&left, QXM_POLARITY_RISING, 0, 0},
    };
    for (const Case &c : cases) {
        const auto e = edgesOf(img.get(), *c.r, edgeParams(1, 10, c.polarity));
        ASSERT_EQ(e.size(), c.count);
        if (c.count) {
            EXPECT_NEAR(e[0].x, 30.4, 0.02);
            EXPECT_NEAR(e[0].y, 20, 1e-9);
            EXPECT_GT(e[0].amplitude * c.sign, 0);
            // Measured from the start: x = 17 going right, x = 47 going left.
            EXPECT_NEAR(e[0].distance, c.sign > 0 ? 13.4 : 16.6, 0.02);
        }
    }
    // A threshold above the peak finds nothing.
    EXPECT_TRUE(edgesOf(img.get(), right, edgeParams(1, 40)).empty());
}

TEST(MetroMeasure, PairsWidthsAndSelection)
{
    // Two bright bars across a dark ground at 20 degrees: widths 12.4 and
    // 6.2, the second of lower contrast.
    const double deg = 20, nx = std::cos(deg * kPi / 180), ny = std::sin(deg * kPi / 180);
    auto img = render(160, 120, [&](double x, double y) {
        const double d = (x - 80) * nx + (y - 60) * ny;
        return 40 +
               100 * (0.5 * (std::erf((d + 30) / std::sqrt(2.0)) -
                             std::erf((d + 17.6) / std::sqrt(2.0)))) +
               60 * (0.5 *
                     (std::erf((d - 10) / std::sqrt(2.0)) - std::erf((d - 16.2) / std::sqrt(2.0))));
    });
    const QxMeasureRect r = {80, 60, deg, 90, 3};
    QxEdgePair pairs[4];
    QxEdgeParams p = edgeParams(1, 8, QXM_POLARITY_RISING, QXM_SELECT_ALL);
    ASSERT_EQ(qxmMeasurePairs(img.get(), &r, &p, pairs, 4), 2);
    EXPECT_NEAR(pairs[0].width, 12.4, 0.03);
    EXPECT_NEAR(pairs[1].width, 6.2, 0.03);
    EXPECT_NEAR(pairs[0].first.distance, 45 - 30, 0.03);
    EXPECT_NEAR((pairs[1].cx - 80) * nx + (pairs[1].cy - 60) * ny, 13.1, 0.03);
    EXPECT_GT(pairs[0].first.amplitude, 0);
    EXPECT_LT(pairs[0].second.amplitude, 0);
    // Dark bars: the gaps between the bright ones (one here).
    p.polarity = QXM_POLARITY_FALLING;
    ASSERT_EQ(qxmMeasurePairs(img.get(), &r, &p, pairs, 4), 1);
    EXPECT_NEAR(pairs[0].width, 27.6, 0.03);
    // Selection among the bright pairs.
    p.polarity = QXM_POLARITY_RISING;
    const struct {
        int32_t select;
        double width;
    } picks[] = {{QXM_SELECT_FIRST, 12.4}, {QXM_SELECT_LAST, 6.2}, {QXM_SELECT_STRONGEST, 12.4}};
    for (const auto &k : picks) {
        p.select = k.select;
        ASSERT_EQ(qxmMeasurePairs(img.get(), &r, &p, pairs, 4), 1);
        EXPECT_NEAR(pairs[0].width, k.width, 0.03) << k.select;
    }
    // Edge selection picks the same way; strongest is by |amplitude|.
    QxEdge1D e[8];
    QxEdgeParams q = edgeParams(1, 8, QXM_POLARITY_FALLING, QXM_SELECT_LAST);
    ASSERT_EQ(qxmMeasureEdges(img.get(), &r, &q, e, 8), 1);
    EXPECT_NEAR(e[0].distance, 45 + 16.2, 0.03);
    q.select = QXM_SELECT_STRONGEST;
    ASSERT_EQ(qxmMeasureEdges(img.get(), &r, &q, e, 8), 1);
    EXPECT_NEAR(e[0].distance, 45 - 17.6, 0.03);
}

TEST(MetroMeasure, CapacityAnswersTheFullCount)
{
    auto img = render(100, 20, [](double x, double) { return std::fmod(x, 20) < 10 ? 50 : 150; });
    const QxMeasureRect r = {50, 10, 0, 96, 0};
    const QxEdgeParams p = edgeParams(1, 10);
    EXPECT_EQ(qxmMeasureEdges(img.get(), &r, &p, nullptr, 0), 9);
    QxEdge1D e[4];
    std::memset(e, 0x5a, sizeof e);
    EXPECT_EQ(qxmMeasureEdges(img.get(), &r, &p, e, 3), 9);
    EXPECT_NEAR(e[0].x, 9.5, 0.05);
    EXPECT_NEAR(e[2].x, 29.5, 0.05);
    // Nothing written past the capacity.
    const auto *tail = reinterpret_cast<const uint8_t *>(&e[3]);
    for (size_t i = 0; i < sizeof e[3]; ++i)
        ASSERT_EQ(tail[i], 0x5a);
}

TEST(MetroMeasure, RegionsPartlyOrWhollyOutside)
{
    // Steps at x = 10.3 and x = 70.6 in an image 80 wide; rectangles that
    // run off the left, off the right, and off everything.
    auto img = render(80, 30, [](double x, double) {
        return blurredStep(x - 10.3) + blurredStep(70.6 - x) - 160;
    });
    const QxEdgeParams p = edgeParams(1, 10);
    struct Case {
        QxMeasureRect r;
        std::vector<double> xs;
    } cases[] = {
        {{40, 15, 0, 100, 2}, {10.3, 70.6}}, // both ends outside
        {{0, 15, 0, 40, 0}, {10.3}},         // left half outside
        {{78, 15, 0, 14, 0}, {}},            // the step just past the cut end
        {{74, 15, 0, 14, 0}, {}},            // the step inside, its window not
        {{40, 5, 90, 60, 0}, {}},            // across no step
        {{40, 15, 0, 100, 20}, {}},          // too wide for the image
        {{-500, -500, 30, 50, 3}, {}},       // wholly outside
        {{40, 29, 0, 100, 1}, {}},           // the averaged band leaves the image
    };
    for (const Case &c : cases) {
        QxEdge1D e[8];
        qxeSetLastError(-1);
        const int32_t n = qxmMeasureEdges(img.get(), &c.r, &p, e, 8);
        EXPECT_EQ(qxGetLastError(), 0);
        ASSERT_EQ(n, static_cast<int32_t>(c.xs.size())) << c.r.cx << "," << c.r.cy;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(e[i].x, c.xs[i], 0.03);
    }
    // The profile marks outside samples NaN.
    double v[101];
    const QxMeasureRect r = {40, 15, 0, 100, 2};
    ASSERT_EQ(qxmMeasureProfile(img.get(), &r, v, 101), 101);
    EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[9]));
    EXPECT_FALSE(std::isnan(v[10]) || std::isnan(v[89]));
    EXPECT_TRUE(std::isnan(v[90]) && std::isnan(v[100]));
    EXPECT_NEAR(v[50], 100 + 60, 0.5);
    // A profile far longer than the image: only the image's stretch holds
    // values, at the same distances.
    std::vector<double> longer(2001);
    const QxMeasureRect wide = {40, 15, 0, 2000, 2};
    ASSERT_EQ(qxmMeasureProfile(img.get(), &wide, longer.data(), 2001), 2001);
    EXPECT_TRUE(std::isnan(longer[959]) && std::isnan(longer[1040]));
    EXPECT_EQ(longer[1000], v[50]);
    EXPECT_EQ(longer[960], v[10]);
}

TEST(MetroMeasure, ArcProfile)
{
    // Bright right of x = 50.3; the arc of radius 30 about (50, 40) from
    // 150 degrees over -120 (through the bottom, y growing down) meets it
    // once, rising.
    auto img = stepImage(100, 90, 50.3, 0, 0);
    const QxMeasureArc arc = {50, 40, 30, 150, -120, 3};
    QxEdge1D e[4];
    const QxEdgeParams p = edgeParams(1, 10);
    ASSERT_EQ(qxmMeasureEdgesArc(img.get(), &arc, &p, e, 4), 1);
    EXPECT_NEAR(e[0].x, 50.3, 0.03);
    EXPECT_NEAR(e[0].y, 40 + std::sqrt(900 - 0.09), 0.03);
    EXPECT_GT(e[0].amplitude, 0);
    const double hit = std::acos(0.3 / 30) * 180 / kPi;
    EXPECT_NEAR(e[0].distance, 30 * (150 - hit) * kPi / 180, 0.03);
    // The same arc the other way round sees a falling edge; a full turn
    // sees two (the second on top, at 40 - 29.998).
    const QxMeasureArc back = {50, 40, 30, 30, 120, 3}, full = {50, 40, 30, 0, 360, 0};
    ASSERT_EQ(qxmMeasureEdgesArc(img.get(), &back, &p, e, 4), 1);
    EXPECT_LT(e[0].amplitude, 0);
    ASSERT_EQ(qxmMeasureEdgesArc(img.get(), &full, &p, e, 4), 2);
    EXPECT_NEAR(e[1].y, 40 - std::sqrt(900 - 0.09), 0.03);
    // The dark side as a pair: falling at the bottom, rising at the top.
    QxEdgePair pr[2];
    const QxEdgeParams falling = edgeParams(1, 10, QXM_POLARITY_FALLING);
    ASSERT_EQ(qxmMeasurePairsArc(img.get(), &full, &falling, pr, 2), 1);
    EXPECT_NEAR(pr[0].width, 30 * kPi + 60 * std::asin(0.3 / 30), 0.05);
    const QxEdgeParams rising = edgeParams(1, 10, QXM_POLARITY_RISING);
    EXPECT_EQ(qxmMeasurePairsArc(img.get(), &full, &rising, pr, 2), 0);
}

TEST(MetroMeasure, PathsOfTheCutToolAndPlainProfiles)
{
    // A line cut across a step at x = 21.7, shot, then measured.
    auto img = stepImage(50, 30, 21.7, 0, 0);
    QxCut *cut = qxCreateCut(QCT_LINE);
    ASSERT_NE(cut, nullptr);
    const double geo[] = {5, 12, 45, 16};
    for (int i = 0; i < 4; ++i)
        qctSetGeometry(cut, i, geo[i]);
    qctUpdateMap(cut);
    qctShotE2(cut, img.get(), 0, 0, 0, nullptr);
    ASSERT_GE(qctGetCount(cut), 1);
    const QxPath *path = qctGetAt(cut, 0);
    QxEdge1D e[4];
    const QxEdgeParams p = edgeParams(1, 5);
    ASSERT_EQ(qxmPathEdges(path, 0, &p, e, 4), 1);
    EXPECT_NEAR(e[0].x, 21.7, 0.05);
    EXPECT_NEAR(e[0].y, 12 + 4 * (e[0].x - 5) / 40, 0.02);
    EXPECT_EQ(qxmPathEdges(path, 1, &p, e, 4), -1); // a gray shot fills one channel
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxDestroyCut(cut);

    // A spoke cut over a disc of radius 20 (a shot reads bilinearly as the
    // measuring rectangles do): every spoke meets the rim once, at 20.
    auto disc = discImage(70, 60, 33.4, 29.6, 20);
    QxCut *spoke = qxCreateCut(QCT_SPOKE);
    ASSERT_NE(spoke, nullptr);
    const double sg[] = {33.4, 29.6, 8, 32, 10};
    for (int i = 0; i < 5; ++i)
        qctSetGeometry(spoke, i, sg[i]);
    qctSetGeometry(spoke, 5, 7);
    qctUpdateMap(spoke);
    qctShotE2(spoke, disc.get(), 0, 0, 0, nullptr);
    ASSERT_EQ(qctGetCount(spoke), 7);
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(qxmPathEdges(qctGetAt(spoke, k), 0, &p, e, 4), 1) << k;
        EXPECT_NEAR(std::hypot(e[0].x - 33.4, e[0].y - 29.6), 20, 0.03) << k;
        EXPECT_LT(e[0].amplitude, 0); // from the bright inside outwards
    }
    qxDestroyCut(spoke);

    // A profile given as values alone: positions are indices.
    std::vector<double> v(40);
    for (int i = 0; i < 40; ++i)
        v[i] = blurredStep(25.25 - i);
    ASSERT_EQ(qxmProfileEdges(v.data(), nullptr, 40, &p, e, 4), 1);
    EXPECT_NEAR(e[0].distance, 25.25, 0.01);
    EXPECT_NEAR(e[0].x, 25.25, 0.01);
    EXPECT_LT(e[0].amplitude, 0);
    v[33] = std::nan(""); // an outside sample splits the profile
    ASSERT_EQ(qxmProfileEdges(v.data(), nullptr, 40, &p, e, 4), 1);
    v[26] = std::nan("");
    EXPECT_EQ(qxmProfileEdges(v.data(), nullptr, 40, &p, e, 4), 0);
}

TEST(MetroMeasure, ColourIsReadAsLuma)
{
    QxImage *rgb = qxCreateImage(QIT_RGB, 40, 10);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t *px = rgb->data.ptr + y * rgb->pitch + 3 * x;
            const uint8_t v = static_cast<uint8_t>(x < 20 ? 0 : 200);
            px[0] = 0;
            px[1] = v; // green only: luma 0.587 * 200
            px[2] = 0;
        }
    double prof[31];
    const QxMeasureRect r = {20, 5, 0, 30, 0};
    ASSERT_EQ(qxmMeasureProfile(rgb, &r, prof, 31), 31);
    EXPECT_NEAR(prof[30], 0.587 * 200, 1e-9);
    QxEdge1D e[2];
    const QxEdgeParams p = edgeParams(1, 10);
    ASSERT_EQ(qxmMeasureEdges(rgb, &r, &p, e, 2), 1);
    EXPECT_NEAR(e[0].x, 19.5, 0.01);
    qxDestroyImage(rgb);
}

TEST(MetroMeasure, RefusalsTable)
{
    auto img = stepImage(40, 30, 20.5, 0, 0);
    QxImage odd = *img;
    odd.imageType = QIT_HSV;
    QxImage cut = *img;
    cut.size = 100; // rows that do not fit the block
    const double nan = std::nan("");
    const QxMeasureRect good = {20, 15, 0, 20, 2};
    const QxEdgeParams gp = edgeParams();
    const QxMeasureArc arcGood = {20, 15, 10, 0, 90, 2};
    QxEdge1D e[4];
    struct Case {
        const char *what;
        const QxImage *img;
        QxMeasureRect r;
        QxEdgeParams p;
        QxEdge1D *out;
        int32_t cap;
        int32_t code;
    } cases[] = {
        {"null image", nullptr, good, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"type not read", &odd, good, gp, e, 4, QX_ERR_BAD_TYPE},
        {"rows past the block", &cut, good, gp, e, 4, QX_ERR_BAD_SIZE},
        {"zero length", img.get(), {20, 15, 0, 0, 2}, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"negative length", img.get(), {20, 15, 0, -5, 2}, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"negative width", img.get(), {20, 15, 0, 20, -1}, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"NaN centre", img.get(), {nan, 15, 0, 20, 2}, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"infinite angle", img.get(), {20, 15, INFINITY, 20, 2}, gp, e, 4, QX_ERR_BAD_ARGUMENT},
        {"huge length", img.get(), {20, 15, 0, 1e12, 2}, gp, e, 4, QX_ERR_BAD_SIZE},
        {"zero sigma", img.get(), good, edgeParams(0), e, 4, QX_ERR_BAD_ARGUMENT},
        {"negative sigma", img.get(), good, edgeParams(-1), e, 4, QX_ERR_BAD_ARGUMENT},
        {"NaN sigma", img.get(), good, edgeParams(nan), e, 4, QX_ERR_BAD_ARGUMENT},
        {"negative threshold", img.get(), good, edgeParams(1, -1), e, 4, QX_ERR_BAD_ARGUMENT},
        {"unknown polarity", img.get(), good, edgeParams(1, 10, 7), e, 4, QX_ERR_BAD_ARGUMENT},
        {"unknown selection", img.get(), good, edgeParams(1, 10, 0, 9), e, 4, QX_ERR_BAD_ARGUMENT},
        {"negative capacity", img.get(), good, gp, e, -1, QX_ERR_BAD_ARGUMENT},
        {"null array", img.get(), good, gp, nullptr, 4, QX_ERR_BAD_ARGUMENT},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qxmMeasureEdges(c.img, &c.r, &c.p, c.out, c.cap), -1) << c.what;
        EXPECT_EQ(qxGetLastError(), c.code) << c.what;
        QxEdgePair pr[4];
        EXPECT_EQ(qxmMeasurePairs(c.img, &c.r, &c.p, c.out ? pr : nullptr, c.cap), -1) << c.what;
        EXPECT_EQ(qxGetLastError(), c.code) << c.what;
    }
    EXPECT_EQ(qxmMeasureEdges(img.get(), nullptr, &gp, e, 4), -1);
    EXPECT_EQ(qxmMeasureEdges(img.get(), &good, nullptr, e, 4), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    const QxMeasureArc badArcs[] = {
        {20, 15, 0, 0, 90, 0},   {20, 15, -3, 0, 90, 0},  {20, 15, 10, 0, 0, 2},
        {20, 15, 10, 0, 400, 2}, {20, 15, 10, 0, 90, 10}, {20, nan, 10, 0, 90, 2},
    };
    for (const QxMeasureArc &a : badArcs) {
        EXPECT_EQ(qxmMeasureEdgesArc(img.get(), &a, &gp, e, 4), -1);
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    }
    EXPECT_GE(qxmMeasureEdgesArc(img.get(), &arcGood, &gp, e, 4), 0);
    const QxMeasureArc hugeArc = {20, 15, 1e7, 0, 90, 2};
    EXPECT_EQ(qxmMeasureEdgesArc(img.get(), &hugeArc, &gp, e, 4), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qxmProfileEdges(nullptr, nullptr, 5, &gp, e, 4), -1);
    EXPECT_EQ(qxmProfileEdges(nullptr, nullptr, -1, &gp, e, 4), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qxmProfileEdges(nullptr, nullptr, 0, &gp, e, 4), 0);
    EXPECT_EQ(qxmPathEdges(nullptr, 0, &gp, e, 4), -1);
}

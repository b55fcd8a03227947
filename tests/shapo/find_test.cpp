// Finding parts of the sample picture rendered at known poses, under the
// lighting and cover a conveyor gives them.
#include "shapo_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace shapotest;

namespace {

// The angle bracket of the sample picture, cut with a margin that is not
// the same on every side (so a swapped axis or a centre off by one shows).
constexpr int32_t kOx = 119, kOy = 151, kTw = 103, kTh = 117;

struct Model {
    QxShapeModel *m = nullptr;
    Model() = default;
    explicit Model(QxShapeModel *p) : m(p) {}
    ~Model() { qxDestroyShapeModel(m); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;
};

class Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        picture = samplePicture();
        if (picture.px.empty())
            GTEST_SKIP() << "sample picture " QX_SAMPLE_IMAGE " not readable";
        templ = crop(picture, kOx, kOy, kTw, kTh);
    }
    QxShapeModel *make(double scaleMin = 1, double scaleMax = 1,
                       int32_t polarity = QX_SHAPE_POLARITY_SAME)
    {
        ImageHolder t(toImage(templ));
        QxShapeModelParams p;
        qxInitShapeModelParams(&p);
        p.scaleMin = scaleMin;
        p.scaleMax = scaleMax;
        p.polarity = polarity;
        return qxCreateShapeModel(t.img, nullptr, &p);
    }
    // A belt scene with the bracket at a pose.
    Gray scene(double x, double y, double angle, double scale, int32_t w = 231, int32_t h = 205)
    {
        Gray s = belt(w, h);
        render(picture, kOx, kOy, kTw, kTh, x, y, angle, scale, s, 80 * scale);
        return s;
    }
    Gray picture, templ;
};

void expectPose(const QxShapeMatch &m, double x, double y, double angle, double scale, double tolPx,
                double tolDeg)
{
    EXPECT_NEAR(m.x, x, tolPx);
    EXPECT_NEAR(m.y, y, tolPx);
    EXPECT_NEAR(angleDiff(m.angle, angle), 0, tolDeg);
    EXPECT_NEAR(m.scale, scale, 0.003);
}

TEST_F(Find, PosesToAFractionOfAPixelAndADegree)
{
    Model model(make(0.8, 1.2));
    ASSERT_NE(model.m, nullptr) << qxGetLastError();
    struct Case {
        double x, y, angle, scale;
    } cases[] = {{120.3, 95.7, 0, 1.0}, {111.25, 101.6, 37.4, 0.85}, {118.8, 99.1, -151.2, 1.17}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        ImageHolder s(toImage(scene(c.x, c.y, c.angle, c.scale)));
        QxShapeMatch m[2];
        ASSERT_EQ(qxFindShapeModel(model.m, s.img, 0.7, 1, 0.5, m, 2), 1);
        EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
        expectPose(m[0], c.x, c.y, c.angle, c.scale, 0.05, 0.05);
        EXPECT_GT(m[0].score, 0.95);
        EXPECT_LE(m[0].score, 1.0);
    }
}

// Lighting that bends the grey levels, noise, a cover over part of the
// outline: found where it is, at a lower score for the cover.
TEST_F(Find, ThroughNoiseGammaAndCover)
{
    Model model(make());
    ASSERT_NE(model.m, nullptr);
    const double x = 107.6, y = 96.3, angle = -63.5;
    enum { kNoise, kGammaLow, kGammaHigh, kCover };
    for (int32_t cond : {kNoise, kGammaLow, kGammaHigh, kCover}) {
        SCOPED_TRACE(cond);
        Gray s = scene(x, y, angle, 1.0);
        double minScore = 0.7;
        if (cond == kNoise)
            addNoise(s, 5.0, 7);
        if (cond == kGammaLow || cond == kGammaHigh)
            applyGamma(s, cond == kGammaLow ? 0.5 : 2.0);
        if (cond == kCover) {
            // Everything right of x = 112 (the part's right third) is hidden.
            for (int32_t v = 0; v < s.height; ++v)
                for (int32_t u = 112; u < s.width; ++u)
                    s.at(u, v) = 90;
            minScore = 0.5;
        }
        ImageHolder img(toImage(s));
        QxShapeMatch m[1];
        ASSERT_EQ(qxFindShapeModel(model.m, img.img, minScore, 1, 0.5, m, 1), 1);
        expectPose(m[0], x, y, angle, 1.0, cond == kCover ? 0.3 : 0.25, 0.3);
        if (cond == kCover) {
            EXPECT_LT(m[0].score, 0.85);
        }
    }
}

// The plate with two holes looks much alike turned half round, and with a
// third of it hidden a smaller copy fits what is left: on the coarse
// levels such poses outscore the true one at the same place.  Poses and
// sheet sides where that once won, scale free between 0.8 and 1.2.
TEST_F(Find, AlikePosesOfAPartlyHiddenPartStayApart)
{
    constexpr int32_t ox = 238, oy = 190, tw = 114, th = 80;
    ImageHolder t(toImage(crop(picture, ox, oy, tw, th)));
    QxShapeModelParams p;
    qxInitShapeModelParams(&p);
    p.scaleMin = 0.8;
    p.scaleMax = 1.2;
    Model model(qxCreateShapeModel(t.img, nullptr, &p));
    ASSERT_NE(model.m, nullptr);
    struct Case {
        double x, y, angle, scale, side;
    };
    const Case cases[] = {{164.53, 133.56, -158.51, 1.191, 4.956499},
                          {177.01, 132.75, 152.98, 0.960, 5.576070},
                          {168.42, 164.10, -86.98, 1.059, 3.179194},
                          {140.94, 165.96, -118.08, 1.167, 6.272505}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        Gray s = belt(320, 300);
        render(picture, ox, oy, tw, th, c.x, c.y, c.angle, c.scale, s,
               0.75 * std::hypot(tw, th) * c.scale);
        cover(s, model.m, c.x, c.y, c.angle, c.scale, 0.3, c.side);
        ImageHolder img(toImage(s));
        QxShapeMatch m[1];
        ASSERT_EQ(qxFindShapeModel(model.m, img.img, 0.5, 1, 0.5, m, 1), 1);
        EXPECT_LT(std::hypot(m[0].x - c.x, m[0].y - c.y), 1.0);
        EXPECT_NEAR(angleDiff(m[0].angle, c.angle), 0, 0.5);
    }
}

// An inverted scene (a light belt, a dark part): found only when the
// model ignores polarity, globally or edge by edge.
TEST_F(Find, InvertedPartNeedsPolarityIgnored)
{
    Gray s = scene(116.2, 98.9, 141.0, 1.0);
    for (uint8_t &v : s.px)
        v = static_cast<uint8_t>(255 - v);
    ImageHolder img(toImage(s));
    QxShapeMatch m[1];
    Model same(make());
    EXPECT_EQ(qxFindShapeModel(same.m, img.img, 0.7, 1, 0.5, m, 1), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    for (int32_t polarity : {QX_SHAPE_POLARITY_IGNORE_GLOBAL, QX_SHAPE_POLARITY_IGNORE_LOCAL}) {
        Model either(make(1, 1, polarity));
        ASSERT_EQ(qxFindShapeModel(either.m, img.img, 0.7, 1, 0.5, m, 1), 1) << polarity;
        expectPose(m[0], 116.2, 98.9, 141.0, 1.0, 0.05, 0.05);
    }
}

// Two brackets nested into each other's empty corner (their parts apart,
// their boxes sharing about half) and a third far off: best first,
// max_matches and capacity cap the count, max_overlap decides about the
// nested pair.
TEST_F(Find, SeveralInstancesAndOverlap)
{
    Model model(make());
    Gray s = belt(380, 240);
    struct Placed {
        double x, y, angle;
    } const placed[] = {{120.4, 125.2, 30.0}, {129.55, 91.05, -150.0}, {300.7, 130.1, -100.0}};
    render(picture, kOx, kOy, kTw, kTh, placed[0].x, placed[0].y, placed[0].angle, 1.0, s, 80);
    render(picture, kOx, kOy, kTw, kTh, placed[2].x, placed[2].y, placed[2].angle, 1.0, s, 80);
    render(picture, kOx, kOy, kTw, kTh, placed[1].x, placed[1].y, placed[1].angle, 1.0, s, 0, 120);
    ImageHolder img(toImage(s));
    QxShapeMatch m[4];
    ASSERT_EQ(qxFindShapeModel(model.m, img.img, 0.7, 4, 0.7, m, 4), 3);
    EXPECT_GE(m[0].score, m[1].score);
    EXPECT_GE(m[1].score, m[2].score);
    for (const Placed &p : placed) {
        int32_t hits = 0;
        for (const QxShapeMatch &f : m)
            if (std::hypot(f.x - p.x, f.y - p.y) < 0.1) {
                ++hits;
                expectPose(f, p.x, p.y, p.angle, 1.0, 0.05, 0.05);
            }
        EXPECT_EQ(hits, 1) << p.x;
    }
    EXPECT_EQ(qxFindShapeModel(model.m, img.img, 0.7, 2, 0.7, m, 4), 2);
    EXPECT_EQ(qxFindShapeModel(model.m, img.img, 0.7, 4, 0.7, m, 1), 1);
    // Half shared is too much at 0.3: one of the pair gives way.
    ASSERT_EQ(qxFindShapeModel(model.m, img.img, 0.7, 4, 0.3, m, 4), 2);
    EXPECT_TRUE(std::fabs(m[0].x - placed[2].x) < 0.1 || std::fabs(m[1].x - placed[2].x) < 0.1);
}

// One model searched from several threads at once gives every thread the
// same answer.
TEST_F(Find, OneModelManyThreads)
{
    Model model(make());
    ImageHolder img(toImage(scene(109.5, 97.25, 75.0, 1.0)));
    QxShapeMatch alone[1];
    ASSERT_EQ(qxFindShapeModel(model.m, img.img, 0.7, 1, 0.5, alone, 1), 1);
    QxShapeMatch got[4];
    int32_t counts[4] = {};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t] { counts[t] = qxFindShapeModel(model.m, img.img, 0.7, 1, 0.5, &got[t], 1); });
    for (std::thread &t : threads)
        t.join();
    for (int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(counts[t], 1);
        EXPECT_EQ(got[t].x, alone[0].x);
        EXPECT_EQ(got[t].angle, alone[0].angle);
    }
}

} // namespace

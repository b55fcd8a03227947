// The searches: the grid search with its modes, regions and order, and the
// descent searches over the scene and in a window; bad input throughout.
#include "match_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A smooth, lopsided bump: shifting it by a pixel changes it only a little,
// so the accepted placements around a copy form a region.
Image bump(int w = 12, int h = 12)
{
    Image img(qxCreateImage(QIT_GRAY, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = (x - 4) * (x - 4) / 10.0 + (y - 7) * (y - 7) / 14.0;
            *at(img.get(), x, y) = static_cast<uint8_t>(80 + std::lround(150 * std::exp(-d)));
        }
    return img;
}

// The bump with `count` pixels raised by `by`, along its first rows.
Image alteredBump(int count, int by)
{
    Image img = bump();
    for (int i = 0; i < count; ++i)
        *at(img.get(), i % 12, i / 12) += static_cast<uint8_t>(by);
    return img;
}

std::vector<std::pair<int, int>> placesOf(const QxMatchResult *r, int n)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(r[i].x, r[i].y);
    return out;
}

using Places = std::vector<std::pair<int, int>>;

TEST(MatchPattern, ReportsThreeCopiesBestFirst)
{
    Image scene = noise(90, 70, 0, 60, 101);
    Image exact = bump(), fair = alteredBump(8, 6), poor = alteredBump(20, 12);
    paste(scene.get(), poor.get(), 8, 4); // first in the region list, worst score
    paste(scene.get(), fair.get(), 40, 30);
    paste(scene.get(), exact.get(), 15, 52);
    QxMatchResult r[5];
    qxeSetLastError(QX_ERR_BAD_TYPE); // left as the caller set it
    const int n = qxMatchPattern(scene.get(), exact.get(), nullptr, -2, 0, 0.25f, 0.3, 0.1, r, 5);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(placesOf(r, n), (Places{{15, 52}, {40, 30}, {8, 4}}));
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(r[i].score,
                         ruleScore(scene.get(), r[i].x, r[i].y, exact.get(), nullptr, -2));
    EXPECT_EQ(r[0].score, 0.0);
    EXPECT_LT(r[1].score, r[2].score);
    // With room for two, the two best.
    EXPECT_EQ(qxMatchPattern(scene.get(), exact.get(), nullptr, -2, 0, 0.25f, 0.3, 0.1, r, 2), 2);
    EXPECT_EQ(placesOf(r, 2), (Places{{15, 52}, {40, 30}}));
    // Capacity 1: the best placement of the whole matrix.
    ASSERT_EQ(qxMatchPattern(scene.get(), exact.get(), nullptr, -2, 0, 0.25f, 0.3, 0.1, r, 1), 1);
    EXPECT_EQ(placesOf(r, 1), (Places{{15, 52}}));
    // By correlation coefficient, higher is better: the same order.
    ASSERT_EQ(qxMatchPattern(scene.get(), exact.get(), nullptr, -5, 0, 0.25f, 0.5, 0.85, r, 5), 3);
    EXPECT_EQ(placesOf(r, 3), (Places{{15, 52}, {40, 30}, {8, 4}}));
    EXPECT_EQ(r[0].score, 1.0);
}

TEST(MatchPattern, EqualBestScoresKeepTheSwapOrder)
{
    // Regions in list order: altered A, exact B, altered C, exact D.  Each
    // position takes every later strictly better one: B, D, C, A (a stable
    // sort would give B, D, A, C).
    Image scene = noise(60, 80, 0, 60, 103);
    Image exact = bump(), altered = alteredBump(10, 5);
    paste(scene.get(), altered.get(), 30, 2);
    paste(scene.get(), exact.get(), 5, 20);
    paste(scene.get(), altered.get(), 40, 40);
    paste(scene.get(), exact.get(), 10, 62);
    QxMatchResult r[8];
    const int n = qxMatchPattern(scene.get(), exact.get(), nullptr, 2, 0, 0.25f, 0.3, 6000, r, 8);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(placesOf(r, n), (Places{{5, 20}, {10, 62}, {40, 40}, {30, 2}}));
    EXPECT_EQ(r[0].score, 0.0);
    EXPECT_EQ(r[2].score, r[3].score);
    EXPECT_EQ(r[2].score, 50.0);
}

TEST(MatchPattern, OneMatchIsTheFirstBestInRowOrder)
{
    // Two exact copies: (30, 5) comes first in row order, (5, 20) first in
    // column order and last in row order.  Every placement is scored (step 1).
    Image scene = noise(70, 50, 0, 250, 107);
    Image exact = bump();
    paste(scene.get(), exact.get(), 5, 20);
    paste(scene.get(), exact.get(), 30, 5);
    QxMatchResult r[1];
    ASSERT_EQ(qxMatchPattern(scene.get(), exact.get(), nullptr, 3, 0, 0.0f, 0.01, 0.01, r, 1), 1);
    EXPECT_EQ(placesOf(r, 1), (Places{{30, 5}}));
    EXPECT_EQ(r[0].score, 0.0);
}

TEST(MatchPattern, AnIsolatedAcceptedPlacementIsNoRegion)
{
    Image scene = noise(40, 30, 0, 255, 105);
    Image templ = noise(6, 6, 0, 255, 107);
    paste(scene.get(), templ.get(), 10, 8);
    QxMatchResult r[3];
    // Steps of 2 reach (10, 8); only the exact fit scores 0.
    EXPECT_EQ(qxMatchPattern(scene.get(), templ.get(), nullptr, 2, 0, 0.0f, 0.0, 0.0, r, 3), 0);
    ASSERT_EQ(qxMatchPattern(scene.get(), templ.get(), nullptr, 2, 0, 0.0f, 0.0, 0.0, r, 1), 1);
    EXPECT_EQ(r[0].x, 10);
    EXPECT_EQ(r[0].y, 8);
    EXPECT_EQ(r[0].score, 0.0);
}

TEST(MatchPattern, TheLastPlacementColumnIsNotSearched)
{
    Image templ = noise(5, 4, 0, 255, 109);
    Image scene = noise(6, 4, 0, 255, 111); // one column wider
    paste(scene.get(), templ.get(), 1, 0);  // fits exactly at placement 1
    QxMatchResult r[1];
    ASSERT_EQ(qxMatchPattern(scene.get(), templ.get(), nullptr, 2, 0, 0.25f, 1.0, 1e9, r, 1), 1);
    EXPECT_EQ(r[0].x, 0);
    EXPECT_EQ(r[0].y, 0);
    EXPECT_EQ(r[0].score, ruleScore(scene.get(), 0, 0, templ.get(), nullptr, 2));
    EXPECT_GT(r[0].score, 0.0);
    // A scene of the template's size has exactly one placement.
    ASSERT_EQ(qxMatchPattern(templ.get(), templ.get(), nullptr, 3, 0, 0.25f, 1.0, 0.0, r, 1), 1);
    EXPECT_EQ(r[0].score, 0.0);
}

TEST(MatchPattern, SearchModesCoverRowZeroOrColumnZero)
{
    Image scene = texture(70, 60, 113);
    Image top = cut(scene.get(), 20, 0, 12, 10), left = cut(scene.get(), 0, 17, 12, 10);
    QxMatchResult r[4];
    ASSERT_EQ(qxMatchPattern(scene.get(), top.get(), nullptr, -5, 1, 0.25f, 0.8, 0.999, r, 1), 1);
    EXPECT_EQ(placesOf(r, 1), (Places{{20, 0}}));
    EXPECT_EQ(r[0].score, 1.0);
    ASSERT_EQ(qxMatchPattern(scene.get(), left.get(), nullptr, -5, 2, 0.25f, 0.8, 0.999, r, 1), 1);
    EXPECT_EQ(placesOf(r, 1), (Places{{0, 17}}));
    // Mode 1 never looks below row 0, mode 2 never right of column 0.
    EXPECT_EQ(qxMatchPattern(scene.get(), left.get(), nullptr, -5, 1, 0.25f, 0.8, 0.999, r, 1), 0);
    EXPECT_EQ(qxMatchPattern(scene.get(), top.get(), nullptr, -5, 2, 0.25f, 0.8, 0.999, r, 1), 0);
    // Any other mode scores nothing, so nothing is reported.
    for (int mode : {3, -1, 100})
        EXPECT_EQ(qxMatchPattern(scene.get(), top.get(), nullptr, -5, mode, 0.25f, -2, -2, r, 4),
                  0);
}

TEST(MatchPattern, MasksLimitTheScoredPixels)
{
    // The template's right half is garbage; masked off, the copy of its
    // left half still fits exactly.
    Image scene = texture(50, 40, 115);
    Image templ = cut(scene.get(), 22, 13, 10, 8);
    Image mask = filled(10, 8, 0, QIT_BIN);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x) {
            *at(mask.get(), x, y) = 1;
            *at(templ.get(), x + 5, y) = static_cast<uint8_t>(x * 50);
        }
    QxMatchResult r[1];
    ASSERT_EQ(qxMatchPattern(scene.get(), templ.get(), mask.get(), -3, 0, 0.25f, 0.05, 0.0, r, 1),
              1);
    EXPECT_EQ(placesOf(r, 1), (Places{{22, 13}}));
    EXPECT_EQ(r[0].score, 0.0);
    EXPECT_EQ(qxMatchPattern(scene.get(), templ.get(), nullptr, -3, 0, 0.25f, 0.05, 0.0, r, 1), 0);
}

TEST(MatchPattern, RefusesBadInput)
{
    Image scene = noise(20, 16, 0, 255, 117), templ = noise(5, 4, 0, 255, 119);
    Image bscene = noise(20, 16, 0, 1, 121, QIT_BIN), btempl = noise(5, 4, 0, 1, 123, QIT_BIN);
    Image big = noise(21, 4, 0, 255, 125), tall = noise(5, 17, 0, 255, 127);
    Image bbig = noise(5, 17, 0, 1, 129, QIT_BIN);
    Image wrongMask = filled(4, 4, 1, QIT_BIN);
    QxMatchResult r[2];
    const QxImage *s = scene.get(), *t = templ.get();
    EXPECT_EQ(qxMatchPattern(nullptr, t, nullptr, 2, 0, 0.25f, 1, 1e9, r, 2), 0);
    EXPECT_EQ(qxMatchPattern(s, nullptr, nullptr, 2, 0, 0.25f, 1, 1e9, r, 2), 0);
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, 2, 0, 0.25f, 1, 1e9, nullptr, 2), 0);
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, 2, 0, 0.25f, 1, 1e9, r, 0), 0);
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, 2, 0, 0.25f, 1, 1e9, r, -3), 0);
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, 1, 0, 0.25f, 1, 1e9, r, 2), 0); // gray for 1
    EXPECT_EQ(qxMatchPattern(bscene.get(), btempl.get(), nullptr, 2, 0, 0.25f, 1, 1e9, r, 2), 0);
    EXPECT_EQ(qxMatchPattern(s, t, wrongMask.get(), 2, 0, 0.25f, 1, 1e9, r, 2), 0);
    for (int m : {0, 6, -6})
        EXPECT_EQ(qxMatchPattern(s, t, nullptr, m, 0, 0.25f, 1, 1e9, r, 2), 0);
    // A template larger than the scene: -1 for the difference methods.
    for (int m : {2, -2})
        for (const QxImage *large : {big.get(), tall.get()})
            EXPECT_EQ(qxMatchPattern(s, large, nullptr, m, 0, 0.25f, 1, 1e9, r, 2), -1);
    for (int m : {1, -1})
        EXPECT_EQ(qxMatchPattern(bscene.get(), bbig.get(), nullptr, m, 0, 0.25f, 1, 1e9, r, 2), -1);
    for (int m : {3, -3, 4, 5, -4, -5})
        EXPECT_EQ(qxMatchPattern(s, big.get(), nullptr, m, 0, 0.25f, 1, -1e9, r, 2), 0);
    // Odd step ratios give the smallest steps; NaN limits pass nothing.
    paste(scene.get(), templ.get(), 8, 6);
    for (float ratio : {0.0f, -1.0f, kNaN, 1e30f}) {
        const int n = qxMatchPattern(s, t, nullptr, 3, 0, ratio, 0.01, 0.0, r, 1);
        ASSERT_EQ(n, ratio < 1 || std::isnan(ratio) ? 1 : 0) << ratio;
        if (n) {
            EXPECT_EQ(placesOf(r, 1), (Places{{8, 6}}));
        }
    }
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, 3, 0, 0.25f, kNaN, kNaN, r, 2), 0);
    EXPECT_EQ(qxMatchPattern(s, t, nullptr, -5, 0, 0.25f, kNaN, kNaN, r, 1), 0);
}

// ---- descent searches -------------------------------------------------------

struct Scene {
    Image scene = texture(120, 90, 131);
    static constexpr int kX = 37, kY = 50, kW = 16, kH = 12;
    Image templ = cut(scene.get(), kX, kY, kW, kH);
    static constexpr int kCx = kX + kW / 2, kCy = kY + kH / 2;
};

TEST(MatchPatternE1, FindsTheCentreOfACutOut)
{
    Scene f;
    struct Case {
        int method;
        double limit, score;
    } cases[] = {{-5, 0.5, 1.0}, {-4, 0.9, 1.0}, {2, 0.001, 0.0},
                 {-2, 0.2, 1.0}, {3, 0.01, 0.0}, {-3, 0.01, 1.0}};
    for (const Case &c : cases) {
        QxMatchResult r[3] = {};
        ASSERT_EQ(qxMatchPatternE1(f.scene.get(), nullptr, f.templ.get(), nullptr, c.method, 0,
                                   0.25f, c.limit, 0, r, 3),
                  1)
            << c.method;
        EXPECT_EQ(r[0].x, Scene::kCx) << c.method;
        EXPECT_EQ(r[0].y, Scene::kCy) << c.method;
        EXPECT_EQ(r[0].score, c.score) << c.method;
        EXPECT_EQ(r[1].x, 0); // one match at most
    }
}

TEST(MatchPatternE1, FindsCutOutsAtTheScenesCorners)
{
    Scene f;
    const int right = 120 - 16, bottom = 90 - 12; // last placements
    const std::pair<int, int> corners[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    for (auto [x, y] : corners)
        for (int method : {-5, 2}) {
            Image templ = cut(f.scene.get(), x, y, 16, 12);
            QxMatchResult r[1];
            ASSERT_EQ(qxMatchPatternE1(f.scene.get(), nullptr, templ.get(), nullptr, method, 0,
                                       0.25f, method == 2 ? 0.001 : 0.5, 0, r, 1),
                      1);
            EXPECT_EQ(r[0].x, x + 8) << x << "," << y << " method " << method;
            EXPECT_EQ(r[0].y, y + 6) << x << "," << y << " method " << method;
            // The grid search reports the placement itself, but never the
            // last placement column or row.
            const int n = qxMatchPattern(f.scene.get(), templ.get(), nullptr, method, 0, 0.25f,
                                         method == 2 ? 0.05 : 0.5, method == 2 ? 0 : 0.999, r, 1);
            const bool searched = x < right && y < bottom;
            ASSERT_EQ(n, searched ? 1 : 0) << x << "," << y << " method " << method;
            if (searched) {
                EXPECT_EQ(r[0].x, x);
                EXPECT_EQ(r[0].y, y);
            }
        }
}

// The finest grid (step ratio 0) scores through box sums of the scene:
// two exact copies of the template score 1 alike, and the match stays the
// one first in column order, here the left copy although it lies lower.
TEST(MatchPatternE1, FinestGridKeepsTheFirstOfEqualMatches)
{
    Image scene = texture(140, 96, 139);
    Image templ = cut(scene.get(), 60, 40, 21, 13);
    paste(scene.get(), templ.get(), 17, 70);
    for (float ratio : {0.0f, 0.25f}) {
        QxMatchResult r[1] = {};
        ASSERT_EQ(qxMatchPatternE1(scene.get(), nullptr, templ.get(), nullptr, -5, 0, ratio, 0.5, 0,
                                   r, 1),
                  1)
            << ratio;
        EXPECT_EQ(r[0].x, 17 + 10) << ratio;
        EXPECT_EQ(r[0].y, 70 + 6) << ratio;
        EXPECT_EQ(r[0].score, 1.0) << ratio;
    }
}

TEST(MatchPatternE1, WalksReachThePeakFromEveryGridAlignment)
{
    // Template positions at every offset from the coarse grid (steps 4 and
    // 3 from the first valid centre (8, 6)): a walk that finds nothing
    // better half a step away looks closer instead of stopping.
    Image scene = texture(120, 90, 137);
    for (int ox = 0; ox < 4; ++ox)
        for (int oy = 0; oy < 3; ++oy) {
            const int x = 40 + ox, y = 30 + oy;
            Image templ = cut(scene.get(), x, y, 16, 12);
            QxMatchResult r[1];
            ASSERT_EQ(qxMatchPatternE1(scene.get(), nullptr, templ.get(), nullptr, -5, 0, 0.25f,
                                       0.3, 0, r, 1),
                      1);
            EXPECT_EQ(r[0].x, x + 8) << ox << "," << oy;
            EXPECT_EQ(r[0].y, y + 6) << ox << "," << oy;
        }
}

TEST(MatchPatternE1, AWalkThatFindsNothingBetterLooksCloser)
{
    // A round bump centred at (50, 50) and a template cut around it: the
    // squared differences grow alike in every direction from the fit.  The
    // coarse centres (15 + 8k) sit 3 off the fit in x and y; every walk that
    // nears the fit stops improving at one pixel off diagonally, and only
    // looking closer from there reaches the fit itself.
    Image scene(qxCreateImage(QIT_GRAY, 100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
            *at(scene.get(), x, y) = static_cast<uint8_t>(std::lround(255 * std::exp(-r2 / 450)));
        }
    Image templ = cut(scene.get(), 35, 35, 31, 31);
    QxMatchResult r[1];
    ASSERT_EQ(
        qxMatchPatternE1(scene.get(), nullptr, templ.get(), nullptr, 3, 0, 0.26f, 1.0, 0, r, 1), 1);
    EXPECT_EQ(r[0].x, 50);
    EXPECT_EQ(r[0].y, 50);
    EXPECT_EQ(r[0].score, 0.0);
}

TEST(MatchPatternE1, EveryMoveHalvesTheStep)
{
    // A 1 x 1 template on a one-row scene: the score of centre x is the
    // squared difference at x alone.  Steps are 8, so the walk from the
    // coarse centre 0 looks 4 away, moves to 4, then looks 2 away (6 and 2)
    // and finds the exact fit at 2.  A walk that kept its step after moving
    // would go on from 4 to the better coarse centre 8 and never look at 2.
    std::vector<std::vector<int>> row(1, std::vector<int>(20, 200));
    row[0][0] = 100;
    row[0][4] = 60;
    row[0][8] = 40;
    row[0][2] = 0;
    Image scene = imageOf(row);
    Image templ = filled(1, 1, 0);
    QxMatchResult r[1];
    ASSERT_EQ(
        qxMatchPatternE1(scene.get(), nullptr, templ.get(), nullptr, 3, 0, 8.0f, 1.0, 0, r, 1), 1);
    EXPECT_EQ(r[0].x, 2);
    EXPECT_EQ(r[0].y, 0);
    EXPECT_EQ(r[0].score, 0.0);
}

TEST(MatchPatternE1, SceneMasksLimitTheCentres)
{
    Scene f;
    QxMatchResult r[1];
    Image none = filled(120, 90, 0, QIT_BIN);
    EXPECT_EQ(qxMatchPatternE1(f.scene.get(), none.get(), f.templ.get(), nullptr, -5, 0, 0.25f,
                               -2.0, 0, r, 1),
              0);
    Image right = filled(120, 90, 0, QIT_BIN);
    for (int y = 0; y < 90; ++y)
        for (int x = 60; x < 120; ++x)
            *at(right.get(), x, y) = 1;
    ASSERT_EQ(qxMatchPatternE1(f.scene.get(), right.get(), f.templ.get(), nullptr, -5, 0, 0.25f,
                               -2.0, 0, r, 1),
              1);
    EXPECT_GE(r[0].x, 60);
    EXPECT_LT(r[0].score, 1.0);
    EXPECT_EQ(r[0].score, qxMatchSingle(f.scene.get(), r[0].x, r[0].y, f.templ.get(), nullptr, -5));
    int x = Scene::kCx, y = Scene::kCy;
    EXPECT_EQ(qxMatchSingleE1(f.scene.get(), none.get(), f.templ.get(), nullptr, -5, &x, &y, 21, 21,
                              0.25f, -2.0f),
              0.0);
    EXPECT_EQ(x, Scene::kCx);
    EXPECT_EQ(y, Scene::kCy);
}

TEST(MatchPatternE1, RefusesBadInput)
{
    Scene f;
    const QxImage *s = f.scene.get(), *t = f.templ.get();
    Image gray = filled(120, 90, 1, QIT_GRAY);
    Image small = filled(119, 90, 1, QIT_BIN);
    Image wide = noise(121, 5, 0, 255, 133);
    QxMatchResult r[1];
    EXPECT_EQ(qxMatchPatternE1(nullptr, nullptr, t, nullptr, -5, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, nullptr, nullptr, -5, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, -5, 0, 0.25f, 0.5, 0, nullptr, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, -5, 0, 0.25f, 0.5, 0, r, 0), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, 1, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, 7, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, gray.get(), t, nullptr, -5, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, small.get(), t, nullptr, -5, 0, 0.25f, 0.5, 0, r, 1), 0);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, wide.get(), nullptr, -5, 0, 0.25f, 0.5, 0, r, 1), -1);
    EXPECT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, -5, 0, 0.25f, kNaN, 0, r, 1), 0);
    for (float ratio : {0.0f, -2.0f, kNaN}) { // steps of 2
        ASSERT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, -5, 0, ratio, 0.5, 0, r, 1), 1);
        EXPECT_EQ(r[0].score, 1.0);
    }
    // One coarse centre, the first valid one; its walk ends in no time.
    ASSERT_EQ(qxMatchPatternE1(s, nullptr, t, nullptr, -5, 0, 1e30f, -2.0, 0, r, 1), 1);
    EXPECT_EQ(r[0].score, qxMatchSingle(s, r[0].x, r[0].y, t, nullptr, -5));
}

TEST(MatchSingleE1, AOnePixelWindowScoresOnlyItsCentre)
{
    Scene f;
    int x = Scene::kCx + 1, y = Scene::kCy;
    const double v = qxMatchSingleE1(f.scene.get(), nullptr, f.templ.get(), nullptr, -5, &x, &y, 1,
                                     1, 0.25f, -2.0f);
    EXPECT_EQ(x, Scene::kCx + 1);
    EXPECT_EQ(y, Scene::kCy);
    EXPECT_EQ(v, qxMatchSingle(f.scene.get(), x, y, f.templ.get(), nullptr, -5));
    EXPECT_LT(v, 1.0);
    // Folded difference methods answer 1 - score / N.
    const double n = 255.0 * Scene::kW * Scene::kH;
    x = Scene::kCx + 1;
    const double d = qxMatchSingleE1(f.scene.get(), nullptr, f.templ.get(), nullptr, -2, &x, &y, 1,
                                     1, 0.25f, 1.0f);
    EXPECT_DOUBLE_EQ(d, 1.0 - qxMatchSingle(f.scene.get(), x, y, f.templ.get(), nullptr, 2) / n);
}

TEST(MatchSingleE1, FindsTheFitInAWindowAndE2Agrees)
{
    Scene f;
    for (int method : {-5, -2, 3}) {
        int x = Scene::kCx + 3, y = Scene::kCy - 2;
        const double v = qxMatchSingleE1(f.scene.get(), nullptr, f.templ.get(), nullptr, method, &x,
                                         &y, 11, 9, 0.25f, method == -5 ? 0.5f : 0.05f);
        EXPECT_EQ(x, Scene::kCx) << method;
        EXPECT_EQ(y, Scene::kCy) << method;
        EXPECT_EQ(v, 1.0) << method; // -5 raw, the others 1 - 0 / N
        const __qx_rect rect{Scene::kCx + 3 - 5, Scene::kCy - 2 - 4, Scene::kCx + 3 + 5,
                             Scene::kCy - 2 + 4};
        int x2 = -1, y2 = -1;
        EXPECT_EQ(qxMatchSingleE2(f.scene.get(), nullptr, f.templ.get(), nullptr, method, &rect,
                                  0.25f, method == -5 ? 0.5f : 0.05f, &x2, &y2),
                  v);
        EXPECT_EQ(x2, x);
        EXPECT_EQ(y2, y);
    }
}

TEST(MatchSingleE1, RefusesBadInputAndLeavesThePosition)
{
    Scene f;
    const QxImage *s = f.scene.get(), *t = f.templ.get();
    int x = 500, y = 400; // the window lies outside the scene
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, -5, &x, &y, 21, 21, 0.25f, -2.0f), 0.0);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 400);
    x = Scene::kCx;
    y = Scene::kCy;
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, -5, nullptr, &y, 21, 21, 0.25f, 0.5f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, -5, &x, nullptr, 21, 21, 0.25f, 0.5f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(nullptr, nullptr, t, nullptr, -5, &x, &y, 21, 21, 0.25f, 0.5f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, 1, &x, &y, 21, 21, 0.25f, 0.5f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, 9, &x, &y, 21, 21, 0.25f, 0.5f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, -5, &x, &y, -4, 21, 0.25f, -2.0f), 0.0);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, t, nullptr, -5, &x, &y, 21, 21, 0.25f, kNaN), 0.0);
    Image wide = noise(121, 5, 0, 255, 135);
    EXPECT_EQ(qxMatchSingleE1(s, nullptr, wide.get(), nullptr, -5, &x, &y, 21, 21, 0.25f, -2.f),
              0.0);
    EXPECT_EQ(x, Scene::kCx);
    EXPECT_EQ(y, Scene::kCy);
    // The widest window covers the scene without overflowing.
    EXPECT_GT(
        qxMatchSingleE1(s, nullptr, t, nullptr, -5, &x, &y, INT32_MAX, INT32_MAX, 2e-9f, 0.5f),
        0.5);
    EXPECT_EQ(x, Scene::kCx);
    __qx_rect inverted{60, 50, 40, 30};
    EXPECT_EQ(qxMatchSingleE2(s, nullptr, t, nullptr, -5, &inverted, 0.25f, -2.0f, &x, &y), 0.0);
    EXPECT_EQ(qxMatchSingleE2(s, nullptr, t, nullptr, -5, nullptr, 0.25f, -2.0f, &x, &y), 0.0);
    __qx_rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_GT(qxMatchSingleE2(s, nullptr, t, nullptr, -5, &huge, 1e-9f, -2.0f, &x, &y), -2.0);
    EXPECT_EQ(x, Scene::kCx);
    EXPECT_EQ(y, Scene::kCy);
}

} // namespace

// Scores of one placement: the record's layout, hand-computed scores of
// every method, masks, the normaliser, off-scene and degenerate placements,
// and agreement of every kernel form with the table rule.
#include "match_helpers.h"

#include "fynd_internal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

// Defined in the C test file: it returns the size and the x, y and score offsets as the C compiler
// lays them out, and 0 for any other field number.
extern "C" size_t matchResultLayoutFromC(int field);

// The build fails if the C++ layout of the record changes; the runtime test then compares the C
// layout with the same values.
static_assert(sizeof(QxMatchResult) == 16);
static_assert(offsetof(QxMatchResult, x) == 0);
static_assert(offsetof(QxMatchResult, y) == 4);
static_assert(offsetof(QxMatchResult, score) == 8);

namespace {

// Turns an owning Image into a const raw pointer, so that a braced list can mix it with a null
// pointer cast to the same type.
const QxImage *constImage(const Image &img)
{
    return img.get();
}

// Each C answer must equal the C++ size or offset.
TEST(MatchRecord, CSeesTheSameLayout)
{
    EXPECT_EQ(matchResultLayoutFromC(0), sizeof(QxMatchResult));
    EXPECT_EQ(matchResultLayoutFromC(1), offsetof(QxMatchResult, x));
    EXPECT_EQ(matchResultLayoutFromC(2), offsetof(QxMatchResult, y));
    EXPECT_EQ(matchResultLayoutFromC(3), offsetof(QxMatchResult, score));
}

// Template {1 2 / 3 4} on a 3 x 2 scene; placement (1, 0) is centre (2, 1)
// and covers {2 5 / 4 6}.
struct Tiny {
    Image scene = imageOf({{1, 2, 5}, {3, 4, 6}});
    Image templ = imageOf({{1, 2}, {3, 4}});
    // The mask drops the top-right pixel, so the template's 2 and the scene's 5 at that place are
    // left out of the masked sums.
    Image mask = imageOf({{1, 0}, {1, 1}}, QIT_BIN);
};

// Centre (2, 1) minus (tw/2, th/2) = (1, 1) is placement (1, 0). Against template 1 2 3 4 the
// covered pixels are 2 5 4 6: the differences 1 3 1 2 give SAD 7 and SSD 15, and the products give
// 48. Masked, the place holding 5 drops out, leaving SAD 4, SSD 6 and a product sum of 38. For the
// normalised forms the sums of squares are 30 and 81, or 26 and 56 masked.
TEST(MatchSingle, HandComputedScoresOfEveryGrayMethod)
{
    Tiny f;
    struct Case {
        int method;
        double plain, masked;
    } cases[] = {
        {2, 7, 4},
        {3, 15, 1 + 1 + 4},
        {4, 48, 2 + 12 + 24},
        // (t - 10/4)(s - 17/4) summed; masked: means 8/4 and 12/4 over the box
        {5, 5.5, 8},
        {-2, 7 / (4 * 255.0), 4 / (3 * 255.0)},
        {-3, 15 / (4 * 65025.0), 6 / (3 * 65025.0)},
        {-4, 48 / std::sqrt(30.0 * 81.0), 38 / std::sqrt(26.0 * 56.0)},
        {-5, 5.5 / std::sqrt(5 * 8.75), 8 / std::sqrt(6.0 * 11.0)},
    };
    // Tags every failure in the loop with the method.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_NEAR(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), nullptr, c.method), c.plain,
                    1e-12);
        EXPECT_NEAR(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), f.mask.get(), c.method),
                    c.masked, 1e-12);
    }
}

TEST(MatchSingle, BinaryMethodsCountDifferingPixels)
{
    Image scene = imageOf({{1, 1, 0}, {0, 1, 0}}, QIT_BIN);
    Image templ = imageOf({{1, 0}, {0, 1}}, QIT_BIN);
    // Centre (1, 1) is placement (0, 0), which covers 1 1 / 0 1 and differs from template 1 0 / 0
    // 1 only at the top right.
    EXPECT_EQ(qxMatchSingle(scene.get(), 1, 1, templ.get(), nullptr, 1), 1.0);
    // Placement (1, 0) covers 1 0 / 1 0 and differs on both bottom pixels: 2, or 2/4 = 0.5
    // normalised.
    EXPECT_EQ(qxMatchSingle(scene.get(), 2, 1, templ.get(), nullptr, 1), 2.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), 2, 1, templ.get(), nullptr, -1), 0.5);
    Image mask = imageOf({{0, 1}, {1, 1}}, QIT_BIN); // the top left pixel does not count
    // The masked-out top-left pixel matches anyway, so the count stays 2, but it is divided by the
    // mask area: 2/3.
    EXPECT_EQ(qxMatchSingle(scene.get(), 2, 1, templ.get(), mask.get(), 1), 2.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), 2, 1, templ.get(), mask.get(), -1), 2 / 3.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), 1, 1, templ.get(), mask.get(), 1), 1.0);
    // Off the scene: the worst count, and 1 for the normalised form.
    EXPECT_EQ(qxMatchSingle(scene.get(), 0, 0, templ.get(), nullptr, 1), 4.0);
    // Placement (-1, -1) lies partly off the scene, so it gets all 4 pixels as differing, and 4/4
    // = 1 normalised.
    EXPECT_EQ(qxMatchSingle(scene.get(), 0, 0, templ.get(), nullptr, -1), 1.0);
}

TEST(MatchSingle, CovarianceMeansUseTheWholeBoxUnderAMask)
{
    Tiny f;
    // Over the three masked pixels alone the covariance would be 6.
    const double masked = qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), f.mask.get(), 5);
    EXPECT_DOUBLE_EQ(masked, 8.0);
    EXPECT_NE(masked, 6.0);
}

TEST(MatchSingle, ACutOutScoresAPerfectFit)
{
    Image scene = texture(80, 60, 7);
    const int tw = 13, th = 9;
    // The cut's top-left is (10, 20), so its centre is (10 + 6, 20 + 4) = (16, 24).
    Image templ = cut(scene.get(), 10, 20, tw, th);
    const int cx = 10 + tw / 2, cy = 20 + th / 2;
    // The cut must score exactly 0 on the difference methods and exactly 1 on both correlations.
    EXPECT_EQ(qxMatchSingle(scene.get(), cx, cy, templ.get(), nullptr, 2), 0.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), cx, cy, templ.get(), nullptr, 3), 0.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), cx, cy, templ.get(), nullptr, -4), 1.0);
    EXPECT_EQ(qxMatchSingle(scene.get(), cx, cy, templ.get(), nullptr, -5), 1.0);
    Image mask = noise(tw, th, 0, 1, 3, QIT_BIN);
    EXPECT_EQ(qxMatchSingle(scene.get(), cx, cy, templ.get(), mask.get(), -5), 1.0);
    // One pixel to the right, the texture no longer matches, so the centred correlation falls
    // below 1.
    EXPECT_LT(qxMatchSingle(scene.get(), cx + 1, cy, templ.get(), nullptr, -5), 1.0);
}

TEST(MatchSingle, OffTheSceneGivesTheWorstScore)
{
    Tiny f;
    // Centre (0, 0) stands for placement (-1, -1); (3, 1) for (2, 0).
    for (auto [cx, cy] : {std::pair{0, 0}, std::pair{3, 1}, std::pair{2, 2}}) {
        // Placement (1, 1) overruns the 2-row scene. Off the scene, each method gets its worst
        // value: 4 * 255² for SSD, 3 * 255 for the masked SAD (mask area 3), 0 for the product sum
        // and 1 for the normalised differences.
        EXPECT_EQ(qxMatchSingle(f.scene.get(), cx, cy, f.templ.get(), nullptr, 3), 4 * 65025.0);
        EXPECT_EQ(qxMatchSingle(f.scene.get(), cx, cy, f.templ.get(), f.mask.get(), 2), 3 * 255.0);
        EXPECT_EQ(qxMatchSingle(f.scene.get(), cx, cy, f.templ.get(), nullptr, 4), 0.0);
        for (int m : {-2, -3})
            EXPECT_EQ(qxMatchSingle(f.scene.get(), cx, cy, f.templ.get(), nullptr, m), 1.0);
    }
    // The extreme centres must not overflow into a valid placement, and they give the unmasked
    // worst SAD, 4 * 255.
    EXPECT_EQ(qxMatchSingle(f.scene.get(), INT32_MIN, INT32_MAX, f.templ.get(), nullptr, 2),
              4 * 255.0);
}

TEST(MatchSingle, FlatImagesGiveTheDegenerateScores)
{
    Image flatScene = filled(6, 5, 90);
    Image flatTempl = filled(3, 3, 40);
    Image textured = noise(3, 3, 0, 255, 5);
    Image zeroScene = filled(6, 5, 0);
    Image zeroTempl = filled(3, 3, 0);
    EXPECT_EQ(qxMatchSingle(flatScene.get(), 2, 2, textured.get(), nullptr, -5), 0.0);
    EXPECT_EQ(qxMatchSingle(noise(6, 5, 0, 255, 9).get(), 2, 2, flatTempl.get(), nullptr, -5), 0.0);
    EXPECT_EQ(qxMatchSingle(flatScene.get(), 2, 2, textured.get(), nullptr, 5), 0.0);
    // An all-zero scene makes the square root of the sums of squares 0, and the uncentred
    // correlation then reports -1.
    EXPECT_EQ(qxMatchSingle(zeroScene.get(), 2, 2, zeroTempl.get(), nullptr, -4), -1.0);
    EXPECT_EQ(qxMatchSingle(zeroScene.get(), 2, 2, textured.get(), nullptr, -4), -1.0);
    // A mask with no set pixel: nothing is summed, nothing divides by zero.
    Image none = filled(3, 3, 0, QIT_BIN);
    for (int m : {2, 3, 4, 5, -2, -3, -4, -5}) {
        const double v = qxMatchSingle(flatScene.get(), 2, 2, textured.get(), none.get(), m);
        EXPECT_TRUE(std::isfinite(v)) << m;
    }
    // With nothing summed, the uncentred and centred correlations fall back to -1 and 0, the same
    // values as for zero variance.
    EXPECT_EQ(qxMatchSingle(flatScene.get(), 2, 2, textured.get(), none.get(), -4), -1.0);
    EXPECT_EQ(qxMatchSingle(flatScene.get(), 2, 2, textured.get(), none.get(), -5), 0.0);
}

TEST(MatchSingle, RefusesBadInput)
{
    Tiny f;
    Image bin = imageOf({{1, 0, 1}, {0, 1, 0}}, QIT_BIN);
    Image rgb(qxCreateImage(QIT_RGB, 3, 2));
    Image wideMask = filled(3, 2, 1, QIT_BIN);
    Image grayMask = filled(2, 2, 1, QIT_GRAY);
    Image noPixels(qxCreateImageEx(QIT_GRAY, 3, 2, 1, nullptr, 0));
    EXPECT_EQ(qxMatchSingle(nullptr, 2, 1, f.templ.get(), nullptr, 2), 0.0);
    EXPECT_EQ(qxMatchSingle(f.scene.get(), 2, 1, nullptr, nullptr, 2), 0.0);
    // Method 1 needs binary images, so the gray Tiny pair is refused.
    EXPECT_EQ(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), nullptr, 1), 0.0); // gray for 1
    // A binary scene cannot be scored against a gray template with a gray method.
    EXPECT_EQ(qxMatchSingle(bin.get(), 2, 1, f.templ.get(), nullptr, 2), 0.0);
    EXPECT_EQ(qxMatchSingle(rgb.get(), 2, 1, f.templ.get(), nullptr, 2), 0.0);
    // An image created with a null pixel pointer and size 0 is refused.
    EXPECT_EQ(qxMatchSingle(noPixels.get(), 2, 1, f.templ.get(), nullptr, 2), 0.0);
    EXPECT_EQ(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), wideMask.get(), 2), 0.0);
    EXPECT_EQ(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), grayMask.get(), 2), 0.0);
    // Method numbers outside ±1..±5 are refused, INT32_MIN included.
    for (int m : {0, 6, -6, INT32_MIN})
        EXPECT_EQ(qxMatchSingle(f.scene.get(), 2, 1, f.templ.get(), nullptr, m), 0.0);
}

TEST(CalcMinScore, NormalisersByMethodAndMaskArea)
{
    Image one = imageOf({{0, 0, 0}, {0, 1, 0}}, QIT_BIN);
    Image none = filled(3, 2, 0, QIT_BIN);
    Image four = imageOf({{1, 1, 0}, {0, 1, 1}}, QIT_BIN);
    struct Case {
        const QxImage *mask;
        double area;
    } masks[] = {{nullptr, 6}, {one.get(), 1}, {none.get(), 1}, {four.get(), 4}};
    for (const Case &c : masks) {
        EXPECT_EQ(qxCalcMinScore(3, 2, c.mask, 1), c.area);
        EXPECT_EQ(qxCalcMinScore(3, 2, c.mask, 2), c.area * 255);
        // Method -3 is scaled by area * 255, not by 65025 as method 3 is; every other method has a
        // normaliser of 0.
        EXPECT_EQ(qxCalcMinScore(3, 2, c.mask, -3), c.area * 255);
        EXPECT_EQ(qxCalcMinScore(3, 2, c.mask, 3), c.area * 65025);
        for (int m : {-1, -2, 4, 5, -4, -5, 0, 9})
            EXPECT_EQ(qxCalcMinScore(3, 2, c.mask, m), 0.0);
    }
    EXPECT_EQ(qxCalcMinScore(0, 2, nullptr, 1), 0.0);
    EXPECT_EQ(qxCalcMinScore(-3, -2, nullptr, 1), 0.0);
    // A 3 x 2 mask for a 2 x 3 template has the wrong size, which gives 0.
    EXPECT_EQ(qxCalcMinScore(2, 3, four.get(), 1), 0.0); // mask of another size
    // 65025 * 2^32 is below 2^48, far beyond 32 bits yet exact in a double.
    EXPECT_EQ(qxCalcMinScore(65536, 65536, nullptr, 3), 65025.0 * 65536.0 * 65536.0);
}

// Every method on random images, masked and not, agrees with the table
// rule at every placement tried.
TEST(MatchSingle, AgreesWithTheTableRule)
{
    // The scene is 9 wider and 6 taller than the template, so (0, 0), (9, 6) and (4, 3) are its
    // first, last and middle placements.
    for (auto [tw, th] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 4}, std::pair{70, 3}}) {
        Image scene = noise(tw + 9, th + 6, 0, 255, 11 + tw);
        Image templ = noise(tw, th, 0, 255, 17 + tw);
        Image bscene = noise(tw + 9, th + 6, 0, 1, 23 + tw, QIT_BIN);
        Image btempl = noise(tw, th, 0, 1, 29 + tw, QIT_BIN);
        Image mask = noise(tw, th, 0, 1, 31 + tw, QIT_BIN);
        for (const QxImage *m : {static_cast<const QxImage *>(nullptr), constImage(mask)})
            for (int method : {1, 2, 3, 4, 5, -1, -2, -3, -4, -5})
                for (auto [px, py] : {std::pair{0, 0}, std::pair{9, 6}, std::pair{4, 3}}) {
                    // Methods ±1 count differing pixels and so take the binary pair; the other
                    // methods take the gray pair.
                    const bool binary = method == 1 || method == -1;
                    const QxImage *s = binary ? bscene.get() : scene.get();
                    const QxImage *t = binary ? btempl.get() : templ.get();
                    const double want = ruleScore(s, px, py, t, m, method);
                    // qxMatchSingle takes the centre, so half the template size is added; for 1 x
                    // 1 the centre is the placement.
                    const double got = qxMatchSingle(s, px + tw / 2, py + th / 2, t, m, method);
                    // The tolerance is relative to the score, and absolute for scores below 1.
                    EXPECT_NEAR(got, want, 1e-9 * std::fmax(1.0, std::fabs(want)))
                        << "method " << method << " size " << tw << "x" << th << " at " << px << ","
                        << py << (m ? " masked" : "");
                }
    }
}

// The plain, AVX2 and AVX-512 forms give the same sums at every width
// around their block sizes, masked or not, for every kind of sum.
TEST(MatchKernels, EveryFormGivesTheSameScores)
{
    using qx::fynd::Matcher;
    // Every kernel level from 1 up to the highest the processor offers is compared with level 0,
    // the plain form.
    const int levels = qx::fynd::bestKernelLevel();
    // Widths just below, at and above 32 and 64, and well past them, exercise partial and whole
    // blocks.
    for (int tw : {1, 5, 31, 32, 33, 63, 64, 65, 100, 130}) {
        const int th = 3;
        // The scene is 4 wider and 2 taller, so x = 0, 2, 4 and y = 0..2 cover every corner
        // placement.
        Image scene = noise(tw + 4, th + 2, 0, 255, 41 + tw);
        Image templ = noise(tw, th, 0, 255, 43 + tw);
        Image bscene = noise(tw + 4, th + 2, 0, 1, 47 + tw, QIT_BIN);
        Image btempl = noise(tw, th, 0, 1, 53 + tw, QIT_BIN);
        Image mask = noise(tw, th, 0, 1, 59 + tw, QIT_BIN);
        for (const QxImage *m : {static_cast<const QxImage *>(nullptr), constImage(mask)})
            for (int searched : {1, 2, 3, 4, -4, 5, -5}) {
                const QxImage *s = searched == 1 ? bscene.get() : scene.get();
                const QxImage *t = searched == 1 ? btempl.get() : templ.get();
                Matcher plain;
                ASSERT_TRUE(plain.prepare(s, t, m, searched, 0));
                for (int level = 1; level <= levels; ++level) {
                    Matcher wide;
                    ASSERT_TRUE(wide.prepare(s, t, m, searched, level));
                    for (int y = 0; y <= 2; ++y)
                        for (int x = 0; x <= 4; x += 2)
                            EXPECT_EQ(wide.score(x, y), plain.score(x, y))
                                << "level " << level << " kind " << searched << " width " << tw
                                << (m ? " masked" : "");
                }
                const int method = searched;
                // Ties the plain matcher to the table rule at the last placement, (4, 2).
                EXPECT_NEAR(plain.score(4, 2), ruleScore(s, 4, 2, t, m, method),
                            1e-9 * std::fmax(1.0, std::fabs(ruleScore(s, 4, 2, t, m, method))));
            }
    }
}

// Box sums of the scene (and the dot-product kernel where the processor
// has one) give every placement exactly the score of the plain sums, one
// placement at a time or four of a row at once; templates around the
// 64-byte block, heights not a multiple of four.
TEST(MatchKernels, BoxSumsGiveTheSameScores)
{
    using qx::fynd::Matcher;
    Image scene = noise(150, 83, 0, 255, 71);
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {37, 23}, {64, 64}, {70, 5}, {130, 3}};
    for (const Size &z : sizes)
        for (int searched : {5, -5}) {
            SCOPED_TRACE(testing::Message() << z.w << "x" << z.h << " method " << searched);
            Image templ = noise(z.w, z.h, 0, 255, 73 + z.w);
            Matcher plain, boxed, boxedPlain; // the last without the dot-product kernel
            // plain and boxedPlain are prepared identically at level 0; they differ only by the
            // useBoxSums call below, while boxed keeps prepare's default and may use the
            // dot-product kernel.
            ASSERT_TRUE(plain.prepare(scene.get(), templ.get(), nullptr, searched, 0));
            ASSERT_TRUE(boxed.prepare(scene.get(), templ.get(), nullptr, searched));
            ASSERT_TRUE(boxedPlain.prepare(scene.get(), templ.get(), nullptr, searched, 0));
            ASSERT_TRUE(boxed.useBoxSums());
            ASSERT_TRUE(boxedPlain.useBoxSums());
            // For 130 x 3 the last placement is (20, 80); the 3 and 2 steps reach lastX and lastY
            // only when they divide them, so the row check below uses lastY directly.
            const int lastX = 150 - z.w, lastY = 83 - z.h;
            for (int y = 0; y <= lastY; y += 3)
                for (int x = 0; x <= lastX; x += 2) {
                    ASSERT_EQ(boxed.score(x, y), plain.score(x, y)) << x << "," << y;
                    ASSERT_EQ(boxedPlain.score(x, y), plain.score(x, y)) << x << "," << y;
                }
            for (int n = 1; n <= 4; ++n) {
                // The x positions are out of order and include both ends, so scoreRow must take
                // any x per lane; n from 1 to 4 uses the first n.
                const int xs[4] = {lastX, 0, lastX / 2, 1};
                double got[4];
                for (const Matcher *m : {&boxed, &boxedPlain}) {
                    m->scoreRow(xs, lastY, n, got);
                    for (int k = 0; k < n; ++k)
                        EXPECT_EQ(got[k], plain.score(xs[k], lastY)) << n << " " << k;
                }
            }
        }
    // Other methods and masked templates keep their per-placement sums.
    Image templ = noise(9, 7, 0, 255, 79);
    Image mask = noise(9, 7, 0, 1, 83, QIT_BIN);
    Matcher masked, other;
    ASSERT_TRUE(masked.prepare(scene.get(), templ.get(), mask.get(), -5));
    EXPECT_FALSE(masked.useBoxSums());
    ASSERT_TRUE(other.prepare(scene.get(), templ.get(), nullptr, -4));
    EXPECT_FALSE(other.useBoxSums());
}

// Large templates: sums beyond 32 bits stay exact, and the vector lanes are
// emptied before they could overflow.
TEST(MatchKernels, LargeTemplatesSumExactly)
{
    // 72000 pixels times 65025 is 4,681,800,000, above 2^32.
    const int tw = 300, th = 240; // 72000 pixels: 65025 * 72000 needs 33 bits
    Image scene = filled(tw, th, 255);
    Image templ = filled(tw, th, 0);
    const double box = static_cast<double>(tw) * th;
    // Centre (150, 120) places the template at (0, 0), covering the whole scene: SAD 255 * 72000
    // and SSD 65025 * 72000, and the scene against itself gives a product sum of 65025 * 72000.
    EXPECT_EQ(qxMatchSingle(scene.get(), tw / 2, th / 2, templ.get(), nullptr, 2), 255 * box);
    EXPECT_EQ(qxMatchSingle(scene.get(), tw / 2, th / 2, templ.get(), nullptr, 3), 65025 * box);
    EXPECT_EQ(qxMatchSingle(scene.get(), tw / 2, th / 2, scene.get(), nullptr, 4), 65025 * box);
    Image wide = filled(9000, 2, 255); // one row longer than a flush of blocks
    Image zero = filled(9000, 2, 0);
    // The total 65025 * 18000 = 1,170,450,000 fits in 32 bits, so a wrong result here comes from
    // summing the 9000-pixel rows, not from the size of the total.
    EXPECT_EQ(qxMatchSingle(wide.get(), 4500, 1, wide.get(), nullptr, 4), 65025 * 18000.0);
    EXPECT_EQ(qxMatchSingle(wide.get(), 4500, 1, zero.get(), nullptr, 3), 65025 * 18000.0);
}

} // namespace

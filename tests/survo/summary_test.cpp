// Sums, means, deviations, profiles, counts, the extreme pixel, sharpness
// and luminance of images.
#include "stats_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 5 x 3 gray image (rows padded to 8 bytes with 0xEE) and a mask of the
// same size including the pixels marked 1.
const std::vector<int> kGray = {10, 20, 30, 40, 50, 1, 2, 3, 4, 5, 200, 0, 100, 0, 255};
const std::vector<int> kMask = {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 7, 0, 1};
constexpr int kGraySum = 720;
constexpr int kMaskedSum = 10 + 50 + 2 + 100 + 255;

} // namespace

TEST(Summary, SumsSkipPaddingAndFollowTheMask)
{
    Image img = makeImage(QIT_GRAY, 5, 3, kGray);
    Image mask = makeImage(QIT_GRAY, 5, 3, kMask);
    ASSERT_GT(img->pitch, 5);
    EXPECT_EQ(qxSummary(img.get(), nullptr), static_cast<uint32_t>(kGraySum));
    EXPECT_EQ(qxSummaryF64(img.get(), nullptr), kGraySum);
    EXPECT_EQ(qxSummary(img.get(), asMask(mask)), static_cast<uint32_t>(kMaskedSum));
    EXPECT_EQ(qxSummaryF64(img.get(), asMask(mask)), kMaskedSum);

    Image bin = makeImage(QIT_BIN, 3, 1, {1, 0, 1});
    EXPECT_EQ(qxSummary(bin.get(), nullptr), 2u);

    Image rgb = filledImage(QIT_RGB, 2, 2, 9);
    for (const QxImage *bad : {static_cast<QxImage *>(nullptr), rgb.get()}) {
        EXPECT_EQ(qxSummary(bad, nullptr), 0u);
        EXPECT_EQ(qxSummaryF64(bad, nullptr), 0.0);
        EXPECT_EQ(qxSummaryE1(bad, {0, 0, 1, 1}), 0);
    }
}

TEST(Summary, RectangleIsClampedAndInclusive)
{
    Image img = makeImage(QIT_GRAY, 5, 3, kGray);
    struct Case {
        __qx_rect r;
        int32_t sum;
    } cases[] = {
        {{-5, -5, 10000, 10000}, kGraySum},
        {{1, 1, 3, 2}, 2 + 3 + 4 + 0 + 100 + 0},
        {{4, 0, 4, 0}, 50},
        {{10, -3, 20, 0}, 50}, // both sides clamped onto the last column
        {{3, 0, 1, 2}, 0},     // left > right
        {{0, 2, 4, 1}, 0},     // top > bottom
    };
    for (const Case &c : cases)
        EXPECT_EQ(qxSummaryE1(img.get(), c.r), c.sum)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
}

// 4200 x 4011 pixels of 255 sum to more than 2^32: the 32-bit sum wraps, the
// others stay exact.
TEST(Summary, LargeSumsWrapOnlyInTheThirtyTwoBitResult)
{
    Image img = filledImage(QIT_GRAY, 4200, 4011, 255);
    const uint64_t exact = uint64_t{255} * 4200 * 4011;
    ASSERT_GT(exact, uint64_t{UINT32_MAX});
    EXPECT_EQ(qxSummary(img.get(), nullptr), static_cast<uint32_t>(exact));
    EXPECT_EQ(qxSummaryF64(img.get(), nullptr), static_cast<double>(exact));
    EXPECT_EQ(qxAverage(img.get(), nullptr), 255.0);
    EXPECT_EQ(qxVariance(img.get(), nullptr), 0.0);
}

TEST(Summary, MeanDeviationAndProfileOfTheSameValues)
{
    Image img = makeImage(QIT_GRAY, 2, 2, {0, 0, 0, 255});
    Image last = makeImage(QIT_GRAY, 2, 2, {0, 0, 0, 1});
    Image none = filledImage(QIT_GRAY, 2, 2, 0);

    EXPECT_DOUBLE_EQ(qxAverage(img.get(), nullptr), 63.75);
    EXPECT_DOUBLE_EQ(qxAverage(img.get(), asMask(last)), 255.0);
    EXPECT_EQ(qxAverage(img.get(), asMask(none)), 0.0);

    EXPECT_NEAR(qxVariance(img.get(), nullptr), 110.4182, 1e-4);
    EXPECT_EQ(qxVariance(img.get(), asMask(last)), 0.0);
    EXPECT_EQ(qxVariance(img.get(), asMask(none)), 0.0);

    double out[3] = {-1, -1, -1};
    EXPECT_EQ(qxProfile(img.get(), nullptr, out, 3), 3);
    EXPECT_EQ(out[0], 255.0);
    EXPECT_DOUBLE_EQ(out[1], 63.75);
    EXPECT_DOUBLE_EQ(out[2], 12192.1875); // the variance, not its root
    EXPECT_EQ(qxProfile(img.get(), nullptr, out, 2), 2);
    EXPECT_EQ(qxProfile(img.get(), nullptr, out, 1), 1);
    EXPECT_EQ(qxProfile(img.get(), nullptr, out, 0), 0);
    EXPECT_EQ(qxProfile(img.get(), nullptr, nullptr, 3), 0);

    double masked[3] = {-1, -1, -1};
    EXPECT_EQ(qxProfile(img.get(), asMask(none), masked, 3), 0);
    EXPECT_EQ(masked[0], 0.0); // the sum is written before the count is known
    EXPECT_EQ(masked[1], -1.0);
}

TEST(Summary, TypeCodesDecideWhatIsMeasured)
{
    Image rgb = filledImage(QIT_RGB, 2, 2, 40);
    double out[3];
    EXPECT_EQ(qxAverage(rgb.get(), nullptr), 0.0);
    EXPECT_EQ(qxVariance(rgb.get(), nullptr), 0.0);
    EXPECT_EQ(qxProfile(rgb.get(), nullptr, out, 3), 0);
    EXPECT_EQ(qxCountPixels(rgb.get(), nullptr), 0);
    EXPECT_EQ(qxAverage(nullptr, nullptr), 0.0);
    EXPECT_EQ(qxCountPixels(nullptr, nullptr), 0);

    // A caller-defined image (code -1) is read one byte per pixel by the
    // functions that take codes up to 8.
    QxImage *ext = qxCreateImageE2(4, 2, 4);
    ASSERT_NE(ext, nullptr);
    const uint8_t bytes[8] = {0, 3, 0, 5, 1, 0, 0, 7};
    std::memcpy(ext->data.ptr, bytes, 8);
    EXPECT_EQ(qxCountPixels(ext, nullptr), 4);
    EXPECT_EQ(qxProfile(ext, nullptr, out, 2), 2);
    EXPECT_EQ(out[0], 16.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(qxAverage(ext, nullptr), 0.0); // codes 1 to 8 only
    qxDestroyImage(ext);
}

TEST(Summary, CountPixelsUnderACoveringMask)
{
    Image img = makeImage(QIT_GRAY, 5, 3, kGray);
    EXPECT_EQ(qxCountPixels(img.get(), nullptr), 13);
    // A larger mask: only its top-left 5 x 3 part is used.
    std::vector<int> big(7 * 4, 1);
    big[1] = 0;     // (1, 0): value 20 excluded
    big[7 + 6] = 0; // (6, 1): outside the image, ignored
    Image mask = makeImage(QIT_GRAY, 7, 4, big);
    EXPECT_EQ(qxCountPixels(img.get(), asMask(mask)), 12);
}

// A mask that does not fit stops a diagnostic build; any build reads only
// the part both hold.
TEST(SummaryDeathTest, MaskOfTheWrongSize)
{
    Image img = makeImage(QIT_GRAY, 5, 3, kGray);
    Image small = filledImage(QIT_GRAY, 2, 2, 1);
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxCountPixels(img.get(), asMask(small)), "precondition");
    EXPECT_DEATH(qxSummary(img.get(), asMask(small)), "precondition");
#else
    EXPECT_EQ(qxCountPixels(img.get(), asMask(small)), 4);
    EXPECT_EQ(qxSummary(img.get(), asMask(small)), 33u);
#endif
}

TEST(FindPolar, FirstExtremeInColumnOrder)
{
    // The maximum 9 appears at (2, 0) and (1, 2): column 1 comes first.
    Image img = makeImage(QIT_GRAY, 3, 3, {4, 5, 9, 7, 3, 0, 2, 9, 1});
    int32_t pos[2] = {-1, -1};
    EXPECT_EQ(qxFindPolar(img.get(), nullptr, pos, 0), 9);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 2);
    EXPECT_EQ(qxFindPolar(img.get(), nullptr, pos, 1), 0);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 1);
    EXPECT_EQ(qxFindPolar(img.get(), nullptr, nullptr, 0), 9);

    // Masked out: the search still starts from pixel (0, 0).
    Image mask = makeImage(QIT_GRAY, 3, 3, {0, 1, 0, 0, 1, 1, 0, 0, 0});
    EXPECT_EQ(qxFindPolar(img.get(), asMask(mask), pos, 0), 5);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 0);
    EXPECT_EQ(qxFindPolar(img.get(), asMask(mask), pos, 1), 0);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 1);
    Image nothing = filledImage(QIT_GRAY, 3, 3, 0);
    EXPECT_EQ(qxFindPolar(img.get(), asMask(nothing), pos, 1), 4);
    EXPECT_EQ(pos[0], 0);
    EXPECT_EQ(pos[1], 0);
}

TEST(FindPolar, BinaryAnswersWithoutScanningOtherTypesFail)
{
    Image bin = filledImage(QIT_BIN, 3, 3, 0);
    int32_t pos[2] = {-5, -5};
    EXPECT_EQ(qxFindPolar(bin.get(), nullptr, pos, 0), 1);
    EXPECT_EQ(qxFindPolar(bin.get(), nullptr, pos, 1), 0);
    EXPECT_EQ(pos[0], -5);
    Image rgb = filledImage(QIT_RGB, 3, 3, 0);
    EXPECT_EQ(qxFindPolar(rgb.get(), nullptr, pos, 0), -1);
    EXPECT_EQ(qxFindPolar(nullptr, nullptr, pos, 0), -1);
}

TEST(Clearness, GradientsOverTheLargestPossible)
{
    Image flat = filledImage(QIT_GRAY, 6, 4, 77);
    EXPECT_EQ(qxGetClearness(flat.get()), 0.0);
    // Only pixel (0, 0) has both neighbours: trunc(sqrt(2 * 255^2)) = 360.
    Image diag = makeImage(QIT_GRAY, 2, 2, {0, 255, 255, 0});
    EXPECT_DOUBLE_EQ(qxGetClearness(diag.get()), 360.0 / (4 * 360.62445840513925));
    Image bin = filledImage(QIT_BIN, 2, 2, 1);
    EXPECT_EQ(qxGetClearness(bin.get()), 0.0);
}

TEST(Lum, LogAverageOfRgbPixels)
{
    Image grey = filledImage(QIT_RGB, 3, 2, 100);
    EXPECT_NEAR(qxGetLum(grey.get()), 100.001f, 1e-3f);
    Image gray = filledImage(QIT_GRAY, 3, 2, 100);
    EXPECT_EQ(qxGetLum(gray.get()), 0.0f);
    EXPECT_EQ(qxGetLum(nullptr), 0.0f);

    // Two values: the geometric mean.  Blue first in memory.
    Image two = makeImage(QIT_RGB, 2, 1, {0, 0, 100, 0, 0, 200});
    const double l1 = 0.299 * 100 + 0.001, l2 = 0.299 * 200 + 0.001;
    EXPECT_NEAR(qxGetLum(two.get()), std::sqrt(l1 * l2), 1e-3);

    // Millions of pixels: the mean of the logarithms must not drift.
    Image big = filledImage(QIT_RGB, 1500, 1500, 0);
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1500; ++x) {
            rowOf(big.get(), y)[3 * x] = 10;
            rowOf(big.get(), y)[3 * x + 1] = 200;
            rowOf(big.get(), y)[3 * x + 2] = 50;
        }
    const double lum = 0.299 * 50 + 0.587 * 200 + 0.114 * 10 + 0.001;
    EXPECT_NEAR(qxGetLum(big.get()), lum, lum * 1e-5);
}

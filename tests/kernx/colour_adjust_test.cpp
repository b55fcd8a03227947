// HSV and YIQ adjustments: identities, hand-computed colours, refusals.
#include "enhance_helpers.h"

#include <qx/kernx.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using Rgb = std::array<int, 3>;

// One RGB pixel, adjusted, read back as (r, g, b).
template <typename F> Rgb adjusted(Rgb in, F f)
{
    Image img(qxCreateImage(QIT_RGB, 1, 1));
    // Bytes are stored blue, green, red, so in[2] goes to byte 0 and the result is read back
    // reversed into (r, g, b).
    at(img.get(), 0, 0, 0) = static_cast<uint8_t>(in[2]);
    at(img.get(), 0, 0, 1) = static_cast<uint8_t>(in[1]);
    at(img.get(), 0, 0, 2) = static_cast<uint8_t>(in[0]);
    // Success is reported as 1; on an error the expectation fails but the pixel is still returned.
    EXPECT_EQ(f(img.get()), 1);
    return {at(img.get(), 0, 0, 2), at(img.get(), 0, 0, 1), at(img.get(), 0, 0, 0)};
}

Rgb hue(Rgb in, double deg)
{
    return adjusted(in, [deg](QxImage *i) { return iqxAdjustHSV(i, 0, deg); });
}

} // namespace

TEST(AdjustHSV, AmountsThatChangeNothing)
{
    for (int32_t type : {QIT_RGB, QIT_RGBA}) {
        Image img = noiseImage(type, 61, 17, 21, type == QIT_RGBA);
        const std::vector<uint8_t> before = pixelBytes(img.get(), bytesOf(type));
        // Whole turns of hue (360, -720) and zero amounts on any component must leave every byte
        // identical, alpha included.
        for (auto [component, amount] :
             {std::pair{0, 360.0}, std::pair{0, 0.0}, std::pair{0, -720.0}, std::pair{1, 0.0},
              std::pair{2, 0.0}}) {
            ASSERT_EQ(iqxAdjustHSV(img.get(), component, amount), 1);
            ASSERT_EQ(pixelBytes(img.get(), bytesOf(type)), before) << component << " " << amount;
        }
        // Three turns of 120 degrees come back to within a level.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(iqxAdjustHSV(img.get(), 0, 120.0), 1);
        const std::vector<uint8_t> after = pixelBytes(img.get(), bytesOf(type));
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_LE(std::abs(after[i] - before[i]), 1) << i;
    }
}

TEST(AdjustHSV, HandComputedColours)
{
    EXPECT_EQ(hue({255, 0, 0}, 120), (Rgb{0, 255, 0}));
    EXPECT_EQ(hue({255, 0, 0}, 240), (Rgb{0, 0, 255}));
    EXPECT_EQ(hue({255, 0, 0}, 60), (Rgb{255, 255, 0}));
    EXPECT_EQ(hue({255, 0, 0}, -60), (Rgb{255, 0, 255}));
    // 1e300 minus its own remainder by 360 is a multiple of 360 in doubles, so even this huge turn
    // must change nothing.
    EXPECT_EQ(hue({200, 100, 50}, 1e300 - std::fmod(1e300, 360.0)), (Rgb{200, 100, 50}));
    // A gray has no hue, so turning it leaves it as is.
    EXPECT_EQ(hue({90, 90, 90}, 77), (Rgb{90, 90, 90}));

    auto value = [](Rgb in, double a) {
        return adjusted(in, [a](QxImage *i) { return iqxAdjustHSV(i, 1, a); });
    };
    // Component 1 is value: +100 takes the largest channel to 255 and scales the others with it,
    // 50 * 2.55 = 127.5 rounding to 128 and 25 * 2.55 = 63.75 to 64; -50 halves, 25 to 12.5
    // rounding to 13; from black, +50 gives 127.5 rounding to 128.
    EXPECT_EQ(value({100, 50, 25}, 100), (Rgb{255, 128, 64}));
    EXPECT_EQ(value({100, 50, 25}, -50), (Rgb{50, 25, 13}));
    EXPECT_EQ(value({100, 50, 25}, -100), (Rgb{0, 0, 0}));
    EXPECT_EQ(value({0, 0, 0}, 50), (Rgb{128, 128, 128}));

    auto saturation = [](Rgb in, double a) {
        return adjusted(in, [a](QxImage *i) { return iqxAdjustHSV(i, 2, a); });
    };
    // Component 2 is saturation, keeping value 100 and hue. S starts at (100 - 25) / 100 = 0.75
    // with green a third of the way from min to max; -100 gives gray 100, +100 drops the min to 0
    // and green to 33.3, and -50 halves S to 0.375, so the min is 62.5 rounding to 63 and green is
    // 62.5 + 37.5 / 3 = 75.
    EXPECT_EQ(saturation({100, 50, 25}, -100), (Rgb{100, 100, 100}));
    EXPECT_EQ(saturation({100, 50, 25}, 100), (Rgb{100, 33, 0}));
    EXPECT_EQ(saturation({100, 50, 25}, -50), (Rgb{100, 75, 63}));
    EXPECT_EQ(saturation({60, 60, 60}, 100), (Rgb{60, 60, 60}));
}

TEST(AdjustHSV, Refusals)
{
    Image img = noiseImage(QIT_RGB, 5, 4, 2);
    const std::vector<uint8_t> before = pixelBytes(img.get(), 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinity and components outside 0..2 are bad arguments, while value 100.5 and
    // saturation -1e9 are out of range; none of them may change a byte.
    EXPECT_EQ(iqxAdjustHSV(img.get(), 0, nan), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(iqxAdjustHSV(img.get(), 1, inf), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(iqxAdjustHSV(img.get(), 3, 10), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(iqxAdjustHSV(img.get(), -1, 10), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(iqxAdjustHSV(img.get(), 1, 100.5), QX_ERR_OUT_OF_RANGE);
    EXPECT_EQ(iqxAdjustHSV(img.get(), 2, -1e9), QX_ERR_OUT_OF_RANGE);
    EXPECT_EQ(iqxAdjustHSV(nullptr, 0, 10), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(pixelBytes(img.get(), 3), before);
    Image gray = noiseImage(QIT_GRAY, 5, 4, 2);
    EXPECT_EQ(iqxAdjustHSV(gray.get(), 0, 10), QX_ERR_BAD_TYPE);
    Image empty(qxCreateImageEx(QIT_RGBA, 5, 4, 1, nullptr, 0));
    EXPECT_EQ(iqxAdjustHSV(empty.get(), 0, 10), QX_ERR_BAD_SIZE);
}

TEST(AdjustBrightYIQ, OffsetsAndGains)
{
    Image img = noiseImage(QIT_RGBA, 23, 11, 8);
    const std::vector<uint8_t> before = pixelBytes(img.get(), 4);
    ASSERT_EQ(iqxAdjustBrightYIQ(img.get(), 0, 0, 0), 1);
    EXPECT_EQ(pixelBytes(img.get(), 4), before);

    // Luma alone moves every colour byte by the same amount, saturating.
    ASSERT_EQ(iqxAdjustBrightYIQ(img.get(), 30, 0, 0), 1);
    std::vector<uint8_t> after = pixelBytes(img.get(), 4);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], i % 4 == 3 ? before[i] : std::min(before[i] + 30, 255)) << i;

    // No chroma at all: the gray of the luma, and grays keep their level.
    auto yiq = [](Rgb in, int a, int b, int c) {
        return adjusted(in, [=](QxImage *i) { return iqxAdjustBrightYIQ(i, a, b, c); });
    };
    // Y = 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
    EXPECT_EQ(yiq({200, 100, 50}, 0, -100, -100), (Rgb{124, 124, 124}));
    EXPECT_EQ(yiq({77, 77, 77}, 0, 100, -60), (Rgb{77, 77, 77}));
    EXPECT_EQ(yiq({77, 77, 77}, -100, 0, 0), (Rgb{0, 0, 0}));
    // Doubling I of pure red: I = 0.596 * 255 grows, so red saturates and
    // green and blue drop by 0.956 * 0.274 ... worked out by the YIQ inverse.
    const Rgb warmer = yiq({128, 128, 100}, 0, 100, 0);
    EXPECT_GT(warmer[0], 128);
    EXPECT_LT(warmer[2], 100);

    // Luma 256 and chroma -101 or 101 lie outside the accepted amounts.
    for (auto [a, b, c] : {std::array{256, 0, 0}, std::array{0, -101, 0}, std::array{0, 0, 101}})
        EXPECT_EQ(iqxAdjustBrightYIQ(img.get(), a, b, c), QX_ERR_OUT_OF_RANGE);
    EXPECT_EQ(iqxAdjustBrightYIQ(nullptr, 0, 0, 0), QX_ERR_BAD_ARGUMENT);
    Image gray = noiseImage(QIT_GRAY, 5, 4, 2);
    EXPECT_EQ(iqxAdjustBrightYIQ(gray.get(), 10, 0, 0), QX_ERR_BAD_TYPE);
}

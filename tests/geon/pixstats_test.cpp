// Pixel statistics helpers.
#include <qx/geon.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

TEST(Otsu, ThresholdOfTwoGroups)
{
    std::vector<uint32_t> v(40, 10);
    v.insert(v.end(), 40, 200);
    // The level returned is the largest value of the lower class: 10 here, not a point between 10
    // and 200. In the next case it is 6.
    EXPECT_EQ(qxCalcOtsu(255, v.data(), static_cast<int32_t>(v.size())), 10);
    // Three groups: the split falls between the lower two and the top one.
    std::vector<uint32_t> w = {5, 5, 5, 6, 6, 6, 100, 100, 100};
    EXPECT_EQ(qxCalcOtsu(100, w.data(), 9), 6);
    // One value only: no split has any variance, so the start level stays.
    std::vector<uint32_t> one(7, 3);
    EXPECT_EQ(qxCalcOtsu(10, one.data(), 7), 0);
}

// The level does not depend on how far maxValue lies above the values, and
// a huge maxValue costs no huge table (INT32_MAX bins would be 8 GB).
TEST(Otsu, LargeMaximumGivesTheSameLevel)
{
    // The sets include a single value, {0}, and one repeated value, {7, 7, 7}. For each set the
    // level must not change when maxValue grows from 100 to 2^28 or INT32_MAX.
    std::vector<std::vector<uint32_t>> sets = {
        {5, 5, 5, 6, 6, 6, 100, 100, 100}, {0, 1, 2, 3, 50, 51, 52}, {7, 7, 7}, {0}};
    for (const auto &v : sets) {
        auto n = static_cast<int32_t>(v.size());
        int32_t level = qxCalcOtsu(100, v.data(), n);
        EXPECT_EQ(qxCalcOtsu(1 << 28, v.data(), n), level);
        EXPECT_EQ(qxCalcOtsu(INT32_MAX, v.data(), n), level);
    }
    std::vector<uint32_t> wide = {1, 2, 3, 1u << 20, (1u << 20) + 1};
    // Values spread up to 2^20 + 1 still split after 3, the top of the low group.
    EXPECT_EQ(qxCalcOtsu(INT32_MAX, wide.data(), 5), 3);
}

TEST(Otsu, BadInputGivesZero)
{
    std::vector<uint32_t> v = {1, 2, 300};
    // Each bad input gives 0, the same as the one-value case, so a result of 0 does not tell an
    // error from a missing split.
    EXPECT_EQ(qxCalcOtsu(255, v.data(), 3), 0); // 300 lies above maxValue
    EXPECT_EQ(qxCalcOtsu(255, nullptr, 3), 0);
    EXPECT_EQ(qxCalcOtsu(255, v.data(), 0), 0);
    EXPECT_EQ(qxCalcOtsu(-1, v.data(), 2), 0);
}

TEST(Colour, GrayAndShading)
{
    // Mode 0 gives 76, 149 and 29 for full red, green and blue alone. Mode 1 returns the low byte
    // and ignores the rest.
    EXPECT_EQ(qxCalcGray(0x00FF0000, 0), 76);
    EXPECT_EQ(qxCalcGray(0x0000FF00, 0), 149);
    EXPECT_EQ(qxCalcGray(0x000000FF, 0), 29);
    EXPECT_EQ(qxCalcGray(static_cast<int32_t>(0xAB102030), 1), 0x30); // top byte ignored
    EXPECT_EQ(qxCalcGray(0x00102030, 1), 0x30);
    EXPECT_EQ(qxCalcGray(0x00FFFFFF, 7), 255);

    // Every packed result has 0xFF in the top byte. Black brightened by 0.5 gives 0x7F per
    // channel, a factor of 2 darkens white to black, and a factor of -1 or NaN leaves the colour
    // unchanged.
    EXPECT_EQ(static_cast<uint32_t>(qxGetBrighterPixelE1(0x00000000, 0.5f)), 0xFF7F7F7Fu);
    EXPECT_EQ(static_cast<uint32_t>(qxGetDarkerPixelE1(0x00FFFFFF, 2.0f)), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(qxGetDarkerPixelE1(0x00FF8040, -1.0f)), 0xFFFF8040u);
    EXPECT_EQ(static_cast<uint32_t>(qxGetBrighterPixelE1(0x00102030, NAN)), 0xFF102030u);
    __qx_rgb_ c{200, 100, 0};
    // Brightening moves each channel toward 255 by the factor and truncates: 200 + 27.5 gives 227,
    // 100 + 77.5 gives 177, 0 + 127.5 gives 127.
    __qx_rgb_ b = qxGetBrighterPixel(&c, 0.5f);
    EXPECT_EQ(b.r, 227); // 100 + 127.5
    EXPECT_EQ(b.g, 177);
    EXPECT_EQ(b.b, 127);
    // Darkening scales each channel by 1 - 0.25: 200 gives 150, 100 gives 75.
    __qx_rgb_ d = qxGetDarkerPixel(&c, 0.25f);
    EXPECT_EQ(d.r, 150);
    EXPECT_EQ(d.g, 75);
    EXPECT_EQ(d.b, 0);
    __qx_rgb_ z = qxGetDarkerPixel(nullptr, 0.25f);
    EXPECT_EQ(z.r + z.g + z.b, 0);
}

TEST(Scales, PyramidDepthAndPitch)
{
    // The up scale is 2^n; levels of 0 or below give 1, and 31 or more saturate at INT_MAX instead
    // of overflowing.
    EXPECT_EQ(qxGetMipUpScale(0), 1);
    EXPECT_EQ(qxGetMipUpScale(-3), 1);
    EXPECT_EQ(qxGetMipUpScale(5), 32);
    EXPECT_EQ(qxGetMipUpScale(30), 1 << 30);
    EXPECT_EQ(qxGetMipUpScale(31), INT_MAX);
    EXPECT_EQ(qxGetMipUpScale(INT_MAX), INT_MAX);
    // The down scale is 2^-n; levels of 0 or below give 1, and INT_MAX underflows to 0.
    EXPECT_EQ(qxGetMipDownScale(3), 0.125f);
    EXPECT_EQ(qxGetMipDownScale(-2), 1.0f);
    EXPECT_EQ(qxGetMipDownScale(40), std::ldexp(1.0f, -40));
    EXPECT_EQ(qxGetMipDownScale(INT_MAX), 0.0f);
    // A second argument of 0 selects the up scale and 1 the down scale, both as float. Negative
    // levels invert the scale, so (-3, 0) gives 1/8 and (INT_MIN, 1) gives infinity.
    EXPECT_EQ(qxGetMipScale(2, 0), 4.0f);
    EXPECT_EQ(qxGetMipScale(2, 1), 0.25f);
    EXPECT_EQ(qxGetMipScale(0, 1), 1.0f);
    EXPECT_EQ(qxGetMipScale(-3, 0), 0.125f);
    EXPECT_EQ(qxGetMipScale(INT_MIN, 1), INFINITY);

    EXPECT_EQ(qxCalcDepth(24), 24);
    EXPECT_EQ(qxCalcDepth(1), 1);
    EXPECT_EQ(qxCalcDepth(2), -1);
    EXPECT_EQ(qxCalcDepth(QIT_HSV), -1);

    // The pitch is the row length in bytes rounded up to a multiple of 4: 5 * 24 bits = 15 bytes
    // gives 16, and 9 * 1 bit = 2 bytes gives 4. A row that does not fit gives 0.
    EXPECT_EQ(qxCalcPitch(5, 24), 16);
    EXPECT_EQ(qxCalcPitch(5, 8), 8);
    EXPECT_EQ(qxCalcPitch(9, 1), 4);
    EXPECT_EQ(qxCalcPitch(INT_MAX, 32), 0); // does not fit
}

TEST(Powers, RepeatedMultiplication)
{
    EXPECT_EQ(qxPower(2.0, -3), 2.0);
    EXPECT_EQ(qxPower(2.0, 0), 1.0);
    EXPECT_EQ(qxPower(1.5, 3), 1.5 * 1.5 * 1.5);
    EXPECT_EQ(qxPower(-2.0, 2001), -INFINITY);
    EXPECT_EQ(qxPower(-2.0, 2000), INFINITY);
    // An exponent of INT_MAX must finish, as must an odd exponent with base -1, which keeps its
    // sign.
    EXPECT_EQ(qxPower(0.5, INT_MAX), 0.0);
    EXPECT_EQ(qxPower(-1.0, INT_MAX), -1.0);
    EXPECT_EQ(qxPower(1.0, INT_MAX), 1.0);
    EXPECT_TRUE(std::isnan(qxPower(NAN, 5)));

    EXPECT_EQ(qxPowerE1(3, 0), 1);
    EXPECT_EQ(qxPowerE1(3, 5), 243);
    EXPECT_EQ(qxPowerE1(-2, 3), -8);
    EXPECT_EQ(qxPowerE1(5, -1), 5);
    EXPECT_EQ(qxPowerE1(2, 32), 0); // wraps like 32-bit multiplication
    // The expected value is built with unsigned multiplication, so its wrap modulo 2^32 is well
    // defined.
    uint32_t wrapped = 1;
    for (int i = 0; i < 40; ++i)
        wrapped *= 3u;
    EXPECT_EQ(qxPowerE1(3, 40), static_cast<int32_t>(wrapped));
    EXPECT_EQ(qxPowerE1(-1, INT_MAX), -1);
}

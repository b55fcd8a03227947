// Brightness, contrast, gamma and curves through FreeImage.
#include "kernx/enhance_helpers.h"

#include <qx/lumo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A 5 x 3 RGB image (rows of 15 bytes: FreeImage pads its rows to 16)
// holding every byte value it can, one pattern per layout.
Image rgbImage(bool unpadded)
{
    Image img(unpadded ? qxCreateImageE1(QIT_RGB, 5, 3, 0) : qxCreateImage(QIT_RGB, 5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 15; ++x)
            pixelRow(img.get(), y)[x] = static_cast<uint8_t>(17 * (y * 15 + x));
    return img;
}

// Each call builds a fresh image, so every adjustment starts from the same bytes; the result is
// read 3 bytes a pixel, 45 bytes in all, which is the length the constant vectors below are built
// with.
std::vector<uint8_t> after(void (*adjust)(QxImage *, double), double amount, bool unpadded = false)
{
    Image img = rgbImage(unpadded);
    adjust(img.get(), amount);
    return pixelBytes(img.get(), 3);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FreeImageAdjust, ClampsAndKnownValues)
{
    const std::vector<uint8_t> original = pixelBytes(rgbImage(false).get(), 3);
    // Brightness beyond plus or minus 100 and contrast far past 100 must give the same bytes as
    // the limit itself, which shows the amounts are clamped before use.
    EXPECT_EQ(after(qxAdjustBright, 150), after(qxAdjustBright, 100));
    EXPECT_EQ(after(qxAdjustBright, -250), after(qxAdjustBright, -100));
    EXPECT_EQ(after(qxAdjustBright, -100), std::vector<uint8_t>(45, 0));
    EXPECT_EQ(after(qxAdjustContrast, -100), std::vector<uint8_t>(45, 128));
    EXPECT_EQ(after(qxAdjustContrast, 1e300), after(qxAdjustContrast, 100));
    EXPECT_EQ(after(qxAdjustGamma, 1.0), original);

    // Brightness +100 doubles each byte, saturating.
    const std::vector<uint8_t> brighter = after(qxAdjustBright, 100);
    // The expected value is computed in int so it can exceed 255 before the min; for example 136
    // doubles to 272 and is expected as 255, while 17 becomes 34.
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(brighter[i], std::min(2 * original[i], 255)) << i;
    // Gamma 2 lifts the middle: 255 (b / 255)^(1/2).
    const std::vector<uint8_t> lifted = after(qxAdjustGamma, 2.0);
    // For example byte 68 should become 255 times the square root of 68/255, about 131.7; the
    // tolerance of 1 covers rounding to a byte.
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_NEAR(lifted[i], 255 * std::sqrt(original[i] / 255.0), 1.0) << i;

    // Unpadded rows give the same bytes as padded ones.
    EXPECT_EQ(after(qxAdjustBright, 40, true), after(qxAdjustBright, 40));
    EXPECT_EQ(after(qxAdjustGamma, 0.5, true), after(qxAdjustGamma, 0.5));
}

TEST(FreeImageAdjust, RefusedAmountsLeaveThePixels)
{
    const std::vector<uint8_t> original = pixelBytes(rgbImage(false).get(), 3);
    // Gamma of zero, a negative gamma and NaN amounts must all return without touching a single
    // byte.
    EXPECT_EQ(after(qxAdjustGamma, 0.0), original);
    EXPECT_EQ(after(qxAdjustGamma, -3.0), original);
    EXPECT_EQ(after(qxAdjustGamma, kNaN), original);
    EXPECT_EQ(after(qxAdjustBright, kNaN), original);
    EXPECT_EQ(after(qxAdjustContrast, kNaN), original);
}

TEST(FreeImageAdjust, CurveChannels)
{
    // The table inverts every byte, so each changed byte must equal 255 minus its old value.
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint8_t>(255 - i);
    // Channel code -> which of the three bytes of a pixel change.
    struct Case {
        int32_t channel;
        bool changes[3];
    } cases[] = {{1, {true, false, false}}, {2, {false, true, false}}, {4, {false, false, true}},
                 {3, {true, true, true}},   {0, {true, true, true}},   {-7, {true, true, true}},
                 {8, {false, false, false}}};
    // The table below states which of the three bytes each channel code must change; codes 3, 0
    // and -7 change all three, 8 changes none.
    for (const Case &c : cases)
        for (bool unpadded : {false, true}) {
            Image img = rgbImage(unpadded);
            const std::vector<uint8_t> before = pixelBytes(img.get(), 3);
            qxAdjustCurve(img.get(), lut, c.channel);
            const std::vector<uint8_t> got = pixelBytes(img.get(), 3);
            // i % 3 picks the byte's place in its pixel; ASSERT stops at the first mismatch so a
            // broken case reports one byte, not 45.
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], c.changes[i % 3] ? 255 - before[i] : before[i])
                    << "channel " << c.channel << " byte " << i;
        }
}

TEST(FreeImageAdjust, OtherImagesUnchanged)
{
    // An all-zero table would blacken any byte the curve touched, so unchanged bytes show the
    // curve was not applied.
    uint8_t lut[256] = {};
    for (int32_t type : {QIT_GRAY, QIT_RGBA, QIT_BIN}) {
        // A binary image is made as a gray one and relabelled, then given its created type back
        // before it is destroyed.
        Image img = noiseImage(type == QIT_BIN ? QIT_GRAY : type, 6, 4, 3);
        img->imageType = type; // a binary record over the same bytes
        const std::vector<uint8_t> before = pixelBytes(img.get(), bytesOf(type));
        qxAdjustContrast(img.get(), 50);
        qxAdjustBright(img.get(), 50);
        qxAdjustGamma(img.get(), 2);
        qxAdjustCurve(img.get(), lut, 0);
        EXPECT_EQ(pixelBytes(img.get(), bytesOf(type)), before) << type;
        img->imageType = type == QIT_BIN ? QIT_GRAY : type;
    }
    // A view without pixels, and a view of outside rows, which does change.
    Image empty(qxCreateImageEx(QIT_RGB, 5, 3, 1, nullptr, 0));
    qxAdjustBright(empty.get(), 50);
    qxAdjustCurve(empty.get(), lut, 0);
    EXPECT_EQ(empty->data.ptr, nullptr);
    // 48 bytes hold three rows of 16, the padded pitch; doubling turns the first pixel byte from
    // 10 into 20 while the padding byte at index 15 must stay 10.
    std::vector<uint8_t> outside(48, 10);
    Image view(qxCreateImageEx(QIT_RGB, 5, 3, 1, outside.data(), outside.size()));
    ASSERT_TRUE(view);
    qxAdjustBright(view.get(), 100);
    EXPECT_EQ(outside[0], 20);
    EXPECT_EQ(outside[15], 10); // padding byte of the first row
}

TEST(FreeImageAdjustDeathTest, NullIsABrokenPrecondition)
{
    // Diagnostic builds must abort with a message containing "precondition"; other builds must
    // return quietly and leave the image as it was built.
    Image img = rgbImage(false);
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxAdjustBright(nullptr, 10), "precondition");
    EXPECT_DEATH(qxAdjustCurve(img.get(), nullptr, 0), "precondition");
#else
    qxAdjustBright(nullptr, 10);
    qxAdjustCurve(img.get(), nullptr, 0);
    EXPECT_EQ(pixelBytes(img.get(), 3), pixelBytes(rgbImage(false).get(), 3));
#endif
}

// HSV and YCbCr conversions, their channels and merges.
#include "image_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Builds a one-row RGB image and copies the given bytes to its start. Callers pass exactly 3 *
// width bytes, blue first, so the copy stays inside row 0.
Image rgbOf(int32_t width, std::vector<uint8_t> bytes)
{
    Image img(qxCreateImage(QIT_RGB, width, 1));
    std::memcpy(img->data.ptr, bytes.data(), bytes.size());
    return img;
}

// Gives a repeatable RGB image: the caller's seed fixes the generator, so each run sees the same
// pixels.
Image randomRgb(int32_t width, int32_t height, unsigned seed)
{
    Image img(qxCreateImage(QIT_RGB, width, height));
    std::mt19937 rng(seed);
    // Every byte of the block is filled, padding included.
    for (int64_t i = 0; i < img->size; ++i)
        img->data.ptr[i] = static_cast<uint8_t>(rng());
    // Gray, primary and equal-channel pixels take the other branches.
    const uint8_t special[][3] = {{5, 5, 5}, {0, 0, 255},   {0, 255, 0},   {255, 0, 0},
                                  {0, 0, 0}, {9, 200, 200}, {200, 9, 200}, {200, 200, 9}};
    // Overwrites the first min(8, width) pixels of row 0 with the fixed cases. The test 3 * i <
    // width * 3 is the same as i < width, so a one-pixel image gets only the gray pixel.
    for (size_t i = 0; i < std::size(special) && 3 * i < static_cast<size_t>(width) * 3; ++i)
        std::memcpy(img->data.ptr + 3 * i, special[i], 3);
    return img;
}

const float *pixelF(const QxImage *img, int x, int y)
{
    // Row y starts y * pitch bytes into the block. Each HSV or YCbCr pixel is three consecutive
    // floats, so x advances by 3 floats.
    return reinterpret_cast<const float *>(img->data.ptr + y * img->pitch) + 3 * x;
}

// The HSV formulas written out once more, as plain scalar float code.
void referenceHsv(const uint8_t *p, float out[3])
{
    // Bytes are stored blue first. Each is scaled to 0..1 by the same float division the library's
    // output is compared against, because the tests demand exact equality.
    float b = p[0] / 255.0f, g = p[1] / 255.0f, r = p[2] / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    float h = 0;
    if (d > 0) {
        // Ties are settled in the order red, green, blue. For stored bytes {255, 0, 255}, r = b =
        // 1 and g = 0, so mx == r wins and h = 60 * (0 - 1) / 1 = -60, which the wrap below lifts
        // to 300.
        if (mx == r)
            h = 60.0f * (g - b) / d;
        else if (mx == g)
            h = 120.0f + 60.0f * (b - r) / d;
        else
            h = 240.0f + 60.0f * (r - g) / d;
        if (h < 0)
            h += 360.0f;
    }
    out[0] = h;
    // Black has mx 0 and gets saturation 0 instead of a division by zero. Gray has d 0 and keeps
    // hue 0.
    out[1] = mx > 0 ? d / mx : 0;
    out[2] = mx;
}

} // namespace

TEST(Hsv, PrimariesAndGray)
{
    // Each case gives stored bytes blue first, then hue in degrees and saturation and value in
    // 0..1. The 128 gray gives V = 128 / 255.
    struct Case {
        std::vector<uint8_t> bgr;
        float h, s, v;
    } cases[] = {{{0, 0, 255}, 0, 1, 1},   {{0, 255, 0}, 120, 1, 1},
                 {{255, 0, 0}, 240, 1, 1}, {{128, 128, 128}, 0, 0, 128 / 255.0f},
                 {{0, 0, 0}, 0, 0, 0},     {{255, 0, 255}, 300, 1, 1}};
    for (const auto &c : cases) {
        Image rgb = rgbOf(1, c.bgr);
        Image hsv(qxiConvertRgbToHsv(rgb.get(), nullptr));
        ASSERT_TRUE(hsv);
        EXPECT_EQ(hsv->imageType, QIT_HSV);
        EXPECT_FLOAT_EQ(pixelF(hsv.get(), 0, 0)[0], c.h);
        EXPECT_FLOAT_EQ(pixelF(hsv.get(), 0, 0)[1], c.s);
        EXPECT_FLOAT_EQ(pixelF(hsv.get(), 0, 0)[2], c.v);
        // Converting back must give the stored bytes exactly, so the inverse has to land these
        // primaries, the gray and black on their original levels.
        Image back(qxiConvertHsvToRgb(hsv.get(), nullptr));
        ASSERT_TRUE(back);
        EXPECT_EQ(pixelBytes(back.get(), 3), c.bgr);
    }
}

TEST(Hsv, EveryPixelMatchesTheScalarFormulaExactly)
{
    // These widths mix short rows with lengths that leave partial tails. The seed is the width, so
    // each width has its own fixed pixels.
    for (int32_t width : {1, 8, 13, 64, 100}) {
        Image rgb = randomRgb(width, 4, static_cast<unsigned>(width));
        Image hsv(qxiConvertRgbToHsv(rgb.get(), nullptr));
        ASSERT_TRUE(hsv);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < width; ++x) {
                float expect[3];
                referenceHsv(pixelRow(rgb.get(), y) + 3 * x, expect);
                const float *got = pixelF(hsv.get(), x, y);
                // ASSERT_EQ on floats demands bit-identical results, not near ones, so every code
                // path must round the same way as the scalar reference.
                ASSERT_EQ(got[0], expect[0]) << width << " " << x;
                ASSERT_EQ(got[1], expect[1]) << width << " " << x;
                ASSERT_EQ(got[2], expect[2]) << width << " " << x;
            }
    }
}

// Every one of the 2^24 colours, so every byte's x / 255 and every pair of
// numerator and denominator the vector forms divide is compared with the
// scalar formulas.  Rows of an odd width start at every alignment.
TEST(Hsv, EveryColourMatchesTheScalarFormulaExactly)
{
    constexpr int32_t kWidth = 4099, kHeight = 4093; // 4099 * 4093 > 2^24
    Image rgb(qxCreateImage(QIT_RGB, kWidth, kHeight));
    ASSERT_TRUE(rgb);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = pixelRow(rgb.get(), y);
        for (int x = 0; x < kWidth; ++x) {
            // The pixel index y * kWidth + x is masked to 24 bits and split into blue (low byte),
            // green and red (high byte). The largest index, 4093 * 4099 - 1, still fits in
            // int32_t.
            const uint32_t colour = static_cast<uint32_t>(y * kWidth + x) & 0xffffffu;
            row[3 * x] = static_cast<uint8_t>(colour);
            row[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(colour >> 16);
        }
    }
    Image hsv(qxiConvertRgbToHsv(rgb.get(), nullptr));
    ASSERT_TRUE(hsv);
    int64_t wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float expect[3];
            referenceHsv(pixelRow(rgb.get(), y) + 3 * x, expect);
            // memcmp compares raw bits, so even differing signed zeros count. Every mismatch is
            // counted, but only the first five are reported.
            if (std::memcmp(expect, pixelF(hsv.get(), x, y), sizeof expect) != 0 && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Hsv, DestinationsChannelsAndMerge)
{
    Image rgb = randomRgb(6, 3, 7);
    Image big(qxCreateImageE3(QIT_HSV, 8, 5));
    // A larger HSV destination is written into and handed back with its own width of 8. It is not
    // shrunk to the source's 6.
    ASSERT_EQ(qxiConvertRgbToHsv(rgb.get(), big.get()), big.get()); // not resized
    EXPECT_EQ(big->width, 8);
    Image small(qxCreateImageE3(QIT_HSV, 5, 3));
    // The given pointer comes back both for a smaller HSV destination and for a YCbCr-typed one.
    // The return value alone therefore does not show that pixels were written.
    EXPECT_EQ(qxiConvertRgbToHsv(rgb.get(), small.get()), small.get());
    Image ycc(qxCreateImageE3(QIT_YCBCR, 6, 3));
    EXPECT_EQ(qxiConvertRgbToHsv(rgb.get(), ycc.get()), ycc.get());
    Image gray(qxCreateImage(QIT_GRAY, 6, 3));
    // A gray source with no destination is rejected with nullptr.
    EXPECT_EQ(qxiConvertRgbToHsv(gray.get(), nullptr), nullptr);

    Image hsv = Image(qxiConvertRgbToHsv(rgb.get(), nullptr));
    Image hue(qxiGetHsvChannel(hsv.get(), 0, nullptr));
    Image sat(qxiGetHsvChannel(hsv.get(), 1, nullptr));
    Image val(qxiGetHsvChannel(hsv.get(), 2, nullptr));
    ASSERT_TRUE(hue && sat && val);
    const float *p = pixelF(hsv.get(), 5, 2);
    // Hue in 0..360 is stored halved and truncated to fit a byte, so 359.5 becomes 179. Saturation
    // and value are scaled by 255 and truncated.
    EXPECT_EQ(pixelRow(hue.get(), 2)[5], static_cast<uint8_t>(p[0] / 2));
    EXPECT_EQ(pixelRow(sat.get(), 2)[5], static_cast<uint8_t>(p[1] * 255));
    EXPECT_EQ(pixelRow(val.get(), 2)[5], static_cast<uint8_t>(p[2] * 255));
    // Only channels 0 to 2 exist; index 3 gives nullptr.
    EXPECT_EQ(qxiGetHsvChannel(hsv.get(), 3, nullptr), nullptr);

    // A given destination is cast to gray; one that is too small is refused.
    Image rgbDst = randomRgb(7, 3, 8);
    // The 7x3 RGB destination is at least as large as the 6x3 source. It is retyped to gray and
    // gets the value channel at the same coordinates.
    ASSERT_EQ(qxiGetHsvChannel(hsv.get(), 2, rgbDst.get()), rgbDst.get());
    EXPECT_EQ(rgbDst->imageType, QIT_GRAY);
    EXPECT_EQ(pixelRow(rgbDst.get(), 2)[5], pixelRow(val.get(), 2)[5]);
    Image tiny(qxCreateImage(QIT_RGB, 2, 2));
    // A 2x2 destination is smaller than the 6x3 source. Its pointer is still returned, but it
    // keeps its RGB type.
    EXPECT_EQ(qxiGetHsvChannel(hsv.get(), 2, tiny.get()), tiny.get());
    EXPECT_EQ(tiny->imageType, QIT_RGB);
    // Six RGB pixels need 18 bytes. Padding each row to 20 gives a 60-byte buffer for three rows.
    std::vector<uint8_t> bytes(20 * 3); // rows of 6 RGB pixels padded to 20 bytes
    Image rgbView(qxCreateImageEx(QIT_RGB, 6, 3, 1, bytes.data(), bytes.size()));
    EXPECT_EQ(qxiGetHsvChannel(hsv.get(), 2, rgbView.get()), rgbView.get());
    EXPECT_EQ(rgbView->imageType, QIT_RGB); // a view is not cast into losing its pixels
    EXPECT_EQ(rgbView->data.ptr, bytes.data());

    Image merged(qxiMergeHSV(hue.get(), sat.get(), val.get(), nullptr));
    ASSERT_TRUE(merged);
    // Merging reverses the channel scaling: the hue byte times 2, the saturation byte over 255.
    // The results are quantised versions of the original floats.
    EXPECT_EQ(pixelF(merged.get(), 5, 2)[0], pixelRow(hue.get(), 2)[5] * 2.0f);
    EXPECT_EQ(pixelF(merged.get(), 5, 2)[1], pixelRow(sat.get(), 2)[5] / 255.0f);
    Image other(qxCreateImage(QIT_GRAY, 5, 3));
    // A 5x3 channel next to 6x3 ones is refused with nullptr.
    EXPECT_EQ(qxiMergeHSV(hue.get(), other.get(), val.get(), nullptr), nullptr);
}

TEST(Hsv, OutOfRangeHueIsNotWritten)
{
    Image hsv(qxCreateImageE3(QIT_HSV, 2, 1));
    // Two pixels with hues 360 and -10, both outside the half-open range 0..360.
    float px[6] = {360.0f, 1, 1, -10.0f, 1, 1};
    std::memcpy(hsv->data.ptr, px, sizeof px);
    Image dst = rgbOf(2, {7, 7, 7, 8, 8, 8});
    ASSERT_EQ(qxiConvertHsvToRgb(hsv.get(), dst.get()), dst.get());
    // Both pixels keep the 7s and 8s they held before the conversion.
    EXPECT_EQ(pixelBytes(dst.get(), 3), (std::vector<uint8_t>{7, 7, 7, 8, 8, 8}));
}

TEST(YCbCr, FormulaAndExactVectorForm)
{
    // Widths 1, 9 and 31 leave tails beyond whole blocks. Each seed is the width plus 50.
    for (int32_t width : {1, 8, 9, 31, 100}) {
        Image rgb = randomRgb(width, 3, static_cast<unsigned>(width) + 50);
        Image ycc(qxiConvertRgbToYCbCr(rgb.get(), nullptr));
        ASSERT_TRUE(ycc);
        EXPECT_EQ(ycc->imageType, QIT_YCBCR);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t *p = pixelRow(rgb.get(), y) + 3 * x;
                float b = p[0], g = p[1], r = p[2];
                const float *got = pixelF(ycc.get(), x, y);
                // The expected values use the float weights in the same order of operations. Cb
                // and Cr carry a 128 offset, so in-range input lands in 0..255.
                ASSERT_EQ(got[0], 0.299f * r + 0.587f * g + 0.114f * b) << width << " " << x;
                ASSERT_EQ(got[1], -0.1687f * r - 0.3313f * g + 0.5f * b + 128.0f);
                ASSERT_EQ(got[2], 0.5f * r - 0.4187f * g - 0.0813f * b + 128.0f);
            }
        Image back(qxiConvertYCbCrToRgb(ycc.get(), nullptr));
        ASSERT_TRUE(back);
        for (int i = 0; i < width * 3; ++i) // truncation loses at most one level
            ASSERT_NEAR(pixelRow(back.get(), 1)[i], pixelRow(rgb.get(), 1)[i], 1.0);
    }
}

TEST(YCbCr, SaturatesInsteadOfWrapping)
{
    Image ycc(qxCreateImageE3(QIT_YCBCR, 2, 1));
    // Bright red beyond the RGB cube, and a pixel far below it.
    float px[6] = {255.0f, 128.0f, 255.0f, -40.0f, 300.0f, -5.0f};
    std::memcpy(ycc->data.ptr, px, sizeof px);
    // The inverse clamps each byte to 0..255 instead of wrapping modulo 256.
    Image rgb(qxiConvertYCbCrToRgb(ycc.get(), nullptr));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(pixelRow(rgb.get(), 0)[2], 255); // R = 255 + 1.402 * 127 saturates
    // The blue byte of the first pixel also clamps to 255.
    EXPECT_EQ(pixelRow(rgb.get(), 0)[0], 255);
    Image y(qxiGetYCbCrChannel(ycc.get(), 0, nullptr));
    Image cb(qxiGetYCbCrChannel(ycc.get(), 1, nullptr));
    Image cr(qxiGetYCbCrChannel(ycc.get(), 2, nullptr));
    // Channel extraction clamps too. Y 255 and -40 become 255 and 0; Cb 128 stays and 300 becomes
    // 255; Cr 255 stays and -5 becomes 0.
    EXPECT_EQ(pixelBytes(y.get(), 1), (std::vector<uint8_t>{255, 0}));
    EXPECT_EQ(pixelBytes(cb.get(), 1), (std::vector<uint8_t>{128, 255}));
    EXPECT_EQ(pixelBytes(cr.get(), 1), (std::vector<uint8_t>{255, 0}));
}

TEST(YCbCr, RefusalsAndMerge)
{
    Image gray(qxCreateImage(QIT_GRAY, 4, 4)); // read as 3-byte pixels it would overrun
    Image dst(qxCreateImageE3(QIT_YCBCR, 4, 4));
    // A gray source given with a destination makes the call return that destination. With neither
    // image given, the result is nullptr.
    EXPECT_EQ(qxiConvertRgbToYCbCr(gray.get(), dst.get()), dst.get());
    EXPECT_EQ(qxiConvertRgbToYCbCr(nullptr, nullptr), nullptr);
    // The inverse needs a YCbCr source: gray and HSV sources are both refused.
    EXPECT_EQ(qxiConvertYCbCrToRgb(gray.get(), nullptr), nullptr);
    Image hsv(qxCreateImageE3(QIT_HSV, 4, 4));
    EXPECT_EQ(qxiConvertYCbCrToRgb(hsv.get(), nullptr), nullptr);
    Image smallRgb(qxCreateImage(QIT_RGB, 3, 4));
    // The 3x4 RGB destination is narrower than the 4x4 source, yet its pointer is returned.
    EXPECT_EQ(qxiConvertYCbCrToRgb(dst.get(), smallRgb.get()), smallRgb.get());

    Image y(qxCreateImage(QIT_GRAY, 2, 1)), cb(qxCreateImage(QIT_GRAY, 2, 1));
    Image bin(qxCreateImage(QIT_BIN, 2, 1));
    y->data.ptr[0] = 200, y->data.ptr[1] = 1;
    cb->data.ptr[0] = 0, cb->data.ptr[1] = 255;
    bin->data.ptr[0] = 1, bin->data.ptr[1] = 0;
    // Channel bytes become floats without scaling. The binary channel is first cast to gray, so
    // its 1 becomes 255.
    Image merged(qxiMergeYCbCr(y.get(), cb.get(), bin.get(), nullptr));
    ASSERT_TRUE(merged);
    EXPECT_EQ(bin->imageType, QIT_GRAY); // binary inputs are cast in place
    const float *p = pixelF(merged.get(), 0, 0);
    // Pixel 0 is Y 200, Cb 0, Cr 255, and pixel 1 is Y 1, Cb 255, Cr 0, three floats each.
    EXPECT_EQ(std::vector<float>(p, p + 6), (std::vector<float>{200, 0, 255, 1, 255, 0}));

    // Unlike the YCbCr pair, the Yuv functions return nullptr for a gray source even when a
    // destination is given.
    EXPECT_EQ(qxiConvertRgbToYuv(gray.get(), dst.get()), nullptr);
    EXPECT_EQ(qxiConvertYuvToRgb(gray.get(), dst.get()), nullptr);
}

TEST(YCbCr, LargeImagesStreamTheSameValues)
{
    // Above 32 MiB of output the rows are written around the caches, from
    // the first 32-byte boundary of each row on; the values must not change.
    const int32_t width = 1701, height = 1700;
    // 1701 * 1700 pixels of 12 float bytes each come to 34,700,400 bytes, above 32 MiB
    // (33,554,432).
    Image rgb = randomRgb(width, height, 77);
    Image ycc(qxiConvertRgbToYCbCr(rgb.get(), nullptr));
    ASSERT_TRUE(ycc);
    // The first four rows, one middle row and the last row are checked in full. Cb is not checked
    // here.
    for (int y : {0, 1, 2, 3, 850, height - 1})
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = pixelRow(rgb.get(), y) + 3 * x;
            float b = p[0], g = p[1], r = p[2];
            const float *got = pixelF(ycc.get(), x, y);
            ASSERT_EQ(got[0], 0.299f * r + 0.587f * g + 0.114f * b) << y << " " << x;
            ASSERT_EQ(got[2], 0.5f * r - 0.4187f * g - 0.0813f * b + 128.0f) << y << " " << x;
        }
}

TEST(Hsv, EveryByteValueInEveryChannel)
{
    // Each channel runs through all 256 values, in rows wide enough for
    // every vector form and its tail.
    for (int32_t width : {256, 300}) {
        Image rgb(qxCreateImage(QIT_RGB, width, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *p = pixelRow(rgb.get(), y) + 3 * x;
                // Blue follows x + y, green x * 7 + 3, and red counts down from 255. Since 7 is
                // odd, x * 7 + 3 takes all 256 byte values as x runs over 256 consecutive values.
                // Width 300 then adds a tail.
                p[0] = static_cast<uint8_t>(x + y);
                p[1] = static_cast<uint8_t>(x * 7 + 3);
                p[2] = static_cast<uint8_t>(255 - x);
            }
        Image hsv(qxiConvertRgbToHsv(rgb.get(), nullptr));
        ASSERT_TRUE(hsv);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                float expect[3];
                referenceHsv(pixelRow(rgb.get(), y) + 3 * x, expect);
                const float *got = pixelF(hsv.get(), x, y);
                ASSERT_EQ(got[0], expect[0]) << width << " " << x;
                ASSERT_EQ(got[1], expect[1]) << width << " " << x;
                ASSERT_EQ(got[2], expect[2]) << width << " " << x;
            }
    }
}

// Ordered dithering: every matrix on a gray ramp against the rule written
// out pixel by pixel, colour images, and the edge cases of the arguments.
#include "pixo/image_helpers.h"

#include <qx/halvo.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Entries are stored row by row, width * height of them, and each threshold is entry /
// denominator. A matrix's position in kMatrices is the type number passed to the dither calls.
struct Matrix {
    int width, height, denominator;
    std::vector<int> entries;
};

// Matrix 3 holds 99 / 19, which is above 1. Since the normalised pixel never exceeds 1, those
// cells never rise and always take the low level.
const Matrix kMatrices[5] = {
    {8, 8, 65, {8,  56, 11, 59, 7,  55, 10, 58, 40, 24, 43, 27, 39, 23, 42, 26,
                15, 63, 1,  49, 16, 64, 4,  52, 47, 31, 33, 17, 48, 32, 36, 20,
                6,  54, 9,  57, 5,  53, 12, 60, 38, 22, 41, 25, 37, 21, 44, 28,
                13, 61, 3,  51, 14, 62, 2,  50, 45, 29, 35, 19, 46, 30, 34, 18}},
    {4, 4, 17, {8, 11, 7, 10, 15, 1, 16, 4, 6, 9, 5, 12, 13, 3, 14, 2}},
    {4, 3, 9, {9, 6, 4, 9, 7, 1, 8, 2, 9, 5, 3, 9}},
    {6, 4, 19, {99, 7, 8, 10, 99, 99, 6,  1,  2,  13, 18, 17,
                5,  4, 3, 14, 15, 16, 99, 12, 11, 9,  99, 99}},
    {8, 8, 32, {1, 17, 5, 21, 2, 18, 6, 22, 25, 9,  29, 13, 26, 10, 30, 14,
                7, 23, 3, 19, 8, 24, 4, 20, 31, 15, 27, 11, 32, 16, 28, 12,
                2, 18, 6, 22, 1, 17, 5, 21, 26, 10, 30, 14, 25, 9,  29, 13,
                8, 24, 4, 20, 7, 23, 3, 19, 32, 16, 28, 12, 31, 15, 27, 11}},
};

// A matrix entry as stored: the fraction to 15 significant digits.
double tone(const Matrix &mx, int x, int y)
{
    // Printing to 15 significant digits and parsing back gives the same double the library is
    // expected to use. For example, 1/17 becomes 0.0588235294117647.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g",
                  static_cast<double>(mx.entries[(y % mx.height) * mx.width + x % mx.width]) /
                      mx.denominator);
    return std::stod(text);
}

// The dither rule for one pixel, written out as stated: normalise, count
// the steps the pixel rises above, write the level back.
uint8_t reference(int p, double t, int low, int high, int levels)
{
    // When high is not above low, n is 0, so count is 0 and every pixel becomes low. For the
    // arguments {200, 40, 3}, every pixel therefore becomes 200.
    const double n = high - low > 0 ? static_cast<double>(p - low) / (high - low) : 0.0;
    int count = 0;
    // Step k is passed when n exceeds (k + t)/(levels - 1). With 3 levels and t = 0.5, the steps
    // are 0.25 and 0.75. Pixel 128 gives n of about 0.502, so count is 1 and v is 127.
    for (int k = 0; k <= levels - 2; ++k)
        if (n > static_cast<double>(k) / (levels - 1) + t / (levels - 1))
            ++count;
    int v = static_cast<int>(static_cast<double>(count) * (high - low) / (levels - 1) + low);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// A 37 x 11 gray ramp (sizes no matrix divides) over all 256 values.
Image ramp()
{
    // The ramp runs from 0 at the first pixel up to (406 * 255) / 406 = 255 at the last.
    Image img(qxCreateImage(QIT_GRAY, 37, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            pixelRow(img.get(), y)[x] = static_cast<uint8_t>((y * 37 + x) * 255 / (37 * 11 - 1));
    return img;
}

} // namespace

TEST(Dither, EveryMatrixOnARamp)
{
    struct Args {
        int low, high, levels;
    } argsList[] = {{0, 255, 2},  {0, 255, 3},  {0, 255, 5},
                    {0, 255, 17}, {40, 200, 4}, {200, 40, 3}};
    for (int type = 0; type < 5; ++type)
        for (const Args &a : argsList) {
            Image img = ramp();
            std::vector<uint8_t> before = pixelBytes(img.get(), 1);
            // The full 0..255 range goes through qxColorDither and other ranges go through
            // qxDitherSingle. Both are held to the same reference rule.
            if (a.low == 0 && a.high == 255)
                qxColorDither(img.get(), type, a.levels);
            else
                qxDitherSingle(img.get(), a.low, a.high, type, a.levels);
            for (int y = 0; y < 11; ++y) {
                for (int x = 0; x < 37; ++x) {
                    uint8_t want = reference(before[y * 37 + x], tone(kMatrices[type], x, y), a.low,
                                             a.high, a.levels);
                    ASSERT_EQ(pixelRow(img.get(), y)[x], want)
                        << "type " << type << " levels " << a.levels << " low " << a.low << " at "
                        << x << "," << y;
                }
            }
        }
}

TEST(Dither, TwoLevelsAndTheClusteredCorners)
{
    Image img = ramp();
    qxColorDither(img.get(), 3, 2);
    int whites = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint8_t v = pixelRow(img.get(), y)[x];
            ASSERT_TRUE(v == 0 || v == 255);
            whites += v == 255;
            // In matrix 3, rows 0 and 3 hold 99 at columns 0, 4 and 5. Every pixel on those cells
            // must stay 0.
            const bool corner = (y % 4 == 0 || y % 4 == 3) && (x % 6 == 0 || x % 6 >= 4);
            if (corner) {
                EXPECT_EQ(v, 0) << x << "," << y;
            }
        }
    EXPECT_GT(whites, 37 * 11 / 4); // the bright half of the ramp does rise
}

TEST(Dither, ArgumentEdges)
{
    // low == high sets every pixel to that level.
    Image img = ramp();
    qxDitherSingle(img.get(), 50, 50, 0, 4);
    EXPECT_EQ(pixelBytes(img.get(), 1), std::vector<uint8_t>(37 * 11, 50));

    // Levels below 2 count as 2; unknown types use the 4 x 4 matrix; low and
    // high are taken as bytes.
    Image a = ramp(), b = ramp(), c = ramp(), d = ramp();
    qxColorDither(a.get(), 1, 2);
    qxColorDither(b.get(), 77, -5);
    // As bytes, 256 and 511 are 0 and 255, so c matches the full range.
    qxDitherSingle(c.get(), 256, 255 + 256, -1, 0);
    EXPECT_EQ(pixelBytes(a.get(), 1), pixelBytes(b.get(), 1));
    EXPECT_EQ(pixelBytes(a.get(), 1), pixelBytes(c.get(), 1));

    // The most levels there are: quick, and every pixel stays within a level.
    std::vector<uint8_t> before = pixelBytes(d.get(), 1);
    // INT_MAX levels must finish and leave each pixel within 1 of its start.
    qxColorDither(d.get(), 0, INT_MAX);
    std::vector<uint8_t> after = pixelBytes(d.get(), 1);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_LE(std::abs(before[i] - after[i]), 1) << i;
}

TEST(DitherDeathTest, NullImageIsABrokenPrecondition)
{
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxColorDither(nullptr, 0, 2), "precondition");
    EXPECT_DEATH(qxDitherSingle(nullptr, 0, 255, 0, 2), "precondition");
#else
    qxColorDither(nullptr, 0, 2); // nothing to do, and no crash
    qxDitherSingle(nullptr, 0, 255, 0, 2);
    SUCCEED();
#endif
}

TEST(Dither, ColourChannelsOneByOne)
{
    for (int32_t type : {QIT_RGB, QIT_RGBA}) {
        const int bpp = type == QIT_RGB ? 3 : 4;
        Image img(qxCreateImage(type, 13, 9));
        fillPattern(img.get(), bpp);
        std::vector<uint8_t> before = pixelBytes(img.get(), bpp);
        qxColorDither(img.get(), 0, 3);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < bpp; ++c) {
                    const uint8_t old = before[(y * 13 + x) * bpp + c];
                    // The alpha byte at index 3 is left as it was. Every colour channel follows
                    // matrix 0's rule.
                    const uint8_t want =
                        c == 3 ? old : reference(old, tone(kMatrices[0], x, y), 0, 255, 3);
                    ASSERT_EQ(pixelRow(img.get(), y)[x * bpp + c], want)
                        << x << "," << y << " c" << c;
                }
    }
}

TEST(Dither, OtherImagesUnchanged)
{
    Image rgb(qxCreateImage(QIT_RGB, 5, 4));
    fillPattern(rgb.get(), 3);
    std::vector<uint8_t> before = pixelBytes(rgb.get(), 3);
    // An RGB image passed to qxDitherSingle is left alone, as is a BIN image passed to
    // qxColorDither.
    qxDitherSingle(rgb.get(), 0, 255, 0, 2);
    EXPECT_EQ(pixelBytes(rgb.get(), 3), before);

    Image bin(qxCreateImage(QIT_BIN, 5, 4));
    fillPattern(bin.get(), 1);
    before = pixelBytes(bin.get(), 1);
    qxColorDither(bin.get(), 0, 2);
    EXPECT_EQ(pixelBytes(bin.get(), 1), before);

    // An image with no pixel buffer is skipped, and its pointer stays null.
    Image empty(qxCreateImageEx(QIT_GRAY, 5, 4, 1, nullptr, 0));
    qxColorDither(empty.get(), 0, 2);
    EXPECT_EQ(empty->data.ptr, nullptr);
}

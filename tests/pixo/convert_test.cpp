// Conversions between the ordinary types: qxiConvert, qxiCast and the gray
// rules of qxiCvt24To8.
#include "image_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// An image of the given type and width x 1 holding the given pixel bytes.
Image imageOf(int32_t type, int32_t width, std::vector<uint8_t> bytes)
{
    // Copies the bytes to the start of row 0. Callers pass width times bytes-per-pixel bytes, so
    // the copy stays in one row.
    Image img(qxCreateImage(type, width, 1));
    std::memcpy(img->data.ptr, bytes.data(), bytes.size());
    return img;
}

Image randomImage(int32_t type, int32_t width, int32_t height, unsigned seed)
{
    // The caller's seed makes each image repeatable. Every byte of the block, padding included, is
    // filled.
    Image img(qxCreateImage(type, width, height));
    std::mt19937 rng(seed);
    for (int64_t i = 0; i < img->size; ++i)
        img->data.ptr[i] = static_cast<uint8_t>(rng());
    return img;
}

} // namespace

TEST(Convert, EveryCodeByItsPixelRule)
{
    // Each case gives a code, the source and result types, and the pixel bytes before and after.
    // Code 1 keeps the largest channel ({30, 200, 10} gives 200). Code 2 sets only 255, and code 3
    // only all-255 pixels. Codes 5 and -5 drop or add an alpha of 255. Codes -3 and -2 map exactly
    // 1 to 255 and every other byte, 2 and 7 included, to 0. Code -1 copies gray into all three
    // channels.
    struct Case {
        int32_t code, from, to;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {1, QIT_RGB, QIT_GRAY, {30, 200, 10, 1, 2, 3}, {200, 3}},
        {2, QIT_GRAY, QIT_BIN, {254, 255, 0}, {0, 1, 0}},
        {3, QIT_RGB, QIT_BIN, {255, 255, 255, 255, 254, 255}, {1, 0}},
        {5, QIT_RGBA, QIT_RGB, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {-5, QIT_RGB, QIT_RGBA, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {-3, QIT_BIN, QIT_RGB, {1, 0, 2}, {255, 255, 255, 0, 0, 0, 0, 0, 0}},
        {-2, QIT_BIN, QIT_GRAY, {1, 0, 7}, {255, 0, 0}},
        {-1, QIT_GRAY, QIT_RGB, {9, 200}, {9, 9, 9, 200, 200, 200}},
    };
    for (const Case &c : cases) {
        // Bytes per pixel come from a throwaway 1x1 image of the source type. Width and output
        // bytes per pixel follow from the vector lengths: 6 RGB bytes give width 2, and 2 gray
        // bytes then give 1 byte per pixel.
        int bppIn = qxiBytesPerPixel(Image(qxCreateImage(c.from, 1, 1)).get());
        int32_t width = static_cast<int32_t>(c.in.size()) / bppIn;
        int bppOut = static_cast<int>(c.out.size()) / width;

        Image inPlace = imageOf(c.from, width, c.in);
        // With nullptr as destination, the source itself is converted and retyped.
        ASSERT_EQ(qxiConvert(inPlace.get(), c.code, nullptr), 1) << c.code;
        EXPECT_EQ(inPlace->imageType, c.to);
        EXPECT_EQ(pixelBytes(inPlace.get(), bppOut), c.out) << c.code;

        Image src = imageOf(c.from, width, c.in);
        // Even an HSV destination of another size is retyped and resized to the result. The source
        // keeps its type.
        Image dst(qxCreateImageE3(QIT_HSV, 7, 7)); // any owning image is retyped
        ASSERT_EQ(qxiConvert(src.get(), c.code, dst.get()), 1);
        EXPECT_EQ(dst->imageType, c.to);
        EXPECT_EQ(dst->width, width);
        EXPECT_EQ(pixelBytes(dst.get(), bppOut), c.out) << c.code;
        EXPECT_EQ(src->imageType, c.from);
    }
}

TEST(Convert, InPlaceGivesPaddedRowsAndUnknownCodesChangeNothing)
{
    Image rgb = randomImage(QIT_RGB, 5, 3, 1);
    ASSERT_EQ(qxiConvert(rgb.get(), 1, nullptr), 1);
    EXPECT_EQ(rgb->imageType, QIT_GRAY);
    // Width 5 gray rounds up to an 8-byte pitch at 4-byte alignment, so three rows take 24 bytes.
    EXPECT_EQ(rgb->pitch, 8);
    EXPECT_EQ(rgb->size, 24);
    EXPECT_EQ(rgb->dataType, 0);

    // An unpadded source converts to a padded result.
    Image packed(qxCreateImageE1(QIT_GRAY, 5, 2, 0));
    std::memset(packed->data.ptr, 255, 10);
    // The packed 5x2 gray image, ten bytes of 255, becomes binary with alignBytes 4 and every
    // pixel 1.
    ASSERT_EQ(qxiConvert(packed.get(), 2, nullptr), 1);
    EXPECT_EQ(packed->alignBytes, 4u);
    EXPECT_EQ(pixelBytes(packed.get(), 1), std::vector<uint8_t>(10, 1));

    Image gray = randomImage(QIT_GRAY, 4, 4, 2);
    std::vector<uint8_t> before = pixelBytes(gray.get(), 1);
    // Code 4 reports success but leaves the type and bytes untouched.
    EXPECT_EQ(qxiConvert(gray.get(), 4, nullptr), 1);
    EXPECT_EQ(gray->imageType, QIT_GRAY);
    EXPECT_EQ(pixelBytes(gray.get(), 1), before);

    // The source as its own destination converts in place.
    ASSERT_EQ(qxiConvert(gray.get(), -1, gray.get()), 1);
    EXPECT_EQ(gray->imageType, QIT_RGB);
    // Byte 11 of row 3 is the red byte of pixel 3. It must equal the old gray pixel at index 15
    // (row 3, x 3).
    EXPECT_EQ(pixelRow(gray.get(), 3)[11], before[15]);
}

TEST(Convert, Refusals)
{
    Image rgb = randomImage(QIT_RGB, 4, 4, 3);
    uint8_t buffer[48] = {};
    Image view(qxCreateImageEx(QIT_RGB, 4, 4, 1, buffer, 48));
    Image grayView(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16));

    // Converting a view in place, with no destination, is refused as a bad argument.
    EXPECT_EQ(qxiConvert(view.get(), 1, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxiConvert(nullptr, 1, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // Code 2 expects a gray source, so an RGB one fails with QX_ERR_BAD_TYPE.
    EXPECT_EQ(qxiConvert(rgb.get(), 2, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    // A view destination is refused too. The source keeps its type and the view keeps its buffer.
    EXPECT_EQ(qxiConvert(rgb.get(), 1, grayView.get()), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(rgb->imageType, QIT_RGB);
    EXPECT_EQ(grayView->data.ptr, buffer);
}

TEST(Cast, ShortestPaths)
{
    // Unlike qxiConvert code 1, casts from RGB or RGBA to gray use the weighted sum, so {30, 200,
    // 10} gives 123. Binary to gray maps any non-zero byte to 255, and 0 stays 0.
    struct Case {
        int32_t from, to;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {QIT_BIN, QIT_GRAY, {0, 1, 5}, {0, 255, 255}},
        {QIT_GRAY, QIT_BIN, {0, 254, 255}, {0, 1, 1}}, // any non-zero gray is set
        {QIT_RGB, QIT_GRAY, {30, 200, 10}, {123}},
        {QIT_RGB, QIT_BIN, {0, 0, 0, 30, 200, 10}, {0, 1}},
        {QIT_RGB, QIT_RGBA, {1, 2, 3}, {1, 2, 3, 255}},
        {QIT_RGBA, QIT_GRAY, {30, 200, 10, 0}, {123}},
        {QIT_RGBA, QIT_RGB, {1, 2, 3, 4}, {1, 2, 3}},
        {QIT_GRAY, QIT_RGBA, {7}, {7, 7, 7, 255}},
        {QIT_BIN, QIT_RGBA, {1, 0}, {255, 255, 255, 255, 0, 0, 0, 255}},
        {QIT_BIN, QIT_RGB, {1}, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        int bppIn = qxiBytesPerPixel(Image(qxCreateImage(c.from, 1, 1)).get());
        int32_t width = static_cast<int32_t>(c.in.size()) / bppIn;
        Image img = imageOf(c.from, width, c.in);
        ASSERT_EQ(qxiCast(img.get(), c.to), 1) << c.from << "->" << c.to;
        EXPECT_EQ(img->imageType, c.to);
        EXPECT_EQ(pixelBytes(img.get(), static_cast<int>(c.out.size()) / width), c.out)
            << c.from << "->" << c.to;
    }
}

TEST(Cast, ViewsAndRefusals)
{
    uint8_t buffer[48] = {};
    Image view(qxCreateImageEx(QIT_RGB, 4, 4, 1, buffer, 48));
    // Casting a view keeps bVirtual set and takes the new 4-byte pitch, but data.ptr ends up null.
    ASSERT_EQ(qxiCast(view.get(), QIT_GRAY), 1);
    EXPECT_EQ(view->imageType, QIT_GRAY);
    EXPECT_NE(view->bVirtual, 0);
    EXPECT_EQ(view->data.ptr, nullptr);
    EXPECT_EQ(view->pitch, 4);

    Image gray = imageOf(QIT_GRAY, 2, {1, 2});
    // GRAY to HSV is refused with QX_ERR_BAD_TYPE.
    EXPECT_EQ(qxiCast(gray.get(), QIT_HSV), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    Image bin = imageOf(QIT_BIN, 2, {1, 0});
    // From binary, a cast to YCbCr reports success without any change.
    EXPECT_EQ(qxiCast(bin.get(), QIT_YCBCR), 1); // nothing to do from binary
    EXPECT_EQ(bin->imageType, QIT_BIN);
    Image hsv(qxCreateImageE3(QIT_HSV, 2, 2));
    // An HSV source cannot be cast to gray.
    EXPECT_EQ(qxiCast(hsv.get(), QIT_GRAY), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxiCast(nullptr, QIT_GRAY), 0);
}

TEST(GrayRules, EveryRuleOnOnePixel)
{
    // (R 10, G 200, B 30), stored blue first.
    struct Case {
        int32_t rule;
        uint8_t gray;
    } cases[] = {{0, 123}, {1, 200}, {2, 200}, {3, 10}, {4, 80}, {9, 123}};
    for (auto c : cases) {
        Image img = imageOf(QIT_RGB, 1, {30, 200, 10});
        ASSERT_EQ(qxiCvt24To8(img.get(), c.rule), 1);
        EXPECT_EQ(img->imageType, QIT_GRAY);
        EXPECT_EQ(img->data.ptr[0], c.gray) << "rule " << c.rule;
    }
}

TEST(GrayRules, WideRowsMatchTheFormula)
{
    // Widths around the vector block sizes, with odd tails.
    for (int32_t width : {1, 15, 16, 33, 64, 101}) {
        Image src = randomImage(QIT_RGB, width, 3, static_cast<unsigned>(width));
        Image dst(qxCreateImage(QIT_GRAY, width, 3));
        // Writes into a separate gray image rather than retyping the source.
        ASSERT_EQ(qxiCvt24To8Ex(src.get(), dst.get(), 0), 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t *p = pixelRow(src.get(), y) + 3 * x;
                // The weights are scaled by 65536 (19595 / 65536 is about 0.299), summed, then
                // shifted down, which truncates. For R 10, G 200, B 30: 195950 + 7693800 + 224160
                // = 8113910, and 8113910 >> 16 = 123.
                uint32_t expect = (p[2] * 19595u + p[1] * 38469u + p[0] * 7472u) >> 16;
                ASSERT_EQ(pixelRow(dst.get(), y)[x], expect) << width << " " << x;
            }
        ASSERT_EQ(qxiCvt24To8Ex(src.get(), dst.get(), 3), 1);
        const uint8_t *p = pixelRow(src.get(), 2) + 3 * (width - 1);
        // Rule 3 is checked on the last pixel of the last row, the end of the tail, against the
        // smallest channel.
        EXPECT_EQ(pixelRow(dst.get(), 2)[width - 1], std::min({p[0], p[1], p[2]}));
    }
}

TEST(GrayRules, Refusals)
{
    Image rgb = randomImage(QIT_RGB, 4, 4, 5);
    Image small(qxCreateImage(QIT_GRAY, 3, 4));
    Image gray(qxCreateImage(QIT_GRAY, 4, 4));
    qxeSetLastError(-1);
    // A destination narrower than the source fails, and the last error reads 0 afterwards, not the
    // -1 set before.
    EXPECT_EQ(qxiCvt24To8Ex(rgb.get(), small.get(), 0), 0);
    EXPECT_EQ(qxGetLastError(), 0);
    // A gray source fails both into itself and in place, and it keeps its type.
    EXPECT_EQ(qxiCvt24To8Ex(gray.get(), gray.get(), 0), 0);
    EXPECT_EQ(qxiCvt24To8(gray.get(), 0), 0);
    EXPECT_EQ(gray->imageType, QIT_GRAY);

    uint8_t buffer[48] = {};
    Image view(qxCreateImageEx(QIT_RGB, 4, 4, 1, buffer, 48));
    // A view cannot be converted in place: QX_ERR_BAD_ARGUMENT, and the type stays RGB.
    EXPECT_EQ(qxiCvt24To8(view.get(), 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(view->imageType, QIT_RGB);
}

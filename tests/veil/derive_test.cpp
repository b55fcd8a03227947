// Masks derived from images and images derived from masks.
#include "mask_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A width x 1 image of the given type holding the given pixel bytes.
Image imageOf(int32_t type, int32_t width, std::vector<uint8_t> bytes)
{
    // The memcpy copies bytes.size() bytes with no check against the image, so callers pass
    // exactly one row's pixel bytes.
    Image img(qxCreateImage(type, width, 1));
    std::memcpy(img->data.ptr, bytes.data(), bytes.size());
    return img;
}

// Copies the first `bytes` bytes of the block, which is the start of row 0.
std::vector<uint8_t> rowBytes(const QxImage *img, int bytes)
{
    return std::vector<uint8_t>(img->data.ptr, img->data.ptr + bytes);
}

} // namespace

// Byte i holds i·11, so the levels differ from pixel to pixel. Deriving with no key gives a mask
// with grayLevels 1. Deriving back must reproduce the whole block, padding included, because the
// comparison spans size bytes.
TEST(DeriveMask, GrayRoundTripKeepsTheLevels)
{
    Image gray(qxCreateImage(QIT_GRAY, 5, 3));
    for (int64_t i = 0; i < gray->size; ++i)
        gray->data.ptr[i] = static_cast<uint8_t>(i * 11);
    Mask m(qmkDeriveMask(gray.get()));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->grayLevels, 1);
    Image back(qmkDeriveImage(m.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->imageType, QIT_GRAY);
    EXPECT_EQ(std::vector<uint8_t>(back->data.ptr, back->data.ptr + back->size),
              std::vector<uint8_t>(gray->data.ptr, gray->data.ptr + gray->size));

    // A 1 x 1 image is accepted here, although qxCreateMask refuses any side below 2.
    Image bin(qxCreateImage(QIT_BIN, 1, 1)); // one pixel is a valid blob image
    bin->data.ptr[0] = 1;
    Mask one(qmkDeriveMask(bin.get()));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->grayLevels, 0);
    Image binBack(qmkDeriveImage(one.get()));
    EXPECT_EQ(binBack->imageType, QIT_BIN);

    // An RGB image without a key or rule is refused with QX_ERR_BAD_TYPE. An image with no pixel
    // block is refused with QX_ERR_BAD_ARGUMENT.
    Image rgb(qxCreateImage(QIT_RGB, 2, 2));
    EXPECT_EQ(qmkDeriveMask(rgb.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    Image noPixels(qxCreateImageEx(QIT_GRAY, 4, 4, 1, nullptr, 0));
    EXPECT_EQ(qmkDeriveMask(noPixels.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

// Each row gives the image type, key, rule, pixel bytes, expected mask text and expected
// grayLevels. For gray with rule 1 and key 128: 127 gives 0, while 128 and 255 give 1. A key of
// 300 is beyond any byte, so nothing is set. RGB rule 2 averages the three bytes: (3+3+4)/3 = 3,
// (30+20+13)/3 = 21, printed as 1 because maskText takes the digit mod 10, and 8/3 = 2.
TEST(DeriveMask, RulesByImageType)
{
    struct Case {
        int32_t type;
        uint32_t key;
        int32_t rule;
        std::vector<uint8_t> pixels;
        const char *rows;
        int32_t grayLevels;
    } cases[] = {
        {QIT_BIN, 0, 0, {1, 0, 1}, "101", 0},
        {QIT_GRAY, 128, 1, {127, 128, 255}, "011", 0},
        {QIT_GRAY, 300, 1, {127, 128, 255}, "000", 0},
        {QIT_GRAY, 0, 0, {3, 0, 9}, "309", 1},
        // Blue first: (B 30, G 20, R 10) is 0xFF0A141E.
        {QIT_RGB, 0xFF0A141Eu, 0, {30, 20, 10, 30, 20, 11, 0, 0, 0}, "100", 0},
        {QIT_RGB, 0x000A141Eu, 0, {30, 20, 10, 30, 20, 11, 0, 0, 0}, "000", 0},
        {QIT_RGB, 0, 2, {3, 3, 4, 30, 20, 13, 0, 0, 8}, "312", 1}, // 10 / 3, 63 / 3, 8 / 3
        {QIT_RGBA, 0, 1, {1, 2, 3, 0, 1, 2, 3, 9, 0, 0, 0, 200}, "011", 0},
        {QIT_RGBA, 0, 0, {1, 2, 3, 0, 1, 2, 3, 9, 0, 0, 0, 5}, "095", 0},
    };
    for (const auto &c : cases) {
        Image img = imageOf(c.type, 3, c.pixels);
        Mask m(qmkDeriveMaskEx(img.get(), c.key, c.rule, nullptr));
        ASSERT_TRUE(m);
        EXPECT_EQ(maskText(m.get()), c.rows) << c.type << " rule " << c.rule;
        EXPECT_EQ(m->grayLevels, c.grayLevels) << c.type << " rule " << c.rule;
    }
}

// A mask created by the library is resized to the image's 3 x 1. Its reference position is
// recentred to x 1.
TEST(DeriveMask, IntoGivenMasks)
{
    Image gray = imageOf(QIT_GRAY, 3, {0, 200, 100});
    Mask m(qxCreateMask(1, 8, 8));
    ASSERT_EQ(qmkDeriveMaskEx(gray.get(), 128, 1, m.get()), m.get());
    EXPECT_EQ(m->width, 3);
    EXPECT_EQ(m->height, 1);
    EXPECT_EQ(maskText(m.get()), "010");
    EXPECT_EQ(qmkGetReferPos(m.get()).x, 1);

    // A view over outside bytes is returned but flagged QX_ERR_BAD_TYPE, and its bytes stay 7. An
    // HSV source likewise leaves m holding "010" from the earlier derive.
    uint8_t bytes[3] = {7, 7, 7};
    Mask view(qxCreateMaskEx(3, 1, bytes, 3, 0));
    EXPECT_EQ(qmkDeriveMaskEx(gray.get(), 128, 1, view.get()), view.get());
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(bytes[1], 7);

    Image hsv(qxCreateImageE3(QIT_HSV, 3, 1));
    EXPECT_EQ(qmkDeriveMaskEx(hsv.get(), 0, 1, m.get()), m.get());
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(maskText(m.get()), "010");
}

// The mask "102/000" is written into images prefilled with 9. Saturation turns nonzero levels into
// 255 for gray and RGB. RGB copies each level into all three bytes. RGBA keeps the colour bytes at
// 9 and writes only alpha. BIN copies the levels even with saturate 1.
TEST(DeriveImage, IntoEveryOrdinaryType)
{
    Mask m(qxCreateMask(0, 3, 2));
    setMaskText(m.get(), "102/000");
    struct Case {
        int32_t type, saturate;
        std::vector<uint8_t> firstRow;
    } cases[] = {
        {QIT_BIN, 1, {1, 0, 2}},
        {QIT_GRAY, 0, {1, 0, 2}},
        {QIT_GRAY, 1, {255, 0, 255}},
        {QIT_RGB, 0, {1, 1, 1, 0, 0, 0, 2, 2, 2}},
        {QIT_RGB, 1, {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {QIT_RGBA, 1, {9, 9, 9, 255, 9, 9, 9, 0, 9, 9, 9, 255}}, // colour kept
    };
    for (const auto &c : cases) {
        Image img(qxCreateImage(c.type, 3, 2));
        std::memset(img->data.ptr, 9, static_cast<size_t>(img->size));
        ASSERT_EQ(qmkDeriveImageEx(m.get(), img.get(), c.saturate), img.get());
        EXPECT_EQ(rowBytes(img.get(), static_cast<int>(c.firstRow.size())), c.firstRow)
            << c.type << " saturate " << c.saturate;
    }

    // An image the library owns is resized to the mask's 3 x 2 before writing.
    Image other(qxCreateImage(QIT_GRAY, 9, 9)); // resized to the mask
    qmkDeriveImageEx(m.get(), other.get(), 0);
    EXPECT_EQ(other->width, 3);
    EXPECT_EQ(other->height, 2);
    EXPECT_EQ(rowBytes(other.get(), 3), (std::vector<uint8_t>{1, 0, 2}));

    uint8_t bytes[64] = {};
    // A view over 64 outside bytes keeps its width of 8 and its pointer. The call still returns
    // it.
    Image view(qxCreateImageEx(QIT_GRAY, 8, 8, 1, bytes, 64)); // views are not resized
    EXPECT_EQ(qmkDeriveImageEx(m.get(), view.get(), 0), view.get());
    EXPECT_EQ(view->width, 8);
    EXPECT_EQ(view->data.ptr, bytes);
    Image hsv(qxCreateImageE3(QIT_HSV, 3, 2));
    EXPECT_EQ(qmkDeriveImageEx(m.get(), hsv.get(), 0), hsv.get());

    // With no target image, saturate 1 yields a new QIT_BIN image.
    Image made(qmkDeriveImageEx(m.get(), nullptr, 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->imageType, QIT_BIN);
}

/*
 * Exercises image creation and the queries on images. qxCreateImage and qxCreateImageEx make the
 * ordinary types with rows padded to 4 bytes and a block starting on a 16-byte boundary, and they
 * leave a code in the last error when they refuse. The E1, E2 and E3 forms make the unpadded
 * layout, a layout with a caller's pitch, and the special types the ordinary form refuses. Views
 * over a caller's buffer, the dummy image and null arguments to the queries are checked last.
 */
#include "image_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cstring>

// Pitch is width times bytes per pixel rounded up to 4: gray 5 gives 8, RGB 5 needs 15 and gets
// 16, RGB 4 gives exactly 12; size is pitch times height. A binary image uses one byte per pixel,
// though its depth reads 1.
TEST(ImageCreate, OrdinaryLayouts)
{
    struct Case {
        int32_t type, w, h, pitch, size, dataType, depth, channels;
    } cases[] = {{QIT_GRAY, 5, 3, 8, 24, 0, 8, 1},
                 {QIT_RGB, 5, 3, 16, 48, 16, 24, 3},
                 {QIT_RGBA, 1, 1, 4, 4, 24, 32, 4},
                 {QIT_BIN, 1, 1, 4, 4, 0, 1, 1},
                 {QIT_RGB, 4, 2, 12, 24, 16, 24, 3}};
    for (auto c : cases) {
        Image img(qxCreateImage(c.type, c.w, c.h));
        ASSERT_TRUE(img);
        EXPECT_EQ(qxGetLastError(), 0);
        EXPECT_EQ(img->objKind, 2);
        EXPECT_EQ(qxiGetPitch(img.get()), c.pitch);
        EXPECT_EQ(qxiGetSize(img.get()), c.size);
        EXPECT_EQ(img->dataType, c.dataType);
        EXPECT_EQ(qxiGetAlignBytes(img.get()), 4);
        EXPECT_EQ(qxiIsVirtual(img.get()), 0);
        EXPECT_EQ(img->originType, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(qxiGetData(img.get())) % 16, 0u);
        EXPECT_EQ(qxiGetDepth(img.get()), c.depth);
        EXPECT_EQ(qxiGetChannels(img.get()), c.channels);
        EXPECT_EQ(qxiBytesPerPixel(img.get()), c.channels);
        EXPECT_EQ(qxiGetType(img.get()), c.type);
        EXPECT_EQ(qxiGetImageType(img.get()), c.type);
        // Every byte, padding included, is set first so qxiClear must reach the block's last byte.
        std::memset(img->data.ptr, 0xff, static_cast<size_t>(img->size));
        qxiClear(img.get());
        EXPECT_EQ(img->data.ptr[img->size - 1], 0);
    }
}

TEST(ImageCreate, RefusalsSetTheirCodes)
{
    // HSV and EXT are refused here although E3 and E2 make them. 2^20 by 2^20 RGBA pixels pass the
    // size checks and fail to allocate, while a row of 2^30 RGBA pixels is refused as a size.
    struct Case {
        int32_t type, w, h, err;
    } cases[] = {{QIT_HSV, 5, 5, QX_ERR_BAD_TYPE},
                 {QIT_EXT, 5, 5, QX_ERR_BAD_TYPE},
                 {7, 5, 5, QX_ERR_BAD_TYPE},
                 {QIT_GRAY, 0, 5, QX_ERR_BAD_SIZE},
                 {QIT_GRAY, 5, -3, QX_ERR_BAD_SIZE},
                 {QIT_RGBA, 1 << 20, 1 << 20, QX_ERR_NO_MEMORY},
                 {QIT_RGBA, 1 << 30, 1, QX_ERR_BAD_SIZE}};
    for (auto c : cases) {
        qxeSetLastError(0);
        EXPECT_EQ(qxCreateImage(c.type, c.w, c.h), nullptr);
        EXPECT_EQ(qxGetLastError(), c.err) << c.type << " " << c.w << "x" << c.h;
        qxeSetLastError(0);
        // The Ex form with no buffer refuses the same cases with the same codes.
        EXPECT_EQ(qxCreateImageEx(c.type, c.w, c.h, 0, nullptr, 0), nullptr);
        EXPECT_EQ(qxGetLastError(), c.err);
    }
}

TEST(ImageCreate, SpecialLayouts)
{
    // E1 with 0: no row padding, so 5 RGB pixels take 15 bytes and 3 rows 45; the block is
    // allocated though pHeap stays null.
    Image packed(qxCreateImageE1(QIT_RGB, 5, 3, 0));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->pitch, 15);
    EXPECT_EQ(packed->size, 45);
    EXPECT_EQ(packed->alignBytes, 1u);
    EXPECT_EQ(packed->pHeap, nullptr);
    EXPECT_NE(packed->data.ptr, nullptr);

    // E1 with 1 makes the same layout with no pixels.
    Image packedView(qxCreateImageE1(QIT_GRAY, 5, 3, 1));
    ASSERT_TRUE(packedView);
    EXPECT_EQ(packedView->data.ptr, nullptr);
    EXPECT_EQ(qxCreateImageE1(QIT_HSV, 5, 3, 0), nullptr);
    qxeSetLastError(0);
    EXPECT_EQ(qxCreateImageE1(QIT_GRAY, 0, 3, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);

    // E2 takes width, height and pitch: 4 rows of 64 bytes give 256; the type is EXT, with no
    // alignment and no data type or depth.
    Image ext(qxCreateImageE2(10, 4, 64));
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->imageType, QIT_EXT);
    EXPECT_EQ(ext->pitch, 64);
    EXPECT_EQ(ext->size, 256);
    EXPECT_EQ(ext->alignBytes, 0u);
    EXPECT_EQ(ext->dataType, -1);
    EXPECT_EQ(qxiGetDepth(ext.get()), -1);
    EXPECT_EQ(qxCreateImageE2(10, 4, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);

    // A YCbCr pixel takes 12 bytes here: 10 pixels give a pitch of 120, and channels reads -1.
    Image ycc(qxCreateImageE3(QIT_YCBCR, 10, 2));
    ASSERT_TRUE(ycc);
    EXPECT_EQ(ycc->pitch, 120);
    EXPECT_EQ(ycc->size, 240);
    EXPECT_EQ(ycc->dataType, 21);
    EXPECT_EQ(ycc->alignBytes, 4u);
    EXPECT_EQ(qxiGetChannels(ycc.get()), -1);
    Image hsv(qxCreateImageE3(QIT_HSV, 3, 3));
    EXPECT_EQ(hsv->dataType, -1);
    qxeSetLastError(0);
    // E3 takes only the special types; gray is refused as a type error.
    EXPECT_EQ(qxCreateImageE3(QIT_GRAY, 3, 3), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

TEST(ImageCreate, DummyAndViews)
{
    // 120 x 80 RGB with its pitch and size filled in but no pixels, marked as a view.
    Image dummy(qxCreateDummy());
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->imageType, QIT_RGB);
    EXPECT_EQ(dummy->width, 120);
    EXPECT_EQ(dummy->height, 80);
    EXPECT_EQ(dummy->pitch, 360);
    EXPECT_EQ(dummy->size, 28800);
    EXPECT_EQ(dummy->data.ptr, nullptr);
    EXPECT_NE(dummy->bVirtual, 0);

    uint8_t buffer[16] = {};
    // The error is set to -99 first: a buffer 1 byte short is refused and leaves 0, not the old
    // code.
    qxeSetLastError(-99);
    EXPECT_EQ(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 15), nullptr);
    EXPECT_EQ(qxGetLastError(), 0);
    Image view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->data.ptr, buffer);
    EXPECT_EQ(view->pHeap, nullptr);

    uint8_t pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = static_cast<uint8_t>(i);
    // An owning image given bytes copies them into its own block.
    Image owned(qxCreateImageEx(QIT_GRAY, 4, 4, 0, pixels, 16));
    ASSERT_TRUE(owned);
    EXPECT_NE(owned->data.ptr, pixels);
    EXPECT_EQ(owned->data.ptr[15], 15);
    // A length other than the block's size is not copied, but the owning image is still made.
    Image wrongLength(qxCreateImageEx(QIT_GRAY, 4, 4, 0, pixels, 3));
    ASSERT_TRUE(wrongLength); // owning image, pixels left uninitialised
}

TEST(ImageQueries, DimSameAndNullImages)
{
    Image gray(qxCreateImage(QIT_GRAY, 4, 4));
    Image bin(qxCreateImage(QIT_BIN, 4, 4));
    Image gray2(qxCreateImage(QIT_GRAY, 4, 4));
    // Same dimensions but different types count as different.
    EXPECT_EQ(qxiIsDimSame(gray.get(), bin.get()), 0);
    EXPECT_EQ(qxiIsDimSame(gray.get(), gray2.get()), 1);
    EXPECT_EQ(qxiIsDimSame(gray.get(), nullptr), 0);
    // Setting origin type 1 leaves 0.
    qxiSetOriginType(gray.get(), 1);
    EXPECT_EQ(gray->originType, 0u);
    // Queries, clear and destroy take null; reads give null or 0.
    EXPECT_EQ(qxiGetData(nullptr), nullptr);
    EXPECT_EQ(qxiGetWidth(nullptr), 0);
    qxiClear(nullptr);
    qxDestroyImage(nullptr);
}

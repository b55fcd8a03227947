/*
 * Checks how clone, duplicate, cast-to-normal and resize calls treat three kinds of image: owning
 * ones from qxCreateImage, views over caller buffers from qxCreateImageEx, and unpadded ones from
 * qxCreateImageE1 with alignment 0. The tests tell apart three outcomes by comparing bVirtual,
 * data.ptr, alignBytes, pitch and size: a call reused the destination's block, took a new block,
 * or kept sharing the caller's buffer. pixelBytes compares contents row by row without padding.
 * Stack buffers back the views, so the tests also check that none of them is written or freed.
 */
#include "image_helpers.h"

#include <qx/envo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

TEST(ImageClone, OwningIntoNullIsAnIndependentCopy)
{
    Image src(qxCreateImage(QIT_RGB, 5, 3));
    fillPattern(src.get(), 3);
    Image copy(qxiClone(src.get(), nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bVirtual, 0);
    // A null destination gets a new owning block, never the source's pointer.
    EXPECT_NE(copy->data.ptr, src->data.ptr);
    EXPECT_EQ(pixelBytes(copy.get(), 3), pixelBytes(src.get(), 3));
}

TEST(ImageClone, ViewIntoNullSharesPixelsAndFreesNothing)
{
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = static_cast<uint8_t>(i);
    QxImage *view = qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16);
    // Cloning a view with no destination gives another view on the same buffer.
    QxImage *second = qxiClone(view, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->bVirtual, 0);
    EXPECT_EQ(second->data.ptr, buffer);
    // Both records are destroyed by hand, and neither may free the stack buffer.
    qxDestroyImage(view);
    qxDestroyImage(second);
    EXPECT_EQ(buffer[15], 15); // stack buffer untouched and never freed
}

TEST(ImageClone, IntoExistingDestinations)
{
    Image src(qxCreateImage(QIT_GRAY, 6, 2));
    fillPattern(src.get(), 1);

    // Same shape and ownership: byte copy into the block dst already has.
    Image same(qxCreateImage(QIT_GRAY, 6, 2));
    uint8_t *block = same->data.ptr;
    // Same type, size and ownership, so the pixels are copied into the block the destination
    // already has.
    EXPECT_EQ(qxiClone(src.get(), same.get()), same.get());
    EXPECT_EQ(same->data.ptr, block);
    EXPECT_EQ(pixelBytes(same.get(), 1), pixelBytes(src.get(), 1));

    // Another type and size: dst takes the record and a block of its own.
    Image other(qxCreateImage(QIT_RGBA, 1, 1));
    // The 1x1 RGBA destination takes the 6x2 gray record and a block of its own.
    EXPECT_EQ(qxiClone(src.get(), other.get()), other.get());
    EXPECT_EQ(other->imageType, QIT_GRAY);
    EXPECT_EQ(other->width, 6);
    EXPECT_NE(other->data.ptr, src->data.ptr);
    EXPECT_EQ(pixelBytes(other.get(), 1), pixelBytes(src.get(), 1));

    // An unpadded source into a padded owner: dst ends up unpadded, in a
    // pool block, and is destroyed without leaks or bad frees.
    Image packed(qxCreateImageE1(QIT_RGB, 5, 3, 0));
    fillPattern(packed.get(), 3);
    Image padded(qxCreateImage(QIT_RGB, 5, 3));
    // The packed 5x3 RGB source has pitch 15 = 5 * 3 with no padding. The padded destination
    // adopts alignment 1 and that pitch.
    EXPECT_EQ(qxiClone(packed.get(), padded.get()), padded.get());
    EXPECT_EQ(padded->alignBytes, 1u);
    EXPECT_EQ(padded->pitch, 15);
    EXPECT_EQ(pixelBytes(padded.get(), 3), pixelBytes(packed.get(), 3));
    Image packedCopy(qxiClone(packed.get(), nullptr));
    ASSERT_TRUE(packedCopy);
    EXPECT_EQ(packedCopy->alignBytes, 1u);
    EXPECT_EQ(pixelBytes(packedCopy.get(), 3), pixelBytes(packed.get(), 3));

    // Special types cannot be cloned into a new image.
    Image hsv(qxCreateImageE3(QIT_HSV, 2, 2));
    EXPECT_EQ(qxiClone(hsv.get(), nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

TEST(ImageCloneE1, ToNormalPadsAndOwns)
{
    Image packed(qxCreateImageE1(QIT_RGB, 5, 3, 0));
    fillPattern(packed.get(), 3);
    // toNormal 1 rounds the 15-byte rows up to a 16-byte pitch at 4-byte alignment.
    Image normal(qxiCloneE1(packed.get(), 1, nullptr));
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->alignBytes, 4u);
    EXPECT_EQ(normal->pitch, 16);
    EXPECT_EQ(normal->bVirtual, 0);
    EXPECT_EQ(pixelBytes(normal.get(), 3), pixelBytes(packed.get(), 3));

    // Into a view of another type: the view becomes an owning padded image.
    uint8_t buffer[8] = {}; // two padded rows of 4 bytes
    Image dst(qxCreateImageEx(QIT_GRAY, 2, 2, 1, buffer, 8));
    ASSERT_TRUE(dst);
    // The 2x2 gray view over 8 bytes becomes an owning, padded RGB image holding the 5x3 pixels.
    EXPECT_EQ(qxiCloneE1(packed.get(), 1, dst.get()), dst.get());
    EXPECT_EQ(dst->bVirtual, 0);
    EXPECT_EQ(dst->imageType, QIT_RGB);
    EXPECT_EQ(dst->alignBytes, 4u);
    EXPECT_EQ(pixelBytes(dst.get(), 3), pixelBytes(packed.get(), 3));

    // toNormal 0 is a plain clone.
    Image plain(qxiCloneE1(packed.get(), 0, nullptr));
    EXPECT_EQ(plain->alignBytes, 1u);
}

TEST(ImageDuplicate, AlwaysOwning)
{
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = static_cast<uint8_t>(i * 3);
    Image view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16));
    // Duplicating a view always allocates a new owning block.
    Image dup(qxiDuplicate(view.get(), nullptr));
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->bVirtual, 0);
    EXPECT_NE(dup->data.ptr, buffer);
    EXPECT_EQ(pixelBytes(dup.get(), 1), pixelBytes(view.get(), 1));

    // A view destination becomes an owner with a copy.
    uint8_t other[16] = {};
    Image dstView(qxCreateImageEx(QIT_GRAY, 4, 4, 1, other, 16));
    EXPECT_EQ(qxiDuplicate(view.get(), dstView.get()), dstView.get());
    EXPECT_EQ(dstView->bVirtual, 0);
    EXPECT_NE(dstView->data.ptr, other);
    EXPECT_EQ(pixelBytes(dstView.get(), 1), pixelBytes(view.get(), 1));

    // An unpadded source keeps its pixels in a duplicate.
    Image packed(qxCreateImageE1(QIT_RGB, 5, 3, 0));
    fillPattern(packed.get(), 3);
    Image packedDup(qxiDuplicate(packed.get(), nullptr));
    ASSERT_TRUE(packedDup);
    EXPECT_EQ(pixelBytes(packedDup.get(), 3), pixelBytes(packed.get(), 3));

    // Same type and byte size: the block is reused and reshaped.
    Image a(qxCreateImage(QIT_GRAY, 8, 2));
    // 8x2 and 4x4 gray both take 16 bytes (pitches 8 and 4). The block of b is kept and only its
    // shape changes to width 8.
    Image b(qxCreateImage(QIT_GRAY, 4, 4));
    fillPattern(a.get(), 1);
    uint8_t *block = b->data.ptr;
    EXPECT_EQ(qxiDuplicate(a.get(), b.get()), b.get());
    EXPECT_EQ(b->data.ptr, block);
    EXPECT_EQ(b->width, 8);
    EXPECT_EQ(pixelBytes(b.get(), 1), pixelBytes(a.get(), 1));
}

TEST(ImageCastToNormal, ViewsAndUnpaddedImages)
{
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = static_cast<uint8_t>(i + 100);
    Image view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16));
    // The view gets a block of its own holding the buffer's bytes, so byte 15 is 15 + 100 = 115.
    EXPECT_EQ(qxiCastToNormal(view.get()), 1);
    EXPECT_EQ(view->bVirtual, 0);
    EXPECT_NE(view->data.ptr, buffer);
    EXPECT_EQ(view->data.ptr[15], 115);

    Image packed(qxCreateImageE1(QIT_RGB, 5, 3, 0));
    fillPattern(packed.get(), 3);
    auto before = pixelBytes(packed.get(), 3);
    // 5x3 RGB: the pitch goes from 15 to 16, the size to 3 * 16 = 48, and the pixels stay the
    // same.
    EXPECT_EQ(qxiCastToNormal(packed.get()), 1);
    EXPECT_EQ(packed->alignBytes, 4u);
    EXPECT_EQ(packed->pitch, 16);
    EXPECT_EQ(packed->size, 48);
    EXPECT_EQ(pixelBytes(packed.get(), 3), before);

    Image owner(qxCreateImage(QIT_GRAY, 3, 3));
    uint8_t *block = owner->data.ptr;
    // An owner that is already padded keeps its block.
    EXPECT_EQ(qxiCastToNormal(owner.get()), 1);
    EXPECT_EQ(owner->data.ptr, block);
}

TEST(ImageResize, OwnersViewsAndRefusals)
{
    Image img(qxCreateImage(QIT_GRAY, 8, 2));
    uint8_t *block = img->data.ptr;
    EXPECT_EQ(qxiResize(img.get(), 4, 4), 1); // same byte count: block kept
    EXPECT_EQ(img->data.ptr, block);
    // Width 100 is already a multiple of 4, so the pitch is 100 and the size 100 * 50 = 5000
    // bytes.
    EXPECT_EQ(qxiSetSize(img.get(), 100, 50), 1);
    EXPECT_EQ(img->pitch, 100);
    EXPECT_EQ(img->size, 5000);
    std::memset(img->data.ptr, 1, 5000);
    // Zero width is refused with QX_ERR_BAD_SIZE.
    EXPECT_EQ(qxiResize(img.get(), 0, 3), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    // 2^30 by 2^30 fails with a negative error code, and the old 5000-byte image stays as it was.
    EXPECT_EQ(qxiResize(img.get(), 1 << 30, 1 << 30), 0);
    EXPECT_LT(qxGetLastError(), 0);
    EXPECT_EQ(img->size, 5000);

    uint8_t buffer[16];
    Image view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, buffer, 16));
    // Resizing a view to 9x9 drops its buffer pointer and sets pitch 12, which is 9 rounded up to
    // 4.
    EXPECT_EQ(qxiResize(view.get(), 9, 9), 1);
    EXPECT_EQ(view->data.ptr, nullptr);
    EXPECT_EQ(view->pitch, 12);

    Image hsv(qxCreateImageE3(QIT_HSV, 2, 2));
    // HSV images cannot be resized.
    EXPECT_EQ(qxiResize(hsv.get(), 3, 3), 0);

    Image packed(qxCreateImageE1(QIT_GRAY, 5, 3, 0));
    // The packed image, resized to 6 wide, gets alignment 4 and pitch 8.
    EXPECT_EQ(qxiResize(packed.get(), 6, 6), 1);
    EXPECT_EQ(packed->alignBytes, 4u);
    EXPECT_EQ(packed->pitch, 8);
}

// copy.cpp - clones, duplicates, normal form and resizing of images.
#include "pixo_internal.h"

#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

inline bool sameShape(const QxImage *a, const QxImage *b)
{
    return a->imageType == b->imageType && a->width == b->width && a->height == b->height;
}

// Copies every row's pixel bytes between two images of one type and size
// whose pitches may differ.
void copyRows(const QxImage *src, QxImage *dst)
{
    if (!src->data.ptr || !dst->data.ptr)
        return;
    int64_t rowBytes = std::min(src->pitch, dst->pitch);
    int32_t bpp = plainBytes(src->imageType);
    if (bpp > 0)
        rowBytes = std::min<int64_t>(rowBytes, static_cast<int64_t>(src->width) * bpp);
    for (int64_t y = 0; y < src->height; ++y)
        std::memcpy(dst->data.ptr + y * dst->pitch, src->data.ptr + y * src->pitch,
                    static_cast<size_t>(rowBytes));
}

// Byte copy of a whole block, never more than either side holds.
void copyBlock(const QxImage *src, QxImage *dst)
{
    if (src->data.ptr && dst->data.ptr)
        std::memcpy(dst->data.ptr, src->data.ptr,
                    static_cast<size_t>(std::min(src->size, dst->size)));
}

// dst gives back what it owns, takes over the whole source record and, for
// an owning source, gets a block of its own holding a copy of the pixels.
QxImage *takeOver(const QxImage *src, QxImage *dst)
{
    QxImage copy = *src;
    if (!src->bVirtual) {
        copy.pHeap = nullptr;
        copy.data.ptr = nullptr;
        if (!allocatePixels(&copy))
            return dst; // keep dst as it was rather than half-built
        copyBlock(src, &copy);
    }
    releasePixels(dst);
    *dst = copy;
    return dst;
}

QxImage *cloneUnpadded(const QxImage *src, QxImage *dst)
{
    if (!dst) {
        QxImage *img = qxCreateImageE1(src->imageType, src->width, src->height, src->bVirtual);
        if (!img)
            return nullptr;
        if (src->bVirtual)
            img->data.ptr = src->data.ptr;
        else
            copyBlock(src, img);
        return img;
    }
    if (sameShape(src, dst) && (dst->bVirtual != 0) == (src->bVirtual != 0) &&
        dst->alignBytes == 1 && (src->bVirtual || dst->size == src->size)) {
        if (src->bVirtual)
            dst->data.ptr = src->data.ptr;
        else
            copyBlock(src, dst);
        return dst;
    }
    if (dst->alignBytes != 1 && dst->alignBytes != 4)
        return dst;
    return takeOver(src, dst);
}

// The owning, padded copy of a view or an unpadded image into dst.
QxImage *copyToNormal(const QxImage *src, QxImage *dst)
{
    if (!isPlainType(src->imageType) || !isPlainType(dst->imageType))
        return dst;
    if ((dst->bVirtual || dst->alignBytes == 1) && !qxiCastToNormal(dst))
        return dst;
    // The resize lays the rows out for the source's type and gives dst a
    // new block whenever the byte size changes.
    int32_t oldType = dst->imageType;
    dst->imageType = src->imageType;
    if (!qxiResize(dst, src->width, src->height)) {
        dst->imageType = oldType;
        return dst;
    }
    if (src->alignBytes == 1 || src->pitch != dst->pitch)
        copyRows(src, dst);
    else
        copyBlock(src, dst);
    return dst;
}

} // namespace

extern "C" {

QX_API QxImage *qxiClone(const QxImage *src, QxImage *dst) noexcept
{
    if (!src || src == dst)
        return dst;
    if (src->alignBytes == 1)
        return cloneUnpadded(src, dst);
    if (!dst)
        return qxCreateImageEx(src->imageType, src->width, src->height, src->bVirtual ? 1 : 0,
                               src->data.ptr, static_cast<uint64_t>(src->size));
    // Same type, size, ownership and layout: share or copy in place.
    if (sameShape(src, dst) && (dst->bVirtual != 0) == (src->bVirtual != 0) &&
        dst->alignBytes == src->alignBytes && (src->bVirtual || dst->size == src->size)) {
        if (dst->bVirtual)
            dst->data.ptr = src->data.ptr;
        else
            copyBlock(src, dst);
    } else {
        takeOver(src, dst);
    }
    dst->imageType = src->imageType;
    dst->originType = src->originType;
    dst->alignBytes = src->alignBytes;
    return dst;
}

QX_API QxImage *qxiCloneE1(const QxImage *src, int32_t toNormal, QxImage *dst) noexcept
{
    if (!src)
        return dst;
    if (!toNormal || (!src->bVirtual && src->alignBytes != 1))
        return qxiClone(src, dst);
    if (dst)
        return dst == src ? dst : copyToNormal(src, dst);
    QxImage *img = qxCreateImage(src->imageType, src->width, src->height);
    if (!img)
        return nullptr;
    if (src->size == img->size && src->pitch == img->pitch)
        copyBlock(src, img);
    else
        copyRows(src, img);
    return img;
}

QX_API QxImage *qxiDuplicate(const QxImage *src, QxImage *dst) noexcept
{
    if (!src || src == dst)
        return dst;
    if (!dst) {
        QxImage *img = qxCreateImageEx(src->imageType, src->width, src->height, 0, src->data.ptr,
                                       static_cast<uint64_t>(src->size));
        // An unpadded source has another byte size: copy it row by row
        // rather than hand back uninitialised pixels.
        if (img && src->size != img->size)
            copyRows(src, img);
        return img;
    }
    // dst keeps its block only when it is of the same kind (heap or pool)
    // that the source's layout implies.
    bool reuse = !dst->bVirtual && dst->imageType == src->imageType && dst->size == src->size &&
                 dst->alignBytes == src->alignBytes;
    if (!reuse) {
        if (src->size <= 0)
            return dst;
        QxImage copy = *src;
        copy.bVirtual = 0;
        if (!qxMallocMatrixHeap(asMatrix(&copy), src->size))
            return dst;
        releasePixels(dst);
        *dst = copy;
    } else {
        dst->width = src->width;
        dst->height = src->height;
        dst->pitch = src->pitch;
        dst->reserved = src->reserved;
        dst->originType = src->originType;
        dst->alignBytes = src->alignBytes;
    }
    if (src->data.ptr) {
        if (src->dataType == dst->dataType)
            qxmCopy(asMatrix(src), asMatrix(dst), nullptr);
        else
            copyBlock(src, dst); // types without an element code (HSV, EXT)
    }
    return dst;
}

QX_API int32_t qxiCastToNormal(QxImage *image) noexcept
{
    if (!image)
        return 0;
    if (!image->bVirtual && image->alignBytes != 1)
        return 1;
    if (image->bVirtual) {
        if (image->size <= 0)
            return 0;
        QxImage owned = *image;
        owned.bVirtual = 0;
        if (!qxMallocMatrixHeap(asMatrix(&owned), image->size))
            return 0;
        copyBlock(image, &owned);
        owned.alignBytes = 4;
        *image = owned;
        return 1;
    }
    QxImage padded{};
    if (describeImage(&padded, image->imageType, image->width, image->height, 4, 0) != 0)
        return 0;
    if (!qxMallocMatrixHeap(asMatrix(&padded), padded.size))
        return 0;
    copyRows(image, &padded);
    padded.reserved = image->reserved;
    releasePixels(image);
    *image = padded;
    return 1;
}

QX_API int32_t qxiResize(QxImage *image, int32_t width, int32_t height) noexcept
{
    clearError();
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, 0);
    if (image->bVirtual) {
        QxImage view{};
        int32_t err =
            describeImage(&view, image->imageType, width, height, 4, image->bVirtual, image->pitch);
        if (err)
            return fail(err, 0);
        view.reserved = image->reserved;
        *image = view;
        return 1;
    }
    if (!isPlainType(image->imageType))
        return 0;
    QxImage resized{};
    if (int32_t err = describeImage(&resized, image->imageType, width, height, 4, 0))
        return fail(err, 0);
    if (resized.size != image->size || image->alignBytes != 4) {
        if (!allocatePixels(&resized))
            return fail(QX_ERR_NO_MEMORY, 0);
        releasePixels(image);
        image->pHeap = resized.pHeap;
        image->data.ptr = resized.data.ptr;
        image->size = resized.size;
        image->alignBytes = 4;
    }
    image->width = width;
    image->height = height;
    image->pitch = resized.pitch;
    image->dataType = resized.dataType;
    return 1;
}

QX_API int32_t qxiSetSize(QxImage *image, int32_t width, int32_t height) noexcept
{
    return qxiResize(image, width, height);
}

QX_API void qxiClear(QxImage *image) noexcept
{
    if (image && image->data.ptr)
        std::memset(image->data.ptr, 0,
                    static_cast<size_t>(std::min<int64_t>(
                        image->size, static_cast<int64_t>(image->height) * image->pitch)));
}

} // extern "C"

// common.cpp - source checks and destinations shared by every function of
// the library.
#include "morfo_internal.h"

#include <qx/pixo.h>

#include "qx_image.h"
#include "qx_rows.h"

#include <cstring>

namespace qx::morfo {

namespace {

// First and one-past-last byte of an image's rows.
void span(const QxImage *img, const uint8_t **begin, const uint8_t **end) noexcept
{
    *begin = img->data.ptr;
    *end = img->data.ptr + static_cast<int64_t>(img->height - 1) * img->pitch +
           static_cast<int64_t>(img->width) * pixelBytes(img->imageType);
}

// Rows that fit the block and, for 16-bit pixels, start on even addresses.
bool rowsUsable(const QxImage *img, int32_t bytes) noexcept
{
    // Besides fitting the block, 16-bit pixels need an even pitch and an even base address, so
    // that every row starts on a 2-byte boundary.
    return rowsFit(img, bytes) &&
           (bytes == 1 ||
            (img->pitch % 2 == 0 && reinterpret_cast<uintptr_t>(img->data.ptr) % 2 == 0));
}

// True only when the two images' byte spans intersect; a null image or null data counts as no
// overlap.
bool overlaps(const QxImage *a, const QxImage *b) noexcept
{
    if (!a || !b || !a->data.ptr || !b->data.ptr)
        return false;
    const uint8_t *a0, *a1, *b0, *b1;
    span(a, &a0, &a1);
    span(b, &b0, &b1);
    // The spans are half-open, so touching spans do not overlap: a at [100, 200) and b at [200,
    // 300) give 200 < 200, which is false.
    return a0 < b1 && b0 < a1;
}

Plane planeOf(const QxImage *img) noexcept
{
    return Plane{img->data.ptr, img->pitch, img->width, img->height};
}

bool fits(const QxImage *img, int32_t type, int32_t width, int32_t height) noexcept
{
    return img->imageType == type && img->width == width && img->height == height &&
           rowsUsable(img, pixelBytes(type));
}

} // namespace

// The checks run in order: null gives BAD_ARGUMENT, a wrong kind or pixel type gives BAD_TYPE, and
// unusable rows give BAD_SIZE.
int32_t sourcePlane(const QxImage *src, int32_t typeA, int32_t typeB, Plane *out) noexcept
{
    if (!src)
        return QX_ERR_BAD_ARGUMENT;
    if (src->objKind != QX_KIND_IMAGE || (src->imageType != typeA && src->imageType != typeB))
        return QX_ERR_BAD_TYPE;
    if (!rowsUsable(src, pixelBytes(src->imageType)))
        return QX_ERR_BAD_SIZE;
    *out = planeOf(src);
    return QX_ERR_NONE;
}

int32_t Target::prepare(const QxImage *src, QxImage *dst, int32_t type, int32_t width,
                        int32_t height) noexcept
{
    dst_ = dst;
    if (dst && dst->objKind != QX_KIND_IMAGE)
        return QX_ERR_BAD_ARGUMENT;
    if (dst && dst->bVirtual && !fits(dst, type, width, height))
        return QX_ERR_BAD_ARGUMENT;
    // Results go straight into dst only when it already has the type and size and shares no bytes
    // with src; otherwise a fresh image is written and finish hands it over.
    if (dst && fits(dst, type, width, height) && !overlaps(src, dst)) {
        plane_ = planeOf(dst);
        return QX_ERR_NONE;
    }
    fresh_ = qxCreateImage(type, width, height);
    if (!fresh_) {
        const int32_t code = qxGetLastError();
        // A negative last error is passed on as it is; anything else is reported as no memory.
        return code < 0 ? code : QX_ERR_NO_MEMORY;
    }
    plane_ = planeOf(fresh_);
    return QX_ERR_NONE;
}

QxImage *Target::finish() noexcept
{
    // fresh_ is cleared first, so the destructor cannot destroy an image that has been returned or
    // adopted.
    QxImage *fresh = fresh_;
    fresh_ = nullptr;
    if (!fresh)
        return dst_;
    if (!dst_)
        return fresh;
    if (fits(dst_, fresh->imageType, fresh->width, fresh->height)) {
        // A destination of the right shape keeps its own block and layout.
        for (int32_t y = 0; y < fresh->height; ++y)
            std::memcpy(rowAt(dst_, y), rowAt(fresh, y),
                        static_cast<size_t>(fresh->width) * pixelBytes(fresh->imageType));
        qxDestroyImage(fresh);
        return dst_;
    }
    // An owning destination of another shape takes the new block.
    releasePixels(dst_);
    // The struct copy would overwrite dst_'s reserved field, so it is saved and put back.
    const int32_t reserved = dst_->reserved;
    *dst_ = *fresh;
    dst_->reserved = reserved;
    // fresh is emptied before it is destroyed, because dst_ now holds its block.
    fresh->bVirtual = 1;
    fresh->pHeap = nullptr;
    fresh->data.ptr = nullptr;
    qxDestroyImage(fresh);
    return dst_;
}

Target::~Target()
{
    // A fresh image that finish never handed over is destroyed here.
    qxDestroyImage(fresh_);
}

} // namespace qx::morfo

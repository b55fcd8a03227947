// retype.cpp - checks of pixel blocks, retyping of owned images and the
// destinations of conversions.
#include "convert_internal.h"

#include <cstdint>

using namespace qx;

namespace {

// Heap blocks belong to padded ordinary images; every other layout lives in
// a plain pool block.  A block can only be handed on between the same kind.
bool usesHeap(int32_t type, uint32_t align)
{
    return align == 4 && isOrdinaryType(type);
}

int32_t bytesOfType(int32_t type)
{
    return isFloatType(type) ? 12 : plainBytes(type);
}

} // namespace

namespace qx {

bool pixelsUsable(const QxImage *img, int32_t bpp) noexcept
{
    if (!rowsFit(img, bpp))
        return false;
    // Float pixels are read and written as floats: rows must stay aligned.
    bool floats = bpp == 12;
    uintptr_t bits =
        reinterpret_cast<uintptr_t>(img->data.ptr) | static_cast<uintptr_t>(img->pitch);
    return !floats || (bits & 3) == 0;
}

bool usableAs(const QxImage *img, int32_t type) noexcept
{
    return img && img->imageType == type && pixelsUsable(img, bytesOfType(type));
}

int32_t reshapeOwned(QxImage *img, int32_t type, int32_t width, int32_t height,
                     bool *fresh) noexcept
{
    QxImage next{};
    if (int32_t err = describeImage(&next, type, width, height, 4, 0))
        return err;
    bool keep = img->data.ptr && img->size == next.size &&
                (img->pHeap != nullptr) == usesHeap(type, 4) &&
                usesHeap(img->imageType, img->alignBytes) == usesHeap(type, 4);
    if (keep) {
        next.pHeap = img->pHeap;
        next.data.ptr = img->data.ptr;
    } else {
        if (!allocatePixels(&next))
            return QX_ERR_NO_MEMORY;
        releasePixels(img);
    }
    next.reserved = img->reserved;
    *img = next;
    *fresh = !keep;
    return QX_ERR_NONE;
}

QxImage *ordinaryTarget(QxImage *dst, int32_t type, int32_t width, int32_t height,
                        bool *fresh) noexcept
{
    *fresh = true;
    if (!dst)
        return qxCreateImage(type, width, height);
    if (dst->bVirtual) {
        *fresh = false;
        bool fits = usableAs(dst, type) && dst->width == width && dst->height == height;
        return fits ? dst : nullptr;
    }
    if (int32_t err = reshapeOwned(dst, type, width, height, fresh))
        return fail(err, static_cast<QxImage *>(nullptr));
    return dst;
}

QxImage *sizedTarget(QxImage *dst, int32_t type, int32_t width, int32_t height) noexcept
{
    if (!dst)
        return isFloatType(type) ? qxCreateImageE3(type, width, height)
                                 : qxCreateImage(type, width, height);
    bool fits = dst->imageType == type && dst->width >= width && dst->height >= height &&
                usableAs(dst, type);
    return fits ? dst : nullptr;
}

} // namespace qx

// query.cpp - image getters.
#include "pixo_internal.h"

using namespace qx;

extern "C" {

QX_API void *qxiGetData(const QxImage *image) noexcept
{
    return image ? image->data.ptr : nullptr;
}

// Like every getter here, a null image gives 0 rather than an error code.
QX_API int32_t qxiGetWidth(const QxImage *image) noexcept
{
    return image ? image->width : 0;
}

QX_API int32_t qxiGetHeight(const QxImage *image) noexcept
{
    return image ? image->height : 0;
}

QX_API int32_t qxiGetPitch(const QxImage *image) noexcept
{
    return image ? image->pitch : 0;
}

QX_API int64_t qxiGetSize(const QxImage *image) noexcept
{
    return image ? image->size : 0;
}

QX_API int32_t qxiGetAlignBytes(const QxImage *image) noexcept
{
    return image ? static_cast<int32_t>(image->alignBytes) : 0;
}

QX_API int32_t qxiIsVirtual(const QxImage *image) noexcept
{
    return image ? image->bVirtual : 0;
}

QX_API int32_t qxiGetType(const QxImage *image) noexcept
{
    return image ? image->imageType : 0;
}

QX_API int32_t qxiGetImageType(const QxImage *image) noexcept
{
    return qxiGetType(image);
}

QX_API int32_t qxiGetDepth(const QxImage *image) noexcept
{
    if (!image)
        return 0;
    // plainBytes is -1 for the float and other non-plain types, so the depth is -1 for them. For
    // example, RGB gives 3 * 8 = 24 and GRAY16 gives 16.
    int32_t bpp = plainBytes(image->imageType);
    if (bpp < 0)
        return -1;
    // A binary image keeps a byte per pixel but reports a depth of 1 bit.
    return image->imageType == QIT_BIN ? 1 : bpp * 8;
}

QX_API int32_t qxiGetChannels(const QxImage *image) noexcept
{
    // GRAY16 is tested first because ordinaryBytes would give -1 for it, though it has a single
    // channel.
    if (image && image->imageType == QIT_GRAY16)
        return 1;
    return image ? ordinaryBytes(image->imageType) : 0;
}

QX_API int32_t qxiBytesPerPixel(const QxImage *image) noexcept
{
    // Float types give -1 here, not their 12 bytes.
    return image ? plainBytes(image->imageType) : 0;
}

QX_API int32_t qxiIsDimSame(const QxImage *image1, const QxImage *image2) noexcept
{
    if (!image1 || !image2)
        return 0;
    // Pitch, alignment and ownership are not compared, so a view and a padded copy can match.
    return image1->imageType == image2->imageType && image1->width == image2->width &&
           image1->height == image2->height;
}

QX_API void qxiSetOriginType(QxImage * /*image*/, int32_t /*originType*/) noexcept
{
    // Rows always run from the top; the origin type stays 0.
}

} // extern "C"

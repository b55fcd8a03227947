// separation.cpp - the four CMYK separations of a colour image as gray
// images of percentages, and their merge back into a colour image.
//
// Destinations follow the image library's rule: a given dest is retyped
// and resized, a null one gives a new image, and dest comes back untouched
// whenever the inputs do not fit.  The image library's calls would clear
// or set the thread's last error; this library leaves it as it was.
#include "halvo_internal.h"

#include "qx_image.h"
#include "qx_internal.h"
#include "qx_rows.h"

#include "qx_wide.h"
#include <qx/pixo.h>

using namespace qx;
using namespace qx::halvo;

namespace {

// True when img is an owning or view image of the given type and size
// whose rows lie inside its block.
bool fits(const QxImage *img, int32_t type, int32_t width, int32_t height)
{
    return img->imageType == type && img->width == width && img->height == height &&
           rowsFit(img, ordinaryPixelBytes(type));
}

// dest made ready for a width x height result: a new image of newType for
// a null dest; a view only when it already has one of the two accepted
// types and that size; otherwise retyped to newType (unless it has the
// other accepted type) and resized.  Null when it cannot be made ready.
QxImage *readyDest(QxImage *dest, int32_t newType, int32_t alsoType, int32_t width, int32_t height)
{
    KeepLastError keep;
    if (!dest)
        return qxCreateImage(newType, width, height);
    const bool accepted = dest->imageType == newType || dest->imageType == alsoType;
    if (dest->bVirtual)
        return accepted && fits(dest, dest->imageType, width, height) ? dest : nullptr;
    if (!accepted && !qxiCast(dest, newType))
        return nullptr;
    if ((dest->width != width || dest->height != height) && !qxiResize(dest, width, height))
        return nullptr;
    return fits(dest, dest->imageType, width, height) ? dest : nullptr;
}

using Pick = uint8_t Cmyk::*;

// The ink is a template argument, so each separation computes only its own.
template <Pick pick> QxImage *separate(const QxImage *image, QxImage *dest)
{
    QX_PRECONDITION(image);
    if (!image || (image->imageType != QIT_RGB && image->imageType != QIT_RGBA) || dest == image)
        return dest;
    const int32_t bpp = ordinaryPixelBytes(image->imageType);
    if (!rowsFit(image, bpp))
        return dest;
    QxImage *out = readyDest(dest, QIT_GRAY, QIT_GRAY, image->width, image->height);
    if (!out)
        return dest;
    for (int64_t y = 0; y < image->height; ++y) {
        const uint8_t *s = rowAt(image, y);
        uint8_t *d = rowAt(out, y);
        for (int64_t x = 0; x < image->width; ++x, s += bpp)
            d[x] = rgbToCmyk(s[2], s[1], s[0]).*pick;
    }
    return out;
}

bool isSeparation(const QxImage *img, const QxImage *cyan)
{
    return img && fits(img, QIT_GRAY, cyan->width, cyan->height);
}

} // namespace

extern "C" {

QX_API QxImage *qxGetCyanChannel(const QxImage *image, QxImage *dest) noexcept
{
    if (qx::refuse16(image, dest))
        return dest;
    return separate<&Cmyk::c>(image, dest);
}

QX_API QxImage *qxGetMagentaChannel(const QxImage *image, QxImage *dest) noexcept
{
    if (qx::refuse16(image, dest))
        return dest;
    return separate<&Cmyk::m>(image, dest);
}

QX_API QxImage *qxGetYellowChannel(const QxImage *image, QxImage *dest) noexcept
{
    if (qx::refuse16(image, dest))
        return dest;
    return separate<&Cmyk::y>(image, dest);
}

QX_API QxImage *qxGetBlackChannel(const QxImage *image, QxImage *dest) noexcept
{
    if (qx::refuse16(image, dest))
        return dest;
    return separate<&Cmyk::k>(image, dest);
}

// Every separation advances by its own pitch, so separations of one size
// but different row padding merge correctly.
QX_API QxImage *qxCmykMergeRgb(const QxImage *cyan, const QxImage *magenta, const QxImage *yellow,
                               const QxImage *black, QxImage *dest) noexcept
{
    if (qx::refuse16(cyan, magenta, yellow, black, dest))
        return dest;
    QX_PRECONDITION(cyan && magenta && yellow && black);
    if (!cyan || !isSeparation(cyan, cyan) || !isSeparation(magenta, cyan) ||
        !isSeparation(yellow, cyan) || !isSeparation(black, cyan))
        return dest;
    if (dest == cyan || dest == magenta || dest == yellow || dest == black)
        return dest;
    QxImage *out = readyDest(dest, QIT_RGB, QIT_RGBA, cyan->width, cyan->height);
    if (!out)
        return dest;
    const int32_t bpp = ordinaryPixelBytes(out->imageType);
    for (int64_t y = 0; y < cyan->height; ++y) {
        const uint8_t *c = rowAt(cyan, y), *m = rowAt(magenta, y);
        const uint8_t *ye = rowAt(yellow, y), *k = rowAt(black, y);
        uint8_t *d = rowAt(out, y);
        for (int64_t x = 0; x < cyan->width; ++x, d += bpp) {
            const __qx_rgb_ rgb = cmykToRgb(c[x], m[x], ye[x], k[x]);
            d[0] = rgb.b;
            d[1] = rgb.g;
            d[2] = rgb.r;
        }
    }
    return out;
}

} // extern "C"

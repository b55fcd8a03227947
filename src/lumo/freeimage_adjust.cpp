// freeimage_adjust.cpp - brightness, contrast, gamma and tone curves of
// RGB images through FreeImage.
//
// The pixels are copied into a 24-bit FreeImage bitmap, adjusted there and
// copied back.  The copies go row by row, each row at its own pitch on
// both sides, so an image whose rows are not padded as FreeImage pads them
// (unpadded images, views of other buffers) is handled as well as a padded
// one; row order does not matter to these per-pixel operations.
#include <qx/lumo.h>

#include "qx_image.h"
#include "qx_internal.h"
#include "qx_rows.h"

#include <FreeImage.h>

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Runs op on a FreeImage copy of an RGB image's pixels and copies the
// result back when op succeeds; any other image is left alone.
template <typename Op> void throughFreeImage(QxImage *image, Op op)
{
    if (image->imageType != QIT_RGB || !qx::rowsFit(image, 3))
        return;
    FIBITMAP *bitmap = FreeImage_Allocate(image->width, image->height, 24, 0, 0, 0);
    if (!bitmap)
        return;
    const size_t rowBytes = static_cast<size_t>(image->width) * 3;
    for (int32_t y = 0; y < image->height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap, y), qx::rowAt(image, y), rowBytes);
    if (op(bitmap))
        for (int32_t y = 0; y < image->height; ++y)
            std::memcpy(qx::rowAt(image, y), FreeImage_GetScanLine(bitmap, y), rowBytes);
    FreeImage_Unload(bitmap);
}

// The amount clamped to [-100, 100]; false for NaN, which FreeImage would
// turn into undefined table entries.
bool clampAmount(double *amount)
{
    if (std::isnan(*amount))
        return false;
    *amount = std::clamp(*amount, -100.0, 100.0);
    return true;
}

// The FreeImage colour channel of a curve channel code.
FREE_IMAGE_COLOR_CHANNEL curveChannel(int32_t channel)
{
    switch (channel) {
    case 1: return FICC_BLUE;
    case 2: return FICC_GREEN;
    case 4: return FICC_RED;
    case 8: return FICC_ALPHA;
    default: return FICC_RGB;
    }
}

} // namespace

extern "C" {

QX_API void qxAdjustBright(QxImage *image, double percentage) noexcept
{
    if (qx::refuse16(image))
        return;
    QX_PRECONDITION(image);
    if (image && clampAmount(&percentage))
        throughFreeImage(image,
                         [=](FIBITMAP *b) { return FreeImage_AdjustBrightness(b, percentage); });
}

QX_API void qxAdjustContrast(QxImage *image, double percentage) noexcept
{
    if (qx::refuse16(image))
        return;
    QX_PRECONDITION(image);
    if (image && clampAmount(&percentage))
        throughFreeImage(image,
                         [=](FIBITMAP *b) { return FreeImage_AdjustContrast(b, percentage); });
}

QX_API void qxAdjustGamma(QxImage *image, double gamma) noexcept
{
    if (qx::refuse16(image))
        return;
    QX_PRECONDITION(image);
    if (image && clampAmount(&gamma))
        throughFreeImage(image, [=](FIBITMAP *b) { return FreeImage_AdjustGamma(b, gamma); });
}

QX_API void qxAdjustCurve(QxImage *image, const uint8_t *pLut, int32_t channel) noexcept
{
    if (qx::refuse16(image))
        return;
    QX_PRECONDITION(image && pLut);
    if (!image || !pLut)
        return;
    // FreeImage only reads the table.
    BYTE *lut = const_cast<BYTE *>(pLut);
    throughFreeImage(
        image, [=](FIBITMAP *b) { return FreeImage_AdjustCurve(b, lut, curveChannel(channel)); });
}

} // extern "C"

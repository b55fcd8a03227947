// convert_internal.h - what the conversion, channel and flood sources share:
// checks that an image's block really holds its pixels, retyping of owned
// images, destinations of conversions, and the per-row pixel kernels.
#ifndef QX_PIXO_CONVERT_INTERNAL_H
#define QX_PIXO_CONVERT_INTERNAL_H

#include "pixo_internal.h"

#include <cstddef>
#include <cstdint>

namespace qx {

// ---- checks ---------------------------------------------------------------

// True when the image has pixels and its block holds height rows of
// width * bpp bytes at its pitch.  Every conversion checks its inputs and
// outputs with this before it touches a byte.
bool pixelsUsable(const QxImage *img, int32_t bpp) noexcept;

// The image is of the given type and pixelsUsable for that type's layout.
bool usableAs(const QxImage *img, int32_t type) noexcept;

// ---- retyping -----------------------------------------------------------------

// Gives an owning image a new type and size with padded rows (alignment 4).
// The block is kept when it is a heap block of the right byte size; else a
// new one is taken before the old one is given back, so a failure leaves the
// image as it was.  Returns QX_ERR_NONE or the error code; *fresh tells
// whether the block was replaced (its bytes are then uninitialised).
int32_t reshapeOwned(QxImage *img, int32_t type, int32_t width, int32_t height,
                     bool *fresh) noexcept;

// The image an ordinary-type result is written into: a new image for a null
// dst, an owning dst retyped and resized, a view only when it already has
// the type, the size and usable pixels (resizing a view would empty it).
// Null when refused; *fresh as for reshapeOwned (true for a new image).
QxImage *ordinaryTarget(QxImage *dst, int32_t type, int32_t width, int32_t height,
                        bool *fresh) noexcept;

// The image a colour-space result is written into: a new image of the type
// (qxCreateImageE3 for the float types, qxCreateImage otherwise) for a null
// dst; a given dst only when it is of the type, at least width x height and
// has usable pixels.  Such a dst is not resized: the result fills its
// top-left width x height pixels.
QxImage *sizedTarget(QxImage *dst, int32_t type, int32_t width, int32_t height) noexcept;

// Hands an owning image a new block of another type and the same size,
// filled row by row by conv(srcRow, dstRow, width) from the old block, which
// is then given back.  The result has padded rows.  QX_ERR_NONE, or an error
// code with the image unchanged.
template <class Conv> int32_t convertInPlace(QxImage *img, int32_t type, Conv conv) noexcept
{
    QxImage fresh{};
    if (int32_t err = describeImage(&fresh, type, img->width, img->height, 4, 0))
        return err;
    if (!allocatePixels(&fresh))
        return QX_ERR_NO_MEMORY;
    for (int64_t y = 0; y < img->height; ++y)
        conv(rowAt(img, y), rowAt(&fresh, y), static_cast<int64_t>(img->width));
    fresh.reserved = img->reserved;
    releasePixels(img);
    *img = fresh;
    return QX_ERR_NONE;
}

// Runs conv(srcRow, dstRow, width) over every row of two images.
template <class Conv>
void convertRows(const QxImage *src, QxImage *dst, int32_t width, int32_t height,
                 Conv conv) noexcept
{
    for (int64_t y = 0; y < height; ++y)
        conv(rowAt(src, y), rowAt(dst, y), static_cast<int64_t>(width));
}

// ---- saturating float to byte ------------------------------------------------

// Truncates toward zero and saturates to 0..255; NaN gives 0.
inline uint8_t saturateByte(float v) noexcept
{
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    return static_cast<uint8_t>(v);
}

// ---- row kernels (kernels.cpp) ---------------------------------------------------
// Each converts n pixels of one row.  Source and destination do not overlap,
// except that the byte maps (mapEqual, mapNonZero) may run in place.

void rgbToGrayWeighted(const uint8_t *src, uint8_t *dst, int64_t n) noexcept; // rule 0
void rgbToGrayMax(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
void rgbToGrayMin(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
void rgbToGrayMean(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
void rgbToBinary(const uint8_t *src, uint8_t *dst, int64_t n) noexcept; // all 255 -> 1
void binaryToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept; // 1 -> 255 x 3
void grayToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
void rgbaToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
void rgbToRgba(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t alpha) noexcept;
// dst = src == match ? hit : 0, byte by byte (gray / binary conversions).
void mapEqual(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t match, uint8_t hit) noexcept;
// dst = src != 0 ? hit : 0, byte by byte.
void mapNonZero(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t hit) noexcept;
// dst[i] = src[i * stride + index]
void extractChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                    int64_t n) noexcept;
// dst[i * stride + index] = src[i]
void insertChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                   int64_t n) noexcept;
// RGBA pixels from three gray rows and an alpha row; a binary alpha row
// gives 255 where it is non-zero.
void mergeRgba(const uint8_t *r, const uint8_t *g, const uint8_t *b, const uint8_t *a,
               bool binaryAlpha, uint8_t *dst, int64_t n) noexcept;
// RGBA pixels from RGB pixels and an alpha row (binary alpha as above).
void mergeRgbAlpha(const uint8_t *rgb, const uint8_t *a, bool binaryAlpha, uint8_t *dst,
                   int64_t n) noexcept;
// Three-float pixels H, S, V and Y, Cb, Cr from blue-first RGB bytes.
// stream lets the output bypass the caches (for outputs far larger than
// them); a conversion that streamed calls finishStreaming once at its end.
void rgbToHsv(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;
void rgbToYCbCr(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;
void finishStreaming() noexcept;
// Whether a float output of that many bytes is worth streaming.
inline bool worthStreaming(int64_t outputBytes) noexcept
{
    return outputBytes >= (int64_t{32} << 20);
}

} // namespace qx

#endif // QX_PIXO_CONVERT_INTERNAL_H

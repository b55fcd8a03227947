// channels.cpp - single channels of RGB and RGBA images as gray images, and
// RGB / RGBA images merged from gray channels.
#include "convert_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

// Byte index of each channel within a blue-first pixel.
constexpr int32_t kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

// Every refusal returns dst untouched, so a caller's null stays null and a given image keeps its
// contents.
QxImage *getChannel(const QxImage *src, int32_t index, QxImage *dst)
{
    // The source cannot also be the gray result written from it.
    if (!src || src == dst)
        return dst;
    int32_t type = src->imageType;
    if (type != QIT_RGB && type != QIT_RGBA)
        return dst;
    // Only RGBA has a fourth byte to read alpha from.
    if (index == kAlpha && type != QIT_RGBA)
        return dst;
    if (!usableAs(src, type))
        return dst;
    bool fresh;
    QxImage *out = ordinaryTarget(dst, QIT_GRAY, src->width, src->height, &fresh);
    if (!out)
        return dst;
    // The stride is the source's bytes per pixel, so one extractor serves both RGB and RGBA
    // sources.
    int32_t stride = ordinaryBytes(type);
    convertRows(src, out, src->width, src->height,
                [stride, index](const uint8_t *s, uint8_t *d, int64_t n) {
                    extractChannel(s, stride, index, d, n);
                });
    return out;
}

bool isGrayUsable(const QxImage *img)
{
    return usableAs(img, QIT_GRAY);
}

// An alpha source: gray, or binary (set pixels become opaque).
bool isAlphaUsable(const QxImage *img)
{
    return usableAs(img, QIT_GRAY) || usableAs(img, QIT_BIN);
}

bool sameSize(const QxImage *a, const QxImage *b)
{
    return a->width == b->width && a->height == b->height;
}

// Zeroes the pixel block of a result whose block is new, so that bytes no
// input supplies are defined.
void clearIfFresh(QxImage *img, bool fresh)
{
    if (fresh)
        std::memset(img->data.ptr, 0, static_cast<size_t>(img->size));
}

} // namespace

extern "C" {

QX_API QxImage *qxiGetRedChannel(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    return getChannel(src, kRed, dst);
}

QX_API QxImage *qxiGetGreenChannel(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    return getChannel(src, kGreen, dst);
}

QX_API QxImage *qxiGetBlueChannel(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    return getChannel(src, kBlue, dst);
}

QX_API QxImage *qxiGetAlphaChannel(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    return getChannel(src, kAlpha, dst);
}

QX_API QxImage *qxiMergeRGB(const QxImage *red, const QxImage *green, const QxImage *blue,
                            QxImage *dst) noexcept
{
    if (qx::refuse16(red, green, blue, dst))
        return dst;
    // Ordered blue, green, red so that each position is also the channel's byte offset handed to
    // insertChannel.
    const QxImage *channels[3] = {blue, green, red}; // by byte index
    int32_t width = 0, height = 0;
    // The result takes the largest width and height among the given channels: red 100x50, green
    // 80x60 and no blue give 100x60.
    for (const QxImage *c : channels) {
        if (c) {
            width = std::max(width, c->width);
            height = std::max(height, c->height);
        }
    }
    if (width <= 0 || height <= 0)
        return dst;
    // A given dst is not cast; it must already be RGB.
    if (dst && dst->imageType != QIT_RGB)
        return dst;
    bool fresh;
    QxImage *out = ordinaryTarget(dst, QIT_RGB, width, height, &fresh);
    if (!out)
        return dst;
    // On a fresh result, bytes no channel covers (a missing channel, or the area beyond a smaller
    // one) read 0; on a given dst they keep their old values.
    clearIfFresh(out, fresh);
    for (int32_t index = 0; index < 3; ++index) {
        const QxImage *c = channels[index];
        // Channels that are not usable gray images are skipped rather than failing the merge; each
        // usable one fills only its own width and height from the top-left corner.
        if (!isGrayUsable(c) || c == out)
            continue;
        convertRows(c, out, c->width, c->height, [index](const uint8_t *s, uint8_t *d, int64_t n) {
            insertChannel(s, 3, index, d, n);
        });
    }
    return out;
}

QX_API QxImage *qxiMergeRGBA(const QxImage *red, const QxImage *green, const QxImage *blue,
                             const QxImage *alpha, QxImage *dst) noexcept
{
    if (qx::refuse16(red, green, blue, alpha, dst))
        return dst;
    // Unlike qxiMergeRGB, all four inputs are required and must share one size, so every output
    // byte is written and no clearing is needed.
    if (!isGrayUsable(red) || !isGrayUsable(green) || !isGrayUsable(blue) || !isAlphaUsable(alpha))
        return dst;
    if (!sameSize(red, green) || !sameSize(red, blue) || !sameSize(red, alpha))
        return dst;
    if (dst && dst->imageType != QIT_RGBA)
        return dst;
    bool fresh;
    QxImage *out = ordinaryTarget(dst, QIT_RGBA, red->width, red->height, &fresh);
    if (!out)
        return dst;
    // A binary alpha image is read differently by mergeRgba, so its type is passed along.
    bool binaryAlpha = alpha->imageType == QIT_BIN;
    for (int64_t y = 0; y < red->height; ++y)
        mergeRgba(rowAt(red, y), rowAt(green, y), rowAt(blue, y), rowAt(alpha, y), binaryAlpha,
                  rowAt(out, y), red->width);
    return out;
}

QX_API QxImage *qxiMergeRGBAEx(const QxImage *rgb, const QxImage *alpha, QxImage *dst) noexcept
{
    if (qx::refuse16(rgb, alpha, dst))
        return dst;
    // The colour comes from one RGB image and the alpha from a gray or binary image of the same
    // size.
    if (!usableAs(rgb, QIT_RGB) || !isAlphaUsable(alpha) || !sameSize(rgb, alpha))
        return dst;
    if (dst && dst->imageType != QIT_RGBA)
        return dst;
    bool fresh;
    QxImage *out = ordinaryTarget(dst, QIT_RGBA, rgb->width, rgb->height, &fresh);
    if (!out)
        return dst;
    bool binaryAlpha = alpha->imageType == QIT_BIN;
    for (int64_t y = 0; y < rgb->height; ++y)
        mergeRgbAlpha(rowAt(rgb, y), rowAt(alpha, y), binaryAlpha, rowAt(out, y), rgb->width);
    return out;
}

} // extern "C"

// colourspace.cpp - RGB to and from the float colour spaces HSV and YCbCr,
// their single channels and their merges from gray channels.
#include "convert_internal.h"

#include "qx_wide.h"
#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace qx;

namespace {

inline float *floatRow(const QxImage *img, int64_t y)
{
    return reinterpret_cast<float *>(rowAt(img, y));
}

bool sameSize(const QxImage *a, const QxImage *b)
{
    return a->width == b->width && a->height == b->height;
}

// One float-pixel row to blue-first RGB bytes.
void hsvRowToRgb(const float *src, uint8_t *dst, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        float h = src[3 * i], s = src[3 * i + 1], v = src[3 * i + 2];
        float sector = h / 60.0f;
        float whole = std::floor(sector);
        if (!(whole >= 0.0f && whole <= 5.0f))
            continue; // hue outside 0 to below 360 (or NaN): not written
        float f = sector - whole;
        float p = v * (1.0f - s), q = v * (1.0f - f * s), t = v * (1.0f - (1.0f - f) * s);
        float r, g, b;
        switch (static_cast<int>(whole)) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
        dst[3 * i] = saturateByte(b * 255.0f);
        dst[3 * i + 1] = saturateByte(g * 255.0f);
        dst[3 * i + 2] = saturateByte(r * 255.0f);
    }
}

void yccRowToRgb(const float *src, uint8_t *dst, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        float y = src[3 * i], cb = src[3 * i + 1] - 128.0f, cr = src[3 * i + 2] - 128.0f;
        dst[3 * i] = saturateByte(y + 1.772f * cb);
        dst[3 * i + 1] = saturateByte(y - 0.34414f * cb - 0.71414f * cr);
        dst[3 * i + 2] = saturateByte(y + 1.402f * cr);
    }
}

// The gray destination of a float channel getter: a given dst must already
// be large enough, is cast to gray and must be usable as gray then.
QxImage *channelTarget(const QxImage *src, QxImage *dst)
{
    if (!dst)
        return qxCreateImage(QIT_GRAY, src->width, src->height);
    if (dst == src || dst->width < src->width || dst->height < src->height)
        return nullptr;
    // Casting a view would only leave it without pixels: it must be gray.
    if (dst->bVirtual && dst->imageType != QIT_GRAY)
        return nullptr;
    if (dst->imageType != QIT_GRAY && !qxiCast(dst, QIT_GRAY))
        return nullptr;
    return usableAs(dst, QIT_GRAY) ? dst : nullptr;
}

// One channel of a float image as bytes: value * scale, saturated.
QxImage *floatChannel(const QxImage *src, int32_t type, int32_t which, float scale, QxImage *dst)
{
    if (!usableAs(src, type) || which < 0 || which > 2)
        return dst;
    QxImage *out = channelTarget(src, dst);
    if (!out)
        return dst;
    for (int64_t y = 0; y < src->height; ++y) {
        const float *s = floatRow(src, y) + which;
        uint8_t *d = rowAt(out, y);
        for (int64_t x = 0; x < src->width; ++x)
            d[x] = saturateByte(s[3 * x] * scale);
    }
    return out;
}

// Three gray images of one size into a float image: channel c of a pixel
// is byte * scale[c].
QxImage *mergeFloat(const QxImage *a, const QxImage *b, const QxImage *c, int32_t type,
                    const float scale[3], bool divide, QxImage *dst)
{
    if (!usableAs(a, QIT_GRAY) || !usableAs(b, QIT_GRAY) || !usableAs(c, QIT_GRAY) ||
        !sameSize(a, b) || !sameSize(a, c))
        return dst;
    QxImage *out = sizedTarget(dst, type, a->width, a->height);
    if (!out)
        return dst;
    const QxImage *planes[3] = {a, b, c};
    for (int64_t y = 0; y < a->height; ++y) {
        float *d = floatRow(out, y);
        for (int k = 0; k < 3; ++k) {
            const uint8_t *s = rowAt(planes[k], y);
            for (int64_t x = 0; x < a->width; ++x) {
                float v = static_cast<float>(s[x]);
                d[3 * x + k] = divide ? v / scale[k] : v * scale[k];
            }
        }
    }
    return out;
}

} // namespace

extern "C" {

QX_API QxImage *qxiConvertRgbToHsv(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    if (!usableAs(src, QIT_RGB))
        return dst;
    QxImage *out = sizedTarget(dst, QIT_HSV, src->width, src->height);
    if (!out)
        return dst;
    // Plain stores even for outputs far larger than the caches: with the
    // formulas' arithmetic in between, non-temporal stores were measured
    // slower here (the plain stores' write-back overlaps the arithmetic).
    for (int64_t y = 0; y < src->height; ++y)
        rgbToHsv(rowAt(src, y), floatRow(out, y), src->width, false);
    return out;
}

QX_API QxImage *qxiConvertHsvToRgb(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    if (!usableAs(src, QIT_HSV))
        return dst;
    QxImage *out = sizedTarget(dst, QIT_RGB, src->width, src->height);
    if (!out)
        return dst;
    if (!dst) // pixels with a hue out of range are not written: define them
        std::memset(out->data.ptr, 0, static_cast<size_t>(out->size));
    for (int64_t y = 0; y < src->height; ++y)
        hsvRowToRgb(floatRow(src, y), rowAt(out, y), src->width);
    return out;
}

QX_API QxImage *qxiGetHsvChannel(const QxImage *src, int32_t which, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    static constexpr float kScale[3] = {0.5f, 255.0f, 255.0f};
    if (which < 0 || which > 2)
        return dst;
    return floatChannel(src, QIT_HSV, which, kScale[which], dst);
}

QX_API QxImage *qxiMergeHSV(const QxImage *hue, const QxImage *saturation, const QxImage *value,
                            QxImage *dst) noexcept
{
    if (qx::refuse16(hue, saturation, value, dst))
        return dst;
    // Hue bytes are half degrees; saturation and value are divided by 255.
    static constexpr float kHue[3] = {0.5f, 255.0f, 255.0f};
    QxImage *out = mergeFloat(hue, saturation, value, QIT_HSV, kHue, true, dst);
    return out;
}

QX_API QxImage *qxiConvertRgbToYCbCr(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    if (!usableAs(src, QIT_RGB)) // read as 3-byte pixels: nothing else fits
        return dst;
    QxImage *out = sizedTarget(dst, QIT_YCBCR, src->width, src->height);
    if (!out)
        return dst;
    const bool stream = worthStreaming(static_cast<int64_t>(src->height) * src->width * 12);
    for (int64_t y = 0; y < src->height; ++y)
        rgbToYCbCr(rowAt(src, y), floatRow(out, y), src->width, stream);
    if (stream)
        finishStreaming();
    return out;
}

QX_API QxImage *qxiConvertYCbCrToRgb(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    if (!usableAs(src, QIT_YCBCR))
        return dst;
    QxImage *out = sizedTarget(dst, QIT_RGB, src->width, src->height);
    if (!out)
        return dst;
    for (int64_t y = 0; y < src->height; ++y)
        yccRowToRgb(floatRow(src, y), rowAt(out, y), src->width);
    return out;
}

QX_API QxImage *qxiGetYCbCrChannel(const QxImage *src, int32_t which, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return dst;
    return floatChannel(src, QIT_YCBCR, which, 1.0f, dst);
}

QX_API QxImage *qxiMergeYCbCr(QxImage *y, QxImage *cb, QxImage *cr, QxImage *dst) noexcept
{
    if (qx::refuse16(y, cb, cr, dst))
        return dst;
    for (QxImage *plane : {y, cb, cr})
        if (plane && plane->imageType == QIT_BIN)
            qxiCast(plane, QIT_GRAY);
    static constexpr float kOne[3] = {1.0f, 1.0f, 1.0f};
    return mergeFloat(y, cb, cr, QIT_YCBCR, kOne, false, dst);
}

QX_API QxImage *qxiConvertRgbToYuv(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return nullptr;
    return nullptr;
}

QX_API QxImage *qxiConvertYuvToRgb(const QxImage *src, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return nullptr;
    return nullptr;
}

} // extern "C"

// alpha.cpp - RGBA to RGB (blended onto a background or onto black) and
// RGB to RGBA (one alpha, or a transparent key colour).
#include "convert_internal.h"
#include "qx_pool.h"

#include "qx_wide.h"
#include <cstring>

using namespace qx;

namespace {

struct Background {
    uint8_t b, g, r;
};

// The low byte is blue, then green, then red, matching the blue-first pixel order: 0x00FF8000
// gives red 0xFF, green 0x80 and blue 0x00.
Background splitColour(uint32_t colour)
{
    return {static_cast<uint8_t>(colour & 0xff), static_cast<uint8_t>((colour >> 8) & 0xff),
            static_cast<uint8_t>((colour >> 16) & 0xff)};
}

// One channel mixed with the background by x = A / 255, truncated.
inline uint8_t mix(uint8_t colour, uint8_t back, float x)
{
    // For A = 128, x is about 0.502, so a colour of 200 over a background of 100 gives about
    // 200*0.502 + 100*0.498 = 150.2 before saturateByte.
    float v = static_cast<float>(colour) * x + static_cast<float>(back) * (1.0f - x);
    return saturateByte(v);
}

void blendRow(const uint8_t *src, uint8_t *dst, int64_t n, Background bg, bool blend)
{
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t *s = src + 4 * i;
        uint8_t *d = dst + 3 * i;
        uint8_t a = s[3];
        // Fully opaque pixels keep their colour; without blending any non-zero alpha does too, so
        // only fully transparent pixels take the background.
        if (a == 255 || (!blend && a != 0)) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        } else if (a == 0) {
            d[0] = bg.b;
            d[1] = bg.g;
            d[2] = bg.r;
        } else {
            float x = static_cast<float>(a) / 255.0f;
            d[0] = mix(s[0], bg.b, x);
            d[1] = mix(s[1], bg.g, x);
            d[2] = mix(s[2], bg.r, x);
        }
    }
}

void premultiplyRow(const uint8_t *src, uint8_t *dst, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        // Equal to blending onto black: with alpha 128, a channel of 200 becomes about 100.4
        // before saturateByte.
        float x = static_cast<float>(src[4 * i + 3]) / 255.0f;
        for (int c = 0; c < 3; ++c)
            dst[3 * i + c] = saturateByte(static_cast<float>(src[4 * i + c]) * x);
    }
}

// Marks (1) the pixels of the key colour; returns how many there are.
int64_t markKey(const QxImage *img, uint32_t key, uint8_t *mark)
{
    const int64_t w = img->width;
    int64_t count = 0;
    for (int64_t y = 0; y < img->height; ++y) {
        const uint8_t *s = rowAt(img, y);
        uint8_t *m = mark + y * w;
        for (int64_t x = 0; x < w; ++x) {
            // The pixel is packed as 0xFFRRGGBB with an opaque top byte, so a key matches only
            // when its own top byte is 0xFF; 0xFF00FF00 marks pure green pixels.
            uint32_t c =
                0xff000000u | uint32_t{s[3 * x + 2]} << 16 | uint32_t{s[3 * x + 1]} << 8 | s[3 * x];
            m[x] = c == key;
            count += m[x];
        }
    }
    return count;
}

// Keeps in mark only the key pixels 4-connected to the border through key
// pixels: a flood from every marked border pixel turns the reached ones to
// 2, then 2 becomes 1 and the rest 0.  stack holds up to count positions.
void keepBorderConnected(uint8_t *mark, int64_t w, int64_t h, int64_t *stack)
{
    int64_t top = 0;
    auto push = [&](int64_t i) {
        // A pixel turns to 2 when pushed and is never pushed again, so the stack holds at most one
        // entry per key pixel, even though corner pixels are offered twice by the border loops.
        if (mark[i] == 1) {
            mark[i] = 2;
            stack[top++] = i;
        }
    };
    for (int64_t x = 0; x < w; ++x) {
        push(x);
        push((h - 1) * w + x);
    }
    for (int64_t y = 0; y < h; ++y) {
        push(y * w);
        push(y * w + w - 1);
    }
    while (top > 0) {
        int64_t i = stack[--top];
        // Positions are row-major indices, split back into column and row so that neighbours are
        // taken only inside the image.
        int64_t x = i % w, y = i / w;
        if (x > 0)
            push(i - 1);
        if (x + 1 < w)
            push(i + 1);
        if (y > 0)
            push(i - w);
        if (y + 1 < h)
            push(i + w);
    }
    for (int64_t i = 0; i < w * h; ++i)
        mark[i] = mark[i] == 2;
}

} // namespace

extern "C" {

QX_API int32_t qxiCvt32To24(QxImage *image, uint32_t background, int32_t blend) noexcept
{
    if (qx::refuse16(image))
        return 0;
    clearError();
    if (!image || image->bVirtual || !usableAs(image, QIT_RGBA))
        return 0;
    Background bg = splitColour(background);
    auto rows = [bg, blend](const uint8_t *s, uint8_t *d, int64_t n) {
        blendRow(s, d, n, bg, blend != 0);
    };
    // Converts in place to RGB; the result is 1 only when convertInPlace reports no error.
    return convertInPlace(image, QIT_RGB, rows) == QX_ERR_NONE;
}

QX_API int32_t qxiCvt32To24Ex(const QxImage *src, QxImage *dst, uint32_t background,
                              int32_t blend) noexcept
{
    if (qx::refuse16(src, dst))
        return 0;
    clearError();
    if (!usableAs(src, QIT_RGBA) || !usableAs(dst, QIT_RGB) || src->width != dst->width ||
        src->height != dst->height)
        return 0;
    Background bg = splitColour(background);
    convertRows(src, dst, src->width, src->height,
                [bg, blend](const uint8_t *s, uint8_t *d, int64_t n) {
                    blendRow(s, d, n, bg, blend != 0);
                });
    return 1;
}

QX_API int32_t qxiCvt32To24E1(QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    clearError();
    if (!image || image->bVirtual || !usableAs(image, QIT_RGBA))
        return 0;
    // Drops alpha by multiplying each channel by A / 255, which matches blending onto black.
    return convertInPlace(image, QIT_RGB, premultiplyRow) == QX_ERR_NONE;
}

QX_API int32_t qxiCvt24To32(QxImage *image, uint8_t alpha) noexcept
{
    clearError();
    // Wrong type and unusable pixels are told apart by the code passed to fail.
    if (!image || image->imageType != QIT_RGB)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (image->bVirtual || !pixelsUsable(image, 3))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    auto rows = [alpha](const uint8_t *s, uint8_t *d, int64_t n) { rgbToRgba(s, d, n, alpha); };
    if (int32_t err = convertInPlace(image, QIT_RGBA, rows))
        return fail(err, 0);
    return 1;
}

QX_API int32_t qxiCvt24To32Ex(const QxImage *src, QxImage *dst, uint8_t alpha) noexcept
{
    clearError();
    if (!src || !dst || src->imageType != QIT_RGB || dst->imageType != QIT_RGBA)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (src->width != dst->width || src->height != dst->height)
        return fail(QX_ERR_MISMATCH, 0);
    if (!pixelsUsable(src, 3) || !pixelsUsable(dst, 4))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    convertRows(src, dst, src->width, src->height,
                [alpha](const uint8_t *s, uint8_t *d, int64_t n) { rgbToRgba(s, d, n, alpha); });
    return 1;
}

QX_API int32_t qxiCvt24To32E1(QxImage *image, uint32_t keyColour, int32_t borderOnly) noexcept
{
    clearError();
    if (!image || image->imageType != QIT_RGB)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (image->bVirtual || !pixelsUsable(image, 3))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const int64_t w = image->width, h = image->height;
    PoolArray<uint8_t> mark(w * h);
    if (!mark)
        return fail(QX_ERR_NO_MEMORY, 0);
    // Marks are taken from the RGB pixels before the conversion below rewrites the image in place.
    int64_t keyCount = markKey(image, keyColour, mark.get());
    // With borderOnly, key pixels enclosed by other colours stay opaque; with no key pixels at all
    // there is nothing to flood.
    if (borderOnly && keyCount > 0) {
        PoolArray<int64_t> stack(keyCount);
        if (!stack)
            return fail(QX_ERR_NO_MEMORY, 0);
        keepBorderConnected(mark.get(), w, h, stack.get());
    }
    int64_t y = 0;
    const uint8_t *m = mark.get();
    // y counts calls, so the right row of marks is used only if each call is one row and rows come
    // from top to bottom.
    auto rows = [&y, m, w](const uint8_t *s, uint8_t *d, int64_t n) {
        const uint8_t *key = m + y++ * w;
        rgbToRgba(s, d, n, 255);
        for (int64_t x = 0; x < n; ++x)
            d[4 * x + 3] = key[x] ? 0 : 255;
    };
    if (int32_t err = convertInPlace(image, QIT_RGBA, rows))
        return fail(err, 0);
    return 1;
}

} // extern "C"

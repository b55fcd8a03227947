// pixstats.cpp - small numeric helpers for the image libraries: the Otsu
// threshold, gray value and shading of a colour, pyramid scales, depth and
// pitch of an image, integer and real powers.
#include "geon_internal.h"
#include "qx_pool.h"

#include <qx/heapo.h>

using namespace qx::geo;

namespace {

// Otsu's between-class variance walk over a probability histogram, in
// single precision; the first strict maximum wins.
int32_t otsuLevel(const float *p, int32_t maxValue)
{
    // 64-bit indices: maxValue may be INT32_MAX itself.
    float muT = 0;
    for (int64_t i = 0; i <= maxValue; ++i)
        muT += static_cast<float>(i) * p[i];
    float omega = 0, mu = 0, best = 0;
    int32_t level = 0;
    for (int64_t k = 0; k <= maxValue; ++k) {
        omega += p[k];
        mu += static_cast<float>(k) * p[k];
        // With one class empty (omega at 0 or 1) the variance between the
        // classes is 0; rounding must not turn that into an infinite score.
        float den = omega * (1 - omega);
        if (!(den > 0))
            continue;
        float num = muT * omega - mu;
        float score = num * num / den;
        if (score > best) { // not-a-number never wins
            best = score;
            level = static_cast<int32_t>(k);
        }
    }
    return level;
}

// Channel c moved toward 255 (brighter) or 0 by the fraction t in [0, 1].
uint8_t shade(uint8_t c, float t, bool brighter)
{
    float v = static_cast<float>(c) * (1 - t);
    if (brighter)
        v += 255.0f * t;
    return static_cast<uint8_t>(truncI(v));
}

float clampFraction(float t)
{
    if (!(t >= 0)) // below 0, or not a number
        return 0;
    return t > 1 ? 1 : t;
}

__qx_rgb_ shadeRgb(const __qx_rgb_ *colour, float t, bool brighter)
{
    if (!colour)
        return {0, 0, 0};
    t = clampFraction(t);
    return {shade(colour->r, t, brighter), shade(colour->g, t, brighter),
            shade(colour->b, t, brighter)};
}

int32_t shadePacked(int32_t colour, float t, bool brighter)
{
    auto u = static_cast<uint32_t>(colour);
    __qx_rgb_ c{static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                static_cast<uint8_t>(u)};
    __qx_rgb_ s = shadeRgb(&c, t, brighter);
    uint32_t out = 0xFF000000u | (uint32_t{s.r} << 16) | (uint32_t{s.g} << 8) | s.b;
    return static_cast<int32_t>(out);
}

// 2^level in single precision for level >= 0: exact powers of two up to
// 2^127, then infinity.
float powerOfTwo(int64_t level)
{
    float v = 1;
    for (int64_t i = 0; i < level && v != HUGE_VALF; ++i)
        v *= 2;
    return v;
}

} // namespace

extern "C" {

QX_API int32_t qxCalcOtsu(int32_t maxValue, const uint32_t *values, int32_t count) noexcept
{
    if (!values || count < 1 || maxValue < 0)
        return 0;
    uint32_t top = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] > static_cast<uint32_t>(maxValue))
            return 0;
        top = values[i] > top ? values[i] : top;
    }
    // The histogram ends at the largest value present: above it every bin
    // is empty, so the walk's sums, and with them its scores, stay exactly
    // those at that value, and a score only wins when strictly greater.
    // The level is the same as over maxValue + 1 bins, without a table of
    // gigabytes for a large maxValue.
    qx::PoolArray<float> hist(int64_t{top} + 1);
    if (!hist)
        return 0;
    for (int64_t i = 0; i <= top; ++i)
        hist[i] = 0;
    for (int32_t i = 0; i < count; ++i)
        hist[values[i]] += 1;
    for (int64_t i = 0; i <= top; ++i)
        hist[i] /= static_cast<float>(count);
    return otsuLevel(hist.get(), static_cast<int32_t>(top));
}

QX_API int32_t qxCalcGray(int32_t colour, int32_t mode) noexcept
{
    auto u = static_cast<uint32_t>(colour);
    uint32_t r = (u >> 16) & 0xFF, g = (u >> 8) & 0xFF, b = u & 0xFF;
    if (mode == 1) {
        uint32_t m = r > g ? r : g;
        return static_cast<int32_t>(m > b ? m : b);
    }
    return static_cast<int32_t>((r * 19595 + g * 38469 + b * 7472) >> 16);
}

QX_API __qx_rgb_ qxGetBrighterPixel(const __qx_rgb_ *colour, float t) noexcept
{
    return shadeRgb(colour, t, true);
}

QX_API int32_t qxGetBrighterPixelE1(int32_t colour, float t) noexcept
{
    return shadePacked(colour, t, true);
}

QX_API __qx_rgb_ qxGetDarkerPixel(const __qx_rgb_ *colour, float t) noexcept
{
    return shadeRgb(colour, t, false);
}

QX_API int32_t qxGetDarkerPixelE1(int32_t colour, float t) noexcept
{
    return shadePacked(colour, t, false);
}

QX_API int32_t qxGetMipUpScale(int32_t level) noexcept
{
    // 2^31 and beyond do not fit: they saturate rather than wrap to a
    // negative or zero scale.
    if (level >= 31)
        return INT32_MAX;
    int32_t v = 1;
    for (int32_t i = 0; i < level; ++i)
        v *= 2;
    return v;
}

QX_API float qxGetMipDownScale(int32_t level) noexcept
{
    return 1.0f / powerOfTwo(level);
}

QX_API float qxGetMipScale(int32_t level, int32_t invert) noexcept
{
    int64_t l = invert ? -int64_t{level} : int64_t{level};
    if (l == 0)
        return 1.0f;
    return l > 0 ? powerOfTwo(l) : 1.0f / powerOfTwo(-l);
}

QX_API int32_t qxCalcDepth(int32_t imageType) noexcept
{
    switch (imageType) {
    case QIT_BIN:
    case QIT_GRAY:
    case QIT_RGB:
    case QIT_RGBA: return imageType;
    default: return -1;
    }
}

QX_API int32_t qxCalcPitch(int32_t width, int32_t bitsPerPixel) noexcept
{
    int64_t pitch = (int64_t{width} * bitsPerPixel + 31) / 32 * 4;
    if (pitch > INT32_MAX || pitch < INT32_MIN)
        return 0;
    return static_cast<int32_t>(pitch);
}

QX_API double qxPower(double x, int32_t n) noexcept
{
    if (n < 0)
        return x;
    double v = 1;
    int32_t i = 0;
    // Repeated multiplication.  Once the product is 0, infinite or not a
    // number, or x is 1 or -1, the remaining steps can only flip the sign,
    // so they are settled at once instead of looping up to 2^31 times.
    for (; i < n; ++i) {
        if (v == 0 || std::isinf(v) || std::isnan(v) || x == 1 || x == -1)
            break;
        v *= x;
    }
    int32_t left = n - i;
    if (std::signbit(x) && (left & 1))
        v = -v;
    return v;
}

QX_API int32_t qxPowerE1(int32_t x, int32_t n) noexcept
{
    if (n < 0)
        return x;
    // Multiplication modulo 2^32 is associative, so squaring gives exactly
    // the wrapped result of n repeated multiplications.
    uint32_t base = static_cast<uint32_t>(x), v = 1;
    for (auto e = static_cast<uint32_t>(n); e; e >>= 1) {
        if (e & 1)
            v *= base;
        base *= base;
    }
    return static_cast<int32_t>(v);
}

} // extern "C"

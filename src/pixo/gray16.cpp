// gray16.cpp - 16-bit gray images to and from 8-bit gray: by a shift, by a
// window of levels, and by the image's own range.
//
//   qxiConvert16To8, qxiConvert16To8Window, qxiConvert16To8Range,
//   qxiConvert8To16, qxiGetRange16
//
// The shifts run 16 pixels per SSE2 step, the window 16 or 32 per vector
// step (gray16_rows.cpp), all at memory speed.
#include "convert_internal.h"
#include "gray16_rows.h"

#include <emmintrin.h>

#include <cstring>

using namespace qx;

namespace {

const uint16_t *row16(const QxImage *img, int64_t y) noexcept
{
    return reinterpret_cast<const uint16_t *>(rowAt(img, y));
}

// The result image of a conversion from a `from` source to a `to` image:
// null (error set) when the source or the destination does not fit.
QxImage *targetOf(const QxImage *src, int32_t from, int32_t to, QxImage *dst) noexcept
{
    if (!src)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    if (src->imageType != from)
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    if (!usableAs(src, from))
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    if (dst == src)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    bool fresh;
    QxImage *out = ordinaryTarget(dst, to, src->width, src->height, &fresh);
    if (!out && qxGetLastError() == QX_ERR_NONE)
        qxeSetLastError(QX_ERR_MISMATCH); // a view of another type or size
    return out;
}

// v >> shift, held at 255, for one row.
void shiftRow(const uint16_t *s, uint8_t *d, int64_t n, int shift) noexcept
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128i top = _mm_set1_epi16(255);
    int64_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i a = _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x)), count);
        __m128i b =
            _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x + 8)), count);
        // min(v, 255) for unsigned 16-bit lanes: v - max(v - 255, 0).
        a = _mm_sub_epi16(a, _mm_subs_epu16(a, top));
        b = _mm_sub_epi16(b, _mm_subs_epu16(b, top));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), _mm_packus_epi16(a, b));
    }
    for (; x < n; ++x) {
        const unsigned v = static_cast<unsigned>(s[x]) >> shift;
        d[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

// v << shift for one row.
void widenRow(const uint8_t *s, uint16_t *d, int64_t n, int shift) noexcept
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128i zero = _mm_setzero_si128();
    int64_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x),
                         _mm_sll_epi16(_mm_unpacklo_epi8(v, zero), count));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x + 8),
                         _mm_sll_epi16(_mm_unpackhi_epi8(v, zero), count));
    }
    for (; x < n; ++x)
        d[x] = static_cast<uint16_t>(s[x] << shift);
}

// The window low..high through the row loop of the running processor.
void windowInto(const QxImage *src, QxImage *out, uint32_t low, uint32_t high) noexcept
{
    const gray16::Window w = gray16::makeWindow(low, high);
    const gray16::WindowRow row = gray16::windowRow();
    for (int64_t y = 0; y < src->height; ++y)
        row(row16(src, y), rowAt(out, y), src->width, w);
}

// Smallest and largest level of a usable 16-bit image.
void rangeOf(const QxImage *src, uint32_t *low, uint32_t *high) noexcept
{
    const gray16::RangeRow row = gray16::rangeRow();
    *low = 65535;
    *high = 0;
    for (int64_t y = 0; y < src->height; ++y)
        row(row16(src, y), src->width, low, high);
}

} // namespace

extern "C" {

QX_API QxImage *qxiConvert16To8(const QxImage *src, int32_t shift, QxImage *dst) noexcept
{
    clearError();
    if (shift < 0 || shift > 8)
        return fail(QX_ERR_OUT_OF_RANGE, static_cast<QxImage *>(nullptr));
    QxImage *out = targetOf(src, QIT_GRAY16, QIT_GRAY, dst);
    if (!out)
        return nullptr;
    for (int64_t y = 0; y < src->height; ++y)
        shiftRow(row16(src, y), rowAt(out, y), src->width, shift);
    return out;
}

QX_API QxImage *qxiConvert16To8Window(const QxImage *src, int32_t low, int32_t high,
                                      QxImage *dst) noexcept
{
    clearError();
    if (low < 0 || high > 65535 || low >= high)
        return fail(QX_ERR_OUT_OF_RANGE, static_cast<QxImage *>(nullptr));
    QxImage *out = targetOf(src, QIT_GRAY16, QIT_GRAY, dst);
    if (!out)
        return nullptr;
    windowInto(src, out, static_cast<uint32_t>(low), static_cast<uint32_t>(high));
    return out;
}

QX_API QxImage *qxiConvert16To8Range(const QxImage *src, QxImage *dst) noexcept
{
    clearError();
    QxImage *out = targetOf(src, QIT_GRAY16, QIT_GRAY, dst);
    if (!out)
        return nullptr;
    uint32_t low, high;
    rangeOf(src, &low, &high);
    if (low == high) { // a flat image: every pixel at the window's low end
        for (int64_t y = 0; y < src->height; ++y)
            std::memset(rowAt(out, y), 0, static_cast<size_t>(src->width));
        return out;
    }
    windowInto(src, out, low, high);
    return out;
}

QX_API QxImage *qxiConvert8To16(const QxImage *src, int32_t shift, QxImage *dst) noexcept
{
    clearError();
    if (!src)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    if (shift < 0 || shift > 8)
        return fail(QX_ERR_OUT_OF_RANGE, static_cast<QxImage *>(nullptr));
    QxImage *out = targetOf(src, QIT_GRAY, QIT_GRAY16, dst);
    if (!out)
        return nullptr;
    for (int64_t y = 0; y < src->height; ++y)
        widenRow(rowAt(src, y), reinterpret_cast<uint16_t *>(rowAt(out, y)), src->width, shift);
    return out;
}

QX_API int32_t qxiGetRange16(const QxImage *src, int32_t *low, int32_t *high) noexcept
{
    clearError();
    if (!src || !low || !high)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (src->imageType != QIT_GRAY16)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (!usableAs(src, QIT_GRAY16))
        return fail(QX_ERR_BAD_SIZE, 0);
    uint32_t l, h;
    rangeOf(src, &l, &h);
    *low = static_cast<int32_t>(l);
    *high = static_cast<int32_t>(h);
    return 1;
}

} // extern "C"

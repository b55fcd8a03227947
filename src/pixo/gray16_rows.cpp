// gray16_rows.cpp - the window conversion's row loop, 16 levels per SSE2
// step and 32 per AVX2 step.
//
// Each level is worked out in single-precision floats, which is exact
// here: t is held to 0 .. span, so the numerator 255 t + span / 2 stays
// below 2^24 and so does every product of the quotient (at most 255) with
// span.  The quotient from the reciprocal is at most one off; the
// remainder numerator - quotient * span, also exact, says which way, and
// one step each way puts it right.
#include "gray16_rows.h"

#include "qx_cpu.h"

#include <immintrin.h>

namespace qx::gray16 {

namespace {

void windowRowSse2(const uint16_t *s, uint8_t *d, int64_t n, const Window &w)
{
    const __m128i low = _mm_set1_epi16(static_cast<short>(w.low));
    const __m128i span = _mm_set1_epi16(static_cast<short>(w.span));
    const __m128i zero = _mm_setzero_si128();
    const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(static_cast<float>(w.half));
    const __m128 spanF = _mm_set1_ps(static_cast<float>(w.span)), inv = _mm_set1_ps(w.inverse);
    const __m128 zeroF = _mm_setzero_ps();
    auto quotient = [&](__m128i t32) {
        const __m128 num = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(t32), k255), half);
        __m128i q = _mm_cvttps_epi32(_mm_mul_ps(num, inv));
        const __m128 rem = _mm_sub_ps(num, _mm_mul_ps(_mm_cvtepi32_ps(q), spanF));
        q = _mm_sub_epi32(q, _mm_castps_si128(_mm_cmpge_ps(rem, spanF)));
        return _mm_add_epi32(q, _mm_castps_si128(_mm_cmplt_ps(rem, zeroF)));
    };
    auto eight = [&](const uint16_t *p) {
        __m128i t = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), low);
        t = _mm_sub_epi16(t, _mm_subs_epu16(t, span)); // min(t, span)
        return _mm_packs_epi32(quotient(_mm_unpacklo_epi16(t, zero)),
                               quotient(_mm_unpackhi_epi16(t, zero)));
    };
    int64_t x = 0;
    for (; x + 16 <= n; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x),
                         _mm_packus_epi16(eight(s + x), eight(s + x + 8)));
    for (; x < n; ++x)
        d[x] = windowLevel(s[x], w);
}

// The AVX2 form reaches the quotient in fewer steps.  The level t goes
// into the low half of a float's mantissa whose exponent makes it 2^23 + t
// (one unpack, no conversion); a fused multiply-add and an add take it to
// the exact numerator.  A second one adds 2^23 to the quotient, which leaves it
// rounded to the nearest integer in the low mantissa bits: never too low,
// at most one too high, which the exact remainder corrects.
__attribute__((target("avx2,fma"))) void windowRowAvx2Impl(const uint16_t *s, uint8_t *d, int64_t n,
                                                           const Window &w)
{
    const __m256i low = _mm256_set1_epi16(static_cast<short>(w.low));
    const __m256i span = _mm256_set1_epi16(static_cast<short>(w.span));
    const __m256i exponent = _mm256_set1_epi16(0x4B00); // the high half of 2^23
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const float two23 = 8388608.0f;
    const __m256 k255 = _mm256_set1_ps(255.0f);
    const __m256 offset = _mm256_set1_ps(-255.0f * two23); // 255 times 2^23, exactly
    const __m256 half = _mm256_set1_ps(static_cast<float>(w.half));
    const __m256 spanF = _mm256_set1_ps(static_cast<float>(w.span));
    const __m256 inv = _mm256_set1_ps(w.inverse), magic = _mm256_set1_ps(two23);
    const __m256 zero = _mm256_setzero_ps();
    auto quotient = [&](__m256i tBits) __attribute__((target("avx2,fma")))
    {
        // 255 (2^23 + t) - 255 2^23 is exact in the fused step, and so
        // is adding half: the numerator stays below 2^24.
        const __m256 num =
            _mm256_add_ps(_mm256_fmadd_ps(_mm256_castsi256_ps(tBits), k255, offset), half);
        const __m256 q = _mm256_fmadd_ps(num, inv, magic);
        const __m256 rem = _mm256_fnmadd_ps(_mm256_sub_ps(q, magic), spanF, num);
        const __m256i down = _mm256_castps_si256(_mm256_cmp_ps(rem, zero, _CMP_LT_OQ));
        return _mm256_and_si256(_mm256_add_epi32(_mm256_castps_si256(q), down), byte);
    };
    // Unpacking to 32 bits and packing back both work within 128-bit
    // halves, so the 16 levels come back in their order.
    auto sixteen = [&](const uint16_t *p) __attribute__((target("avx2,fma")))
    {
        const __m256i t = _mm256_min_epu16(
            _mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), low), span);
        return _mm256_packs_epi32(quotient(_mm256_unpacklo_epi16(t, exponent)),
                                  quotient(_mm256_unpackhi_epi16(t, exponent)));
    };
    int64_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i bytes = _mm256_packus_epi16(sixteen(s + x), sixteen(s + x + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x),
                            _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    if (x < n)
        windowRowSse2(s + x, d + x, n - x, w);
}

// Smallest and largest of a row, folded into *low and *high.
__attribute__((target("avx2"))) void rangeRowAvx2(const uint16_t *s, int64_t n, uint32_t *low,
                                                  uint32_t *high)
{
    __m256i lo0 = _mm256_set1_epi16(-1), lo1 = lo0, hi0 = _mm256_setzero_si256(), hi1 = hi0;
    int64_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x + 16));
        lo0 = _mm256_min_epu16(lo0, a);
        hi0 = _mm256_max_epu16(hi0, a);
        lo1 = _mm256_min_epu16(lo1, b);
        hi1 = _mm256_max_epu16(hi1, b);
    }
    alignas(32) uint16_t l[16], h[16];
    _mm256_store_si256(reinterpret_cast<__m256i *>(l), _mm256_min_epu16(lo0, lo1));
    _mm256_store_si256(reinterpret_cast<__m256i *>(h), _mm256_max_epu16(hi0, hi1));
    uint32_t a = *low, b = *high;
    for (int i = 0; i < 16; ++i) {
        a = l[i] < a ? l[i] : a;
        b = h[i] > b ? h[i] : b;
    }
    for (; x < n; ++x) {
        a = s[x] < a ? s[x] : a;
        b = s[x] > b ? s[x] : b;
    }
    *low = a;
    *high = b;
}

void rangeRowSse2(const uint16_t *s, int64_t n, uint32_t *low, uint32_t *high)
{
    // Signed min/max on values with the top bit flipped are unsigned ones.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i lo = _mm_set1_epi16(0x7FFF), hi = _mm_set1_epi16(static_cast<short>(0x8000));
    int64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i v =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x)), flip);
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
    }
    alignas(16) uint16_t l[8], h[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(l), _mm_xor_si128(lo, flip));
    _mm_store_si128(reinterpret_cast<__m128i *>(h), _mm_xor_si128(hi, flip));
    uint32_t a = *low, b = *high;
    for (int i = 0; i < 8; ++i) {
        a = l[i] < a ? l[i] : a;
        b = h[i] > b ? h[i] : b;
    }
    for (; x < n; ++x) {
        a = s[x] < a ? s[x] : a;
        b = s[x] > b ? s[x] : b;
    }
    *low = a;
    *high = b;
}

} // namespace

Window makeWindow(uint32_t low, uint32_t high) noexcept
{
    const uint32_t span = high - low;
    return Window{low, span, span / 2, 1.0f / static_cast<float>(span)};
}

WindowRow windowRowBaseline() noexcept
{
    return windowRowSse2;
}

WindowRow windowRowAvx2() noexcept
{
    return cpuHasAvx2() ? windowRowAvx2Impl : nullptr;
}

WindowRow windowRow() noexcept
{
    return cpuHasAvx2() ? windowRowAvx2Impl : windowRowSse2;
}

} // namespace qx::gray16

namespace qx::gray16 {

RangeRow rangeRow() noexcept
{
    return cpuHasAvx2() ? rangeRowAvx2 : rangeRowSse2;
}

} // namespace qx::gray16

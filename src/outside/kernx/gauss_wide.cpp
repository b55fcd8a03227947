// gauss_wide.cpp - AVX2 forms of the Gaussian row and column passes.
//
// Sixteen bytes at a time, with the same integer arithmetic as the plain
// passes in gauss.cpp, so both give identical bytes.  Taps are folded
// (the two taps i steps away are added first, since their weights are
// equal) and then taken two at a time: the 16-bit sums of taps 2t and
// 2t + 1 are interleaved and multiplied-and-added with the weight pair in
// one instruction, giving 32-bit sums.  Interleaving within 128-bit lanes
// splits the sixteen positions into {0-3, 8-11} and {4-7, 12-15}; packing
// the two halves back restores their order.
#include "enhance.h"

#include <immintrin.h>

#define QX_AVX2 __attribute__((target("avx2")))

namespace qx::kernx::wide {

namespace {

// The folded 16-bit sum of tap i over 16 positions, given the 16-bit
// values at the centre and a way to load those i steps either side.
template <typename Load> QX_AVX2 inline __m256i tap(const GaussTaps &g, int32_t i, Load load)
{
    if (i > g.radius)
        return _mm256_setzero_si256();
    if (i == 0)
        return load(0);
    return _mm256_add_epi16(load(-i), load(i));
}

// The 32-bit sums of all taps for 16 positions, as the halves {0-3, 8-11}
// and {4-7, 12-15}.
template <typename Load>
QX_AVX2 inline void sumTaps(const GaussTaps &g, Load load, __m256i *lo, __m256i *hi)
{
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    for (int32_t t = 0; t < g.pairCount; ++t) {
        const __m256i s0 = tap(g, 2 * t, load), s1 = tap(g, 2 * t + 1, load);
        const __m256i w = _mm256_set1_epi32(g.pairs[t]);
        a = _mm256_add_epi32(a, _mm256_madd_epi16(_mm256_unpacklo_epi16(s0, s1), w));
        b = _mm256_add_epi32(b, _mm256_madd_epi16(_mm256_unpackhi_epi16(s0, s1), w));
    }
    *lo = a;
    *hi = b;
}

} // namespace

QX_AVX2 int64_t gaussRow(const GaussTaps &g, const uint8_t *padded, int32_t cn, int16_t *out,
                         int64_t n) noexcept
{
    const __m256i half = _mm256_set1_epi32(1 << 8);
    int64_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const uint8_t *p = padded + k;
        auto load = [p, cn](int32_t i) QX_AVX2 {
            return _mm256_cvtepu8_epi16(_mm_loadu_si128(
                reinterpret_cast<const __m128i *>(p + static_cast<int64_t>(i) * cn)));
        };
        __m256i lo, hi;
        sumTaps(g, load, &lo, &hi);
        lo = _mm256_srli_epi32(_mm256_add_epi32(lo, half), 9);
        hi = _mm256_srli_epi32(_mm256_add_epi32(hi, half), 9);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k), _mm256_packus_epi32(lo, hi));
    }
    return k;
}

QX_AVX2 int64_t gaussColumn(const GaussTaps &g, const int16_t *const *rows, uint8_t *dst, int64_t n,
                            bool sharpen, bool keepAlpha) noexcept
{
    const int16_t *const *centre = rows + g.radius;
    const __m256i half = _mm256_set1_epi32(1 << 20);
    const __m256i zero = _mm256_setzero_si256();
    // Byte 3 of every pixel keeps its old value when alpha is kept.
    const __m128i alpha =
        keepAlpha ? _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)) : _mm_setzero_si128();
    int64_t k = 0;
    for (; k + 16 <= n; k += 16) {
        auto load = [centre, k](int32_t j) QX_AVX2 {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(centre[j] + k));
        };
        __m256i lo, hi;
        sumTaps(g, load, &lo, &hi);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + k));
        if (sharpen) {
            // (p << 22) - S + 2^20, with p spread like the sums' halves.
            const __m256i p16 = _mm256_cvtepu8_epi16(old);
            const __m256i plo = _mm256_slli_epi32(_mm256_unpacklo_epi16(p16, zero), 22);
            const __m256i phi = _mm256_slli_epi32(_mm256_unpackhi_epi16(p16, zero), 22);
            lo = _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(plo, lo), half), 21);
            hi = _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(phi, hi), half), 21);
        } else {
            lo = _mm256_srli_epi32(_mm256_add_epi32(lo, half), 21);
            hi = _mm256_srli_epi32(_mm256_add_epi32(hi, half), 21);
        }
        // Saturating packs: 32 to 16 bits (signed), 16 to 8 bits (unsigned),
        // then the two lanes' eight bytes side by side.
        const __m256i words = _mm256_packs_epi32(lo, hi);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        const __m128i fresh = _mm256_castsi256_si128(bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), _mm_blendv_epi8(fresh, old, alpha));
    }
    return k;
}

} // namespace qx::kernx::wide

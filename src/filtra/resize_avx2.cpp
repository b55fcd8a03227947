// resize_avx2.cpp - gray row kernels of the resizing with AVX2.  Built with
// -mavx2 and called only when the processor has it.
//
// Bilinear along x: eight destination pixels at a time.  When their source
// pixels lie within 16 bytes (growing, or shrinking by less than about two)
// one 16-byte load and one byte shuffle made beforehand for the group give
// the eight (left, right) pairs as 16-bit values; otherwise each pair comes
// from a 32-bit gather.  One multiply-add of 16-bit pairs weights them.
#include "resize_avx2.h"

#include <immintrin.h>

namespace qx::filtra {

int32_t horizontalGrayAvx2(const uint8_t *in, const GrayRowTaps &taps, int32_t *out)
{
    const __m256i low = _mm256_set1_epi32(0xFF), second = _mm256_set1_epi32(0xFF00);
    int32_t x = 0;
    for (int32_t g = 0; g < taps.groups; ++g, x += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(taps.pairs + x));
        __m256i pair;
        if (taps.shuffle[g]) {
            const __m128i window =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + taps.first[x]));
            const __m256i mask =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(taps.masks + 32 * g));
            pair = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(window), mask);
        } else {
            const __m256i idx =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(taps.first + x));
            const __m256i w = _mm256_i32gather_epi32(reinterpret_cast<const int *>(in), idx, 1);
            pair = _mm256_or_si256(_mm256_and_si256(w, low),
                                   _mm256_slli_epi32(_mm256_and_si256(w, second), 8));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_madd_epi16(pair, c));
    }
    return x;
}

int32_t halveGrayAvx2(const uint8_t *a, const uint8_t *b, uint8_t *out, int32_t width)
{
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i sum[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i ra =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 2 * x + 32 * h));
            const __m256i rb =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 2 * x + 32 * h));
            const __m256i s =
                _mm256_add_epi16(_mm256_maddubs_epi16(ra, ones), _mm256_maddubs_epi16(rb, ones));
            sum[h] = _mm256_srli_epi16(_mm256_add_epi16(s, two), 2);
        }
        // packus works lane by lane: put the four quarters back in order.
        const __m256i packed = _mm256_packus_epi16(sum[0], sum[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                            _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

} // namespace qx::filtra

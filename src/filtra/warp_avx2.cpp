// warp_avx2.cpp - bilinear affine warping of gray rows with AVX2, eight
// pixels at a time: positions by vector adds, each pixel's left and right
// neighbours in one 32-bit gather per row of the pair, the weights of the
// 1/32 pixel position by two multiply-adds of 16-bit pairs.  The result is
// the same as the scalar sampler's: (32 - fx)(32 - fy), ... in units of
// 2^-10, rounded half up.  Built with -mavx2 and called only when the
// processor has it.
#include "warp_avx2.h"

#include <immintrin.h>

namespace qx::filtra {

int32_t affineRowGrayAvx2(const uint8_t *src, int32_t pitch, int32_t width, int32_t height,
                          int32_t x0, int32_t y0, const int32_t *adx, const int32_t *bdx,
                          int32_t count, uint8_t *out, uint8_t *skipped)
{
    const __m256i vx0 = _mm256_set1_epi32(x0), vy0 = _mm256_set1_epi32(y0);
    const __m256i zero = _mm256_setzero_si256(), sub = _mm256_set1_epi32(31);
    const __m256i thirtyTwo = _mm256_set1_epi32(32), vpitch = _mm256_set1_epi32(pitch);
    const __m256i lastX = _mm256_set1_epi32(width - 4), lastY = _mm256_set1_epi32(height - 2);
    const __m256i low = _mm256_set1_epi32(0xFF), second = _mm256_set1_epi32(0xFF00);
    const __m256i round = _mm256_set1_epi32(512);
    // Byte 0 of every 32-bit lane to the front of its 128-bit lane.
    const __m256i firstBytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i joinLanes = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    int32_t x = 0;
    for (int32_t g = 0; x + 8 <= count; ++g, x += 8) {
        const __m256i X = _mm256_srai_epi32(
            _mm256_add_epi32(vx0, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(adx + x))),
            5);
        const __m256i Y = _mm256_srai_epi32(
            _mm256_add_epi32(vy0, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bdx + x))),
            5);
        const __m256i sx = _mm256_srai_epi32(X, 5), sy = _mm256_srai_epi32(Y, 5);
        // Inside: 0 <= sx <= width - 4 and 0 <= sy <= height - 2.
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(zero, sx), _mm256_cmpgt_epi32(sx, lastX)),
            _mm256_or_si256(_mm256_cmpgt_epi32(zero, sy), _mm256_cmpgt_epi32(sy, lastY)));
        if (!_mm256_testz_si256(outside, outside)) {
            skipped[g] = 1;
            continue;
        }
        skipped[g] = 0;
        const __m256i fx = _mm256_and_si256(X, sub), fy = _mm256_and_si256(Y, sub);
        const __m256i off = _mm256_add_epi32(_mm256_mullo_epi32(sy, vpitch), sx);
        const __m256i top = _mm256_i32gather_epi32(reinterpret_cast<const int *>(src), off, 1);
        const __m256i bottom =
            _mm256_i32gather_epi32(reinterpret_cast<const int *>(src + pitch), off, 1);
        // (left, right) as 16-bit pairs against (32 - fx, fx).
        const __m256i wx =
            _mm256_or_si256(_mm256_sub_epi32(thirtyTwo, fx), _mm256_slli_epi32(fx, 16));
        auto pairOf = [&](__m256i w) {
            return _mm256_or_si256(_mm256_and_si256(w, low),
                                   _mm256_slli_epi32(_mm256_and_si256(w, second), 8));
        };
        const __m256i t = _mm256_madd_epi16(pairOf(top), wx);
        const __m256i b = _mm256_madd_epi16(pairOf(bottom), wx);
        // t and b are below 2^13: (t, b) as 16-bit pairs against (32 - fy, fy).
        const __m256i wy =
            _mm256_or_si256(_mm256_sub_epi32(thirtyTwo, fy), _mm256_slli_epi32(fy, 16));
        const __m256i v = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_or_si256(t, _mm256_slli_epi32(b, 16)), wy),
                             round),
            10);
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, firstBytes), joinLanes);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

} // namespace qx::filtra

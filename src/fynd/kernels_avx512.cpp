// kernels_avx512.cpp - the per-placement sums in 64-byte blocks with
// AVX-512 (F and BW).  This file alone is compiled for AVX-512 and holds
// nothing but these kernels (no library templates that another file could
// share), so no wide instruction reaches the baseline paths.
//
// A row's last partial block is read with byte-masked loads, so no byte
// past the template's width is read from the scene or the template; the
// prepared words and mask are zero past the width, so the padding adds
// nothing.
#include "kernel_dispatch.h"

// GCC 12 warns, at -O3, that the placeholder operands inside its own
// AVX-512 intrinsics are uninitialised (a known false alarm of that
// compiler): silence it for those headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace qx::fynd {

namespace {

struct Acc {
    __m512i wide = _mm512_setzero_si512(); // 64-bit lanes: sums of absolute values
    __m512i a = _mm512_setzero_si512();    // 32-bit lanes
    __m512i c = _mm512_setzero_si512();    // 32-bit lanes
    uint64_t count = 0;
};

inline uint64_t sumLanes32(__m512i v)
{
    __m512i lo = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(v));
    __m512i hi = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(v, 1));
    return static_cast<uint64_t>(_mm512_reduce_add_epi64(_mm512_add_epi64(lo, hi)));
}

inline __m512i squares(__m512i bytes)
{
    __m512i lo = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes));
    __m512i hi = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1));
    return _mm512_add_epi32(_mm512_madd_epi16(lo, lo), _mm512_madd_epi16(hi, hi));
}

inline __m512i absDiff(__m512i t, __m512i s)
{
    return _mm512_or_si512(_mm512_subs_epu8(t, s), _mm512_subs_epu8(s, t));
}

// One block of 64 template bytes t against scene bytes s.
template <int32_t K, bool Masked>
inline void block(Acc &acc, __m512i t, const uint16_t *tw, const uint8_t *m, __m512i s)
{
    if constexpr (K == kDiffer) {
        __mmask64 differ = _mm512_cmpneq_epu8_mask(t, s);
        if constexpr (Masked) {
            __m512i mv = _mm512_loadu_si512(m);
            differ &= _mm512_test_epi8_mask(mv, mv);
        }
        acc.count += static_cast<uint64_t>(__builtin_popcountll(differ));
    } else if constexpr (K == kAbsDiff) {
        if constexpr (Masked) {
            __m512i d = _mm512_and_si512(absDiff(t, s), _mm512_loadu_si512(m));
            acc.wide = _mm512_add_epi64(acc.wide, _mm512_sad_epu8(d, _mm512_setzero_si512()));
        } else {
            acc.wide = _mm512_add_epi64(acc.wide, _mm512_sad_epu8(t, s));
        }
    } else if constexpr (K == kSqDiff) {
        __m512i d = absDiff(t, s);
        if constexpr (Masked)
            d = _mm512_and_si512(d, _mm512_loadu_si512(m));
        acc.a = _mm512_add_epi32(acc.a, squares(d));
    } else {
        if constexpr (Masked)
            s = _mm512_and_si512(s, _mm512_loadu_si512(m));
        __m512i lo = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(s));
        __m512i hi = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(s, 1));
        __m512i prod = _mm512_add_epi32(_mm512_madd_epi16(_mm512_loadu_si512(tw), lo),
                                        _mm512_madd_epi16(_mm512_loadu_si512(tw + 32), hi));
        acc.a = _mm512_add_epi32(acc.a, prod);
        if constexpr (K == kProductSum || K == kProductSumSq)
            acc.wide = _mm512_add_epi64(acc.wide, _mm512_sad_epu8(s, _mm512_setzero_si512()));
        if constexpr (K == kProductSq || K == kProductSumSq)
            acc.c = _mm512_add_epi32(
                acc.c, _mm512_add_epi32(_mm512_madd_epi16(lo, lo), _mm512_madd_epi16(hi, hi)));
    }
}

// Rows [y0, y1) and blocks [b0, b1) of each; block `full` (when the width
// is not a multiple of 64) is the partial one.
template <int32_t K, bool Masked>
void chunk(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch, int32_t y0, int32_t y1,
           int64_t b0, int64_t b1, Sums &out)
{
    const int64_t full = tpl.width / 64;
    const int32_t rem = tpl.width % 64;
    const __mmask64 tail = rem ? ~0ull >> (64 - rem) : 0;
    Acc acc;
    for (int32_t y = y0; y < y1; ++y) {
        const int64_t row = y * tpl.stride;
        const uint8_t *t = tpl.bytes + y * tpl.bytesStride;
        const uint16_t *tw = K >= kProduct ? tpl.words + row : nullptr;
        const uint8_t *m = Masked ? tpl.mask + row : nullptr;
        const uint8_t *s = scene + y * pitch;
        int64_t b = b0;
        for (const int64_t end = b1 < full ? b1 : full; b < end; ++b)
            block<K, Masked>(acc, _mm512_loadu_si512(t + 64 * b),
                             K >= kProduct ? tw + 64 * b : nullptr, Masked ? m + 64 * b : nullptr,
                             _mm512_loadu_si512(s + 64 * b));
        if (b < b1) // the partial block
            block<K, Masked>(acc, _mm512_maskz_loadu_epi8(tail, t + 64 * b),
                             K >= kProduct ? tw + 64 * b : nullptr, Masked ? m + 64 * b : nullptr,
                             _mm512_maskz_loadu_epi8(tail, s + 64 * b));
    }
    if constexpr (K == kDiffer) {
        out.a += acc.count;
    } else if constexpr (K == kAbsDiff) {
        out.a += static_cast<uint64_t>(_mm512_reduce_add_epi64(acc.wide));
    } else {
        out.a += sumLanes32(acc.a);
        if constexpr (K == kProductSum || K == kProductSumSq)
            out.b += static_cast<uint64_t>(_mm512_reduce_add_epi64(acc.wide));
        if constexpr (K == kProductSq || K == kProductSumSq)
            out.c += sumLanes32(acc.c);
    }
}

template <int32_t K, bool Masked>
Sums placementSums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch)
{
    Sums out{0, 0, 0};
    const int64_t blocks = (tpl.width + 63) / 64;
    if (blocks <= kFlushBlocks) {
        const int64_t rows = kFlushBlocks / blocks;
        for (int64_t y = 0; y < tpl.height; y += rows) {
            const int64_t y1 = y + rows < tpl.height ? y + rows : tpl.height;
            chunk<K, Masked>(tpl, scene, pitch, static_cast<int32_t>(y), static_cast<int32_t>(y1),
                             0, blocks, out);
        }
    } else { // rows wider than one chunk: each row in pieces
        for (int32_t y = 0; y < tpl.height; ++y)
            for (int64_t b = 0; b < blocks; b += kFlushBlocks)
                chunk<K, Masked>(tpl, scene, pitch, y, y + 1, b,
                                 b + kFlushBlocks < blocks ? b + kFlushBlocks : blocks, out);
    }
    return out;
}

template <int32_t K, bool Masked> struct Avx512 {
    static Sums sums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
    {
        return placementSums<K, Masked>(tpl, scene, pitch);
    }
};

} // namespace

Sums sumsAvx512(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
{
    return dispatchSums<Avx512>(tpl, scene, pitch);
}

} // namespace qx::fynd

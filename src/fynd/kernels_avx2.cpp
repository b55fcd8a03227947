// kernels_avx2.cpp - the per-placement sums in 32-byte blocks with AVX2.
// This file alone is compiled for AVX2 and holds nothing but these kernels
// (no library templates that another file could share), so no AVX2
// instruction reaches the baseline paths.  The last width % 32 pixels of
// each row go through a plain loop, so no byte past the template's width
// is read from the scene.
#include "kernel_dispatch.h"

#include <immintrin.h>

namespace qx::fynd {

namespace {

// Accumulators of one chunk, emptied into the 64-bit Sums when the chunk ends: wide takes the
// 64-bit lanes of byte-sum instructions, a and c take 32-bit lanes that must be emptied within
// kFlushBlocks blocks, and count collects the kDiffer popcounts.
struct Acc {
    __m256i wide = _mm256_setzero_si256(); // 64-bit lanes
    __m256i a = _mm256_setzero_si256();    // 32-bit lanes
    __m256i c = _mm256_setzero_si256();    // 32-bit lanes
    uint64_t count = 0;
};

// Adds the two 128-bit halves, then the two 64-bit lanes left.
inline uint64_t sumLanes64(__m256i v)
{
    __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(s)) +
           static_cast<uint64_t>(_mm_extract_epi64(s, 1));
}

// Widens the eight 32-bit lanes to 64 bits before adding, so eight lanes each near 2^31 cannot
// wrap.
inline uint64_t sumLanes32(__m256i v)
{
    __m256i lo = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(v));
    __m256i hi = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(v, 1));
    return sumLanes64(_mm256_add_epi64(lo, hi));
}

inline __m256i load(const void *p)
{
    return _mm256_loadu_si256(static_cast<const __m256i *>(p));
}

// Saturating subtraction yields 0 one way and the difference the other, so the OR is |t - s|: t =
// 10, s = 30 gives 0 | 20 = 20.
inline __m256i absDiff(__m256i t, __m256i s)
{
    return _mm256_or_si256(_mm256_subs_epu8(t, s), _mm256_subs_epu8(s, t));
}

// Each madd adds the squares of two adjacent words into a 32-bit lane, so a lane gains four
// squares per block, at most 4 * 65025.
inline __m256i squares(__m256i lo, __m256i hi)
{
    return _mm256_add_epi32(_mm256_madd_epi16(lo, lo), _mm256_madd_epi16(hi, hi));
}

// Bytes 0 to 15 as words; this matches tw, while wordsHi matches tw + 16.
inline __m256i wordsLo(__m256i bytes)
{
    return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes));
}

inline __m256i wordsHi(__m256i bytes)
{
    return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1));
}

template <int32_t K, bool Masked>
inline void block(Acc &acc, const uint8_t *t, const uint16_t *tw, const uint8_t *m, __m256i s)
{
    if constexpr (K == kDiffer) {
        // The movemask has a bit for each equal byte; inverting it marks the differing ones, and
        // the mask's 0xFF bytes supply the sign bits that keep only pixels inside.
        const __m256i same = _mm256_cmpeq_epi8(load(t), s);
        uint32_t differ = ~static_cast<uint32_t>(_mm256_movemask_epi8(same));
        if constexpr (Masked)
            differ &= static_cast<uint32_t>(_mm256_movemask_epi8(load(m)));
        acc.count += static_cast<uint64_t>(__builtin_popcount(differ));
    } else if constexpr (K == kAbsDiff) {
        if constexpr (Masked) {
            // Mask bytes are 0xFF or 0, so the AND clears differences outside; sad against zero
            // then sums each 8-byte group into a 64-bit lane.
            __m256i d = _mm256_and_si256(absDiff(load(t), s), load(m));
            acc.wide = _mm256_add_epi64(acc.wide, _mm256_sad_epu8(d, _mm256_setzero_si256()));
        } else {
            acc.wide = _mm256_add_epi64(acc.wide, _mm256_sad_epu8(load(t), s));
        }
    } else if constexpr (K == kSqDiff) {
        __m256i d = absDiff(load(t), s);
        if constexpr (Masked)
            d = _mm256_and_si256(d, load(m));
        acc.a = _mm256_add_epi32(acc.a, squares(wordsLo(d), wordsHi(d)));
    } else {
        // Clearing scene bytes outside the mask keeps them out of b and c; the words are already 0
        // there, so a needs no masking.
        if constexpr (Masked)
            s = _mm256_and_si256(s, load(m));
        __m256i lo = wordsLo(s), hi = wordsHi(s);
        acc.a = _mm256_add_epi32(acc.a, _mm256_add_epi32(_mm256_madd_epi16(load(tw), lo),
                                                         _mm256_madd_epi16(load(tw + 16), hi)));
        if constexpr (K == kProductSum || K == kProductSumSq)
            acc.wide = _mm256_add_epi64(acc.wide, _mm256_sad_epu8(s, _mm256_setzero_si256()));
        if constexpr (K == kProductSq || K == kProductSumSq)
            acc.c = _mm256_add_epi32(acc.c, squares(lo, hi));
    }
}

// The pixels [x0, x1) of one row, one by one.
template <int32_t K, bool Masked>
void tailLoop(const uint8_t *t, const uint16_t *tw, const uint8_t *m, const uint8_t *s, int64_t x0,
              int64_t x1, Sums &out)
{
    for (int64_t x = x0; x < x1; ++x) {
        // A mask byte of 0xFF gives 1 and 0 gives 0.
        const uint64_t in = Masked ? (m[x] & 1u) : 1u;
        const uint64_t sv = s[x];
        if constexpr (K == kDiffer) {
            out.a += in & static_cast<uint64_t>(t[x] != sv);
        } else if constexpr (K == kAbsDiff || K == kSqDiff) {
            const uint64_t d = t[x] > sv ? t[x] - sv : sv - t[x];
            out.a += in * (K == kAbsDiff ? d : d * d);
        } else {
            // No `in` factor: the template words are 0 outside the mask.
            out.a += tw[x] * sv;
            if constexpr (K == kProductSum || K == kProductSumSq)
                out.b += in * sv;
            if constexpr (K == kProductSq || K == kProductSumSq)
                out.c += in * sv * sv;
        }
    }
}

// Rows [y0, y1), blocks [b0, b1) of 32 pixels; with `last` the pixels past
// the whole blocks too.
template <int32_t K, bool Masked>
void chunk(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch, int32_t y0, int32_t y1,
           int64_t b0, int64_t b1, bool last, Sums &out)
{
    Acc acc;
    for (int32_t y = y0; y < y1; ++y) {
        // Words and mask rows sit `stride` elements apart, while template bytes may be the
        // template's own rows at bytesStride.
        const int64_t row = y * tpl.stride;
        const uint8_t *t = tpl.bytes + y * tpl.bytesStride;
        const uint16_t *tw = K >= kProduct ? tpl.words + row : nullptr;
        const uint8_t *m = Masked ? tpl.mask + row : nullptr;
        const uint8_t *s = scene + y * pitch;
        for (int64_t b = b0; b < b1; ++b)
            block<K, Masked>(acc, t + 32 * b, K >= kProduct ? tw + 32 * b : nullptr,
                             Masked ? m + 32 * b : nullptr, load(s + 32 * b));
        // The tail adds straight into the 64-bit out, so it needs no flushing; only the chunk that
        // reaches a row's end runs it.
        if (last)
            tailLoop<K, Masked>(t, tw, m, s, 32 * b1, tpl.width, out);
    }
    // Emptying the accumulators here is the flush that keeps the 32-bit lanes in range.
    if constexpr (K == kDiffer) {
        out.a += acc.count;
    } else if constexpr (K == kAbsDiff) {
        out.a += sumLanes64(acc.wide);
    } else {
        out.a += sumLanes32(acc.a);
        if constexpr (K == kProductSum || K == kProductSumSq)
            out.b += sumLanes64(acc.wide);
        if constexpr (K == kProductSq || K == kProductSumSq)
            out.c += sumLanes32(acc.c);
    }
}

template <int32_t K, bool Masked>
Sums placementSums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch)
{
    Sums out{0, 0, 0};
    // Whole 32-byte blocks only; a width below 32 gives 0 and leaves every pixel to the tail loop.
    const int64_t blocks = tpl.width / 32;
    if (blocks <= kFlushBlocks) {
        // Rows per chunk keep rows * blocks at or below kFlushBlocks: width 100 gives 3 blocks and
        // 2730 rows, so 8190 blocks per chunk; with no blocks one chunk takes all rows.
        const int64_t rows = blocks ? kFlushBlocks / blocks : tpl.height;
        for (int64_t y = 0; y < tpl.height; y += rows) {
            const int64_t y1 = y + rows < tpl.height ? y + rows : tpl.height;
            chunk<K, Masked>(tpl, scene, pitch, static_cast<int32_t>(y), static_cast<int32_t>(y1),
                             0, blocks, true, out);
        }
    } else { // rows wider than one chunk: each row in pieces
        // Width 640000 gives 20000 blocks per row, taken as [0, 8192), [8192, 16384) and [16384,
        // 20000), the last also running the tail.
        for (int32_t y = 0; y < tpl.height; ++y)
            for (int64_t b = 0; b < blocks; b += kFlushBlocks) {
                const bool last = b + kFlushBlocks >= blocks;
                chunk<K, Masked>(tpl, scene, pitch, y, y + 1, b, last ? blocks : b + kFlushBlocks,
                                 last, out);
            }
    }
    return out;
}

// The family handed to dispatchSums: one static sums for each kind and mask choice.
template <int32_t K, bool Masked> struct Avx2 {
    static Sums sums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
    {
        return placementSums<K, Masked>(tpl, scene, pitch);
    }
};

} // namespace

Sums sumsAvx2(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
{
    return dispatchSums<Avx2>(tpl, scene, pitch);
}

} // namespace qx::fynd

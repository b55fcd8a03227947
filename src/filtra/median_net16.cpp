// median_net16.cpp - the median networks of the small 16-bit medians: the
// comparators of a median of 9, 25 or 49 values, worked out while
// compiling, run over 16 pixels at a time in SSE2 or AVX2 registers.
#include "median_net16.h"

#include <immintrin.h>

namespace qx::filtra {

namespace {

// A comparator of a sorting network: the smaller value goes to wire a.
struct Comparator {
    int16_t a, b;
};

// Up to 543 comparators: Batcher's network over 64 wires has that many.
struct Network {
    Comparator c[600] = {};
    int32_t n = 0;
};

// Batcher's odd-even merge network over 2^p wires, as comparators.
constexpr void batcherMerge(int32_t lo, int32_t n, int32_t r, Network &out)
{
    const int32_t step = r * 2;
    if (step < n) {
        batcherMerge(lo, n, step, out);
        batcherMerge(lo + r, n, step, out);
        for (int32_t i = lo + r; i + r < lo + n; i += step)
            out.c[out.n++] = {static_cast<int16_t>(i), static_cast<int16_t>(i + r)};
    } else {
        out.c[out.n++] = {static_cast<int16_t>(lo), static_cast<int16_t>(lo + r)};
    }
}

constexpr void batcherSort(int32_t lo, int32_t n, Network &out)
{
    if (n > 1) {
        batcherSort(lo, n / 2, out);
        batcherSort(lo + n / 2, n / 2, out);
        batcherMerge(lo, n, 1, out);
    }
}

// The comparators that put the median of count values on wire count / 2:
// Batcher's network for the next power of two, with the wires past count
// taken as holding the largest value (every comparator that reaches them
// leaves both wires as they are, so it is dropped), and then only the
// comparators whose outcome can still reach the median's wire.  Worked out
// while compiling, so the network's wires become registers.
constexpr Network medianNetwork(int32_t count)
{
    int32_t wires = 1;
    while (wires < count)
        wires *= 2;
    Network all, kept;
    batcherSort(0, wires, all);
    bool needed[64] = {};
    needed[count / 2] = true;
    for (int32_t i = all.n - 1; i >= 0; --i) {
        const Comparator k = all.c[i];
        if (k.b >= count || (!needed[k.a] && !needed[k.b]))
            continue;
        needed[k.a] = needed[k.b] = true;
        kept.c[kept.n++] = k;
    }
    for (int32_t i = 0, j = kept.n - 1; i < j; ++i, --j) {
        const Comparator t = kept.c[i];
        kept.c[i] = kept.c[j];
        kept.c[j] = t;
    }
    return kept;
}

// The median of the Count cells of 16 pixels at once: v holds the
// 16 values of each cell, out gets the medians.  SSE2 has no unsigned
// 16-bit min and max: with d = a - b held at 0, min is a - d and max b + d.
template <int Count> void medianLanesSse2(const MedianLanes16 *v, uint16_t *out)
{
    static constexpr Network net = medianNetwork(Count);
    for (int h = 0; h < 2; ++h) {
        __m128i r[Count];
        for (int i = 0; i < Count; ++i)
            r[i] = _mm_load_si128(reinterpret_cast<const __m128i *>(v[i].v + 8 * h));
#pragma GCC unroll 1024
        for (int c = 0; c < net.n; ++c) {
            const __m128i x = r[net.c[c].a], y = r[net.c[c].b], d = _mm_subs_epu16(x, y);
            r[net.c[c].a] = _mm_sub_epi16(x, d);
            r[net.c[c].b] = _mm_add_epi16(y, d);
        }
        _mm_store_si128(reinterpret_cast<__m128i *>(out + 8 * h), r[Count / 2]);
    }
}

template <int Count>
__attribute__((target("avx2"))) void medianLanesAvx2(const MedianLanes16 *v, uint16_t *out)
{
    static constexpr Network net = medianNetwork(Count);
    __m256i r[Count];
    for (int i = 0; i < Count; ++i)
        r[i] = _mm256_load_si256(reinterpret_cast<const __m256i *>(v[i].v));
#pragma GCC unroll 1024
    for (int c = 0; c < net.n; ++c) {
        const __m256i x = r[net.c[c].a], y = r[net.c[c].b];
        r[net.c[c].a] = _mm256_min_epu16(x, y);
        r[net.c[c].b] = _mm256_max_epu16(x, y);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), r[Count / 2]);
}

} // namespace

MedianOfLanes medianOfLanes16(int32_t k, bool avx2)
{
    switch (k) {
    case 3: return avx2 ? medianLanesAvx2<9> : medianLanesSse2<9>;
    case 5: return avx2 ? medianLanesAvx2<25> : medianLanesSse2<25>;
    default: return avx2 ? medianLanesAvx2<49> : medianLanesSse2<49>;
    }
}

} // namespace qx::filtra

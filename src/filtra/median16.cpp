// median16.cpp - the median of 16-bit gray images, for qxfMedian.
//
// Small windows (up to 7 x 7) run a median network (Batcher's sorting
// network cut down to what decides the middle wire) over 16 pixels at a
// time.  Larger ones slide a two-level histogram along each row
// (Huang's method): 256 coarse bins of the top byte over 65 536 fine bins,
// a column of the window leaving and one entering at each step, and the
// median found by walking the coarse bins, then the fine ones of the bin
// it falls in: about 2 ksize + 512 steps a pixel whatever the size.
// Pixels outside the image repeat the nearest edge pixel, as for bytes.
#include "filtra_internal.h"
#include "qx_cpu.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

constexpr int32_t kDirectLargest = 7;
constexpr int32_t kLanes = 16; // pixels worked on together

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

// kLanes 16-bit values: one AVX2 register, or two SSE2 ones.
struct alignas(32) Lanes {
    uint16_t v[kLanes];
};

// The median of the Count cells of kLanes pixels at once: v holds the
// kLanes values of each cell, out gets the medians.  SSE2 has no unsigned
// 16-bit min and max: with d = a - b held at 0, min is a - d and max b + d.
template <int Count> void medianLanesSse2(const Lanes *v, uint16_t *out)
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
__attribute__((target("avx2"))) void medianLanesAvx2(const Lanes *v, uint16_t *out)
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

using MedianLanes = void (*)(const Lanes *, uint16_t *);

MedianLanes medianLanes(int32_t k)
{
    const bool avx2 = cpuHasAvx2();
    switch (k) {
    case 3: return avx2 ? medianLanesAvx2<9> : medianLanesSse2<9>;
    case 5: return avx2 ? medianLanesAvx2<25> : medianLanesSse2<25>;
    default: return avx2 ? medianLanesAvx2<49> : medianLanesSse2<49>;
    }
}

// Small windows: each window's k rows padded by their edge pixels, the
// k^2 values of kLanes neighbouring pixels gathered, and the network run
// over them together.
void medianDirect(const Plane &s, const Plane &d, int32_t r)
{
    const int32_t k = 2 * r + 1;
    const MedianLanes lanes = medianLanes(k);
    const int64_t blocks = (static_cast<int64_t>(s.width) + kLanes - 1) / kLanes;
    const int64_t len = blocks * kLanes + 2 * r;
    std::vector<uint16_t> padded(static_cast<size_t>(len * k));
    Lanes v[kDirectLargest * kDirectLargest]; // a local array keeps the vectors' alignment
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t j = 0; j < k; ++j) {
            const uint16_t *in =
                s.rowOf<uint16_t>(clampIndex(static_cast<int64_t>(y) - r + j, s.height));
            uint16_t *p = padded.data() + j * len;
            for (int64_t i = 0; i < len; ++i)
                p[i] = in[clampIndex(i - r, s.width)];
        }
        uint16_t *out = d.rowOf<uint16_t>(y);
        for (int64_t x0 = 0; x0 < s.width; x0 += kLanes) {
            for (int32_t j = 0; j < k; ++j)
                for (int32_t i = 0; i < k; ++i)
                    std::memcpy(&v[j * k + i], padded.data() + j * len + x0 + i, sizeof(Lanes));
            alignas(32) uint16_t medians[kLanes];
            lanes(v, medians);
            const int64_t n = std::min<int64_t>(kLanes, s.width - x0);
            std::memcpy(out + x0, medians, static_cast<size_t>(n) * sizeof(uint16_t));
        }
    }
}

// The counts of the window's values: fine[v] for each level, coarse[v >> 8]
// for each group of 256.
//
// The search starts where the last one ended: bin keeps the coarse bin of
// the last answer with below, the count of values in lower coarse bins,
// and level the last answer with belowInBin, the count of values of bin
// below it.  The window moves one column at a time, so the median seldom
// moves far and each search takes a few steps.
struct Histogram {
    std::vector<uint32_t> coarse = std::vector<uint32_t>(256);
    std::vector<uint32_t> fine = std::vector<uint32_t>(65536);
    int32_t bin = 0, level = 0;
    uint32_t below = 0, belowInBin = 0;
    void add(uint16_t v)
    {
        ++coarse[v >> 8];
        ++fine[v];
        below += (v >> 8) < bin;
        belowInBin += (v >> 8) == bin && v < level;
    }
    void remove(uint16_t v)
    {
        --coarse[v >> 8];
        --fine[v];
        below -= (v >> 8) < bin;
        belowInBin -= (v >> 8) == bin && v < level;
    }
    void clear()
    {
        std::fill(coarse.begin(), coarse.end(), 0u);
        std::fill(fine.begin(), fine.end(), 0u);
        bin = level = 0;
        below = belowInBin = 0;
    }
    // The value with rank (counting from 0) in the window.
    uint16_t at(uint32_t rank)
    {
        const int32_t was = bin;
        while (below > rank)
            below -= coarse[--bin];
        while (below + coarse[bin] <= rank)
            below += coarse[bin++];
        if (bin != was) {
            level = bin << 8;
            belowInBin = 0;
        }
        const uint32_t r = rank - below; // below coarse[bin]: found in this bin
        while (belowInBin > r)
            belowInBin -= fine[--level];
        while (belowInBin + fine[level] <= r)
            belowInBin += fine[level++];
        return static_cast<uint16_t>(level);
    }
};

void medianSliding(const Plane &s, const Plane &d, int32_t r)
{
    const int32_t k = 2 * r + 1;
    const uint32_t half = static_cast<uint32_t>(k) * k / 2;
    std::vector<const uint16_t *> rows(static_cast<size_t>(k));
    Histogram h;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t j = 0; j < k; ++j)
            rows[j] = s.rowOf<uint16_t>(clampIndex(static_cast<int64_t>(y) - r + j, s.height));
        h.clear();
        for (int32_t i = -r; i <= r; ++i) {
            const int32_t sx = clampIndex(i, s.width);
            for (int32_t j = 0; j < k; ++j)
                h.add(rows[j][sx]);
        }
        uint16_t *out = d.rowOf<uint16_t>(y);
        for (int32_t x = 0; x < s.width; ++x) {
            out[x] = h.at(half);
            if (x + 1 == s.width)
                break;
            const int32_t gone = clampIndex(static_cast<int64_t>(x) - r, s.width);
            const int32_t come = clampIndex(static_cast<int64_t>(x) + r + 1, s.width);
            if (gone == come)
                continue;
            for (int32_t j = 0; j < k; ++j) {
                h.remove(rows[j][gone]);
                h.add(rows[j][come]);
            }
        }
    }
}

} // namespace

QxImage *median16(const QxImage *src, const Plane &s, int32_t ksize, QxImage *dst)
{
    ImageOut out;
    if (int32_t e = out.open(src, QIT_GRAY16, s.width, s.height, dst))
        return fail(e);
    const Plane &d = out.plane();
    if (ksize == 1) {
        for (int32_t y = 0; y < s.height; ++y)
            std::memcpy(d.row(y), s.row(y), static_cast<size_t>(s.rowBytes()));
    } else if (ksize <= kDirectLargest) {
        medianDirect(s, d, ksize / 2);
    } else {
        medianSliding(s, d, ksize / 2);
    }
    return out.close();
}

} // namespace qx::filtra

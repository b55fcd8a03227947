// median16.cpp - the median of 16-bit gray images, for qxfMedian.
//
// Small windows (up to 7 x 7) run a median network (median_net16.cpp)
// over 16 pixels at a time.  Larger ones slide a two-level histogram along
// each row (Huang's method): 256 coarse bins of the top byte over 65 536
// fine bins, a column of the window leaving and one entering at each step,
// and the median found by walking the coarse bins, then the fine ones of
// the bin it falls in, from where the last search ended.
// Pixels outside the image repeat the nearest edge pixel, as for bytes.
#include "filtra_internal.h"
#include "median_net16.h"
#include "qx_cpu.h"

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

constexpr int32_t kDirectLargest = 7;
constexpr int32_t kLanes = kMedianLanes;

// Small windows: each window's k rows padded by their edge pixels, the
// k^2 values of kLanes neighbouring pixels gathered, and the network run
// over them together.
void medianDirect(const Plane &s, const Plane &d, int32_t r)
{
    const int32_t k = 2 * r + 1;
    const MedianOfLanes lanes = medianOfLanes16(k, cpuHasAvx2());
    const int64_t blocks = (static_cast<int64_t>(s.width) + kLanes - 1) / kLanes;
    const int64_t len = blocks * kLanes + 2 * r;
    std::vector<uint16_t> padded(static_cast<size_t>(len * k));
    MedianLanes16 v[kDirectLargest * kDirectLargest];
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
                    std::memcpy(&v[j * k + i], padded.data() + j * len + x0 + i,
                                sizeof(MedianLanes16));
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

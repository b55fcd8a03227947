// median16.cpp - the median of 16-bit gray images, for qxfMedian.
//
// Small windows (up to 7 x 7) select the middle of the window's values
// directly.  Larger ones slide a two-level histogram along each row
// (Huang's method): 256 coarse bins of the top byte over 65 536 fine bins,
// a column of the window leaving and one entering at each step, and the
// median found by walking the coarse bins, then the fine ones of the bin
// it falls in: about 2 ksize + 512 steps a pixel whatever the size.
// Pixels outside the image repeat the nearest edge pixel, as for bytes.
#include "filtra_internal.h"

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

constexpr int32_t kDirectLargest = 7;

void medianDirect(const Plane &s, const Plane &d, int32_t r)
{
    const int32_t k = 2 * r + 1, half = k * k / 2;
    std::vector<const uint16_t *> rows(static_cast<size_t>(k));
    std::vector<int32_t> xs(static_cast<size_t>(s.width) + 2 * r);
    for (int64_t i = 0; i < static_cast<int64_t>(xs.size()); ++i)
        xs[i] = clampIndex(i - r, s.width);
    std::vector<uint16_t> window(static_cast<size_t>(k) * k);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t j = 0; j < k; ++j)
            rows[j] = s.rowOf<uint16_t>(clampIndex(static_cast<int64_t>(y) - r + j, s.height));
        uint16_t *out = d.rowOf<uint16_t>(y);
        for (int32_t x = 0; x < s.width; ++x) {
            uint16_t *w = window.data();
            for (int32_t j = 0; j < k; ++j)
                for (int32_t i = 0; i < k; ++i)
                    *w++ = rows[j][xs[x + i]];
            std::nth_element(window.begin(), window.begin() + half, window.end());
            out[x] = window[half];
        }
    }
}

// The counts of the window's values: fine[v] for each level, coarse[v >> 8]
// for each group of 256.
struct Histogram {
    std::vector<uint32_t> coarse = std::vector<uint32_t>(256);
    std::vector<uint32_t> fine = std::vector<uint32_t>(65536);
    void add(uint16_t v)
    {
        ++coarse[v >> 8];
        ++fine[v];
    }
    void remove(uint16_t v)
    {
        --coarse[v >> 8];
        --fine[v];
    }
    void clear()
    {
        std::fill(coarse.begin(), coarse.end(), 0u);
        std::fill(fine.begin(), fine.end(), 0u);
    }
    // The value with rank (counting from 0) in the window.
    uint16_t at(uint32_t rank) const
    {
        int32_t c = 0;
        while (rank >= coarse[c])
            rank -= coarse[c++];
        int32_t v = c << 8;
        while (rank >= fine[v])
            rank -= fine[v++];
        return static_cast<uint16_t>(v);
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

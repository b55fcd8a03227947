// region_stats.cpp - sums, counts and histograms over a work region.
//
// Whole images without a mask whose rows follow each other without padding
// are walked as one run of bytes; everything else row by row, with the mask
// row beside the image row.
#include "region_stats.h"

#include "pixel_loops.h"

#include <cstring>
#include <type_traits>

namespace qx::survo {

namespace {

// 32-bit table counters are folded into the 64-bit totals before this many
// values have been added, so they never wrap.
constexpr int64_t kFoldLimit = int64_t{1} << 31;

bool isOneRun(const Region &r) noexcept
{
    return !r.masked && r.width == r.image.width && r.image.contiguous();
}

int64_t runBytes(const Region &r) noexcept
{
    return static_cast<int64_t>(r.width) * r.height * r.image.elemBytes;
}

// Regions of at least this many pixels are counted by pairs: below it the
// clearing and folding of the pair table outweigh what it saves.
constexpr int64_t kPairMinimum = int64_t{1} << 18;

// H is ByteHistogram or PairHistogram: the whole run in one piece, or row by
// row (with the mask when there is one), folding before a counter can wrap.
template <typename H> void histogramOneChannel(const Region &r, H &h, uint64_t *counts) noexcept
{
    h.clear();
    if (isOneRun(r)) {
        const uint8_t *p = r.image.data;
        for (int64_t left = runBytes(r); left > 0;) {
            int64_t n = std::min(left, kFoldLimit);
            h.add(p, n);
            h.foldInto(counts);
            p += n;
            left -= n;
        }
        return;
    }
    int64_t pending = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (pending + r.width > kFoldLimit) {
            h.foldInto(counts);
            pending = 0;
        }
        const uint8_t *row = r.image.row(y);
        if constexpr (std::is_same_v<H, ByteHistogram>) {
            if (r.masked)
                h.addMasked(row, r.mask.row(y), r.width);
            else
                h.add(row, r.width);
        } else {
            h.add(row, r.width); // pair tables count unmasked regions only
        }
        pending += r.width;
    }
    h.foldInto(counts);
}

// Several channels: one 32-bit table per channel, folded like the above.
void histogramChannels(const Region &r, uint32_t *table, uint64_t *counts) noexcept
{
    const int32_t ch = r.image.elemBytes;
    const size_t tableBytes = sizeof(uint32_t) * 256 * static_cast<size_t>(ch);
    std::memset(table, 0, tableBytes);
    auto fold = [&] {
        for (int32_t i = 0; i < 256 * ch; ++i)
            counts[i] += table[i];
        std::memset(table, 0, tableBytes);
    };
    int64_t pending = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (pending + r.width > kFoldLimit) {
            fold();
            pending = 0;
        }
        const uint8_t *p = r.image.row(y);
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        for (int32_t x = 0; x < r.width; ++x, p += ch) {
            if (m && !m[x])
                continue;
            for (int32_t c = 0; c < ch; ++c)
                ++table[c * 256 + p[c]];
        }
        pending += r.width;
    }
    fold();
}

} // namespace

uint64_t regionSum(const Region &r) noexcept
{
    if (isOneRun(r))
        return sumBytes(r.image.data, runBytes(r));
    uint64_t total = 0;
    for (int32_t y = 0; y < r.height; ++y)
        total += r.masked ? sumBytesMasked(r.image.row(y), r.mask.row(y), r.width)
                          : sumBytes(r.image.row(y), r.width);
    return total;
}

uint64_t regionIncluded(const Region &r) noexcept
{
    if (!r.masked)
        return static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height);
    uint64_t total = 0;
    for (int32_t y = 0; y < r.height; ++y)
        total += countNonZero(r.mask.row(y), r.width);
    return total;
}

uint64_t regionCountNonZero(const Region &r) noexcept
{
    if (isOneRun(r))
        return countNonZero(r.image.data, runBytes(r));
    uint64_t total = 0;
    for (int32_t y = 0; y < r.height; ++y)
        total += r.masked ? countNonZeroMasked(r.image.row(y), r.mask.row(y), r.width)
                          : countNonZero(r.image.row(y), r.width);
    return total;
}

bool regionHistogram(const Region &r, uint64_t *counts) noexcept
{
    const int32_t ch = r.image.elemBytes;
    std::memset(counts, 0, sizeof(uint64_t) * 256 * static_cast<size_t>(ch));
    if (ch == 1) {
        if (!r.masked && int64_t{r.width} * r.height >= kPairMinimum) {
            PoolArray<PairHistogram> pairs(1);
            if (pairs) {
                histogramOneChannel(r, pairs[0], counts);
                return true;
            }
        }
        ByteHistogram h;
        histogramOneChannel(r, h, counts);
        return true;
    }
    if (ch <= kStackChannels) {
        uint32_t table[kStackChannels * 256];
        histogramChannels(r, table, counts);
        return true;
    }
    PoolArray<uint32_t> table(int64_t{256} * ch);
    if (!table)
        return false;
    histogramChannels(r, table.get(), counts);
    return true;
}

Moments momentsOf(const uint64_t *counts256) noexcept
{
    Moments m;
    for (int v = 0; v < 256; ++v) {
        m.count += counts256[v];
        m.sum += counts256[v] * static_cast<uint64_t>(v);
    }
    if (m.count == 0)
        return m;
    m.mean = static_cast<double>(m.sum) / static_cast<double>(m.count);
    double squares = 0.0;
    for (int v = 0; v < 256; ++v) {
        if (counts256[v]) {
            double d = v - m.mean;
            squares += d * d * static_cast<double>(counts256[v]);
        }
    }
    m.variance = squares / static_cast<double>(m.count);
    return m;
}

} // namespace qx::survo

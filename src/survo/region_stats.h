// region_stats.h - sums, counts and per-channel histograms over the work
// region of an image and an optional mask, shared by the statistics
// functions of survo and their reading-bank forms.
#ifndef QX_SURVO_REGION_STATS_H
#define QX_SURVO_REGION_STATS_H

#include "qx_pool.h"
#include "stats_internal.h"

#include <qx/heapo.h>

#include <cstdint>

namespace qx::survo {

using qx::PoolArray;

// Largest channel count whose histogram the statistics keep on the stack.
constexpr int32_t kStackChannels = 4;

// Sum of the first byte of every included pixel (one-channel regions).
uint64_t regionSum(const Region &r) noexcept;
// Number of included pixels: width * height without a mask.
uint64_t regionIncluded(const Region &r) noexcept;
// Number of included pixels whose first byte is non-zero.
uint64_t regionCountNonZero(const Region &r) noexcept;
// counts[c * 256 + v] = number of included pixels whose channel c holds v,
// for every channel of r.image; counts holds 256 * channels elements and is
// overwritten.  False (counts all zero) only when more than kStackChannels
// channels need a work table the pool cannot give.
bool regionHistogram(const Region &r, uint64_t *counts) noexcept;

// Count, sum, mean and mean squared deviation of one channel's histogram.
struct Moments {
    uint64_t count = 0;
    uint64_t sum = 0;
    double mean = 0.0;
    double variance = 0.0;
};
Moments momentsOf(const uint64_t *counts256) noexcept;

// 64-bit count as a 32-bit result, held at INT32_MAX when it does not fit.
inline int32_t saturateInt(uint64_t v) noexcept
{
    return v > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
}

} // namespace qx::survo

#endif // QX_SURVO_REGION_STATS_H

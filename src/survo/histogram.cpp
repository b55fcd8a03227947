// histogram.cpp - per-channel histograms of the included pixels.
//
//   qxHistogram
#include <qx/survo.h>

#include "region_stats.h"

using namespace qx::survo;

extern "C" {

QX_API int32_t qxHistogram(const QxImage *image, const QxMatrix *mask, int32_t *hist,
                           int32_t capacity) noexcept
{
    QX_PRECONDITION(hist);
    if (!image || !hist)
        return 0;
    const int32_t channels = channelsOf(reinterpret_cast<const QxMatrix *>(image));
    const int32_t needed = 256 * channels;
    Region r;
    if (capacity < needed || !regionOf(image, channels, mask, MaskFit::Overlap, &r))
        return 0;
    uint64_t stackCounts[256 * kStackChannels];
    PoolArray<uint64_t> heapCounts;
    if (channels > kStackChannels && !heapCounts.allocate(needed))
        return 0;
    uint64_t *counts = channels > kStackChannels ? heapCounts.get() : stackCounts;
    if (!regionHistogram(r, counts))
        return 0;
    for (int32_t i = 0; i < needed; ++i)
        hist[i] = saturateInt(counts[i]);
    return needed;
}

} // extern "C"

// histogram.cpp - per-channel histograms of the included pixels.
//
//   qxHistogram (8-bit channels, and the 65 536 levels of 16-bit gray)
//   qxGetOtsuLevel16
#include <qx/survo.h>

#include "region_stats.h"

#include <algorithm>
#include <cstring>

using namespace qx::survo;

namespace {

constexpr int32_t kLevels16 = 65536;

// Counts of the 16-bit levels of the region's pixels (elemBytes 2).  Two
// tables taken in turn keep a run of equal pixels from waiting on its own
// last increment; they are summed at the end.
bool histogram16(const Region &r, uint64_t *counts) noexcept
{
    PoolArray<uint32_t> tables(int64_t{2} * kLevels16);
    if (!tables)
        return false;
    uint32_t *a = tables.get(), *b = a + kLevels16;
    std::memset(a, 0, sizeof(uint32_t) * 2 * kLevels16);
    const int64_t foldRows = std::max<int64_t>(1, (int64_t{1} << 31) / std::max(r.width, 1));
    for (int64_t y = 0; y < r.height; ++y) {
        const auto *p = reinterpret_cast<const uint16_t *>(r.image.row(y));
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        int64_t x = 0;
        if (!m) {
            for (; x + 2 <= r.width; x += 2) {
                ++a[p[x]];
                ++b[p[x + 1]];
            }
            for (; x < r.width; ++x)
                ++a[p[x]];
        } else {
            for (; x < r.width; ++x)
                a[p[x]] += m[x] != 0;
        }
        // A table of 32-bit counts holds at most 2^32 - 1: fold the rows
        // into the 64-bit counts before 2^31 pixels could wrap one.
        if ((y + 1) % foldRows == 0 || y + 1 == r.height) {
            for (int32_t v = 0; v < kLevels16; ++v) {
                counts[v] += uint64_t{a[v]} + b[v];
                a[v] = b[v] = 0;
            }
        }
    }
    return true;
}

// The 16-bit region of an image and mask, or false.
bool region16(const QxImage *image, const QxMatrix *mask, Region *r) noexcept
{
    return image->imageType == QIT_GRAY16 && regionOf(image, 2, mask, MaskFit::Overlap, r);
}

} // namespace

extern "C" {

QX_API int32_t qxHistogram(const QxImage *image, const QxMatrix *mask, int32_t *hist,
                           int32_t capacity) noexcept
{
    QX_PRECONDITION(hist);
    if (!image || !hist)
        return 0;
    if (image->imageType == QIT_GRAY16) {
        Region r;
        if (capacity < kLevels16 || !region16(image, mask, &r))
            return 0;
        PoolArray<uint64_t> counts(kLevels16);
        if (!counts)
            return 0;
        std::memset(counts.get(), 0, sizeof(uint64_t) * kLevels16);
        if (!histogram16(r, counts.get()))
            return 0;
        for (int32_t i = 0; i < kLevels16; ++i)
            hist[i] = saturateInt(counts[i]);
        return kLevels16;
    }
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

QX_API int32_t qxGetOtsuLevel16(const QxImage *image, const QxMatrix *mask) noexcept
{
    qx::clearError();
    if (!image)
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    if (image->imageType != QIT_GRAY16)
        return qx::fail(QX_ERR_BAD_TYPE, -1);
    Region r;
    if (!region16(image, mask, &r))
        return qx::fail(QX_ERR_BAD_SIZE, -1);
    PoolArray<uint64_t> counts(kLevels16);
    if (!counts)
        return qx::fail(QX_ERR_NO_MEMORY, -1);
    std::memset(counts.get(), 0, sizeof(uint64_t) * kLevels16);
    if (!histogram16(r, counts.get()))
        return qx::fail(QX_ERR_NO_MEMORY, -1);
    // Between-class variance n0 n1 (m0 - m1)^2 of the classes v <= t and
    // v > t, over the levels present; the first largest wins.
    double total = 0, sum = 0;
    for (int32_t v = 0; v < kLevels16; ++v) {
        total += static_cast<double>(counts[v]);
        sum += static_cast<double>(counts[v]) * v;
    }
    double n0 = 0, s0 = 0, best = -1;
    int32_t level = 0;
    for (int32_t t = 0; t < kLevels16 - 1; ++t) {
        n0 += static_cast<double>(counts[t]);
        s0 += static_cast<double>(counts[t]) * t;
        const double n1 = total - n0;
        if (n0 == 0 || n1 == 0)
            continue;
        const double d = s0 / n0 - (sum - s0) / n1;
        const double score = n0 * n1 * d * d;
        if (score > best) {
            best = score;
            level = t;
        }
    }
    return level;
}

} // extern "C"

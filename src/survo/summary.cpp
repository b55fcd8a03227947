// summary.cpp - sums, means, deviations, profiles and counts of the pixel
// values of one-byte images, optionally under a mask.
//
//   qxSummary, qxSummaryE1, qxSummaryF64, qxAverage, qxVariance,
//   qxProfile, qxCountPixels
#include <qx/survo.h>

#include "region_stats.h"

#include "qx_wide.h"
#include <cmath>

using namespace qx::survo;

namespace {

bool isBinOrGray(const QxImage *img) noexcept
{
    return img && (img->imageType == QIT_BIN || img->imageType == QIT_GRAY);
}

// Types with a code from 1 to 8, read as one byte per pixel.
bool isCodeOneToEight(const QxImage *img) noexcept
{
    return img && img->imageType >= 1 && img->imageType <= 8;
}

// The exact sum of the included values of a QIT_BIN or QIT_GRAY image;
// false when the image cannot be used.
bool exactSum(const QxImage *image, const QxMatrix *mask, uint64_t *sum) noexcept
{
    Region r;
    if (!isBinOrGray(image) || !regionOf(image, 1, mask, MaskFit::Equal, &r))
        return false;
    *sum = regionSum(r);
    return true;
}

// Count, sum, mean and variance of the included values of one-byte pixels.
bool oneChannelMoments(const QxImage *image, const QxMatrix *mask, Moments *out) noexcept
{
    Region r;
    if (!regionOf(image, 1, mask, MaskFit::Equal, &r))
        return false;
    uint64_t counts[256];
    regionHistogram(r, counts);
    *out = momentsOf(counts);
    return true;
}

} // namespace

extern "C" {

QX_API uint32_t qxSummary(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    uint64_t sum = 0;
    return exactSum(image, mask, &sum) ? static_cast<uint32_t>(sum) : 0u;
}

QX_API int32_t qxSummaryE1(const QxImage *image, __qx_rect r) noexcept
{
    if (qx::refuse16(image))
        return 0;
    qx::survo::Plane p;
    if (!isBinOrGray(image) || !planeOf(image, 1, &p))
        return 0;
    auto clampInto = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    int32_t left = clampInto(r.left, p.width - 1);
    int32_t right = clampInto(r.right, p.width - 1);
    int32_t top = clampInto(r.top, p.height - 1);
    int32_t bottom = clampInto(r.bottom, p.height - 1);
    if (left > right || top > bottom)
        return 0;
    Region region;
    region.image = p;
    region.image.data = p.row(top) + left;
    region.width = right - left + 1;
    region.height = bottom - top + 1;
    // Modulo 2^32, then read as signed: the same bits as qxSummary.
    return static_cast<int32_t>(static_cast<uint32_t>(regionSum(region)));
}

QX_API double qxSummaryF64(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    uint64_t sum = 0;
    return exactSum(image, mask, &sum) ? static_cast<double>(sum) : 0.0;
}

// The sum is taken in 64 bits: a 32-bit sum would wrap on large bright
// images and give a wrong mean.
QX_API double qxAverage(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    if (!isCodeOneToEight(image) || !regionOf(image, 1, mask, MaskFit::Equal, &r))
        return 0.0;
    uint64_t included = regionIncluded(r);
    if (included == 0 || !isBinOrGray(image))
        return 0.0;
    return static_cast<double>(regionSum(r)) / static_cast<double>(included);
}

QX_API double qxVariance(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Moments m;
    if (!isCodeOneToEight(image) || !oneChannelMoments(image, mask, &m) || m.count == 0)
        return 0.0;
    return std::sqrt(m.variance);
}

QX_API int32_t qxProfile(const QxImage *image, const QxMatrix *mask, double *out,
                         int32_t n) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Moments m;
    if (n < 1 || !out || !image || image->imageType > 8 || !oneChannelMoments(image, mask, &m))
        return 0;
    out[0] = static_cast<double>(m.sum);
    if (n < 2)
        return 1;
    if (m.count == 0)
        return 0;
    out[1] = m.mean;
    if (n < 3)
        return 2;
    out[2] = m.variance;
    return 3;
}

QX_API int32_t qxCountPixels(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    if (!image || image->imageType > 8 || !regionOf(image, 1, mask, MaskFit::Cover, &r))
        return 0;
    return saturateInt(regionCountNonZero(r));
}

} // extern "C"

// pixel_measures.cpp - the extreme pixel, the sharpness figure and the
// log-average luminance of an image.
//
//   qxFindPolar, qxGetClearness, qxGetLum
#include <qx/survo.h>

#include "stats_internal.h"

#include "qx_wide.h"
#include <cmath>

using namespace qx::survo;

namespace {

// 255 * sqrt(2): the largest gradient length two byte differences give.
constexpr double kLargestGradient = 360.62445840513925;

// The best included value in column-major order, found with one row-major
// walk: a later row replaces the best only with a strictly better value or
// an equal one further left, which is exactly "first met column by column".
template <typename Better> int32_t findPolar(const Region &r, int32_t *pos, Better better) noexcept
{
    int32_t best = r.image.data[0];
    int32_t bestX = 0, bestY = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t *p = r.image.row(y);
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        for (int32_t x = 0; x < r.width; ++x) {
            if (m && !m[x])
                continue;
            int32_t v = p[x];
            if (better(v, best) || (v == best && x < bestX)) {
                best = v;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (pos) {
        pos[0] = bestX;
        pos[1] = bestY;
    }
    return best;
}

} // namespace

extern "C" {

QX_API int32_t qxFindPolar(const QxImage *image, const QxMatrix *mask, int32_t *pos,
                           int32_t findMin) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image)
        return -1;
    if (image->imageType == QIT_BIN)
        return findMin == 0 ? 1 : 0;
    Region r;
    if (image->imageType != QIT_GRAY || !regionOf(image, 1, mask, MaskFit::Cover, &r))
        return -1;
    if (findMin)
        return findPolar(r, pos, [](int32_t v, int32_t best) { return v < best; });
    return findPolar(r, pos, [](int32_t v, int32_t best) { return v > best; });
}

QX_API double qxGetClearness(const QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image);
    Plane p;
    if (!image || image->imageType != QIT_GRAY || !planeOf(image, 1, &p))
        return 0.0;
    uint64_t sum = 0;
    for (int32_t y = 0; y + 1 < p.height; ++y) {
        const uint8_t *row = p.row(y);
        const uint8_t *below = p.row(y + 1);
        for (int32_t x = 0; x + 1 < p.width; ++x) {
            int32_t dx = row[x] - row[x + 1];
            int32_t dy = row[x] - below[x];
            sum += static_cast<uint32_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        }
    }
    double pixels = static_cast<double>(p.width) * static_cast<double>(p.height);
    return static_cast<double>(sum) / (pixels * kLargestGradient);
}

// Each logarithm is taken in single precision; the logarithms are summed in
// double, because a single-precision sum over millions of pixels drifts far
// from the true mean.
QX_API float qxGetLum(const QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Plane p;
    if (!image || image->imageType != QIT_RGB || !planeOf(image, 3, &p))
        return 0.0f;
    double sum = 0.0;
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t *px = p.row(y);
        double rowSum = 0.0;
        for (int32_t x = 0; x < p.width; ++x, px += 3) {
            float lum = 0.299f * px[2] + 0.587f * px[1] + 0.114f * px[0];
            rowSum += std::log(lum + 0.001f);
        }
        sum += rowSum;
    }
    double pixels = static_cast<double>(p.width) * static_cast<double>(p.height);
    return static_cast<float>(std::exp(sum / pixels));
}

} // extern "C"

// gray.cpp - gray-level measures of a blob over an image: sum, mean and
// spread of the gray values under the blob, and its strength (contrast
// against the rest of its box).
#include "blob_internal.h"

#include "qx_wide.h"
#include <qx/pelo.h>

using namespace qx::blob;

namespace {

struct GrayStats {
    double sum = 0.0;
    double average = 0.0;
    double variance = 0.0;
};

// Measures the gray pixels of the blob's box under the blob's mask.  false
// (stats all 0) when the blob kind is not measured or a temporary cannot
// be made.
bool measureGray(const QxBlob *blob, const QxImage *gray, GrayStats *stats) noexcept
{
    if (!gray || gray->imageType != QIT_GRAY)
        return false;
    if (blob->encoder != BLOB_RAW && blob->encoder != BLOB_CLUSTER)
        return false;
    QxMask *mask = qxTransformToMask(blob, nullptr);
    if (!mask)
        return false;
    QxImage *sub = qxCreateImage(QIT_GRAY, blob->width, blob->height);
    if (!sub) {
        qxDestroyMask(mask);
        return false;
    }
    qxiClear(sub);
    // The part of the box outside the image stays 0.
    qxCopyPixels(gray, blob->leftTop.x, blob->leftTop.y, blob->width, blob->height, sub, 0, 0,
                 blob->width, blob->height);
    const auto *m = reinterpret_cast<const QxMatrix *>(mask);
    stats->sum = static_cast<double>(qxSummary(sub, m));
    stats->average = qxAverage(sub, m);
    stats->variance = qxVariance(sub, m);
    qxDestroyImage(sub);
    qxDestroyMask(mask);
    return true;
}

// The pixel bytes of image can be read at every position of the box.
bool boxInside(const QxBlob *blob, const QxImage *image) noexcept
{
    if (!qx::rowsFit(image, 1))
        return false;
    const int64_t right = static_cast<int64_t>(blob->leftTop.x) + blob->width - 1;
    const int64_t bottom = static_cast<int64_t>(blob->leftTop.y) + blob->height - 1;
    return blob->leftTop.x >= 0 && blob->leftTop.y >= 0 && right < image->width &&
           bottom < image->height;
}

} // namespace

extern "C" {

QX_API double qxbGetSummaryF64(const QxBlob *blob, const QxImage *image, double *pAverage,
                               double *pVariance) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!hasData(blob))
        return 0.0;
    if (pAverage)
        *pAverage = 0.0;
    if (pVariance)
        *pVariance = 0.0;
    KeepLastError keep;
    GrayStats stats;
    if (!measureGray(blob, image, &stats))
        return 0.0;
    if (pAverage)
        *pAverage = stats.average;
    if (pVariance)
        *pVariance = stats.variance;
    return stats.sum;
}

QX_API uint32_t qxbGetSummary(const QxBlob *blob, const QxImage *image, double *pAverage,
                              double *pVariance) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return static_cast<uint32_t>(qxbGetSummaryF64(blob, image, pAverage, pVariance));
}

QX_API double qxbGetAverage(const QxBlob *blob, const QxImage *image, double *pVariance) noexcept
{
    if (qx::refuse16(image))
        return 0;
    double average = 0.0;
    qxbGetSummaryF64(blob, image, &average, pVariance);
    return average;
}

QX_API double qxbGetVariance(const QxBlob *blob, const QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    double variance = 0.0;
    qxbGetSummaryF64(blob, image, nullptr, &variance);
    return variance;
}

QX_API double qxbGetStrength(const QxBlob *blob, const QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image || image->imageType > 8 || !hasData(blob))
        return 0.0;
    // The box must lie inside the image; reading past it is never done.
    if (!boxInside(blob, image))
        return 0.0;
    KeepLastError keep;
    QxImage *shape = qxTransformToImage(blob, nullptr);
    if (!shape)
        return 0.0;
    uint64_t inSum = 0, outSum = 0;
    int64_t inCount = 0, outCount = 0;
    const int32_t w = shape->width < blob->width ? shape->width : blob->width;
    const int32_t h = shape->height < blob->height ? shape->height : blob->height;
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t *b = shape->data.ptr + static_cast<int64_t>(j) * shape->pitch;
        const uint8_t *g = image->data.ptr +
                           static_cast<int64_t>(j + blob->leftTop.y) * image->pitch +
                           blob->leftTop.x;
        for (int32_t i = 0; i < w; ++i) {
            if (b[i]) {
                inSum += g[i];
                ++inCount;
            } else {
                outSum += g[i];
                ++outCount;
            }
        }
    }
    qxDestroyImage(shape);
    if (inCount == 0)
        return 0.0;
    const double inMean = static_cast<double>(inSum) / static_cast<double>(inCount);
    if (outCount == 0)
        return static_cast<double>(static_cast<int64_t>(inMean));
    return inMean - static_cast<double>(outSum) / static_cast<double>(outCount);
}

} // extern "C"

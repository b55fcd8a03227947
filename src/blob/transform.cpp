// transform.cpp - a blob back into pixels: the binary image of its box and
// the mask made from it.
#include "blob_internal.h"

#include "qx_wide.h"
#include <qx/pelo.h>

using namespace qx::blob;

namespace {

bool isOrdinary(int32_t type) noexcept
{
    return type == QIT_BIN || type == QIT_GRAY || type == QIT_RGB || type == QIT_RGBA;
}

// Makes dst a zeroed QIT_BIN image of width x height, or a new one when dst
// is null.  A dst whose pixel layout cannot be retyped safely (special
// types) or that cannot be resized is left as it was: false.
bool prepareTarget(QxImage **target, int32_t width, int32_t height) noexcept
{
    QxImage *dst = *target;
    if (!dst) {
        dst = qxCreateImage(QIT_BIN, width, height);
        if (!dst)
            return false;
    } else {
        if (!isOrdinary(dst->imageType))
            return false;
        const int32_t oldType = dst->imageType;
        dst->imageType = QIT_BIN;
        if (!qxiSetSize(dst, width, height)) {
            dst->imageType = oldType;
            return false;
        }
    }
    qxiClear(dst);
    *target = dst;
    return true;
}

// Draws the outline of a contour, shifted so that leftTop is (0, 0): a
// pixel chain point by point, polygon vertices joined and closed.
void drawContour(const QxBlob *blob, QxImage *dst) noexcept
{
    const auto *contour = static_cast<const QxContour *>(blob->pDataHandler);
    const int32_t n = qxGetContourCountAt(contour, 0);
    const __qx_point_ *pts = qxGetContourDataAt(contour, 0);
    if (n < 1 || !pts)
        return;
    auto at = [&](int32_t i) {
        return __qx_point_{pts[i].x - blob->leftTop.x, pts[i].y - blob->leftTop.y};
    };
    if (n == 1) {
        qxSetPixel(dst, at(0).x, at(0).y, 1);
    } else if (n == 2) {
        qxSetLine(dst, at(0), at(1), 1);
    } else if (qxGetContourCoder(contour) == 0) {
        qxSetPixelE1(dst, pts, n, -blob->leftTop.x, -blob->leftTop.y, 1);
    } else if (qxGetContourCoder(contour) == 1) {
        for (int32_t i = 0; i < n; ++i)
            qxSetLine(dst, at(i), at((i + 1) % n), 1);
    }
}

} // namespace

extern "C" {

QX_API QxImage *qxTransformToImage(const QxBlob *blob, QxImage *dst) noexcept
{
    if (qx::refuse16(dst))
        return dst;
    if (!hasData(blob))
        return dst;
    KeepLastError keep;
    if (blob->encoder == BLOB_RAW) {
        // The blob's own image is the answer; a copy of it.
        const auto *raw = static_cast<const QxBlobRawData *>(blob->pDataHandler);
        if (!dst)
            return qxiDuplicate(&raw->image, nullptr);
        QxImage *target = dst;
        if (!prepareTarget(&target, blob->width, blob->height))
            return dst;
        return qxiClone(&raw->image, dst);
    }
    QxImage *target = dst;
    if (!prepareTarget(&target, blob->width, blob->height))
        return dst;
    if (blob->encoder == BLOB_CLUSTER) {
        const auto *cluster = static_cast<const QxBlobClusterData *>(blob->pDataHandler);
        qxSetPixelE1(target, cluster->pts, cluster->count, -cluster->rect.left, -cluster->rect.top,
                     1);
    } else if (blob->encoder == BLOB_CONTOUR) {
        drawContour(blob, target);
    }
    return target;
}

QX_API QxMask *qxTransformToMask(const QxBlob *blob, QxMask *dst) noexcept
{
    if (!hasData(blob))
        return dst;
    KeepLastError keep;
    QxImage *image = qxTransformToImage(blob, nullptr);
    if (!image)
        return dst;
    QxMask *derived = qmkDeriveMask(image);
    qxDestroyImage(image);
    if (!derived || !dst)
        return derived ? derived : dst;
    // A dst that cannot take the new size (a view of outside bytes) stays
    // as it was, even when it happens to have that size already.
    if (!qmkResize(dst, qmkGetWidth(derived), qmkGetHeight(derived))) {
        qxDestroyMask(derived);
        return dst;
    }
    qmkMerge(dst, derived, 22);
    qxDestroyMask(derived);
    return dst;
}

} // extern "C"

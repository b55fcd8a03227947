// features.cpp - shape measures of one blob: area, centroid, boxes,
// circularity, perimeter, slope and density.  Each dispatches on the blob's
// encoder: a raw blob is measured on its own image (whose origin is the
// blob's leftTop), a contour blob through its contour, a cluster blob on its
// points; contour and cluster measures are in image coordinates already.
#include "blob_internal.h"

#include <qx/kernx.h>

using namespace qx::blob;

namespace {

const QxImage *rawImage(const QxBlob *blob) noexcept
{
    return &static_cast<const QxBlobRawData *>(blob->pDataHandler)->image;
}

const QxContour *contourOf(const QxBlob *blob) noexcept
{
    return static_cast<const QxContour *>(blob->pDataHandler);
}

const QxBlobClusterData *clusterOf(const QxBlob *blob) noexcept
{
    return static_cast<const QxBlobClusterData *>(blob->pDataHandler);
}

// The blob's binary image for a measure: a raw blob's own image as it is
// (the same pixels its rebuilt copy would have), otherwise a temporary
// image rebuilt from the data record and destroyed with this object.
class BlobImage {
public:
    explicit BlobImage(const QxBlob *blob) noexcept
    {
        if (blob->encoder == BLOB_RAW)
            image_ = rawImage(blob);
        else
            image_ = owned_ = qxTransformToImage(blob, nullptr);
    }
    ~BlobImage() { qxDestroyImage(owned_); }
    BlobImage(const BlobImage &) = delete;
    BlobImage &operator=(const BlobImage &) = delete;
    const QxImage *get() const noexcept { return image_; }

private:
    const QxImage *image_ = nullptr;
    QxImage *owned_ = nullptr;
};

// Pixels equal to 1 in the inclusive columns x0..x1 and rows y0..y1.
int64_t onesIn(const QxImage *image, int32_t x0, int32_t x1, int32_t y0, int32_t y1) noexcept
{
    int64_t n = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t *row = image->data.ptr + static_cast<int64_t>(y) * image->pitch;
        for (int32_t x = x0; x <= x1; ++x)
            n += row[x] == 1;
    }
    return n;
}

} // namespace

extern "C" {

QX_API uint32_t qxbGetArea(const QxBlob *blob) noexcept
{
    if (!hasData(blob))
        return 0;
    KeepLastError keep;
    switch (blob->encoder) {
    case BLOB_RAW: return static_cast<uint32_t>(qxArea(rawImage(blob), nullptr));
    case BLOB_CONTOUR:
        return static_cast<uint32_t>(static_cast<int64_t>(qxGetContourArea(contourOf(blob))));
    case BLOB_CLUSTER: return static_cast<uint32_t>(clusterOf(blob)->count);
    default: return 0;
    }
}

QX_API __qx_point_f_ qxbGetCentroid(const QxBlob *blob) noexcept
{
    if (!hasData(blob))
        return __qx_point_f_{0.0f, 0.0f};
    KeepLastError keep;
    switch (blob->encoder) {
    case BLOB_RAW: {
        __qx_point_f_ c = qxCentroid(rawImage(blob), 0);
        return __qx_point_f_{c.x + static_cast<float>(blob->leftTop.x),
                             c.y + static_cast<float>(blob->leftTop.y)};
    }
    case BLOB_CONTOUR: {
        __qx_box2d_ box = qxGetContourBoundBox(contourOf(blob));
        return __qx_point_f_{static_cast<float>(box.cx), static_cast<float>(box.cy)};
    }
    case BLOB_CLUSTER: {
        __qx_box2d_ box = iqxGetBoundBoxE2(clusterOf(blob)->pts, clusterOf(blob)->count);
        return __qx_point_f_{static_cast<float>(box.cx), static_cast<float>(box.cy)};
    }
    default: return __qx_point_f_{0.0f, 0.0f};
    }
}

QX_API __qx_box2d_ qxbGetBoundBox(const QxBlob *blob) noexcept
{
    const __qx_box2d_ none{-1.0, -1.0, -1.0, -1.0, -1.0};
    if (!hasData(blob))
        return none;
    KeepLastError keep;
    switch (blob->encoder) {
    case BLOB_RAW: {
        __qx_box2d_ box = qxGetBoundBox(rawImage(blob), 0);
        box.cx += blob->leftTop.x;
        box.cy += blob->leftTop.y;
        return box;
    }
    case BLOB_CONTOUR: return qxGetContourBoundBox(contourOf(blob));
    case BLOB_CLUSTER: return iqxGetBoundBoxE2(clusterOf(blob)->pts, clusterOf(blob)->count);
    default: return none;
    }
}

QX_API __qx_rect qxbGetRect(const QxBlob *blob) noexcept
{
    if (!hasData(blob))
        return __qx_rect{0, 0, 0, 0};
    return __qx_rect{blob->leftTop.x, blob->leftTop.y, blob->leftTop.x + blob->width,
                     blob->leftTop.y + blob->height};
}

QX_API double qxbGetCircular(const QxBlob *blob) noexcept
{
    if (!hasData(blob))
        return 0.0;
    KeepLastError keep;
    switch (blob->encoder) {
    case BLOB_RAW: return qxCircular(rawImage(blob), 0);
    case BLOB_CONTOUR: return qxGetContourCircular(contourOf(blob));
    default: return 0.0;
    }
}

QX_API int32_t qxbGetPerimeter(const QxBlob *blob) noexcept
{
    if (!hasData(blob))
        return 0;
    KeepLastError keep;
    BlobImage image(blob);
    return image.get() ? qxPerimeter(image.get(), nullptr) : 0;
}

QX_API double qxbGetSlope(const QxBlob *blob) noexcept
{
    if (!blob)
        return 0.0;
    if (!blob->pDataHandler)
        return -1.0;
    return qxbGetBoundBox(blob).angle;
}

QX_API double qxbGetDensity(const QxBlob *blob, int32_t part, void * /*reserved*/) noexcept
{
    if (!hasData(blob))
        return 0.0;
    KeepLastError keep;
    BlobImage holder(blob);
    const QxImage *image = holder.get();
    if (!image || !image->data.ptr || image->width < 1 || image->height < 1)
        return 0.0;
    const int32_t w = image->width, h = image->height;
    const int32_t hw = static_cast<int32_t>(w * 0.5), hh = static_cast<int32_t>(h * 0.5);
    const int64_t all = onesIn(image, 0, w - 1, 0, h - 1);
    int32_t x0 = 0, x1 = w - 1, y0 = 0, y1 = h - 1;
    switch (part) {
    case 1: y1 = hh; break;
    case 2: x0 = hw; break;
    case 4: y0 = hh; break;
    case 8: x1 = hw; break;
    case 3:
        x0 = hw;
        y1 = hh;
        break;
    case 6:
        x0 = hw;
        y0 = hh;
        break;
    case 9:
        x1 = hw;
        y1 = hh;
        break;
    case 12:
        x1 = hw;
        y0 = hh;
        break;
    default:
        // Share of the box: pixels over box area.
        return static_cast<double>(all) / (static_cast<double>(w) * h);
    }
    const int64_t in = onesIn(image, x0, x1, y0, y1);
    if (in == 0 || all == 0)
        return 0.0;
    return static_cast<double>(in) / static_cast<double>(all);
}

} // extern "C"

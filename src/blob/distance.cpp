// distance.cpp - measures between blobs and points: the distance of two
// blobs, the hit test, and the merge entries (which do not merge).
#include "blob_internal.h"

#include <qx/geon.h>
#include <qx/pelo.h>

#include <cmath>

using namespace qx::blob;

namespace {

float pointDistance(__qx_point_ a, __qx_point_ b) noexcept
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Distance of two closed polygons: 0 when a vertex of either lies inside
// the other, else the least distance from a vertex of one to the outline
// of the other (integer distances), starting from first vertex to first
// vertex.
float polygonDistance(const __qx_point_ *p, int32_t n, const __qx_point_ *q, int32_t m) noexcept
{
    if (n < 1 || m < 1)
        return 0.0f;
    for (int32_t i = 0; i < n; ++i)
        if (qxIsPointInPolygonE1(p[i].x, p[i].y, q, m))
            return 0.0f;
    for (int32_t i = 0; i < m; ++i)
        if (qxIsPointInPolygonE1(q[i].x, q[i].y, p, n))
            return 0.0f;
    float best = pointDistance(p[0], q[0]);
    for (int32_t i = 0; i < n; ++i) {
        const float d = static_cast<float>(qxCalcPointToPolylineDistance(p[i].x, p[i].y, q, m, 1));
        best = d < best ? d : best;
    }
    for (int32_t i = 0; i < m; ++i) {
        const float d = static_cast<float>(qxCalcPointToPolylineDistance(q[i].x, q[i].y, p, n, 1));
        best = d < best ? d : best;
    }
    return best;
}

// The four corners used for a distance of the given type; 0 when the type
// takes no corners.
int32_t cornersOf(const QxBlob *blob, int32_t type, __qx_point_ corners[4]) noexcept
{
    if (type == 1)
        return qxRectToVertex(qxbGetRect(blob), corners, 4);
    return qxBox2dToVertex(qxbGetBoundBox(blob), corners, 4);
}

} // namespace

extern "C" {

QX_API float qxbDistance(const QxBlob *a, const QxBlob *b, int32_t type) noexcept
{
    if (!hasData(a) || !hasData(b))
        return 0.0f;
    KeepLastError keep;
    if (type == 0) {
        const __qx_point_f_ ca = qxbGetCentroid(a), cb = qxbGetCentroid(b);
        const float dx = ca.x - cb.x, dy = ca.y - cb.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    if (type != 1 && type != 2)
        return 0.0f;
    __qx_point_ p[4], q[4];
    const int32_t n = cornersOf(a, type, p), m = cornersOf(b, type, q);
    return polygonDistance(p, n, q, m);
}

QX_API int32_t qxbHitTest(const QxBlob *blob, int32_t x, int32_t y) noexcept
{
    if (!hasData(blob))
        return 0;
    if (blob->encoder == BLOB_CLUSTER) {
        const auto *cluster = static_cast<const QxBlobClusterData *>(blob->pDataHandler);
        for (int32_t i = 0; i < cluster->count; ++i)
            if (cluster->pts[i].x == x && cluster->pts[i].y == y)
                return 1;
        return 0;
    }
    if (blob->encoder == BLOB_RAW) {
        const auto *raw = static_cast<const QxBlobRawData *>(blob->pDataHandler);
        const int64_t ix = static_cast<int64_t>(x) - raw->rect.left;
        const int64_t iy = static_cast<int64_t>(y) - raw->rect.top;
        if (ix < INT32_MIN || ix > INT32_MAX || iy < INT32_MIN || iy > INT32_MAX)
            return 0;
        KeepLastError keep;
        return qxGetPixel(&raw->image, static_cast<int32_t>(ix), static_cast<int32_t>(iy)) == 1;
    }
    return 0;
}

QX_API QxBlob *qxbMerge(QxBlob * /*a*/, QxBlob *b) noexcept
{
    return b;
}

QX_API void *qxbMergeTree(void * /*tree*/, int32_t /*option*/, void * /*node*/) noexcept
{
    return nullptr;
}

} // extern "C"

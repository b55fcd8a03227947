// cluster.cpp - cluster blobs: blobs that keep their pixels as a list of
// points, made from the whole foreground or one per component.
#include "blob_internal.h"
#include "qx_seglab.h"
#include "qx_wide.h"

using namespace qx::blob;
using namespace qx::seglab;

namespace {

// A cluster blob of one component's points, in the order they were found.
template <typename P> QxBlob *clusterBlobOf(const Component<P> &c) noexcept
{
    // Allocates the point record before the blob, and frees it if the blob cannot be had. The
    // points are copied in the component's own order. The bounding rect is computed from them and
    // handed to adopt, so the blob's box matches its points.
    QxBlobClusterData *cluster = newClusterData(c.count);
    if (!cluster)
        return nullptr;
    QxBlob *blob = newBlob();
    if (!blob) {
        freeClusterData(cluster);
        return nullptr;
    }
    for (int64_t i = 0; i < c.count; ++i)
        cluster->pts[i] = __qx_point_{c.x(i), c.y(i)};
    boundPoints(cluster);
    adopt(blob, BLOB_CLUSTER, cluster->rect, cluster);
    return blob;
}

// Grid seeds of the sampled scan: non-zero pixels whose column and row are
// multiples of step, in raster order.
bool listSeeds(const QxImage *image, int32_t step, PoolArray<__qx_point_> *seeds,
               int64_t *count) noexcept
{
    // This is ceil(width / step): width 10 with step 4 gives 9 / 4 + 1 = 3 columns, x = 0, 4 and
    // 8. across × down is the most seeds possible, and mulSize refuses a product that overflows.
    const int64_t across = (image->width - 1) / step + 1;
    const int64_t down = (image->height - 1) / step + 1;
    int64_t most = 0;
    if (!qx::mulSize(across, down, &most) || !seeds->allocate(most))
        return false;
    int64_t n = 0;
    for (int64_t y = 0; y < image->height; y += step) {
        const uint8_t *row = qx::rowAt(image, static_cast<int32_t>(y));
        for (int64_t x = 0; x < image->width; x += step)
            if (row[x])
                (*seeds)[n++] = __qx_point_{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
    *count = n;
    return true;
}

} // namespace

extern "C" {

QX_API QxBlob *qxTransToClusterBlob(const QxImage *image, QxBlob *dst) noexcept
{
    // An image rejected by refuse16 stops the call before any other check.
    if (qx::refuse16(image))
        return nullptr;
    if (!isReadableBinary(image))
        return nullptr;
    KeepLastError keep;
    // The first pass only counts the non-zero pixels, so the point array can be sized exactly. The
    // second pass fills it in the same raster order.
    int64_t count = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t *row = qx::rowAt(image, y);
        for (int32_t x = 0; x < image->width; ++x)
            count += row[x] != 0;
    }
    // With no foreground, dst comes back as given, which is null when none was passed.
    if (count == 0)
        return dst;
    QxBlobClusterData *cluster = newClusterData(count);
    if (!cluster)
        return nullptr;
    int64_t n = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t *row = qx::rowAt(image, y);
        for (int32_t x = 0; x < image->width; ++x)
            if (row[x])
                cluster->pts[n++] = __qx_point_{x, y};
    }
    boundPoints(cluster);
    // A supplied dst is cleared and reused; otherwise a new blob is made. If dst still holds data
    // after clearing, the cluster is freed and null returned.
    QxBlob *out = dst ? qxbClear(dst) : newBlob();
    if (!out || out->pDataHandler) { // no memory, or a data record of unknown kind
        freeClusterData(cluster);
        return nullptr;
    }
    adopt(out, BLOB_CLUSTER, cluster->rect, cluster);
    return out;
}

QX_API QxSequence *qxTransToClusterList(const QxImage *image, int32_t eightConnected,
                                        int32_t level) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (!isReadableBinary(image))
        return nullptr;
    KeepLastError keep;
    WorkImage work;
    if (!work.load(image))
        return nullptr;
    PoolArray<__qx_point_> seeds;
    int64_t seedCount = 0;
    // Sampled mode seeds on a 2^level grid with level capped at 10: level 3 gives step 8, and
    // level 12 gives step 1024. With no seeds at all, the call returns null.
    if (level > 0) {
        const int32_t step = 1 << (level > 10 ? 10 : level);
        if (!listSeeds(image, step, &seeds, &seedCount) || seedCount == 0)
            return nullptr;
    }
    QxSequence *list = qxCreateSequence(nullptr);
    if (!list)
        return nullptr;
    QxSequenceWriter writer;
    qxdBeginWrite_(list, &writer);
    auto visit = [&](const auto &component) {
        if (component.count < 2)
            return true; // single pixels make no cluster
        QxBlob *blob = clusterBlobOf(component);
        if (blob && appendBlob(&writer, blob))
            return true;
        // A failed append or blob makes visit return false. done is then false, and the whole list
        // is released below.
        qxDestroyBlob(blob);
        return false;
    };
    const bool eight = eightConnected != 0;
    // Only a pixel of value exactly 1 starts a cluster; any other non-zero
    // value is passed over and stays in the work copy.
    const bool done = level > 0 ? forEachSeededComponent(work, eight, seeds.get(), seedCount, visit)
                                : forEachComponent(
                                      work, eight, [](uint8_t v) { return v == 1; }, visit);
    // Writing is ended before the done check, so the list is in a finished state even when it is
    // released.
    qxdEndWrite_(list, &writer);
    if (!done) {
        qxReleaseBlobList(&list);
        return nullptr;
    }
    // An empty result becomes null only in full-scan mode; sampled mode can return an empty list.
    if (level <= 0 && qsqGetCount(list) == 0) {
        qxDestroySequence(list);
        return nullptr;
    }
    return list;
}

QX_API int32_t qxTransToClusterBlobE1(const QxImage *image, int32_t maxCount,
                                      QxSequence *out) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!out)
        return 0;
    KeepLastError keep;
    // Uses 4-connectivity in sampled mode at level 2, so seeds lie on a 4-pixel grid. A null list
    // leaves out unchanged and returns its current count.
    QxSequence *list = qxTransToClusterList(image, 0, 2);
    if (!list)
        return qsqGetCount(out);
    return selectRecordHolders(list, maxCount, out);
}

QX_API __qx_point_ *qxbGetClusterData(const QxBlob *blob, int32_t *count) noexcept
{
    // Answers null for a null blob, a blob of another encoder, or one without data.
    if (!blob || blob->encoder != BLOB_CLUSTER || !blob->pDataHandler)
        return nullptr;
    const auto *cluster = static_cast<const QxBlobClusterData *>(blob->pDataHandler);
    // count is optional; pass null to get only the points.
    if (count)
        *count = cluster->count;
    return cluster->pts;
}

QX_API int32_t qxbGetClusterSize(const QxBlob *blob) noexcept
{
    if (!blob || blob->encoder != BLOB_CLUSTER || !blob->pDataHandler)
        return 0;
    return static_cast<const QxBlobClusterData *>(blob->pDataHandler)->count;
}

} // extern "C"

// life.cpp - the blob record: creation, clearing, copying, plain accessors,
// and the data records it owns.
#include "blob_internal.h"

#include <qx/tablo.h>

#include "qx_wide.h"
#include <cstring>

using namespace qx::blob;

namespace qx::blob {

// Allocates a blob record with every field set explicitly: no data record, encoder BLOB_NONE and
// an empty box at the origin; null when allocation fails.
QxBlob *newBlob() noexcept
{
    auto *blob = static_cast<QxBlob *>(qxAlloc(sizeof(QxBlob)));
    if (!blob)
        return nullptr;
    blob->objKind = QX_KIND_BLOB;
    blob->tag = 0;
    blob->encoder = BLOB_NONE;
    blob->leftTop = __qx_point_{0, 0};
    blob->width = 0;
    blob->height = 0;
    blob->pDataHandler = nullptr;
    return blob;
}

// Hands data to blob, which then owns it; rect is inclusive, so left 3 and right 7 give width 5. A
// data record already held by blob is overwritten without being released, so callers clear the
// blob first, as qxTransToRawBlob does through qxbClear.
void adopt(QxBlob *blob, int32_t encoder, const __qx_rect &rect, void *data) noexcept
{
    blob->encoder = encoder;
    blob->leftTop = __qx_point_{rect.left, rect.top};
    blob->width = rect.right - rect.left + 1;
    blob->height = rect.bottom - rect.top + 1;
    blob->pDataHandler = data;
}

// Builds the image in a local record and copies it out only on success, so image is left untouched
// when the matrix cannot be made; the matrix call takes height before width.
bool makeBinImage(QxImage *image, int32_t width, int32_t height) noexcept
{
    QxImage made{};
    // The image record begins with the matrix record: the matrix heap gives
    // it the same padded, 16-byte aligned block that pixo's images have.
    if (!qxInitializeMatrix(reinterpret_cast<QxMatrix *>(&made), QX_8UC1, height, width, nullptr, 0,
                            0))
        return false;
    // The matrix call set the shared matrix part; these are the image-only fields.
    made.objKind = QX_KIND_IMAGE;
    made.imageType = QIT_BIN;
    made.originType = 0;
    made.alignBytes = 4;
    // Background starts at 0, so the painters in raw.cpp only need to write the 1s.
    std::memset(made.data.ptr, 0, static_cast<size_t>(made.size));
    *image = made;
    return true;
}

void freeBinImage(QxImage *image) noexcept
{
    qx::releasePixels(image);
    // Zeroing the record leaves no stale pixel pointer behind.
    std::memset(image, 0, sizeof *image);
}

// Sizes the image from the inclusive rect; when the image fails the record is freed, so null means
// nothing stays allocated.
QxBlobRawData *newRawData(const __qx_rect &rect) noexcept
{
    auto *raw = static_cast<QxBlobRawData *>(qxAlloc(sizeof(QxBlobRawData)));
    if (!raw)
        return nullptr;
    // Zeroing first gives the image record a known state before makeBinImage fills it.
    std::memset(raw, 0, sizeof *raw);
    raw->rect = rect;
    if (!makeBinImage(&raw->image, rect.right - rect.left + 1, rect.bottom - rect.top + 1)) {
        qxFree(raw);
        return nullptr;
    }
    return raw;
}

void freeRawData(QxBlobRawData *raw) noexcept
{
    if (!raw)
        return;
    freeBinImage(&raw->image);
    qxFree(raw);
}

// Accepts only 1..INT32_MAX points whose byte size does not overflow; the points are left unset
// and rect stays zero until boundPoints runs.
QxBlobClusterData *newClusterData(int64_t count) noexcept
{
    int64_t bytes = 0;
    if (count < 1 || count > INT32_MAX ||
        !mulSize(count, static_cast<int64_t>(sizeof(__qx_point_)), &bytes))
        return nullptr;
    auto *cluster = static_cast<QxBlobClusterData *>(qxAlloc(sizeof(QxBlobClusterData)));
    if (!cluster)
        return nullptr;
    cluster->rect = __qx_rect{0, 0, 0, 0};
    cluster->count = static_cast<int32_t>(count);
    cluster->pts = static_cast<__qx_point_ *>(qxAlloc(bytes));
    if (!cluster->pts) {
        qxFree(cluster);
        return nullptr;
    }
    return cluster;
}

void freeClusterData(QxBlobClusterData *cluster) noexcept
{
    if (!cluster)
        return;
    qxFree(cluster->pts);
    qxFree(cluster);
}

// Reads pts[0], so count must be at least 1, which newClusterData ensures. Points (2,5) and (4,1)
// give the inclusive rect {2,1,4,5}.
void boundPoints(QxBlobClusterData *cluster) noexcept
{
    const __qx_point_ *p = cluster->pts;
    __qx_rect r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int32_t i = 1; i < cluster->count; ++i) {
        r.left = p[i].x < r.left ? p[i].x : r.left;
        r.right = p[i].x > r.right ? p[i].x : r.right;
        r.top = p[i].y < r.top ? p[i].y : r.top;
        r.bottom = p[i].y > r.bottom ? p[i].y : r.bottom;
    }
    cluster->rect = r;
}

// Returns true for every known kind, including BLOB_NONE; for an unknown kind it returns false and
// keeps pDataHandler, since nothing could be freed.
bool releaseData(QxBlob *blob) noexcept
{
    switch (blob->encoder) {
    case BLOB_NONE: break;
    case BLOB_RAW: freeRawData(static_cast<QxBlobRawData *>(blob->pDataHandler)); break;
    case BLOB_CLUSTER: freeClusterData(static_cast<QxBlobClusterData *>(blob->pDataHandler)); break;
    case BLOB_CONTOUR: qxDestroyContour(static_cast<QxContour *>(blob->pDataHandler)); break;
    default: return false;
    }
    blob->pDataHandler = nullptr;
    return true;
}

} // namespace qx::blob

namespace {

// Deep copy of a data record by encoder; null when memory runs out.
void *copyData(const QxBlob *src) noexcept
{
    // Each branch returns a record owned by the caller, or null with nothing left allocated.
    switch (src->encoder) {
    case BLOB_RAW: {
        const auto *from = static_cast<const QxBlobRawData *>(src->pDataHandler);
        auto *raw = static_cast<QxBlobRawData *>(qxAlloc(sizeof(QxBlobRawData)));
        if (!raw)
            return nullptr;
        std::memset(raw, 0, sizeof *raw);
        raw->rect = from->rect;
        // An owning copy of whatever layout the image has.
        if (!qxiDuplicate(&from->image, &raw->image) || !raw->image.data.ptr) {
            freeRawData(raw);
            return nullptr;
        }
        return raw;
    }
    case BLOB_CLUSTER: {
        const auto *from = static_cast<const QxBlobClusterData *>(src->pDataHandler);
        // newClusterData refuses a count below 1, so a cluster record with no points cannot be
        // copied and the clone fails.
        QxBlobClusterData *cluster = newClusterData(from->count);
        if (!cluster)
            return nullptr;
        cluster->rect = from->rect;
        std::memcpy(cluster->pts, from->pts,
                    sizeof(__qx_point_) * static_cast<size_t>(from->count));
        return cluster;
    }
    case BLOB_CONTOUR: return qxCloneContour(static_cast<const QxContour *>(src->pDataHandler));
    default: return nullptr;
    }
}

} // namespace

extern "C" {

QX_API QxBlob *qxCreateBlob(void) noexcept
{
    return newBlob();
}

// kind 0 makes a raw blob and kind 3 a cluster blob; a null image or any other kind yields an
// empty blob. Only a failed cluster conversion destroys the blob.
QX_API QxBlob *qxCreateBlobEx(const QxImage *image, int32_t kind) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    QxBlob *blob = newBlob();
    if (!blob || !image)
        return blob;
    if (kind == 0) {
        qxTransToRawBlob(image, blob);
    } else if (kind == 3 && !qxTransToClusterBlob(image, blob)) {
        qxDestroyBlob(blob);
        return nullptr;
    }
    return blob;
}

QX_API void qxDestroyBlob(QxBlob *blob) noexcept
{
    if (!blob)
        return;
    KeepLastError keep;
    // A data record of a kind this library does not know cannot be
    // released; the record itself still goes.
    releaseData(blob);
    qxFree(blob);
}

// When releaseData meets an unknown kind, the blob is returned unchanged with its record kept;
// qxTransToRawBlob checks pDataHandler after clearing for this case.
QX_API QxBlob *qxbClear(QxBlob *blob) noexcept
{
    if (!blob)
        return nullptr;
    KeepLastError keep;
    if (!releaseData(blob))
        return blob;
    blob->encoder = BLOB_NONE;
    blob->leftTop = __qx_point_{0, 0};
    blob->width = 0;
    blob->height = 0;
    return blob;
}

// The data is copied before dst is touched, so a failed copy returns null and leaves dst as it
// was. src equal to dst returns dst at once.
QX_API QxBlob *qxbClone(const QxBlob *src, QxBlob *dst) noexcept
{
    if (!src || src == dst)
        return dst;
    KeepLastError keep;
    void *data = nullptr;
    if (src->pDataHandler) {
        data = copyData(src);
        if (!data)
            return nullptr;
    }
    QxBlob *out = dst ? dst : newBlob();
    if (!out || (dst && !releaseData(dst))) {
        // A temporary record carrying src's encoder lets releaseData free the fresh copy by its
        // kind.
        QxBlob holder = *src;
        holder.pDataHandler = data;
        releaseData(&holder);
        // Only the record allocated here is freed; a caller's dst is never freed.
        if (!dst)
            qxFree(out);
        return nullptr;
    }
    out->encoder = src->encoder;
    out->leftTop = src->leftTop;
    out->tag = src->tag;
    out->width = src->width;
    out->height = src->height;
    out->pDataHandler = data;
    return out;
}

QX_API int32_t qxbIsEmpty(const QxBlob *blob) noexcept
{
    return hasData(blob) ? 0 : 1;
}

QX_API int32_t qxbIsNormal(const QxBlob *blob) noexcept
{
    return blob && blob->encoder != BLOB_NONE ? 1 : 0;
}

// -1 marks a null blob for this and the accessors below; qxbGetOffset uses {-1, -1}.
QX_API int32_t qxbGetEncoder(const QxBlob *blob) noexcept
{
    return blob ? blob->encoder : -1;
}

QX_API QxBlob *qxbSetTag(QxBlob *blob, int32_t tag) noexcept
{
    if (blob)
        blob->tag = tag;
    return blob;
}

QX_API int32_t qxbGetTag(const QxBlob *blob) noexcept
{
    return blob ? blob->tag : -1;
}

QX_API __qx_point_ qxbGetOffset(const QxBlob *blob) noexcept
{
    return blob ? blob->leftTop : __qx_point_{-1, -1};
}

QX_API int32_t qxbGetWidth(const QxBlob *blob) noexcept
{
    return blob ? blob->width : -1;
}

QX_API int32_t qxbGetHeight(const QxBlob *blob) noexcept
{
    return blob ? blob->height : -1;
}

} // extern "C"

// contour.cpp - contour blobs: blobs that keep an outline traced by the
// contour analysis, one per contour found, and their edge points.
#include "blob_internal.h"
#include "qx_guard.h"

#include "qx_wide.h"
#include <algorithm>
#include <vector>

using namespace qx::blob;

namespace {

// Retrieval code that makes the tracer follow every border.
constexpr int32_t kRetrieveAll = 65536;
// Tracer parameter of the single-blob and E1 conversions.
constexpr int32_t kParamAll = 7;

// A contour blob that takes over the contour; null when memory runs out
// (the contour is then still the caller's).
QxBlob *contourBlobOf(QxContour *contour) noexcept
{
    QxBlob *blob = newBlob();
    if (blob)
        adopt(blob, BLOB_CONTOUR, qxGetContourRect(contour), contour);
    return blob;
}

// The contours of a contour sequence in order; the sequence is destroyed
// (not the contours, which now belong to the caller).  Empty for null.
// false when memory for the vector ran out (the sequence is then released
// with its contours).
bool takeContours(QxSequence *found, std::vector<QxContour *> *out) noexcept
{
    if (!found)
        return true;
    if (!qx::guarded(false, [&] {
            out->reserve(static_cast<size_t>(qsqGetCount(found)));
            return true;
        })) {
        qxReleaseContours(&found);
        return false;
    }
    QxSequenceReader reader;
    qxdBeginRead_(found, &reader, 0);
    void *value = nullptr;
    while (qsqReadNext_(&reader, &value))
        out->push_back(static_cast<QxContour *>(value));
    qxdEndRead_(found, &reader);
    qxDestroySequence(found);
    return true;
}

void destroyContours(const std::vector<QxContour *> &contours, size_t from) noexcept
{
    for (size_t i = from; i < contours.size(); ++i)
        qxDestroyContour(contours[i]);
}

// Wraps the contours into blobs of a new sequence, in order.  On failure
// every blob and contour is released and null answered.
QxSequence *wrapContours(const std::vector<QxContour *> &contours) noexcept
{
    QxSequence *list = qxCreateSequence(nullptr);
    if (!list) {
        destroyContours(contours, 0);
        return nullptr;
    }
    QxSequenceWriter writer;
    qxdBeginWrite_(list, &writer);
    for (size_t i = 0; i < contours.size(); ++i) {
        QxBlob *blob = contourBlobOf(contours[i]);
        if (!blob || !appendBlob(&writer, blob)) {
            if (blob)
                qxDestroyBlob(blob); // takes its contour with it
            else
                qxDestroyContour(contours[i]);
            destroyContours(contours, i + 1);
            qxdEndWrite_(list, &writer);
            qxReleaseBlobList(&list);
            return nullptr;
        }
    }
    qxdEndWrite_(list, &writer);
    return list;
}

QxSequence *findContours(const QxImage *image, int32_t method, int32_t flags, int32_t mode) noexcept
{
    return qxFindContours(image, method, flags, mode, 0);
}

} // namespace

extern "C" {

QX_API QxBlob *qxTransToContourBlob(const QxImage *image, int32_t method,
                                    void * /*reserved*/) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (!isBinary(image))
        return nullptr;
    KeepLastError keep;
    QxSequence *found = findContours(image, method, kRetrieveAll, kParamAll);
    if (!found)
        return nullptr;
    if (qsqGetCount(found) != 1) {
        qxReleaseContours(&found);
        return nullptr;
    }
    auto *contour = static_cast<QxContour *>(qsqGetFirst_(found));
    QxBlob *blob = contourBlobOf(contour);
    if (!blob) {
        qxReleaseContours(&found);
        return nullptr;
    }
    qxDestroySequence(found); // the container only: the contour is the blob's now
    return blob;
}

QX_API QxSequence *qxTransToContourList(const QxImage *image, int32_t method, int32_t flags,
                                        int32_t mode) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (!isBinary(image))
        return nullptr;
    KeepLastError keep;
    std::vector<QxContour *> contours;
    if (!takeContours(findContours(image, method, flags, mode), &contours))
        return nullptr;
    return wrapContours(contours);
}

QX_API QxSequence *qxTransToContourListE1(const QxImage *image, int32_t method, int32_t flags,
                                          int32_t maxCount) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (!isBinary(image))
        return nullptr;
    KeepLastError keep;
    std::vector<QxContour *> contours;
    if (!takeContours(findContours(image, method, flags, kParamAll), &contours) || contours.empty())
        return nullptr;
    std::vector<std::pair<double, QxContour *>> byArea;
    if (!qx::guarded(false, [&] {
            byArea.reserve(contours.size());
            return true;
        })) {
        destroyContours(contours, 0);
        return nullptr;
    }
    for (QxContour *c : contours)
        byArea.emplace_back(qxGetContourArea(c), c);
    std::stable_sort(byArea.begin(), byArea.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    const size_t keepCount =
        maxCount <= 0 ? 0 : std::min(contours.size(), static_cast<size_t>(maxCount));
    for (size_t i = 0; i < byArea.size(); ++i)
        contours[i] = byArea[i].second;
    destroyContours(contours, keepCount);
    contours.resize(keepCount);
    return wrapContours(contours);
}

QX_API int32_t qxTransToContourBlobE1(const QxImage *image, int32_t maxCount, int32_t method,
                                      int32_t flags, QxSequence *out) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!out)
        return 0;
    KeepLastError keep;
    QxSequence *list = qxTransToContourList(image, method, flags, kParamAll);
    if (!list)
        return qsqGetCount(out);
    return selectRecordHolders(list, maxCount, out);
}

QX_API int32_t qxbGetEdges(const QxBlob *blob, __qx_point_ *buffer, int32_t capacity) noexcept
{
    if (!blob || blob->objKind != QX_KIND_BLOB || blob->encoder != BLOB_CONTOUR ||
        !blob->pDataHandler)
        return 0;
    const auto *contour = static_cast<const QxContour *>(blob->pDataHandler);
    const int32_t n = qxGetContourCountAt(contour, 0);
    if (capacity <= 0 || !buffer)
        return n;
    const int32_t copied = n < capacity ? n : capacity;
    const __qx_point_ *pts = qxGetContourDataAt(contour, 0);
    for (int32_t i = 0; i < copied && pts; ++i)
        buffer[i] = pts[i];
    return pts ? copied : 0;
}

} // extern "C"

// contour.cpp - the contour object and contour sequences: creation,
// cloning, destruction, finding outlines in binary images, choosing the
// largest and clearing.
#include <qx/kernx.h>
#include <qx/survo.h>

#include "qx_guard.h"
#include "qx_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool pointCoder(int32_t coder)
{
    return coder == 0 || coder == 3 || coder == 10;
}

// The kernel's tracing mode for a method of qxFindContours.
int32_t tracingMode(int32_t method)
{
    switch (method) {
    case 1: return 0;
    case 2: return 5;
    case 3: return 2;
    case 10: return 3;
    default: return 1;
    }
}

// Every contour record is made with a tag word behind it.  A traced contour
// keeps its points in the same pool block, behind the record and the tag:
// one allocation per contour instead of two, the points copied once,
// straight from the tracer.  qxDestroyContour knows such a contour by the
// tag (and its points' address) and frees the block once; any other
// contour (tag 0) owns a separate points block.
struct WithPoints {
    QxContour record;
    uint64_t tag;
    uint64_t spare; // keeps the points 16-byte aligned
};
constexpr uint64_t kPointsTag = 0x71784374724f7574ull;

bool pointsEmbedded(const QxContour *c)
{
    return reinterpret_cast<const WithPoints *>(c)->tag == kPointsTag &&
           reinterpret_cast<const char *>(c->pPtArr) ==
               reinterpret_cast<const char *>(c) + sizeof(WithPoints);
}

// A contour of type 2 holding a copy of count points, or null.
QxContour *contourWithPoints(const __qx_point_ *points, int32_t count)
{
    const int64_t bytes = static_cast<int64_t>(sizeof(WithPoints)) +
                          static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(__qx_point_));
    auto *block = static_cast<WithPoints *>(qxAlloc(bytes));
    if (block == nullptr)
        return nullptr;
    block->record = {QX_KIND_CONTOUR, 2, 0, 0, count, reinterpret_cast<__qx_point_ *>(block + 1)};
    block->tag = kPointsTag;
    block->spare = 0;
    std::memcpy(block->record.pPtArr, points, static_cast<size_t>(count) * sizeof(__qx_point_));
    return &block->record;
}

// Appends each traced chain to the result sequence as a contour.
struct ChainCollector {
    QxSequenceWriter writer;
};

int32_t collectChain(void *context, const __qx_point_ *points, int32_t count, int32_t) noexcept
{
    if (count <= 0)
        return 1;
    auto *collector = static_cast<ChainCollector *>(context);
    QxContour *c = contourWithPoints(points, count);
    if (c == nullptr || qsqWriteValue_(&collector->writer, c) == nullptr) {
        qxDestroyContour(c);
        return 0;
    }
    return 1;
}

} // namespace

extern "C" {

QX_API QxContour *qxCreateContour(int32_t type) noexcept
{
    auto *block = static_cast<WithPoints *>(qxAlloc(sizeof(WithPoints)));
    if (block == nullptr)
        return nullptr;
    block->record = {QX_KIND_CONTOUR, type, 0, 0, 0, nullptr};
    block->tag = 0;
    block->spare = 0;
    return &block->record;
}

QX_API void qxDestroyContour(QxContour *contour) noexcept
{
    if (contour == nullptr)
        return;
    if (!pointsEmbedded(contour))
        qxFree(contour->pPtArr);
    qxFree(contour);
}

QX_API void qxContourRecycler(void *contour) noexcept
{
    qxDestroyContour(static_cast<QxContour *>(contour));
}

QX_API QxContour *qxCloneContour(const QxContour *contour) noexcept
{
    if (contour == nullptr)
        return nullptr;
    QxContour *c = qxCreateContour(contour->type);
    if (c == nullptr)
        return nullptr;
    c->coder = contour->coder;
    c->reserved = contour->reserved;
    if (contour->arrSize > 0 && pointCoder(contour->coder) && contour->pPtArr != nullptr) {
        const int64_t bytes = static_cast<int64_t>(contour->arrSize) * 8;
        c->pPtArr = static_cast<__qx_point_ *>(qxAlloc(bytes));
        if (c->pPtArr == nullptr) {
            qxDestroyContour(c);
            return nullptr;
        }
        std::memcpy(c->pPtArr, contour->pPtArr, static_cast<size_t>(bytes));
        c->arrSize = contour->arrSize;
    }
    return c;
}

QX_API QxSequence *qxFindContours(const QxImage *image, int32_t method, int32_t retrieval,
                                  int32_t param, int32_t keep) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (image == nullptr || image->imageType != QIT_BIN || image->width <= 2 || image->height <= 2)
        return nullptr;
    // The collections report through the last error; this library leaves
    // the caller's value as it was.
    qx::KeepLastError keepError;
    QxSequence *result = qxCreateSequenceEx(QX_KIND_CONTOUR, nullptr);
    if (result == nullptr)
        return nullptr;
    const int32_t flag = retrieval == 0x10000 ? 1 : 0;
    ChainCollector collector;
    qxdBeginWrite_(result, &collector.writer);
    const int32_t traced =
        iqxTraceContourChains(image, flag, tracingMode(method), param, collectChain, &collector);
    qxdEndWrite_(result, &collector.writer);
    bool ok = traced > 0;
    if (ok && keep > 0)
        ok = qxChooseContours(result, keep, 2) > 0;
    if (!ok || qsqGetCount(result) == 0) {
        qxReleaseContours(&result);
        return nullptr;
    }
    return result;
}

QX_API int32_t qxChooseContours(QxSequence *seq, int32_t keep, int32_t by) noexcept
{
    if (seq == nullptr)
        return 0;
    if (keep <= 0)
        return seq->total;
    if (seq->flags != QX_KIND_CONTOUR)
        return 0;
    const int32_t count = seq->total;
    if (keep >= count)
        return count;
    struct Entry {
        double value;
        QxSequenceNode *node;
        void *contour;
    };
    std::vector<Entry> list;
    // Without memory for the work list nothing is removed.
    if (!qx::guarded(false, [&] {
            list.reserve(static_cast<size_t>(count));
            return true;
        }))
        return count;
    const int32_t feature = by == 1 ? 1 : 2;
    for (QxSequenceNode *n = seq->first; n != nullptr; n = n->next)
        list.push_back({by == 1 || by == 2
                            ? qxGetContourFeature(static_cast<QxContour *>(n->value), feature)
                            : 0.0,
                        n, n->value});
    // Descending, earlier first among equals (the insertion order that a
    // strictly-smaller search gives).
    if (by == 1 || by == 2)
        std::stable_sort(list.begin(), list.end(),
                         [](const Entry &a, const Entry &b) { return a.value > b.value; });
    // The nodes keep their places; their values take the list order, then
    // the tail beyond keep is removed.
    size_t i = 0;
    for (QxSequenceNode *n = seq->first; n != nullptr; n = n->next)
        n->value = list[i++].contour;
    for (int32_t k = keep; k < count; ++k) {
        // Null when a recycler took the contour; otherwise it is ours to free.
        void *dropped = qsqRemoveLast_(seq);
        qxDestroyContour(static_cast<QxContour *>(dropped));
    }
    return keep;
}

QX_API void qxClearContours(QxSequence *seq) noexcept
{
    if (seq == nullptr || seq->flags != QX_KIND_CONTOUR)
        return;
    if (seq->recycler == nullptr) {
        QxSequenceReader reader;
        qxdBeginRead_(seq, &reader, 0);
        void *value;
        while (qsqReadNext_(&reader, &value))
            qxDestroyContour(static_cast<QxContour *>(value));
        qxdEndRead_(seq, &reader);
    }
    qsqClear(seq);
}

QX_API void qxReleaseContours(QxSequence **seq) noexcept
{
    if (seq == nullptr)
        return;
    qxClearContours(*seq);
    qxDestroySequence(*seq);
    *seq = nullptr;
}

} // extern "C"

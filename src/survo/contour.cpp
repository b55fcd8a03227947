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

// A contour of type 2 holding a copy of the descriptor's points.
QxContour *contourFromChain(const QxGccDescriptor *d)
{
    QxContour *c = qxCreateContour(2);
    if (c == nullptr)
        return nullptr;
    const int64_t bytes =
        static_cast<int64_t>(d->count) * static_cast<int64_t>(sizeof(__qx_point_));
    c->pPtArr = static_cast<__qx_point_ *>(qxAlloc(bytes));
    if (c->pPtArr == nullptr) {
        qxDestroyContour(c);
        return nullptr;
    }
    std::memcpy(c->pPtArr, d->pPoints, static_cast<size_t>(bytes));
    c->arrSize = d->count;
    return c;
}

// Moves the kernel's chains into contours appended to result, releasing
// every descriptor whatever happens.  false when the pool failed.
bool adoptChains(QxSequence *chains, QxSequence *result)
{
    QxSequenceReader reader;
    QxSequenceWriter writer;
    qxdBeginRead_(chains, &reader, 0);
    qxdBeginWrite_(result, &writer);
    bool ok = true;
    void *value;
    while (qsqReadNext_(&reader, &value)) {
        auto *d = static_cast<QxGccDescriptor *>(value);
        if (ok && d != nullptr && d->count > 0) {
            QxContour *c = contourFromChain(d);
            if (c == nullptr || qsqWriteValue_(&writer, c) == nullptr) {
                qxDestroyContour(c);
                ok = false;
            }
        }
        iqxReleaseGccDescriptor(d);
    }
    qxdEndWrite_(result, &writer);
    qxdEndRead_(chains, &reader);
    return ok;
}

} // namespace

extern "C" {

QX_API QxContour *qxCreateContour(int32_t type) noexcept
{
    auto *c = static_cast<QxContour *>(qxAlloc(sizeof(QxContour)));
    if (c == nullptr)
        return nullptr;
    *c = {QX_KIND_CONTOUR, type, 0, 0, 0, nullptr};
    return c;
}

QX_API void qxDestroyContour(QxContour *contour) noexcept
{
    if (contour == nullptr)
        return;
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
    QxSequence *chains = qxCreateSequence(nullptr);
    if (result == nullptr || chains == nullptr) {
        qxDestroySequence(result);
        qxDestroySequence(chains);
        return nullptr;
    }
    const int32_t flag = retrieval == 0x10000 ? 1 : 0;
    const int32_t traced = iqxGetContourChain(image, flag, tracingMode(method), param, chains);
    bool ok = traced > 0 && adoptChains(chains, result);
    qxDestroySequence(chains);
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

// list.cpp - blob lists: appending through a writer, releasing, and the
// record-holder selection behind the E1 conversions.
#include "blob_internal.h"

using namespace qx::blob;

namespace qx::blob {

bool appendBlob(QxSequenceWriter *writer, QxBlob *blob) noexcept
{
    return qsqWriteValue_(writer, blob) != nullptr;
}

int32_t selectRecordHolders(QxSequence *list, int32_t maxCount, QxSequence *out) noexcept
{
    const int32_t limit = maxCount < 1 ? 1 : maxCount;
    uint32_t best = 0;
    bool first = true;
    QxSequenceReader reader;
    qxdBeginRead_(list, &reader, 0);
    void *value = nullptr;
    while (qsqReadNext_(&reader, &value)) {
        auto *blob = static_cast<QxBlob *>(value);
        const uint32_t area = qxbGetArea(blob);
        if (!first && area <= best) {
            qxDestroyBlob(blob);
            continue;
        }
        if (!first && qsqGetCount(out) >= limit) {
            // Without a recycler the removed blob comes back to be
            // destroyed; with one, the recycler has taken it.
            if (auto *dropped = static_cast<QxBlob *>(qsqRemoveLast_(out)))
                qxDestroyBlob(dropped);
        }
        first = false;
        best = area;
        if (!qsqAddFirst_(out, blob))
            qxDestroyBlob(blob); // no node for it: it cannot be handed out
    }
    qxdEndRead_(list, &reader);
    qxDestroySequence(list);
    return qsqGetCount(out);
}

} // namespace qx::blob

extern "C" {

QX_API void qxbReleaseBlobList(QxSequence *list) noexcept
{
    if (!list || list->kind != QX_KIND_SEQUENCE)
        return;
    KeepLastError keep;
    // A list with a recycler hands every blob to it when it is emptied, as
    // the record-holder selection does when it drops one: destroying the
    // blobs here as well would release each of them twice.
    if (list->recycler == nullptr) {
        QxSequenceReader reader;
        qxdBeginRead_(list, &reader, 0);
        void *value = nullptr;
        while (qsqReadNext_(&reader, &value))
            qxDestroyBlob(static_cast<QxBlob *>(value));
        qxdEndRead_(list, &reader);
    }
    qsqClear(list);
}

QX_API void qxReleaseBlobList(QxSequence **list) noexcept
{
    if (!list || !*list)
        return;
    KeepLastError keep;
    qxbReleaseBlobList(*list);
    qxDestroySequence(*list);
    *list = nullptr;
}

} // extern "C"

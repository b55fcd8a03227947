// tree_reader.cpp - walking a tree without recursion.
//
// Contains qtrBeginRead, qtrIsReadEnd, qtrReadNext and qtrEndRead (the
// QX_*_TREE macros of the header).  The reader keeps a queue of items still
// to visit in 16-byte entries of the memory pool; each visited item queues
// its next sibling and its first child, in the reader's order.
#include "colx_internal.h"

namespace {

bool enqueue(QxTreeReader *reader, QxTreeNode *item, QxTreeQueueEntry *entry) noexcept
{
    if (!item)
        return true;
    if (!entry)
        entry = static_cast<QxTreeQueueEntry *>(qxAlloc(sizeof(QxTreeQueueEntry)));
    if (!entry)
        return false;
    *entry = QxTreeQueueEntry{item, nullptr};
    if (reader->queueTail)
        reader->queueTail->next = entry;
    else
        reader->queueHead = entry;
    reader->queueTail = entry;
    return true;
}

} // namespace

extern "C" {

QX_API QxTreeReader *qtrBeginRead(QxTree *tree, int32_t breadthOrder) noexcept
{
    if (!tree)
        return nullptr;
    auto *reader = static_cast<QxTreeReader *>(qxAlloc(sizeof(QxTreeReader)));
    if (!reader)
        return nullptr;
    *reader = QxTreeReader{breadthOrder, nullptr, nullptr};
    if (!enqueue(reader, tree->root, nullptr)) {
        qxFree(reader);
        return nullptr;
    }
    return reader;
}

QX_API int32_t qtrIsReadEnd(const QxTreeReader *reader) noexcept
{
    return !reader || !reader->queueHead;
}

QX_API void *qtrReadNext(QxTreeReader *reader) noexcept
{
    if (qtrIsReadEnd(reader))
        return nullptr;
    QxTreeQueueEntry *entry = reader->queueHead;
    reader->queueHead = entry->next;
    if (!reader->queueHead)
        reader->queueTail = nullptr;
    QxTreeNode *item = entry->item;
    QxTreeNode *first = reader->order == 0 ? item->next : item->firstChild;
    QxTreeNode *second = reader->order == 0 ? item->firstChild : item->next;
    // The entry just taken carries the first of the two; a failed allocation
    // for the second ends that branch of the walk.
    QxTreeQueueEntry *spare = entry;
    if (first) {
        enqueue(reader, first, spare);
        spare = nullptr;
    }
    enqueue(reader, second, spare);
    if (spare && !second)
        qxFree(spare);
    return item->value;
}

QX_API void qtrEndRead(QxTreeReader *reader) noexcept
{
    if (!reader)
        return;
    for (QxTreeQueueEntry *e = reader->queueHead; e;) {
        QxTreeQueueEntry *next = e->next;
        qxFree(e);
        e = next;
    }
    qxFree(reader);
}

} // extern "C"

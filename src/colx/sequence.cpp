// sequence.cpp - sequences: creation, adding, removing, merging.
//
// Contains qxCreateSequence(Ex), qxDestroySequence, qsqAdd*, qsqAppend_,
// qsqInsert*, qsqRemove*, qsqClear and qsqMerge.  Nodes come from the
// sequence's own store; a removed node is unlinked and given back before its
// value goes to the recycler, so a recycler never sees a half-linked chain.
#include "colx_internal.h"

#include <qx_internal.h>

#include <climits>

using colx::chainOf;

namespace {

QxSequenceNode *insertBehind(QxSequence *seq, QxSequenceNode *at, void *value) noexcept
{
    if (seq->total == INT32_MAX)
        return nullptr;
    QxSequenceNode *node = colx::newNode(seq->nodeStore, value);
    if (node)
        colx::linkBehind(chainOf(seq), at, node);
    return node;
}

// Unlinks node, gives it back to the store and the value to the recycler;
// true when the recycler took the value.
bool removeNode(QxSequence *seq, QxSequenceNode *node, QxSequenceNode **next) noexcept
{
    void *value = node->value;
    QxSequenceNode *following = colx::unlink(chainOf(seq), node);
    qxMemoryStoreFree(seq->nodeStore, node);
    if (next)
        *next = following;
    if (!seq->recycler)
        return false;
    seq->recycler(value);
    return true;
}

} // namespace

extern "C" {

QX_API QxSequence *qxCreateSequenceEx(int32_t flags, QxRecycler recycler) noexcept
{
    qx::clearError();
    auto *seq = static_cast<QxSequence *>(qxAlloc(sizeof(QxSequence)));
    if (!seq)
        return qx::fail(QX_ERR_NO_MEMORY, nullptr);
    QxMemoryStore *store = qxCreateMemoryStore(colx::kSeqNodeSize, colx::kSeqNodeChunk);
    if (!store) {
        qxFree(seq);
        return qx::fail(QX_ERR_NO_MEMORY, nullptr);
    }
    *seq = QxSequence{};
    seq->kind = QX_KIND_SEQUENCE;
    seq->flags = flags;
    seq->nodeStore = store;
    seq->recycler = recycler;
    return seq;
}

QX_API QxSequence *qxCreateSequence(QxRecycler recycler) noexcept
{
    return qxCreateSequenceEx(0, recycler);
}

QX_API void qxDestroySequence(QxSequence *seq) noexcept
{
    if (!seq)
        return;
    // Destroying the store releases every node at once; node by node
    // release is needed only to hand the values to a recycler in order.
    if (seq->recycler)
        qsqClear(seq);
    qxDestroyMemoryStore(seq->nodeStore);
    qxFree(seq);
}

QX_API QxSequenceNode *qsqAddLast_(QxSequence *seq, void *value) noexcept
{
    return seq ? insertBehind(seq, seq->last, value) : nullptr;
}

QX_API QxSequenceNode *qsqAppend_(QxSequence *seq, void *value) noexcept
{
    return qsqAddLast_(seq, value);
}

QX_API QxSequenceNode *qsqAddFirst_(QxSequence *seq, void *value) noexcept
{
    return seq && value ? insertBehind(seq, nullptr, value) : nullptr;
}

QX_API QxSequenceNode *qsqInsertAt_(QxSequence *seq, int32_t index, void *value) noexcept
{
    if (!seq)
        return nullptr;
    if (seq->total == 0)
        return insertBehind(seq, seq->last, value);
    QxSequenceNode *at = colx::nodeAt(seq->first, seq->last, seq->total, index);
    return at ? insertBehind(seq, at, value) : nullptr;
}

QX_API QxSequenceNode *qsqInsertBefore_(QxSequence *seq, int32_t index, void *value) noexcept
{
    if (!seq)
        return nullptr;
    if (index <= 0)
        return insertBehind(seq, nullptr, value);
    if (index >= seq->total)
        return insertBehind(seq, seq->last, value);
    return insertBehind(seq, colx::nodeAt(seq->first, seq->last, seq->total, index - 1), value);
}

QX_API QxSequenceNode *qsqInsertAfter_(QxSequence *seq, int32_t index, void *value) noexcept
{
    if (!seq)
        return nullptr;
    if (index >= seq->total - 1)
        return insertBehind(seq, seq->last, value);
    if (index < 0)
        return insertBehind(seq, nullptr, value);
    return insertBehind(seq, colx::nodeAt(seq->first, seq->last, seq->total, index), value);
}

QX_API QxSequenceNode *qsqInsertEx_(QxSequence *seq, QxSequenceNode *item, void *value,
                                    int32_t after) noexcept
{
    qx::clearError();
    if (!seq || !value)
        return nullptr;
    if (!item)
        return insertBehind(seq, after ? seq->last : nullptr, value);
    return insertBehind(seq, after ? item : item->prev, value);
}

QX_API QxSequenceNode *qsqRemoveItem_(QxSequence *seq, QxSequenceNode *item) noexcept
{
    if (!seq || !item || seq->total == 0)
        return nullptr;
    QxSequenceNode *next = nullptr;
    removeNode(seq, item, &next);
    return next;
}

QX_API QxSequenceNode *qsqRemoveAt_(QxSequence *seq, int32_t index) noexcept
{
    qx::clearError();
    if (!seq)
        return nullptr;
    QxSequenceNode *node = colx::nodeAt(seq->first, seq->last, seq->total, index);
    return node ? qsqRemoveItem_(seq, node) : nullptr;
}

QX_API int32_t qsqRemoveElem_(QxSequence *seq, const void *value) noexcept
{
    if (!seq)
        return 0;
    for (QxSequenceNode *n = seq->first; n; n = n->next) {
        if (n->value == value) {
            removeNode(seq, n, nullptr);
            return 1;
        }
    }
    return 0;
}

QX_API void *qsqRemoveFirst_(QxSequence *seq) noexcept
{
    if (!seq || !seq->first)
        return nullptr;
    void *value = seq->first->value;
    return removeNode(seq, seq->first, nullptr) ? nullptr : value;
}

QX_API void *qsqRemoveLast_(QxSequence *seq) noexcept
{
    if (!seq || !seq->last)
        return nullptr;
    void *value = seq->last->value;
    return removeNode(seq, seq->last, nullptr) ? nullptr : value;
}

QX_API void qsqClear(QxSequence *seq) noexcept
{
    if (!seq)
        return;
    while (seq->first)
        removeNode(seq, seq->first, nullptr);
    seq->total = 0;
    seq->last = nullptr;
}

QX_API int32_t qsqMerge(QxSequence *seq, QxSequence *income) noexcept
{
    if (!seq || !income || income->total == 0)
        return 0;
    if (seq->nodeStore == income->nodeStore || seq->comparison)
        return 0;
    // Each value moves into a node of seq's store, one at a time, so that a
    // store running dry leaves every value in exactly one of the two.
    int32_t moved = 0;
    while (income->first && seq->total < INT32_MAX) {
        QxSequenceNode *node = colx::newNode(seq->nodeStore, income->first->value);
        if (!node)
            break;
        colx::linkBehind(chainOf(seq), seq->last, node);
        QxSequenceNode *old = income->first;
        colx::unlink(chainOf(income), old);
        qxMemoryStoreFree(income->nodeStore, old);
        ++moved;
    }
    return moved;
}

} // extern "C"

// guards.cpp - readers, writers, hooks and store accessors of every kind.
//
// Contains qxdBeginRead_, qxdEndRead_, qxdBeginWrite_, qxdEndWrite_,
// qxdSetRecycler, qxdSetComparison, qxdSetCriterion, qxdSetMemoryStore and
// qxdGetMemoryStore.  The collection arrives untyped; its first field names
// the kind and each kind's own record is used from there on, since the
// sequence and the list do not lay their hooks out like the shared head.
#include "colx_internal.h"

#include <mutex>

namespace {

// Checks that the writer still uses the sequence's node store and holds a non-negative count, then
// copies the writer's count and end nodes into the sequence. A count of 0 empties both ends
// whatever the writer's node fields hold. It returns the new total, or -1 when the writer is
// refused, and then the sequence is left untouched.
int32_t endSequenceWrite(QxSequence *seq, QxSequenceWriter *w) noexcept
{
    // Nodes of another store would later be released into the wrong one.
    if (w->nodeStore != seq->nodeStore || w->count < 0)
        return -1;
    if (w->count == 0) {
        seq->first = seq->last = nullptr;
    } else {
        seq->first = w->pHead;
        seq->last = w->pTail;
    }
    seq->total = w->count;
    return seq->total;
}

// The store fields of a collection, with what a new node store must offer.
struct Stores {
    // Address of the collection's own node-store field, so that swapStore can replace the store in
    // place.
    QxMemoryStore **node = nullptr;
    // Stays null for a sequence, which has no data store; any request for its data store then
    // finds no slot.
    QxMemoryStore **data = nullptr;
    int32_t nodeSize = 0; // 0: the kind keeps no nodes in its node store
    // Element count at the time of the call, used to refuse a node-store swap while nodes are
    // handed out.
    int32_t total = 0;
};

// Unknown kinds get the default record, whose slots are null, so every caller treats them as
// having no stores.
Stores storesOf(void *collect) noexcept
{
    Stores s;
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE: {
        auto *seq = static_cast<QxSequence *>(collect);
        s = {&seq->nodeStore, nullptr, colx::kSeqNodeSize, seq->total};
        break;
    }
    case QX_KIND_LIST: {
        auto *list = static_cast<QxList *>(collect);
        s = {&list->nodeStore, &list->dataStore, colx::kSeqNodeSize, list->total};
        break;
    }
    case QX_KIND_CLUSTER: {
        auto *cl = static_cast<QxCluster *>(collect);
        // A node size of 0 lets a cluster's node store be replaced at any time, by any store or by
        // null.
        s = {&cl->nodeStore, &cl->dataStore, 0, cl->total};
        break;
    }
    case QX_KIND_TREE: {
        auto *tree = static_cast<QxTree *>(collect);
        s = {&tree->nodeStore, &tree->dataStore, colx::kTreeNodeSize, tree->total};
        break;
    }
    default: break;
    }
    return s;
}

// A nonzero which picks the data slot, 0 the node slot. Returns the previous store, or null when
// there is no slot, the store is unchanged or the swap is refused.
QxMemoryStore *swapStore(void *collect, QxMemoryStore *store, int32_t which) noexcept
{
    Stores s = storesOf(collect);
    QxMemoryStore **slot = which ? s.data : s.node;
    // Passing the store already in place changes nothing and also yields null.
    if (!slot || *slot == store)
        return nullptr;
    // Nodes already handed out must go back to the store they came from.
    if (!which && s.nodeSize > 0 &&
        (!store || s.total > 0 || qxMemoryStoreItemSize(store) < s.nodeSize))
        return nullptr;
    // Example of what reaches this point: a list holding 3 nodes is refused a new node store
    // because total > 0. An empty tree is refused a store whose item size is below kTreeNodeSize.
    // Data slots pass without these checks, and may also be set to null.
    QxMemoryStore *old = *slot;
    *slot = store;
    return old;
}

} // namespace

extern "C" {

// Only sequences and clusters take readers; any other kind yields null, and the reader is left as
// it was. On success the same reader pointer comes back.
QX_API void *qxdBeginRead_(void *collect, void *reader, int32_t fromEnd) noexcept
{
    if (!reader)
        return nullptr;
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE: {
        auto *seq = static_cast<QxSequence *>(collect);
        // On an empty sequence both ends are null, so the reader starts with no current node.
        static_cast<QxSequenceReader *>(reader)->current = fromEnd ? seq->last : seq->first;
        return reader;
    }
    case QX_KIND_CLUSTER:
        colx::clusterBeginRead(static_cast<QxCluster *>(collect),
                               static_cast<QxClusterReader *>(reader));
        return reader;
    default: return nullptr;
    }
}

// Clears the reader's current node for the two kinds that qxdBeginRead_ supports; other kinds
// leave the reader as it is.
QX_API void qxdEndRead_(void *collect, void *reader) noexcept
{
    if (!reader)
        return;
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE: static_cast<QxSequenceReader *>(reader)->current = nullptr; break;
    case QX_KIND_CLUSTER: static_cast<QxClusterReader *>(reader)->current = nullptr; break;
    default: break;
    }
}

// Fills the writer with a snapshot of the sequence's count, node store and end nodes. Changes made
// through it reach the sequence only when qxdEndWrite_ is called with the same writer.
QX_API void *qxdBeginWrite_(void *collect, void *writer) noexcept
{
    if (!writer)
        return nullptr;
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE: {
        auto *seq = static_cast<QxSequence *>(collect);
        auto *w = static_cast<QxSequenceWriter *>(writer);
        *w = QxSequenceWriter{seq->total, seq->nodeStore, seq->last, seq->first};
        return w;
    }
    case QX_KIND_CLUSTER:
        return colx::clusterBeginWrite(static_cast<QxCluster *>(collect),
                                       static_cast<QxClusterWriter *>(writer));
    default: return nullptr;
    }
}

// Returns the collection's new count, or -1 for a null writer, an unsupported kind or a writer
// that endSequenceWrite refuses.
QX_API int32_t qxdEndWrite_(void *collect, void *writer) noexcept
{
    if (!writer)
        return -1;
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE:
        return endSequenceWrite(static_cast<QxSequence *>(collect),
                                static_cast<QxSequenceWriter *>(writer));
    case QX_KIND_CLUSTER:
        return colx::clusterEndWrite(static_cast<QxCluster *>(collect),
                                     static_cast<QxClusterWriter *>(writer));
    default: return -1;
    }
}

// Only the list's recycler is set under its lock. Cluster and tree recyclers are assigned
// directly, and a sequence keeps the recycler it was created with.
QX_API void qxdSetRecycler(void *collect, QxRecycler fn) noexcept
{
    switch (colx::kindOf(collect)) {
    case QX_KIND_LIST: {
        auto *list = static_cast<QxList *>(collect);
        std::lock_guard<std::recursive_mutex> hold(colx::lockOf(list));
        list->recycler = fn;
        break;
    }
    case QX_KIND_CLUSTER: static_cast<QxCluster *>(collect)->recycler = fn; break;
    case QX_KIND_TREE: static_cast<QxTree *>(collect)->recycler = fn; break;
    default: // a sequence's recycler is fixed at creation
        break;
    }
}

// Sequences and lists are written through their own records. Clusters and trees are written
// through the shared head's fields.
QX_API void qxdSetComparison(void *collect, QxComparison fn, void *param) noexcept
{
    switch (colx::kindOf(collect)) {
    case QX_KIND_SEQUENCE: {
        auto *seq = static_cast<QxSequence *>(collect);
        seq->comparison = fn;
        seq->comparisonParam = param;
        break;
    }
    case QX_KIND_LIST: {
        auto *list = static_cast<QxList *>(collect);
        std::lock_guard<std::recursive_mutex> hold(colx::lockOf(list));
        list->comparison = fn;
        list->comparisonParam = param;
        break;
    }
    case QX_KIND_CLUSTER:
    case QX_KIND_TREE: {
        auto *head = static_cast<QxCollection *>(collect);
        head->comparison = fn;
        head->comparisonParam = param;
        break;
    }
    default: break;
    }
}

// Sequences and unknown kinds are left unchanged.
QX_API void qxdSetCriterion(void *collect, QxCriterion fn, void *param) noexcept
{
    switch (colx::kindOf(collect)) {
    case QX_KIND_LIST: {
        auto *list = static_cast<QxList *>(collect);
        std::lock_guard<std::recursive_mutex> hold(colx::lockOf(list));
        list->criterion = fn;
        list->criterionParam = param;
        break;
    }
    case QX_KIND_CLUSTER:
    case QX_KIND_TREE: {
        auto *head = static_cast<QxCollection *>(collect);
        head->criterion = fn;
        head->criterionParam = param;
        break;
    }
    default: // a sequence has no criterion
        break;
    }
}

// For a list the swap runs under the list's lock, so it cannot interleave with a list operation,
// which holds the same lock throughout.
QX_API QxMemoryStore *qxdSetMemoryStore(void *collect, QxMemoryStore *store, int32_t which) noexcept
{
    if (colx::kindOf(collect) == QX_KIND_LIST) {
        auto *list = static_cast<QxList *>(collect);
        std::lock_guard<std::recursive_mutex> hold(colx::lockOf(list));
        return swapStore(collect, store, which);
    }
    return swapStore(collect, store, which);
}

// The const is cast away only to look up the kind and the lock; the store fields are only read.
QX_API QxMemoryStore *qxdGetMemoryStore(const void *collect, int32_t which) noexcept
{
    auto *c = const_cast<void *>(collect);
    if (colx::kindOf(c) == QX_KIND_LIST) {
        std::lock_guard<std::recursive_mutex> hold(colx::lockOf(static_cast<QxList *>(c)));
        // A list has both a node and a data slot, so slot is never null on this path.
        QxMemoryStore **slot = which ? storesOf(c).data : storesOf(c).node;
        return *slot;
    }
    Stores s = storesOf(c);
    QxMemoryStore **slot = which ? s.data : s.node;
    // A sequence's data slot and every slot of an unknown kind are null, so the result is null
    // there.
    return slot ? *slot : nullptr;
}

} // extern "C"

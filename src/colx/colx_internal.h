// colx_internal.h - helpers shared by the collection sources; never installed.
#ifndef QX_COLX_INTERNAL_H
#define QX_COLX_INTERNAL_H

#include <qx/colx.h>

#include <cstdint>
#include <mutex>

namespace colx {

// Node stores of the collections: item size and chunk parameter.
constexpr int32_t kSeqNodeSize = 24;
constexpr int32_t kSeqNodeChunk = 6;
constexpr int32_t kTreeNodeSize = 48;
constexpr int32_t kTreeNodeChunk = 3;
constexpr int32_t kTreeDataSize = 8;
constexpr int32_t kTreeDataChunk = 16;

inline int32_t kindOf(const void *collect) noexcept
{
    return collect ? *static_cast<const int32_t *>(collect) : 0;
}

// The ends and count of a doubly linked chain of 24-byte nodes.  Sequences
// (first/last) and lists (pHead/pTail) keep them under different names.
struct Chain {
    QxSequenceNode **first;
    QxSequenceNode **last;
    int32_t *total;
};

inline Chain chainOf(QxSequence *seq) noexcept
{
    return {&seq->first, &seq->last, &seq->total};
}

inline Chain chainOf(QxList *list) noexcept
{
    return {&list->pHead, &list->pTail, &list->total};
}

// Links node directly behind `at`, or in front of the first node when `at`
// is null, and counts it.
inline void linkBehind(Chain c, QxSequenceNode *at, QxSequenceNode *node) noexcept
{
    QxSequenceNode *after = at ? at->next : *c.first;
    node->prev = at;
    node->next = after;
    if (at)
        at->next = node;
    else
        *c.first = node;
    if (after)
        after->prev = node;
    else
        *c.last = node;
    ++*c.total;
}

// Takes node out of the chain and uncounts it; returns the node that
// followed it.  The node itself is left to the caller.
inline QxSequenceNode *unlink(Chain c, QxSequenceNode *node) noexcept
{
    QxSequenceNode *next = node->next;
    if (node->prev)
        node->prev->next = next;
    else
        *c.first = next;
    if (next)
        next->prev = node->prev;
    else
        *c.last = node->prev;
    if (--*c.total <= 0) {
        *c.total = 0;
        *c.first = nullptr;
        *c.last = nullptr;
    }
    return next;
}

// The node at index, walking from the nearer end; null outside 0..total-1.
inline QxSequenceNode *nodeAt(QxSequenceNode *first, QxSequenceNode *last, int32_t total,
                              int32_t index) noexcept
{
    if (index < 0 || index >= total)
        return nullptr;
    if (index <= total / 2) {
        QxSequenceNode *n = first;
        for (int32_t i = 0; n && i < index; ++i)
            n = n->next;
        return n;
    }
    QxSequenceNode *n = last;
    for (int32_t i = total - 1; n && i > index; --i)
        n = n->prev;
    return n;
}

// A node of the store holding value, unlinked; null when the store is dry.
inline QxSequenceNode *newNode(QxMemoryStore *store, void *value) noexcept
{
    auto *node = static_cast<QxSequenceNode *>(qxMemoryStoreAlloc(store));
    if (node)
        *node = QxSequenceNode{nullptr, nullptr, value};
    return node;
}

// Cluster parts shared between its sources and the guards.
void freeBlock(QxClusterBlock *block) noexcept;
void freeBlocksFrom(QxClusterBlock *block) noexcept;
uint8_t *clusterElem(QxCluster *cl, int64_t index) noexcept;
void clusterBeginRead(QxCluster *cl, QxClusterReader *reader) noexcept;
QxClusterWriter *clusterBeginWrite(QxCluster *cl, QxClusterWriter *writer) noexcept;
int32_t clusterEndWrite(QxCluster *cl, QxClusterWriter *writer) noexcept;

// The list's lock lives behind its `lock` field.
inline std::recursive_mutex &lockOf(QxList *list) noexcept
{
    return *static_cast<std::recursive_mutex *>(list->lock);
}

} // namespace colx

#endif // QX_COLX_INTERNAL_H

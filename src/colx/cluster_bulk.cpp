// cluster_bulk.cpp - clusters: merging, bulk copies, readers and writers.
//
// Contains qclMerge, qclRevertToArray, qclSetArray and the cluster side of
// the guards (begin read, begin and end write).  Merging and committing a
// writer both splice a chain of blocks into a cluster; neither allocates, so
// neither can lose elements half way.
#include "colx_internal.h"

#include <qx_internal.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int64_t blocksFor(int64_t count, int32_t delta) noexcept
{
    return (count + delta - 1) / delta;
}

// Moves a chain of `blocks` blocks holding `count` elements (every block full
// but the last) into cl.  A chain of full blocks goes in front of the
// cluster's first block; a partly filled chain behind a full cluster; else the
// chain's full blocks go in front and the elements of its last block fill
// the cluster's last block, the rest staying in that chain block, which then
// becomes the cluster's new last block (or is freed when nothing is left).
void spliceChain(QxCluster *cl, QxClusterBlock *first, QxClusterBlock *last, int32_t blocks,
                 int32_t count) noexcept
{
    const int32_t delta = cl->delta;
    const size_t es = static_cast<size_t>(cl->elemSize);
    first->prev = nullptr;
    last->next = nullptr;
    if (cl->blockCount == 0) {
        cl->startBlock = first;
        cl->endBlock = last;
        cl->blockCount = blocks;
        cl->total = count;
        return;
    }
    const bool chainFull = count == static_cast<int64_t>(blocks) * delta;
    const bool clusterFull = cl->total == static_cast<int64_t>(cl->blockCount) * delta;
    if (chainFull) {
        last->next = cl->startBlock;
        cl->startBlock->prev = last;
        cl->startBlock = first;
    } else if (clusterFull) {
        first->prev = cl->endBlock;
        cl->endBlock->next = first;
        cl->endBlock = last;
    } else {
        if (first != last) {
            QxClusterBlock *lastFull = last->prev;
            lastFull->next = cl->startBlock;
            cl->startBlock->prev = lastFull;
            cl->startBlock = first;
            last->prev = nullptr;
        }
        const int32_t inLast = count - (blocks - 1) * delta;
        const int32_t used = cl->total % delta;
        const int32_t take = std::min(inLast, delta - used);
        std::memcpy(cl->endBlock->data.ptr + used * es, last->data.ptr, take * es);
        if (inLast > take) {
            std::memmove(last->data.ptr, last->data.ptr + take * es, (inLast - take) * es);
            last->prev = cl->endBlock;
            cl->endBlock->next = last;
            cl->endBlock = last;
        } else {
            colx::freeBlock(last);
            --blocks;
        }
    }
    cl->blockCount += blocks;
    cl->total += count;
}

} // namespace

namespace colx {

void clusterBeginRead(QxCluster *cl, QxClusterReader *reader) noexcept
{
    *reader = QxClusterReader{cl->total, 0, 0, cl->delta, cl->elemSize, cl->startBlock};
}

QxClusterWriter *clusterBeginWrite(QxCluster *cl, QxClusterWriter *writer) noexcept
{
    QxClusterBlock *block = qclNewBlock(cl->elemSize, cl->delta);
    *writer = QxClusterWriter{0, block ? 1 : 0, cl->elemSize, 0, cl->delta, block};
    return block ? writer : nullptr;
}

int32_t clusterEndWrite(QxCluster *cl, QxClusterWriter *writer) noexcept
{
    QxClusterBlock *last = writer->block, *first = last;
    int64_t blocks = 0;
    for (QxClusterBlock *b = last; b; b = b->prev, ++blocks)
        first = b;
    const int32_t count = writer->count;
    bool ok = writer->elemSize == cl->elemSize && writer->delta == cl->delta && count >= 0 &&
              count <= INT32_MAX - cl->total;
    int64_t needed = ok ? blocksFor(count, cl->delta) : 0;
    if (ok && blocks == needed + 1) { // the empty block opened after a full one
        QxClusterBlock *empty = last;
        last = empty->prev;
        if (last)
            last->next = nullptr;
        else
            first = nullptr;
        colx::freeBlock(empty);
        --blocks;
    }
    ok = ok && blocks == needed;
    *writer = QxClusterWriter{0, 0, writer->elemSize, 0, writer->delta, nullptr};
    if (!ok || count == 0) {
        // Nothing that can join the cluster: give the blocks back.
        freeBlocksFrom(first);
        return ok ? cl->total : -1;
    }
    spliceChain(cl, first, last, static_cast<int32_t>(blocks), count);
    return cl->total;
}

} // namespace colx

extern "C" {

QX_API QxCluster *qclMerge(QxCluster *dest, QxCluster *src) noexcept
{
    qx::clearError();
    if (!dest || !src || dest == src || src->total == 0)
        return dest;
    if (dest->dataType != src->dataType || dest->recycler != src->recycler ||
        dest->elemSize != src->elemSize || dest->delta != src->delta ||
        dest->total > INT32_MAX - src->total)
        return dest;
    spliceChain(dest, src->startBlock, src->endBlock, src->blockCount, src->total);
    src->startBlock = src->endBlock = nullptr;
    src->total = 0;
    src->blockCount = 0;
    return dest;
}

QX_API int32_t qclRevertToArray(const QxCluster *cl, QxSlice slice, void *array,
                                int32_t maxCount) noexcept
{
    qx::clearError();
    if (!cl || !array || maxCount < 1 || cl->total == 0)
        return 0;
    int32_t start = std::max(slice.start, 0);
    int32_t end = slice.end < 0 ? cl->total - 1 : std::min(slice.end, cl->total - 1);
    if (start >= cl->total || end < start)
        return 0;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(maxCount, int64_t{end} - start + 1));
    const QxClusterBlock *block = cl->startBlock;
    for (int32_t i = start / cl->delta; i > 0; --i)
        block = block->next;
    const size_t es = static_cast<size_t>(cl->elemSize);
    auto *out = static_cast<uint8_t *>(array);
    int32_t offset = start % cl->delta;
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(out + i * es, block->data.ptr + offset * es, es);
        if (++offset == cl->delta) {
            block = block->next;
            offset = 0;
        }
    }
    return n;
}

QX_API int32_t qclSetArray(QxCluster *cl, const void *array, int32_t count) noexcept
{
    qx::clearError();
    if (!cl || count < 0 || (count > 0 && !array))
        return -1;
    const int32_t oldTotal = cl->total;
    const int32_t delta = cl->delta;
    const size_t es = static_cast<size_t>(cl->elemSize);
    const auto needed = static_cast<int32_t>(blocksFor(count, delta));

    // Every missing block is had before anything changes.
    QxClusterBlock *extraFirst = nullptr, *extraLast = nullptr;
    for (int32_t i = cl->blockCount; i < needed; ++i) {
        QxClusterBlock *block = qclNewBlock(cl->elemSize, delta);
        if (!block) {
            colx::freeBlocksFrom(extraFirst);
            return qx::fail(QX_ERR_NO_MEMORY, -1);
        }
        block->prev = extraLast;
        if (extraLast)
            extraLast->next = block;
        else
            extraFirst = block;
        extraLast = block;
    }
    if (extraFirst) {
        extraFirst->prev = cl->endBlock;
        if (cl->endBlock)
            cl->endBlock->next = extraFirst;
        else
            cl->startBlock = extraFirst;
        cl->endBlock = extraLast;
        cl->blockCount = needed;
    }

    // Overwrite in position order; a source inside the cluster's own blocks
    // never lies behind the position being written, so it is read first.
    QxClusterBlock *block = cl->startBlock;
    QxClusterBlock *lastKept = nullptr;
    const auto *in = static_cast<const uint8_t *>(array);
    for (int32_t pos = 0, offset = 0; pos < std::max(count, oldTotal); ++pos) {
        uint8_t *at = block->data.ptr + offset * es;
        if (pos < oldTotal && cl->recycler)
            cl->recycler(at);
        if (pos < count) {
            std::memmove(at, in + pos * es, es);
            lastKept = block;
        }
        if (++offset == delta) {
            block = block->next;
            offset = 0;
        }
    }
    cl->total = count;
    if (count >= oldTotal)
        return oldTotal;

    QxClusterBlock *drop = lastKept ? lastKept->next : cl->startBlock;
    if (lastKept)
        lastKept->next = nullptr;
    else
        cl->startBlock = nullptr;
    cl->endBlock = lastKept;
    colx::freeBlocksFrom(drop);
    cl->blockCount = needed;
    return cl->blockCount;
}

} // extern "C"

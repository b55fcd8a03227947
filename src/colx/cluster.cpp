// cluster.cpp - clusters: creation, appending, element access and removal.
//
// Contains qxCreateCluster(Ex), qxDestroyCluster, qclClear, qclRemoveAll,
// qclGetCount, qclIsEmpty, qclAppend(Ex), qclGetAt, qclSetAt, qclRemoveAt and
// qclRemove.  Elements sit by value in blocks of about 128 bytes; removing
// one moves the last element into the hole, so nothing ever shifts.
#include "colx_internal.h"
#include "qx_guard.h"

#include <qx_internal.h>

#include <climits>
#include <cstring>
#include <vector>

namespace colx {

void freeBlock(QxClusterBlock *block) noexcept
{
    qxFree(block->data.ptr);
    qxFree(block);
}

void freeBlocksFrom(QxClusterBlock *block) noexcept
{
    while (block) {
        QxClusterBlock *next = block->next;
        freeBlock(block);
        block = next;
    }
}

// Address of element index (0 <= index < total); the last block is reached
// directly, the others by walking from the first.
uint8_t *clusterElem(QxCluster *cl, int64_t index) noexcept
{
    int64_t blockNo = index / cl->delta;
    QxClusterBlock *block = cl->endBlock;
    if (blockNo != cl->blockCount - 1) {
        block = cl->startBlock;
        for (int64_t i = 0; i < blockNo; ++i)
            block = block->next;
    }
    return block->data.ptr + (index % cl->delta) * cl->elemSize;
}

} // namespace colx

namespace {

int32_t elemSizeOfType(int32_t dataType) noexcept
{
    static const int32_t depthBytes[8] = {1, 1, 2, 2, 4, 4, 8, 4};
    return depthBytes[QX_TYPE_DEPTH(dataType)] * QX_TYPE_CHANNELS(dataType);
}

bool appendOne(QxCluster *cl, const void *elem) noexcept
{
    if (cl->total == INT32_MAX)
        return false;
    if (static_cast<int64_t>(cl->blockCount) * cl->delta == cl->total) {
        QxClusterBlock *block = qclNewBlock(cl->elemSize, cl->delta);
        if (!block)
            return false;
        block->prev = cl->endBlock;
        if (cl->endBlock)
            cl->endBlock->next = block;
        else
            cl->startBlock = block;
        cl->endBlock = block;
        ++cl->blockCount;
    }
    std::memcpy(cl->endBlock->data.ptr + static_cast<int64_t>(cl->total % cl->delta) * cl->elemSize,
                elem, static_cast<size_t>(cl->elemSize));
    ++cl->total;
    return true;
}

// Removes the element at hole: recycler first, then the last element moves
// in, and an end block left empty is freed.
void removeHole(QxCluster *cl, uint8_t *hole) noexcept
{
    if (cl->recycler)
        cl->recycler(hole);
    uint8_t *lastElem =
        cl->endBlock->data.ptr + static_cast<int64_t>((cl->total - 1) % cl->delta) * cl->elemSize;
    if (lastElem != hole)
        std::memcpy(hole, lastElem, static_cast<size_t>(cl->elemSize));
    --cl->total;
    if (cl->total <= static_cast<int64_t>(cl->blockCount - 1) * cl->delta) {
        QxClusterBlock *gone = cl->endBlock;
        cl->endBlock = gone->prev;
        if (cl->endBlock)
            cl->endBlock->next = nullptr;
        else
            cl->startBlock = nullptr;
        colx::freeBlock(gone);
        --cl->blockCount;
    }
}

} // namespace

extern "C" {

QX_API QxCluster *qxCreateClusterEx(int32_t elemSize, int32_t flags, QxRecycler recycler) noexcept
{
    qx::clearError();
    if (elemSize < 1)
        return qx::fail(QX_ERR_BAD_SIZE, nullptr);
    auto *cl = static_cast<QxCluster *>(qxAlloc(sizeof(QxCluster)));
    if (!cl)
        return qx::fail(QX_ERR_NO_MEMORY, nullptr);
    *cl = QxCluster{};
    cl->kind = QX_KIND_CLUSTER;
    cl->flags = flags;
    cl->dataType = QX_DEPTH_RAW32;
    cl->elemSize = elemSize;
    cl->recycler = recycler;
    cl->delta = static_cast<int32_t>((static_cast<int64_t>(elemSize) + 127) / elemSize);
    return cl;
}

QX_API QxCluster *qxCreateCluster(int32_t dataType, QxRecycler recycler) noexcept
{
    qx::clearError();
    if (dataType < 0 || dataType > 511)
        return qx::fail(QX_ERR_BAD_TYPE, nullptr);
    if (QX_TYPE_DEPTH(dataType) == QX_DEPTH_RAW32)
        return nullptr;
    QxCluster *cl = qxCreateClusterEx(elemSizeOfType(dataType), -1, recycler);
    if (cl)
        cl->dataType = dataType;
    return cl;
}

QX_API void qxDestroyCluster(QxCluster *cl) noexcept
{
    if (!cl)
        return;
    qclClear(cl);
    // Stores handed to the cluster through qxdSetMemoryStore are its own.
    qxDestroyMemoryStore(cl->nodeStore);
    qxDestroyMemoryStore(cl->dataStore);
    qxFree(cl);
}

QX_API void qclClear(QxCluster *cl) noexcept
{
    if (!cl)
        return;
    if (cl->recycler) {
        QxClusterBlock *block = cl->startBlock;
        for (int64_t i = 0; i < cl->total && block; ++i) {
            int64_t offset = i % cl->delta;
            cl->recycler(block->data.ptr + offset * cl->elemSize);
            if (offset == cl->delta - 1)
                block = block->next;
        }
    }
    colx::freeBlocksFrom(cl->startBlock);
    cl->startBlock = cl->endBlock = nullptr;
    cl->total = 0;
    cl->blockCount = 0;
}

QX_API void qclRemoveAll(QxCluster *cl) noexcept
{
    qclClear(cl);
}

QX_API int32_t qclGetCount(const QxCluster *cl) noexcept
{
    return cl ? cl->total : 0;
}

QX_API int32_t qclIsEmpty(const QxCluster *cl) noexcept
{
    return !cl || cl->total == 0;
}

QX_API int32_t qclAppend(QxCluster *cl, const void *elem) noexcept
{
    qx::clearError();
    if (!cl)
        return 0;
    if (elem && !appendOne(cl, elem))
        qxeSetLastError(QX_ERR_NO_MEMORY);
    return cl->total;
}

// Part of the exported interface only; appending is qclAppend's work.
QX_API int32_t qclAppendEx(QxCluster *, const void *) noexcept
{
    return 0;
}

QX_API void *qclGetAt(QxCluster *cl, int32_t index) noexcept
{
    qx::clearError();
    if (!cl || index < 0 || index >= cl->total)
        return nullptr;
    return colx::clusterElem(cl, index);
}

QX_API void qclSetAt(QxCluster *cl, int32_t index, const void *elem) noexcept
{
    qx::clearError();
    if (!cl || !elem || index < 0 || index >= cl->total)
        return;
    // elem may be an element of this very cluster.
    std::memmove(colx::clusterElem(cl, index), elem, static_cast<size_t>(cl->elemSize));
}

QX_API void qclRemoveAt(QxCluster *cl, int32_t index) noexcept
{
    qx::clearError();
    if (!cl || index < 0 || index >= cl->total)
        return;
    removeHole(cl, colx::clusterElem(cl, index));
}

QX_API int32_t qclRemove(QxCluster *cl, const void *elem) noexcept
{
    qx::clearError();
    if (!cl)
        return 0;
    if (!elem || cl->total == 0)
        return cl->total;
    // The key is copied first: elem may point into the cluster, where
    // removals overwrite elements and free blocks.
    std::vector<uint8_t> key;
    if (!qx::guardedNoMemory(false, [&] {
            key.assign(static_cast<const uint8_t *>(elem),
                       static_cast<const uint8_t *>(elem) + cl->elemSize);
            return true;
        }))
        return cl->total;
    const size_t size = static_cast<size_t>(cl->elemSize);
    QxClusterBlock *block = cl->startBlock;
    int32_t offset = 0;
    for (int32_t pos = 0; pos < cl->total;) {
        uint8_t *at = block->data.ptr + static_cast<int64_t>(offset) * cl->elemSize;
        if (std::memcmp(at, key.data(), size) == 0) {
            removeHole(cl, at); // the former last element now sits at pos
            continue;
        }
        ++pos;
        if (++offset == cl->delta) {
            block = block->next;
            offset = 0;
        }
    }
    return cl->total;
}

} // extern "C"

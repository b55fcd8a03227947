/*
 * colx.h - the collections: sequences, clusters, lists and trees.
 *
 * Contents:
 *   hooks and records   QxRecycler, QxComparison, QxCriterion; QxCollection
 *                       (the head clusters and trees share); QxSequence and
 *                       its node, reader, writer and QxSlice; QxCluster and
 *                       its block, reader and writer; QxList; QxTree, its node
 *                       and reader
 *   sequences           qxCreateSequence(Ex), qxDestroySequence, qsq*
 *   guards and hooks    qxdBeginRead_, qxdEndRead_, qxdBeginWrite_,
 *                       qxdEndWrite_, qxdSet*, qxdGetMemoryStore
 *   in-line fillers     qsqWriteValue_, qsqReadNext_, qsqReadPrev_,
 *                       qclWriteElem, qclReadElem (no library call per item)
 *   clusters            qxCreateCluster(Ex), qxDestroyCluster, qcl*
 *   lists               qxCreateList, qxDestroyList, qls*
 *   trees               qxCreateTree, qxDestroyTree, qtr*, QX_*_TREE readers
 *
 * Values.  Sequences, lists and trees hold 64-bit values, normally pointers
 * to objects the caller made; an integer is stored as (void *)(intptr_t)v.
 * A collection never looks at its values; it hands each value that leaves
 * it to the recycler, when one is set.  Clusters hold copies of fixed-size
 * elements and give their recycler the element's address.
 *
 * Hooks run inside the collection's operation and must not change the
 * collection they are called from, nor throw.
 *
 * Errors.  Creation and the operations documented so clear the calling
 * thread's last error on entry and set QX_ERR_NO_MEMORY when the memory pool
 * fails.  Null collections and items, and indexes outside a collection, give
 * the documented null / 0 / -1 result and change nothing.
 *
 * Threads.  Sequences, clusters and trees take no locks: one thread at a
 * time per collection.  A list holds its own re-entrant lock for the whole
 * of every list operation.  Readers and writers are cursors, not locks.
 *
 * The records below are read and filled directly by the other libraries;
 * their field order is fixed.  This header compiles as C99 and as C++.
 */
#ifndef QX_COLX_H
#define QX_COLX_H

#include "heapo.h"
#include "qxtypes.h"

#include <string.h>

QX_BEGIN_DECLS

/* ---- hooks ------------------------------------------------------------- */

/* Called with each value (sequence, list, tree) or element address (cluster)
 * that leaves a collection. */
typedef void (*QxRecycler)(void *value);
/* Order of two values: negative, 0 or positive.  Stored, not used by colx. */
typedef int32_t (*QxComparison)(const void *a, const void *b, void *param);
/* Whether a value is wanted: non-zero or 0.  Stored, not used by colx. */
typedef int32_t (*QxCriterion)(const void *value, void *param);

/* ---- shared collection head ---------------------------------------------
 * Clusters and trees begin with these fields; lists keep the same hooks
 * in the order of their own record; the sequence has a layout of its own. */
typedef struct QxCollection {
    int32_t kind;  /* QX_KIND_* */
    int32_t total; /* number of items */
    int32_t flags; /* a 32-bit value of the kind */
    int32_t dataType;
    int32_t elemSize;
    QxMemoryStore *nodeStore;
    QxMemoryStore *dataStore;
    QxRecycler recycler;
    QxComparison comparison;
    void *comparisonParam;
    QxCriterion criterion;
    void *criterionParam;
} QxCollection;

/* ---- sequence ------------------------------------------------------------ */

/* A node of a sequence or a list: 24 bytes from the collection's node store.
 * prev is null at the first node, next null at the last. */
typedef struct QxSequenceNode {
    struct QxSequenceNode *prev;
    struct QxSequenceNode *next;
    void *value;
} QxSequenceNode;

/* An ordered, doubly linked chain of values.  total equals the number of
 * nodes reachable from first; first and last are null exactly when total is
 * 0.  Every node comes from nodeStore, which the sequence owns. */
typedef struct QxSequence {
    int32_t kind;  /* QX_KIND_SEQUENCE (256) */
    int32_t total; /* number of items */
    int32_t flags; /* given at creation; stored, not interpreted */
    QxMemoryStore *nodeStore;
    QxRecycler recycler;     /* fixed at creation; may be null */
    void *reserved1;         /* always null */
    void *reserved2;         /* always null */
    QxComparison comparison; /* set: the sequence refuses to be merged into */
    void *comparisonParam;
    QxSequenceNode *first;
    QxSequenceNode *last;
} QxSequence;

/* A cursor over a sequence: null once it has run off the end. */
typedef struct QxSequenceReader {
    QxSequenceNode *current;
} QxSequenceReader;

/* A staging chain: pHead..pTail holds count nodes (the sequence's own nodes
 * included when the writer began on a non-empty sequence). */
typedef struct QxSequenceWriter {
    int32_t count;
    QxMemoryStore *nodeStore; /* the sequence's store; new nodes come from it */
    QxSequenceNode *pTail;
    QxSequenceNode *pHead;
} QxSequenceWriter;

/* Positions from start up to but not including end. */
typedef struct QxSlice {
    int32_t start;
    int32_t end;
} QxSlice;

/* ---- cluster --------------------------------------------------------------- */

/* A block of delta elements: the record (24 bytes) and its data are two
 * separate blocks of the memory pool (qxAlloc / qxFree). */
typedef struct QxClusterBlock {
    struct QxClusterBlock *prev;
    struct QxClusterBlock *next;
    QxDataPtr data;
} QxClusterBlock;

/* An unordered bag of fixed-size elements.  Element i lies in block i / delta
 * from startBlock at byte (i % delta) * elemSize; every block but endBlock is
 * full; blockCount is total / delta rounded up. */
typedef struct QxCluster {
    int32_t kind;             /* QX_KIND_CLUSTER (258) */
    int32_t total;            /* number of elements */
    int32_t flags;            /* given at creation (-1 from qxCreateCluster) */
    int32_t dataType;         /* element type code; 7 from qxCreateClusterEx */
    int32_t elemSize;         /* bytes per element, at least 1 */
    QxMemoryStore *nodeStore; /* not used by clusters */
    QxMemoryStore *dataStore; /* not used by clusters */
    QxRecycler recycler;      /* called with the address of a leaving element */
    QxComparison comparison;
    void *comparisonParam;
    QxCriterion criterion;
    void *criterionParam;
    int32_t delta;      /* elements per block: (elemSize + 127) / elemSize */
    int32_t blockCount; /* number of blocks */
    QxClusterBlock *startBlock;
    QxClusterBlock *endBlock;
} QxCluster;

typedef struct QxClusterReader {
    int32_t count;  /* the cluster's total when reading began */
    int32_t index;  /* elements read so far */
    int32_t offset; /* position in the current block */
    int32_t delta;
    int32_t elemSize;
    QxClusterBlock *current;
} QxClusterReader;

/* A chain of blocks linked through prev back to its first; block is the
 * last.  Blocks are full except the last, which is empty when count is a
 * multiple of delta. */
typedef struct QxClusterWriter {
    int32_t count;      /* elements written */
    int32_t blockCount; /* blocks in the chain */
    int32_t elemSize;
    int32_t reserved; /* 0 */
    int32_t delta;
    QxClusterBlock *block;
} QxClusterWriter;

/* ---- list ------------------------------------------------------------------ */

typedef QxSequenceNode QxListNode;

/* A locked doubly linked chain with a cursor.  pHead, pTail and pCur are
 * null exactly when total is 0; otherwise pCur is a node of the list.  Read
 * the fields only through the qls functions, which hold the lock. */
typedef struct QxList {
    int32_t kind;     /* QX_KIND_LIST (257) */
    int32_t total;    /* number of items */
    int32_t reserved; /* 0 */
    int32_t elemSize; /* 8; not used */
    QxMemoryStore *nodeStore;
    QxMemoryStore *dataStore; /* null */
    QxRecycler recycler;
    QxComparison comparison; /* stored, not used by the list */
    void *comparisonParam;
    QxCriterion criterion; /* stored, not used by the list */
    void *criterionParam;
    void *lock; /* the list's re-entrant lock, owned by the list; opaque */
    QxListNode *pHead;
    QxListNode *pTail;
    QxListNode *pCur;
} QxList;

/* ---- tree ------------------------------------------------------------------ */

/* A tree item: 48 bytes from the tree's node store. */
typedef struct QxTreeNode {
    int64_t flags;             /* low 32 bits: the item's flags, sign-extended */
    struct QxTreeNode *prev;   /* previous sibling */
    struct QxTreeNode *next;   /* next sibling */
    struct QxTreeNode *parent; /* null at the root level */
    struct QxTreeNode *firstChild;
    void *value;
} QxTreeNode;

typedef struct QxTree {
    int32_t kind;             /* QX_KIND_TREE (260) */
    int32_t total;            /* number of items */
    int32_t reserved;         /* 0 */
    int32_t dataType;         /* 7; not used */
    int32_t elemSize;         /* 8; not used */
    QxMemoryStore *nodeStore; /* 48-byte items */
    QxMemoryStore *dataStore; /* 8-byte items; no item uses it */
    QxRecycler recycler;
    QxComparison comparison; /* not used */
    void *comparisonParam;
    QxCriterion criterion; /* not used */
    void *criterionParam;
    QxTreeNode *root; /* first root-level item */
} QxTree;

typedef struct QxTreeQueueEntry {
    QxTreeNode *item;
    struct QxTreeQueueEntry *next;
} QxTreeQueueEntry;

typedef struct QxTreeReader {
    int32_t order; /* 0: siblings queued before children; else children first */
    QxTreeQueueEntry *queueHead;
    QxTreeQueueEntry *queueTail;
} QxTreeReader;

/* ---- sequences ---------------------------------------------------------------
 * Creation clears the last error and sets QX_ERR_NO_MEMORY on failure; the
 * other sequence functions report failure only by their results.  Positions
 * are 0-based; functions that walk to a position cost linear time. */

QX_API QxSequence *qxCreateSequence(QxRecycler recycler) QX_NOEXCEPT;
QX_API QxSequence *qxCreateSequenceEx(int32_t flags, QxRecycler recycler) QX_NOEXCEPT;
/* Clears the sequence (the recycler sees every value once, from the first),
 * then frees its node store and record.  Null does nothing. */
QX_API void qxDestroySequence(QxSequence *seq) QX_NOEXCEPT;

/* Adding: each returns the new node, or null for a null sequence, a refused
 * null value or when no node can be had.  qsqAddFirst_ and qsqInsertEx_
 * refuse a null value; the others store it. */
QX_API QxSequenceNode *qsqAddLast_(QxSequence *seq, void *value) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqAppend_(QxSequence *seq, void *value) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqAddFirst_(QxSequence *seq, void *value) QX_NOEXCEPT;
/* Directly behind item index; appends to an empty sequence; null when index
 * names no item. */
QX_API QxSequenceNode *qsqInsertAt_(QxSequence *seq, int32_t index, void *value) QX_NOEXCEPT;
/* The new item takes position index: above 0 it goes behind item index - 1
 * (appended when index is beyond the end), otherwise it is prepended. */
QX_API QxSequenceNode *qsqInsertBefore_(QxSequence *seq, int32_t index, void *value) QX_NOEXCEPT;
/* The new item takes position index + 1: below total - 1 it goes behind item
 * index (prepended for a negative index), otherwise it is appended. */
QX_API QxSequenceNode *qsqInsertAfter_(QxSequence *seq, int32_t index, void *value) QX_NOEXCEPT;
/* Clears the last error.  Behind (after non-zero) or in front of (after 0)
 * the node item; with a null item, appends (after non-zero) or prepends. */
QX_API QxSequenceNode *qsqInsertEx_(QxSequence *seq, QxSequenceNode *item, void *value,
                                    int32_t after) QX_NOEXCEPT;

/* Reading.  A null sequence counts 0 and is empty. */
QX_API int32_t qsqGetCount(const QxSequence *seq) QX_NOEXCEPT;
QX_API int32_t qsqIsEmpty(const QxSequence *seq) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqGetHead(const QxSequence *seq) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqGetTail(const QxSequence *seq) QX_NOEXCEPT;
/* Value of the first node; null when empty. */
QX_API void *qsqGetFirst_(const QxSequence *seq) QX_NOEXCEPT;
/* The node at index; a negative index gives the last node; null at or
 * beyond total. */
QX_API QxSequenceNode *qsqGetItemAt(const QxSequence *seq, int32_t index) QX_NOEXCEPT;
/* direction 1: the node before item; 2: the node after it; else null. */
QX_API QxSequenceNode *qsqGetNextItem(const QxSequence *seq, const QxSequenceNode *item,
                                      int32_t direction) QX_NOEXCEPT;
/* Value at index; null outside 0 .. total - 1. */
QX_API void *qsqGetItemValue_(const QxSequence *seq, int32_t index) QX_NOEXCEPT;
QX_API void *qsqGetItemValueE1_(const QxSequence *seq, const QxSequenceNode *item) QX_NOEXCEPT;
/* Replace a value (no recycler call); return the node, or null for an index
 * outside the sequence, a null node or a null value. */
QX_API QxSequenceNode *qsqSetItemValue_(QxSequence *seq, int32_t index, void *value) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqSetItemValueE1_(QxSequence *seq, QxSequenceNode *item,
                                          void *value) QX_NOEXCEPT;
/* Clear the last error.  Position / node of the first item holding value;
 * -1 / null when there is none or value is null. */
QX_API int32_t qsqFindIndex_(const QxSequence *seq, const void *value) QX_NOEXCEPT;
QX_API QxSequenceNode *qsqFindIndexEx_(const QxSequence *seq, const void *value) QX_NOEXCEPT;
/* Number of positions a slice names in a sequence of n items: a negative
 * start counts from the end, an end of 0 means n, and a slice whose end lies
 * before its start wraps past the end.  Always within 0 .. n; -1 for a null
 * sequence. */
QX_API int32_t qsqGetSliceLength(const QxSequence *seq, QxSlice slice) QX_NOEXCEPT;

/* Removing: the node goes back to the store and the recycler, if any, gets
 * the value after the node is unlinked. */
/* Returns the node that followed item (null at the end or for a null item). */
QX_API QxSequenceNode *qsqRemoveItem_(QxSequence *seq, QxSequenceNode *item) QX_NOEXCEPT;
/* Clears the last error; returns the following node; null outside. */
QX_API QxSequenceNode *qsqRemoveAt_(QxSequence *seq, int32_t index) QX_NOEXCEPT;
/* Removes the first node whose value equals value; 1 when one was removed. */
QX_API int32_t qsqRemoveElem_(QxSequence *seq, const void *value) QX_NOEXCEPT;
/* Remove one end and return its value; null when empty, and also when the
 * recycler took the value. */
QX_API void *qsqRemoveFirst_(QxSequence *seq) QX_NOEXCEPT;
QX_API void *qsqRemoveLast_(QxSequence *seq) QX_NOEXCEPT;
QX_API void qsqClear(QxSequence *seq) QX_NOEXCEPT;

/* Moves every item of income behind the last item of seq, in order, leaving
 * income empty; returns the number moved.  Nothing moves (0) when income is
 * empty, when both share one node store (a sequence merged into itself), or
 * when seq has a comparison set.  Each value gets a node of seq's store and
 * the old node goes back to income's; no recycler is called.  Should seq's
 * store run out, the items not yet moved stay in income. */
QX_API int32_t qsqMerge(QxSequence *seq, QxSequence *income) QX_NOEXCEPT;

/* ---- guards and hooks ---------------------------------------------------------
 * collect is a sequence, cluster, list or tree record; reader and writer the
 * record of the collection's kind. */

/* Sequence: current = first (last when fromEnd is non-zero).  Cluster:
 * fromEnd is ignored.  Returns reader; null for another kind or null input. */
QX_API void *qxdBeginRead_(void *collect, void *reader, int32_t fromEnd) QX_NOEXCEPT;
QX_API void qxdEndRead_(void *collect, void *reader) QX_NOEXCEPT;
/* Sequence: copies total, nodeStore, last and first into the writer.
 * Cluster: an empty writer with one new block (null when it cannot be had).
 * Returns writer; null for another kind or null input. */
QX_API void *qxdBeginWrite_(void *collect, void *writer) QX_NOEXCEPT;
/* Commits what the writer holds and returns the collection's new total.
 * -1, and nothing committed, for a null or unsupported collection, for a
 * sequence writer of another sequence's store, and for a cluster writer whose
 * elemSize or delta differ from the cluster's or whose chain does not match
 * its count (its blocks are then freed). */
QX_API int32_t qxdEndWrite_(void *collect, void *writer) QX_NOEXCEPT;

/* Store a hook in the collection.  A null collection is ignored.  A
 * sequence's recycler is fixed at creation, so qxdSetRecycler leaves it
 * alone; a sequence has no criterion.  A sequence's comparison only makes
 * qsqMerge refuse it as a destination. */
QX_API void qxdSetRecycler(void *collect, QxRecycler fn) QX_NOEXCEPT;
QX_API void qxdSetComparison(void *collect, QxComparison fn, void *param) QX_NOEXCEPT;
QX_API void qxdSetCriterion(void *collect, QxCriterion fn, void *param) QX_NOEXCEPT;
/* which 0: the node store; non-zero: the data store (a sequence has none).
 * qxdSetMemoryStore hands the replaced store to the caller, who then owns it
 * and destroys it with qxDestroyMemoryStore; the collection owns the new one
 * and destroys it with itself.  A node store is replaced only while the
 * collection holds no node from it and only by a non-null store whose items
 * are large enough (24 bytes for sequences and lists, 48 for trees);
 * otherwise nothing changes and the result is null. */
QX_API QxMemoryStore *qxdSetMemoryStore(void *collect, QxMemoryStore *store,
                                        int32_t which) QX_NOEXCEPT;
QX_API QxMemoryStore *qxdGetMemoryStore(const void *collect, int32_t which) QX_NOEXCEPT;

/* ---- in-line fillers and readers ------------------------------------------------
 * Producers fill and walk collections through these without a library call
 * per item.  They follow the reader and writer protocols exactly, so a
 * producer may equally write the same steps out by hand. */

/* Appends value to the writer's chain: a node from the writer's store,
 * zeroed, linked behind pTail (or made pHead of an empty chain).  Returns
 * the node, or null when the store has no item left. */
static inline QxSequenceNode *qsqWriteValue_(QxSequenceWriter *writer, void *value)
{
    QxSequenceNode *node;
    if (writer->count == INT32_MAX)
        return NULL;
    node = (QxSequenceNode *)qxMemoryStoreAlloc(writer->nodeStore);
    if (!node)
        return NULL;
    node->prev = NULL;
    node->next = NULL;
    node->value = value;
    if (writer->count > 0) {
        writer->pTail->next = node;
        node->prev = writer->pTail;
    } else {
        writer->pHead = node;
    }
    writer->pTail = node;
    writer->count++;
    return node;
}

/* Takes the value at the reader and moves it toward the last node
 * (qsqReadNext_, for a reader begun with fromEnd 0) or the first
 * (qsqReadPrev_).  1 with *value set, or 0 at the end. */
static inline int32_t qsqReadNext_(QxSequenceReader *reader, void **value)
{
    QxSequenceNode *node = reader->current;
    if (!node)
        return 0;
    *value = node->value;
    reader->current = node->next;
    return 1;
}

static inline int32_t qsqReadPrev_(QxSequenceReader *reader, void **value)
{
    QxSequenceNode *node = reader->current;
    if (!node)
        return 0;
    *value = node->value;
    reader->current = node->prev;
    return 1;
}

/* A cluster block of delta elements of elemSize bytes, unlinked; null when
 * the pool fails. */
static inline QxClusterBlock *qclNewBlock(int32_t elemSize, int32_t delta)
{
    QxClusterBlock *block = (QxClusterBlock *)qxAlloc((int64_t)sizeof(QxClusterBlock));
    if (!block)
        return NULL;
    block->prev = NULL;
    block->next = NULL;
    block->data.ptr = (uint8_t *)qxAlloc((int64_t)elemSize * delta);
    if (!block->data.ptr) {
        qxFree(block);
        return NULL;
    }
    return block;
}

/* Copies elemSize bytes from elem to position count % delta of the writer's
 * block and counts it; when count reaches a multiple of delta a new empty
 * block is linked behind.  Returns the stored element's address, or null
 * (nothing written) when no block can be had. */
static inline void *qclWriteElem(QxClusterWriter *writer, const void *elem)
{
    uint8_t *slot;
    if (writer->count == INT32_MAX)
        return NULL;
    if ((int64_t)writer->blockCount * writer->delta <= writer->count) {
        /* No room: the chain is empty or the new block could not be had. */
        QxClusterBlock *block = qclNewBlock(writer->elemSize, writer->delta);
        if (!block)
            return NULL;
        block->prev = writer->block;
        if (writer->block)
            writer->block->next = block;
        writer->block = block;
        writer->blockCount++;
    }
    slot = writer->block->data.ptr +
           (size_t)(writer->count % writer->delta) * (size_t)writer->elemSize;
    memcpy(slot, elem, (size_t)writer->elemSize);
    writer->count++;
    if (writer->count % writer->delta == 0) {
        QxClusterBlock *block = qclNewBlock(writer->elemSize, writer->delta);
        if (block) { /* else the next call tries again */
            block->prev = writer->block;
            writer->block->next = block;
            writer->block = block;
            writer->blockCount++;
        }
    }
    return slot;
}

/* Address of the next element, or null once count elements were read. */
static inline void *qclReadElem(QxClusterReader *reader)
{
    uint8_t *elem;
    if (reader->index >= reader->count || !reader->current)
        return NULL;
    elem = reader->current->data.ptr + (size_t)reader->offset * (size_t)reader->elemSize;
    reader->index++;
    if (++reader->offset == reader->delta) {
        reader->current = reader->current->next;
        reader->offset = 0;
    }
    return elem;
}

/* ---- clusters ----------------------------------------------------------------------
 * Creation clears the last error and sets QX_ERR_NO_MEMORY (or
 * QX_ERR_BAD_SIZE / QX_ERR_BAD_TYPE for an unusable element) on failure.  The
 * functions below that "clear the last error" also set QX_ERR_NO_MEMORY when
 * a block cannot be had.  Element addresses stay valid until the next
 * removal, merge or qclSetArray. */

/* Elements of dataType's size; null (no error code) for depth code 7, null
 * with QX_ERR_BAD_TYPE for a code outside 0 .. 511.  flags is -1. */
QX_API QxCluster *qxCreateCluster(int32_t dataType, QxRecycler recycler) QX_NOEXCEPT;
/* dataType 7; null with QX_ERR_BAD_SIZE for elemSize below 1. */
QX_API QxCluster *qxCreateClusterEx(int32_t elemSize, int32_t flags,
                                    QxRecycler recycler) QX_NOEXCEPT;
QX_API void qxDestroyCluster(QxCluster *cl) QX_NOEXCEPT;
/* Remove every element (recycler per element, in order) and free the blocks. */
QX_API void qclClear(QxCluster *cl) QX_NOEXCEPT;
QX_API void qclRemoveAll(QxCluster *cl) QX_NOEXCEPT;
QX_API int32_t qclGetCount(const QxCluster *cl) QX_NOEXCEPT;
QX_API int32_t qclIsEmpty(const QxCluster *cl) QX_NOEXCEPT;
/* Clears the last error; copies the element to the end; returns the new
 * total (unchanged for a null elem or when no block can be had; 0 for a
 * null cluster). */
QX_API int32_t qclAppend(QxCluster *cl, const void *elem) QX_NOEXCEPT;
/* Kept for hosts that link the whole interface: does nothing (the cluster
 * and the last error are left alone) and returns 0.  Use qclAppend. */
QX_API int32_t qclAppendEx(QxCluster *cl, const void *elem) QX_NOEXCEPT;
/* Clears the last error; address of element index, null outside. */
QX_API void *qclGetAt(QxCluster *cl, int32_t index) QX_NOEXCEPT;
/* Clears the last error; overwrites element index (no recycler call). */
QX_API void qclSetAt(QxCluster *cl, int32_t index, const void *elem) QX_NOEXCEPT;
/* Clears the last error; the last element moves into the hole. */
QX_API void qclRemoveAt(QxCluster *cl, int32_t index) QX_NOEXCEPT;
/* Clears the last error; removes every element bytewise equal to elem (which
 * may point into the cluster itself); returns the new total. */
QX_API int32_t qclRemove(QxCluster *cl, const void *elem) QX_NOEXCEPT;
/* Clears the last error; moves every element of src into dest, leaving src
 * empty, and returns dest.  Nothing happens unless both have the same
 * dataType, recycler, elemSize and delta and are two different clusters.
 * Element order is not kept; no recycler is called. */
QX_API QxCluster *qclMerge(QxCluster *dest, QxCluster *src) QX_NOEXCEPT;
/* Clears the last error; copies the elements from slice.start to slice.end,
 * both inclusive (a negative start means 0, a negative end the last
 * element), at most maxCount of them, into array; returns the number
 * copied (0 for a null array or maxCount below 1). */
QX_API int32_t qclRevertToArray(const QxCluster *cl, QxSlice slice, void *array,
                                int32_t maxCount) QX_NOEXCEPT;
/* Clears the last error; makes the cluster hold exactly the count elements
 * of array, reusing its blocks (the recycler sees each element replaced or
 * dropped).  Returns the old total when count is at least the old total,
 * otherwise the new blockCount; -1, nothing changed, for a negative count, a
 * null array with a count above 0, or when blocks cannot be had. */
QX_API int32_t qclSetArray(QxCluster *cl, const void *array, int32_t count) QX_NOEXCEPT;

/* ---- lists -------------------------------------------------------------------------
 * Every list operation holds the list's lock for its whole duration; the
 * lock is re-entrant, and the recycler runs while it is held.  Sequences of
 * operations are not atomic as a whole. */

/* Clears the last error; null (no error code) when memory runs out. */
QX_API QxList *qxCreateList(QxRecycler recycler) QX_NOEXCEPT;
/* Removes every item (recycler per value), then frees the store, the lock
 * and the record.  No other thread may use the list any more. */
QX_API void qxDestroyList(QxList *list) QX_NOEXCEPT;
/* Add at one end; the new node becomes current.  1 when added, 0 for a null
 * list or when no node can be had. */
QX_API int32_t qlsAddHead(QxList *list, void *value) QX_NOEXCEPT;
QX_API int32_t qlsAddTail(QxList *list, void *value) QX_NOEXCEPT;
QX_API int32_t qlsAdd(QxList *list, void *value) QX_NOEXCEPT;
/* Value at that node; null when empty. */
QX_API void *qlsGetHead(QxList *list) QX_NOEXCEPT;
QX_API void *qlsGetTail(QxList *list) QX_NOEXCEPT;
QX_API void *qlsGetCur(QxList *list) QX_NOEXCEPT;
/* Move the cursor to that end: 1, or 0 when empty. */
QX_API int32_t qlsGoHead(QxList *list) QX_NOEXCEPT;
QX_API int32_t qlsGoTail(QxList *list) QX_NOEXCEPT;
/* One node toward the tail (backward 0) or the head: 1, or 0 at that end or
 * when empty. */
QX_API int32_t qlsStep(QxList *list, int32_t backward) QX_NOEXCEPT;
QX_API int32_t qlsIsBegin(QxList *list) QX_NOEXCEPT;
QX_API int32_t qlsIsEnd(QxList *list) QX_NOEXCEPT;
QX_API int32_t qlsGetCount(QxList *list) QX_NOEXCEPT;
QX_API int32_t qlsIsEmpty(QxList *list) QX_NOEXCEPT;
/* Value at index from the head; null outside. */
QX_API void *qlsGetAt(QxList *list, int32_t index) QX_NOEXCEPT;
/* Remove that node and return its value (also when the recycler was given
 * it); null when empty.  After qlsRemoveHead the new head is current; after
 * qlsRemoveTail the new tail is current if the removed node was; after
 * qlsRemoveCur the following node is current (the previous one when the
 * tail was removed). */
QX_API void *qlsRemoveHead(QxList *list) QX_NOEXCEPT;
QX_API void *qlsRemoveTail(QxList *list) QX_NOEXCEPT;
QX_API void *qlsRemoveCur(QxList *list) QX_NOEXCEPT;
/* Make the node at index current and remove it; its value, or null outside. */
QX_API void *qlsRemoveAt(QxList *list, int32_t index) QX_NOEXCEPT;
/* Make the first node holding value current and remove it; returns value,
 * or null when value is null or not in the list. */
QX_API void *qlsRemove(QxList *list, void *value) QX_NOEXCEPT;
QX_API void qlsRemoveAll(QxList *list) QX_NOEXCEPT;

/* ---- trees -------------------------------------------------------------------------
 * Tree functions leave the last error alone.  Items handed in (ref, item)
 * must belong to the tree handed in; items of another tree are refused.
 * Membership is confirmed by walking up to the item's root-level ancestor
 * and along the root level, so qtrInsert, qtrRemove and qtrSplit also cost
 * the item's depth plus its ancestor's position on the root level.
 *
 * Split: qtrSplit copies the moved items into nodes of the destination
 * tree's own store and gives the original nodes back to the source tree's
 * store, so every node is always released into the store it came from, and
 * exactly once.  The moved items therefore get new addresses: item pointers
 * into the split-off subtree are not valid afterwards; walk the destination
 * from qtrGetRoot. */

/* Null when memory runs out. */
QX_API QxTree *qxCreateTree(QxRecycler recycler) QX_NOEXCEPT;
QX_API void qxDestroyTree(QxTree *tree) QX_NOEXCEPT;
/* how: 0 root level, behind the last root-level item (ref ignored); 2 last
 * child of ref; 3 sibling directly behind ref; 4 sibling directly in front
 * of ref; 5 last of ref's sibling chain; 6 first of ref's sibling chain.
 * Returns the new item; null for a null tree, for a null ref with how other
 * than 0, for a ref of another tree, for any other code, or when no node can
 * be had. */
QX_API QxTreeNode *qtrInsert(QxTree *tree, QxTreeNode *ref, int32_t how, void *value) QX_NOEXCEPT;
/* Removes item and its subtree (recycler per value, children before their
 * parent) and returns the new total; -1 for a null tree. */
QX_API int32_t qtrRemove(QxTree *tree, QxTreeNode *item) QX_NOEXCEPT;
/* Moves item and its subtree out of tree into dest (whose old content is
 * cleared with dest's old recycler; dest then takes tree's recycler) or into
 * a new tree with tree's recycler, and returns that tree.  Null, and nothing
 * changed, for a null tree or item, an item of another tree, a dest that is
 * tree itself or no tree, or when memory runs out. */
QX_API QxTree *qtrSplit(QxTree *tree, QxTreeNode *item, QxTree *dest) QX_NOEXCEPT;
/* Removes every item; returns tree, or null for a null or empty tree. */
QX_API QxTree *qtrClear(QxTree *tree) QX_NOEXCEPT;
QX_API QxTreeNode *qtrGetRoot(const QxTree *tree) QX_NOEXCEPT;
QX_API int32_t qtrGetCount(const QxTree *tree) QX_NOEXCEPT;
QX_API int32_t qtrIsEmpty(const QxTree *tree) QX_NOEXCEPT;
QX_API QxTreeNode *qtrGetChildItem(const QxTreeNode *item) QX_NOEXCEPT;
QX_API QxTreeNode *qtrGetNextItem(const QxTreeNode *item) QX_NOEXCEPT;
QX_API QxTreeNode *qtrGetParentItem(const QxTreeNode *item) QX_NOEXCEPT;
QX_API void *qtrGetItemValue(const QxTreeNode *item) QX_NOEXCEPT;
QX_API void qtrSetItemValue(QxTreeNode *item, void *value) QX_NOEXCEPT;
QX_API void qtrSetFlags(QxTreeNode *item, int32_t flags) QX_NOEXCEPT;
/* -1 for a null item. */
QX_API int32_t qtrGetFlags(const QxTreeNode *item) QX_NOEXCEPT;

/* Traversal without recursion.  qtrBeginRead returns a reader whose queue
 * holds the root (empty for an empty tree; null for a null tree or when
 * memory runs out); qtrReadNext returns the value of the next item (null at
 * the end), queueing its next sibling and first child (order 0) or its
 * first child and next sibling; qtrEndRead frees the queue and the reader.
 * The tree must not change while a reader is open.  Should a queue entry not
 * be had, the walk ends early. */
QX_API QxTreeReader *qtrBeginRead(QxTree *tree, int32_t breadthOrder) QX_NOEXCEPT;
/* 1 for a null reader or an empty queue. */
QX_API int32_t qtrIsReadEnd(const QxTreeReader *reader) QX_NOEXCEPT;
QX_API void *qtrReadNext(QxTreeReader *reader) QX_NOEXCEPT;
QX_API void qtrEndRead(QxTreeReader *reader) QX_NOEXCEPT;

#define QX_BEGIN_READ_TREE(tree, breadthOrder) qtrBeginRead((tree), (breadthOrder))
#define QX_IS_TREE_END(reader) qtrIsReadEnd(reader)
#define QX_GET_TREE_DATA(reader) qtrReadNext(reader)
#define QX_END_READ_TREE(reader) qtrEndRead(reader)

QX_END_DECLS

#endif /* QX_COLX_H */

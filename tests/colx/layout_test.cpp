// The collection records are read and filled field by field by the other
// libraries: their sizes and offsets are pinned here.
#include <qx/qx.h>

#include <gtest/gtest.h>

#include <cstddef>

// A sequence node is three 8-byte words, prev, next and value; its 24 bytes are also the item size
// the tests expect of a sequence or list node store, and a store of 16-byte items is refused.
static_assert(sizeof(QxSequenceNode) == 24);
static_assert(offsetof(QxSequenceNode, prev) == 0 && offsetof(QxSequenceNode, next) == 8 &&
              offsetof(QxSequenceNode, value) == 16);

// The sequence header is 80 bytes with kind at 0 and total at 4, so kind takes 4 bytes; the guard
// tests pass an int32_t array with 999 first to check that an unknown kind there is refused.
static_assert(sizeof(QxSequence) == 80);
static_assert(offsetof(QxSequence, kind) == 0);
static_assert(offsetof(QxSequence, total) == 4);
static_assert(offsetof(QxSequence, flags) == 8);
static_assert(offsetof(QxSequence, nodeStore) == 16);
static_assert(offsetof(QxSequence, recycler) == 24);
static_assert(offsetof(QxSequence, reserved1) == 32);
static_assert(offsetof(QxSequence, reserved2) == 40);
static_assert(offsetof(QxSequence, comparison) == 48);
static_assert(offsetof(QxSequence, comparisonParam) == 56);
// first and last are the two ends that the values() helper walks and checks against total.
static_assert(offsetof(QxSequence, first) == 64);
static_assert(offsetof(QxSequence, last) == 72);

// The reader is a single pointer, the current node that the hand-written read loop follows; the
// writer keeps the count, the node store and both ends of the chain it builds before the commit.
static_assert(sizeof(QxSequenceReader) == 8);
static_assert(sizeof(QxSequenceWriter) == 32);
static_assert(offsetof(QxSequenceWriter, count) == 0);
static_assert(offsetof(QxSequenceWriter, nodeStore) == 8);
static_assert(offsetof(QxSequenceWriter, pTail) == 16);
static_assert(offsetof(QxSequenceWriter, pHead) == 24);
static_assert(sizeof(QxSlice) == 8 && offsetof(QxSlice, end) == 4);

// The shared head of clusters and trees.
static_assert(sizeof(QxCollection) == 80);
// From flags on, each field of the shared head is pinned, so the cluster and tree records below
// can be checked against it one field at a time.
static_assert(offsetof(QxCollection, flags) == 8);
static_assert(offsetof(QxCollection, dataType) == 12);
static_assert(offsetof(QxCollection, elemSize) == 16);
static_assert(offsetof(QxCollection, nodeStore) == 24);
static_assert(offsetof(QxCollection, dataStore) == 32);
static_assert(offsetof(QxCollection, recycler) == 40);
static_assert(offsetof(QxCollection, comparison) == 48);
static_assert(offsetof(QxCollection, comparisonParam) == 56);
static_assert(offsetof(QxCollection, criterion) == 64);
static_assert(offsetof(QxCollection, criterionParam) == 72);
// The sequence's comparison sits where the head keeps it.
static_assert(offsetof(QxSequence, comparison) == offsetof(QxCollection, comparison));

static_assert(sizeof(QxClusterBlock) == 24 && offsetof(QxClusterBlock, data) == 16);
// A cluster repeats the shared head up to offset 80 and puts delta, blockCount and the two block
// pointers after it.
static_assert(sizeof(QxCluster) == 104);
static_assert(offsetof(QxCluster, flags) == offsetof(QxCollection, flags));
static_assert(offsetof(QxCluster, dataType) == offsetof(QxCollection, dataType));
static_assert(offsetof(QxCluster, elemSize) == offsetof(QxCollection, elemSize));
static_assert(offsetof(QxCluster, nodeStore) == offsetof(QxCollection, nodeStore));
static_assert(offsetof(QxCluster, dataStore) == offsetof(QxCollection, dataStore));
static_assert(offsetof(QxCluster, recycler) == offsetof(QxCollection, recycler));
static_assert(offsetof(QxCluster, comparison) == offsetof(QxCollection, comparison));
static_assert(offsetof(QxCluster, criterion) == offsetof(QxCollection, criterion));
static_assert(offsetof(QxCluster, criterionParam) == offsetof(QxCollection, criterionParam));
static_assert(offsetof(QxCluster, delta) == 80);
static_assert(offsetof(QxCluster, blockCount) == 84);
static_assert(offsetof(QxCluster, startBlock) == 88);
static_assert(offsetof(QxCluster, endBlock) == 96);

static_assert(sizeof(QxClusterReader) == 32);
static_assert(offsetof(QxClusterReader, index) == 4 && offsetof(QxClusterReader, offset) == 8);
static_assert(offsetof(QxClusterReader, delta) == 12 && offsetof(QxClusterReader, elemSize) == 16);
static_assert(offsetof(QxClusterReader, current) == 24);
static_assert(sizeof(QxClusterWriter) == 32);
static_assert(offsetof(QxClusterWriter, blockCount) == 4 &&
              offsetof(QxClusterWriter, elemSize) == 8);
static_assert(offsetof(QxClusterWriter, reserved) == 12 && offsetof(QxClusterWriter, delta) == 16);
static_assert(offsetof(QxClusterWriter, block) == 24);

// The list does not follow the shared head: elemSize sits at 12 and nodeStore at 16, so its fields
// are pinned by absolute offset, with the lock and the head, tail and cursor pointers after the
// hooks.
static_assert(sizeof(QxList) == 104);
static_assert(offsetof(QxList, reserved) == 8 && offsetof(QxList, elemSize) == 12);
static_assert(offsetof(QxList, nodeStore) == 16 && offsetof(QxList, dataStore) == 24);
static_assert(offsetof(QxList, recycler) == 32);
static_assert(offsetof(QxList, comparison) == 40 && offsetof(QxList, comparisonParam) == 48);
static_assert(offsetof(QxList, criterion) == 56 && offsetof(QxList, criterionParam) == 64);
static_assert(offsetof(QxList, lock) == 72);
static_assert(offsetof(QxList, pHead) == 80 && offsetof(QxList, pTail) == 88);
static_assert(offsetof(QxList, pCur) == 96);

static_assert(sizeof(QxTreeNode) == 48);
static_assert(offsetof(QxTreeNode, flags) == 0 && offsetof(QxTreeNode, prev) == 8);
static_assert(offsetof(QxTreeNode, next) == 16 && offsetof(QxTreeNode, parent) == 24);
static_assert(offsetof(QxTreeNode, firstChild) == 32 && offsetof(QxTreeNode, value) == 40);
// The tree puts reserved where the head keeps flags and its root pointer right after the 80-byte
// head.
static_assert(sizeof(QxTree) == 88);
static_assert(offsetof(QxTree, reserved) == offsetof(QxCollection, flags));
static_assert(offsetof(QxTree, dataType) == offsetof(QxCollection, dataType));
static_assert(offsetof(QxTree, elemSize) == offsetof(QxCollection, elemSize));
static_assert(offsetof(QxTree, nodeStore) == offsetof(QxCollection, nodeStore));
static_assert(offsetof(QxTree, dataStore) == offsetof(QxCollection, dataStore));
static_assert(offsetof(QxTree, recycler) == offsetof(QxCollection, recycler));
static_assert(offsetof(QxTree, comparison) == offsetof(QxCollection, comparison));
static_assert(offsetof(QxTree, criterionParam) == offsetof(QxCollection, criterionParam));
static_assert(offsetof(QxTree, root) == 80);
static_assert(sizeof(QxTreeQueueEntry) == 16);
static_assert(sizeof(QxTreeReader) == 24);
static_assert(offsetof(QxTreeReader, queueHead) == 8 && offsetof(QxTreeReader, queueTail) == 16);

// The other tests compare kind against these numbers written out, 256 for a sequence and 257 for a
// list.
static_assert(QX_KIND_SEQUENCE == 256 && QX_KIND_LIST == 257 && QX_KIND_CLUSTER == 258 &&
              QX_KIND_TREE == 260);

// Defined in c_api_check.c, built as C99.
extern "C" int colxFillFromC(int count);

TEST(ColxHeader, InlineFillersWorkFromC)
{
    // The C translation unit fills a sequence and a cluster through writers
    // and reads both back; it returns the number of mismatches.
    EXPECT_EQ(colxFillFromC(100), 0);
}

/*
 * Exercises QxCluster, a container of fixed-size elements kept in a doubly linked chain of blocks
 * that hold delta elements each. The helpers build int32 clusters by appending. contents() checks
 * the chain links, endBlock and blockCount against total and delta, then reads every element
 * through a reader. Removal fills holes with the last element, so many comparisons sort first.
 * Further tests cover creation sizes, recycler calls, merging, array copies, the writer protocol
 * of qxdBeginWrite_, qclWriteElem and qxdEndWrite_, and null or mismatched input.
 */
#include "colx_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>

using namespace colxtest;

namespace {

// Lets unique_ptr free clusters through qxDestroyCluster, which the recycler test shows also
// recycles every element left.
struct ClusterDeleter {
    void operator()(QxCluster *c) const { qxDestroyCluster(c); }
};
using Cluster = std::unique_ptr<QxCluster, ClusterDeleter>;
using Ints = std::vector<int32_t>;

// Checks the block chain against blockCount, total and the end pointers;
// returns the elements in position order, read through a reader.
Ints contents(QxCluster *cl)
{
    int64_t blocks = 0;
    const QxClusterBlock *prev = nullptr;
    for (const QxClusterBlock *b = cl->startBlock; b; prev = b, b = b->next, ++blocks)
        EXPECT_EQ(b->prev, prev);
    EXPECT_EQ(prev, cl->endBlock);
    EXPECT_EQ(blocks, cl->blockCount);
    // Every block but the last is full: total 33 at delta 32 needs (33 + 31) / 32 = 2, and total 0
    // gives 0, so an empty cluster has no block.
    EXPECT_EQ(cl->blockCount, (cl->total + cl->delta - 1) / cl->delta);
    Ints out;
    QxClusterReader r;
    EXPECT_EQ(qxdBeginRead_(cl, &r, 1), &r);
    while (void *e = qclReadElem(&r))
        out.push_back(*static_cast<int32_t *>(e));
    qxdEndRead_(cl, &r);
    // Ending a read leaves the reader with no current block.
    EXPECT_EQ(r.current, nullptr);
    EXPECT_EQ(static_cast<int32_t>(out.size()), cl->total);
    return out;
}

// Used where the cluster does not keep element order.
Ints sorted(Ints v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Appends first, first + 1, and so on one at a time; any recycler is installed at creation.
Cluster ints(int32_t first, int32_t count, QxRecycler recycler = nullptr)
{
    Cluster cl(qxCreateCluster(QX_32SC1, recycler));
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = first + i;
        qclAppend(cl.get(), &v);
    }
    return cl;
}

Ints range(int32_t first, int32_t count)
{
    Ints v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Recycler that logs the value of each element handed to it, in call order.
void recordInt(void *elem)
{
    recycled().push_back(*static_cast<int32_t *>(elem));
}

} // namespace

TEST(Cluster, CreationAndElementSizes)
{
    // The error is set beforehand so the check shows that a successful create resets it to 0.
    qxeSetLastError(QX_ERR_FAILED);
    Cluster cl(qxCreateCluster(4, nullptr));
    ASSERT_TRUE(cl);
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(cl->kind, 258);
    EXPECT_EQ(cl->elemSize, 4);
    // Delta is 128 bytes' worth of elements: 128 / 4 = 32.
    EXPECT_EQ(cl->delta, 32);
    EXPECT_EQ(cl->dataType, 4);
    EXPECT_EQ(cl->flags, -1);
    EXPECT_EQ(cl->nodeStore, nullptr);
    EXPECT_EQ(cl->dataStore, nullptr);

    struct Case {
        int32_t dataType, elemSize, delta;
    } types[] = {{0, 1, 128}, {16, 3, 43}, {6, 8, 16}, {30, 32, 4}, {QX_MAKETYPE(6, 64), 512, 1}};
    for (auto c : types) {
        Cluster t(qxCreateCluster(c.dataType, nullptr));
        ASSERT_TRUE(t) << c.dataType;
        EXPECT_EQ(t->elemSize, c.elemSize) << c.dataType;
        EXPECT_EQ(t->delta, c.delta) << c.dataType;
    }

    qxeSetLastError(QX_ERR_FAILED);
    // Type 7 is refused without setting an error, while -1 sets QX_ERR_BAD_TYPE.
    EXPECT_EQ(qxCreateCluster(7, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(qxCreateCluster(QX_MAKETYPE(7, 3), nullptr), nullptr);
    EXPECT_EQ(qxCreateCluster(-1, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxCreateCluster(512, nullptr), nullptr);

    struct ExCase {
        int32_t elemSize, delta;
    } sizes[] = {{1, 128}, {4, 32}, {8, 16}, {24, 6}, {127, 2}, {128, 1}, {200, 1}, {INT_MAX, 1}};
    for (auto c : sizes) {
        Cluster t(qxCreateClusterEx(c.elemSize, 5, nullptr));
        ASSERT_TRUE(t) << c.elemSize;
        EXPECT_EQ(t->delta, c.delta) << c.elemSize;
        // Ex clusters carry dataType 7 and the flags passed in.
        EXPECT_EQ(t->dataType, 7);
        EXPECT_EQ(t->flags, 5);
    }
    // Sizes 0 and below are refused, 0 with QX_ERR_BAD_SIZE.
    EXPECT_EQ(qxCreateClusterEx(0, 0, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qxCreateClusterEx(-4, 0, nullptr), nullptr);
}

TEST(Cluster, BlocksGrowAndShrink)
{
    Cluster cl = ints(0, 33);
    EXPECT_EQ(cl->total, 33);
    EXPECT_EQ(cl->blockCount, 2);
    EXPECT_EQ(contents(cl.get()), range(0, 33));
    // The last element, 32, fills the hole at index 5, total drops to 32 and the emptied second
    // block goes.
    qclRemoveAt(cl.get(), 5);
    EXPECT_EQ(cl->total, 32);
    EXPECT_EQ(cl->blockCount, 1);
    EXPECT_EQ(*static_cast<int32_t *>(qclGetAt(cl.get(), 5)), 32); // the last moved in
    // Valid indices run from 0 to total − 1; any other gives null.
    EXPECT_EQ(qclGetAt(cl.get(), 32), nullptr);
    EXPECT_EQ(qclGetAt(cl.get(), -1), nullptr);
    EXPECT_EQ(*static_cast<int32_t *>(qclGetAt(cl.get(), 31)), 31);
}

TEST(Cluster, RemoveAtMovesTheLastIntoTheHole)
{
    Cluster cl = ints(1, 3);
    // The last element, 3, fills the hole, so {1, 2, 3} becomes {3, 2}.
    qclRemoveAt(cl.get(), 0);
    EXPECT_EQ(contents(cl.get()), (Ints{3, 2}));
    qclRemoveAt(cl.get(), 2); // outside: nothing
    qclRemoveAt(cl.get(), -1);
    EXPECT_EQ(contents(cl.get()), (Ints{3, 2}));
    qclRemoveAt(cl.get(), 1);
    qclRemoveAt(cl.get(), 0);
    EXPECT_EQ(contents(cl.get()), Ints{});
    // Removing the last element frees the last block.
    EXPECT_EQ(cl->startBlock, nullptr);
}

TEST(Cluster, RemoveEveryEqualElement)
{
    Cluster cl(qxCreateCluster(QX_32SC1, nullptr));
    for (int32_t v : {7, 1, 7, 2, 3})
        qclAppend(cl.get(), &v);
    int32_t seven = 7;
    // Returns the count left, not the count removed: 5 minus two sevens is 3.
    EXPECT_EQ(qclRemove(cl.get(), &seven), 3);
    EXPECT_EQ(sorted(contents(cl.get())), (Ints{1, 2, 3}));

    // Across blocks, with the key taken from the cluster itself.
    Cluster big(qxCreateCluster(QX_32SC1, nullptr));
    for (int32_t i = 0; i < 100; ++i) {
        // Every third value, 34 of them from i = 0 to 99, is -5.
        int32_t v = i % 3 == 0 ? -5 : i;
        qclAppend(big.get(), &v);
    }
    // The key points at the last -5 inside the cluster itself; all 34 still go, leaving 100 − 34 =
    // 66.
    EXPECT_EQ(qclRemove(big.get(), qclGetAt(big.get(), 99)), 66);
    Ints left = contents(big.get());
    EXPECT_EQ(std::count(left.begin(), left.end(), -5), 0);
    // A null key removes nothing and still returns the total.
    EXPECT_EQ(qclRemove(big.get(), nullptr), 66);
}

TEST(Cluster, SetAtAndAppendEdgeCases)
{
    Cluster cl = ints(0, 40);
    int32_t v = 99;
    qclSetAt(cl.get(), 35, &v);
    // Index 40 equals total, so nothing is written; a null value is ignored, and a copy onto
    // itself keeps the value.
    qclSetAt(cl.get(), 40, &v); // outside
    qclSetAt(cl.get(), 3, nullptr);
    qclSetAt(cl.get(), 4, qclGetAt(cl.get(), 4)); // onto itself
    EXPECT_EQ(*static_cast<int32_t *>(qclGetAt(cl.get(), 35)), 99);
    // Append returns the new total; a null value adds nothing, so 40 comes back.
    EXPECT_EQ(qclAppend(cl.get(), nullptr), 40);
    // The source points into the cluster, and index 40 is checked to hold 99.
    EXPECT_EQ(qclAppend(cl.get(), qclGetAt(cl.get(), 35)), 41);
    EXPECT_EQ(*static_cast<int32_t *>(qclGetAt(cl.get(), 40)), 99);
    // The exported Ex form links and changes nothing, the last error included.
    qxeSetLastError(QX_ERR_MISMATCH);
    EXPECT_EQ(qclAppendEx(cl.get(), &v), 0);
    EXPECT_EQ(qclGetCount(cl.get()), 41);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
}

TEST(Cluster, RecyclerOnRemovalAndClear)
{
    recycled().clear();
    Cluster cl = ints(10, 5, recordInt);
    qclRemoveAt(cl.get(), 1);
    // Removing index 1 hands 11 to the recycler and moves 14 into its place.
    EXPECT_EQ(recycled(), (std::vector<intptr_t>{11}));
    recycled().clear();
    qclClear(cl.get());
    // After that move, clear recycles in position order: 10, 14, 12, 13.
    EXPECT_EQ(recycled(), (std::vector<intptr_t>{10, 14, 12, 13}));
    EXPECT_EQ(contents(cl.get()), Ints{});
    recycled().clear();
    Cluster many = ints(0, 70, recordInt);
    many.reset();
    // Destroying the cluster recycles each of its 70 elements across all 3 blocks.
    EXPECT_EQ(recycled().size(), 70u);
}

TEST(Cluster, MergeKeepsEveryElement)
{
    struct Case {
        int32_t dest, src, blocks;
    } cases[] = {{40, 10, 2}, {0, 10, 1}, {32, 10, 2}, {40, 64, 4}, {32, 64, 3},
                 {10, 40, 2}, {5, 0, 1},  {0, 0, 0},   {31, 33, 2}, {33, 31, 2}};
    for (auto c : cases) {
        Cluster dest = ints(0, c.dest);
        Cluster src = ints(1000, c.src);
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(qclMerge(dest.get(), src.get()), dest.get());
        EXPECT_EQ(qxGetLastError(), 0);
        Ints want = range(0, c.dest);
        Ints more = range(1000, c.src);
        want.insert(want.end(), more.begin(), more.end());
        EXPECT_EQ(sorted(contents(dest.get())), want) << c.dest << " + " << c.src;
        EXPECT_EQ(dest->blockCount, c.blocks) << c.dest << " + " << c.src;
        // The source is emptied and loses its blocks, yet both still take new elements afterwards.
        EXPECT_EQ(contents(src.get()), Ints{});
        EXPECT_EQ(src->startBlock, nullptr);
        // Both stay fully usable.
        int32_t v = -1;
        qclAppend(src.get(), &v);
        qclAppend(dest.get(), &v);
        EXPECT_EQ(dest->total, c.dest + c.src + 1);
        contents(dest.get());
    }
}

TEST(Cluster, MergeRefusesIncompatibleClusters)
{
    Cluster a = ints(0, 10);
    EXPECT_EQ(qclMerge(a.get(), a.get()), a.get());
    EXPECT_EQ(contents(a.get()), range(0, 10));

    Cluster floats(qxCreateCluster(QX_32FC1, nullptr));
    float f = 1.5f;
    qclAppend(floats.get(), &f);
    // Different data types: neither cluster changes.
    qclMerge(a.get(), floats.get());
    EXPECT_EQ(a->total, 10);
    EXPECT_EQ(floats->total, 1);

    Cluster recycling = ints(50, 3, recordInt);
    // A source with a recycler, merged into one without, is left whole.
    qclMerge(a.get(), recycling.get());
    EXPECT_EQ(recycling->total, 3);

    // Same dataType (7) but different element sizes.
    Cluster ex4(qxCreateClusterEx(4, 0, nullptr)), ex8(qxCreateClusterEx(8, 0, nullptr));
    int64_t wide = 77;
    qclAppend(ex8.get(), &wide);
    // Both carry dataType 7 but hold 4- and 8-byte elements, so the merge is refused.
    qclMerge(ex4.get(), ex8.get());
    EXPECT_EQ(ex4->total, 0);
    EXPECT_EQ(ex8->total, 1);

    // A null destination gives null; a null source returns the destination unchanged.
    EXPECT_EQ(qclMerge(nullptr, a.get()), nullptr);
    EXPECT_EQ(qclMerge(a.get(), nullptr), a.get());
    recycled().clear();
}

TEST(Cluster, RevertToArrayRanges)
{
    Cluster cl = ints(0, 40);
    Ints out(100, -7);
    // Slices are inclusive, end -1 meaning the last: 3..10 copies 8, 30..99 stops at 39 with 10,
    // 5..2 and 40..45 copy nothing, start -9 counts from 0, and room 5 caps 0..-1.
    struct Case {
        int32_t start, end, room, copied, firstValue;
    } cases[] = {{-1, -1, 100, 40, 0}, {3, 10, 100, 8, 3},   {30, 99, 100, 10, 30},
                 {5, 2, 100, 0, -7},   {40, 45, 100, 0, -7}, {0, -1, 5, 5, 0},
                 {33, 33, 1, 1, 33},   {-9, 1, 100, 2, 0}};
    for (auto c : cases) {
        std::fill(out.begin(), out.end(), -7);
        EXPECT_EQ(qclRevertToArray(cl.get(), QxSlice{c.start, c.end}, out.data(), c.room), c.copied)
            << c.start << ".." << c.end;
        EXPECT_EQ(out[0], c.firstValue);
        for (int32_t i = 0; i < c.copied; ++i)
            ASSERT_EQ(out[i], c.firstValue + i);
        // The slot after the copy must still hold -7.
        EXPECT_EQ(out[c.copied], -7); // nothing written beyond
    }
    // No array, no room or no cluster copies nothing.
    EXPECT_EQ(qclRevertToArray(cl.get(), QxSlice{-1, -1}, nullptr, 100), 0);
    EXPECT_EQ(qclRevertToArray(cl.get(), QxSlice{-1, -1}, out.data(), 0), 0);
    EXPECT_EQ(qclRevertToArray(nullptr, QxSlice{-1, -1}, out.data(), 10), 0);
}

TEST(Cluster, SetArrayReusesBlocks)
{
    recycled().clear();
    Cluster cl = ints(0, 40, recordInt);
    Ints three{7, 8, 9};
    // Shrinking to 3 hands all 40 old elements to the recycler and keeps a single block.
    EXPECT_EQ(qclSetArray(cl.get(), three.data(), 3), 1);
    EXPECT_EQ(cl->total, 3);
    EXPECT_EQ(cl->blockCount, 1);
    EXPECT_EQ(contents(cl.get()), three);
    EXPECT_EQ(sorted(Ints(recycled().begin(), recycled().end())), range(0, 40));

    recycled().clear();
    Ints fifty = range(100, 50);
    // Growing to 50 recycles the 3 elements it replaces.
    EXPECT_EQ(qclSetArray(cl.get(), fifty.data(), 50), 3); // the old total
    EXPECT_EQ(contents(cl.get()), fifty);
    EXPECT_EQ(recycled().size(), 3u);

    // A source inside the cluster's own first block.
    EXPECT_EQ(qclSetArray(cl.get(), qclGetAt(cl.get(), 2), 4), 1);
    EXPECT_EQ(contents(cl.get()), (Ints{102, 103, 104, 105}));

    // A null array with a positive count, or a negative count, gives -1 and keeps the 4 elements.
    EXPECT_EQ(qclSetArray(cl.get(), nullptr, 3), -1);
    EXPECT_EQ(qclSetArray(cl.get(), fifty.data(), -1), -1);
    EXPECT_EQ(cl->total, 4);
    // A null array with count 0 empties the cluster and returns 0.
    EXPECT_EQ(qclSetArray(cl.get(), nullptr, 0), 0);
    EXPECT_EQ(contents(cl.get()), Ints{});
    EXPECT_EQ(qclSetArray(nullptr, fifty.data(), 3), -1);
    recycled().clear();
}

TEST(ClusterGuards, WriterIntoEmptyCluster)
{
    // Counts 31, 32, 33, 64 and 70 land just before, on and past block boundaries.
    for (int32_t n : {0, 1, 31, 32, 33, 64, 70}) {
        Cluster cl(qxCreateCluster(QX_32SC1, nullptr));
        QxClusterWriter w;
        // Even on an empty cluster the writer starts with one block, count 0, delta 32 and
        // elemSize 4.
        ASSERT_EQ(qxdBeginWrite_(cl.get(), &w), &w);
        EXPECT_EQ(w.count, 0);
        EXPECT_EQ(w.blockCount, 1);
        EXPECT_EQ(w.delta, 32);
        EXPECT_EQ(w.elemSize, 4);
        EXPECT_EQ(w.reserved, 0);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NE(qclWriteElem(&w, &i), nullptr);
        // Written elements reach the cluster only when the write is ended, which returns the new
        // total.
        EXPECT_EQ(cl->total, 0);
        EXPECT_EQ(qxdEndWrite_(cl.get(), &w), n);
        EXPECT_EQ(contents(cl.get()), range(0, n)) << n;
    }
}

TEST(ClusterGuards, WriterIntoNonEmptyCluster)
{
    struct Case {
        int32_t have, write;
    } cases[] = {{10, 5}, {10, 30}, {10, 64}, {32, 5}, {32, 64}, {40, 70}, {5, 0}};
    for (auto c : cases) {
        Cluster cl = ints(0, c.have);
        QxClusterWriter w;
        qxdBeginWrite_(cl.get(), &w);
        for (int32_t i = 0; i < c.write; ++i) {
            int32_t v = 1000 + i;
            qclWriteElem(&w, &v);
        }
        EXPECT_EQ(qxdEndWrite_(cl.get(), &w), c.have + c.write);
        Ints want = range(0, c.have), more = range(1000, c.write);
        want.insert(want.end(), more.begin(), more.end());
        EXPECT_EQ(sorted(contents(cl.get())), want) << c.have << " + " << c.write;
    }
}

TEST(ClusterGuards, HandWrittenProducerFollowsTheSameProtocol)
{
    // What a producer in another library writes without the in-line helper.
    Cluster cl = ints(0, 3);
    QxClusterWriter w;
    qxdBeginWrite_(cl.get(), &w);
    for (int32_t i = 0; i < 50; ++i) {
        // Each value goes into slot count mod delta of the writer's current block.
        reinterpret_cast<int32_t *>(w.block->data.ptr)[w.count % w.delta] = 500 + i;
        // Each time count reaches a multiple of delta, a fresh block from qclNewBlock is linked
        // both ways and made current; 50 values end in 2 blocks.
        if (++w.count % w.delta == 0) {
            QxClusterBlock *b = qclNewBlock(w.elemSize, w.delta);
            ASSERT_NE(b, nullptr);
            b->prev = w.block;
            w.block->next = b;
            w.block = b;
            ++w.blockCount;
        }
    }
    // 3 existing plus 50 written gives 53.
    EXPECT_EQ(qxdEndWrite_(cl.get(), &w), 53);
    Ints want = range(0, 3), more = range(500, 50);
    want.insert(want.end(), more.begin(), more.end());
    EXPECT_EQ(sorted(contents(cl.get())), want);
}

TEST(ClusterGuards, MismatchedWriterIsRefusedAndFreed)
{
    Cluster ints4 = ints(0, 3);
    Cluster wide(qxCreateClusterEx(8, 0, nullptr));
    QxClusterWriter w;
    qxdBeginWrite_(wide.get(), &w);
    for (int64_t i = 0; i < 20; ++i)
        qclWriteElem(&w, &i);
    // The writer came from an 8-byte cluster, so ending it on a 4-byte one gives -1 and leaves the
    // target as it was.
    EXPECT_EQ(qxdEndWrite_(ints4.get(), &w), -1); // blocks freed: the leak check sees none
    EXPECT_EQ(contents(ints4.get()), range(0, 3));
    EXPECT_EQ(w.block, nullptr);

    // A count that the chain cannot hold.
    qxdBeginWrite_(ints4.get(), &w);
    // One block of 32 cannot hold 100 elements, so the commit is refused.
    w.count = 100;
    EXPECT_EQ(qxdEndWrite_(ints4.get(), &w), -1);
    EXPECT_EQ(ints4->total, 3);

    // Committing twice adds nothing the second time.
    qxdBeginWrite_(ints4.get(), &w);
    int32_t v = 9;
    qclWriteElem(&w, &v);
    EXPECT_EQ(qxdEndWrite_(ints4.get(), &w), 4);
    // The second end finds nothing new and returns the same total.
    EXPECT_EQ(qxdEndWrite_(ints4.get(), &w), 4);
}

TEST(Cluster, NullClusterIsHarmless)
{
    int32_t v = 1;
    EXPECT_EQ(qclAppend(nullptr, &v), 0);
    EXPECT_EQ(qclGetAt(nullptr, 0), nullptr);
    EXPECT_EQ(qclGetCount(nullptr), 0);
    // A null cluster counts as empty.
    EXPECT_EQ(qclIsEmpty(nullptr), 1);
    EXPECT_EQ(qclRemove(nullptr, &v), 0);
    qclSetAt(nullptr, 0, &v);
    qclRemoveAt(nullptr, 0);
    qclClear(nullptr);
    qclRemoveAll(nullptr);
    qxDestroyCluster(nullptr);
}

TEST(ClusterGuards, HooksAndStores)
{
    Cluster cl = ints(0, 3);
    qxdSetCriterion(
        cl.get(), [](const void *, void *) { return int32_t{1}; }, V(4));
    // A null comparison is accepted and its parameter is still stored.
    qxdSetComparison(cl.get(), nullptr, V(3));
    EXPECT_NE(cl->criterion, nullptr);
    EXPECT_EQ(cl->criterionParam, V(4));
    EXPECT_EQ(cl->comparisonParam, V(3));
    qxdSetRecycler(cl.get(), recordInt);
    EXPECT_EQ(cl->recycler, recordInt);
    qxdSetRecycler(cl.get(), nullptr);
    EXPECT_EQ(cl->delta, 32); // the tail of the record is untouched
    EXPECT_EQ(contents(cl.get()), range(0, 3));
    // Stores handed to a cluster become its own and go with it.
    EXPECT_EQ(qxdSetMemoryStore(cl.get(), qxCreateMemoryStore(16, 1), 1), nullptr);
    EXPECT_EQ(qxdSetMemoryStore(cl.get(), qxCreateMemoryStore(16, 1), 0), nullptr);
    EXPECT_NE(qxdGetMemoryStore(cl.get(), 1), nullptr);
}

/*
 * Exercises QxSequence, a linked sequence whose nodes come from a memory store: creation, reads
 * and inserts by index and by node, search and set, what removals return, recycler calls, merging,
 * slice lengths, and the begin and end protocol for readers and writers with its guards. After
 * each change checked() walks the links through values() and fails the test when the prev and next
 * links, the first and last ends and total disagree, so every case also checks structure.
 * Sequences live in Seq, so qxDestroySequence runs at scope end; the recycler tests rely on this
 * to see the calls made when a sequence is destroyed.
 */
#include "colx_helpers.h"

#include <gtest/gtest.h>

#include <climits>

using namespace colxtest;

namespace {

using Vals = std::vector<intptr_t>;

// A disagreement found by values() becomes a test failure, but the values are still returned, so
// the caller's own comparison also runs.
Vals checked(const QxSequence *seq)
{
    bool ok = false;
    Vals v = values(seq, &ok);
    EXPECT_TRUE(ok) << "links, ends and total disagree";
    return v;
}

} // namespace

TEST(Sequence, CreateSetsKindFlagsAndStore)
{
    qxeSetLastError(QX_ERR_FAILED);
    // The flags argument is stored unchanged while kind is set to 256; setting the error first
    // shows that a successful create clears it.
    Seq s(qxCreateSequenceEx(261, nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    EXPECT_EQ(s->kind, 256);
    EXPECT_EQ(s->flags, 261);
    EXPECT_EQ(s->total, 0);
    ASSERT_NE(s->nodeStore, nullptr);
    EXPECT_EQ(qxMemoryStoreItemSize(s->nodeStore), 24);
    EXPECT_EQ(s->reserved1, nullptr);
    EXPECT_EQ(s->reserved2, nullptr);
    EXPECT_TRUE(qsqIsEmpty(s.get()));
    EXPECT_EQ(qsqGetHead(s.get()), nullptr);
    EXPECT_EQ(qsqGetFirst_(s.get()), nullptr);
}

TEST(Sequence, PositionalReads)
{
    Seq s = filled({'a', 'b', 'c'});
    EXPECT_EQ(checked(s.get()), (Vals{'a', 'b', 'c'}));
    EXPECT_EQ(I(qsqGetItemValue_(s.get(), 0)), 'a');
    EXPECT_EQ(I(qsqGetItemValue_(s.get(), 1)), 'b');
    EXPECT_EQ(I(qsqGetItemValue_(s.get(), 2)), 'c');
    EXPECT_EQ(qsqGetItemValue_(s.get(), 3), nullptr);
    // Index -1 gets no value, yet qsqGetItemAt(-1) returns the last node: the two calls treat a
    // negative index differently.
    EXPECT_EQ(qsqGetItemValue_(s.get(), -1), nullptr);
    EXPECT_EQ(qsqGetItemAt(s.get(), -1), s->last);
    EXPECT_EQ(qsqGetItemAt(s.get(), 3), nullptr);
    EXPECT_EQ(qsqGetItemAt(s.get(), INT_MAX), nullptr);
    EXPECT_EQ(qsqGetItemAt(s.get(), 1), s->first->next);
    EXPECT_EQ(qsqGetHead(s.get()), s->first);
    EXPECT_EQ(qsqGetTail(s.get()), s->last);
    EXPECT_EQ(I(qsqGetFirst_(s.get())), 'a');
    EXPECT_EQ(I(qsqGetItemValueE1_(s.get(), s->last)), 'c');

    QxSequenceNode *b = qsqGetItemAt(s.get(), 1);
    // For the middle node b, direction 1 yields its predecessor (here the first node) and 2 its
    // successor (here the last); 0, 3 and a null node give null.
    EXPECT_EQ(qsqGetNextItem(s.get(), b, 1), s->first);
    EXPECT_EQ(qsqGetNextItem(s.get(), b, 2), s->last);
    EXPECT_EQ(qsqGetNextItem(s.get(), b, 0), nullptr);
    EXPECT_EQ(qsqGetNextItem(s.get(), b, 3), nullptr);
    EXPECT_EQ(qsqGetNextItem(s.get(), nullptr, 2), nullptr);
}

TEST(Sequence, InsertionsByPosition)
{
    // The table expects After and Before to clamp: After 99 and Before INT_MAX append, After -1
    // and Before -5 prepend. Within range At n inserts after the item at n, so At 2 on {a, b, c}
    // appends.
    enum Op { After, Before, At };
    struct Case {
        Op op;
        int32_t index;
        Vals expect;
    } cases[] = {
        {After, 0, {'a', 'x', 'b', 'c'}},   {After, 1, {'a', 'b', 'x', 'c'}},
        {After, 2, {'a', 'b', 'c', 'x'}},   {After, 99, {'a', 'b', 'c', 'x'}},
        {After, -1, {'x', 'a', 'b', 'c'}},  {Before, 0, {'x', 'a', 'b', 'c'}},
        {Before, 2, {'a', 'b', 'x', 'c'}},  {Before, 3, {'a', 'b', 'c', 'x'}},
        {Before, -5, {'x', 'a', 'b', 'c'}}, {Before, INT_MAX, {'a', 'b', 'c', 'x'}},
        {At, 0, {'a', 'x', 'b', 'c'}},      {At, 2, {'a', 'b', 'c', 'x'}},
    };
    for (const Case &c : cases) {
        Seq s = filled({'a', 'b', 'c'});
        QxSequenceNode *n = c.op == After    ? qsqInsertAfter_(s.get(), c.index, V('x'))
                            : c.op == Before ? qsqInsertBefore_(s.get(), c.index, V('x'))
                                             : qsqInsertAt_(s.get(), c.index, V('x'));
        ASSERT_NE(n, nullptr) << "op " << c.op << " index " << c.index;
        EXPECT_EQ(I(n->value), 'x');
        EXPECT_EQ(checked(s.get()), c.expect) << "op " << c.op << " index " << c.index;
    }
}

TEST(Sequence, InsertAtNeedsAnExistingItem)
{
    Seq s = filled({'a', 'b'});
    // On a non-empty sequence At refuses an index outside it and nothing changes, while an empty
    // sequence appends whatever the index.
    EXPECT_EQ(qsqInsertAt_(s.get(), 2, V('x')), nullptr);
    EXPECT_EQ(qsqInsertAt_(s.get(), -1, V('x')), nullptr);
    EXPECT_EQ(checked(s.get()), (Vals{'a', 'b'}));
    Seq empty(qxCreateSequence(nullptr));
    EXPECT_NE(qsqInsertAt_(empty.get(), 5, V('x')), nullptr); // appends
    EXPECT_EQ(checked(empty.get()), (Vals{'x'}));
}

TEST(Sequence, InsertExAroundANode)
{
    Seq s = filled({'a', 'b', 'c'});
    QxSequenceNode *b = qsqGetItemAt(s.get(), 1);
    qxeSetLastError(QX_ERR_FAILED);
    // The last argument picks the side: 1 inserts after the node and 0 before it; with a null node
    // 1 appends and 0 prepends, which builds w, a, x, b, y, c, z.
    ASSERT_NE(qsqInsertEx_(s.get(), b, V('y'), 1), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    ASSERT_NE(qsqInsertEx_(s.get(), b, V('x'), 0), nullptr);
    ASSERT_NE(qsqInsertEx_(s.get(), nullptr, V('z'), 1), nullptr);
    ASSERT_NE(qsqInsertEx_(s.get(), nullptr, V('w'), 0), nullptr);
    EXPECT_EQ(checked(s.get()), (Vals{'w', 'a', 'x', 'b', 'y', 'c', 'z'}));
    // In front of the first node it becomes the first.
    ASSERT_NE(qsqInsertEx_(s.get(), s->first, V('v'), 0), nullptr);
    EXPECT_EQ(I(s->first->value), 'v');
    // A null value is refused, as is a null sequence; the total of 8 is the three starting items
    // plus w, x, y, z and v.
    EXPECT_EQ(qsqInsertEx_(s.get(), b, nullptr, 1), nullptr);
    EXPECT_EQ(qsqInsertEx_(nullptr, nullptr, V('q'), 1), nullptr);
    EXPECT_EQ(s->total, 8);
}

TEST(Sequence, NullValues)
{
    Seq s = filled({'a'});
    // Null values are handled unevenly: adding at the front refuses them, adding at the back
    // stores one, searching for null matches nothing, not even the stored one, and setting null is
    // refused and leaves 'a'.
    EXPECT_EQ(qsqAddFirst_(s.get(), nullptr), nullptr); // refused
    EXPECT_NE(qsqAddLast_(s.get(), nullptr), nullptr);  // stored
    EXPECT_EQ(checked(s.get()), (Vals{'a', 0}));
    EXPECT_EQ(qsqFindIndex_(s.get(), nullptr), -1);
    EXPECT_EQ(qsqFindIndexEx_(s.get(), nullptr), nullptr);
    EXPECT_EQ(qsqSetItemValue_(s.get(), 0, nullptr), nullptr);
    EXPECT_EQ(I(qsqGetItemValue_(s.get(), 0)), 'a');
}

TEST(Sequence, FindAndSet)
{
    Seq s = filled({'a', 'b', 'c', 'b'});
    // With 'b' at 1 and 3, the search returns the first match.
    EXPECT_EQ(qsqFindIndex_(s.get(), V('b')), 1);
    EXPECT_EQ(qsqFindIndex_(s.get(), V('q')), -1);
    EXPECT_EQ(qsqFindIndexEx_(s.get(), V('b')), s->first->next);
    EXPECT_EQ(qsqFindIndexEx_(s.get(), V('q')), nullptr);
    Seq empty(qxCreateSequence(nullptr));
    EXPECT_EQ(qsqFindIndex_(empty.get(), V('a')), -1);

    // Setting returns the changed node, here the third, which is last->prev; index 4 on four items
    // is out of range.
    EXPECT_EQ(qsqSetItemValue_(s.get(), 2, V('z')), s->last->prev);
    EXPECT_EQ(qsqSetItemValue_(s.get(), 4, V('z')), nullptr);
    EXPECT_EQ(qsqSetItemValueE1_(s.get(), s->first, V('y')), s->first);
    EXPECT_EQ(checked(s.get()), (Vals{'y', 'b', 'z', 'b'}));
}

TEST(Sequence, RemovalsAndTheirResults)
{
    Seq s = filled({'a', 'b', 'c', 'd', 'e'});
    qxeSetLastError(QX_ERR_FAILED);
    // A removal by index or by node returns the node that followed the removed one, here 'c';
    // removing the last node therefore returns null although it succeeds, so null alone does not
    // mean failure.
    QxSequenceNode *next = qsqRemoveAt_(s.get(), 1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(I(next->value), 'c');
    EXPECT_EQ(qsqRemoveAt_(s.get(), 4), nullptr);
    EXPECT_EQ(qsqRemoveAt_(s.get(), -1), nullptr);
    EXPECT_EQ(qsqRemoveItem_(s.get(), s->last), nullptr); // 'e', nothing follows
    EXPECT_EQ(qsqRemoveItem_(s.get(), nullptr), nullptr);
    EXPECT_EQ(qsqRemoveElem_(s.get(), V('q')), 0);
    EXPECT_EQ(qsqRemoveElem_(s.get(), V('c')), 1);
    EXPECT_EQ(checked(s.get()), (Vals{'a', 'd'}));
    EXPECT_EQ(I(qsqRemoveLast_(s.get())), 'd');
    EXPECT_EQ(I(qsqRemoveFirst_(s.get())), 'a');
    EXPECT_EQ(checked(s.get()), Vals{});
    EXPECT_EQ(qsqRemoveFirst_(s.get()), nullptr);
    EXPECT_EQ(qsqRemoveLast_(s.get()), nullptr);
    EXPECT_EQ(s->total, 0);
    // The store hands the released nodes out again.
    EXPECT_NE(qsqAddLast_(s.get(), V('n')), nullptr);
    EXPECT_EQ(checked(s.get()), (Vals{'n'}));
}

TEST(Sequence, RecyclerSeesEachLeavingValueOnce)
{
    recycled().clear();
    Seq s = filled({1, 2, 3, 4, 5, 6}, recordValue);
    // With a recycler set, removing the first or last item passes the value to the recycler and
    // returns null instead of the value.
    EXPECT_EQ(qsqRemoveFirst_(s.get()), nullptr); // the recycler took 1
    EXPECT_EQ(qsqRemoveLast_(s.get()), nullptr);  // and 6
    qsqRemoveAt_(s.get(), 1);                     // 3
    EXPECT_EQ(recycled(), (Vals{1, 6, 3}));
    recycled().clear();
    s.reset(); // destroying clears from the first
    EXPECT_EQ(recycled(), (Vals{2, 4, 5}));

    // Setting a value replaces it without a recycler call.
    recycled().clear();
    Seq t = filled({7}, recordValue);
    qsqSetItemValue_(t.get(), 0, V(8));
    qsqClear(t.get());
    EXPECT_EQ(recycled(), (Vals{8}));
    EXPECT_EQ(checked(t.get()), Vals{});
}

TEST(Sequence, MergeMovesInOrder)
{
    recycled().clear();
    Seq dst = filled({1, 2}, recordValue);
    Seq src = filled({3, 4, 5}, recordValue);
    // Merge returns the number of nodes moved, here 3, empties the source and calls no recycler
    // for the moved values.
    EXPECT_EQ(qsqMerge(dst.get(), src.get()), 3);
    EXPECT_EQ(checked(dst.get()), (Vals{1, 2, 3, 4, 5}));
    EXPECT_EQ(checked(src.get()), Vals{});
    EXPECT_TRUE(recycled().empty());
    // The moved values now live in dst's nodes: dst can release them.
    qsqRemoveLast_(dst.get());
    EXPECT_EQ(recycled(), (Vals{5}));

    Seq empty(qxCreateSequence(nullptr));
    // A target with no recycler accepts the four remaining values; merging the now empty src then
    // returns 0.
    EXPECT_EQ(qsqMerge(empty.get(), dst.get()), 4);
    EXPECT_EQ(checked(empty.get()), (Vals{1, 2, 3, 4}));
    EXPECT_EQ(qsqMerge(empty.get(), src.get()), 0); // nothing to move
}

TEST(Sequence, MergeRefusals)
{
    Seq a = filled({1, 2});
    EXPECT_EQ(qsqMerge(a.get(), a.get()), 0);
    EXPECT_EQ(checked(a.get()), (Vals{1, 2}));

    Seq b = filled({3});
    qxdSetComparison(
        a.get(), [](const void *, const void *, void *) { return int32_t{0}; }, nullptr);
    // Once a has a comparison, merging into it is refused with 0 and b keeps its item.
    EXPECT_EQ(qsqMerge(a.get(), b.get()), 0);
    EXPECT_EQ(checked(b.get()), (Vals{3}));
    EXPECT_EQ(qsqMerge(b.get(), a.get()), 2); // a may still give its items away
    EXPECT_EQ(checked(b.get()), (Vals{3, 1, 2}));
    EXPECT_EQ(qsqMerge(nullptr, b.get()), 0);
    EXPECT_EQ(qsqMerge(b.get(), nullptr), 0);
}

TEST(Sequence, SliceLengths)
{
    Seq s(qxCreateSequence(nullptr));
    for (int i = 0; i < 10; ++i)
        qsqAddLast_(s.get(), V(i + 1));
    // On ten items the table expects (2, 5) to give 3; a reversed pair wraps past the end, (8, 2)
    // giving 4 for items 8, 9, 0, 1 and (3, 0) giving 7; (2, -1) gives 7 and (-3, 0) gives 3, as
    // if -1 and -3 stood for 9 and 7; spans of ten or more, as (0, 20) or (INT_MIN, INT_MAX), give
    // 10; (9, -50) and (INT_MAX, INT_MIN) give 0.
    struct Case {
        int32_t start, end, length;
    } cases[] = {{2, 5, 3},
                 {-3, 0, 3},
                 {0, 0, 0},
                 {8, 2, 4},
                 {0, 20, 10},
                 {5, 5, 0},
                 {2, -1, 7},
                 {-20, 0, 10},
                 {9, -50, 0},
                 {INT_MIN, INT_MAX, 10},
                 {INT_MAX, INT_MIN, 0},
                 {-1, 0, 1},
                 {3, 0, 7}};
    for (auto c : cases)
        EXPECT_EQ(qsqGetSliceLength(s.get(), QxSlice{c.start, c.end}), c.length)
            << "(" << c.start << ", " << c.end << ")";
    Seq empty(qxCreateSequence(nullptr));
    // An empty sequence gives 0 and a null one -1, so a caller can tell them apart.
    EXPECT_EQ(qsqGetSliceLength(empty.get(), QxSlice{2, 5}), 0);
    EXPECT_EQ(qsqGetSliceLength(nullptr, QxSlice{2, 5}), -1);
}

TEST(SequenceGuards, WriterOnEmptySequence)
{
    Seq s(qxCreateSequence(nullptr));
    QxSequenceWriter w;
    // Beginning a write returns the writer passed in, which starts from the sequence's count and
    // node store.
    ASSERT_EQ(qxdBeginWrite_(s.get(), &w), &w);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(w.nodeStore, s->nodeStore);
    QxSequenceNode *n1 = qsqWriteValue_(&w, V(1));
    qsqWriteValue_(&w, V(2));
    QxSequenceNode *n3 = qsqWriteValue_(&w, V(3));
    EXPECT_EQ(s->total, 0); // nothing visible before the commit
    EXPECT_EQ(s->first, nullptr);
    // Ending the write links the written nodes in and returns the new total; the first and last
    // nodes written become the sequence's ends.
    EXPECT_EQ(qxdEndWrite_(s.get(), &w), 3);
    EXPECT_EQ(s->total, 3);
    EXPECT_EQ(s->first, n1);
    EXPECT_EQ(s->last, n3);
    EXPECT_EQ(checked(s.get()), (Vals{1, 2, 3}));
}

TEST(SequenceGuards, WriterContinuesANonEmptySequence)
{
    Seq s = filled({1, 2});
    QxSequenceWriter w;
    qxdBeginWrite_(s.get(), &w);
    EXPECT_EQ(w.count, 2);
    // On a non-empty sequence the writer starts from the existing count and ends, so the written
    // values follow 1 and 2.
    EXPECT_EQ(w.pHead, s->first);
    EXPECT_EQ(w.pTail, s->last);
    for (int i = 3; i <= 1000; ++i)
        ASSERT_NE(qsqWriteValue_(&w, V(i)), nullptr);
    EXPECT_EQ(s->total, 2);
    EXPECT_EQ(qxdEndWrite_(s.get(), &w), 1000);
    Vals v = checked(s.get());
    ASSERT_EQ(v.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(v[i], i + 1);

    // A writer holds the store of its own sequence only.
    Seq other(qxCreateSequence(nullptr));
    qxdBeginWrite_(other.get(), &w);
    qsqWriteValue_(&w, V(7));
    // Ending with a writer that was begun on another sequence returns -1 and leaves s as it was;
    // the same writer can still be ended on its own sequence.
    EXPECT_EQ(qxdEndWrite_(s.get(), &w), -1);
    EXPECT_EQ(s->total, 1000);
    EXPECT_EQ(qxdEndWrite_(other.get(), &w), 1);
}

TEST(SequenceGuards, ReadersBothWays)
{
    Seq s = filled({1, 2, 3, 4});
    QxSequenceReader r;
    void *value = nullptr;
    Vals forward, backward;
    // The third argument picks the direction: 0 starts at the first node for qsqReadNext_, 1 at
    // the last for qsqReadPrev_; each read returns 0 once it runs past the end.
    ASSERT_EQ(qxdBeginRead_(s.get(), &r, 0), &r);
    while (qsqReadNext_(&r, &value))
        forward.push_back(I(value));
    qxdEndRead_(s.get(), &r);
    EXPECT_EQ(r.current, nullptr);
    qxdBeginRead_(s.get(), &r, 1);
    while (qsqReadPrev_(&r, &value))
        backward.push_back(I(value));
    EXPECT_EQ(forward, (Vals{1, 2, 3, 4}));
    EXPECT_EQ(backward, (Vals{4, 3, 2, 1}));

    // The protocol written out by hand walks the same nodes.
    Vals manual;
    // BeginRead sets current to the first node, so following next by hand visits the same values.
    for (qxdBeginRead_(s.get(), &r, 0); r.current; r.current = r.current->next)
        manual.push_back(I(r.current->value));
    EXPECT_EQ(manual, forward);

    Seq empty(qxCreateSequence(nullptr));
    qxdBeginRead_(empty.get(), &r, 0);
    EXPECT_EQ(qsqReadNext_(&r, &value), 0);
}

TEST(SequenceGuards, UnsupportedAndNullInput)
{
    // The fake record is 128 bytes, more than any header pinned in the layout test, so reading its
    // header stays within it; 999 in the kind field is no known kind, and both entry points refuse
    // it.
    int32_t notACollection[32] = {999};
    QxSequenceReader r{};
    QxSequenceWriter w{};
    EXPECT_EQ(qxdBeginRead_(notACollection, &r, 0), nullptr);
    EXPECT_EQ(qxdBeginRead_(nullptr, &r, 0), nullptr);
    EXPECT_EQ(qxdBeginWrite_(notACollection, &w), nullptr);
    EXPECT_EQ(qxdBeginWrite_(nullptr, &w), nullptr);
    EXPECT_EQ(qxdEndWrite_(nullptr, &w), -1);
    Seq s(qxCreateSequence(nullptr));
    EXPECT_EQ(qxdBeginRead_(s.get(), nullptr, 0), nullptr);
    EXPECT_EQ(qxdBeginWrite_(s.get(), nullptr), nullptr);
    qxdEndRead_(nullptr, &r);
    qxdSetRecycler(nullptr, recordValue);
    qxdSetComparison(nullptr, nullptr, nullptr);
    qxdSetCriterion(nullptr, nullptr, nullptr);
    EXPECT_EQ(qxdGetMemoryStore(nullptr, 0), nullptr);
    EXPECT_EQ(qxdSetMemoryStore(nullptr, nullptr, 0), nullptr);
}

TEST(SequenceGuards, HooksOnASequence)
{
    recycled().clear();
    Seq s = filled({1, 2});
    QxSequenceNode *first = s->first, *last = s->last;
    qxdSetRecycler(s.get(), recordValue); // fixed at creation: no effect
    qxdSetCriterion(
        s.get(), [](const void *, void *) { return int32_t{1}; }, V(5));
    // Neither setter touches the ends or the reserved fields, and qsqClear below calls no
    // recycler; only the comparison parameter is stored.
    EXPECT_EQ(s->first, first);
    EXPECT_EQ(s->last, last);
    EXPECT_EQ(s->recycler, nullptr);
    EXPECT_EQ(s->reserved1, nullptr);
    EXPECT_EQ(s->reserved2, nullptr);
    qsqClear(s.get());
    EXPECT_TRUE(recycled().empty());
    qxdSetComparison(s.get(), nullptr, V(9));
    EXPECT_EQ(s->comparisonParam, V(9));
}

TEST(SequenceGuards, NodeStoreSwapOnlyWhenNoNodeIsOut)
{
    Seq s = filled({1});
    EXPECT_EQ(qxdGetMemoryStore(s.get(), 0), s->nodeStore);
    EXPECT_EQ(qxdGetMemoryStore(s.get(), 1), nullptr);
    QxMemoryStore *store = qxCreateMemoryStore(24, 1);
    EXPECT_EQ(qxdSetMemoryStore(s.get(), store, 0), nullptr); // a node is out
    qsqClear(s.get());
    QxMemoryStore *tooSmall = qxCreateMemoryStore(16, 1);
    // A store of 16-byte items is refused, being smaller than a 24-byte node, and so is a null
    // store.
    EXPECT_EQ(qxdSetMemoryStore(s.get(), tooSmall, 0), nullptr);
    EXPECT_EQ(qxdSetMemoryStore(s.get(), nullptr, 0), nullptr);
    EXPECT_EQ(qxdSetMemoryStore(s.get(), store, 1), nullptr); // no data store
    // With no node out and a 24-byte store, the swap succeeds and returns the old store, which the
    // caller now owns and destroys at the end; setting the store it already uses again is refused.
    QxMemoryStore *old = qxdSetMemoryStore(s.get(), store, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(s->nodeStore, store);
    EXPECT_EQ(qxdSetMemoryStore(s.get(), store, 0), nullptr); // already its own
    qsqAddLast_(s.get(), V(2));
    EXPECT_EQ(checked(s.get()), (Vals{2}));
    qxDestroyMemoryStore(old);
    qxDestroyMemoryStore(tooSmall);
}

TEST(Sequence, NullSequenceIsHarmless)
{
    // Every call on a null sequence returns its empty result: null, 0, -1 for searches and 1 for
    // qsqIsEmpty; clear and destroy accept null.
    EXPECT_EQ(qsqAddLast_(nullptr, V(1)), nullptr);
    EXPECT_EQ(qsqAppend_(nullptr, V(1)), nullptr);
    EXPECT_EQ(qsqAddFirst_(nullptr, V(1)), nullptr);
    EXPECT_EQ(qsqInsertAt_(nullptr, 0, V(1)), nullptr);
    EXPECT_EQ(qsqInsertBefore_(nullptr, 0, V(1)), nullptr);
    EXPECT_EQ(qsqInsertAfter_(nullptr, 0, V(1)), nullptr);
    EXPECT_EQ(qsqGetCount(nullptr), 0);
    EXPECT_EQ(qsqIsEmpty(nullptr), 1);
    EXPECT_EQ(qsqGetHead(nullptr), nullptr);
    EXPECT_EQ(qsqGetTail(nullptr), nullptr);
    EXPECT_EQ(qsqGetFirst_(nullptr), nullptr);
    EXPECT_EQ(qsqGetItemAt(nullptr, 0), nullptr);
    EXPECT_EQ(qsqGetItemValue_(nullptr, 0), nullptr);
    EXPECT_EQ(qsqSetItemValue_(nullptr, 0, V(1)), nullptr);
    EXPECT_EQ(qsqFindIndex_(nullptr, V(1)), -1);
    EXPECT_EQ(qsqFindIndexEx_(nullptr, V(1)), nullptr);
    EXPECT_EQ(qsqRemoveAt_(nullptr, 0), nullptr);
    EXPECT_EQ(qsqRemoveItem_(nullptr, nullptr), nullptr);
    EXPECT_EQ(qsqRemoveElem_(nullptr, V(1)), 0);
    EXPECT_EQ(qsqRemoveFirst_(nullptr), nullptr);
    EXPECT_EQ(qsqRemoveLast_(nullptr), nullptr);
    qsqClear(nullptr);
    qxDestroySequence(nullptr);
}

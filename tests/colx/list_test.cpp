/*
 * Exercises the qls list API: its state after creation, a cursor that follows adds and removals,
 * removal by index and by value, recycler calls, the shared hook and store setters, null input and
 * use from several threads at once. listOf builds a list and contents reads it back by index, so
 * most checks also run through qlsGetCount and qlsGetAt. Each list is held in a List, so
 * qxDestroyList runs at scope end, and several tests check the recycler calls made then. The
 * shared recycled() vector and the globals below are reset by the tests that use them, so only one
 * of those tests can run at a time.
 */
#include "colx_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace colxtest;

namespace {

struct ListDeleter {
    void operator()(QxList *l) const { qxDestroyList(l); }
};
using List = std::unique_ptr<QxList, ListDeleter>;
using Vals = std::vector<intptr_t>;

// Each add is checked with EXPECT rather than ASSERT, since ASSERT cannot return from a function
// that returns a List; the cursor ends on the last value added.
List listOf(Vals vals, QxRecycler recycler = nullptr)
{
    List l(qxCreateList(recycler));
    for (intptr_t v : vals)
        EXPECT_EQ(qlsAddTail(l.get(), V(v)), 1);
    return l;
}

// The count is reread on each pass and every value is fetched by index, so the result checks
// qlsGetCount and qlsGetAt against each other.
Vals contents(QxList *l)
{
    Vals out;
    for (int32_t i = 0; i < qlsGetCount(l); ++i)
        out.push_back(I(qlsGetAt(l, i)));
    return out;
}

} // namespace

TEST(List, CreationAndEmptyState)
{
    // Setting the error first shows that a successful create resets it to 0 instead of leaving the
    // stale value.
    qxeSetLastError(QX_ERR_FAILED);
    List l(qxCreateList(nullptr));
    ASSERT_TRUE(l);
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(l->kind, 257);
    EXPECT_EQ(l->reserved, 0);
    EXPECT_EQ(l->elemSize, 8);
    EXPECT_NE(l->lock, nullptr);
    EXPECT_EQ(qxMemoryStoreItemSize(l->nodeStore), 24);
    EXPECT_EQ(l->dataStore, nullptr);
    EXPECT_TRUE(qlsIsEmpty(l.get()));
    EXPECT_EQ(qlsGetHead(l.get()), nullptr);
    EXPECT_EQ(qlsGetCur(l.get()), nullptr);
    // On an empty list every move reports 0 and every removal returns null.
    EXPECT_EQ(qlsGoHead(l.get()), 0);
    EXPECT_EQ(qlsGoTail(l.get()), 0);
    EXPECT_EQ(qlsStep(l.get(), 0), 0);
    EXPECT_EQ(qlsIsBegin(l.get()), 0);
    EXPECT_EQ(qlsIsEnd(l.get()), 0);
    EXPECT_EQ(qlsRemoveHead(l.get()), nullptr);
    EXPECT_EQ(qlsRemoveTail(l.get()), nullptr);
    EXPECT_EQ(qlsRemoveCur(l.get()), nullptr);
    EXPECT_EQ(qlsRemoveAt(l.get(), 0), nullptr);
}

TEST(List, CursorWalk)
{
    List l = listOf({'a', 'b', 'c'});
    EXPECT_EQ(I(qlsGetCur(l.get())), 'c'); // the last added
    EXPECT_EQ(qlsGoHead(l.get()), 1);
    EXPECT_EQ(qlsIsBegin(l.get()), 1);
    EXPECT_EQ(qlsStep(l.get(), 0), 1);
    EXPECT_EQ(qlsStep(l.get(), 0), 1);
    EXPECT_EQ(I(qlsGetCur(l.get())), 'c');
    EXPECT_EQ(qlsIsEnd(l.get()), 1);
    // Stepping forward (direction 0) from the tail fails and leaves the cursor on 'c', so the
    // backward step (direction 1) that follows lands on 'b'.
    EXPECT_EQ(qlsStep(l.get(), 0), 0);
    EXPECT_EQ(qlsStep(l.get(), 1), 1);
    EXPECT_EQ(I(qlsGetCur(l.get())), 'b');
    EXPECT_EQ(qlsIsBegin(l.get()), 0);
    EXPECT_EQ(qlsIsEnd(l.get()), 0);
    EXPECT_EQ(qlsGoHead(l.get()), 1);
    EXPECT_EQ(qlsStep(l.get(), 1), 0);
    EXPECT_EQ(qlsAddHead(l.get(), V('z')), 1);
    EXPECT_EQ(I(qlsGetCur(l.get())), 'z');
    EXPECT_EQ(I(qlsGetHead(l.get())), 'z');
    EXPECT_EQ(I(qlsGetTail(l.get())), 'c');
    EXPECT_EQ(contents(l.get()), (Vals{'z', 'a', 'b', 'c'}));
    EXPECT_EQ(qlsGetAt(l.get(), 4), nullptr);
    EXPECT_EQ(qlsGetAt(l.get(), -1), nullptr);
}

TEST(List, CursorAfterRemovals)
{
    // The table expects that removing the head puts the cursor on the new head wherever it was,
    // that removing the tail moves it only if it sat there, and that removing the current item
    // moves it to the successor or, at the tail, to the predecessor.
    struct Case {
        const char *what;
        int32_t cursorAt; // index made current first
        int op;           // 0 head, 1 tail, 2 current
        Vals left;
        intptr_t cursor;
    } cases[] = {
        {"head, cursor at tail", 2, 0, {'b', 'c'}, 'b'},
        {"head, cursor at head", 0, 0, {'b', 'c'}, 'b'},
        {"tail, cursor at tail", 2, 1, {'a', 'b'}, 'b'},
        {"tail, cursor at head", 0, 1, {'a', 'b'}, 'a'},
        {"current in the middle", 1, 2, {'a', 'c'}, 'c'},
        {"current at the head", 0, 2, {'b', 'c'}, 'b'},
        {"current at the tail", 2, 2, {'a', 'b'}, 'b'},
    };
    for (const Case &c : cases) {
        List l = listOf({'a', 'b', 'c'});
        qlsGoHead(l.get());
        for (int32_t i = 0; i < c.cursorAt; ++i)
            qlsStep(l.get(), 0);
        // For a removal of the current item the value removed is the one at cursorAt; cursorAt 1
        // gives 'a' + 1 = 'b'.
        intptr_t expectRemoved = c.op == 0 ? 'a' : c.op == 1 ? 'c' : 'a' + c.cursorAt;
        void *removed = c.op == 0   ? qlsRemoveHead(l.get())
                        : c.op == 1 ? qlsRemoveTail(l.get())
                                    : qlsRemoveCur(l.get());
        EXPECT_EQ(I(removed), expectRemoved) << c.what;
        EXPECT_EQ(contents(l.get()), c.left) << c.what;
        EXPECT_EQ(I(qlsGetCur(l.get())), c.cursor) << c.what;
    }
}

TEST(List, RemoveByIndexAndValue)
{
    List l = listOf({1, 2, 3, 2});
    // Removing index 1 of {1, 2, 3, 2} takes the first 2 and leaves the cursor on its successor 3;
    // index 3 is then past the end of three items.
    EXPECT_EQ(I(qlsRemoveAt(l.get(), 1)), 2);
    EXPECT_EQ(I(qlsGetCur(l.get())), 3);
    EXPECT_EQ(qlsRemoveAt(l.get(), 3), nullptr);
    EXPECT_EQ(qlsRemoveAt(l.get(), -1), nullptr);
    EXPECT_EQ(qlsRemove(l.get(), nullptr), nullptr);
    EXPECT_EQ(qlsRemove(l.get(), V(9)), nullptr);
    EXPECT_EQ(contents(l.get()), (Vals{1, 3, 2}));
    EXPECT_EQ(I(qlsRemove(l.get(), V(2))), 2);
    EXPECT_EQ(I(qlsGetCur(l.get())), 3); // the tail went: its predecessor
    EXPECT_EQ(contents(l.get()), (Vals{1, 3}));
    qlsRemoveAll(l.get());
    EXPECT_EQ(qlsGetCount(l.get()), 0);
    EXPECT_EQ(qlsGetCur(l.get()), nullptr);
    EXPECT_EQ(l->pHead, nullptr);
    EXPECT_EQ(l->pTail, nullptr);
}

TEST(List, RecyclerGetsValuesThatAreAlsoReturned)
{
    recycled().clear();
    List l = listOf({1, 2, 3, 4, 5}, recordValue);
    EXPECT_EQ(I(qlsRemoveHead(l.get())), 1);
    EXPECT_EQ(I(qlsRemoveAt(l.get(), 1)), 3);
    // Each removed value reaches the recycler and is still returned to the caller; destruction
    // then recycles the rest from head to tail.
    EXPECT_EQ(recycled(), (Vals{1, 3}));
    l.reset();
    EXPECT_EQ(recycled(), (Vals{1, 3, 2, 4, 5}));
}

namespace {
QxList *gReentered = nullptr;
std::vector<int32_t> gCountsSeen;
void countFromRecycler(void *)
{
    // The recycler runs under the list's lock; the same thread may use the
    // list again, and sees the item already gone.
    gCountsSeen.push_back(qlsGetCount(gReentered));
}
} // namespace

TEST(List, LockIsReentrantForRecyclers)
{
    List l = listOf({1, 2, 3}, countFromRecycler);
    gReentered = l.get();
    gCountsSeen.clear();
    qlsRemove(l.get(), V(2));
    qlsRemoveAll(l.get());
    // The counts 2, 1, 0 show that each item is unlinked before its recycler runs; a lock that
    // could not be taken again by the same thread would block inside the recycler's qlsGetCount.
    EXPECT_EQ(gCountsSeen, (std::vector<int32_t>{2, 1, 0}));
}

TEST(List, HooksAndStores)
{
    recycled().clear();
    List l = listOf({1, 2});
    qxdSetRecycler(l.get(), recordValue);
    qxdSetComparison(l.get(), nullptr, V(3));
    qxdSetCriterion(
        l.get(), [](const void *, void *) { return int32_t{1}; }, V(4));
    EXPECT_EQ(l->comparisonParam, V(3));
    EXPECT_EQ(l->criterionParam, V(4));
    EXPECT_NE(l->lock, nullptr);
    EXPECT_EQ(contents(l.get()), (Vals{1, 2}));
    qlsRemoveHead(l.get());
    EXPECT_EQ(recycled(), (Vals{1}));
    EXPECT_EQ(qxdGetMemoryStore(l.get(), 0), l->nodeStore);
    EXPECT_EQ(qxdGetMemoryStore(l.get(), 1), nullptr);
    // A store handed to the list is the list's: it goes with the list.
    QxMemoryStore *data = qxCreateMemoryStore(8, 1);
    qxMemoryStoreAlloc(data);
    // Null comes back here although the store is taken, as the next line shows, while below null
    // means a refusal, so the return value alone cannot tell the two apart.
    EXPECT_EQ(qxdSetMemoryStore(l.get(), data, 1), nullptr);
    EXPECT_EQ(qxdGetMemoryStore(l.get(), 1), data);
    // The node store only changes hands once the list is empty.
    QxMemoryStore *nodes = qxCreateMemoryStore(24, 1);
    EXPECT_EQ(qxdSetMemoryStore(l.get(), nodes, 0), nullptr);
    qlsRemoveAll(l.get());
    // With no nodes left the swap succeeds and returns the old node store, which the caller now
    // owns and must destroy.
    QxMemoryStore *old = qxdSetMemoryStore(l.get(), nodes, 0);
    ASSERT_NE(old, nullptr);
    qxDestroyMemoryStore(old);
    EXPECT_EQ(qlsAdd(l.get(), V(6)), 1);
    EXPECT_EQ(contents(l.get()), (Vals{6}));
    // The address of recycled() serves only as a non-null reader buffer for the refused call; the
    // vector is cleared afterwards so later tests start empty.
    EXPECT_EQ(qxdBeginRead_(l.get(), &recycled(), 0), nullptr); // lists have no reader
    recycled().clear();
}

TEST(List, NullListIsHarmless)
{
    EXPECT_EQ(qlsAdd(nullptr, V(1)), 0);
    EXPECT_EQ(qlsAddHead(nullptr, V(1)), 0);
    EXPECT_EQ(qlsGetTail(nullptr), nullptr);
    EXPECT_EQ(qlsGetCount(nullptr), 0);
    EXPECT_EQ(qlsIsEmpty(nullptr), 1);
    EXPECT_EQ(qlsStep(nullptr, 1), 0);
    EXPECT_EQ(qlsIsEnd(nullptr), 0);
    EXPECT_EQ(qlsGetAt(nullptr, 0), nullptr);
    EXPECT_EQ(qlsRemove(nullptr, V(1)), nullptr);
    EXPECT_EQ(qlsRemoveCur(nullptr), nullptr);
    qlsRemoveAll(nullptr);
    qxDestroyList(nullptr);
}

namespace {
constexpr int kThreads = 4;
constexpr int kPerThread = 20000;
// Values run from 1 to kThreads * kPerThread and index this array directly, hence the extra slot
// at 0.
std::atomic<int> gRecycledCount[kThreads * kPerThread + 1];
void countRecycled(void *value)
{
    gRecycledCount[I(value)].fetch_add(1, std::memory_order_relaxed);
}
} // namespace

TEST(List, ConcurrentAddAndRemoveLoseNothing)
{
    for (auto &c : gRecycledCount)
        c.store(0);
    List l(qxCreateList(countRecycled));
    std::vector<std::vector<intptr_t>> returned(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                intptr_t v = t * kPerThread + i + 1;
                // Odd threads add at the head and even ones at the tail; a failing ASSERT here
                // ends only this thread's lambda, not the test.
                ASSERT_EQ(t % 2 ? qlsAddHead(l.get(), V(v)) : qlsAddTail(l.get(), V(v)), 1);
                if (i % 3 == 2) {
                    // On every third item the thread removes either the head or the current item,
                    // chosen by the parity of i + t; a null result is not recorded.
                    void *got = (i + t) % 2 ? qlsRemoveHead(l.get()) : qlsRemoveCur(l.get());
                    if (got)
                        returned[t].push_back(I(got));
                }
                if (i % 100 == 0)
                    qlsGetAt(l.get(), i % 50); // readers take the lock as well
            }
        });
    }
    for (auto &th : threads)
        th.join();
    size_t removed = 0;
    for (auto &r : returned)
        removed += r.size();
    // Whatever the interleaving, the count left must equal all adds minus the removals that
    // returned a value.
    EXPECT_EQ(static_cast<size_t>(qlsGetCount(l.get())), kThreads * kPerThread - removed);
    // Every value removed so far went to the recycler exactly once ...
    for (auto &r : returned)
        for (intptr_t v : r)
            ASSERT_EQ(gRecycledCount[v].load(), 1) << v;
    // ... and destroying the list recycles each remaining one once.
    l.reset();
    for (int v = 1; v <= kThreads * kPerThread; ++v)
        ASSERT_EQ(gRecycledCount[v].load(), 1) << v;
}

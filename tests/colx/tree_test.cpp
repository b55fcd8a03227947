/*
 * Exercises the tree container through its C interface. The tests build forests with numbered
 * placement codes, remove and split subtrees, read items in two queue orders, and handle per-item
 * flags and values. Each test owns its trees through the Tree alias, whose deleter calls
 * qxDestroyTree, so leaving a scope releases the tree and passes the remaining values to its
 * recycler. After each edit, checkLinks re-verifies every prev, parent and next link, and shape
 * renders a forest as text so expected layouts read as strings. Sample builds one fixed seven-item
 * forest that several tests edit.
 */
#include "colx_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

using namespace colxtest;

namespace {

// Lets unique_ptr free trees through qxDestroyTree, so a test that stops at a failed ASSERT still
// releases its tree.
struct TreeDeleter {
    void operator()(QxTree *t) const { qxDestroyTree(t); }
};
using Tree = std::unique_ptr<QxTree, TreeDeleter>;
using Vals = std::vector<intptr_t>;

// Checks every link of the tree against its neighbours and returns the
// number of items reachable from the root.
int32_t checkLinks(const QxTree *tree)
{
    int32_t count = 0;
    // A frame holds the first item of a sibling chain and the parent every item in that chain must
    // report. An explicit stack instead of recursion keeps the walk iterative however deep the
    // tree is.
    struct Frame {
        const QxTreeNode *chain;
        const QxTreeNode *parent;
    };
    std::vector<Frame> todo{{tree->root, nullptr}};
    while (!todo.empty()) {
        Frame f = todo.back();
        todo.pop_back();
        const QxTreeNode *prev = nullptr;
        // Within a chain, each item's prev must be the item just visited (null for the first) and
        // its parent the frame's parent. Child chains are queued with this item as their expected
        // parent.
        for (const QxTreeNode *n = f.chain; n; prev = n, n = n->next) {
            EXPECT_EQ(n->prev, prev);
            EXPECT_EQ(n->parent, f.parent);
            ++count;
            if (n->firstChild)
                todo.push_back({n->firstChild, n});
        }
    }
    // The reachable count must equal the stored total, so an item lost from the links or reached
    // twice shows up here.
    EXPECT_EQ(count, tree->total);
    return count;
}

// The tree as text: "A(D,G),B".
std::string shape(const QxTreeNode *chain)
{
    std::string out;
    // Recurses once per child chain and casts each value to one character, so values must be
    // one-character codes as in Sample.
    for (const QxTreeNode *n = chain; n; n = n->next) {
        if (!out.empty())
            out += ',';
        out += static_cast<char>(I(n->value));
        if (n->firstChild)
            out += "(" + shape(n->firstChild) + ")";
    }
    return out;
}

// Drains a fresh reader in the given order and ends it, returning the values as read.
Vals readAll(QxTree *tree, int32_t order)
{
    Vals out;
    QxTreeReader *r = QX_BEGIN_READ_TREE(tree, order);
    while (!QX_IS_TREE_END(r))
        out.push_back(I(QX_GET_TREE_DATA(r)));
    // Past the end the reader must keep yielding null rather than stale data.
    EXPECT_EQ(QX_GET_TREE_DATA(r), nullptr);
    QX_END_READ_TREE(r);
    return out;
}

// A(D(G1,G2),H),B,C with values 'A', 'D', '1', '2', 'H', 'B', 'C'.
struct Sample {
    Tree tree;
    QxTreeNode *A, *D, *G1, *G2, *H, *B, *C;
    // The recycler goes straight to qxCreateTree, so tests can pass recordValue to see which
    // values are released.
    explicit Sample(QxRecycler recycler = nullptr) : tree(qxCreateTree(recycler))
    {
        QxTree *t = tree.get();
        // Order matters: code 0 appends at the root level and code 2 appends as ref's last child,
        // so D precedes H and G1 precedes G2.
        A = qtrInsert(t, nullptr, 0, V('A'));
        B = qtrInsert(t, nullptr, 0, V('B'));
        C = qtrInsert(t, nullptr, 0, V('C'));
        D = qtrInsert(t, A, 2, V('D'));
        H = qtrInsert(t, A, 2, V('H'));
        G1 = qtrInsert(t, D, 2, V('1'));
        G2 = qtrInsert(t, D, 2, V('2'));
    }
};

} // namespace

TEST(Tree, CreationAndEmptyState)
{
    Tree t(qxCreateTree(nullptr));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, 260);
    EXPECT_EQ(t->dataType, 7);
    EXPECT_EQ(t->elemSize, 8);
    EXPECT_EQ(qxMemoryStoreItemSize(t->nodeStore), 48);
    EXPECT_EQ(qxMemoryStoreItemSize(t->dataStore), 8);
    EXPECT_EQ(qtrGetRoot(t.get()), nullptr);
    EXPECT_EQ(qtrIsEmpty(t.get()), 1);
    // Clearing an empty tree returns null, whereas clearing a tree that has items returns the tree
    // itself.
    EXPECT_EQ(qtrClear(t.get()), nullptr);
    // A reader on an empty tree is still created and reports the end at once.
    QxTreeReader *r = QX_BEGIN_READ_TREE(t.get(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(QX_IS_TREE_END(r), 1);
    QX_END_READ_TREE(r);
}

TEST(Tree, PlacementCodes)
{
    Tree t(qxCreateTree(nullptr));
    QxTreeNode *A = qtrInsert(t.get(), nullptr, 0, V('A'));
    QxTreeNode *B = qtrInsert(t.get(), A, 0, V('B')); // ref ignored at the root level
    EXPECT_EQ(t->root, A);
    EXPECT_EQ(qtrGetNextItem(A), B);
    // Code 2 appends G as A's last child; code 4 then places D directly before G, so D becomes A's
    // first child.
    QxTreeNode *G = qtrInsert(t.get(), A, 2, V('G'));
    QxTreeNode *D = qtrInsert(t.get(), G, 4, V('D'));
    EXPECT_EQ(qtrGetChildItem(A), D);
    EXPECT_EQ(qtrGetParentItem(D), A);
    // Code 4 before the first root-level item makes the new item the tree's root.
    QxTreeNode *E = qtrInsert(t.get(), A, 4, V('E'));
    EXPECT_EQ(t->root, E);
    EXPECT_EQ(shape(t->root), "E,A(D,G),B");

    ASSERT_NE(qtrInsert(t.get(), D, 3, V('d')), nullptr); // directly behind D
    ASSERT_NE(qtrInsert(t.get(), D, 5, V('z')), nullptr); // last of D's chain
    ASSERT_NE(qtrInsert(t.get(), G, 6, V('a')), nullptr); // first of G's chain
    ASSERT_NE(qtrInsert(t.get(), B, 6, V('0')), nullptr); // first of the root level
    ASSERT_NE(qtrInsert(t.get(), E, 5, V('9')), nullptr); // last of the root level
    ASSERT_NE(qtrInsert(t.get(), B, 3, V('b')), nullptr);
    // Eleven items: A, B, D, E and G plus the six inserted here, and checkLinks confirms the
    // stored total agrees.
    EXPECT_EQ(shape(t->root), "0,E,A(a,D,d,G,z),B,b,9");
    EXPECT_EQ(qtrGetParentItem(qtrGetChildItem(A)), A);
    EXPECT_EQ(checkLinks(t.get()), 11);
}

TEST(Tree, RefusedInsertions)
{
    Sample s;
    Tree other(qxCreateTree(nullptr));
    QxTreeNode *foreign = qtrInsert(other.get(), nullptr, 0, V('F'));
    int32_t total = s.tree->total;
    // Codes outside 0 and 2 to 6 are refused even with a valid reference item.
    for (int32_t how : {1, 7, -1, 100})
        EXPECT_EQ(qtrInsert(s.tree.get(), s.A, how, V('x')), nullptr) << how;
    // Every code that places relative to ref needs an item of this tree, so a null or foreign ref
    // is refused for each of them.
    for (int32_t how : {2, 3, 4, 5, 6}) {
        EXPECT_EQ(qtrInsert(s.tree.get(), nullptr, how, V('x')), nullptr) << how;
        EXPECT_EQ(qtrInsert(s.tree.get(), foreign, how, V('x')), nullptr) << how;
    }
    EXPECT_EQ(qtrInsert(nullptr, nullptr, 0, V('x')), nullptr);
    // Refusals leave the total and links untouched, and the foreign item stays in its own tree.
    EXPECT_EQ(s.tree->total, total);
    EXPECT_EQ(checkLinks(s.tree.get()), total);
    EXPECT_EQ(shape(other->root), "F");
}

TEST(Tree, RemoveTakesTheSubtree)
{
    // recycled() collects values handed to recordValue and outlives each test, so it is emptied
    // first.
    recycled().clear();
    Tree t(qxCreateTree(recordValue));
    QxTreeNode *A = qtrInsert(t.get(), nullptr, 0, V('A'));
    qtrInsert(t.get(), nullptr, 0, V('B'));
    QxTreeNode *G = qtrInsert(t.get(), A, 2, V('G'));
    qtrInsert(t.get(), G, 4, V('D'));
    qtrInsert(t.get(), A, 4, V('E'));
    // Removing A takes its subtree G and D with it and returns the remaining total: 5 items minus
    // 3 leaves 2.
    EXPECT_EQ(qtrRemove(t.get(), A), 2);
    EXPECT_EQ(shape(t->root), "E,B");
    // Each removed value reaches the recycler once; sorting makes the check independent of release
    // order.
    Vals seen = recycled();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Vals{'A', 'D', 'G'}));
    checkLinks(t.get());

    // A null item removes nothing and still returns the current total; a null tree returns -1.
    EXPECT_EQ(qtrRemove(t.get(), nullptr), 2);
    EXPECT_EQ(qtrRemove(nullptr, A), -1);
    recycled().clear();
    // Clearing hands both remaining values, E and B, to the recycler.
    EXPECT_EQ(qtrClear(t.get()), t.get());
    EXPECT_EQ(recycled().size(), 2u);
    EXPECT_EQ(t->total, 0);
    EXPECT_EQ(t->root, nullptr);
    recycled().clear();
}

TEST(Tree, RemoveMiddleAndFirstChildren)
{
    Sample s;
    EXPECT_EQ(qtrRemove(s.tree.get(), s.G1), 6); // a first child
    EXPECT_EQ(shape(s.tree->root), "A(D(2),H),B,C");
    EXPECT_EQ(qtrRemove(s.tree.get(), s.B), 5); // a middle root
    EXPECT_EQ(qtrRemove(s.tree.get(), s.H), 4); // a last child
    EXPECT_EQ(shape(s.tree->root), "A(D(2)),C");
    checkLinks(s.tree.get());
    Tree other(qxCreateTree(nullptr));
    QxTreeNode *foreign = qtrInsert(other.get(), nullptr, 0, V('F'));
    EXPECT_EQ(qtrRemove(s.tree.get(), foreign), 4); // not this tree's item
    EXPECT_EQ(other->total, 1);
}

TEST(Tree, TraversalOrders)
{
    Tree t(qxCreateTree(nullptr));
    QxTreeNode *A = qtrInsert(t.get(), nullptr, 0, V('A'));
    qtrInsert(t.get(), nullptr, 0, V('B'));
    qtrInsert(t.get(), A, 2, V('D'));
    qtrInsert(t.get(), A, 2, V('G'));
    // Order 0 gives A,B,D,G: each item read queues its next sibling, then its first child. Order 1
    // queues the first child first, giving A,D,B,G.
    EXPECT_EQ(readAll(t.get(), 0), (Vals{'A', 'B', 'D', 'G'}));
    EXPECT_EQ(readAll(t.get(), 1), (Vals{'A', 'D', 'B', 'G'}));
    Sample s;
    // On the sample, order 0 gives A,B,D,C,H,1,2: A queues B then D, B queues C, D queues H then
    // 1, and 1 queues 2.
    EXPECT_EQ(readAll(s.tree.get(), 0), (Vals{'A', 'B', 'D', 'C', 'H', '1', '2'}));
    // Only the count is checked for order 1 here.
    EXPECT_EQ(readAll(s.tree.get(), 1).size(), 7u);
    // Every reader macro accepts a null reader or tree.
    EXPECT_EQ(QX_IS_TREE_END(nullptr), 1);
    EXPECT_EQ(QX_GET_TREE_DATA(nullptr), nullptr);
    EXPECT_EQ(QX_BEGIN_READ_TREE(nullptr, 0), nullptr);
    QX_END_READ_TREE(nullptr);
    // A reader ended half way frees its queue (the leak check sees to it).
    QxTreeReader *r = QX_BEGIN_READ_TREE(s.tree.get(), 0);
    QX_GET_TREE_DATA(r);
    QX_GET_TREE_DATA(r);
    QX_END_READ_TREE(r);
}

TEST(Tree, FlagsAndValues)
{
    Sample s;
    EXPECT_EQ(qtrGetFlags(s.A), 0);
    // Flags are held in a 64-bit field and read back as set, whether negative or INT32_MAX.
    qtrSetFlags(s.A, -5);
    EXPECT_EQ(s.A->flags, int64_t{-5});
    EXPECT_EQ(qtrGetFlags(s.A), -5);
    qtrSetFlags(s.B, INT32_MAX);
    EXPECT_EQ(qtrGetFlags(s.B), INT32_MAX);
    // Null reads give -1 for flags, null for links and values, a count of 0 and empty; null writes
    // and destruction do nothing.
    EXPECT_EQ(qtrGetFlags(nullptr), -1);
    qtrSetItemValue(s.C, V('c'));
    EXPECT_EQ(I(qtrGetItemValue(s.C)), 'c');
    EXPECT_EQ(qtrGetItemValue(nullptr), nullptr);
    qtrSetItemValue(nullptr, V(1));
    qtrSetFlags(nullptr, 1);
    EXPECT_EQ(qtrGetChildItem(nullptr), nullptr);
    EXPECT_EQ(qtrGetNextItem(nullptr), nullptr);
    EXPECT_EQ(qtrGetParentItem(nullptr), nullptr);
    EXPECT_EQ(qtrGetRoot(nullptr), nullptr);
    EXPECT_EQ(qtrGetCount(nullptr), 0);
    EXPECT_EQ(qtrIsEmpty(nullptr), 1);
    EXPECT_EQ(qtrClear(nullptr), nullptr);
    qxDestroyTree(nullptr);
}

TEST(TreeSplit, IntoANewTree)
{
    recycled().clear();
    Sample s(recordValue);
    // A distinct flag on G2 shows that flags travel with the moved items.
    qtrSetFlags(s.G2, 42);
    // With no destination, the split returns a new tree holding D's subtree and sharing the
    // source's recycler.
    QxTree *split = qtrSplit(s.tree.get(), s.D, nullptr);
    ASSERT_NE(split, nullptr);
    Tree moved(split);
    EXPECT_EQ(moved->recycler, s.tree->recycler);
    EXPECT_EQ(moved->total, 3);
    EXPECT_EQ(shape(moved->root), "D(1,2)");
    // The moved root is detached: no parent and no sibling, although H followed it in the source.
    EXPECT_EQ(moved->root->parent, nullptr);
    EXPECT_EQ(moved->root->next, nullptr);
    EXPECT_EQ(qtrGetFlags(moved->root->firstChild->next), 42);
    // 7 items minus the 3 moved leaves 4: A(H),B,C.
    EXPECT_EQ(s.tree->total, 4);
    EXPECT_EQ(shape(s.tree->root), "A(H),B,C");
    checkLinks(moved.get());
    checkLinks(s.tree.get());
    EXPECT_TRUE(recycled().empty()); // nothing left either tree

    // The source goes first: the moved items live on in the new tree's own
    // store, and each is released exactly once, into that store.
    s.tree.reset();
    // Destroying the source releases only its own four values: A, H, B and C.
    EXPECT_EQ(recycled().size(), 4u);
    recycled().clear();
    QxTreeNode *g1 = moved->root->firstChild;
    // Removing 1 releases it now and leaves D and 2, so the total is 2.
    EXPECT_EQ(qtrRemove(moved.get(), g1), 2);
    // Inserting after the split shows the new tree still accepts items.
    ASSERT_NE(qtrInsert(moved.get(), moved->root, 2, V('n')), nullptr);
    moved.reset();
    Vals seen = recycled();
    std::sort(seen.begin(), seen.end());
    // '1' came from the removal; D, 2 and n came at destruction, each exactly once.
    EXPECT_EQ(seen, (Vals{'1', '2', 'D', 'n'}));
    recycled().clear();
}

namespace {
// Records values released through dest's first recycler, kept apart from recycled() to tell the
// two recyclers apart.
std::vector<intptr_t> gDestOld;
void recordDestOld(void *v)
{
    gDestOld.push_back(I(v));
}
} // namespace

TEST(TreeSplit, IntoAnExistingTree)
{
    recycled().clear();
    gDestOld.clear();
    Sample s(recordValue);
    Tree dest(qxCreateTree(recordDestOld));
    qtrInsert(dest.get(), nullptr, 0, V('x'));
    qtrInsert(dest.get(), dest->root, 2, V('y'));
    // A root-level item with its subtree.
    EXPECT_EQ(qtrSplit(s.tree.get(), s.A, dest.get()), dest.get());
    EXPECT_EQ(gDestOld.size(), 2u); // dest's old content, to dest's old recycler
    // The destination takes the source's recycler, so later releases of its items go to
    // recordValue.
    EXPECT_EQ(dest->recycler, s.tree->recycler);
    EXPECT_EQ(shape(dest->root), "A(D(1,2),H)");
    // A, D, 1, 2 and H: five moved items, with the old x and y gone.
    EXPECT_EQ(dest->total, 5);
    EXPECT_EQ(shape(s.tree->root), "B,C");
    EXPECT_EQ(s.tree->total, 2);
    checkLinks(dest.get());
    checkLinks(s.tree.get());
    EXPECT_TRUE(recycled().empty());

    // Splitting everything out again and back leaves every store consistent.
    EXPECT_EQ(qtrSplit(dest.get(), dest->root, s.tree.get()), s.tree.get());
    EXPECT_EQ(dest->total, 0);
    EXPECT_EQ(dest->root, nullptr);
    EXPECT_EQ(recycled().size(), 2u); // B and C left with the old content
    recycled().clear();
    s.tree.reset();
    dest.reset();
    // All five items now live in s.tree; destroying it releases them, while dest releases none.
    EXPECT_EQ(recycled().size(), 5u);
    recycled().clear();
}

TEST(TreeSplit, Refusals)
{
    Sample s;
    Tree other(qxCreateTree(nullptr));
    QxTreeNode *foreign = qtrInsert(other.get(), nullptr, 0, V('F'));
    // The refused cases are the source as its own destination, a foreign item, a null item, a null
    // source, and a destination that is not a tree.
    EXPECT_EQ(qtrSplit(s.tree.get(), s.D, s.tree.get()), nullptr);
    EXPECT_EQ(qtrSplit(s.tree.get(), foreign, nullptr), nullptr);
    EXPECT_EQ(qtrSplit(s.tree.get(), nullptr, other.get()), nullptr);
    EXPECT_EQ(qtrSplit(nullptr, s.D, other.get()), nullptr);
    // The buffer starts with a sequence kind, so it is refused as a destination.
    int32_t notATree[32] = {QX_KIND_SEQUENCE};
    EXPECT_EQ(qtrSplit(s.tree.get(), s.D, reinterpret_cast<QxTree *>(notATree)), nullptr);
    // None of the refusals changed either tree.
    EXPECT_EQ(s.tree->total, 7);
    EXPECT_EQ(shape(s.tree->root), "A(D(1,2),H),B,C");
    EXPECT_EQ(other->total, 1);
}

TEST(Tree, DeepTreesNeedNoRecursion)
{
    // One chain of 20000 nested items, each the only child of the one before, read, split and
    // removed whole.
    constexpr int kDepth = 20000;
    Tree t(qxCreateTree(nullptr));
    QxTreeNode *n = qtrInsert(t.get(), nullptr, 0, V(1));
    QxTreeNode *top = n;
    for (int i = 2; i <= kDepth; ++i)
        n = qtrInsert(t.get(), n, 2, V(i));
    EXPECT_EQ(readAll(t.get(), 0).size(), static_cast<size_t>(kDepth));
    QxTree *split = qtrSplit(t.get(), top->firstChild, nullptr);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->total, kDepth - 1);
    EXPECT_EQ(t->total, 1);
    // Removing the split's root takes all 19999 items and leaves 0.
    EXPECT_EQ(qtrRemove(split, split->root), 0);
    // split was taken as a raw pointer, not through Tree, so it is destroyed by hand.
    qxDestroyTree(split);
}

TEST(Tree, RandomEditsKeepEveryLink)
{
    // A fixed seed makes the 3000 steps repeat exactly, so a reported step number points at the
    // same edit on every run.
    std::mt19937 rng(12345);
    Tree a(qxCreateTree(nullptr)), b(qxCreateTree(nullptr));
    std::map<QxTree *, std::vector<QxTreeNode *>> items;
    auto collect = [&](QxTree *t) {
        std::vector<QxTreeNode *> out;
        QxTreeNode *top = t->root;
        for (QxTreeNode *n = top; n;) { // pre-order over the whole forest
            out.push_back(n);
            if (n->firstChild) {
                n = n->firstChild;
                continue;
            }
            // An item with no child climbs until an ancestor has a next sibling; reaching null
            // ends the walk.
            while (n && !n->next)
                n = n->parent;
            if (n)
                n = n->next;
        }
        items[t] = out;
    };
    for (int step = 0; step < 3000; ++step) {
        QxTree *t = rng() % 2 ? a.get() : b.get();
        QxTree *o = t == a.get() ? b.get() : a.get();
        collect(t);
        auto &mine = items[t];
        // ref is a random item of the chosen tree, or null when that tree is empty.
        QxTreeNode *ref = mine.empty() ? nullptr : mine[rng() % mine.size()];
        unsigned op = rng() % 10;
        // About seven steps in ten insert; an empty tree always inserts because remove and split
        // need an item.
        if (op < 7 || !ref) {
            static const int32_t codes[] = {0, 2, 3, 4, 5, 6};
            // With no ref only code 0 is accepted, so the code is picked only when ref exists.
            int32_t how = ref ? codes[rng() % 6] : 0;
            ASSERT_NE(qtrInsert(t, ref, how, V(step + 1)), nullptr);
        } else if (op < 9) {
            qtrRemove(t, ref);
        } else {
            // Split a subtree out and append its items to the other tree's
            // root level, so both trees keep growing and shrinking.
            Tree part(qtrSplit(t, ref, nullptr));
            ASSERT_TRUE(part);
            checkLinks(part.get());
            // part is released when this branch ends.
            qtrInsert(o, nullptr, 0, V(part->total));
        }
        // Every step rechecks the edited tree's links and total and reports the step number on
        // failure.
        ASSERT_EQ(checkLinks(t), t->total) << "step " << step;
    }
    checkLinks(a.get());
    checkLinks(b.get());
}

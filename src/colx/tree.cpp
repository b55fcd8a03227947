// tree.cpp - trees: insertion, removal, splitting, item access.
//
// Contains qxCreateTree, qxDestroyTree, qtrInsert, qtrRemove, qtrSplit,
// qtrClear and the item accessors.  Subtrees are walked through their
// parent links, so removal and splitting need no memory of their own.
//
// Splitting copies the moved items into the destination's own store and
// gives the originals back to the source's store: every node is released
// exactly once and always into the store it was taken from, whichever tree
// later removes it.
#include "colx_internal.h"

#include <climits>

namespace {

// Whether item hangs in tree: its top-level ancestor must be on the
// root-level chain that starts at tree->root.
bool inTree(const QxTree *tree, const QxTreeNode *item) noexcept
{
    while (item->parent)
        item = item->parent;
    while (item->prev)
        item = item->prev;
    return item == tree->root;
}

// The node after n in a pre-order walk of the subtree under top (null at
// the end); n's own siblings count only below top.
QxTreeNode *preorderNext(QxTreeNode *n, const QxTreeNode *top) noexcept
{
    if (n->firstChild)
        return n->firstChild;
    while (n != top) {
        if (n->next)
            return n->next;
        n = n->parent;
    }
    return nullptr;
}

// Takes item out of its sibling chain; its subtree stays attached to it.
void detach(QxTree *tree, QxTreeNode *item) noexcept
{
    if (item->prev)
        item->prev->next = item->next;
    else if (item->parent)
        item->parent->firstChild = item->next;
    else
        tree->root = item->next;
    if (item->next)
        item->next->prev = item->prev;
    item->prev = item->next = item->parent = nullptr;
}

// Releases a detached subtree leaf by leaf (children before their parent),
// handing each value to recycler when one is given; returns the count.
int32_t releaseSubtree(QxMemoryStore *store, QxTreeNode *top, QxRecycler recycler) noexcept
{
    int32_t count = 0;
    QxTreeNode *n = top;
    for (;;) {
        while (n->firstChild)
            n = n->firstChild;
        QxTreeNode *up = n == top ? nullptr : n->parent;
        QxTreeNode *sibling = n == top ? nullptr : n->next;
        if (up) { // n is up's first child: its next sibling takes its place
            up->firstChild = sibling;
            if (sibling)
                sibling->prev = nullptr;
        }
        void *value = n->value;
        qxMemoryStoreFree(store, n);
        ++count;
        if (recycler)
            recycler(value);
        if (!up)
            return count;
        n = sibling ? sibling : up;
    }
}

// The new node standing for `old` under a copy; kept in old's flags slot
// while the copy is made (the old nodes are released afterwards).
QxTreeNode *copyOf(const QxTreeNode *old) noexcept
{
    return reinterpret_cast<QxTreeNode *>(static_cast<intptr_t>(old->flags));
}

// Undoes the first `made` steps of a copy: old flags back, new nodes freed.
void undoCopy(QxTreeNode *top, int32_t made, QxMemoryStore *store) noexcept
{
    QxTreeNode *old = top;
    for (int32_t i = 0; i < made; ++i, old = preorderNext(old, top)) {
        QxTreeNode *copy = copyOf(old);
        old->flags = copy->flags;
        qxMemoryStoreFree(store, copy);
    }
}

// Copies the subtree under top into nodes of store, same shape, flags and
// values; returns the copy of top (null, with nothing changed, when the
// store runs dry) and its size in *count.
QxTreeNode *copySubtree(QxTreeNode *top, QxMemoryStore *store, int32_t *count) noexcept
{
    int32_t made = 0;
    for (QxTreeNode *old = top; old; old = preorderNext(old, top)) {
        auto *copy = static_cast<QxTreeNode *>(qxMemoryStoreAlloc(store));
        if (!copy || made == INT32_MAX) {
            qxMemoryStoreFree(store, copy);
            undoCopy(top, made, store);
            return nullptr;
        }
        *copy = QxTreeNode{old->flags, nullptr, nullptr, nullptr, nullptr, old->value};
        if (old != top) {
            // Pre-order: the parent and the previous sibling are copied.
            copy->parent = copyOf(old->parent);
            if (old->prev) {
                copy->prev = copyOf(old->prev);
                copy->prev->next = copy;
            } else {
                copy->parent->firstChild = copy;
            }
        }
        old->flags = static_cast<int64_t>(reinterpret_cast<intptr_t>(copy));
        ++made;
    }
    *count = made;
    return copyOf(top);
}

void linkFirstOfChain(QxTree *tree, QxTreeNode *parent, QxTreeNode *node) noexcept
{
    if (parent)
        parent->firstChild = node;
    else
        tree->root = node;
}

void linkBehind(QxTreeNode *ref, QxTreeNode *node) noexcept
{
    node->parent = ref->parent;
    node->prev = ref;
    node->next = ref->next;
    if (ref->next)
        ref->next->prev = node;
    ref->next = node;
}

void linkInFront(QxTree *tree, QxTreeNode *ref, QxTreeNode *node) noexcept
{
    node->parent = ref->parent;
    node->next = ref;
    node->prev = ref->prev;
    if (ref->prev)
        ref->prev->next = node;
    else
        linkFirstOfChain(tree, ref->parent, node);
    ref->prev = node;
}

QxTreeNode *lastOfChain(QxTreeNode *n) noexcept
{
    while (n->next)
        n = n->next;
    return n;
}

QxTreeNode *firstOfChain(QxTreeNode *n) noexcept
{
    while (n->prev)
        n = n->prev;
    return n;
}

// Places node by the code how; false for a code that places nothing.
bool place(QxTree *tree, QxTreeNode *ref, int32_t how, QxTreeNode *node) noexcept
{
    switch (how) {
    case 0:
        if (tree->root)
            linkBehind(lastOfChain(tree->root), node);
        else
            tree->root = node;
        return true;
    case 2:
        if (ref->firstChild) {
            linkBehind(lastOfChain(ref->firstChild), node);
        } else {
            ref->firstChild = node;
            node->parent = ref;
        }
        return true;
    case 3: linkBehind(ref, node); return true;
    case 4: linkInFront(tree, ref, node); return true;
    case 5: linkBehind(lastOfChain(ref), node); return true;
    case 6: linkInFront(tree, firstOfChain(ref), node); return true;
    default: return false;
    }
}

} // namespace

extern "C" {

QX_API QxTree *qxCreateTree(QxRecycler recycler) noexcept
{
    auto *tree = static_cast<QxTree *>(qxAlloc(sizeof(QxTree)));
    if (!tree)
        return nullptr;
    *tree = QxTree{};
    tree->nodeStore = qxCreateMemoryStore(colx::kTreeNodeSize, colx::kTreeNodeChunk);
    tree->dataStore = qxCreateMemoryStore(colx::kTreeDataSize, colx::kTreeDataChunk);
    if (!tree->nodeStore || !tree->dataStore) {
        qxDestroyMemoryStore(tree->nodeStore);
        qxDestroyMemoryStore(tree->dataStore);
        qxFree(tree);
        return nullptr;
    }
    tree->kind = QX_KIND_TREE;
    tree->dataType = QX_DEPTH_RAW32;
    tree->elemSize = 8;
    tree->recycler = recycler;
    return tree;
}

QX_API void qxDestroyTree(QxTree *tree) noexcept
{
    if (!tree)
        return;
    qtrClear(tree);
    qxDestroyMemoryStore(tree->dataStore);
    qxDestroyMemoryStore(tree->nodeStore);
    qxFree(tree);
}

QX_API QxTreeNode *qtrInsert(QxTree *tree, QxTreeNode *ref, int32_t how, void *value) noexcept
{
    if (!tree || how < 0 || how == 1 || how > 6 || tree->total == INT32_MAX)
        return nullptr;
    if (how != 0 && (!ref || !inTree(tree, ref)))
        return nullptr;
    auto *node = static_cast<QxTreeNode *>(qxMemoryStoreAlloc(tree->nodeStore));
    if (!node)
        return nullptr;
    *node = QxTreeNode{0, nullptr, nullptr, nullptr, nullptr, value};
    place(tree, ref, how, node);
    ++tree->total;
    return node;
}

QX_API int32_t qtrRemove(QxTree *tree, QxTreeNode *item) noexcept
{
    if (!tree)
        return -1;
    if (!item || !inTree(tree, item))
        return tree->total;
    detach(tree, item);
    tree->total -= releaseSubtree(tree->nodeStore, item, tree->recycler);
    return tree->total;
}

QX_API QxTree *qtrSplit(QxTree *tree, QxTreeNode *item, QxTree *dest) noexcept
{
    if (!tree || !item || dest == tree || !inTree(tree, item))
        return nullptr;
    if (dest && dest->kind != QX_KIND_TREE)
        return nullptr;
    QxTree *target = dest ? dest : qxCreateTree(tree->recycler);
    if (!target)
        return nullptr;
    int32_t count = 0;
    QxTreeNode *copy = copySubtree(item, target->nodeStore, &count);
    if (!copy) {
        if (!dest)
            qxDestroyTree(target);
        return nullptr;
    }
    detach(tree, item);
    releaseSubtree(tree->nodeStore, item, nullptr);
    tree->total -= count;
    qtrClear(target); // dest's old content goes to dest's old recycler
    target->recycler = tree->recycler;
    target->root = copy;
    target->total = count;
    return target;
}

QX_API QxTree *qtrClear(QxTree *tree) noexcept
{
    if (!tree || !tree->root)
        return nullptr;
    while (tree->root) {
        QxTreeNode *top = tree->root;
        detach(tree, top);
        releaseSubtree(tree->nodeStore, top, tree->recycler);
    }
    tree->total = 0;
    return tree;
}

QX_API QxTreeNode *qtrGetRoot(const QxTree *tree) noexcept
{
    return tree ? tree->root : nullptr;
}

QX_API int32_t qtrGetCount(const QxTree *tree) noexcept
{
    return tree ? tree->total : 0;
}

QX_API int32_t qtrIsEmpty(const QxTree *tree) noexcept
{
    return !tree || !tree->root;
}

QX_API QxTreeNode *qtrGetChildItem(const QxTreeNode *item) noexcept
{
    return item ? item->firstChild : nullptr;
}

QX_API QxTreeNode *qtrGetNextItem(const QxTreeNode *item) noexcept
{
    return item ? item->next : nullptr;
}

QX_API QxTreeNode *qtrGetParentItem(const QxTreeNode *item) noexcept
{
    return item ? item->parent : nullptr;
}

QX_API void *qtrGetItemValue(const QxTreeNode *item) noexcept
{
    return item ? item->value : nullptr;
}

QX_API void qtrSetItemValue(QxTreeNode *item, void *value) noexcept
{
    if (item)
        item->value = value;
}

QX_API void qtrSetFlags(QxTreeNode *item, int32_t flags) noexcept
{
    if (item)
        item->flags = flags; // sign-extended into the 64-bit slot
}

QX_API int32_t qtrGetFlags(const QxTreeNode *item) noexcept
{
    return item ? static_cast<int32_t>(item->flags) : -1;
}

} // extern "C"

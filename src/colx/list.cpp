// list.cpp - lists: a locked chain of values with a cursor.
//
// Contains qxCreateList, qxDestroyList and the qls* operations.  Every
// operation holds the list's std::recursive_mutex (kept behind the record's
// lock field) from start to end; removals by index or value make the node
// current and reuse the current-node removal under the same, re-entered
// lock.  A removed node is unlinked and back in the store before the
// recycler sees its value.
#include "colx_internal.h"

#include <qx_internal.h>

#include <climits>
#include <mutex>
#include <new>

using colx::chainOf;

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

// Every qls* operation takes this mutex through Hold for its whole body.
std::recursive_mutex &lockOf(QxList *list) noexcept
{
    return colx::lockOf(list);
}

// Returns 1 when the node is linked, and 0 when the count is already INT32_MAX or the store yields
// no node. qlsAddHead passes null for at and qlsAddTail the current tail. The new node becomes
// current.
int32_t addNode(QxList *list, QxSequenceNode *at, void *value) noexcept
{
    if (list->total == INT32_MAX)
        return 0;
    QxSequenceNode *node = colx::newNode(list->nodeStore, value);
    if (!node)
        return 0;
    colx::linkBehind(chainOf(list), at, node);
    list->pCur = node;
    return 1;
}

// Unlinks node, gives it back, hands the value to the recycler and
// returns it.  The cursor is the caller's business.
void *dropNode(QxList *list, QxSequenceNode *node) noexcept
{
    // The value is read before the node goes back to the store, since the node's memory then
    // belongs to the store again.
    void *value = node->value;
    colx::unlink(chainOf(list), node);
    qxMemoryStoreFree(list->nodeStore, node);
    // When this removal has emptied the chain, the cursor is cleared so that it cannot point at a
    // freed node.
    if (list->total == 0)
        list->pCur = nullptr;
    if (list->recycler)
        list->recycler(value);
    return value;
}

// Returns null when no node is current. Example with chain A B C: removing C makes B current, and
// removing B makes C current.
void *removeCur(QxList *list) noexcept
{
    QxSequenceNode *cur = list->pCur;
    if (!cur)
        return nullptr;
    // The following node becomes current; past the tail, the previous one.
    list->pCur = cur->next ? cur->next : cur->prev;
    return dropNode(list, cur);
}

// Matches by pointer identity from the head and takes the first hit; the comparison hook is not
// consulted.
QxSequenceNode *findNode(QxList *list, const void *value) noexcept
{
    for (QxSequenceNode *n = list->pHead; n; n = n->next)
        if (n->value == value)
            return n;
    return nullptr;
}

} // namespace

extern "C" {

// Returns null if the record, the node store or the lock memory cannot be had, after freeing
// whatever part was obtained.
QX_API QxList *qxCreateList(QxRecycler recycler) noexcept
{
    qx::clearError();
    auto *list = static_cast<QxList *>(qxAlloc(sizeof(QxList)));
    if (!list)
        return nullptr;
    *list = QxList{};
    list->nodeStore = qxCreateMemoryStore(colx::kSeqNodeSize, colx::kSeqNodeChunk);
    // The mutex lives in memory from qxAlloc and is built with placement new. qxDestroyList ends
    // its life with an explicit destructor call before freeing that memory.
    void *lockMem = qxAlloc(sizeof(std::recursive_mutex));
    if (!list->nodeStore || !lockMem) {
        qxDestroyMemoryStore(list->nodeStore);
        qxFree(lockMem);
        qxFree(list);
        return nullptr;
    }
    list->lock = new (lockMem) std::recursive_mutex;
    list->kind = QX_KIND_LIST;
    list->elemSize = 8;
    list->recycler = recycler;
    return list;
}

QX_API void qxDestroyList(QxList *list) noexcept
{
    if (!list)
        return;
    // Removing every node first lets the recycler see each value while the stores and the lock
    // still exist. The mutex is destroyed last because qlsRemoveAll locks it.
    qlsRemoveAll(list);
    qxDestroyMemoryStore(list->nodeStore);
    qxDestroyMemoryStore(list->dataStore); // only ever one handed to the list
    auto &lock = lockOf(list);
    lock.~recursive_mutex();
    qxFree(&lock);
    qxFree(list);
}

QX_API int32_t qlsAddHead(QxList *list, void *value) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    return addNode(list, nullptr, value);
}

QX_API int32_t qlsAddTail(QxList *list, void *value) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    return addNode(list, list->pTail, value);
}

QX_API int32_t qlsAdd(QxList *list, void *value) noexcept
{
    return qlsAddTail(list, value);
}

QX_API void *qlsGetHead(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    return list->pHead ? list->pHead->value : nullptr;
}

QX_API void *qlsGetTail(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    return list->pTail ? list->pTail->value : nullptr;
}

QX_API void *qlsGetCur(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    return list->pCur ? list->pCur->value : nullptr;
}

// Returns 1 when the list has a head, 0 on an empty list, where the cursor becomes null.
QX_API int32_t qlsGoHead(QxList *list) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    list->pCur = list->pHead;
    return list->pCur != nullptr;
}

QX_API int32_t qlsGoTail(QxList *list) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    list->pCur = list->pTail;
    return list->pCur != nullptr;
}

// A nonzero backward moves toward the head. At either end, or with no current node, it returns 0
// and the cursor stays where it was.
QX_API int32_t qlsStep(QxList *list, int32_t backward) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    if (!list->pCur)
        return 0;
    QxSequenceNode *to = backward ? list->pCur->prev : list->pCur->next;
    if (!to)
        return 0;
    list->pCur = to;
    return 1;
}

// False on an empty list, because the cursor is null there.
QX_API int32_t qlsIsBegin(QxList *list) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    return list->pCur && list->pCur == list->pHead;
}

QX_API int32_t qlsIsEnd(QxList *list) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    return list->pCur && list->pCur == list->pTail;
}

QX_API int32_t qlsGetCount(QxList *list) noexcept
{
    if (!list)
        return 0;
    Hold hold(lockOf(list));
    return list->total;
}

// A null list counts as empty, because qlsGetCount returns 0 for it.
QX_API int32_t qlsIsEmpty(QxList *list) noexcept
{
    return qlsGetCount(list) == 0;
}

QX_API void *qlsGetAt(QxList *list, int32_t index) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    QxSequenceNode *n = colx::nodeAt(list->pHead, list->pTail, list->total, index);
    return n ? n->value : nullptr;
}

QX_API void *qlsRemoveHead(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    QxSequenceNode *head = list->pHead;
    if (!head)
        return nullptr;
    list->pCur = head->next; // the new head, whatever was current
    return dropNode(list, head);
}

QX_API void *qlsRemoveTail(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    QxSequenceNode *tail = list->pTail;
    if (!tail)
        return nullptr;
    // The cursor moves only when it sat on the tail; any other current node stays current.
    if (list->pCur == tail)
        list->pCur = tail->prev;
    return dropNode(list, tail);
}

QX_API void *qlsRemoveCur(QxList *list) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    return removeCur(list);
}

// The cursor is moved to the found node and removal goes through qlsRemoveCur, which re-enters the
// recursive mutex. Afterwards the node that followed it is current, or the previous node when it
// was the tail.
QX_API void *qlsRemoveAt(QxList *list, int32_t index) noexcept
{
    if (!list)
        return nullptr;
    Hold hold(lockOf(list));
    QxSequenceNode *n = colx::nodeAt(list->pHead, list->pTail, list->total, index);
    if (!n)
        return nullptr;
    list->pCur = n;
    return qlsRemoveCur(list);
}

QX_API void *qlsRemove(QxList *list, void *value) noexcept
{
    // A null value is refused up front, so a stored null value can only be removed by position or
    // through the cursor.
    if (!list || !value)
        return nullptr;
    Hold hold(lockOf(list));
    QxSequenceNode *n = findNode(list, value);
    if (!n)
        return nullptr;
    list->pCur = n;
    return qlsRemoveCur(list);
}

QX_API void qlsRemoveAll(QxList *list) noexcept
{
    if (!list)
        return;
    Hold hold(lockOf(list));
    // Each pass drops the current head, so the loop ends once the chain is empty.
    while (list->pHead)
        dropNode(list, list->pHead);
    list->pCur = nullptr;
}

} // extern "C"

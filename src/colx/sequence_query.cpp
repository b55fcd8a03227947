// sequence_query.cpp - sequences: counts, positions, values, searches, slices.
//
// Contains qsqGetCount, qsqIsEmpty, qsqGetHead/Tail, qsqGetFirst_,
// qsqGetItemAt, qsqGetNextItem, qsqGet/SetItemValue(E1)_, qsqFindIndex(Ex)_
// and qsqGetSliceLength.
#include "colx_internal.h"

#include <qx_internal.h>

#include <algorithm>

namespace {

// Index is zero-based and counts nodes from the first one; on no match it is set to -1 and null is
// returned.
QxSequenceNode *findValue(const QxSequence *seq, const void *value, int32_t *index) noexcept
{
    int32_t i = 0;
    for (QxSequenceNode *n = seq->first; n; n = n->next, ++i) {
        if (n->value == value) {
            *index = i;
            return n;
        }
    }
    *index = -1;
    return nullptr;
}

} // namespace

extern "C" {

QX_API int32_t qsqGetCount(const QxSequence *seq) noexcept
{
    return seq ? seq->total : 0;
}

QX_API int32_t qsqIsEmpty(const QxSequence *seq) noexcept
{
    // A null sequence counts as empty.
    return !seq || seq->total == 0;
}

QX_API QxSequenceNode *qsqGetHead(const QxSequence *seq) noexcept
{
    return seq ? seq->first : nullptr;
}

QX_API QxSequenceNode *qsqGetTail(const QxSequence *seq) noexcept
{
    return seq ? seq->last : nullptr;
}

QX_API void *qsqGetFirst_(const QxSequence *seq) noexcept
{
    return seq && seq->first ? seq->first->value : nullptr;
}

QX_API QxSequenceNode *qsqGetItemAt(const QxSequence *seq, int32_t index) noexcept
{
    if (!seq)
        return nullptr;
    // Any negative index, whether -1 or -5, gives the last node; non-negative ones are resolved by
    // colx::nodeAt.
    if (index < 0)
        return seq->last;
    return colx::nodeAt(seq->first, seq->last, seq->total, index);
}

// Direction 1 steps to the previous node and 2 to the next; any other value gives null. The
// sequence argument is not used.
QX_API QxSequenceNode *qsqGetNextItem(const QxSequence *, const QxSequenceNode *item,
                                      int32_t direction) noexcept
{
    if (!item)
        return nullptr;
    if (direction == 1)
        return item->prev;
    if (direction == 2)
        return item->next;
    return nullptr;
}

QX_API void *qsqGetItemValue_(const QxSequence *seq, int32_t index) noexcept
{
    if (!seq)
        return nullptr;
    QxSequenceNode *n = colx::nodeAt(seq->first, seq->last, seq->total, index);
    return n ? n->value : nullptr;
}

QX_API void *qsqGetItemValueE1_(const QxSequence *, const QxSequenceNode *item) noexcept
{
    return item ? item->value : nullptr;
}

QX_API QxSequenceNode *qsqSetItemValue_(QxSequence *seq, int32_t index, void *value) noexcept
{
    if (!seq)
        return nullptr;
    // The index is resolved first and the write is delegated, so an index with no node and a null
    // value both give null.
    return qsqSetItemValueE1_(seq, colx::nodeAt(seq->first, seq->last, seq->total, index), value);
}

QX_API QxSequenceNode *qsqSetItemValueE1_(QxSequence *, QxSequenceNode *item, void *value) noexcept
{
    if (!item || !value)
        return nullptr;
    item->value = value;
    return item;
}

// Returns -1 for a null sequence, a null value or a value that is not held.
QX_API int32_t qsqFindIndex_(const QxSequence *seq, const void *value) noexcept
{
    qx::clearError();
    int32_t index = -1;
    if (seq && value)
        findValue(seq, value, &index);
    return index;
}

QX_API QxSequenceNode *qsqFindIndexEx_(const QxSequence *seq, const void *value) noexcept
{
    qx::clearError();
    int32_t index = -1;
    return seq && value ? findValue(seq, value, &index) : nullptr;
}

// Returns -1 for a null sequence. Otherwise the result always lies between 0 and the sequence's
// count.
QX_API int32_t qsqGetSliceLength(const QxSequence *seq, QxSlice slice) noexcept
{
    if (!seq)
        return -1;
    // 64-bit arithmetic: start + n and end - start may leave the 32-bit range.
    const int64_t n = seq->total;
    int64_t start = slice.start, end = slice.end;
    // Equal ends name nothing, including start 0 with end 0.
    if (start == end)
        return 0;
    // A negative start counts back from the end: with n = 10, a start of -3 becomes 7.
    if (start < 0)
        start += n;
    // An end of 0 means up to the end, but only when the start is non-negative after adjustment.
    if (end == 0 && start >= 0)
        end = n;
    int64_t d = end - start;
    // With n = 10: start 7 and end 10 give d = 3, so length 3. Start 2 and end -1 give d = -3, so
    // length 7. Start 3 and end -30 give d = -33 and length -23, which the clamp turns into 0.
    int64_t length = d < 0 ? d + n : std::min(n, d);
    // A slice reaching further back than the sequence itself names nothing
    // rather than a negative count.
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, n));
}

} // extern "C"

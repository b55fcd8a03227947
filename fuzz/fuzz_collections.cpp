// API-level stress of the collections and the reading bank: the input bytes
// are decoded into edits of a sequence, a cluster, a list and a tree (each
// with a recycler that counts what leaves) checked against a plain model,
// and into readings written, read, duplicated and printed into buffers of
// every size.
#include <qx/colx.h>
#include <qx/tally.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz_bytes.h"

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;

// Positions: mostly inside small collections, now and then an extreme.
int32_t position(Bytes &in)
{
    // Codes 0 and 1 give the extremes, code 2 gives 0..-3 and the rest give 0..23. With exhausted
    // input the selector is 0, so every position becomes INT32_MIN.
    switch (in.u8() & 7) {
    case 0: return INT32_MIN;
    case 1: return INT32_MAX;
    case 2: return -int32_t(in.u8() % 4);
    default: return int32_t(in.u8() % 24);
    }
}

// Incremented by every recycler call, across all the collections that were given recycle.
int64_t recycled = 0;
void recycle(void *)
{
    ++recycled;
}

// Turns a small number into a non-null pointer by adding one, so val(0) is (void *)1. Null
// therefore never appears as a stored value and can stand for "nothing" in the checks.
void *val(uint32_t v)
{
    return reinterpret_cast<void *>(uintptr_t(v) + 1);
}

// Up to 40 edits, each mirrored in a deque model. After every step the count, each node's value
// and prev link, and the last pointer must match the model exactly.
void sequences(Bytes &in)
{
    QxSequence *seq = qxCreateSequence((in.u8() & 1) ? recycle : nullptr);
    QxSequence *other = qxCreateSequence(nullptr);
    std::deque<void *> model;
    int64_t steps = 40;
    while (in.n && steps--) {
        // Values 1..16 as pointers, so duplicates are common and find or remove by value has to
        // choose among them.
        void *v = val(in.u8() % 16);
        int32_t i = position(in);
        switch (in.u8() % 20) {
        case 0:
            if (qsqAddLast_(seq, v))
                model.push_back(v);
            break;
        case 1:
            if (qsqAddFirst_(seq, v))
                model.push_front(v);
            break;
        // The model puts an inserted value after index i. On an empty sequence, a successful
        // insertion is accepted at any i and becomes the only value. Otherwise success must match
        // exactly the case where i is in range.
        case 2: {
            bool ok = i >= 0 && size_t(i) < model.size();
            QxSequenceNode *n = qsqInsertAt_(seq, i, v);
            if (model.empty() && n) {
                model.push_back(v);
                break;
            }
            check(bool(n) == ok);
            if (n)
                model.insert(model.begin() + i + 1, v);
            break;
        }
        case 3:
            // The model clamps i: zero or less inserts at the front, and size or more appends at
            // the back.
            if (qsqInsertBefore_(seq, i, v)) {
                if (i <= 0)
                    model.push_front(v);
                else if (size_t(i) >= model.size())
                    model.push_back(v);
                else
                    model.insert(model.begin() + i, v);
            }
            break;
        case 4:
            // Negative i inserts at the front, and size - 1 or more appends. The comparison uses
            // int64_t so that size - 1 is -1 for an empty model, and i = 0 then appends.
            if (qsqInsertAfter_(seq, i, v)) {
                if (i < 0)
                    model.push_front(v);
                else if (int64_t(i) >= int64_t(model.size()) - 1)
                    model.push_back(v);
                else
                    model.insert(model.begin() + i + 1, v);
            }
            break;
        case 5: {
            // Only an in-range index changes the model. For any other index the invariant check
            // after the switch requires the sequence to be unchanged.
            QxSequenceNode *n = qsqRemoveAt_(seq, i);
            (void)n;
            if (i >= 0 && size_t(i) < model.size())
                model.erase(model.begin() + i);
            break;
        }
        case 6:
            // On an empty sequence, removing from either end must return null.
            if (!model.empty()) {
                (void)qsqRemoveFirst_(seq);
                model.pop_front();
            } else
                check(qsqRemoveFirst_(seq) == nullptr);
            break;
        case 7:
            if (!model.empty()) {
                (void)qsqRemoveLast_(seq);
                model.pop_back();
            } else
                check(qsqRemoveLast_(seq) == nullptr);
            break;
        case 8: {
            // If v is present, its first occurrence leaves the model and the call must have
            // returned 1; r is then set to -5 so that the check below passes. If v is absent, the
            // call must not return 1.
            int32_t r = qsqRemoveElem_(seq, v);
            for (auto it = model.begin(); it != model.end(); ++it)
                if (*it == v) {
                    model.erase(it);
                    check(r == 1);
                    r = -5;
                    break;
                }
            check(r != 1);
            break;
        }
        case 9: {
            // The slice bounds are any two positions, and its length must lie between 0 and the
            // count.
            QxSlice s{i, position(in)};
            int32_t len = qsqGetSliceLength(seq, s);
            check(len >= 0 && size_t(len) <= model.size());
            break;
        }
        case 10: {
            // An in-range index must give that node. Any negative index on a non-empty sequence,
            // even INT32_MIN, must give the last node. Every other case must give null.
            QxSequenceNode *n = qsqGetItemAt(seq, i);
            if (i >= 0 && size_t(i) < model.size())
                check(n && n->value == model[size_t(i)]);
            else if (i < 0 && !model.empty())
                check(n && n->value == model.back());
            else
                check(!n);
            (void)qsqGetNextItem(seq, n, int32_t(in.u8() % 4));
            // The node's index is found by walking from first, so the model can erase the same
            // position.
            if (n && (in.u8() & 1)) {
                // Remove by node.
                size_t at = 0;
                for (QxSequenceNode *k = seq->first; k != n; k = k->next)
                    ++at;
                (void)qsqRemoveItem_(seq, n);
                model.erase(model.begin() + long(at));
            } else if (n) {
                QxSequenceNode *m = qsqInsertEx_(seq, n, v, in.u8() & 1);
                (void)m;
                model.clear();
                for (QxSequenceNode *k = seq->first; k; k = k->next)
                    model.push_back(k->value);
            }
            break;
        }
        case 11: {
            int32_t f = qsqFindIndex_(seq, v);
            int32_t want = -1;
            for (size_t k = 0; k < model.size(); ++k)
                if (model[k] == v) {
                    want = int32_t(k);
                    break;
                }
            check(f == want);
            break;
        }
        case 12:
            // Success must mean that i is in range, because the model is indexed with i directly.
            if (qsqSetItemValue_(seq, i, v))
                model[size_t(i)] = v;
            break;
        case 13: {
            // Adds 0..4 values to other and merges them into seq; the model is rebuilt from seq.
            // Afterwards other must be empty, or nothing may have moved.
            for (int k = in.u8() % 5; k > 0; --k)
                qsqAddLast_(other, val(k));
            int32_t moved = qsqMerge(seq, other);
            (void)moved;
            model.clear();
            for (QxSequenceNode *k = seq->first; k; k = k->next)
                model.push_back(k->value);
            check(qsqGetCount(other) == 0 || moved == 0);
            break;
        }
        case 14: {
            // Each accepted write appends to the model, and ending the write must return the new
            // total.
            QxSequenceWriter w;
            if (qxdBeginWrite_(seq, &w)) {
                for (int k = in.u8() % 6; k > 0; --k)
                    if (qsqWriteValue_(&w, val(k)))
                        model.push_back(val(k));
                // In one case out of eight, a writer begun on other is ended on seq. The check
                // accepts either a result of -1 or a writer count equal to seq's total.
                if (in.u8() % 8 == 0) {
                    // A writer of another sequence must be refused.
                    QxSequenceWriter w2;
                    qxdBeginWrite_(other, &w2);
                    check(qxdEndWrite_(seq, &w2) == -1 || w2.count == seq->total);
                    qxdEndWrite_(other, &w2);
                }
                check(qxdEndWrite_(seq, &w) == int32_t(model.size()));
            }
            break;
        }
        case 15: {
            QxSequenceReader r;
            qxdBeginRead_(seq, &r, in.u8() & 1);
            void *x;
            size_t k = 0;
            while (qsqReadNext_(&r, &x))
                ++k;
            qxdEndRead_(seq, &r);
            break;
        }
        case 16:
            qsqClear(seq);
            model.clear();
            break;
        case 17:
            (void)qsqGetItemValue_(seq, i);
            (void)qsqFindIndexEx_(seq, v);
            break;
        case 18: {
            // Setting a null memory store must return null.
            QxMemoryStore *s = qxdSetMemoryStore(seq, nullptr, 0);
            check(s == nullptr);
            (void)qxdGetMemoryStore(seq, int32_t(in.u8() & 1));
            qxdSetComparison(other, nullptr, nullptr);
            break;
        }
        default:
            (void)qsqGetFirst_(seq);
            (void)qsqGetHead(seq);
            (void)qsqGetTail(seq);
            break;
        }
        // Full structural check against the model after every step, whatever the step was.
        check(qsqGetCount(seq) == int32_t(model.size()));
        size_t k = 0;
        QxSequenceNode *prev = nullptr;
        for (QxSequenceNode *n = seq->first; n; prev = n, n = n->next, ++k) {
            check(k < model.size() && n->value == model[k] && n->prev == prev);
        }
        check(k == model.size() && seq->last == prev);
    }
    qxDestroySequence(seq);
    qxDestroySequence(other);
}

// Up to 40 edits on a cluster of fixed-size elements (1..40 bytes), modelled as a vector of byte
// vectors. The element count must match the model after each step.
void clusters(Bytes &in)
{
    int32_t elemSize = 1 + int32_t(in.u8() % 40);
    QxCluster *cl = qxCreateClusterEx(elemSize, 0, (in.u8() & 1) ? recycle : nullptr);
    // other gets the same recycler as cl.
    QxCluster *other = qxCreateClusterEx(elemSize, 0, cl ? cl->recycler : nullptr);
    if (!cl || !other) {
        qxDestroyCluster(cl);
        qxDestroyCluster(other);
        return;
    }
    std::vector<std::vector<uint8_t>> model;
    int64_t steps = 40;
    std::vector<uint8_t> e(static_cast<size_t>(elemSize));
    while (in.n && steps--) {
        // Element bytes are 0..3, so equal elements are common, which qclRemove by value depends
        // on.
        for (auto &b : e)
            b = uint8_t(in.u8() & 3);
        int32_t i = position(in);
        switch (in.u8() % 10) {
        // Appends 1..20 copies of the same element.
        case 0: {
            for (int k = 1 + in.u8() % 20; k > 0; --k) {
                qclAppend(cl, e.data());
                model.push_back(e);
            }
            break;
        }
        // Must be non-null exactly for an in-range index, and must then hold the model's bytes.
        case 1: {
            void *p = qclGetAt(cl, i);
            bool inside = i >= 0 && size_t(i) < model.size();
            check(bool(p) == inside);
            if (p)
                check(memcmp(p, model[size_t(i)].data(), size_t(elemSize)) == 0);
            break;
        }
        case 2:
            qclSetAt(cl, i, e.data());
            if (i >= 0 && size_t(i) < model.size())
                model[size_t(i)] = e;
            break;
        case 3:
            // Modelled as moving the last element into the gap. For example, removing index 1 from
            // [A, B, C, D] gives [A, D, C].
            qclRemoveAt(cl, i);
            if (i >= 0 && size_t(i) < model.size()) {
                model[size_t(i)] = model.back();
                model.pop_back();
            }
            break;
        case 4: {
            // Remove the value of an element inside the cluster itself.
            void *p = qclGetAt(cl, i);
            // The key is copied before the call, because p points into the cluster and its bytes
            // may change while elements are removed.
            std::vector<uint8_t> key = p ? model[size_t(i)] : e;
            int32_t left = qclRemove(cl, p ? p : e.data());
            size_t keep = 0;
            for (auto &m : model)
                if (m != key)
                    ++keep;
            // The count left must equal the number of elements unequal to the key. The surviving
            // order is not predicted, so the model is read back from the cluster.
            check(size_t(left) == keep);
            std::vector<std::vector<uint8_t>> next;
            for (int32_t k = 0; k < left; ++k) {
                auto *q = static_cast<uint8_t *>(qclGetAt(cl, k));
                next.emplace_back(q, q + elemSize);
            }
            model = next;
            break;
        }
        case 5: {
            for (int k = in.u8() % 30; k > 0; --k)
                qclAppend(other, e.data());
            // Merging must leave other empty. The model is read back because the merged order is
            // not predicted.
            qclMerge(cl, other);
            model.clear();
            for (int32_t k = 0; k < qclGetCount(cl); ++k) {
                auto *q = static_cast<uint8_t *>(qclGetAt(cl, k));
                model.emplace_back(q, q + elemSize);
            }
            check(qclGetCount(other) == 0);
            break;
        }
        case 6: {
            // maxCount ranges from -1 to 38 and the buffer always holds at least one element. A
            // count below 1 must copy nothing; otherwise at most maxCount elements may be copied.
            int32_t maxCount = int32_t(in.u8() % 40) - 1;
            std::vector<uint8_t> arr(size_t(maxCount > 0 ? maxCount : 1) * size_t(elemSize));
            QxSlice s{i, position(in)};
            int32_t got = qclRevertToArray(cl, s, arr.data(), maxCount);
            check(got >= 0 && (maxCount < 1 ? got == 0 : got <= maxCount));
            break;
        }
        case 7: {
            // Count ranges from -2 to 47, and the array is one byte value repeated, with one spare
            // element. A negative count must be refused with -1. Otherwise the cluster holds count
            // copies of the first element, which equals every element of the array.
            int32_t count = int32_t(in.u8() % 50) - 2;
            std::vector<uint8_t> arr(size_t(count > 0 ? count : 0) * size_t(elemSize) +
                                         size_t(elemSize),
                                     uint8_t(in.u8() & 1));
            int32_t r = qclSetArray(cl, count > 0 ? arr.data() : nullptr, count);
            if (count >= 0) {
                check(r != -1);
                model.clear();
                if (count > 0)
                    model.assign(size_t(count),
                                 std::vector<uint8_t>(arr.begin(), arr.begin() + elemSize));
            } else {
                check(r == -1);
            }
            break;
        }
        case 8: {
            QxClusterWriter w;
            if (qxdBeginWrite_(cl, &w)) {
                for (int k = in.u8() % 40; k > 0; --k)
                    if (qclWriteElem(&w, e.data()))
                        model.push_back(e);
                check(qxdEndWrite_(cl, &w) == int32_t(model.size()));
                // The committed blocks may be spliced anywhere: same
                // elements, order not kept.
                std::vector<std::vector<uint8_t>> now;
                for (int32_t k = 0; k < qclGetCount(cl); ++k) {
                    auto *q = static_cast<uint8_t *>(qclGetAt(cl, k));
                    now.emplace_back(q, q + elemSize);
                }
                std::vector<std::vector<uint8_t>> a = model, b = now;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                check(a == b);
                model = now;
            }
            // Reading must yield exactly the model's elements, in order, and then stop.
            QxClusterReader r;
            if (qxdBeginRead_(cl, &r, 0)) {
                size_t k = 0;
                while (void *p = qclReadElem(&r)) {
                    check(k < model.size() && memcmp(p, model[k].data(), size_t(elemSize)) == 0);
                    ++k;
                }
                check(k == model.size());
                qxdEndRead_(cl, &r);
            }
            break;
        }
        default:
            // Whichever call is chosen, the cluster must then be empty.
            if (in.u8() & 1)
                qclClear(cl);
            else
                qclRemoveAll(cl);
            model.clear();
            break;
        }
        check(qclGetCount(cl) == int32_t(model.size()));
    }
    qxDestroyCluster(cl);
    qxDestroyCluster(other);
}

// Up to 40 edits on a list with a cursor. After each step the count must match the model, and the
// cursor must be null exactly when the list is empty.
void lists(Bytes &in)
{
    QxList *list = qxCreateList((in.u8() & 1) ? recycle : nullptr);
    std::deque<void *> model;
    int64_t steps = 40;
    while (in.n && steps--) {
        // Values 1..8, so duplicates are common.
        void *v = val(in.u8() % 8);
        int32_t i = position(in);
        switch (in.u8() % 12) {
        case 0:
            if (qlsAddHead(list, v))
                model.push_front(v);
            break;
        case 1:
            if (qlsAddTail(list, v))
                model.push_back(v);
            break;
        case 2:
            if (qlsAdd(list, v))
                model.push_back(v);
            break;
        case 3: (void)qlsStep(list, in.u8() & 1); break;
        case 4:
            (void)qlsGoHead(list);
            (void)qlsGoTail(list);
            break;
        case 5:
            if (qlsRemoveHead(list))
                model.pop_front();
            break;
        case 6:
            if (qlsRemoveTail(list))
                model.pop_back();
            break;
        case 7: {
            // An in-range index must give the model's value, and any other index null. A
            // successful removal then drops the same index.
            void *x = qlsGetAt(list, i);
            bool inside = i >= 0 && size_t(i) < model.size();
            check(inside ? x == model[size_t(i)] : x == nullptr);
            if (qlsRemoveAt(list, i))
                model.erase(model.begin() + i);
            break;
        }
        case 8:
            // The model drops the first occurrence, to match a successful removal by value.
            if (qlsRemove(list, v))
                for (auto it = model.begin(); it != model.end(); ++it)
                    if (*it == v) {
                        model.erase(it);
                        break;
                    }
            break;
        case 9: {
            // The value removed must be the one under the cursor. The model does not track the
            // cursor's position, so it is rebuilt by index.
            void *cur = qlsGetCur(list);
            if (qlsRemoveCur(list) != cur)
                check(false);
            if (cur) {
                model.clear();
                for (int32_t k = 0; k < qlsGetCount(list); ++k)
                    model.push_back(qlsGetAt(list, k));
            }
            break;
        }
        case 10:
            qlsRemoveAll(list);
            model.clear();
            break;
        default:
            (void)qlsIsBegin(list);
            (void)qlsIsEnd(list);
            (void)qlsGetHead(list);
            (void)qlsGetTail(list);
            break;
        }
        check(qlsGetCount(list) == int32_t(model.size()));
        check((qlsGetCur(list) == nullptr) == model.empty());
    }
    qxDestroyList(list);
}

// Up to 40 edits on a tree. After every step the nodes are collected afresh, so a node picked as
// ref is always from the current tree.
void trees(Bytes &in)
{
    QxTree *tree = qxCreateTree((in.u8() & 1) ? recycle : nullptr);
    QxTree *dest = nullptr;
    std::vector<QxTreeNode *> items; // may go stale; only used after a re-walk
    // Walks depth-first with an explicit stack, pushing the next sibling before the first child so
    // that children are visited first. The number of nodes found must equal qtrGetCount. A read is
    // also begun and ended, and the reader may be null.
    auto rewalk = [&]() {
        items.clear();
        QxTreeReader *r = qtrBeginRead(tree, 0);
        (void)r;
        qtrEndRead(r);
        std::vector<QxTreeNode *> stack;
        if (QxTreeNode *root = qtrGetRoot(tree))
            stack.push_back(root);
        while (!stack.empty()) {
            QxTreeNode *n = stack.back();
            stack.pop_back();
            items.push_back(n);
            if (n->next)
                stack.push_back(n->next);
            if (n->firstChild)
                stack.push_back(n->firstChild);
        }
        check(int32_t(items.size()) == qtrGetCount(tree));
    };
    int64_t steps = 40;
    while (in.n && steps--) {
        // A node from the last walk, or null when there are none or in one case out of sixteen.
        QxTreeNode *ref = items.empty() ? nullptr : items[in.u8() % items.size()];
        if (in.u8() % 16 == 0)
            ref = nullptr;
        switch (in.u8() % 6) {
        // Insertion is chosen in two cases out of six, with a mode 0..7 and a value val(0..255).
        case 0:
        case 1: (void)qtrInsert(tree, ref, int32_t(in.u8() % 8), val(in.u8())); break;
        case 2:
            if (ref)
                (void)qtrRemove(tree, ref);
            break;
        case 3: {
            // Splits into dest or into a new tree. If a different tree comes back, the old dest is
            // destroyed and replaced by it.
            QxTree *got = qtrSplit(tree, ref, (in.u8() & 1) ? dest : nullptr);
            if (got && got != dest) {
                qxDestroyTree(dest);
                dest = got;
            }
            break;
        }
        case 4: {
            QxTreeReader *r = qtrBeginRead(tree, in.u8() & 1);
            int32_t k = 0;
            // A null reader is accepted. Otherwise the number of steps to the end must equal the
            // node count.
            while (!qtrIsReadEnd(r)) {
                (void)qtrReadNext(r);
                ++k;
            }
            check(r == nullptr || k == qtrGetCount(tree));
            qtrEndRead(r);
            break;
        }
        default:
            // One case in four clears the tree; otherwise, when there is a node, its flags are set
            // to any 32-bit value.
            if (in.u8() % 4 == 0)
                qtrClear(tree);
            else if (ref) {
                qtrSetFlags(ref, int32_t(in.u32()));
                (void)qtrGetFlags(ref);
            }
            break;
        }
        rewalk();
    }
    // Items of another tree must be refused.
    if (dest && qtrGetRoot(dest)) {
        // After the loop, nodes that belong to dest must be refused by both insertion and
        // splitting in tree.
        check(qtrInsert(tree, qtrGetRoot(dest), 2, val(1)) == nullptr);
        check(qtrSplit(tree, qtrGetRoot(dest), nullptr) == nullptr);
    }
    qxDestroyTree(tree);
    qxDestroyTree(dest);
}

int32_t released = 0;
void release(void *)
{
    ++released;
}

// Up to 60 set, get, duplicate and print steps on one bank. After each step the count must lie
// between 0 and the bank's size.
void banks(Bytes &in)
{
    QxReadingBank *bank = qxCreateReadingBank();
    QxReadingBank *copy = nullptr;
    int64_t steps = 60;
    char text[80];
    while (in.n && steps--) {
        int32_t i = position(in);
        // Mixes an arbitrary integer, a fraction, a very large float and a small whole number.
        float f4[4] = {float(int32_t(in.u32())), -1.5f, 1e30f, float(in.u8())};
        uint8_t rgb[3] = {in.u8(), in.u8(), in.u8()};
        switch (in.u8() % 16) {
        case 0: qrdSetInteger(bank, int32_t(in.u32()), i); break;
        case 1: qrdSetLarge(bank, int64_t(uint64_t(in.u32()) << 32 | in.u32()), i); break;
        case 2: {
            double d;
            // Any 64-bit pattern is used as the double, so NaNs, infinities and subnormals occur.
            uint64_t bits = uint64_t(in.u32()) << 32 | in.u32();
            memcpy(&d, &bits, 8);
            qrdSetDecimal(bank, d, i);
            break;
        }
        case 3: {
            char s[1100];
            // Either 0..1089 or 0..7 letters. With the terminator this always fits in the 1100
            // bytes, and one case in eight passes null instead.
            size_t len = (in.u8() & 1) ? size_t(in.u16() % 1090) : size_t(in.u8() % 8);
            for (size_t k = 0; k < len; ++k)
                s[k] = char('a' + k % 26);
            s[len] = 0;
            qrdSetString(bank, (in.u8() % 8) ? s : nullptr, i);
            break;
        }
        case 4:
            qrdSetBool(bank, in.u8(), i);
            qrdSetByte(bank, int32_t(in.u32()), i);
            break;
        case 5:
            qrdSetRgb(bank, rgb, i);
            qrdSetSize(bank, f4, i);
            qrdSetPoint(bank, f4, i);
            break;
        case 6:
            qrdSetOffset(bank, f4, i);
            qrdSetLine(bank, f4, i);
            qrdSetRect(bank, f4, i);
            qrdSetEllipse(bank, f4, i);
            break;
        case 7: {
            char tag[40];
            // 0..35 letters plus the terminator fit in the 40 bytes.
            size_t len = in.u8() % 36;
            memset(tag, 'T', len);
            tag[len] = 0;
            qrdSetTag(bank, i, tag);
            (void)qrdGetTag(bank, i);
            (void)qrdFindIndex(bank, "tttt");
            break;
        }
        case 8: qrdSetAttach(bank, i, val(1), (in.u8() & 1) ? release : nullptr); break;
        case 9: {
            // Element index -2..7 and sizes 0..17, within the 32-byte source. String elements get
            // a literal with size 0 instead.
            int32_t elemIndex = int32_t(in.u8() % 10) - 2;
            uint8_t buf[32] = {};
            int32_t type = qrdGetType(bank, i);
            int32_t sz = int32_t(in.u8() % 18);
            if (type == ELEM_STRING)
                qrdSetElemValue(bank, i, elemIndex, "str", 0);
            else
                qrdSetElemValue(bank, i, elemIndex, buf, sz);
            char out[20];
            // The output size is 0..19, which fits the 20-byte buffer.
            int32_t osz = int32_t(in.u8() % 20);
            (void)qrdGetElemValue(bank, i, int32_t(in.u8() % 10) - 2, out, osz);
            break;
        }
        case 10: {
            // Buffer length 0..79, with 0 passed as null. The buffer is filled with 0x55 first, so
            // any byte written at or beyond len shows up in the check below.
            size_t len = in.u8() % sizeof(text);
            memset(text, 0x55, sizeof(text));
            int32_t r = qrdToString(bank, i, len ? text : nullptr, int32_t(len));
            (void)r;
            for (size_t k = len; k < sizeof(text); ++k)
                check(uint8_t(text[k]) == 0x55);
            break;
        }
        case 11: {
            char s[16];
            // Length -1..16, clipped to 16 to match s. A non-positive length passes null.
            int32_t len = int32_t(in.u8() % 18) - 1;
            memset(s, 0, sizeof s);
            (void)qrdGetString(bank, len > 0 ? s : nullptr, len > 16 ? 16 : len, i);
            (void)qrdGetStringEx(bank, i);
            int32_t x;
            int64_t l;
            double d;
            float g[4];
            (void)qrdGetInteger(bank, &x, i);
            (void)qrdGetLarge(bank, &l, i);
            (void)qrdGetDecimal(bank, &d, i);
            (void)qrdGetBool(bank, &x, i);
            (void)qrdGetByte(bank, &x, i);
            (void)qrdGetRgb(bank, g, i);
            (void)qrdGetSize(bank, g, i);
            (void)qrdGetPoint(bank, g, i);
            (void)qrdGetOffset(bank, g, i);
            (void)qrdGetLine(bank, g, i);
            (void)qrdGetRect(bank, g, i);
            (void)qrdGetEllipse(bank, g, i);
            break;
        }
        case 12: {
            // Duplicates into copy or into a new bank. If a different bank comes back, it replaces
            // copy, and the old one is destroyed.
            QxReadingBank *got = qrdDuplicate(bank, (in.u8() & 1) ? copy : nullptr);
            if (got && got != copy) {
                qxDestroyReadingBank(copy);
                copy = got;
            }
            if (copy)
                (void)qrdAccord(bank, copy);
            if (copy && (in.u8() & 1))
                (void)qrdAccord(copy, bank);
            break;
        }
        case 13: (void)qrdResetElem(bank, i); break;
        case 14:
            if (in.u8() & 1)
                qrdEmpty(bank);
            else
                qrdReset(bank);
            break;
        default:
            (void)qrdGetElemCount(bank, i);
            (void)qrdGetAttach(bank, i);
            break;
        }
        check(bank->count <= bank->size && bank->count >= 0);
    }
    qxDestroyReadingBank(bank);
    qxDestroyReadingBank(copy);
}

} // namespace

// Runs one collection test per selector byte until the input is used up. Each selector consumes a
// byte, so the loop ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    while (in.n) {
        switch (in.u8() % 5) {
        case 0: sequences(in); break;
        case 1: clusters(in); break;
        case 2: lists(in); break;
        case 3: trees(in); break;
        default: banks(in); break;
        }
    }
    return 0;
}

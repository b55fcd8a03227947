// bank.cpp - the bank as a whole: creation, reset, emptying, queries,
// tags, attached values, duplicate and accord.
#include "tally_internal.h"

#include <cstring>

using namespace qx;
using namespace qx::tally;

namespace {

// What the index-taking setters answer when they do not reach a reading:
// the bank for a negative index, the count for one at or beyond it.
intptr_t missedIndex(const QxReadingBank *bank, int32_t index) noexcept
{
    // With a count of 3, index -1 answers the bank's own address cast to an integer and index 5
    // answers 3.
    return index < 0 ? reinterpret_cast<intptr_t>(bank) : bank->count;
}

char asciiLower(char c) noexcept
{
    // Only the bytes 'A' to 'Z' are folded, so every other byte, including non-ASCII ones, must
    // match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Tag comparison ignoring ASCII letter case; the tag is read no further
// than its field.
bool tagEquals(const char (&tag)[QX_READING_TAG_MAX + 1], const char *s) noexcept
{
    // The bound keeps the read inside the tag field, and s is read no further than its first
    // mismatch.
    for (int i = 0; i <= QX_READING_TAG_MAX; ++i) {
        if (asciiLower(tag[i]) != asciiLower(s[i]))
            return false;
        // This is reached only when both characters matched, so a terminator here means both
        // strings end at the same place.
        if (tag[i] == '\0')
            return true;
    }
    // No terminator was found within the field, so the tag never equals anything.
    return false;
}

// A copy of src's reading for a duplicate: same type and capacity, the
// used elements, the tag and the attached value.
QxReading *duplicateReading(const QxReading *src) noexcept
{
    // The copy takes src's full capacity, not just its used count, so it keeps the same room to
    // grow.
    QxReading *r = makeReading(src->type, src->nArraySize);
    if (!r)
        return nullptr;
    std::memcpy(r->tag, src->tag, sizeof r->tag);
    // The terminator is forced because the record is public and src's tag field may lack one.
    r->tag[QX_READING_TAG_MAX] = '\0';
    // On either failure, destroyReading frees the strings that were already copied, along with the
    // box.
    if (!copyElements(src, r) || !shareAttach(src, r)) {
        destroyReading(r);
        return nullptr;
    }
    return r;
}

// The slots of a duplicate of src, all made before the destination is
// touched so that a failure leaves it as it was.
QxReading **duplicateSlots(const QxReadingBank *src) noexcept
{
    // This uses size rather than count, so the duplicate keeps every spare slot as well.
    int32_t n = src->size;
    int64_t bytes;
    // A bank of size below 1 yields null here, which qrdDuplicate reports as out of memory.
    if (n < 1 || !mulSize(n, sizeof(QxReading *), &bytes))
        return nullptr;
    auto **slots = static_cast<QxReading **>(qxAlloc(bytes));
    if (!slots)
        return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        slots[i] =
            i < src->count ? duplicateReading(src->pTallyArray[i]) : makeReading(ELEM_INTEGER, 1);
        if (!slots[i]) {
            // Only the first i slots were made, so only those are destroyed.
            destroySlots(slots, i);
            return nullptr;
        }
    }
    return slots;
}

} // namespace

extern "C" {

QX_API QxReadingBank *qxCreateReadingBank(void) noexcept
{
    clearError();
    auto *bank = static_cast<QxReadingBank *>(qxAlloc(sizeof(QxReadingBank)));
    // A new bank starts with one spare empty slot: size 1, count 0.
    QxReading **slots = bank ? makeSlots(1) : nullptr;
    if (!slots) {
        qxFree(bank);
        return fail(QX_ERR_NO_MEMORY, static_cast<QxReadingBank *>(nullptr));
    }
    bank->objKind = QX_KIND_READING_BANK;
    bank->size = 1;
    bank->count = 0;
    bank->pTallyArray = slots;
    return bank;
}

QX_API void qxDestroyReadingBank(QxReadingBank *bank) noexcept
{
    if (!bank)
        return;
    // This destroys every slot up to size, including the spare ones beyond count.
    destroySlots(bank->pTallyArray, bank->size);
    qxFree(bank);
}

QX_API QxReadingBank *qrdReset(QxReadingBank *bank) noexcept
{
    if (!bank)
        return nullptr;
    // The new slot array is made before the old one is destroyed, so on failure the bank keeps its
    // content and is returned with the error set.
    QxReading **slots = makeSlots(1);
    if (!slots)
        return fail(QX_ERR_NO_MEMORY, bank);
    destroySlots(bank->pTallyArray, bank->size);
    bank->pTallyArray = slots;
    bank->size = 1;
    bank->count = 0;
    return bank;
}

QX_API QxReadingBank *qrdEmpty(QxReadingBank *bank) noexcept
{
    if (!bank)
        return nullptr;
    // Every slot up to size is emptied but kept with its capacity, tag and attached value; unlike
    // qrdReset, nothing is freed.
    for (int32_t i = 0; i < bank->size; ++i)
        emptyReading(bank->pTallyArray[i]);
    bank->count = 0;
    return bank;
}

QX_API int32_t qrdGetCount(const QxReadingBank *bank) noexcept
{
    // A null bank answers 0.
    return bank ? bank->count : 0;
}

QX_API int32_t qrdGetType(const QxReadingBank *bank, int32_t index) noexcept
{
    const QxReading *r = readingAt(bank, index);
    // The result is -1 for a null bank or an index outside 0 .. count - 1.
    return r ? r->type : -1;
}

QX_API int32_t qrdGetElemCount(const QxReadingBank *bank, int32_t index) noexcept
{
    const QxReading *r = readingAt(bank, index);
    return r ? r->nUsed : -1;
}

QX_API intptr_t qrdResetElem(QxReadingBank *bank, int32_t index) noexcept
{
    // A null bank answers 0 here, while qrdSetTag answers -1.
    if (!bank)
        return 0;
    QxReading *r = readingAt(bank, index);
    if (!r)
        return missedIndex(bank, index);
    // Only the elements are cleared; the tag and the attached value stay.
    emptyReading(r);
    return reinterpret_cast<intptr_t>(r);
}

QX_API intptr_t qrdSetTag(QxReadingBank *bank, int32_t index, const char *tag) noexcept
{
    if (!bank)
        return -1;
    QxReading *r = readingAt(bank, index);
    if (!r)
        return missedIndex(bank, index);
    // The tag is cleared before the length check, so a null or too-long tag leaves it empty and
    // returns -1.
    r->tag[0] = '\0';
    // strnlen stops at QX_READING_TAG_MAX + 1 characters, and a null tag is given that same
    // too-long length.
    size_t n = tag ? strnlen(tag, QX_READING_TAG_MAX + 1) : QX_READING_TAG_MAX + 1;
    if (n > QX_READING_TAG_MAX)
        return -1;
    // n + 1 bytes are copied so that the terminator is included.
    std::memcpy(r->tag, tag, n + 1);
    return 0;
}

QX_API const char *qrdGetTag(const QxReadingBank *bank, int32_t index) noexcept
{
    const QxReading *r = readingAt(bank, index);
    return r ? r->tag : nullptr;
}

QX_API int32_t qrdFindIndex(const QxReadingBank *bank, const char *tag) noexcept
{
    if (!bank || !tag)
        return -1;
    // Only the first count slots are searched; with duplicate tags, the lowest index wins.
    for (int32_t i = 0; i < bank->count; ++i)
        if (tagEquals(bank->pTallyArray[i]->tag, tag))
            return i;
    return -1;
}

QX_API intptr_t qrdSetAttach(QxReadingBank *bank, int32_t index, void *value,
                             QxAttachRelease release) noexcept
{
    if (!bank)
        return 0;
    QxReading *r = readingAt(bank, index);
    if (!r)
        return missedIndex(bank, index);
    // The previous value stops being shared by r but is not released by r.
    replaceAttach(r, value, release);
    return reinterpret_cast<intptr_t>(r);
}

QX_API void *qrdGetAttach(const QxReadingBank *bank, int32_t index) noexcept
{
    const QxReading *r = readingAt(bank, index);
    return r ? r->attachData : nullptr;
}

QX_API QxReadingBank *qrdDuplicate(const QxReadingBank *src, QxReadingBank *dst) noexcept
{
    clearError();
    if (!src)
        return nullptr;
    // Duplicating a bank onto itself copies nothing and answers dst.
    if (src == dst)
        return dst;
    // The slots are built before dst is touched, so a failure leaves dst as it was.
    QxReading **slots = duplicateSlots(src);
    QxReadingBank *out = dst ? dst : static_cast<QxReadingBank *>(qxAlloc(sizeof(QxReadingBank)));
    if (!slots || !out) {
        destroySlots(slots, src->size);
        // out is freed only when it was allocated here, never when it is the caller's dst.
        if (!dst)
            qxFree(out);
        // Failure answers null even when the caller passed a dst.
        return fail(QX_ERR_NO_MEMORY, static_cast<QxReadingBank *>(nullptr));
    }
    if (dst)
        destroySlots(dst->pTallyArray, dst->size);
    // All four fields are set because a freshly allocated out has nothing else initialised.
    out->objKind = src->objKind;
    out->size = src->size;
    out->count = src->count;
    out->pTallyArray = slots;
    return out;
}

QX_API int32_t qrdAccord(const QxReadingBank *src, QxReadingBank *dst) noexcept
{
    if (!src || !dst)
        return 0;
    // Only the shared prefix is accorded; with src count 5 and dst count 3, n is 3.
    int32_t n = src->count < dst->count ? src->count : dst->count;
    if (src == dst)
        return n;
    bool complete = true;
    for (int32_t i = 0; i < n; ++i) {
        const QxReading *s = src->pTallyArray[i];
        QxReading *d = dst->pTallyArray[i];
        // A slot whose type differs is left untouched but is still counted in the result.
        if (s->type != d->type)
            continue;
        // d is emptied first so its old strings are released and the copy starts from zero.
        emptyReading(d);
        int32_t need = usedCount(s);
        // d grows only when it is too small; if growing fails, copyElements still copies as many
        // elements as fit and the error is flagged below.
        if (d->nArraySize < need && !resizeElements(d, need))
            complete = false;
        if (!copyElements(s, d))
            complete = false;
    }
    // The error is set, yet the result is still n.
    if (!complete)
        qxeSetLastError(QX_ERR_NO_MEMORY);
    return n;
}

QX_API void qrdSetRecord(QxReadingBank *, int32_t, void *) noexcept
{
}

// This clears the last error and answers 0 whatever the arguments are.
QX_API int32_t qrdGetRecord(QxReadingBank *, int32_t, void *) noexcept
{
    clearError();
    return 0;
}

} // extern "C"

// reading.cpp - life cycle of one reading: making, emptying, growing,
// copying and destroying it, and the shared release of attached values.
//
// A reading is allocated with a private trailer behind the public record.
// The trailer points at a shared holder count when the attached value has
// been duplicated into other readings, so that the value's release
// function runs once, for the last reading that holds it.
#include "tally_internal.h"

#include <cstring>
#include <iterator>
#include <new>

namespace qx::tally {

namespace {

struct SharedAttach {
    std::atomic<int32_t> holders;
};

struct ReadingBox {
    QxReading pub; // first, so a QxReading * is a ReadingBox *
    SharedAttach *share;
};

ReadingBox *boxOf(const QxReading *r) noexcept
{
    return reinterpret_cast<ReadingBox *>(const_cast<QxReading *>(r));
}

constexpr int32_t kElemSizes[] = {
    4,              // ELEM_INTEGER
    8,              // ELEM_LARGE
    8,              // ELEM_DECIMAL
    sizeof(char *), // ELEM_STRING
    3,              // ELEM_RGB
    8,              // ELEM_SIZE
    8,              // ELEM_POINT
    16,             // ELEM_LINE
    16,             // ELEM_RECT
    16,             // ELEM_ELLIPSE
    1,              // ELEM_BOOL
    1,              // ELEM_BYTE
    8,              // ELEM_OFFSET
};

// Frees the strings of elements [from, to) and nulls them, so that a
// string pointer left in an element is always live and owned.
void releaseStrings(QxReading *r, int32_t from, int32_t to) noexcept
{
    if (r->type != ELEM_STRING || !r->pElemArray)
        return;
    for (int32_t e = from; e < to; ++e) {
        char **s = stringAt(r, e);
        qxFree(*s);
        *s = nullptr;
    }
}

// Lets go of r's attached value; releases it when r was its last holder.
void releaseAttach(QxReading *r) noexcept
{
    ReadingBox *box = boxOf(r);
    bool last = true;
    if (box->share) {
        last = box->share->holders.fetch_sub(1, std::memory_order_acq_rel) == 1;
        if (last)
            qxFree(box->share);
        box->share = nullptr;
    }
    if (last && r->attachData && r->attachRelease)
        r->attachRelease(r->attachData);
    r->attachData = nullptr;
    r->attachRelease = nullptr;
}

} // namespace

int32_t elemSize(int32_t type) noexcept
{
    if (type < 0 || type >= static_cast<int32_t>(std::size(kElemSizes)))
        return 1;
    return kElemSizes[type];
}

char *copyString(const char *s) noexcept
{
    if (!s)
        s = "";
    size_t n = std::strlen(s);
    auto *copy = static_cast<char *>(qxAlloc(static_cast<int64_t>(n) + 1));
    if (copy)
        std::memcpy(copy, s, n + 1);
    return copy;
}

void *makeElements(int32_t type, int32_t capacity) noexcept
{
    int64_t bytes;
    if (capacity < 1 || !mulSize(capacity, elemSize(type), &bytes))
        return nullptr;
    void *elems = qxAlloc(bytes);
    if (elems)
        std::memset(elems, 0, static_cast<size_t>(bytes));
    return elems;
}

QxReading *makeReading(int32_t type, int32_t capacity) noexcept
{
    void *elems = makeElements(type, capacity);
    if (!elems)
        return nullptr;
    auto *box = static_cast<ReadingBox *>(qxAlloc(sizeof(ReadingBox)));
    if (!box) {
        qxFree(elems);
        return nullptr;
    }
    std::memset(box, 0, sizeof *box);
    box->pub.type = type;
    box->pub.nArraySize = capacity;
    box->pub.pElemArray = elems;
    return &box->pub;
}

void emptyReading(QxReading *r) noexcept
{
    releaseStrings(r, 0, usedCount(r));
    r->nUsed = 0;
}

void destroyReading(QxReading *r) noexcept
{
    if (!r)
        return;
    // Strings stored past nUsed (written without being counted) are owned
    // too: release the whole capacity.
    releaseStrings(r, 0, r->nArraySize);
    r->nUsed = 0;
    qxFree(r->pElemArray);
    r->pElemArray = nullptr;
    releaseAttach(r);
    qxFree(boxOf(r));
}

bool resizeElements(QxReading *r, int32_t capacity) noexcept
{
    void *elems = makeElements(r->type, capacity);
    if (!elems)
        return false;
    int32_t kept = capacity < r->nArraySize ? capacity : r->nArraySize;
    releaseStrings(r, kept, r->nArraySize);
    std::memcpy(elems, r->pElemArray, static_cast<size_t>(kept) * elemSize(r->type));
    qxFree(r->pElemArray);
    r->pElemArray = elems;
    r->nArraySize = capacity;
    if (r->nUsed > capacity)
        r->nUsed = capacity;
    return true;
}

bool copyElements(const QxReading *src, QxReading *dst) noexcept
{
    int32_t n = usedCount(src);
    if (n > dst->nArraySize)
        n = dst->nArraySize;
    if (dst->type != ELEM_STRING) {
        std::memcpy(dst->pElemArray, src->pElemArray, static_cast<size_t>(n) * elemSize(dst->type));
        dst->nUsed = n;
        return true;
    }
    for (int32_t e = 0; e < n; ++e) {
        const char *from = *stringAt(src, e);
        char *copy = from ? copyString(from) : nullptr;
        if (from && !copy) {
            dst->nUsed = e;
            return false;
        }
        char **to = stringAt(dst, e);
        qxFree(*to);
        *to = copy;
    }
    dst->nUsed = n;
    return true;
}

bool shareAttach(const QxReading *src, QxReading *dst) noexcept
{
    dst->attachData = src->attachData;
    dst->attachRelease = src->attachRelease;
    // Without both there is nothing that will ever be released.
    if (!src->attachData || !src->attachRelease)
        return true;
    ReadingBox *from = boxOf(src);
    if (!from->share) {
        auto *share = static_cast<SharedAttach *>(qxAlloc(sizeof(SharedAttach)));
        if (!share) {
            dst->attachData = nullptr;
            dst->attachRelease = nullptr;
            return false;
        }
        new (share) SharedAttach{1};
        from->share = share;
    }
    from->share->holders.fetch_add(1, std::memory_order_relaxed);
    boxOf(dst)->share = from->share;
    return true;
}

void replaceAttach(QxReading *r, void *value, QxAttachRelease release) noexcept
{
    ReadingBox *box = boxOf(r);
    if (box->share) {
        if (box->share->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            qxFree(box->share);
        box->share = nullptr;
    }
    r->attachData = value;
    r->attachRelease = release;
}

QxReading **makeSlots(int32_t n) noexcept
{
    int64_t bytes;
    if (n < 1 || !mulSize(n, sizeof(QxReading *), &bytes))
        return nullptr;
    auto **slots = static_cast<QxReading **>(qxAlloc(bytes));
    if (!slots)
        return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        slots[i] = makeReading(ELEM_INTEGER, 1);
        if (!slots[i]) {
            destroySlots(slots, i);
            return nullptr;
        }
    }
    return slots;
}

void destroySlots(QxReading **slots, int32_t n) noexcept
{
    if (!slots)
        return;
    for (int32_t i = 0; i < n; ++i)
        destroyReading(slots[i]);
    qxFree(slots);
}

} // namespace qx::tally

// tally_internal.h - reading life cycle and slot helpers shared by the
// reading bank's sources; never installed.
#ifndef QX_TALLY_INTERNAL_H
#define QX_TALLY_INTERNAL_H

#include <qx/heapo.h>
#include <qx/tally.h>

#include "qx_internal.h"

#include <atomic>

namespace qx::tally {

// Bytes of one element of a type code; codes outside the table have
// one-byte elements.
int32_t elemSize(int32_t type) noexcept;

// The reading at index of the bank's content, or null when the bank is
// null or the index lies outside 0 .. count - 1.
inline QxReading *readingAt(const QxReadingBank *bank, int32_t index) noexcept
{
    if (!bank || index < 0 || index >= bank->count)
        return nullptr;
    return bank->pTallyArray[index];
}

// Elements in use, never more than the capacity (the record is public, so
// loops do not trust nUsed alone).
inline int32_t usedCount(const QxReading *r) noexcept
{
    return r->nUsed < 0 ? 0 : (r->nUsed > r->nArraySize ? r->nArraySize : r->nUsed);
}

inline uint8_t *elemAt(const QxReading *r, int32_t e) noexcept
{
    return static_cast<uint8_t *>(r->pElemArray) + static_cast<int64_t>(e) * elemSize(r->type);
}

inline char **stringAt(const QxReading *r, int32_t e) noexcept
{
    return reinterpret_cast<char **>(elemAt(r, e));
}

// A pool copy of s (null counts as ""), or null when the pool has no
// memory.
char *copyString(const char *s) noexcept;

// A zeroed element array of capacity elements, or null.
void *makeElements(int32_t type, int32_t capacity) noexcept;

// A new reading: tag empty, capacity elements zeroed, nothing attached.
// Null when the pool has no memory or capacity is below 1.
QxReading *makeReading(int32_t type, int32_t capacity) noexcept;
// Releases the strings of the used elements and sets nUsed to 0.
void emptyReading(QxReading *r) noexcept;
// Empties r, frees every element and string, releases the attached value
// (once, when it is shared) and frees the reading.  Null is ignored.
void destroyReading(QxReading *r) noexcept;
// Replaces r's element array by a zeroed one of capacity elements holding
// the first min(nUsed, capacity) elements; false, r unchanged, on failure.
bool resizeElements(QxReading *r, int32_t capacity) noexcept;
// Copies min(src nUsed, dst capacity) elements of src (same type) into dst,
// strings as new copies; dst's nUsed becomes the number copied.  False
// when a string could not be copied (dst then holds what was copied).
bool copyElements(const QxReading *src, QxReading *dst) noexcept;
// Makes dst hold src's attached value too; the value is then released
// once, by whichever of the readings sharing it is destroyed last.  False
// when the pool has no memory for the shared count (dst unchanged).
bool shareAttach(const QxReading *src, QxReading *dst) noexcept;
// Stores a new attached value in r; r stops sharing the previous one,
// which is not released by r.
void replaceAttach(QxReading *r, void *value, QxAttachRelease release) noexcept;

// A slot array of n slots, each holding a new empty reading; null when the
// pool has no memory (nothing is left allocated).
QxReading **makeSlots(int32_t n) noexcept;
// Destroys the readings of n slots and frees the array.
void destroySlots(QxReading **slots, int32_t n) noexcept;

} // namespace qx::tally

#endif // QX_TALLY_INTERNAL_H

// access.cpp - typed writers and readers (element 0 of a reading) and
// element-wise access.
#include "tally_internal.h"

#include <cstring>

using namespace qx;
using namespace qx::tally;

namespace {

// Adds one slot holding an empty reading; false when the pool has no
// memory or the slot count cannot grow (the bank is then unchanged).
bool growSlots(QxReadingBank *bank) noexcept
{
    // The cap keeps the new slot count, size + 1, inside int32_t.
    if (bank->size >= INT32_MAX)
        return false;
    // The placeholder reading is made before the slot array, so a failure of either allocation
    // leaves the bank's array, size and count as they were.
    QxReading *fresh = makeReading(ELEM_INTEGER, 1);
    int64_t bytes;
    QxReading **slots = nullptr;
    // mulSize refuses a byte count that would overflow. When fresh is null, slots stays null and
    // the failure path below is taken.
    if (fresh && mulSize(int64_t{bank->size} + 1, sizeof(QxReading *), &bytes))
        slots = static_cast<QxReading **>(qxAlloc(bytes));
    if (!slots) {
        destroyReading(fresh);
        return false;
    }
    // The array grows by exactly one slot per call. Existing reading pointers move to the new
    // array before the old one is freed, so no reading is lost or freed.
    std::memcpy(slots, bank->pTallyArray, sizeof(QxReading *) * static_cast<size_t>(bank->size));
    slots[bank->size] = fresh;
    qxFree(bank->pTallyArray);
    bank->pTallyArray = slots;
    ++bank->size;
    return true;
}

// Stores one element of the given type as element 0 of the reading at
// index (appending a reading for a negative index).  value points at the
// element's bytes, or is the text itself for ELEM_STRING.
intptr_t storeFirst(QxReadingBank *bank, int32_t index, int32_t type, const void *value) noexcept
{
    if (!bank || !value)
        return fail(QX_ERR_BAD_ARGUMENT, intptr_t{0});
    // An index at or past count writes nothing and returns count, with no error set and the last
    // error untouched. Example: count 3, index 5 returns 3. A success instead returns the
    // reading's address.
    if (index >= bank->count)
        return bank->count;
    clearError();
    // A negative index appends. Example: count 3 and size 3 give slot 3; growSlots raises size to
    // 4 and the write lands there. Slots between count and size already hold readings and are
    // reused without growing.
    int32_t slot = index < 0 ? bank->count : index;
    if (slot >= bank->size && !growSlots(bank))
        return fail(QX_ERR_NO_MEMORY, intptr_t{0});
    // Everything that can fail is done before the bank changes further.
    char *text = nullptr;
    // A slot added by growSlots stays if a later step fails, but count is not raised, so the slot
    // is not counted.
    if (type == ELEM_STRING && !(text = copyString(static_cast<const char *>(value))))
        return fail(QX_ERR_NO_MEMORY, intptr_t{0});
    QxReading *r = bank->pTallyArray[slot];
    // A reading of another type is replaced by a new one-element reading, so its other elements
    // are dropped. A reading of the same type keeps its elements past 0.
    if (r->type != type) {
        QxReading *fresh = makeReading(type, 1);
        if (!fresh) {
            qxFree(text);
            return fail(QX_ERR_NO_MEMORY, intptr_t{0});
        }
        destroyReading(r);
        bank->pTallyArray[slot] = r = fresh;
    }
    // count rises only after every allocation above has succeeded.
    if (index < 0)
        ++bank->count;
    if (type == ELEM_STRING) {
        // The reading owns its strings: the old element-0 text is freed and the fresh copy takes
        // its place.
        char **s = stringAt(r, 0);
        qxFree(*s);
        *s = text;
    } else {
        // value must hold at least elemSize(type) bytes; exactly that many are copied.
        std::memcpy(r->pElemArray, value, static_cast<size_t>(elemSize(type)));
    }
    // Element 0 now counts as used. A larger nUsed from earlier element-wise writes is kept.
    if (r->nUsed == 0)
        r->nUsed = 1;
    return reinterpret_cast<intptr_t>(r);
}

// The reading a typed reader copies from, or null with the reader's error
// code set.
const QxReading *readerTarget(const QxReadingBank *bank, const void *out, int32_t index,
                              int32_t type) noexcept
{
    if (!bank || !out)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<const QxReading *>(nullptr));
    // An index with no reading reports QX_ERR_OUT_OF_RANGE. A reading of another type reports
    // QX_ERR_MISMATCH; no conversion between types is tried.
    const QxReading *r = readingAt(bank, index);
    if (!r)
        return fail(QX_ERR_OUT_OF_RANGE, r);
    if (r->type != type)
        return fail(QX_ERR_MISMATCH, static_cast<const QxReading *>(nullptr));
    return r;
}

// Copies element 0 of a fixed-size type.  Readers that report success by
// leaving the last error untouched pass clears = false.
int32_t readFirst(const QxReadingBank *bank, void *out, int32_t index, int32_t type,
                  bool clears) noexcept
{
    // Only readers passing clears = true reset the last error first. The others leave an earlier
    // error in place on success.
    if (clears)
        clearError();
    const QxReading *r = readerTarget(bank, out, index, type);
    if (!r)
        return 0;
    std::memcpy(out, r->pElemArray, static_cast<size_t>(elemSize(type)));
    return 1;
}

// The one-byte readers hand the byte out widened to an int.
int32_t readByte(const QxReadingBank *bank, int32_t *out, int32_t index, int32_t type) noexcept
{
    if (!out)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    uint8_t byte = 0;
    // The byte goes through readFirst with clears = false, so the bool and byte readers keep the
    // last error on success.
    if (!readFirst(bank, &byte, index, type, false))
        return 0;
    *out = byte;
    return 1;
}

// Copies s (null: "") cut to capacity - 1 characters and terminated.
void copyCut(const char *s, char *buffer, int32_t capacity) noexcept
{
    // capacity must be at least 1. Example: capacity 4 and "hello" give "hel" plus the terminator.
    size_t n = s ? strnlen(s, static_cast<size_t>(capacity) - 1) : 0;
    if (n)
        std::memcpy(buffer, s, n);
    buffer[n] = '\0';
}

} // namespace

extern "C" {

// ---- typed writers ---------------------------------------------------------

QX_API intptr_t qrdSetInteger(QxReadingBank *bank, int32_t value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_INTEGER, &value);
}

QX_API intptr_t qrdSetLarge(QxReadingBank *bank, int64_t value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_LARGE, &value);
}

QX_API intptr_t qrdSetDecimal(QxReadingBank *bank, double value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_DECIMAL, &value);
}

QX_API intptr_t qrdSetString(QxReadingBank *bank, const char *value, int32_t index) noexcept
{
    // A null string is stored as a copy of the empty string.
    return storeFirst(bank, index, ELEM_STRING, value ? value : "");
}

QX_API intptr_t qrdSetBool(QxReadingBank *bank, int32_t value, int32_t index) noexcept
{
    // Only the low 8 bits are kept, with no normalising. Example: 256 stores 0, and 2 stores 2
    // rather than 1.
    auto byte = static_cast<uint8_t>(value);
    return storeFirst(bank, index, ELEM_BOOL, &byte);
}

QX_API intptr_t qrdSetByte(QxReadingBank *bank, int32_t value, int32_t index) noexcept
{
    auto byte = static_cast<uint8_t>(value);
    return storeFirst(bank, index, ELEM_BYTE, &byte);
}

QX_API intptr_t qrdSetRgb(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    // The struct writers pass the caller's pointer straight through. It must cover the type's
    // element size, and a null pointer is refused with QX_ERR_BAD_ARGUMENT.
    return storeFirst(bank, index, ELEM_RGB, value);
}

QX_API intptr_t qrdSetSize(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_SIZE, value);
}

QX_API intptr_t qrdSetPoint(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_POINT, value);
}

QX_API intptr_t qrdSetOffset(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_OFFSET, value);
}

QX_API intptr_t qrdSetLine(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_LINE, value);
}

QX_API intptr_t qrdSetRect(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_RECT, value);
}

QX_API intptr_t qrdSetEllipse(QxReadingBank *bank, const void *value, int32_t index) noexcept
{
    return storeFirst(bank, index, ELEM_ELLIPSE, value);
}

// ---- typed readers ---------------------------------------------------------

QX_API int32_t qrdGetInteger(const QxReadingBank *bank, int32_t *value, int32_t index) noexcept
{
    // The integer and large readers do not clear the last error, while the decimal and struct
    // readers below do.
    return readFirst(bank, value, index, ELEM_INTEGER, false);
}

QX_API int32_t qrdGetLarge(const QxReadingBank *bank, int64_t *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_LARGE, false);
}

QX_API int32_t qrdGetDecimal(const QxReadingBank *bank, double *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_DECIMAL, true);
}

QX_API int32_t qrdGetBool(const QxReadingBank *bank, int32_t *value, int32_t index) noexcept
{
    return readByte(bank, value, index, ELEM_BOOL);
}

QX_API int32_t qrdGetByte(const QxReadingBank *bank, int32_t *value, int32_t index) noexcept
{
    return readByte(bank, value, index, ELEM_BYTE);
}

QX_API int32_t qrdGetRgb(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_RGB, true);
}

QX_API int32_t qrdGetSize(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_SIZE, true);
}

QX_API int32_t qrdGetPoint(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_POINT, true);
}

QX_API int32_t qrdGetOffset(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_OFFSET, true);
}

QX_API int32_t qrdGetLine(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_LINE, true);
}

QX_API int32_t qrdGetRect(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_RECT, true);
}

QX_API int32_t qrdGetEllipse(const QxReadingBank *bank, void *value, int32_t index) noexcept
{
    return readFirst(bank, value, index, ELEM_ELLIPSE, true);
}

QX_API int32_t qrdGetString(const QxReadingBank *bank, char *buffer, int32_t length,
                            int32_t index) noexcept
{
    clearError();
    // A bad length is reported before the lookup. A null bank or buffer falls through to
    // readerTarget, which reports QX_ERR_BAD_ARGUMENT.
    if (bank && buffer && length <= 0)
        return fail(QX_ERR_BAD_SIZE, 0);
    const QxReading *r = readerTarget(bank, buffer, index, ELEM_STRING);
    if (!r)
        return 0;
    // A string longer than the buffer is cut and still reports 1.
    copyCut(*stringAt(r, 0), buffer, length);
    return 1;
}

QX_API const char *qrdGetStringEx(const QxReadingBank *bank, int32_t index) noexcept
{
    clearError();
    // The reader target check wants an output; the answer itself is the
    // output here, so any non-null marker will do.
    const QxReading *r = readerTarget(bank, bank, index, ELEM_STRING);
    // The pointer is into the reading's own text. It dangles once element 0 is rewritten, because
    // storeFirst and qrdSetElemValue free the old text.
    return r ? *stringAt(r, 0) : nullptr;
}

// ---- element-wise access ---------------------------------------------------

QX_API int32_t qrdSetElemValue(QxReadingBank *bank, int32_t index, int32_t elemIndex,
                               const void *value, int32_t valueSize) noexcept
{
    // Neither the error is cleared nor set on these refusals; only allocation failures below set
    // one.
    QxReading *r = readingAt(bank, index);
    if (!r || !value)
        return 0;
    bool isString = r->type == ELEM_STRING;
    // For strings valueSize is ignored. Other types need it to equal the element size exactly.
    if (!isString && valueSize != elemSize(r->type))
        return 0;
    int32_t used = usedCount(r);
    // A negative elemIndex appends at used. Only that case raises nUsed below; a target of exactly
    // used writes the element without counting it.
    int32_t target = elemIndex < 0 ? used : elemIndex;
    if (target > used)
        return 0;
    char *text = nullptr;
    if (isString && !(text = copyString(static_cast<const char *>(value))))
        return fail(QX_ERR_NO_MEMORY, 0);
    // A full array grows by 4 elements, e.g. 4 to 8. The guard keeps nArraySize + 4 inside
    // int32_t, and the copied text is freed so a failure changes nothing.
    if (used == r->nArraySize &&
        (r->nArraySize > INT32_MAX - 4 || !resizeElements(r, r->nArraySize + 4))) {
        qxFree(text);
        return fail(QX_ERR_NO_MEMORY, 0);
    }
    if (isString) {
        char **s = stringAt(r, target);
        qxFree(*s);
        *s = text;
    } else {
        std::memcpy(elemAt(r, target), value, static_cast<size_t>(valueSize));
    }
    if (elemIndex < 0)
        r->nUsed = used + 1;
    return 1;
}

QX_API int32_t qrdGetElemValue(const QxReadingBank *bank, int32_t index, int32_t elemIndex,
                               void *buffer, int32_t bufferSize) noexcept
{
    const QxReading *r = readingAt(bank, index);
    // The bound is nArraySize, not the used count, so allocated elements past nUsed can be read.
    if (!r || !buffer || bufferSize < 1 || elemIndex < 0 || elemIndex >= r->nArraySize)
        return 0;
    if (r->type == ELEM_STRING) {
        copyCut(*stringAt(r, elemIndex), static_cast<char *>(buffer), bufferSize);
        return 1;
    }
    // Non-string reads need bufferSize equal to the element size; a larger buffer is refused.
    if (bufferSize != elemSize(r->type))
        return 0;
    std::memcpy(buffer, elemAt(r, elemIndex), static_cast<size_t>(bufferSize));
    return 1;
}

} // extern "C"

/*
 * tally.h - the reading bank: measurement results kept as typed readings.
 *
 * Contents:
 *   records       QxReadingBank, QxReading, element type codes ELEM_*
 *   bank          qxCreateReadingBank, qxDestroyReadingBank, qrdReset, qrdEmpty,
 *                 qrdGetCount, qrdGetType, qrdGetElemCount, qrdResetElem,
 *                 qrdDuplicate, qrdAccord
 *   tags          qrdSetTag, qrdGetTag, qrdFindIndex
 *   attachments   qrdSetAttach, qrdGetAttach
 *   typed access  qrdSetInteger ... qrdSetEllipse, qrdGetInteger ... qrdGetEllipse,
 *                 qrdGetString, qrdGetStringEx
 *   elements      qrdSetElemValue, qrdGetElemValue
 *   text          qrdToString
 *
 * A bank is an ordered list of readings addressed by index 0 .. count - 1.
 * Every slot of the slot array holds a reading, also the slots at count and
 * above (kept so that a bank filled again in the same order reuses them).
 * A reading is a small typed array with a tag of at most 32 characters and
 * an optional value attached by the application.
 *
 * Results.  The writers answer a pointer-sized value (intptr_t) whose
 * meaning depends on the case, as each function says: the reading's handle
 * (a QxReading * cast to intptr_t), the bank's handle, the count of
 * readings, or 0.  A writer given an index at or beyond the count stores
 * nothing and answers the count; a negative index appends (typed writers)
 * or answers the bank (tag, attachment and element reset).
 *
 * Errors.  The typed writers and readers report through the calling
 * thread's last error (QX_ERR_NO_MEMORY, QX_ERR_BAD_ARGUMENT,
 * QX_ERR_OUT_OF_RANGE, QX_ERR_MISMATCH); every other function answers 0,
 * -1 or null and only sets QX_ERR_NO_MEMORY when the pool runs out
 * (qxCreateReadingBank and qrdDuplicate clear the last error first).  A
 * null bank is refused by every function with its failure value.
 *
 * Ownership.  The bank owns its readings; a reading owns its elements and
 * their strings.  Pointers handed out (qrdGetTag, qrdGetStringEx) stay valid
 * until the reading is changed or destroyed.  A reading keeps its address
 * when its element array grows.
 *
 * Attached values.  The release function is called with the value when the
 * reading that holds it is destroyed (qxDestroyReadingBank, qrdReset, or a
 * typed writer of another type replacing the reading).  qrdDuplicate shares
 * the value between the source reading and its copy: it is released once,
 * when the last reading holding it is destroyed.  qrdSetAttach replaces the
 * value without releasing the previous one.
 *
 * A bank has no lock: one thread at a time may use it.  Different banks may
 * be used, copied and destroyed on different threads, also when they share
 * attached values.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_TALLY_H
#define QX_TALLY_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* ---- records ----------------------------------------------------------- */

/* Element type codes.  Element sizes in bytes: integer 4, large 8,
 * decimal 8, string one pointer, rgb 3, size / point / offset 8 (two
 * floats), line / rect / ellipse 16 (four floats, in the writer's order),
 * bool 1, byte 1; any other code 1. */
enum {
    ELEM_INTEGER = 0, /* int32_t */
    ELEM_LARGE = 1,   /* int64_t */
    ELEM_DECIMAL = 2, /* double */
    ELEM_STRING = 3,  /* char *: an owned NUL-terminated copy, or null */
    ELEM_RGB = 4,     /* three bytes, e.g. a __qx_rgb_ */
    ELEM_SIZE = 5,    /* two floats */
    ELEM_POINT = 6,   /* two floats, e.g. a __qx_point_f_ */
    ELEM_LINE = 7,    /* four floats, e.g. a __qx_line_f_ */
    ELEM_RECT = 8,    /* four floats, e.g. a __qx_rect_f_ */
    ELEM_ELLIPSE = 9, /* four floats */
    ELEM_BOOL = 10,   /* one byte */
    ELEM_BYTE = 11,   /* one unsigned byte */
    ELEM_OFFSET = 12  /* two floats */
};

/* Longest tag in characters (the tag field holds it and a NUL). */
#define QX_READING_TAG_MAX 32

typedef void (*QxAttachRelease)(void *attachData);

typedef struct QxReading {
    int32_t type;                     /* ELEM_* */
    char tag[QX_READING_TAG_MAX + 1]; /* NUL-terminated, empty when made */
    int32_t nArraySize;               /* element capacity, at least 1 */
    int32_t nUsed;                    /* elements in use, 0 .. nArraySize */
    void *pElemArray;                 /* nArraySize elements, zeroed when made */
    void *attachData;                 /* the application's value, or null */
    QxAttachRelease attachRelease;    /* called with attachData on destroy */
} QxReading;

typedef struct QxReadingBank {
    int32_t objKind;         /* 6 (QX_KIND_READING_BANK) */
    int32_t size;            /* reading slots, at least 1 */
    int32_t count;           /* readings in use */
    QxReading **pTallyArray; /* size slots, each holding a reading */
} QxReadingBank;

/* ---- bank and readings as a whole -------------------------------------- */

/* A new bank with one slot holding an empty ELEM_INTEGER reading and count
 * 0; null (QX_ERR_NO_MEMORY) when the pool has no memory.  The caller owns
 * it and destroys it with qxDestroyReadingBank. */
QX_API QxReadingBank *qxCreateReadingBank(void) QX_NOEXCEPT;
/* Destroys every reading (releasing attached values), the slots and the
 * bank.  Null is ignored. */
QX_API void qxDestroyReadingBank(QxReadingBank *bank) QX_NOEXCEPT;
/* Destroys every reading and leaves one slot with an empty reading, count
 * 0.  Answers the bank; when the pool has no memory for the new slot the
 * bank is left as it was (QX_ERR_NO_MEMORY). */
QX_API QxReadingBank *qrdReset(QxReadingBank *bank) QX_NOEXCEPT;
/* Empties every slot's reading (strings of used elements released, nUsed
 * 0) and sets count to 0; types, capacities, tags and attached values stay.
 * Answers the bank. */
QX_API QxReadingBank *qrdEmpty(QxReadingBank *bank) QX_NOEXCEPT;
/* count; 0 for a null bank. */
QX_API int32_t qrdGetCount(const QxReadingBank *bank) QX_NOEXCEPT;
/* The reading's type, or -1 for an index outside 0 .. count - 1. */
QX_API int32_t qrdGetType(const QxReadingBank *bank, int32_t index) QX_NOEXCEPT;
/* The reading's nUsed, or -1 for an index outside the readings. */
QX_API int32_t qrdGetElemCount(const QxReadingBank *bank, int32_t index) QX_NOEXCEPT;
/* Empties one reading and answers its handle; a negative index answers the
 * bank, an index at or beyond count answers count, a null bank 0. */
QX_API intptr_t qrdResetElem(QxReadingBank *bank, int32_t index) QX_NOEXCEPT;

/* Makes dst an exact copy of src (a new bank when dst is null): types,
 * capacities, elements, tags and attached values (shared, see above).
 * Answers dst, or null for a null src or when memory runs out; dst is then
 * left as it was.  A bank duplicated onto itself is answered unchanged. */
QX_API QxReadingBank *qrdDuplicate(const QxReadingBank *src, QxReadingBank *dst) QX_NOEXCEPT;
/* For every position below both counts where the readings have the same
 * type, replaces dst's elements by src's (growing dst's element array to
 * src's nUsed when needed).  Tags and attached values are not copied.
 * Answers the number of positions compared; 0 for a null bank. */
QX_API int32_t qrdAccord(const QxReadingBank *src, QxReadingBank *dst) QX_NOEXCEPT;

/* ---- tags and attached values ------------------------------------------ */

/* Copies tag into the reading and answers 0.  A tag of more than 32
 * characters, or a null tag, is refused: the reading's tag is emptied and
 * the answer is -1.  A negative index answers the bank, an index at or
 * beyond count answers count, a null bank -1. */
QX_API intptr_t qrdSetTag(QxReadingBank *bank, int32_t index, const char *tag) QX_NOEXCEPT;
/* The reading's tag (owned by the reading), or null for an index outside
 * the readings. */
QX_API const char *qrdGetTag(const QxReadingBank *bank, int32_t index) QX_NOEXCEPT;
/* Index of the first reading whose tag equals tag, ignoring ASCII letter
 * case; -1 when none does or tag is null. */
QX_API int32_t qrdFindIndex(const QxReadingBank *bank, const char *tag) QX_NOEXCEPT;

/* Stores value and release in the reading and answers its handle; the
 * previous value is not released.  Index answers as for qrdResetElem. */
QX_API intptr_t qrdSetAttach(QxReadingBank *bank, int32_t index, void *value,
                             QxAttachRelease release) QX_NOEXCEPT;
/* The attached value, or null for an index outside the readings. */
QX_API void *qrdGetAttach(const QxReadingBank *bank, int32_t index) QX_NOEXCEPT;

/* ---- typed writers -----------------------------------------------------
 * Each stores one value as element 0 of the reading at index; a negative
 * index appends a reading.  A reading of another type is replaced by a new
 * one (capacity 1, empty tag, its attached value released); a reading of
 * the same type keeps its tag, attached value and further elements.
 * Answers the reading's handle; the count for an index at or beyond count
 * (nothing stored); 0 with QX_ERR_NO_MEMORY when memory runs out, or with
 * QX_ERR_BAD_ARGUMENT for a null bank or value pointer.
 */
QX_API intptr_t qrdSetInteger(QxReadingBank *bank, int32_t value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetLarge(QxReadingBank *bank, int64_t value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetDecimal(QxReadingBank *bank, double value, int32_t index) QX_NOEXCEPT;
/* Stores a copy; null counts as the empty string. */
QX_API intptr_t qrdSetString(QxReadingBank *bank, const char *value, int32_t index) QX_NOEXCEPT;
/* Stored as one byte (the low byte of value). */
QX_API intptr_t qrdSetBool(QxReadingBank *bank, int32_t value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetByte(QxReadingBank *bank, int32_t value, int32_t index) QX_NOEXCEPT;
/* value points at 3 bytes. */
QX_API intptr_t qrdSetRgb(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
/* value points at two floats (8 bytes). */
QX_API intptr_t qrdSetSize(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetPoint(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetOffset(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
/* value points at four floats (16 bytes). */
QX_API intptr_t qrdSetLine(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetRect(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;
QX_API intptr_t qrdSetEllipse(QxReadingBank *bank, const void *value, int32_t index) QX_NOEXCEPT;

/* ---- typed readers -----------------------------------------------------
 * Each copies element 0 of the reading at index to *value and answers 1,
 * or answers 0 with QX_ERR_BAD_ARGUMENT (null bank or value),
 * QX_ERR_OUT_OF_RANGE (index outside 0 .. count - 1) or QX_ERR_MISMATCH
 * (the reading has another type).  The decimal, rgb, size, point, offset,
 * line, rect, ellipse and string readers clear the last error first; the
 * integer, large, bool and byte readers leave it as it was on success.
 */
QX_API int32_t qrdGetInteger(const QxReadingBank *bank, int32_t *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetLarge(const QxReadingBank *bank, int64_t *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetDecimal(const QxReadingBank *bank, double *value, int32_t index) QX_NOEXCEPT;
/* The stored byte, 0 .. 255. */
QX_API int32_t qrdGetBool(const QxReadingBank *bank, int32_t *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetByte(const QxReadingBank *bank, int32_t *value, int32_t index) QX_NOEXCEPT;
/* value receives 3 bytes. */
QX_API int32_t qrdGetRgb(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
/* value receives two floats (8 bytes). */
QX_API int32_t qrdGetSize(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetPoint(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetOffset(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
/* value receives four floats (16 bytes). */
QX_API int32_t qrdGetLine(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetRect(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
QX_API int32_t qrdGetEllipse(const QxReadingBank *bank, void *value, int32_t index) QX_NOEXCEPT;
/* Copies element 0's string cut to length - 1 characters and NUL-terminated
 * (a null string gives ""); answers 1.  A length of 0 or less copies
 * nothing and answers 0 (QX_ERR_BAD_SIZE). */
QX_API int32_t qrdGetString(const QxReadingBank *bank, char *buffer, int32_t length,
                            int32_t index) QX_NOEXCEPT;
/* The stored string itself (owned by the reading; may be null), or null on
 * failure with the codes above. */
QX_API const char *qrdGetStringEx(const QxReadingBank *bank, int32_t index) QX_NOEXCEPT;

/* ---- element-wise access ----------------------------------------------- */

/* Writes element elemIndex of the reading at index, or appends one when
 * elemIndex is negative (the element array grows by 4 when full).  Writing
 * at elemIndex == nUsed stores the element without counting it; an
 * elemIndex above nUsed is refused.  valueSize must equal the element size,
 * except for ELEM_STRING, where value is a NUL-terminated string that is
 * copied and valueSize is not used.  Answers 1, or 0 with nothing changed. */
QX_API int32_t qrdSetElemValue(QxReadingBank *bank, int32_t index, int32_t elemIndex,
                               const void *value, int32_t valueSize) QX_NOEXCEPT;
/* Copies element elemIndex (0 .. nArraySize - 1: elements beyond nUsed are
 * readable and zero until written) into buffer and answers 1.  A string is
 * copied cut to bufferSize - 1 characters and NUL-terminated (empty for a
 * null string); other types need bufferSize equal to the element size.
 * Answers 0 otherwise. */
QX_API int32_t qrdGetElemValue(const QxReadingBank *bank, int32_t index, int32_t elemIndex,
                               void *buffer, int32_t bufferSize) QX_NOEXCEPT;

/* ---- text --------------------------------------------------------------
 * Writes the used elements of the reading at index into buffer, each
 * followed by ", " (the last one too): integers and bytes in decimal, large
 * integers in full (64 bits), decimals and floats with six digits after a
 * '.' whatever the C locale, strings in double quotes, rgb as "r,g,b" in
 * storage order, two- and four-float elements separated by ',' without
 * spaces, bools as "true" (byte 1) or "false".  Answers 1 when the whole
 * reading fitted into length - 1 characters (a reading without elements
 * gives ""), else 0 with the buffer holding the pieces that fitted.  A null
 * string element, a type without a text form or an element of more than
 * 1023 characters also answer 0.  Never writes past buffer[length - 1].
 */
QX_API int32_t qrdToString(const QxReadingBank *bank, int32_t index, char *buffer,
                           int32_t length) QX_NOEXCEPT;

/* Kept for interface compatibility: qrdSetRecord does nothing, qrdGetRecord
 * clears the last error and answers 0. */
QX_API void qrdSetRecord(QxReadingBank *bank, int32_t index, void *record) QX_NOEXCEPT;
QX_API int32_t qrdGetRecord(QxReadingBank *bank, int32_t index, void *record) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_TALLY_H */

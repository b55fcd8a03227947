/*
 * persto.h - CDiskHelper, the stream the overlay controls are saved to and
 * loaded from (C++ only; every member is static).
 *
 * A stream lives on a file or in memory.  Its bytes, all values fixed-width
 * little-endian:
 *
 *   stream  := "QXPS" u32 format(1) block*
 *   block   := i32 tag  i32 version  u32 length  item*     (length: bytes of
 *              the items, nested blocks included, after the length field)
 *   item    := 'i' i32 | 'u' u32 | 'd' f64 (IEEE 754)
 *            | 's' u32 n, n bytes of UTF-8 (no terminator)
 *            | 'b' u32 n, n bytes
 *            | block                                        (nested)
 *
 * Every read checks its kind byte and stays inside the innermost open block
 * (and the stream), so a truncated or corrupted stream makes a read answer 0
 * instead of reading past anything.  A block is opened with BEGIN_OBJ_*_E1
 * and closed with END_OBJ_*_E1 of the same tag, innermost first; closing a
 * block that is being read skips whatever items of it were not read, so a
 * newer writer may append fields to a block without breaking older readers.
 *
 * Every operation returns non-zero on success and 0 on failure (a null
 * stream, a wrong kind, tag or mark, a value past the end of the block,
 * no memory).  A failed BEGIN_OBJ_IN_E1 or Read leaves the position where it
 * was.  A writing stream that failed once stays failed, and closing it then
 * reports 0; a file is replaced only when the whole stream was written.
 *
 * A stream is used by one thread at a time.
 */
#ifndef QX_PERSTO_H
#define QX_PERSTO_H

#ifndef __cplusplus
#error "persto.h is a C++ header"
#endif

#include "qxtypes.h"

class QX_API CDiskHelper {
public:
    /* ---- streams ---- */
    /* A stream that writes path when it is closed (through a temporary file
     * beside it, renamed into place), or null. */
    static void *CreateFileStream(const char *path) noexcept;
    /* A stream over the whole content of the file at path, or null when it
     * cannot be read or does not start like a stream. */
    static void *OpenFileStream(const char *path) noexcept;
    /* An empty stream in memory to write to, or null. */
    static void *CreateMemoryStream() noexcept;
    /* A stream that reads a copy of size bytes at data, or null when they
     * do not start like a stream. */
    static void *OpenMemoryStream(const void *data, int64_t size) noexcept;
    /* The bytes written so far to a memory stream; valid until the next
     * write or CloseStream.  0 for a file stream or a failed stream. */
    static int GetStreamData(void *stream, const void **data, int64_t *size) noexcept;
    /* Flushes a file stream and frees the stream; 0 when the stream had
     * failed or the file could not be written.  A null stream gives 0. */
    static int CloseStream(void *stream) noexcept;

    /* ---- blocks ---- */
    /* Opens a block; *mark receives what END_OBJ_OUT_E1 must be given. */
    static int BEGIN_OBJ_OUT_E1(void *stream, int tag, int version, int64_t *mark) noexcept;
    static int END_OBJ_OUT_E1(void *stream, int tag, int64_t mark) noexcept;
    /* Opens the next block, which must carry tag; gives its version and
     * where it starts.  version and mark may be null. */
    static int BEGIN_OBJ_IN_E1(void *stream, int tag, int *version, int64_t *mark) noexcept;
    static int END_OBJ_IN_E1(void *stream, int tag) noexcept;

    /* ---- values, appended to / read from the innermost open block ---- */
    static int Write(void *stream, int value) noexcept;
    static int Write(void *stream, unsigned value) noexcept;
    static int Write(void *stream, double value) noexcept;
    /* A null text is written as the empty text. */
    static int Write(void *stream, const char *text) noexcept;
    static int Write(void *stream, const void *bytes, int count) noexcept;

    static int Read(void *stream, int *value) noexcept;
    static int Read(void *stream, unsigned *value) noexcept;
    static int Read(void *stream, double *value) noexcept;
    /* Reads a text into buffer (capacity bytes, terminator included); a
     * longer text is cut to what fits, never inside a UTF-8 sequence.  The
     * whole text is consumed either way. */
    static int Read(void *stream, char *buffer, int capacity) noexcept;
    /* Reads exactly count bytes; the stored item must hold count bytes. */
    static int Read(void *stream, void *bytes, int count) noexcept;
};

#endif /* QX_PERSTO_H */

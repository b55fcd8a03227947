// blocks.cpp - CDiskHelper's tagged blocks and typed values.  Writers append
// to the byte buffer; readers check every byte they take against the end of
// the innermost open block.
#include "stream.h"

#include <qx/persto.h>

#include "qx_guard.h"

#include <climits>
#include <cstring>

using namespace qx::persto;

namespace {

void putU32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

uint32_t getU32(const uint8_t *p) noexcept
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A writer that can take more, or null.
Stream *writer(void *handle) noexcept
{
    Stream *s = streamOf(handle);
    return s && s->writing && !s->failed ? s : nullptr;
}

Stream *reader(void *handle) noexcept
{
    Stream *s = streamOf(handle);
    return s && !s->writing ? s : nullptr;
}

// Appends one item (kind byte, then the payload); a failure marks the stream.
// Runs a change of a writer's bytes; one that runs out of memory leaves the
// stream failed.
template <typename Body> int change(Stream *s, Body &&body) noexcept
{
    if (qx::guarded(false, [&] {
            body();
            return true;
        }))
        return 1;
    s->failed = true;
    return 0;
}

int append(Stream *s, uint8_t kind, const void *payload, size_t n, bool counted) noexcept
{
    if (!s)
        return 0;
    return change(s, [&] {
        s->bytes.push_back(kind);
        if (counted)
            putU32(s->bytes, uint32_t(n));
        auto *p = static_cast<const uint8_t *>(payload);
        s->bytes.insert(s->bytes.end(), p, p + n);
    });
}

int64_t limitOf(const Stream *s) noexcept
{
    return s->open.empty() ? int64_t(s->bytes.size()) : s->open.back().end;
}

// Bytes left to read in the innermost open block.
int64_t left(const Stream *s) noexcept
{
    return limitOf(s) - s->pos;
}

// Reads a fixed-size item of the given kind into out; the position moves only
// on success.
int takeFixed(Stream *s, uint8_t kind, void *out, size_t n) noexcept
{
    if (!s || left(s) < int64_t(1 + n) || s->bytes[size_t(s->pos)] != kind)
        return 0;
    std::memcpy(out, &s->bytes[size_t(s->pos) + 1], n);
    s->pos += int64_t(1 + n);
    return 1;
}

// Finds a counted item of the given kind: its payload and size, without
// moving the position.
int peekCounted(Stream *s, uint8_t kind, const uint8_t **payload, uint32_t *n) noexcept
{
    if (!s || left(s) < 5 || s->bytes[size_t(s->pos)] != kind)
        return 0;
    *n = getU32(&s->bytes[size_t(s->pos) + 1]);
    if (int64_t(*n) > left(s) - 5)
        return 0;
    *payload = &s->bytes[size_t(s->pos) + 5];
    return 1;
}

// Values are stored little-endian whatever the host's order.
template <typename T> void toLittle(T value, uint8_t (&out)[sizeof(T)]) noexcept
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = uint8_t(bits >> (8 * i));
}

template <typename T> T fromLittle(const uint8_t (&in)[sizeof(T)]) noexcept
{
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= uint64_t(in[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

template <typename T> int writeFixed(void *stream, uint8_t kind, T value) noexcept
{
    uint8_t raw[sizeof(T)];
    toLittle(value, raw);
    return append(writer(stream), kind, raw, sizeof(T), false);
}

template <typename T> int readFixed(void *stream, uint8_t kind, T *value) noexcept
{
    uint8_t raw[sizeof(T)];
    if (!value || !takeFixed(reader(stream), kind, raw, sizeof(T)))
        return 0;
    *value = fromLittle<T>(raw);
    return 1;
}

// Length of the longest start of text[0..n) that fits max bytes and does
// not end inside a UTF-8 sequence.
size_t cutUtf8(const uint8_t *text, size_t n, size_t max) noexcept
{
    if (n <= max)
        return n;
    size_t cut = max;
    while (cut > 0 && (text[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

int CDiskHelper::BEGIN_OBJ_OUT_E1(void *stream, int tag, int version, int64_t *mark) noexcept
{
    Stream *s = writer(stream);
    if (!s || !mark)
        return 0;
    const int64_t start = int64_t(s->bytes.size());
    if (!change(s, [&] {
            s->open.push_back({tag, start, 0});
            putU32(s->bytes, uint32_t(tag));
            putU32(s->bytes, uint32_t(version));
            putU32(s->bytes, 0); // the length, set by END_OBJ_OUT_E1
        }))
        return 0;
    *mark = start;
    return 1;
}

int CDiskHelper::END_OBJ_OUT_E1(void *stream, int tag, int64_t mark) noexcept
{
    Stream *s = writer(stream);
    if (!s || s->open.empty() || s->open.back().tag != tag || s->open.back().start != mark)
        return 0;
    int64_t length = int64_t(s->bytes.size()) - mark - kBlockHeader;
    if (length > int64_t(UINT32_MAX)) {
        s->failed = true;
        return 0;
    }
    uint8_t *p = &s->bytes[size_t(mark) + 8];
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(uint32_t(length) >> (8 * i));
    s->open.pop_back();
    return 1;
}

int CDiskHelper::BEGIN_OBJ_IN_E1(void *stream, int tag, int *version, int64_t *mark) noexcept
{
    Stream *s = reader(stream);
    if (!s || left(s) < kBlockHeader)
        return 0;
    const uint8_t *h = &s->bytes[size_t(s->pos)];
    if (int32_t(getU32(h)) != tag)
        return 0;
    int64_t length = getU32(h + 8);
    if (length > left(s) - kBlockHeader)
        return 0; // the block claims more than its parent or the stream holds
    const OpenBlock block = {tag, s->pos, s->pos + kBlockHeader + length};
    if (!qx::guarded(false, [&] {
            s->open.push_back(block);
            return true;
        }))
        return 0;
    if (version)
        *version = int32_t(getU32(h + 4));
    if (mark)
        *mark = s->pos;
    s->pos += kBlockHeader;
    return 1;
}

int CDiskHelper::END_OBJ_IN_E1(void *stream, int tag) noexcept
{
    Stream *s = reader(stream);
    if (!s || s->open.empty() || s->open.back().tag != tag)
        return 0;
    s->pos = s->open.back().end; // skip what this reader did not know about
    s->open.pop_back();
    return 1;
}

int CDiskHelper::Write(void *stream, int value) noexcept
{
    return writeFixed<int32_t>(stream, kInt, value);
}

int CDiskHelper::Write(void *stream, unsigned value) noexcept
{
    return writeFixed<uint32_t>(stream, kUnsigned, value);
}

int CDiskHelper::Write(void *stream, double value) noexcept
{
    return writeFixed<double>(stream, kDouble, value);
}

int CDiskHelper::Write(void *stream, const char *text) noexcept
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > INT_MAX)
        return 0;
    return append(writer(stream), kText, text, n, true);
}

int CDiskHelper::Write(void *stream, const void *bytes, int count) noexcept
{
    if (count < 0 || (!bytes && count > 0))
        return 0;
    return append(writer(stream), kBytes, bytes, size_t(count), true);
}

int CDiskHelper::Read(void *stream, int *value) noexcept
{
    return readFixed<int32_t>(stream, kInt, value);
}

int CDiskHelper::Read(void *stream, unsigned *value) noexcept
{
    return readFixed<uint32_t>(stream, kUnsigned, value);
}

int CDiskHelper::Read(void *stream, double *value) noexcept
{
    return readFixed<double>(stream, kDouble, value);
}

int CDiskHelper::Read(void *stream, char *buffer, int capacity) noexcept
{
    Stream *s = reader(stream);
    const uint8_t *text;
    uint32_t n;
    if (!buffer || capacity < 1 || !peekCounted(s, kText, &text, &n))
        return 0;
    size_t keep = cutUtf8(text, n, size_t(capacity) - 1);
    std::memcpy(buffer, text, keep);
    buffer[keep] = '\0';
    s->pos += 5 + int64_t(n);
    return 1;
}

int CDiskHelper::Read(void *stream, void *bytes, int count) noexcept
{
    Stream *s = reader(stream);
    const uint8_t *payload;
    uint32_t n;
    if (count < 0 || (!bytes && count > 0) || !peekCounted(s, kBytes, &payload, &n) ||
        n != uint32_t(count))
        return 0;
    if (count)
        std::memcpy(bytes, payload, size_t(count));
    s->pos += 5 + int64_t(n);
    return 1;
}

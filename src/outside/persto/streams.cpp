// streams.cpp - making, filling and closing CDiskHelper streams.  Both kinds
// hold their bytes in memory: a file is read whole when opened and written
// whole (temporary file, then rename) when closed.
#include "stream.h"

#include <qx/persto.h>

#include "qx_guard.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::persto {

// Accepts a handle only when its first field holds the signature every new Stream gets, so null
// and pointers to other objects are turned away before any other field is read.
Stream *streamOf(void *handle) noexcept
{
    auto *s = static_cast<Stream *>(handle);
    return s && s->signature == 0x53505851 ? s : nullptr;
}

namespace {

Stream *newWriter(const char *path) noexcept
{
    return qx::guarded<Stream *>(nullptr, [&] {
        auto s = std::make_unique<Stream>();
        s->writing = true;
        if (path)
            s->path = path;
        // The preamble is the four magic bytes and then kFormat in little-endian order, so format
        // 1 is written as 01 00 00 00; hasPreamble checks the same eight bytes when reading.
        s->bytes.assign(kMagic, kMagic + 4);
        for (int i = 0; i < 4; ++i)
            s->bytes.push_back(uint8_t(kFormat >> (8 * i)));
        return s.release();
    });
}

bool hasPreamble(const uint8_t *p, int64_t n) noexcept
{
    // The length test comes first, so memcmp and the byte reads below never run past a buffer
    // shorter than the eight preamble bytes.
    if (n < kPreamble || std::memcmp(p, kMagic, 4) != 0)
        return false;
    uint32_t format =
        uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    return format == kFormat;
}

Stream *newReader(std::vector<uint8_t> &&bytes) noexcept
{
    // The check runs before anything is moved, so a rejected buffer stays with the caller.
    if (!hasPreamble(bytes.data(), int64_t(bytes.size())))
        return nullptr;
    auto *s = new (std::nothrow) Stream;
    if (!s)
        return nullptr;
    s->bytes = std::move(bytes);
    // Reading starts just after the preamble, which has already been checked.
    s->pos = kPreamble;
    return s;
}

bool readFile(const char *path, std::vector<uint8_t> &out) noexcept
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = false;
    struct stat st;
    // Only regular files are read, and their whole size is taken from fstat; a short read gives
    // false. An empty file reads fine here and is then refused by newReader for lacking a
    // preamble.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        ok = qx::guarded(false, [&] {
            out.resize(size_t(st.st_size));
            return std::fread(out.data(), 1, out.size(), f) == out.size();
        });
    }
    std::fclose(f);
    return ok;
}

// Writes the bytes beside path and renames them into place, so a failed save
// never leaves a half-written file where a good one was.
bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) noexcept
{
    std::string temp;
    if (!qx::guarded(false, [&] {
            temp = path + ".tmp";
            return true;
        }))
        return false;
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose can report a write that only failed when buffered bytes were flushed, so its result
    // counts even after fwrite succeeded.
    ok = (std::fclose(f) == 0) && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

} // namespace
} // namespace qx::persto

using namespace qx::persto;

void *CDiskHelper::CreateFileStream(const char *path) noexcept
{
    // An empty path is refused because a writer with an empty path is a memory stream:
    // GetStreamData serves only those, and CloseStream writes a file only for a non-empty path.
    if (!path || !*path)
        return nullptr;
    return newWriter(path);
}

void *CDiskHelper::OpenFileStream(const char *path) noexcept
{
    std::vector<uint8_t> bytes;
    if (!path || !readFile(path, bytes))
        return nullptr;
    return newReader(std::move(bytes));
}

void *CDiskHelper::CreateMemoryStream() noexcept
{
    return newWriter(nullptr);
}

void *CDiskHelper::OpenMemoryStream(const void *data, int64_t size) noexcept
{
    if (!data || size < kPreamble)
        return nullptr;
    auto *p = static_cast<const uint8_t *>(data);
    // The bytes are copied, so the caller's buffer may be released as soon as this returns.
    return qx::guarded<void *>(nullptr,
                               [&] { return newReader(std::vector<uint8_t>(p, p + size)); });
}

int CDiskHelper::GetStreamData(void *stream, const void **data, int64_t *size) noexcept
{
    Stream *s = streamOf(stream);
    // Only memory writers that have not failed hand out their bytes; file writers and readers get
    // 0.
    if (!s || !s->writing || s->failed || !s->path.empty() || !data || !size)
        return 0;
    *data = s->bytes.data();
    *size = int64_t(s->bytes.size());
    // The pointer is into the stream's own vector, so it stays valid only until the stream grows
    // or is closed.
    return 1;
}

int CDiskHelper::CloseStream(void *stream) noexcept
{
    Stream *s = streamOf(stream);
    if (!s)
        return 0;
    // A writer with a block still open has not finished its object.
    bool ok = !s->failed && (!s->writing || s->open.empty());
    if (ok && s->writing && !s->path.empty())
        ok = writeFile(s->path, s->bytes);
    // The record is released even when the result is 0; zeroing the signature first means the
    // record no longer passes streamOf.
    s->signature = 0;
    delete s;
    return ok ? 1 : 0;
}

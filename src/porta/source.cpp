// source.cpp - the bytes FreeImage decodes from: encoded bytes in memory or
// an open file, read through FreeImage's handle interface.
//
// FreeImage's PICT reader does not stop at the end of damaged data: given a
// cut-off file it keeps asking for more opcodes and takes the zeros it gets
// for more work, without end.  For that format a source read past its end
// many times over throws; the PICT reader catches the message like its own
// errors, frees its bitmap and gives none, so the load fails instead of
// hanging.  Other formats are read exactly as FreeImage's own streams would
// be: some of their readers keep allocations across reads that an
// exception would leak, and they do stop at the end of the data.
#include "porta_internal.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr int64_t kPastEndReads = 1 << 20;
const char *const kReadPastEnd = "read past the end of the data";

unsigned readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto *src = static_cast<Source *>(handle);
    size_t items = 0;
    if (size && count) {
        if (src->file) {
            items = std::fread(buffer, size, count, src->file);
        } else {
            int64_t left = src->pos < src->size ? src->size - src->pos : 0;
            items = static_cast<size_t>(std::min<int64_t>(count, left / size));
            std::memcpy(buffer, src->bytes + src->pos, items * size);
            src->pos += static_cast<int64_t>(items * size);
        }
    }
    if (items < count && src->stopRunaway && ++src->pastEnd > kPastEndReads)
        throw kReadPastEnd;
    return static_cast<unsigned>(items);
}

unsigned writeProc(void *, unsigned, unsigned, fi_handle)
{
    return 0; // read-only
}

int seekProc(fi_handle handle, long offset, int origin)
{
    auto *src = static_cast<Source *>(handle);
    if (src->file)
        return std::fseek(src->file, offset, origin);
    int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? src->pos : src->size;
    int64_t to = base + offset;
    if (to < 0)
        return -1;
    src->pos = to;
    return 0;
}

long tellProc(fi_handle handle)
{
    auto *src = static_cast<Source *>(handle);
    return src->file ? std::ftell(src->file) : static_cast<long>(src->pos);
}

FreeImageIO sourceIO{readProc, writeProc, seekProc, tellProc};

} // namespace

Source::~Source()
{
    if (file)
        std::fclose(file);
}

bool Source::openFile(const char *fileName)
{
    file = std::fopen(fileName, "rb");
    return file != nullptr;
}

void Source::openBytes(const void *data, int32_t count)
{
    bytes = static_cast<const uint8_t *>(data);
    size = count;
}

int32_t Source::detect()
{
    try {
        int32_t format = FreeImage_GetFileTypeFromHandle(&sourceIO, this, 0);
        rewind();
        return format;
    } catch (const char *) {
        return FIF_UNKNOWN;
    }
}

Bitmap Source::decode(int32_t format, int32_t flags)
{
    try {
        rewind();
        stopRunaway = format == FIF_PICT;
        return Bitmap(FreeImage_LoadFromHandle(fif(format), &sourceIO, this, flags));
    } catch (const char *) {
        return Bitmap();
    }
}

void Source::rewind()
{
    pos = 0;
    pastEnd = 0;
    if (file)
        std::fseek(file, 0, SEEK_SET);
}

} // namespace qx

// source.cpp - the bytes FreeImage decodes from: encoded bytes in memory or
// an open file, read through FreeImage's handle interface, and the decode
// that checks what the decoder read.
//
// Truncated data.  Many of FreeImage's readers fill what is missing at the
// end of the data with zeros and hand back a full-size bitmap.  The reads
// show it: a reader that reads exactly what the format holds asks for bytes
// that are not there (a short read), and a reader that reads ahead in
// blocks (JPEG, TARGA, ...) gets a short block at the end of sound data
// too, but asks again and gets nothing only when the data ended too soon.
//
// Runaway readers.  FreeImage's own readers do not all stop at the end of
// the data: the PICT reader takes the zeros for more opcodes without end.
// A reader that keeps reading past the end many times over gets an
// exception at the read; FreeImage's readers catch it like their own
// errors and give no bitmap (a bitmap they drop on the way is released by
// the decode's watch).  Readers of the codec libraries (libjpeg, libpng,
// libtiff, OpenJPEG, OpenEXR, LibRaw, libwebp) are never thrown through: an
// exception must not cross their C frames, and they stop at the end of the
// data by themselves.
#include "porta_internal.h"
#include "vet.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr int64_t kPastEndReads = 1 << 16;
const char *const kReadPastEnd = "read past the end of the data";

// How a format's reader shows that its data ended too soon.
enum class EndRule {
    Exact,   // any short read
    Blocks,  // a read that gets nothing (it reads ahead in blocks)
    OwnWord, // only its own messages (OpenJPEG reads past the end of sound data)
};

EndRule endRule(int32_t format)
{
    switch (format) {
    case FIF_BMP:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_PNG:
    case FIF_TIFF:
    case FIF_WBMP:
    case FIF_PSD:
    case FIF_GIF:
    case FIF_HDR:
    case FIF_EXR:
    case FIF_PFM:
    case FIF_XPM:
    case FIF_WEBP:
    case FIF_DDS:
    case FIF_SGI: return EndRule::Exact;
    case FIF_J2K:
    case FIF_JP2: return EndRule::OwnWord;
    default: return EndRule::Blocks;
    }
}

// Formats read by FreeImage's own code straight from the handle, which an
// exception at a read may stop.
bool ownReader(int32_t format)
{
    switch (format) {
    case FIF_BMP:
    case FIF_KOALA:
    case FIF_IFF:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_PCX:
    case FIF_RAS:
    case FIF_TARGA:
    case FIF_WBMP:
    case FIF_PSD:
    case FIF_CUT:
    case FIF_XBM:
    case FIF_XPM:
    case FIF_DDS:
    case FIF_GIF:
    case FIF_HDR:
    case FIF_SGI:
    case FIF_PFM:
    case FIF_PICT: return true;
    default: return false;
    }
}

unsigned readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto *src = static_cast<Source *>(handle);
    size_t want = static_cast<size_t>(size) * count;
    size_t got = 0;
    if (want == 0)
        return 0;
    if (src->file) {
        got = std::fread(buffer, 1, want, src->file);
    } else {
        int64_t left = src->pos < src->size ? src->size - src->pos : 0;
        got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), left));
        std::memcpy(buffer, src->bytes + src->pos, got);
        src->pos += static_cast<int64_t>(got);
    }
    // Only the bytes read are written: a reader may ask for more than its
    // buffer holds (the checks in vet*.cpp refuse the headers that make
    // FreeImage's readers do so), and nothing past what the data gave may
    // land there.
    if (got < want) {
        ++src->shortReads;
        if (got == 0)
            ++src->emptyReads;
        if (src->stopRunaway && src->shortReads > kPastEndReads)
            throw kReadPastEnd;
    }
    return static_cast<unsigned>(got / size);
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

// The watch's verdict on what a decode gave: the bitmap, or null with
// *error set.
Bitmap settle(Bitmap bitmap, DecodeWatch &watch, int32_t *error)
{
    *error = watch.verdict(bitmap != nullptr);
    if (*error)
        bitmap.reset();
    return bitmap;
}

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

void Source::openBytes(const void *data, int64_t count)
{
    bytes = static_cast<const uint8_t *>(data);
    size = count;
}

int32_t Source::detect()
{
    int32_t format = FreeImage_GetFileTypeFromHandle(&sourceIO, this, 0);
    rewind();
    return format;
}

bool Source::ranShort(int32_t format) const noexcept
{
    switch (endRule(format)) {
    case EndRule::Exact: return shortReads > 0;
    case EndRule::Blocks: return emptyReads > 0;
    default: return false;
    }
}

Bitmap Source::load(int32_t format, int32_t flags, DecodeWatch &watch)
{
    rewind();
    stopRunaway = ownReader(format);
    Bitmap bitmap;
    try {
        bitmap.reset(FreeImage_LoadFromHandle(fif(format), &sourceIO, this, flags));
    } catch (const char *) {
        // stopped at a read past the end (the readers that catch it unload
        // their bitmap themselves)
    }
    stopRunaway = false;
    if (bitmap && ranShort(format))
        watch.damaged = true;
    return bitmap;
}

// The size of the data; -1 when a file cannot tell.
int64_t Source::dataSize()
{
    if (!file)
        return size;
    long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return end;
}

// A TARGA file's image ID (up to 255 bytes after the 18-byte header) that
// runs past the end of the data: FreeImage's run-length reader, told to
// store the picture right to left, then flips a bitmap it has not made
// and crashes.  The file is cut short whatever its other fields say.
bool Source::targaIdCut()
{
    uint8_t idLength = 0;
    rewind();
    bool read = readProc(&idLength, 1, 1, this) == 1;
    rewind();
    int64_t total = dataSize();
    return !read || (total >= 0 && 18 + int64_t{idLength} > total);
}

Bitmap Source::decode(int32_t format, int32_t flags, int32_t *error)
{
    if (format == FIF_TARGA && targaIdCut()) {
        *error = QX_ERR_LOAD_FAILED;
        return Bitmap();
    }
    // FreeImage's own readers see only data that passed its format's check.
    *error = vetBeforeFreeImage(file ? VetData(file) : VetData(bytes, size), format, flags);
    if (*error)
        return Bitmap();
    // The header alone first, where the decoder can read it so: an image
    // above the load limits is refused before any pixel exists, even when
    // the data after the header is damaged or cut short (the whole decode
    // would allocate the bitmap before it found out).  A header the decoder
    // cannot read at all fails here.  The other readers' headers were
    // checked by vetBeforeFreeImage.
    if (!(flags & FIF_LOAD_NOPIXELS) && FreeImage_FIFSupportsNoPixels(fif(format))) {
        DecodeWatch watch;
        Bitmap header = load(format, flags | FIF_LOAD_NOPIXELS, watch);
        if (header && !bitmapWithinLoadLimits(header.get())) {
            *error = QX_ERR_BAD_SIZE;
            return Bitmap();
        }
        if (!header) {
            *error = QX_ERR_LOAD_FAILED;
            return Bitmap();
        }
    }
    DecodeWatch watch;
    return settle(load(format, flags, watch), watch, error);
}

void Source::rewind()
{
    pos = 0;
    shortReads = 0;
    emptyReads = 0;
    if (file)
        std::fseek(file, 0, SEEK_SET);
}

} // namespace qx

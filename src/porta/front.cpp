// front.cpp - the one front every load goes through: the bytes of a file or
// of memory, the format settled, the header inspected, then a direct
// reader or FreeImage's road (see front.h).
#include "porta_internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qx {

// ---- palettes ---------------------------------------------------------------

void Palette::rampFor(int bits) noexcept
{
    // A new 8-bit bitmap starts with the gray ramp, a 1-bit or 4-bit one
    // with black entries.
    entries = 1 << bits;
    // Every one of the 256 entries is set, not only the first 2 to the bits, so entries past a
    // small palette's count read as black. For example, bits 4 gives entries 16 and every row
    // 0,0,0, while bits 8 gives entries 256 and entry 200 as 200,200,200.
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = bits == 8 ? static_cast<uint8_t>(i) : 0;
        bgr[i][0] = bgr[i][1] = bgr[i][2] = v;
    }
}

bool Palette::gray() const noexcept
{
    // Only the first entries colours are compared, so with entries 0 the loop runs nothing and the
    // palette counts as gray.
    for (int i = 0; i < entries; ++i)
        if (bgr[i][0] != bgr[i][1] || bgr[i][1] != bgr[i][2])
            return false;
    return true;
}

// ---- file bytes -------------------------------------------------------------

namespace {

// Regular files of at least this size are mapped; smaller ones, and any file whose mapping fails,
// are read into a buffer.
constexpr int64_t kMapFrom = int64_t{1} << 18; // 256 KiB

} // namespace

// Frees whichever holds the bytes: the mapping, unmapped with the size it was made with, or the
// read buffer.
FileBytes::~FileBytes()
{
    if (mapped_)
        munmap(mapped_, static_cast<size_t>(size));
    std::free(read_);
}

int32_t FileBytes::open(const char *fileName)
{
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QX_ERR_LOAD_FAILED;
    // No file is taken past what the largest picture allowed could need (a
    // pipe or a device may never end).
    const int64_t most = currentLoadLimits().maxBytes + (int64_t{1} << 20);
    struct stat st;
    // A failed fstat or a directory fails the load; pipes and devices pass and are read until they
    // end or reach the cap.
    int32_t error = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) ? QX_ERR_NONE : QX_ERR_LOAD_FAILED;
    // Only a regular file's size is known before reading; any other file is held to the same cap
    // by the read loop below.
    if (!error && S_ISREG(st.st_mode) && st.st_size > most)
        error = QX_ERR_BAD_SIZE;
    // A large file is mapped: the readers take its pages straight from the
    // file cache, with no copy and no fresh memory for the bytes.  Smaller
    // ones are read.
    if (!error && S_ISREG(st.st_mode) && st.st_size >= kMapFrom) {
        void *at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                        MAP_PRIVATE | MAP_POPULATE, fd, 0);
        // When mmap fails, the code falls through and the file is read like a small one.
        if (at != MAP_FAILED) {
            mapped_ = at;
            data = static_cast<const uint8_t *>(at);
            size = st.st_size;
            ::close(fd);
            return QX_ERR_NONE;
        }
    }
    int64_t capacity = 0;
    // The capacity is one byte above the stated size, so the read after the last byte returns 0
    // and ends the loop without growing the buffer. For example, a 100000-byte file gets capacity
    // 100001. A file of unknown size keeps capacity 0 and starts at 64 KiB.
    if (!error && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = st.st_size < most ? st.st_size + 1 : most + 1; // +1: sees the end
    while (!error) {
        if (size == capacity) {
            // A full buffer above the cap means more than most bytes came in (the extra byte was
            // filled), so the file is too large.
            if (capacity > most) {
                error = QX_ERR_BAD_SIZE;
                break;
            }
            // Growth doubles: 64 KiB, then 128 KiB, and so on, until the capacity passes most.
            const int64_t grown = capacity ? capacity * 2 : int64_t{1} << 16;
            void *more = std::realloc(read_, static_cast<size_t>(grown));
            if (!more) {
                error = QX_ERR_NO_MEMORY;
                break;
            }
            read_ = static_cast<uint8_t *>(more);
            capacity = grown;
        } else if (!read_) {
            // A regular file's capacity is already set, but its buffer is not yet allocated on the
            // first pass.
            read_ = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(capacity)));
            if (!read_) {
                error = QX_ERR_NO_MEMORY;
                break;
            }
        }
        const ssize_t got = ::read(fd, read_ + size, static_cast<size_t>(capacity - size));
        // An interrupted read is retried; any other read error fails the load, keeping the bytes
        // read so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = QX_ERR_LOAD_FAILED;
        else if (got == 0)
            break;
        else
            size += got;
    }
    ::close(fd);
    // Points at the read buffer even on failure, so callers must check the returned error before
    // using data and size.
    data = read_;
    return error;
}

// ---- the roads --------------------------------------------------------------

Direct decodeDirect(const void *data, int64_t count, int32_t format, int32_t flags,
                    ImageHolder *image, int32_t *error)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    // All six PNM codes share one reader; any other format is declined and goes on to FreeImage.
    switch (format) {
    case FIF_PNG: return decodePngDirect(bytes, count, flags, image, error);
    case FIF_JPEG: return decodeJpegDirect(bytes, count, flags, image, error);
    case FIF_TIFF: return decodeTiffDirect(bytes, count, flags, image, error);
    case FIF_BMP: return decodeBmpDirect(bytes, count, flags, image, error);
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: return decodePnmDirect(bytes, count, flags, image, error);
    case FIF_GIF: return decodeGifDirect(bytes, count, flags, image, error);
    case FIF_WEBP: return decodeWebpDirect(bytes, count, flags, image, error);
    default: return Direct::Declined;
    }
}

Bitmap decodeWithFreeImage(Source &source, int32_t format, int32_t flags, int32_t *error)
{
    return source.decode(format, flags, error);
}

int32_t settleFormat(Source &source, int32_t format)
{
    // -1 asks for detection from the bytes; a format given or detected that is not readable
    // becomes -1.
    if (format == -1)
        format = source.detect();
    return readable(format) ? format : -1;
}

namespace {

// The header's verdict; QX_ERR_NONE when the decode may go on.
int32_t frontCheck(const uint8_t *data, int64_t size, int32_t format, int32_t flags)
{
    HeaderFacts facts;
    // Only the verdict is used here; the facts are dropped.
    return inspectHeader(data, size, format, flags, &facts);
}

// Rows of a new image into an existing one, which takes its type and size.
bool moveInto(const QxImage *from, QxImage *to)
{
    if (!reshapeImage(to, from->imageType, from->width, from->height))
        return false;
    // The smaller pitch is copied, so neither row is overrun.
    const int64_t rowBytes = from->pitch < to->pitch ? from->pitch : to->pitch;
    for (int64_t y = 0; y < from->height; ++y)
        std::memcpy(to->data.ptr + y * to->pitch, from->data.ptr + y * from->pitch,
                    static_cast<size_t>(rowBytes));
    return true;
}

} // namespace

QxImage *frontImage(const uint8_t *data, int64_t size, int32_t format, int32_t flags, QxImage *into)
{
    // Empty input is refused before any detection.
    if (size < 1)
        return fail(QX_ERR_LOAD_FAILED, static_cast<QxImage *>(nullptr));
    Source source;
    source.openBytes(data, size);
    format = settleFormat(source, format);
    if (format < 0)
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    if (int32_t error = frontCheck(data, size, format, flags))
        return fail(error, static_cast<QxImage *>(nullptr));
    int32_t error = QX_ERR_NONE;
    ImageHolder image;
    // A direct reader's failure is final, and FreeImage is not tried; only Declined falls through
    // to it.
    switch (decodeDirect(data, size, format, flags, &image, &error)) {
    case Direct::Decoded:
        // Without a target, ownership of the new image passes to the caller; with one, its rows
        // are copied and the holder frees the new image.
        if (!into)
            return image.release();
        return moveInto(image.get(), into) ? into : nullptr;
    case Direct::Failed: return fail(error, static_cast<QxImage *>(nullptr));
    case Direct::Declined: break;
    }
    Bitmap bitmap = decodeWithFreeImage(source, format, flags, &error);
    if (!bitmap)
        return fail(error, static_cast<QxImage *>(nullptr));
    if (!into)
        return imageFromBitmap(bitmap.get(), true);
    return loadBitmapInto(bitmap.get(), into) ? into : nullptr;
}

Bitmap frontBitmap(const uint8_t *data, int64_t size, int32_t format, int32_t flags)
{
    if (size < 1)
        return fail(QX_ERR_LOAD_FAILED, Bitmap());
    Source source;
    source.openBytes(data, size);
    // No detection here: the caller's format must itself be readable, and the direct readers are
    // skipped.
    if (!readable(format))
        return fail(QX_ERR_BAD_TYPE, Bitmap());
    if (int32_t error = frontCheck(data, size, format, flags))
        return fail(error, Bitmap());
    int32_t error = QX_ERR_NONE;
    Bitmap bitmap = decodeWithFreeImage(source, format, flags, &error);
    return bitmap ? std::move(bitmap) : fail(error, Bitmap());
}

int32_t fileFormat(const FileBytes &file, bool opened, const char *fileName, const char *name)
{
    // A given name wins, even an unknown one, which gives -1.
    if (name)
        return formatFromName(name);
    int32_t format = FIF_UNKNOWN;
    // Content detection needs an opened, non-empty file; otherwise, or when detection finds
    // nothing, the extension decides.
    if (opened && file.size > 0) {
        Source source;
        source.openBytes(file.data, file.size);
        format = source.detect();
    }
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(fileName);
    return format;
}

QxImage *frontImageFile(const char *fileName, const char *name, int32_t flags, QxImage *into)
{
    FileBytes file;
    const int32_t opened = file.open(fileName);
    const int32_t format = fileFormat(file, opened == QX_ERR_NONE, fileName, name);
    // The format is judged before the open error. For example, a missing file with an unknown
    // extension reports QX_ERR_BAD_TYPE, while a missing file with a readable extension reports
    // the open error.
    if (!readable(format))
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    if (opened)
        return fail(opened, static_cast<QxImage *>(nullptr));
    return frontImage(file.data, file.size, format, flags, into);
}

} // namespace qx

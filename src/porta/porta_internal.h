// porta_internal.h - what the image file sources share: owning handles for
// FreeImage objects, the format table, the conversions between bitmaps and
// images, palette reduction and the guard at the API boundary.
#ifndef QX_PORTA_INTERNAL_H
#define QX_PORTA_INTERNAL_H

#include <qx/heapo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <FreeImage.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "front.h"
#include "qx_guard.h"
#include "qx_image.h"
#include "qx_internal.h"

namespace qx {

// ---- owning handles ---------------------------------------------------------

struct BitmapUnloader {
    void operator()(FIBITMAP *bitmap) const noexcept { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

struct MemoryCloser {
    void operator()(FIMEMORY *memory) const noexcept { FreeImage_CloseMemory(memory); }
};
using MemoryStream = std::unique_ptr<FIMEMORY, MemoryCloser>;

struct ImageDestroyer {
    void operator()(QxImage *image) const noexcept { qxDestroyImage(image); }
};
using ImageHolder = std::unique_ptr<QxImage, ImageDestroyer>;

// Exported functions run their bodies under guardedNoMemory (qx_guard.h):
// an exception that escapes FreeImage (it allocates with new) becomes
// QX_ERR_NO_MEMORY and the failure value, so none crosses the API.

// ---- formats ----------------------------------------------------------------

// Code of a format name by the format table, ignoring case; -1 when the
// name is null or not listed.
int32_t formatFromName(const char *name) noexcept;
// Code of the text after the last '.' of a file name; -1 without a dot.
int32_t formatFromExtension(const char *fileName) noexcept;
// A code FreeImage has a plugin for; only these are turned into its enum.
inline bool knownFormat(int32_t format) noexcept
{
    return format >= 0 && format < FreeImage_GetFIFCount();
}
inline FREE_IMAGE_FORMAT fif(int32_t format) noexcept
{
    return static_cast<FREE_IMAGE_FORMAT>(format);
}
inline bool readable(int32_t format) noexcept
{
    return knownFormat(format) && FreeImage_FIFSupportsReading(fif(format));
}

// Decodes count bytes (format -1: detect) on FreeImage's road alone, the
// front's checks left out.  Null with the last error set.
Bitmap decodeBytes(const void *data, int32_t count, int32_t format, int32_t flags);

// ---- the watch over a decode (watch.cpp) ----------------------------------------

// The calling thread's watch over one decode while it lives (watches nest).
// FreeImage's message hook and libtiff's error handler set damaged.
class DecodeWatch {
public:
    bool damaged = false; // a decoder reported damaged or missing data

    DecodeWatch() noexcept;
    ~DecodeWatch();
    DecodeWatch(const DecodeWatch &) = delete;
    DecodeWatch &operator=(const DecodeWatch &) = delete;
    static DecodeWatch *active() noexcept;

    // QX_ERR_LOAD_FAILED when nothing was decoded or the data was damaged,
    // else QX_ERR_NONE.
    int32_t verdict(bool decoded) const noexcept;

private:
    DecodeWatch *outer_;
};

// True when a bitmap of that size and depth fits the load limits.
bool withinLoadLimits(int64_t width, int64_t height, int64_t bitsPerPixel) noexcept;
bool bitmapWithinLoadLimits(FIBITMAP *bitmap) noexcept;
int64_t typeBitsOf(FREE_IMAGE_TYPE type, int bpp) noexcept;
// True when a decoder's message (FreeImage's, or a codec's it passes on)
// says the data was damaged or cut short rather than noting something the
// decoder could still use.
bool reportsDamage(const char *message) noexcept;
// Installed by codecs.cpp as FreeImage's message hook and libtiff's error
// handler.
void noteDecoderMessage(FREE_IMAGE_FORMAT format, const char *message);
void noteTiffError(const char *module, const char *format, va_list args);

// ---- sources (source.cpp) -----------------------------------------------------

// Encoded bytes in memory or an open file, for FreeImage's handle loaders.
// Reads count what came up short of the data; a decoder that keeps reading
// past the end is stopped (see source.cpp).
struct Source {
    const uint8_t *bytes = nullptr;
    int64_t size = 0;
    int64_t pos = 0;
    FILE *file = nullptr;
    int64_t shortReads = 0; // reads that got fewer bytes than asked
    int64_t emptyReads = 0; // reads that got none
    bool stopRunaway = false;

    Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;
    ~Source();
    bool openFile(const char *fileName);
    void openBytes(const void *data, int64_t count);
    // FreeImage's format detection from the first bytes; FIF_UNKNOWN (-1).
    int32_t detect();
    // The decoded bitmap, or null with *error set: QX_ERR_LOAD_FAILED when
    // the decoder gave nothing or the data was cut short or damaged,
    // QX_ERR_BAD_SIZE when the image is above the load limits.
    Bitmap decode(int32_t format, int32_t flags, int32_t *error);
    void rewind();

private:
    Bitmap load(int32_t format, int32_t flags, DecodeWatch &watch);
    bool ranShort(int32_t format) const noexcept;
    int64_t dataSize();
    bool targaIdCut();
};

// ---- the front (front.cpp) ------------------------------------------------------

// The bytes of a file: mapped from 256 KiB on, read below.
class FileBytes {
public:
    const uint8_t *data = nullptr;
    int64_t size = 0;

    FileBytes() = default;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes();
    // QX_ERR_NONE; QX_ERR_LOAD_FAILED when the file cannot be opened or
    // read, or is a directory; QX_ERR_BAD_SIZE past the byte limit and
    // 1 MiB; QX_ERR_NO_MEMORY.
    int32_t open(const char *fileName);

private:
    void *mapped_ = nullptr;
    uint8_t *read_ = nullptr;
};

// The format of the source's bytes (-1: detect); -1 when it is not one
// FreeImage can read.
int32_t settleFormat(Source &source, int32_t format);
// The format a file is read with: the name's code when a name is given,
// else what FreeImage detects from its bytes, else its file name's.
int32_t fileFormat(const FileBytes &file, bool opened, const char *fileName, const char *name);
// The whole load of an image from bytes (format -1: detect): the header
// checks, then a direct reader or FreeImage's road.  With into, the image is
// loaded into it (as qxLoadImageEx does) and into is answered.  Null with
// the last error set.
QxImage *frontImage(const uint8_t *data, int64_t size, int32_t format, int32_t flags,
                    QxImage *into);
// The same from a file by the format rules of fileFormat.
QxImage *frontImageFile(const char *fileName, const char *name, int32_t flags, QxImage *into);
// FreeImage's bitmap of the bytes (an image page keeps it) after the header
// checks; format must be settled.  Null with the last error set.
Bitmap frontBitmap(const uint8_t *data, int64_t size, int32_t format, int32_t flags);
// FreeImage's road: the one place a file is decoded by FreeImage's
// loaders (Source::decode).
Bitmap decodeWithFreeImage(Source &source, int32_t format, int32_t flags, int32_t *error);

// ---- direct decodes (direct*.cpp, read_*.cpp) -------------------------------------

// What a direct decode did.  Decoded: *image holds the new image.  Failed:
// *error holds the code FreeImage's path gives for the same bytes.
// Declined: the file or the flags are not ones the direct decode covers,
// nothing was made, FreeImage's path decodes them.
enum class Direct { Decoded, Failed, Declined };

// Bytes decoded straight into the rows of a new image, for the files and
// flags where the result is known to be FreeImage's decode followed by
// imageFromBitmap: the same pixels, the same load limits, and a failure
// wherever FreeImage's road fails for cut or damaged data.
Direct decodeDirect(const void *data, int64_t count, int32_t format, int32_t flags,
                    ImageHolder *image, int32_t *error);
Direct decodePngDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error);
Direct decodeJpegDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error);
// A new image for a direct decode, within the load limits as FreeImage's
// bitmap of bitsPerPixel would be; null with *error set.
QxImage *newDirectImage(int32_t type, int64_t width, int64_t height, int bitsPerPixel,
                        int32_t *error);
// The end of a direct decode: *image takes what was made when it decoded
// (a gray image turning binary as every loaded one does), else it is
// released and *error takes madeError.  Hands back how.
Direct settleDirect(Direct how, QxImage *made, int32_t madeError, ImageHolder *image,
                    int32_t *error);
Direct decodeTiffDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error);
Direct decodeBmpDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error);
Direct decodePnmDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error);
Direct decodeGifDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error);
Direct decodeWebpDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error);
// The whole load from bytes, through the front.
QxImage *loadImageBytes(const void *data, int32_t count, int32_t format, int32_t flags);

// ---- bitmap to image ----------------------------------------------------------

// The new image for a bitmap; null with the last error set.  standardOnly
// refuses bitmaps that are not FreeImage's standard bitmap type.
QxImage *imageFromBitmap(FIBITMAP *bitmap, bool standardOnly);
// Converts the bitmap into an existing image, which takes the bitmap's type
// and size.  false with the last error set.
bool loadBitmapInto(FIBITMAP *bitmap, QxImage *image);
// A gray image of two levels (or from 1-bit data) becomes binary, as every
// loaded gray image does.
void detectBinary(QxImage *image, bool oneBit);

// Makes image an ordinary image of the given type and size with pixels: a
// matching image is kept as it is (a view included), an owning one is
// retyped and resized, a view that does not match and a special type are
// refused.  false with the last error set.
bool reshapeImage(QxImage *image, int32_t type, int32_t width, int32_t height);

// ---- image to bitmap ----------------------------------------------------------

// Bitmap of the image's pixels by the saving mapping (QIT_BIN and QIT_GRAY 8
// bits, QIT_RGB 24, QIT_RGBA 32); null with the last error set.
Bitmap bitmapFromImage(const QxImage *image);
// Copies the image's rows bottom-up into a bitmap of the same size and
// matching depth; QIT_BIN becomes 0 and 255.
void copyImageToBitmap(const QxImage *image, FIBITMAP *bitmap);

// Palette (8-bit) version of a bitmap with quantizer q; the transparent
// pixels of a 32-bit bitmap are keyed with keyColor (red in the lowest
// byte) and marked transparent.  Null when FreeImage cannot make it.
Bitmap reduceToPalette(FIBITMAP *bitmap, int32_t q, uint32_t keyColor);
constexpr uint32_t kWhiteKey = 0xFFFFFFFFu;

// ---- pages --------------------------------------------------------------------

// A page record as the library allocates it: the public record first, then
// the document a locked page came from.
struct PageRecord {
    QxImagePage page;
    const QxMultiImagePage *owner;
};

QxImagePage *newPage(FIBITMAP *bitmap, int32_t inMemory, const QxMultiImagePage *owner) noexcept;
void freePage(QxImagePage *page) noexcept;
const QxMultiImagePage *pageOwner(const QxImagePage *page) noexcept;

} // namespace qx

#endif // QX_PORTA_INTERNAL_H

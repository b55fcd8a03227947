// watch.cpp - what the library learns about one decode while FreeImage runs
// it: the load limits, the decoders' own messages, and every bitmap
// FreeImage allocates.
//
// A decode is run under a DecodeWatch, the calling thread's active watch
// until it ends.  Three things report into it:
//  - FreeImage's output-message hook and libtiff's error handler: a decoder
//    that met damaged or missing data says so there, even when it goes on
//    to hand back a bitmap filled with gray or zeros;
//  - the bitmap allocation gate below, which refuses a bitmap above the
//    load limits before its pixels exist (for the formats that cannot be
//    asked for their header alone) and remembers what was allocated;
//  - the source's read counts (source.cpp).
//
// The gate.  Every decoder makes its bitmap through FreeImage's exported
// allocation functions, and FreeImage calls them through its own procedure
// linkage table, so this library, loaded ahead of FreeImage, defines the
// same names and hands each call on to FreeImage's own function found with
// dlsym(RTLD_NEXT).  Outside a watched decode the gate only passes calls on.
// Inside one it refuses a bitmap with pixels above the limits (null, as a
// failed allocation) and keeps the bitmaps made until they are unloaded:
// a decoder stopped by an exception may drop its bitmap, and the watch
// unloads what was left over when the decode gave nothing.
#include "porta_internal.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>

// FreeImage's allocation functions that its header does not declare.
extern "C" {
FIBITMAP *FreeImage_AllocateHeaderT(BOOL headerOnly, FREE_IMAGE_TYPE type, int width, int height,
                                    int bpp, unsigned redMask, unsigned greenMask,
                                    unsigned blueMask);
FIBITMAP *FreeImage_AllocateHeader(BOOL headerOnly, int width, int height, int bpp,
                                   unsigned redMask, unsigned greenMask, unsigned blueMask);
}

namespace qx {

namespace {

// Generous for inspection images: 2^28 pixels (16384 x 16384) and 4 GiB
// for one bitmap.
constexpr int64_t kDefaultMaxPixels = int64_t{1} << 28;
constexpr int64_t kDefaultMaxBytes = int64_t{1} << 32;

std::atomic<int64_t> maxPixels{kDefaultMaxPixels};
std::atomic<int64_t> maxBytes{kDefaultMaxBytes};

thread_local DecodeWatch *activeWatch = nullptr;

} // namespace

// Bits a pixel of a FreeImage bitmap type takes; FreeImage fixes them by the
// type for every type but the standard bitmap.
int64_t typeBitsOf(FREE_IMAGE_TYPE type, int bpp) noexcept
{
    switch (type) {
    case FIT_UINT16:
    case FIT_INT16: return 16;
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT: return 32;
    case FIT_DOUBLE:
    case FIT_RGBA16: return 64;
    case FIT_RGB16: return 48;
    case FIT_RGBF: return 96;
    case FIT_COMPLEX:
    case FIT_RGBAF: return 128;
    default:
        // A standard bitmap of any other depth is made with 8 bits.
        return bpp == 1 || bpp == 4 || bpp == 16 || bpp == 24 || bpp == 32 ? bpp : 8;
    }
}

bool withinLoadLimits(int64_t width, int64_t height, int64_t bitsPerPixel) noexcept
{
    // FreeImage takes a negative width or height by its size.
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (width == 0 || height == 0)
        return true; // FreeImage refuses these itself; nothing is allocated
    if (bitsPerPixel < 1)
        bitsPerPixel = 8;
    int64_t pixels, rowBits, bytes;
    if (!mulSize(width, height, &pixels) || !mulSize(width, bitsPerPixel, &rowBits) ||
        !mulSize((rowBits + 31) / 32 * 4, height, &bytes))
        return false;
    return pixels <= maxPixels.load(std::memory_order_relaxed) &&
           bytes <= maxBytes.load(std::memory_order_relaxed);
}

bool bitmapWithinLoadLimits(FIBITMAP *bitmap) noexcept
{
    return withinLoadLimits(
        FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap),
        typeBitsOf(FreeImage_GetImageType(bitmap), static_cast<int>(FreeImage_GetBPP(bitmap))));
}

DecodeWatch::DecodeWatch() noexcept : outer_(activeWatch)
{
    activeWatch = this;
}

DecodeWatch::~DecodeWatch()
{
    activeWatch = outer_;
}

DecodeWatch *DecodeWatch::active() noexcept
{
    return activeWatch;
}

void DecodeWatch::noteMade(FIBITMAP *bitmap) noexcept
{
    if (count_ < kTracked)
        made_[count_++] = bitmap;
    else
        overflowed_ = true; // not followed further: nothing past this is released
}

void DecodeWatch::noteUnloaded(FIBITMAP *bitmap) noexcept
{
    for (int i = 0; i < count_; ++i)
        if (made_[i] == bitmap) {
            made_[i] = made_[--count_];
            return;
        }
}

void DecodeWatch::releaseLeftovers() noexcept
{
    // Unloading a bitmap also unloads its thumbnail, which then leaves the
    // list through the gate; take one at a time from the end.
    if (overflowed_)
        return;
    while (count_ > 0) {
        FIBITMAP *bitmap = made_[count_ - 1];
        FreeImage_Unload(bitmap);
        if (count_ > 0 && made_[count_ - 1] == bitmap)
            --count_; // an unload the gate did not see
    }
}

void DecodeWatch::forget() noexcept
{
    count_ = 0;
}

int32_t DecodeWatch::verdict(bool decoded) const noexcept
{
    if (overBudget)
        return QX_ERR_BAD_SIZE;
    if (!decoded || damaged)
        return QX_ERR_LOAD_FAILED;
    return QX_ERR_NONE;
}

// FreeImage's plugins report notes about data they can still use with
// "Warning:" (a colour model converted, extra channels ignored); every
// other message, and the note that the image may be incomplete, says the
// data was damaged or cut short.
bool reportsDamage(const char *message) noexcept
{
    return !(message && std::strncmp(message, "Warning:", 8) == 0 &&
             !std::strstr(message, "incomplete"));
}

void noteDecoderMessage(FREE_IMAGE_FORMAT, const char *message)
{
    DecodeWatch *watch = activeWatch;
    if (watch && reportsDamage(message))
        watch->damaged = true;
}

// libtiff's errors while a decode runs.  FreeImage asks libtiff about tags
// it may not know while it reads metadata, which libtiff answers with an
// "unknown tag" error from TIFFFieldWithTag even for sound files.
void noteTiffError(const char *module, const char *, va_list)
{
    DecodeWatch *watch = activeWatch;
    if (watch && !(module && std::strcmp(module, "TIFFFieldWithTag") == 0))
        watch->damaged = true;
}

} // namespace qx

// ---- the allocation gate -------------------------------------------------------

namespace {

using qx::DecodeWatch;

template <typename F> F freeImageOwn(const char *name) noexcept
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Refuses, inside a watched decode, a bitmap with pixels above the limits,
// and one of a negative width or height: FreeImage would make it of the
// size without the sign, while the decoder goes on with the value as read
// (the DDS reader then reads rows of 4 GB into the bitmap).
bool refused(BOOL headerOnly, FREE_IMAGE_TYPE type, int width, int height, int bpp) noexcept
{
    DecodeWatch *watch = DecodeWatch::active();
    if (!watch)
        return false;
    if (width < 0 || height < 0) {
        watch->damaged = true;
        return true;
    }
    if (headerOnly || qx::withinLoadLimits(width, height, qx::typeBitsOf(type, bpp)))
        return false;
    watch->overBudget = true;
    return true;
}

FIBITMAP *made(FIBITMAP *bitmap) noexcept
{
    if (DecodeWatch *watch = DecodeWatch::active(); watch && bitmap)
        watch->noteMade(bitmap);
    return bitmap;
}

} // namespace

extern "C" {

QX_API FIBITMAP *FreeImage_AllocateHeaderT(BOOL headerOnly, FREE_IMAGE_TYPE type, int width,
                                           int height, int bpp, unsigned redMask,
                                           unsigned greenMask, unsigned blueMask)
{
    using Fn = FIBITMAP *(*)(BOOL, FREE_IMAGE_TYPE, int, int, int, unsigned, unsigned, unsigned);
    static const Fn own = freeImageOwn<Fn>("FreeImage_AllocateHeaderT");
    if (!own || refused(headerOnly, type, width, height, bpp))
        return nullptr;
    return made(own(headerOnly, type, width, height, bpp, redMask, greenMask, blueMask));
}

QX_API FIBITMAP *FreeImage_AllocateHeader(BOOL headerOnly, int width, int height, int bpp,
                                          unsigned redMask, unsigned greenMask, unsigned blueMask)
{
    using Fn = FIBITMAP *(*)(BOOL, int, int, int, unsigned, unsigned, unsigned);
    static const Fn own = freeImageOwn<Fn>("FreeImage_AllocateHeader");
    if (!own || refused(headerOnly, FIT_BITMAP, width, height, bpp))
        return nullptr;
    return made(own(headerOnly, width, height, bpp, redMask, greenMask, blueMask));
}

QX_API FIBITMAP *FreeImage_Allocate(int width, int height, int bpp, unsigned redMask,
                                    unsigned greenMask, unsigned blueMask)
{
    using Fn = FIBITMAP *(*)(int, int, int, unsigned, unsigned, unsigned);
    static const Fn own = freeImageOwn<Fn>("FreeImage_Allocate");
    if (!own || refused(FALSE, FIT_BITMAP, width, height, bpp))
        return nullptr;
    return made(own(width, height, bpp, redMask, greenMask, blueMask));
}

QX_API FIBITMAP *FreeImage_AllocateT(FREE_IMAGE_TYPE type, int width, int height, int bpp,
                                     unsigned redMask, unsigned greenMask, unsigned blueMask)
{
    using Fn = FIBITMAP *(*)(FREE_IMAGE_TYPE, int, int, int, unsigned, unsigned, unsigned);
    static const Fn own = freeImageOwn<Fn>("FreeImage_AllocateT");
    if (!own || refused(FALSE, type, width, height, bpp))
        return nullptr;
    return made(own(type, width, height, bpp, redMask, greenMask, blueMask));
}

QX_API void FreeImage_Unload(FIBITMAP *bitmap)
{
    using Fn = void (*)(FIBITMAP *);
    static const Fn own = freeImageOwn<Fn>("FreeImage_Unload");
    if (DecodeWatch *watch = DecodeWatch::active(); watch && bitmap)
        watch->noteUnloaded(bitmap);
    if (own)
        own(bitmap);
}

} // extern "C"

// ---- limits ------------------------------------------------------------------

extern "C" {

QX_API int32_t qxSetLoadLimits(int64_t maxPixelCount, int64_t maxByteCount) noexcept
{
    qx::clearError();
    if (maxPixelCount < 0 || maxByteCount < 0)
        return qx::fail(QX_ERR_BAD_ARGUMENT, 0);
    qx::maxPixels.store(maxPixelCount ? maxPixelCount : qx::kDefaultMaxPixels);
    qx::maxBytes.store(maxByteCount ? maxByteCount : qx::kDefaultMaxBytes);
    return 1;
}

QX_API void qxGetLoadLimits(int64_t *maxPixelCount, int64_t *maxByteCount) noexcept
{
    if (maxPixelCount)
        *maxPixelCount = qx::maxPixels.load();
    if (maxByteCount)
        *maxByteCount = qx::maxBytes.load();
}

} // extern "C"

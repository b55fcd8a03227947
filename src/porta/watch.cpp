// watch.cpp - what the library learns about one decode while FreeImage runs
// it: the load limits, and the decoders' own messages.
//
// A decode is run under a DecodeWatch, the calling thread's active watch
// until it ends.  FreeImage's output-message hook and libtiff's error
// handler report into it: a decoder that met damaged or missing data says
// so there, even when it goes on to hand back a bitmap filled with gray or
// zeros.  The source's read counts (source.cpp) add what the reads showed.
//
// The load limits are checked from each file's header before a decoder
// runs (vet*.cpp for the formats FreeImage's readers decode, the header
// pass in source.cpp, the library's own decoders): no FreeImage function is
// taken over, so the limits hold however FreeImage and this library are
// loaded into the process.
#include "porta_internal.h"

#include <cstring>

namespace qx {

namespace {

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

int32_t DecodeWatch::verdict(bool decoded) const noexcept
{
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

// codecs.cpp - set-up done once when the library is loaded.
//
// FreeImage's shared library registers its plugins from its own load-time
// constructor, so hosts make no start-up call.  Its TIFF plugin leaves
// libtiff's default handlers in place, which print every warning ("unknown
// tag") and error to stderr; the SDK writes nothing there, so both are
// routed here, before the host's main runs: warnings to nothing, errors,
// like FreeImage's own messages, to the watch over the decode that is
// running on the thread (watch.cpp), which turns a decoder's report of
// damaged data into a failed load.  A host that installs its own handlers
// or message hook afterwards keeps the messages but loses that part of the
// check (the read counts and load limits remain).
#include "porta_internal.h"

#include <tiffio.h>

namespace {

void ignoreTiffMessage(const char *, const char *, va_list)
{
}

__attribute__((constructor)) void setUpCodecs()
{
    // A FreeImage linked without its constructor (a static build) has no
    // plugins yet; the shared library has them all by now.
    if (FreeImage_GetFIFCount() == 0)
        FreeImage_Initialise(FALSE);
    TIFFSetWarningHandler(ignoreTiffMessage);
    TIFFSetErrorHandler(qx::noteTiffError);
    FreeImage_SetOutputMessage(qx::noteDecoderMessage);
}

} // namespace

// codecs.cpp - set-up done once when the library is loaded.
//
// FreeImage's shared library registers its plugins from its own load-time
// constructor, so hosts make no start-up call.  Its TIFF plugin leaves
// libtiff's default handlers in place, which print every warning ("unknown
// tag") and error to stderr; the SDK writes nothing there, so both are
// routed to nothing here, before the host's main runs.  A host that wants
// libtiff's messages installs its own handlers afterwards.
#include "porta_internal.h"

#include <tiffio.h>

namespace {

void ignoreTiffMessage(const char *, const char *, va_list) {}

__attribute__((constructor)) void setUpCodecs()
{
    // A FreeImage linked without its constructor (a static build) has no
    // plugins yet; the shared library has them all by now.
    if (FreeImage_GetFIFCount() == 0)
        FreeImage_Initialise(FALSE);
    TIFFSetWarningHandler(ignoreTiffMessage);
    TIFFSetErrorHandler(ignoreTiffMessage);
}

} // namespace

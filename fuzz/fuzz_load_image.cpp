// Fuzz target: encoded bytes through qxLoadImageInMemory, its Ex form and
// the memory page.  The first byte picks the format code (detection or one
// of the decoders); the rest are the file's bytes, handed over with their
// exact count, so any read beyond them is caught.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

#include "load_formats.h"

using qxfuzz::kFormats;

void check(const QxImage *img)
{
    if (!img)
        return;
    // Every row the image claims must be there to read.
    volatile uint8_t sink = 0;
    for (int32_t y = 0; y < img->height; ++y)
        sink = sink ^ img->data.ptr[static_cast<int64_t>(y) * img->pitch + img->pitch - 1];
    if (img->width < 1 || img->height < 1 || img->imageType < 1)
        std::abort();
}

} // namespace

// Load limits of 2^22 pixels and 64 MiB: any header may ask for that much,
// so a run within the memory limit never stops on a size a header claims,
// and a decode of that size, instrumented, stays well inside the time
// limit on a busy machine.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qxSetLoadLimits(int64_t{1} << 22, int64_t{1} << 26);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1u << 22))
        return 0;
    int32_t format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const uint8_t *bytes = data + 1;
    int32_t count = static_cast<int32_t>(size - 1);

    QxImage *img = qxLoadImageInMemory(bytes, count, format, 0);
    check(img);
    if (!img && qxGetLastError() == 0)
        std::abort(); // a failure always names its reason
    qxDestroyImage(img);

    if (data[0] & 0x80) {
        QxImage *into = qxCreateImage(QIT_GRAY, 3, 2);
        if (qxLoadImageInMemoryEx(into, bytes, count, format, 0))
            check(into);
        qxDestroyImage(into);
        QxImagePage *page = qxOpenImagePageInMemory(bytes, count, format, 0);
        if (page) {
            QxImage *fromPage = qxLoadFromImagePage(page);
            check(fromPage);
            qxDestroyImage(fromPage);
            qxQuantizeImagePageColor(page, 0);
            qxCloseImagePage(page);
        }
    }
    return 0;
}

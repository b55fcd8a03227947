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

#include "load_formats.h"

using qxfuzz::kFormats;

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
    qxfuzz::checkImage(img);
    if (!img && qxGetLastError() == 0)
        std::abort(); // a failure always names its reason
    qxDestroyImage(img);

    if (data[0] & 0x80) {
        QxImage *into = qxCreateImage(QIT_GRAY, 3, 2);
        if (qxLoadImageInMemoryEx(into, bytes, count, format, 0))
            qxfuzz::checkImage(into);
        qxDestroyImage(into);
        QxImagePage *page = qxOpenImagePageInMemory(bytes, count, format, 0);
        if (page) {
            QxImage *fromPage = qxLoadFromImagePage(page);
            qxfuzz::checkImage(fromPage);
            qxDestroyImage(fromPage);
            qxQuantizeImagePageColor(page, 0);
            qxCloseImagePage(page);
        }
    }
    return 0;
}

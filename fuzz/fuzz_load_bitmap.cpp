// Fuzz target: raw bitmaps through qxLoadBitmapInMemory and its Ex form.
// The input is the 40-byte info header, then the palette area (the caller
// promises as many entries as the header names, at most 256, so the area is
// always 1024 bytes here, zero-filled where the input is short), then the
// pixel bytes, handed over with their exact count.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kInfo = 40 + 1024;
    if (size < 40 || size > (1u << 22))
        return 0;
    std::vector<uint8_t> info(kInfo, 0);
    size_t paletteBytes = std::min<size_t>(size - 40, 64); // a short palette from the input
    std::memcpy(info.data(), data, 40 + paletteBytes);
    const uint8_t *pixelStart = data + 40 + paletteBytes;
    size_t pixelCount = size - 40 - paletteBytes;
    // An exact-size copy so that reading past the count is caught.
    std::vector<uint8_t> pixels(pixelStart, pixelStart + pixelCount);
    const auto *header = reinterpret_cast<const struct tagBITMAPINFO *>(info.data());

    QxImage *img = qxLoadBitmapInMemory(header, pixels.data(), static_cast<int32_t>(pixelCount));
    if (img) {
        if (img->width < 1 || img->height < 1)
            std::abort();
        qxDestroyImage(img);
    }
    QxImage *into = qxCreateImage(QIT_RGB, 2, 2);
    qxLoadBitmapInMemoryEx(into, header, pixels.data(), static_cast<int32_t>(pixelCount));
    qxDestroyImage(into);
    return 0;
}

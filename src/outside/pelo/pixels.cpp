// pixels.cpp - single pixels and value rewriting: qxGetPixel, qxSetPixel,
// qxSetPixelE1 and qxSetPixelEx.
#include <qx/pelo.h>

#include "pelo_internal.h"

#include "qx_wide.h"
#include <algorithm>

using namespace pelo;

extern "C" {

// Returns the pixel's bytes read as a little-endian integer: a 3-byte pixel holding 1, 2, 3 gives
// 0x030201. An unusable image or a point outside gives -1.
QX_API int32_t qxGetPixel(const QxImage *image, int32_t x, int32_t y) noexcept
{
    if (qx::refuse16(image))
        return 0;
    int32_t bpp = usableImage(image);
    if (bpp == 0 || !inside(image, x, y))
        return -1;
    // x is widened to 64 bits before it is scaled by bpp, so the byte offset cannot wrap.
    return static_cast<int32_t>(readPixel(rowAt(image, y) + static_cast<int64_t>(x) * bpp, bpp));
}

QX_API int32_t qxSetPixel(QxImage *image, int32_t x, int32_t y, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return 0;
    int32_t bpp = usableImage(image);
    if (bpp == 0)
        return -1;
    // A point outside is not an error here: nothing is written and 0 is returned.
    if (!inside(image, x, y))
        return 0;
    // Only the low bpp bytes of value are kept, so 0x1234 written to a 1-byte image stores 0x34.
    writePixel(rowAt(image, y) + static_cast<int64_t>(x) * bpp, bpp, static_cast<uint32_t>(value));
    return 1;
}

QX_API int32_t qxSetPixelE1(QxImage *image, const __qx_point_ *points, int32_t count, int32_t dx,
                            int32_t dy, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return 0;
    int32_t bpp = usableImage(image);
    if (bpp == 0 || (points == nullptr && count > 0))
        return -1;
    int32_t set = 0;
    for (int32_t i = 0; i < count; ++i) {
        // 64-bit sums: a shift never wraps a far point back into the image.
        int64_t x = static_cast<int64_t>(points[i].x) + dx;
        int64_t y = static_cast<int64_t>(points[i].y) + dy;
        if (!inside(image, x, y))
            continue;
        writePixel(rowAt(image, y) + x * bpp, bpp, static_cast<uint32_t>(value));
        ++set;
    }
    // The count of shifted points that landed inside; a repeated point counts each time.
    return set;
}

QX_API int32_t qxSetPixelEx(QxImage *image, int32_t level, int32_t value, int32_t above) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (usableImage(image) != 1)
        return -1;
    // Out-of-range values are clamped: 300 stores 255, and -5 stores 0.
    const uint8_t v = static_cast<uint8_t>(std::clamp(value, 0, 255));
    int64_t changed = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t *p = rowAt(image, y);
        for (int32_t x = 0; x < image->width; ++x) {
            // With above set, level 128 rewrites 129 but not 128; with above clear it rewrites 128
            // and below.
            bool hit = above ? p[x] > level : p[x] <= level;
            if (hit) {
                p[x] = v;
                ++changed;
            }
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(changed, INT32_MAX));
}

} // extern "C"

// line.cpp - qxSetLine: the pixels of a digital straight segment.
//
// The segment is computed in closed form rather than by stepping from one
// end: pixel i along the longer axis has the other coordinate
// b0 + round(i * |db| / n).  That lets the loop start and stop where the
// segment crosses the image, so ends far outside cost nothing and no
// intermediate value can overflow (the products are taken in 128 bits).
#include <qx/pelo.h>

#include "pelo_internal.h"

#include "qx_wide.h"
#include <algorithm>

using namespace pelo;

namespace {

// The range [lo, hi] of steps i in [0, n] for which a0 + s * i lies in
// [0, limit - 1]; empty when lo > hi.
void clipSteps(int64_t a0, int64_t s, int64_t n, int64_t limit, int64_t *lo, int64_t *hi)
{
    if (s > 0) {
        *lo = std::max<int64_t>(0, -a0);
        *hi = std::min<int64_t>(n, limit - 1 - a0);
    } else {
        *lo = std::max<int64_t>(0, a0 - (limit - 1));
        *hi = std::min<int64_t>(n, a0);
    }
}

} // namespace

extern "C" {

QX_API int32_t qxSetLine(QxImage *image, __qx_point_ p1, __qx_point_ p2, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return 0;
    int32_t bpp = usableImage(image);
    if (bpp == 0)
        return -1;
    const int64_t dx = static_cast<int64_t>(p2.x) - p1.x;
    const int64_t dy = static_cast<int64_t>(p2.y) - p1.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // a: the longer axis, b: the other one.
    const int64_t a0 = xMajor ? p1.x : p1.y, b0 = xMajor ? p1.y : p1.x;
    const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const int64_t n = da < 0 ? -da : da;
    const int64_t sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
    const int64_t adb = db < 0 ? -db : db;
    const int64_t aLimit = xMajor ? image->width : image->height;
    const int64_t bLimit = xMajor ? image->height : image->width;

    int64_t lo, hi;
    clipSteps(a0, sa, n, aLimit, &lo, &hi);
    int32_t set = 0;
    for (int64_t i = lo; i <= hi; ++i) {
        int64_t off = 0;
        if (n > 0)
            off = static_cast<int64_t>((static_cast<__int128>(2) * i * adb + n) /
                                       (static_cast<__int128>(2) * n));
        const int64_t a = a0 + sa * i, b = b0 + sb * off;
        if (b < 0 || b >= bLimit)
            continue;
        const int64_t x = xMajor ? a : b, y = xMajor ? b : a;
        writePixel(rowAt(image, y) + x * bpp, bpp, static_cast<uint32_t>(value));
        ++set;
    }
    return set;
}

} // extern "C"

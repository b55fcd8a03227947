// copy.cpp - qxCopyPixels: a block copy between two images of one type.
#include <qx/pelo.h>

#include "pelo_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cstring>

using namespace pelo;

namespace {

// One axis of the block: the requested extent is clipped to both images,
// the start moved by the same amount on both sides.  false when empty.
bool clipAxis(int64_t s, int64_t want, int64_t sLimit, int64_t d, int64_t dWant, int64_t dLimit,
              int64_t *sOut, int64_t *dOut, int64_t *len)
{
    int64_t n = std::min(want < 0 ? sLimit - s : want, dWant < 0 ? dLimit - d : dWant);
    int64_t cut = std::max<int64_t>({0, -s, -d});
    s += cut;
    d += cut;
    n -= cut;
    n = std::min({n, sLimit - s, dLimit - d});
    *sOut = s;
    *dOut = d;
    *len = n;
    return n > 0;
}

} // namespace

extern "C" {

QX_API int32_t qxCopyPixels(const QxImage *src, int32_t x, int32_t y, int32_t width, int32_t height,
                            QxImage *dst, int32_t dx, int32_t dy, int32_t dwidth,
                            int32_t dheight) noexcept
{
    if (qx::refuse16(src, dst))
        return 0;
    int32_t bpp = usableImage(src);
    if (bpp == 0 || usableImage(dst) != bpp || src->imageType != dst->imageType)
        return -1;
    int64_t sx, sy, tx, ty, w, h;
    if (!clipAxis(x, width, src->width, dx, dwidth, dst->width, &sx, &tx, &w) ||
        !clipAxis(y, height, src->height, dy, dheight, dst->height, &sy, &ty, &h))
        return 0;
    const size_t bytes = static_cast<size_t>(w * bpp);
    // Rows go bottom-up when the destination lies below the source in the
    // same block, so an overlapping copy never reads a row it already wrote.
    const bool upwards =
        reinterpret_cast<uintptr_t>(rowAt(dst, ty)) > reinterpret_cast<uintptr_t>(rowAt(src, sy));
    for (int64_t i = 0; i < h; ++i) {
        int64_t r = upwards ? h - 1 - i : i;
        std::memmove(rowAt(dst, ty + r) + tx * bpp, rowAt(src, sy + r) + sx * bpp, bytes);
    }
    return 1;
}

} // extern "C"

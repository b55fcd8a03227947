// merge.cpp - combining masks byte by byte, toggling, setting and measuring.
#include "veil_internal.h"

#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

// One merge operation over n bytes.  Each case is a branch-free loop so the
// compiler can vectorise it; equalOne chooses what counts as a set
// destination byte for op 18 (equal to 1, or any non-zero value).
void mergeRun(uint8_t *d, const uint8_t *s, int64_t n, int32_t op, bool equalOne)
{
    switch (op) {
    case 17:
        for (int64_t i = 0; i < n; ++i)
            d[i] = s[i] ? 0 : d[i];
        break;
    case 18:
        if (equalOne) {
            for (int64_t i = 0; i < n; ++i)
                d[i] = d[i] == 1 ? 0 : (s[i] ? 1 : d[i]);
        } else {
            for (int64_t i = 0; i < n; ++i)
                d[i] = d[i] ? 0 : (s[i] ? 1 : 0);
        }
        break;
    case 19:
        for (int64_t i = 0; i < n; ++i)
            d[i] = (d[i] != 0) & (s[i] != 0);
        break;
    case 20:
        for (int64_t i = 0; i < n; ++i)
            d[i] = s[i] ? 1 : d[i];
        break;
    case 21:
        for (int64_t i = 0; i < n; ++i)
            d[i] ^= s[i];
        break;
    case 22: std::memmove(d, s, static_cast<size_t>(n)); break;
    default: break;
    }
}

bool isMergeOp(int32_t op)
{
    return op >= 17 && op <= 22;
}

bool hasBlock(const QxMask *m)
{
    return m && m->data.ptr && m->size > 0;
}

} // namespace

extern "C" {

QX_API void qmkMerge(QxMask *dest, const QxMask *src, int32_t op) noexcept
{
    if (!maskUsable(dest) || !maskUsable(src) || !isMergeOp(op) || dest->width != src->width ||
        dest->height != src->height)
        return;
    if (dest->pitch == src->pitch && dest->size == src->size) {
        mergeRun(dest->data.ptr, src->data.ptr, dest->size, op, true); // padding too
        return;
    }
    // Blocks of different layouts (a view over unpadded rows): row by row.
    for (int64_t y = 0; y < dest->height; ++y)
        mergeRun(rowAt(dest, y), rowAt(src, y), dest->width, op, true);
}

QX_API void qmkMergeEx(QxMask *dest, const QxMask *src, int32_t destX, int32_t destY, int32_t srcX,
                       int32_t srcY, int32_t op) noexcept
{
    if (!maskUsable(dest) || !maskUsable(src) || !isMergeOp(op))
        return;
    // Source column c lands on destination column c + shiftX; keep the
    // columns at or after srcX (and 0) whose landing column is inside dest.
    const int64_t shiftX = static_cast<int64_t>(destX) - srcX;
    const int64_t shiftY = static_cast<int64_t>(destY) - srcY;
    const int64_t x0 = std::max<int64_t>({srcX, 0, -shiftX});
    const int64_t x1 = std::min<int64_t>(src->width, dest->width - shiftX);
    const int64_t y0 = std::max<int64_t>({srcY, 0, -shiftY});
    const int64_t y1 = std::min<int64_t>(src->height, dest->height - shiftY);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int64_t y = y0; y < y1; ++y)
        mergeRun(rowAt(dest, y + shiftY) + x0 + shiftX, rowAt(src, y) + x0, x1 - x0, op, false);
}

QX_API void qmkToggle(QxMask *mask) noexcept
{
    if (!hasBlock(mask))
        return;
    uint8_t *d = mask->data.ptr;
    for (int64_t i = 0; i < mask->size; ++i)
        d[i] = d[i] == 0;
}

QX_API void qmkSetZero(QxMask *mask) noexcept
{
    if (hasBlock(mask))
        std::memset(mask->data.ptr, 0, static_cast<size_t>(mask->size));
}

QX_API void qmkSetOne(QxMask *mask) noexcept
{
    if (hasBlock(mask))
        std::memset(mask->data.ptr, 1, static_cast<size_t>(mask->size));
}

QX_API int64_t qmkGetArea(const QxMask *mask) noexcept
{
    if (!maskUsable(mask))
        return 0;
    int64_t area = 0;
    for (int64_t y = 0; y < mask->height; ++y) {
        const uint8_t *row = rowAt(mask, y);
        for (int64_t x = 0; x < mask->width; ++x)
            area += row[x] != 0;
    }
    return area;
}

QX_API int32_t qmkIsEmpty(const QxMask *mask) noexcept
{
    return qmkGetArea(mask) == 0;
}

} // extern "C"

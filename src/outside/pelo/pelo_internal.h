// pelo_internal.h - the image checks and row access shared by the pixel
// operations; never installed.
#ifndef QX_PELO_INTERNAL_H
#define QX_PELO_INTERNAL_H

#include <qx/qxtypes.h>

#include "qx_image.h"

#include <cstdint>

namespace pelo {

// An image these operations may touch: an ordinary type with pixels in
// memory whose rows, as the record describes them, lie within its block.
// Returns its bytes per pixel, 0 when the image is not usable.
inline int32_t usableImage(const QxImage *img) noexcept
{
    return qx::usableOrdinaryBytes(img);
}

using qx::rowAt;

inline bool inside(const QxImage *img, int64_t x, int64_t y) noexcept
{
    return x >= 0 && y >= 0 && x < img->width && y < img->height;
}

// Reads and writes one pixel as the little-endian integer of its bytes.
inline uint32_t readPixel(const uint8_t *p, int32_t bpp) noexcept
{
    uint32_t v = 0;
    for (int32_t i = 0; i < bpp; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

inline void writePixel(uint8_t *p, int32_t bpp, uint32_t v) noexcept
{
    for (int32_t i = 0; i < bpp; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace pelo

#endif // QX_PELO_INTERNAL_H

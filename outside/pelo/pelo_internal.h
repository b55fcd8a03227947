// pelo_internal.h - the image checks and row access shared by the pixel
// operations; never installed.
#ifndef QX_PELO_INTERNAL_H
#define QX_PELO_INTERNAL_H

#include <qx/qxtypes.h>

#include <cstdint>

namespace pelo {

// Bytes per pixel of the ordinary image types; 0 for any other type.
inline int32_t pixelBytes(int32_t imageType) noexcept
{
    switch (imageType) {
    case QIT_BIN:
    case QIT_GRAY:
        return 1;
    case QIT_RGB:
        return 3;
    case QIT_RGBA:
        return 4;
    default:
        return 0;
    }
}

// An image these operations may touch: an ordinary type with pixels in
// memory whose rows, as the record describes them, lie within its block.
// Returns its bytes per pixel, 0 when the image is not usable.
inline int32_t usableImage(const QxImage *img) noexcept
{
    if (img == nullptr || img->data.ptr == nullptr || img->width < 1 || img->height < 1)
        return 0;
    int32_t bpp = pixelBytes(img->imageType);
    if (bpp == 0)
        return 0;
    int64_t rowBytes = static_cast<int64_t>(img->width) * bpp;
    if (img->pitch < rowBytes)
        return 0;
    if (img->size > 0 && (img->height - 1) * static_cast<int64_t>(img->pitch) + rowBytes > img->size)
        return 0;
    return bpp;
}

inline uint8_t *row(QxImage *img, int64_t y) noexcept
{
    return img->data.ptr + y * img->pitch;
}

inline const uint8_t *row(const QxImage *img, int64_t y) noexcept
{
    return img->data.ptr + y * img->pitch;
}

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

// qx_image.h - checks on image records shared by every library that reads
// or writes pixels; never installed.
#ifndef QX_INTERNAL_IMAGE_H
#define QX_INTERNAL_IMAGE_H

#include <qx/qxtypes.h>

#include <cstdint>

namespace qx {

// Bytes per pixel of the ordinary image types; 0 for every other code.
inline int32_t ordinaryPixelBytes(int32_t type) noexcept
{
    switch (type) {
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

// True when the image has pixels and its block holds height rows of width
// pixels of bpp bytes at its pitch, so no row access can leave the block.
inline bool rowsFit(const QxImage *img, int32_t bpp) noexcept
{
    if (!img || !img->data.ptr || img->width < 1 || img->height < 1 || bpp < 1)
        return false;
    int64_t rowBytes = static_cast<int64_t>(img->width) * bpp;
    if (img->pitch < rowBytes)
        return false;
    return static_cast<int64_t>(img->height - 1) * img->pitch + rowBytes <= img->size;
}

// Bytes per pixel of an ordinary image whose rows fit its block; 0 for any
// other image.
inline int32_t usableOrdinaryBytes(const QxImage *img) noexcept
{
    int32_t bpp = img ? ordinaryPixelBytes(img->imageType) : 0;
    return bpp != 0 && rowsFit(img, bpp) ? bpp : 0;
}

// True for an owning image whose pixels, if any, are a pool block at
// data.ptr rather than a matrix-heap block at pHeap: unpadded, external
// and float images.  Padded ordinary images always live in the matrix heap.
inline bool poolLayout(const QxImage *img) noexcept
{
    if (img->objKind != QX_KIND_IMAGE || img->bVirtual || img->pHeap)
        return false;
    return !(ordinaryPixelBytes(img->imageType) != 0 && img->alignBytes == 4);
}

} // namespace qx

#endif // QX_INTERNAL_IMAGE_H

// qx_image.h - the image record rules every library that reads, writes or
// frees pixels shares:
//
//   ordinaryPixelBytes(type)   bytes per pixel of QIT_BIN/GRAY/RGB/RGBA
//   usableOrdinaryBytes(img)   the same, for an image whose rows fit its block
//   poolLayout(img)            where an owning image's pixels live
//   releasePixels(rec)         gives them back by that rule
//
// Where pixels live: padded ordinary images (alignBytes 4) hold a matrix-heap
// block at pHeap, released with qxFreeMatrixHeap; unpadded, external and
// float images hold a plain pool block at data.ptr with pHeap null, released
// with qxFree.  Views (bVirtual) own nothing.  releasePixels calls the
// matrix library (tablo): only libraries linking it may use it.
// Never installed.
#ifndef QX_INTERNAL_IMAGE_H
#define QX_INTERNAL_IMAGE_H

#include <qx/heapo.h>
#include <qx/qxtypes.h>
#include <qx/tablo.h>

#include "qx_rows.h"

#include <cstdint>

namespace qx {

// Bytes per pixel of the ordinary image types; 0 for every other code.
inline int32_t ordinaryPixelBytes(int32_t type) noexcept
{
    switch (type) {
    case QIT_BIN:
    case QIT_GRAY: return 1;
    case QIT_RGB: return 3;
    case QIT_RGBA: return 4;
    default: return 0;
    }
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

// The same for any record with the matrix fields: a matrix record is never
// pool laid out (the image fields are read only for an image record).
inline bool poolLayout(const QxMatrix *m) noexcept
{
    return m->objKind == QX_KIND_IMAGE && poolLayout(reinterpret_cast<const QxImage *>(m));
}

// Gives back the pixel block an owning matrix or image record holds, by the
// rule above, and leaves data.ptr and pHeap null.  A view's block is only
// forgotten.
inline void releasePixels(QxMatrix *m) noexcept
{
    if (!m->bVirtual) {
        if (m->pHeap)
            qxFreeMatrixHeap(m);
        else if (m->data.ptr && poolLayout(m))
            qxFree(m->data.ptr);
    }
    m->pHeap = nullptr;
    m->data.ptr = nullptr;
}

inline void releasePixels(QxImage *img) noexcept
{
    releasePixels(reinterpret_cast<QxMatrix *>(img));
}

} // namespace qx

#endif // QX_INTERNAL_IMAGE_H

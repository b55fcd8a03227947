// pixo_internal.h - image type tables and the describe / release helpers
// shared by the image sources (and by the conversions built on them).
#ifndef QX_PIXO_INTERNAL_H
#define QX_PIXO_INTERNAL_H

#include <qx/heapo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include "qx_image.h"
#include "qx_internal.h"

namespace qx {

inline bool isOrdinaryType(int32_t type) noexcept
{
    return type == QIT_BIN || type == QIT_GRAY || type == QIT_RGB || type == QIT_RGBA;
}

// The types with a plain row layout that the image functions create, copy,
// view and resize: the ordinary four and 16-bit gray.
inline bool isPlainType(int32_t type) noexcept
{
    return isOrdinaryType(type) || type == QIT_GRAY16;
}

inline bool isFloatType(int32_t type) noexcept
{
    return type == QIT_HSV || type == QIT_YUV || type == QIT_YCBCR;
}

// Bytes per pixel of the ordinary types; -1 for every other code.
inline int32_t ordinaryBytes(int32_t type) noexcept
{
    int32_t bytes = ordinaryPixelBytes(type);
    return bytes != 0 ? bytes : -1;
}

// Bytes per pixel of the plain types; -1 for every other code.
inline int32_t plainBytes(int32_t type) noexcept
{
    return type == QIT_GRAY16 ? 2 : ordinaryBytes(type);
}

inline int32_t imageDataType(int32_t type) noexcept
{
    switch (type) {
    case QIT_BIN:
    case QIT_GRAY: return QX_8UC1;
    case QIT_RGB: return QX_8UC3;
    case QIT_RGBA: return QX_8UC4;
    case QIT_GRAY16: return QX_16UC1;
    case QIT_YUV:
    case QIT_YCBCR: return QX_32FC3;
    default: return -1;
    }
}

// Pitch of a row by the layout rules, in 64 bits; 0 or less when the type
// has no such layout.  extPitch is used for QIT_EXT only.
int64_t imagePitch(int32_t type, int32_t width, uint32_t align, int32_t extPitch) noexcept;

// Fills every field of the record for the given layout, without touching
// memory: data.ptr and pHeap null.  Returns QX_ERR_NONE, QX_ERR_BAD_SIZE for
// a byte count that does not fit, or QX_ERR_BAD_TYPE for a type without a
// layout.  The record is written only on success.
int32_t describeImage(QxImage *img, int32_t type, int32_t width, int32_t height, uint32_t align,
                      int32_t bVirtual, int32_t extPitch = 0) noexcept;

// Allocates size bytes of pixels for an owning image: from the matrix heap
// for padded ordinary images, from the pool otherwise.  false on failure.
bool allocatePixels(QxImage *img) noexcept;

inline QxMatrix *asMatrix(QxImage *img) noexcept
{
    return reinterpret_cast<QxMatrix *>(img);
}
inline const QxMatrix *asMatrix(const QxImage *img) noexcept
{
    return reinterpret_cast<const QxMatrix *>(img);
}

} // namespace qx

#endif // QX_PIXO_INTERNAL_H

// tablo_internal.h - shape arithmetic shared by the matrix sources.
#ifndef QX_TABLO_INTERNAL_H
#define QX_TABLO_INTERNAL_H

#include <qx/heapo.h>
#include <qx/tablo.h>

#include "qx_image.h"
#include "qx_internal.h"

namespace qx {

inline int32_t elemSize(int32_t dataType) noexcept
{
    return elemBytesOf(dataType);
}

// Row length of width elements rounded up to 4 bytes, computed in 64 bits;
// 0 or less means "no usable row" (bad width), above kMaxRowBytes "too big".
inline int64_t paddedRow(int32_t dataType, int32_t width) noexcept
{
    int64_t bytes = static_cast<int64_t>(width) * elemSize(dataType);
    return (bytes + 3) & ~int64_t{3};
}

inline int64_t rowBytes(const QxMatrix *m) noexcept
{
    return static_cast<int64_t>(m->width) * elemSize(m->dataType);
}

// True when m has elements and its block holds height rows of width
// elements at its pitch.  An image record cast to a matrix may carry a type
// whose element size does not match its rows (QIT_EXT and QIT_HSV images
// have type -1), and a view may be described with a pitch below its row;
// such a record is not walked row by row.
inline bool rowsInside(const QxMatrix *m) noexcept
{
    return rowsFit(m, elemSize(m ? m->dataType : 0));
}

} // namespace qx

#endif // QX_TABLO_INTERNAL_H

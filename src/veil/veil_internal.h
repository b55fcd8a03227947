// veil_internal.h - mask record helpers shared by the mask sources.
#ifndef QX_VEIL_INTERNAL_H
#define QX_VEIL_INTERNAL_H

#include <qx/heapo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>
#include <qx/veil.h>

#include "qx_internal.h"
#include "qx_rows.h"

#include <cstdint>

namespace qx {

inline QxMatrix *asMatrix(QxMask *m) noexcept
{
    return reinterpret_cast<QxMatrix *>(m);
}

inline __qx_point_ centreOf(int32_t width, int32_t height) noexcept
{
    return {width / 2, height / 2};
}

// True when the mask has bytes and its block holds height rows of width
// bytes at its pitch; every operation checks this before touching a byte.
inline bool maskUsable(const QxMask *m) noexcept
{
    return rowsFit(reinterpret_cast<const QxMatrix *>(m), 1);
}

// An owning mask of width x height (at least 1 x 1) with padded rows and an
// uninitialised block; referPos at the centre, grayLevels 0.  Null with the
// last error set (QX_ERR_BAD_SIZE, QX_ERR_NO_MEMORY).
QxMask *newOwningMask(int32_t width, int32_t height) noexcept;

// Gives an owning mask a new uninitialised block of width x height with
// padded rows (the old block is kept when the byte size is the same) and
// puts referPos at the centre.  QX_ERR_NONE or the error, mask unchanged.
int32_t reblockMask(QxMask *m, int32_t width, int32_t height) noexcept;

} // namespace qx

#endif // QX_VEIL_INTERNAL_H

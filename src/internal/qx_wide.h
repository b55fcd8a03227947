// qx_wide.h - the refusal of 16-bit gray images by the functions written
// for 8-bit pixels: they answer their failure value with QX_ERR_BAD_TYPE as
// the calling thread's last error rather than read two-byte pixels as one
// byte each.  Never installed.
#ifndef QX_INTERNAL_WIDE_H
#define QX_INTERNAL_WIDE_H

#include <qx/envo.h>
#include <qx/qxtypes.h>

namespace qx {

// True, with QX_ERR_BAD_TYPE set, when any of the images is 16-bit gray.
template <class... Images> inline bool refuse16(const Images *...images) noexcept
{
    const bool wide = ((images && images->imageType == QIT_GRAY16) || ...);
    if (wide)
        qxeSetLastError(QX_ERR_BAD_TYPE);
    return wide;
}

} // namespace qx

#endif // QX_INTERNAL_WIDE_H

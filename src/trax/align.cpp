// align.cpp - the alignment fields of a cut: offsets, rotation and the bits
// that enable them.  None of these rebuilds the map.
#include "trax_internal.h"

extern "C" {

// Mask bit 1 sets offset x, bit 2 sets offset y, and bit 4 sets the angle and the centre together;
// other bits are ignored. For example, mask 3 changes only the offset and leaves the angle and
// centre as they were.
QX_API void qctAlign(QxCut *cut, float offsetX, float offsetY, float centerX, float centerY,
                     float angle, int32_t mask) noexcept
{
    // After the precondition, the explicit check still makes a null cut do nothing.
    QX_PRECONDITION(cut);
    if (!cut)
        return;
    if (mask & 1)
        cut->alignOffset.x = offsetX;
    if (mask & 2)
        cut->alignOffset.y = offsetY;
    if (mask & 4) {
        cut->alignAngle = angle;
        cut->alignCenter = {centerX, centerY};
    }
}

QX_API void qctSetAlignAngle(QxCut *cut, float angle) noexcept
{
    QX_PRECONDITION(cut);
    if (cut)
        cut->alignAngle = angle;
}

QX_API float qctGetAlignAngle(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    // A null cut reads as angle 0.
    return cut ? cut->alignAngle : 0.0f;
}

QX_API void qctSetAlignCenter(QxCut *cut, float x, float y) noexcept
{
    QX_PRECONDITION(cut);
    if (cut)
        cut->alignCenter = {x, y};
}

QX_API __qx_point_f_ qctGetAlignCenter(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    // A null cut reads as (0, 0).
    return cut ? cut->alignCenter : __qx_point_f_{0, 0};
}

QX_API void qctSetAlignOffset(QxCut *cut, float x, float y) noexcept
{
    QX_PRECONDITION(cut);
    if (cut)
        cut->alignOffset = {x, y};
}

QX_API __qx_point_f_ qctGetAlignOffset(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    return cut ? cut->alignOffset : __qx_point_f_{0, 0};
}

QX_API void qctSetAlignType(QxCut *cut, int32_t type) noexcept
{
    QX_PRECONDITION(cut);
    // The type is stored as given, with no range check.
    if (cut)
        cut->alignType = type;
}

QX_API int32_t qctGetAlignType(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    // A null cut reads as type -1.
    return cut ? cut->alignType : -1;
}

} // extern "C"

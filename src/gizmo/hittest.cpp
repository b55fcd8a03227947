// hittest.cpp - where a control's handles lie on the display, what lies
// under a display point, which cursor fits, and the selection tests that
// derived controls use for their own shapes.
#include "gizmo_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace qx::gizmo;

namespace {

using qx::clampI;

// A rectangle nothing lies inside.
constexpr __qx_rect kNowhere = {0, 0, -1, -1};

// Anything other than the four cursor ids SetCursor picks becomes the arrow.
int32_t cursorShapeOf(int idc) noexcept
{
    switch (idc) {
    case IDC_CROSS: return QXW_CURSOR_CROSS;
    case IDC_SIZEWE: return QXW_CURSOR_SIZEWE;
    case IDC_SIZEALL: return QXW_CURSOR_SIZEALL;
    case IDC_HAND: return QXW_CURSOR_HAND;
    default: return QXW_CURSOR_ARROW;
    }
}

} // namespace

// The angle is in degrees, and the sums are done in 64 bits and then clamped. Centre (100,100),
// length 22, angle 90: the cosine term truncates to 0 and the sine term to 22, giving (100,122).
__qx_point_ CUCObj::GetRotaterEndpos(__qx_point_ centre, int length, double angle) noexcept
{
    const double a = angle * M_PI / 180.0;
    return {clampI(int64_t{centre.x} + truncI(std::cos(a) * length)),
            clampI(int64_t{centre.y} + truncI(std::sin(a) * length))};
}

// The rectangle is centred on p, and an odd size puts the extra pixel on the right and bottom.
// Size 6 at (10,10) gives {7,7,13,13}; size 5 gives {8,8,13,13}.
__qx_rect CUCObj::GetHotRect(_qx_size_ &size, __qx_point_ &p, TRACK_TYPE) noexcept
{
    const int64_t w = size.width, h = size.height;
    return {clampI(p.x - w / 2), clampI(p.y - h / 2), clampI(p.x + w - w / 2),
            clampI(p.y + h - h / 2)};
}

// The corners go top-left, top-right, bottom-right, bottom-left in control coordinates. They are
// turned about the middle of the diagonal, and extender indices 0 to 3 follow this order.
void CUCObj::GetTurnedCorners(__qx_point_ out[4]) const noexcept
{
    const __qx_rect &r = m_rcCtrl;
    out[0] = {r.left, r.top};
    out[1] = {r.right, r.top};
    out[2] = {r.right, r.bottom};
    out[3] = {r.left, r.bottom};
    if (m_dAngle != 0) {
        const __qx_point_ c = qxDeriveMidPoint(out[0], out[2]);
        qxRotateVertex(out, 4, c.x, c.y, static_cast<float>(m_dAngle));
    }
}

__qx_rect CUCObj::GetDisplayRect(CDelegate *pDelegate) noexcept
{
    return qxgConvertRectToDisplayEx(contextOf(pDelegate), m_nLayer, m_rcCtrl);
}

__qx_rect CUCObj::GetExtenderRect(CDelegate *pDelegate, int handle, _qx_size_ size) noexcept
{
    QX_PRECONDITION(handle >= 0 && handle < 4);
    if (handle < 0 || handle >= 4)
        return kNowhere;
    __qx_point_ corners[4];
    GetTurnedCorners(corners);
    // The corner is turned first and converted to the display after, so each handle follows its
    // rotated corner.
    __qx_point_ p = qxgConvertPointToDisplayEx(contextOf(pDelegate), m_nLayer, corners[handle]);
    return GetHotRect(size, p, TRACK_EXTENDER);
}

__qx_rect CUCObj::GetGrabberRect(CDelegate *pDelegate, _qx_size_ size) noexcept
{
    const __qx_point_ c = qxGetRectCenter(m_rcCtrl);
    __qx_point_ p = qxgConvertPointToDisplayEx(contextOf(pDelegate), m_nLayer, c);
    return GetHotRect(size, p, TRACK_GRABBER);
}

__qx_rect CUCObj::GetRotaterRect(CDelegate *pDelegate, __qx_point_ &centre, double angle,
                                 _qx_size_ size) noexcept
{
    // Without a delegate, the delegate's own default length of 22 is used.
    const int length = pDelegate ? pDelegate->m_nRotaterLength : 22;
    __qx_point_ p = GetRotaterEndpos(centre, length, angle);
    return GetHotRect(size, p, TRACK_ROTATER);
}

// Returns an extender index 0 to 3, HIT_ROTATER, HIT_BODY or HIT_NONE. Corner handles are tested
// first, so they win over the body they overlap.
int CUCObj::HitTest(CDelegate *pDelegate, __qx_point_ p) noexcept
{
    if (!IsVisible() || !contextOf(pDelegate))
        return HIT_NONE;
    // This extender-sized square is also used for the rotater test below, not the grabber size.
    _qx_size_ handle = {pDelegate->m_nExtenderSize, pDelegate->m_nExtenderSize};
    const int count = GetExtenderCount();
    // At most four handles are tested, whatever GetExtenderCount reports.
    for (int i = 0; i < count && i < 4; ++i)
        if (qxIsPointInsideRect(GetExtenderRect(pDelegate, i, handle), p, 0))
            return i;
    const __qx_rect shown = GetDisplayRect(pDelegate);
    __qx_point_ centre = qxGetRectCenter(shown);
    if (!IsRotatable())
        return qxIsPointInsideRect(shown, p, 0) ? HIT_BODY : HIT_NONE;
    // The rotation handle sits m_nRotaterLength (22 px) from the centre, so
    // on any control larger than that it lies inside the body: tested after
    // the body it could never be grabbed.  Handles come first, then the body.
    if (qxIsPointInsideRect(GetRotaterRect(pDelegate, centre, m_dAngle, handle), p, 0))
        return HIT_ROTATER;
    // Unlike GetTurnedCorners, this polygon is the display rectangle, turned about its display
    // centre.
    __qx_point_ poly[4] = {{shown.left, shown.top},
                           {shown.right, shown.top},
                           {shown.right, shown.bottom},
                           {shown.left, shown.bottom}};
    if (m_dAngle != 0)
        qxRotateVertex(poly, 4, centre.x, centre.y, static_cast<float>(m_dAngle));
    return IsPointInPolygon(p.x, p.y, poly, 4) ? HIT_BODY : HIT_NONE;
}

int CUCObj::CheckHit(CDelegate *pDelegate, __qx_point_ p) noexcept
{
    return HitTest(pDelegate, p);
}

int CUCObj::IsPointInside_(__qx_point_ &p) noexcept
{
    if (m_dAngle == 0)
        return qxIsPointInsideRect(m_rcCtrl, p, 0);
    __qx_point_ corners[4];
    GetTurnedCorners(corners);
    return IsPointInPolygon(p.x, p.y, corners, 4);
}

int CUCObj::SetCursor(HWND hwnd, int, unsigned hit) noexcept
{
    if (IsLocked() || !IsSelected() || !hwnd)
        return 0;
    const int code = static_cast<int>(hit);
    int idc;
    // A non-negative code is an extender index and gets the horizontal sizing cursor. A body hit
    // on types 5000 to 10000 gets no cursor, and the call returns 0.
    if (code >= 0)
        idc = IDC_SIZEWE;
    else if (code == HIT_GRABBER)
        idc = IDC_SIZEALL;
    else if (code == HIT_ROTATER)
        idc = IDC_CROSS;
    else if (code == HIT_BODY && !(m_objType >= 5000 && m_objType <= 10000))
        idc = IDC_SIZEALL;
    else
        return 0;
    qxwSetCursorShape(hwnd, cursorShapeOf(idc));
    return 1;
}

/* ---- selection tests ---- */

int CUCObj::IsLineSelected(__qx_point_ a, __qx_point_ b, __qx_point_ p) noexcept
{
    // The segment's bounding box, padded by 5 px, rejects far points cheaply. Then the distance to
    // the line through a and b must be under 5. For a(0,0), b(10,0): p(5,4) gives 40/10 = 4 and is
    // a hit; p(5,5) gives 5 and is not. When a equals b, the distance to a is used.
    const int64_t l = std::min(a.x, b.x) - 5LL, r = std::max(a.x, b.x) + 5LL;
    const int64_t t = std::min(a.y, b.y) - 5LL, btm = std::max(a.y, b.y) + 5LL;
    if (p.x < l || p.x > r || p.y < t || p.y > btm)
        return 0;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double dist = len > 0 ? std::fabs(dx * py - dy * px) / len : std::hypot(px, py);
    return dist < 5 ? 1 : 0;
}

int CUCObj::IsLineSelected_(__qx_line_ line, __qx_point_ p) noexcept
{
    return IsLineSelected(line.start, line.end, p);
}

int CUCObj::IsPolylineSelected(const __qx_point_ *points, int n, int closed, __qx_point_ p) noexcept
{
    // Fewer than two points never select.
    if (!points || n <= 1)
        return 0;
    for (int i = 0; i + 1 < n; ++i)
        if (IsLineSelected(points[i], points[i + 1], p))
            return 1;
    // A closed polyline adds the edge from the last point back to the first.
    return closed && IsLineSelected(points[n - 1], points[0], p) ? 1 : 0;
}

// Crossings of the ray from (x, y) towards +x with edges that are not
// horizontal, each edge taking its lower end and not its upper one.
int CUCObj::IsPointInPolygon(int x, int y, const __qx_point_ *points, int n) noexcept
{
    if (!points || n < 3)
        return 0;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const __qx_point_ &a = points[i], &b = points[j];
        // Skipping horizontal edges also keeps the division below from dividing by zero.
        if (a.y == b.y)
            continue;
        // The half-open range [min, max) makes a vertex shared by two edges count once. For the
        // square (0,0)-(10,10), the point (5,5) crosses only the edge at x = 10, so it is inside.
        if (y < std::min(a.y, b.y) || y >= std::max(a.y, b.y))
            continue;
        const double cross = a.x + (double(y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (x < cross)
            inside = !inside;
    }
    return inside ? 1 : 0;
}

int CUCObj::IsCircleSelected_(__qx_point_ centre, int r, __qx_point_ p) noexcept
{
    const double d = std::hypot(double(p.x) - centre.x, double(p.y) - centre.y);
    // Only the ring is selected, not the interior. For r = 10, a point 12.9 px away truncates to
    // 12 and hits (difference 2); one 13 px away misses (difference 3).
    return std::llabs(int64_t{r} - truncI(d)) < 3 ? 1 : 0;
}

int CUCObj::IsArcSelected_(__qx_point_ centre, int r, double start, double end,
                           __qx_point_ p) noexcept
{
    if (!IsCircleSelected_(centre, r, p))
        return 0;
    const double a = qxGetNormalAngleE1(double(p.y) - centre.y, double(p.x) - centre.x, 1);
    // When start is not below end, the range is taken to wrap. With start equal to end, every
    // angle on the ring passes.
    if (start < end)
        return a >= start && a <= end ? 1 : 0;
    return a >= start || a <= end ? 1 : 0; // the range wraps through 0
}

int CUCObj::IsEllipseSelected_(__qx_point_ centre, int rx, int ry, __qx_point_ p) noexcept
{
    const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
    // Points within 3 px of the centre always hit.
    if (std::hypot(dx, dy) <= 3)
        return 1;
    QX_PRECONDITION(rx > 0 && ry > 0);
    if (rx <= 0 || ry <= 0)
        return 0;
    // Inside the filled, unrotated ellipse. For rx = 10, ry = 5 and offset (6,3): 0.36 + 0.36 =
    // 0.72, which is a hit.
    return (dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) <= 1 ? 1 : 0;
}

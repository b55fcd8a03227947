// tracking.cpp - the steps a host's drag runs through: the descriptor, the
// changes while the mouse moves, and the commit at the end.
#include "gizmo_internal.h"

#include <cmath>
#include <cstdlib>

using namespace qx::gizmo;

namespace {

// The sum is formed in 64 bits and then passed through clampI, so it saturates instead of
// wrapping. For example, INT32_MAX + 5 stays at the 32-bit limit.
int32_t addI(int32_t a, int64_t b) noexcept
{
    return qx::clampI(a + b);
}

// Corner i takes p and its two neighbours follow, keeping the shape an
// upright rectangle.
void placeCorner(QxGraphicDescriptor &d, int i, __qx_point_ p) noexcept
{
    // Corners run clockwise from the top left, as CreateGraphicDescriptor lays them out. For
    // example, handle 0 moved to (5,7) also sets c[3].x to 5 and c[1].y to 7. A handle outside
    // 0..3 changes nothing.
    switch (i) {
    case 0:
        d.c[0] = p;
        d.c[3].x = p.x;
        d.c[1].y = p.y;
        break;
    case 1:
        d.c[1] = p;
        d.c[2].x = p.x;
        d.c[0].y = p.y;
        break;
    case 2:
        d.c[2] = p;
        d.c[1].x = p.x;
        d.c[3].y = p.y;
        break;
    case 3:
        d.c[3] = p;
        d.c[0].x = p.x;
        d.c[2].y = p.y;
        break;
    default: break;
    }
}

} // namespace

// The memory comes from qxAlloc and must go back through DestroyGraphicDescriptor. A failed
// allocation returns null. Centre and angle keep their zero values unless the control is
// rotatable.
void *CUCObj::CreateGraphicDescriptor(CDelegate *pDelegate) noexcept
{
    auto *d = static_cast<QxGraphicDescriptor *>(qxAlloc(sizeof(QxGraphicDescriptor)));
    if (!d)
        return nullptr;
    *d = QxGraphicDescriptor{};
    const __qx_rect r = GetDisplayRect(pDelegate);
    d->c[0] = {r.left, r.top};
    d->c[1] = {r.right, r.top};
    d->c[2] = {r.right, r.bottom};
    d->c[3] = {r.left, r.bottom};
    if (IsRotatable()) {
        d->centre = qxDeriveMidPoint(d->c[0], d->c[2]);
        d->angle = m_dAngle;
    }
    return d;
}

void CUCObj::DestroyGraphicDescriptor(void *descriptor) noexcept
{
    qxFree(descriptor);
}

// A null descriptor or a copy onto itself is skipped.
void CUCObj::CopyGraphicDescriptor(void *const src, void *dst) noexcept
{
    if (src && dst && src != dst)
        *descriptorOf(dst) = *descriptorOf(src);
}

// The target's corners become the source's corners shifted by d, each clamped; the target's centre
// and angle are not touched. A zero move or a missing descriptor returns 0 and leaves the target
// as it was.
int CUCObj::OnPositionChange(void *src, void *, void *dst, __qx_point_, _qx_dim_ &d) noexcept
{
    if ((d.dx == 0 && d.dy == 0) || !src || !dst)
        return 0;
    const QxGraphicDescriptor &s = *descriptorOf(src);
    QxGraphicDescriptor &t = *descriptorOf(dst);
    for (int i = 0; i < 4; ++i)
        t.c[i] = {addI(s.c[i].x, d.dx), addI(s.c[i].y, d.dy)};
    return 1;
}

// Without UCS_KEEPASPECT, the dragged corner jumps straight to p. With it, the ratio comes from
// m_rcCtrl, not from the descriptor being dragged.
int CUCObj::OnExtenderChange(void *src, void *dst, int handle, __qx_point_ &p) noexcept
{
    if (!src || !dst)
        return 0;
    QxGraphicDescriptor &t = *descriptorOf(dst);
    if (!(m_nStyle & UCS_KEEPASPECT)) {
        placeCorner(t, handle, p);
        return 1;
    }
    const int64_t w = int64_t{m_rcCtrl.right} - m_rcCtrl.left;
    const int64_t h = int64_t{m_rcCtrl.bottom} - m_rcCtrl.top;
    QX_PRECONDITION(w > 0 && h > 0);
    // An empty stored rectangle or a handle outside 0..3 still returns 1, but moves nothing.
    if (w <= 0 || h <= 0 || handle < 0 || handle > 3)
        return 1;
    const float q = static_cast<float>(w) / static_cast<float>(h);
    const __qx_point_ from = descriptorOf(src)->c[handle];
    const int64_t dx = int64_t{p.x} - from.x, dy = int64_t{p.y} - from.y;
    if (dx == 0 && dy == 0)
        return 1;
    // Handles 1 and 3 lie on the falling diagonal: their x and y move in
    // opposite directions to keep the ratio.
    const int sign = (handle == 1 || handle == 3) ? -1 : 1;
    int64_t mx, my;
    // The axis that moved further drives the drag, and the other is derived from the ratio. For
    // example, with w=200 and h=100 (q=2), handle 2 dragged by (10,30) gives (60,30). Handle 1
    // dragged by (10,-3) gives (10,-5).
    if (std::llabs(dx) < std::llabs(dy)) {
        mx = sign * int64_t{truncI(q * static_cast<float>(dy))};
        my = dy;
    } else {
        mx = dx;
        my = sign * int64_t{truncI(static_cast<float>(dx) / q)};
    }
    placeCorner(t, handle, {addI(from.x, mx), addI(from.y, my)});
    return 1;
}

int CUCObj::OnRotationChange(void *, void *descriptor, __qx_point_ &p) noexcept
{
    QX_PRECONDITION(m_nStyle & UCS_ROTATABLE);
    if (!descriptor || !(m_nStyle & UCS_ROTATABLE))
        return 0;
    QxGraphicDescriptor &d = *descriptorOf(descriptor);
    // The centre is taken from corners 0 and 2 of the descriptor, not from the stored rectangle.
    const __qx_point_ c = qxDeriveMidPoint(d.c[0], d.c[2]);
    d.angle = qxGetNormalAngleE1(double(p.y) - c.y, double(p.x) - c.x, 1);
    return 1;
}

void CUCObj::OnBeginTrack(CDelegate *, void *, __qx_point_, int) noexcept
{
}

// Corners are converted to canvas coordinates for this layer before anything is committed.
void CUCObj::OnEndTrack(CDelegate *pDelegate, void *descriptor, __qx_point_, int hit) noexcept
{
    if (!descriptor || !contextOf(pDelegate))
        return;
    QxgContext *dc = pDelegate->GetDC();
    QxGraphicDescriptor &d = *descriptorOf(descriptor);
    // A body or grabber drag, or any drag on an unrotatable control, commits corners 0 and 2 as
    // the new rectangle. The angle is left alone in this case.
    if (hit == HIT_BODY || hit == HIT_GRABBER || !IsRotatable()) {
        d.c[0] = qxgConvertPointToCanvasEx(dc, m_nLayer, d.c[0]);
        d.c[2] = qxgConvertPointToCanvasEx(dc, m_nLayer, d.c[2]);
        // A result under 2 units wide or high is dropped, and the control keeps its old rectangle.
        if (int64_t{d.c[2].x} - d.c[0].x < 2 || int64_t{d.c[2].y} - d.c[0].y < 2)
            return;
        SetCtrlRect(d.c[0], d.c[2]);
        return;
    }
    // A non-finite angle commits nothing at all.
    if (!std::isfinite(d.angle))
        return;
    // A turned control resized or rotated: put the upright rectangle where
    // the user saw it (turned about the current centre), then find the
    // upright rectangle about its own centre that shows the same.
    __qx_point_ q[4] = {d.c[0], {d.c[2].x, d.c[0].y}, d.c[2], {d.c[0].x, d.c[2].y}};
    const __qx_rect shown = GetDisplayRect(pDelegate);
    const __qx_point_ now = qxGetRectCenter(shown);
    qxRotateVertex(q, 4, now.x, now.y, static_cast<float>(d.angle));
    const __qx_point_ centre = qxDeriveMidPoint(q[0], q[2]);
    qxRotateVertex(q, 4, centre.x, centre.y, static_cast<float>(-d.angle));
    const __qx_point_ a = qxgConvertPointToCanvasEx(dc, m_nLayer, q[0]);
    const __qx_point_ b = qxgConvertPointToCanvasEx(dc, m_nLayer, q[2]);
    // Under 2 units on either axis, neither the rectangle nor the angle changes.
    if (std::llabs(int64_t{b.x} - a.x) < 2 || std::llabs(int64_t{b.y} - a.y) < 2)
        return;
    SetCtrlRect(a, b);
    // The angle is stored only after the rectangle it belongs to has been set.
    m_dAngle = d.angle;
}

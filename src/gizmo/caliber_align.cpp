// caliber_align.cpp - what a caliber's alignment does to geometry: the
// eight Transform forms, the bounding rectangle of a polygon, cutting the
// aligned region out of an image and drawing a mask at the aligned place.
#include "gizmo_internal.h"

#include <qx/pelo.h>
#include <qx/pixo.h>
#include <qx/veil.h>

#include <algorithm>

using namespace qx::gizmo;

namespace {

// The offset actually applied after flag masking.
struct Shift {
    double dx, dy;
};

// The displacements whose flags are set (0 for the others).
Shift shiftOf(int flags, __qx_point_f64_ offset) noexcept
{
    // Bit 1 enables the x part and bit 2 the y part; bit 4, rotation, is tested by the callers.
    return {(flags & 1) ? offset.x : 0.0, (flags & 2) ? offset.y : 0.0};
}

__qx_point_ roundHalfUp(double x, double y) noexcept
{
    // Adds 0.5 before truncI: 2.5 becomes 3.0 and then 3.
    return {truncI(x + 0.5), truncI(y + 0.5)};
}

} // namespace

void CCaliber::Transform(__qx_point_f_ *points, int n) noexcept
{
    if (!points || n <= 0)
        return;
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    // Shift comes first and the shifted points are then rotated about the unbias centre; the two
    // steps are not interchangeable.
    if (m_nAlignFlags & 3)
        qxMovePolylineF32(points, n, static_cast<float>(s.dx), static_cast<float>(s.dy));
    if (m_nAlignFlags & 4)
        qxRotateVertexE1(points, n, static_cast<float>(m_ptUnbiasCenter.x),
                         static_cast<float>(m_ptUnbiasCenter.y),
                         static_cast<float>(m_dUnbiasAngle));
}

void CCaliber::Transform(__qx_point_ *points, int n) noexcept
{
    if (!points || n <= 0)
        return;
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    if (m_nAlignFlags & 3)
        qxMovePolylineI32(points, n, truncI(s.dx), truncI(s.dy));
    if (m_nAlignFlags & 4)
        qxRotateVertex(points, n, truncI(m_ptUnbiasCenter.x), truncI(m_ptUnbiasCenter.y),
                       static_cast<float>(m_dUnbiasAngle));
}

void CCaliber::Transform(__qx_point_f64_ *points, int n) noexcept
{
    if (!points || n <= 0)
        return;
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    if (m_nAlignFlags & 3)
        qxMovePolylineF64(points, n, s.dx, s.dy);
    if (m_nAlignFlags & 4)
        qxRotateVertexE2(points, n, m_ptUnbiasCenter.x, m_ptUnbiasCenter.y, m_dUnbiasAngle);
}

__qx_point_ CCaliber::Transform(__qx_point_f64_ p) noexcept
{
    // Uses the double array form, then rounds half up to integers.
    Transform(&p, 1);
    return roundHalfUp(p.x, p.y);
}

void CCaliber::Transform(__qx_point_f64_ p, __qx_point_f_ &out) noexcept
{
    Transform(&p, 1);
    out = {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void CCaliber::Transform(__qx_point_f_ p, __qx_point_f_ &out) noexcept
{
    // The shift is added unconditionally because shiftOf already zeroes parts whose flag is clear.
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    p.x += static_cast<float>(s.dx);
    p.y += static_cast<float>(s.dy);
    if (m_nAlignFlags & 4) {
        const __qx_point_f_ c = {static_cast<float>(m_ptUnbiasCenter.x),
                                 static_cast<float>(m_ptUnbiasCenter.y)};
        // qxRotateLineE2 turns p about the float centre by the double angle.
        p = qxRotateLineE2(c, p, m_dUnbiasAngle);
    }
    out = p;
}

__qx_point_ CCaliber::Transform(__qx_point_f_ p) noexcept
{
    __qx_point_f_ out;
    Transform(p, out);
    return roundHalfUp(out.x, out.y);
}

__qx_point_ CCaliber::Transform(__qx_point_ p) noexcept
{
    // Goes through float, so integers beyond 16777216 in magnitude may not convert exactly.
    return Transform(__qx_point_f_{static_cast<float>(p.x), static_cast<float>(p.y)});
}

__qx_rect CCaliber::GetPolygonRect(__qx_point_ *points, int n) noexcept
{
    // No points gives the zero rectangle; one point gives a rectangle of that point alone.
    if (!points || n <= 0)
        return {0, 0, 0, 0};
    __qx_rect r = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < n; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

void CCaliber::CutImage(void *const source, int x, int y, int width, int height,
                        void *dest) noexcept
{
    auto *src = static_cast<QxImage *>(source);
    auto *dst = static_cast<QxImage *>(dest);
    // Only image types 1 to 32 are handled; anything else returns with dest untouched.
    if (!src || !dst || src->imageType < 1 || src->imageType > 32)
        return;
    if (dst->imageType != src->imageType) {
        qx::KeepLastError keep; // the overlay controls leave the last error alone
        // dest is recast to the source type first, and a failed cast abandons the cut.
        if (qxiCast(dst, src->imageType) <= 0)
            return;
    }
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    const double x1 = x + s.dx, y1 = y + s.dy;
    // Without rotation the cut is a plain copy from the shifted origin, its coordinates passed
    // through truncI.
    if (!(m_nAlignFlags & 4)) {
        qxCopyPixels(src, truncI(x1), truncI(y1), -1, -1, dst, 0, 0, -1, -1);
        return;
    }
    const int W = qxiGetWidth(dst), H = qxiGetHeight(dst);
    QX_PRECONDITION(width > 0 && height > 0);
    // Non-positive requested sizes, or a dest without pixels, return without warping.
    if (width <= 0 || height <= 0 || W <= 0 || H <= 0)
        return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Corners of the source region, shifted then rotated about the unbias centre: width 100 and
    // height 50 at x 10, y 20 with offset (5, 0) start as (15,20), (115,20), (115,70), (15,70)
    // before rotation.
    __qx_point_f_ from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    qxMovePolylineF32(from, 4, static_cast<float>(x1), static_cast<float>(y1));
    qxRotateVertexE1(from, 4, static_cast<float>(m_ptUnbiasCenter.x),
                     static_cast<float>(m_ptUnbiasCenter.y), static_cast<float>(m_dUnbiasAngle));
    const __qx_point_f_ to[4] = {{0, 0},
                                 {static_cast<float>(W), 0},
                                 {static_cast<float>(W), static_cast<float>(H)},
                                 {0, static_cast<float>(H)}};
    // qxWarp maps those four source corners onto dest's full extent, so dest's size, not width and
    // height, sets the output resolution.
    qxWarp(src, from, to, dst);
}

QxgStroke *CCaliber::DrawMask(void *dc, void *const mask, int x, int y, void *piece) noexcept
{
    auto *context = static_cast<QxgContext *>(dc);
    auto *m = static_cast<const QxMask *>(mask);
    auto *old = static_cast<QxgStroke *>(piece);
    // A missing context or mask draws nothing and returns the previous piece.
    if (!context || !m)
        return old;
    const Shift s = shiftOf(m_nAlignFlags, m_ptUnbiasOffset);
    const double x1 = x + s.dx, y1 = y + s.dy;
    // Unrotated masks are drawn at the shifted origin.
    if (!(m_nAlignFlags & 4))
        return qxgDrawMask(context, m, truncI(x1), truncI(y1), old);
    // The mask's reference point, not its origin, is rotated about the unbias centre; subtracting
    // the reference offset back gives the origin passed with the angle, so the reference point
    // lands on its rotated place.
    const double rx = m->referPos.x, ry = m->referPos.y;
    const __qx_point_f64_ q =
        qxRotatePointE1({x1 + rx, y1 + ry}, m_ptUnbiasCenter.x, m_ptUnbiasCenter.y, m_dUnbiasAngle);
    return qxgDrawMaskEx(context, m, static_cast<float>(q.x - rx), static_cast<float>(q.y - ry),
                         static_cast<float>(m_dUnbiasAngle), old);
}

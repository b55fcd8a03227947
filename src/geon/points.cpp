// points.cpp - orientation and side tests, direction and opening angles,
// rotation of points and line ends, midpoints and points along a line.
#include "geon_internal.h"

using namespace qx::geo;

namespace {

// Exact type for the integer cross products: 64-bit differences of 32-bit
// coordinates multiply into 128 bits without overflow.
using Wide = __int128;

template <typename W> W widen(int32_t v)
{
    return static_cast<W>(v);
}
template <typename W> W widen(float v)
{
    return static_cast<W>(v);
}
template <typename W> W widen(double v)
{
    return static_cast<W>(v);
}

// c = (S - P) x (E - P), which equals (E - S) x (P - S), computed in W.
template <typename W, typename P> W sideCross(P s, P e, P p)
{
    return (widen<W>(s.x) - widen<W>(p.x)) * (widen<W>(e.y) - widen<W>(p.y)) -
           (widen<W>(s.y) - widen<W>(p.y)) * (widen<W>(e.x) - widen<W>(p.x));
}

// t = (P2 - P1) x (P3 - P2), computed in W.
template <typename W, typename P> W turnCross(P p1, P p2, P p3)
{
    return (widen<W>(p2.x) - widen<W>(p1.x)) * (widen<W>(p3.y) - widen<W>(p2.y)) -
           (widen<W>(p2.y) - widen<W>(p1.y)) * (widen<W>(p3.x) - widen<W>(p2.x));
}

template <typename W> int32_t orientOf(W c)
{
    return c > 0 ? 1 : (c < 0 ? 0 : -1);
}

// Opening angle at V between V->A and V->B, all in single precision.
double openingAngle(Vec2<float> v, Vec2<float> a, Vec2<float> b, int32_t inDegrees)
{
    float ux = a.x - v.x, uy = a.y - v.y, vx = b.x - v.x, vy = b.y - v.y;
    float k = (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    float angle;
    if (k >= 1)
        angle = 0;
    else if (k <= -1)
        angle = Pi<float>::value;
    else
        angle = std::fabs(std::acos(k)); // not a number for an arm of length 0
    if (inDegrees)
        angle = angle * 180.0f / Pi<float>::value;
    return angle;
}

// Angle between the directions of two lines: the first is moved so that it
// starts where the second starts.
template <typename L> double lineAngle(L l1, L l2, int32_t inDegrees)
{
    Vec2<float> v = asVec<float>(l2.start), a = asVec<float>(l2.end);
    Vec2<float> s1 = asVec<float>(l1.start), e1 = asVec<float>(l1.end);
    Vec2<float> b{e1.x - s1.x + v.x, e1.y - s1.y + v.y};
    return openingAngle(v, a, b, inDegrees);
}

// The angle of the integer rotate-line members: angle * 0.1^decimals, the
// factor built one multiplication at a time.  Once the factor has
// underflowed to 0 further steps change nothing, so a huge decimals count
// stops early.
double scaledAngle(int32_t angle, int32_t decimals)
{
    double factor = 1.0;
    for (int32_t i = 0; i < decimals && factor != 0.0; ++i)
        factor *= 0.1;
    return angle * factor;
}

// (ex, ey) rotated about (sx, sy) by angle degrees, in double.
Vec2<double> rotateEnd(double sx, double sy, double ex, double ey, double angle)
{
    double dx = ex - sx, dy = ey - sy;
    double r = std::sqrt(dx * dx + dy * dy);
    double phi = directionRad<double>(dy, dx) + angle / 180 * Pi<double>::value;
    return {r * std::cos(phi) + sx, r * std::sin(phi) + sy};
}

__qx_point_ rotateEndInt(int32_t sx, int32_t sy, __qx_point_ end, double angle)
{
    Vec2<double> r = rotateEnd(sx, sy, end.x, end.y, angle);
    return {truncI(r.x + 0.5), truncI(r.y + 0.5)};
}

// The point at signed distance dist from start along start->end, in
// double; a negative distance walks backwards.
Vec2<double> alongLine(double sx, double sy, double ex, double ey, double dist)
{
    if (dist == 0)
        return {sx, sy};
    double theta = directionRad<double>(ey - sy, ex - sx);
    if (dist < 0) {
        theta += Pi<double>::value;
        dist = -dist;
    }
    return {sx + dist * std::cos(theta), sy + dist * std::sin(theta)};
}

} // namespace

extern "C" {

QX_API int32_t qxCalcPointToLineOrient(__qx_point_ start, __qx_point_ end, __qx_point_ p) noexcept
{
    return orientOf(sideCross<Wide>(start, end, p));
}

QX_API int32_t qxCalcPointToLineOrientE1(__qx_point_f_ start, __qx_point_f_ end,
                                         __qx_point_f_ p) noexcept
{
    return orientOf(sideCross<float>(start, end, p));
}

QX_API int32_t qxCalcPointToLineOrientE2(__qx_point_f64_ start, __qx_point_f64_ end,
                                         __qx_point_f64_ p) noexcept
{
    return orientOf(sideCross<double>(start, end, p));
}

QX_API int32_t qxIsPointLeftToLine(__qx_point_f64_ start, __qx_point_f64_ end,
                                   __qx_point_f64_ p) noexcept
{
    return sideCross<double>(start, end, p) < 0 ? 1 : 0;
}

QX_API int32_t qxIsPointLeftToLineE1(__qx_line_f64_ line, __qx_point_f64_ p) noexcept
{
    return qxIsPointLeftToLine(line.start, line.end, p);
}

QX_API int32_t qxIsClockWise(__qx_point_ p1, __qx_point_ p2, __qx_point_ p3) noexcept
{
    return turnCross<Wide>(p1, p2, p3) < 0 ? 1 : 0;
}

QX_API int32_t qxIsClockWiseE1(__qx_point_f64_ p1, __qx_point_f64_ p2, __qx_point_f64_ p3) noexcept
{
    return turnCross<double>(p1, p2, p3) < 0 ? 1 : 0;
}

QX_API int32_t qxIsClockWiseE2(__qx_point_f_ p1, __qx_point_f_ p2, __qx_point_f_ p3) noexcept
{
    return turnCross<float>(p1, p2, p3) < 0 ? 1 : 0;
}

QX_API double qxGetNormalAngle(double x1, double y1, double x2, double y2,
                               int32_t inDegrees) noexcept
{
    return qxGetNormalAngleE1(y2 - y1, x2 - x1, inDegrees);
}

QX_API double qxGetNormalAngleE1(double dy, double dx, int32_t inDegrees) noexcept
{
    return inDegrees ? directionDeg<double>(dy, dx) : directionRad<double>(dy, dx);
}

QX_API float qxGetNormalAngleE2(float dy, float dx, int32_t inDegrees) noexcept
{
    return inDegrees ? directionDeg<float>(dy, dx) : directionRad<float>(dy, dx);
}

QX_API double qxCalc3PAngle(__qx_point_f_ v, __qx_point_f_ a, __qx_point_f_ b,
                            int32_t inDegrees) noexcept
{
    return openingAngle(asVec<float>(v), asVec<float>(a), asVec<float>(b), inDegrees);
}

QX_API double qxCalc3PAngleE1(__qx_point_f64_ v, __qx_point_f64_ a, __qx_point_f64_ b,
                              int32_t inDegrees) noexcept
{
    return openingAngle(asVec<float>(v), asVec<float>(a), asVec<float>(b), inDegrees);
}

QX_API double qxCalcLineAngle(__qx_line_f_ l1, __qx_line_f_ l2, int32_t inDegrees) noexcept
{
    return lineAngle(l1, l2, inDegrees);
}

QX_API double qxCalcLineAngleE1(__qx_line_f64_ l1, __qx_line_f64_ l2, int32_t inDegrees) noexcept
{
    return lineAngle(l1, l2, inDegrees);
}

QX_API __qx_point_ qxRotatePoint(__qx_point_ p, int32_t cx, int32_t cy, float angle) noexcept
{
    return rotateIntPoint(p, cx, cy, angle);
}

QX_API __qx_point_f64_ qxRotatePointE1(__qx_point_f64_ p, double cx, double cy,
                                       double angle) noexcept
{
    Vec2<double> d = rotateOffset<double>(p.x - cx, p.y - cy, angle);
    return {cx + d.x, cy + d.y};
}

QX_API __qx_point_ qxRotateLine(__qx_point_ start, __qx_point_ end, int32_t angle,
                                int32_t decimals) noexcept
{
    return rotateEndInt(start.x, start.y, end, scaledAngle(angle, decimals));
}

QX_API __qx_point_ qxRotateLineE1(int32_t x1, int32_t y1, __qx_point_ end, int32_t angle,
                                  int32_t decimals) noexcept
{
    return rotateEndInt(x1, y1, end, scaledAngle(angle, decimals));
}

QX_API __qx_point_f_ qxRotateLineE2(__qx_point_f_ start, __qx_point_f_ end, double angle) noexcept
{
    return qxRotateLineE3(start.x, start.y, end, angle);
}

QX_API __qx_point_f_ qxRotateLineE3(double x1, double y1, __qx_point_f_ end, double angle) noexcept
{
    Vec2<double> r = rotateEnd(x1, y1, end.x, end.y, angle);
    return {static_cast<float>(r.x), static_cast<float>(r.y)};
}

QX_API __qx_point_f64_ qxRotateLineE4(double x1, double y1, double x2, double y2,
                                      double angle) noexcept
{
    Vec2<double> r = rotateEnd(x1, y1, x2, y2, angle);
    return {r.x, r.y};
}

QX_API __qx_point_ qxDeriveMidPoint(__qx_point_ a, __qx_point_ b) noexcept
{
    // The 64-bit sum halved always fits back into 32 bits.
    return {static_cast<int32_t>((int64_t{a.x} + b.x) / 2),
            static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
}

QX_API __qx_point_f_ qxDeriveMidPointE1(__qx_point_f_ a, __qx_point_f_ b) noexcept
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

QX_API __qx_point_f_ qxDeriveMidPointE2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept
{
    return {static_cast<float>(int64_t{x1} + x2) / 2.0f,
            static_cast<float>(int64_t{y1} + y2) / 2.0f};
}

QX_API __qx_point_f64_ qxDeriveMidPointE3(__qx_point_f64_ a, __qx_point_f64_ b) noexcept
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

QX_API __qx_point_f64_ qxDeriveMidPointE4(double x1, double y1, double x2, double y2) noexcept
{
    return {(x1 + x2) / 2, (y1 + y2) / 2};
}

QX_API __qx_point_ qxCalcPointAlongLine(__qx_point_ start, __qx_point_ end, int32_t dist) noexcept
{
    if (dist == 0)
        return start;
    Vec2<double> r = alongLine(start.x, start.y, end.x, end.y, dist);
    return {halfUpI(r.x), halfUpI(r.y)};
}

QX_API __qx_point_f_ qxCalcPointAlongLineE1(__qx_point_f_ start, __qx_point_f_ end,
                                            float dist) noexcept
{
    Vec2<double> r = alongLine(start.x, start.y, end.x, end.y, dist);
    return {static_cast<float>(r.x), static_cast<float>(r.y)};
}

QX_API __qx_point_f64_ qxCalcPointAlongLineE2(__qx_point_f64_ start, __qx_point_f64_ end,
                                              double dist) noexcept
{
    Vec2<double> r = alongLine(start.x, start.y, end.x, end.y, dist);
    return {r.x, r.y};
}

} // extern "C"

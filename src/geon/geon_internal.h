// geon_internal.h - helpers shared by the geometry sources; never installed.
//
// The exported families differ only in point type and precision, so each
// family has one template here or in its source file, and the exported
// members pick the precision F (float or double) and the storing rule.
#ifndef QX_GEON_INTERNAL_H
#define QX_GEON_INTERNAL_H

#include <qx/geon.h>

#include "qx_internal.h"

#include <cmath>
#include <cstdint>

namespace qx::geo {

// The constants of the single- and double-precision members.
template <typename F> struct Pi;
template <> struct Pi<float> {
    static constexpr float value = 3.1415927f;
    static constexpr float half = 1.5707964f;
};
template <> struct Pi<double> {
    static constexpr double value = 3.141592653589793;
    static constexpr double half = 1.5707963267948966;
};

// Truncation toward zero that saturates (qx_internal.h).
using qx::truncI;

// Adds 0.5 and truncates toward zero.
inline int32_t halfUpI(double v) noexcept
{
    return truncI(v + 0.5);
}

// Wrapping 32-bit addition: moves of integer points keep the two's
// complement behaviour of plain 32-bit arithmetic without overflowing.
inline int32_t wrapAdd(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

template <typename F> struct Vec2 {
    F x, y;
};

// Point types as precision-F pairs.
template <typename F, typename P> inline Vec2<F> asVec(P p) noexcept
{
    return {static_cast<F>(p.x), static_cast<F>(p.y)};
}

// Direction angle of (dx, dy) in radians, [0, 2 pi).
template <typename F> inline F directionRad(F dy, F dx) noexcept
{
    F a = std::atan2(dy, dx);
    if (a < 0)
        a += 2 * Pi<F>::value;
    // A tiny negative angle plus 2 pi rounds to 2 pi itself; that direction
    // is 0.
    return a >= 2 * Pi<F>::value ? F(0) : a;
}

// Direction angle of (dx, dy) in degrees, [0, 360).
template <typename F> inline F directionDeg(F dy, F dx) noexcept
{
    F a = std::atan2(dy, dx) * F(180) / Pi<F>::value;
    if (a < 0)
        a += F(360);
    return a >= F(360) ? F(0) : a;
}

// The offset (dx, dy) of a point from a centre, rotated by angle degrees:
// its length and direction, direction + angle, back to an offset.  F is the
// precision of every step; the caller adds the centre.
template <typename F> inline Vec2<F> rotateOffset(F dx, F dy, F angle) noexcept
{
    F r = std::sqrt(dx * dx + dy * dy);
    F phi = (directionDeg<F>(dy, dx) + angle) / F(180) * Pi<F>::value;
    return {r * std::cos(phi), r * std::sin(phi)};
}

// Integer point rotated about an integer centre in single precision,
// coordinates truncated.  The offset is taken in 64 bits so that it cannot
// overflow.
inline __qx_point_ rotateIntPoint(__qx_point_ p, int32_t cx, int32_t cy, float angle) noexcept
{
    Vec2<float> d = rotateOffset<float>(static_cast<float>(int64_t{p.x} - cx),
                                        static_cast<float>(int64_t{p.y} - cy), angle);
    return {truncI(static_cast<float>(cx) + d.x), truncI(static_cast<float>(cy) + d.y)};
}

// A line a x + b y + c = 0 through the segment p->q, with a made
// non-negative so that both orders of the same segment give one line.
struct LineEq {
    float a, b, c;
};

inline LineEq lineThrough(Vec2<float> p, Vec2<float> q) noexcept
{
    LineEq l{q.y - p.y, p.x - q.x, p.y * q.x - p.x * q.y};
    if (l.a < 0)
        l = {-l.a, -l.b, -l.c};
    return l;
}

// Intersection of two lines in single precision; false when they are
// parallel (|det| below 1e-5).
inline bool intersectLines(const LineEq &l1, const LineEq &l2, Vec2<float> *out) noexcept
{
    float det = l1.a * l2.b - l2.a * l1.b;
    if (std::fabs(det) < 1e-5f)
        return false;
    *out = {(l2.c * l1.b - l1.c * l2.b) / det, (l2.a * l1.c - l1.a * l2.c) / det};
    return true;
}

// Bounding rectangle of a point array, shared by the three members.
template <typename R, typename P> inline R boundRect(const P *points, int32_t count) noexcept
{
    R r{};
    if (!points || count <= 0)
        return r;
    r.left = r.right = points[0].x;
    r.top = r.bottom = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x < r.left)
            r.left = points[i].x;
        if (points[i].x > r.right)
            r.right = points[i].x;
        if (points[i].y < r.top)
            r.top = points[i].y;
        if (points[i].y > r.bottom)
            r.bottom = points[i].y;
    }
    return r;
}

// Crossing-count point-in-polygon test on any point type; the crossing
// abscissa is computed in double.
template <typename T, typename P>
inline int32_t crossingTest(T x, T y, const P *poly, int32_t count) noexcept
{
    if (!poly || count <= 0)
        return 0;
    bool inside = false;
    for (int32_t i = 0; i < count; ++i) {
        const P &a = poly[i];
        const P &b = poly[i + 1 == count ? 0 : i + 1];
        if (a.y == b.y)
            continue;
        T lo = a.y < b.y ? a.y : b.y, hi = a.y < b.y ? b.y : a.y;
        if (lo <= y && y < hi) {
            double cross = (static_cast<double>(y) - a.y) * (static_cast<double>(b.x) - a.x) /
                               (static_cast<double>(b.y) - a.y) +
                           a.x;
            if (static_cast<double>(x) < cross)
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}

} // namespace qx::geo

#endif // QX_GEON_INTERNAL_H

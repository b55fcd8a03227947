// lines.cpp - perpendicular feet, parallel and perpendicular segments,
// extension, trimming and intersection of segments, point-to-segment,
// point-to-polyline and point-to-line distances.
#include "geon_internal.h"

#include <type_traits>
#include <utility>

using namespace qx::geo;

namespace {

// a - b in precision F; integer coordinates are subtracted in 64 bits
// first so that the difference is exact before it is rounded.
template <typename F, typename T> F diffF(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<F>(int64_t{a} - b);
    else
        return static_cast<F>(a) - static_cast<F>(b);
}

// Foot of the perpendicular from P onto the line through S and E, in
// precision F; S itself when S equals E.  Horizontal and vertical lines are
// taken apart (on the original coordinates) so that their foot is exact.
template <typename F, typename P> Vec2<F> footOf(P s, P e, P p)
{
    if (s.x == e.x && s.y == e.y)
        return asVec<F>(s);
    if (s.y == e.y)
        return {static_cast<F>(p.x), static_cast<F>(s.y)};
    if (s.x == e.x)
        return {static_cast<F>(s.x), static_cast<F>(p.y)};
    F m = diffF<F>(e.y, s.y) / diffF<F>(e.x, s.x);
    F sx = static_cast<F>(s.x), sy = static_cast<F>(s.y);
    F fx = (m * m * sx + m * diffF<F>(p.y, s.y) + static_cast<F>(p.x)) / (m * m + 1);
    return {fx, m * (fx - sx) + sy};
}

// 1 when (fx, fy) lies within the bounding box of the segment S-E.
template <typename T> int32_t inSegmentBox(T sx, T sy, T ex, T ey, T fx, T fy)
{
    bool inX = (sx < ex ? sx : ex) <= fx && fx <= (sx < ex ? ex : sx);
    bool inY = (sy < ey ? sy : ey) <= fy && fy <= (sy < ey ? ey : sy);
    return inX && inY ? 1 : 0;
}

// The real-valued members: the foot is stored as computed.
template <typename F, typename P> int32_t perpdReal(P s, P e, P p, P *foot)
{
    Vec2<F> f = footOf<F>(s, e, p);
    if (foot)
        *foot = {f.x, f.y};
    return inSegmentBox<F>(s.x, s.y, e.x, e.y, f.x, f.y);
}

// Integer foot (single precision, truncated) and whether it lies in the
// segment's box.
int32_t perpdInt(__qx_point_ s, __qx_point_ e, __qx_point_ p, __qx_point_ *foot)
{
    Vec2<float> f = footOf<float>(s, e, p);
    __qx_point_ fi{truncI(f.x), truncI(f.y)};
    if (foot)
        *foot = fi;
    return inSegmentBox<int32_t>(s.x, s.y, e.x, e.y, fi.x, fi.y);
}

// Length of an integer offset: the squares summed, then a single-precision
// square root.  The sum is taken in double so that it cannot overflow.
float intLength(int64_t dx, int64_t dy)
{
    double sq = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    return std::sqrt(static_cast<float>(sq));
}

template <typename F> F realLength(F dx, F dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

// Distance from P to the segment (or line) S-E for integer points, before
// truncation; measured to the truncated foot.
float intSegmentDistance(__qx_point_ p, __qx_point_ s, __qx_point_ e, int32_t asLine)
{
    __qx_point_ f;
    int32_t inside = perpdInt(s, e, p, &f);
    if (asLine || inside)
        return intLength(int64_t{p.x} - f.x, int64_t{p.y} - f.y);
    float ds = intLength(int64_t{p.x} - s.x, int64_t{p.y} - s.y);
    float de = intLength(int64_t{p.x} - e.x, int64_t{p.y} - e.y);
    return ds < de ? ds : de; // a tie goes to the end point
}

template <typename F, typename P> F realSegmentDistance(P p, P s, P e, int32_t asLine)
{
    P f;
    int32_t inside = perpdReal<F>(s, e, p, &f);
    if (asLine || inside)
        return realLength<F>(p.x - f.x, p.y - f.y);
    F ds = realLength<F>(p.x - s.x, p.y - s.y);
    F de = realLength<F>(p.x - e.x, p.y - e.y);
    return ds < de ? ds : de;
}

// The segment moved sideways by dist, in precision F; coordinates are
// returned as start x, start y, end x, end y.
struct Seg {
    double sx, sy, ex, ey;
};

template <typename F, typename P> Seg parallelOf(P s, P e, F dist)
{
    F theta = directionRad<F>(diffF<F>(e.y, s.y), diffF<F>(e.x, s.x));
    F side = dist >= 0 ? theta + Pi<F>::half : theta - Pi<F>::half;
    F ad = std::fabs(dist);
    F mx = ad * std::cos(side), my = ad * std::sin(side);
    return {static_cast<F>(s.x) + mx, static_cast<F>(s.y) + my, static_cast<F>(e.x) + mx,
            static_cast<F>(e.y) + my};
}

// A perpendicular through the line's end point (start point when reversed),
// in double.  len is |length|, half the centred half-length, sign the sign
// of length.
Seg perpendOf(double sx, double sy, double ex, double ey, double len, double half, int sign,
              bool centered, bool reversed)
{
    if (reversed) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    double theta = directionRad<double>(ey - sy, ex - sx);
    const double q = Pi<double>::half;
    if (centered)
        return {ex + half * std::cos(theta + q), ey + half * std::sin(theta + q),
                ex + half * std::cos(theta - q), ey + half * std::sin(theta - q)};
    if (sign == 0)
        return {ex, ey, ex, ey};
    double side = sign > 0 ? theta + q : theta - q;
    return {ex, ey, ex + len * std::cos(side), ey + len * std::sin(side)};
}

// Segment intersection in single precision: the boxes must overlap, each
// segment must not lie strictly on one side of the other, and the lines
// must not be parallel.
bool segmentsMeet(Vec2<float> p1, Vec2<float> q1, Vec2<float> p2, Vec2<float> q2, Vec2<float> *out)
{
    auto lo = [](float a, float b) { return a < b ? a : b; };
    auto hi = [](float a, float b) { return a < b ? b : a; };
    if (hi(p1.x, q1.x) < lo(p2.x, q2.x) || hi(p2.x, q2.x) < lo(p1.x, q1.x) ||
        hi(p1.y, q1.y) < lo(p2.y, q2.y) || hi(p2.y, q2.y) < lo(p1.y, q1.y))
        return false;
    auto cross = [](Vec2<float> o, Vec2<float> d, Vec2<float> p) {
        return (d.x - o.x) * (p.y - o.y) - (d.y - o.y) * (p.x - o.x);
    };
    if (cross(p1, q1, p2) * cross(p1, q1, q2) > 0)
        return false;
    if (cross(p2, q2, p1) * cross(p2, q2, q1) > 0)
        return false;
    return intersectLines(lineThrough(p1, q1), lineThrough(p2, q2), out);
}

} // namespace

extern "C" {

QX_API int32_t qxCalcPerpdPoint(__qx_point_f_ start, __qx_point_f_ end, __qx_point_f_ p,
                                __qx_point_f_ *foot) noexcept
{
    return perpdReal<float>(start, end, p, foot);
}

QX_API int32_t qxCalcPerpdPointE1(__qx_point_ start, __qx_point_ end, __qx_point_ p,
                                  __qx_point_ *foot) noexcept
{
    return perpdInt(start, end, p, foot);
}

QX_API int32_t qxCalcPerpdPointE2(__qx_point_f64_ start, __qx_point_f64_ end, __qx_point_f64_ p,
                                  __qx_point_f64_ *foot) noexcept
{
    return perpdReal<double>(start, end, p, foot);
}

QX_API int32_t qxCalcPerpdPointE3(__qx_line_f64_ line, __qx_point_f64_ p,
                                  __qx_point_f64_ *foot) noexcept
{
    return perpdReal<double>(line.start, line.end, p, foot);
}

QX_API int32_t qxCalcPerpdPointEx(__qx_line_f_ line, __qx_point_f_ p, __qx_point_f_ *foot) noexcept
{
    return perpdReal<float>(line.start, line.end, p, foot);
}

QX_API __qx_line_f64_ qxDeriveParallel(__qx_line_f64_ line, double dist) noexcept
{
    Seg s = parallelOf<double>(line.start, line.end, dist);
    return {{s.sx, s.sy}, {s.ex, s.ey}};
}

QX_API __qx_line_ qxDeriveParallelE1(__qx_line_ line, int32_t dist) noexcept
{
    Seg s = parallelOf<float>(line.start, line.end, static_cast<float>(dist));
    // Single precision throughout, the half added as a float too.
    auto store = [](double v) { return truncI(static_cast<float>(v) + 0.5f); };
    return {{store(s.sx), store(s.sy)}, {store(s.ex), store(s.ey)}};
}

QX_API __qx_line_f_ qxDeriveParallelE2(__qx_line_f_ line, float dist) noexcept
{
    Seg s = parallelOf<float>(line.start, line.end, dist);
    return {{static_cast<float>(s.sx), static_cast<float>(s.sy)},
            {static_cast<float>(s.ex), static_cast<float>(s.ey)}};
}

QX_API __qx_line_f64_ qxDerivePerpend(__qx_line_f64_ line, double length, int32_t centered,
                                      int32_t reversed) noexcept
{
    double len = std::fabs(length);
    int sign = length > 0 ? 1 : (length < 0 ? -1 : 0);
    Seg s = perpendOf(line.start.x, line.start.y, line.end.x, line.end.y, len, len / 2, sign,
                      centered != 0, reversed != 0);
    return {{s.sx, s.sy}, {s.ex, s.ey}};
}

QX_API __qx_line_ qxDerivePerpendE1(__qx_line_ line, int32_t length, int32_t centered,
                                    int32_t reversed) noexcept
{
    int64_t len = length < 0 ? -int64_t{length} : int64_t{length};
    int sign = length > 0 ? 1 : (length < 0 ? -1 : 0);
    Seg s = perpendOf(line.start.x, line.start.y, line.end.x, line.end.y, static_cast<double>(len),
                      static_cast<double>(len / 2), sign, centered != 0, reversed != 0);
    return {{truncI(s.sx), truncI(s.sy)}, {truncI(s.ex), truncI(s.ey)}};
}

QX_API __qx_line_f64_ qxExtendLine(__qx_line_f64_ line, double dist) noexcept
{
    double theta = directionRad<double>(line.end.y - line.start.y, line.end.x - line.start.x);
    if (dist >= 0) {
        line.end.x += dist * std::cos(theta);
        line.end.y += dist * std::sin(theta);
    } else {
        double back = theta + Pi<double>::value;
        line.start.x += -dist * std::cos(back);
        line.start.y += -dist * std::sin(back);
    }
    return line;
}

QX_API __qx_line_f64_ qxTrimLine(__qx_line_f64_ line, __qx_line_f64_ limit, int32_t which) noexcept
{
    if (which != 0 && which != 1)
        return line;
    __qx_point_f64_ x;
    if (!qxCalcIntersection(line, limit, &x))
        return line;
    (which == 0 ? line.start : line.end) = x;
    return line;
}

QX_API int32_t qxCalcIntersection(__qx_line_f64_ l1, __qx_line_f64_ l2,
                                  __qx_point_f64_ *out) noexcept
{
    Vec2<float> x;
    if (!segmentsMeet(asVec<float>(l1.start), asVec<float>(l1.end), asVec<float>(l2.start),
                      asVec<float>(l2.end), &x))
        return 0;
    if (out)
        *out = {x.x, x.y};
    return 1;
}

QX_API int32_t qxCalcPointToLineDist(__qx_point_ start, __qx_point_ end, __qx_point_ p,
                                     int32_t asLine) noexcept
{
    return truncI(intSegmentDistance(p, start, end, asLine));
}

QX_API float qxCalcPointToLineDistE1(__qx_point_f_ start, __qx_point_f_ end, __qx_point_f_ p,
                                     int32_t asLine) noexcept
{
    return realSegmentDistance<float>(p, start, end, asLine);
}

QX_API double qxCalcPointToLineDistE2(__qx_point_f64_ start, __qx_point_f64_ end, __qx_point_f64_ p,
                                      int32_t asLine) noexcept
{
    return realSegmentDistance<double>(p, start, end, asLine);
}

QX_API int32_t qxCalcPointToLineDistance(int32_t x, int32_t y, __qx_point_ start, __qx_point_ end,
                                         int32_t asLine) noexcept
{
    return truncI(intSegmentDistance({x, y}, start, end, asLine));
}

QX_API float qxCalcPointToLineDistanceE1(int32_t x, int32_t y, __qx_point_ start, __qx_point_ end,
                                         int32_t asLine) noexcept
{
    return intSegmentDistance({x, y}, start, end, asLine);
}

QX_API float qxCalcPointToLineDistanceE2(float x, float y, __qx_point_f_ start, __qx_point_f_ end,
                                         int32_t asLine) noexcept
{
    return realSegmentDistance<float>(__qx_point_f_{x, y}, start, end, asLine);
}

QX_API int32_t qxCalcPointToPolylineDistance(int32_t x, int32_t y, const __qx_point_ *points,
                                             int32_t count, int32_t closed) noexcept
{
    if (!points || count <= 0)
        return 0;
    float first = intLength(int64_t{x} - points[0].x, int64_t{y} - points[0].y);
    if (count == 1)
        return truncI(first);
    if (count == 2)
        return qxCalcPointToLineDistance(x, y, points[0], points[1], 0);
    float best = first;
    auto consider = [&](const __qx_point_ &a, const __qx_point_ &b) {
        float d = static_cast<float>(qxCalcPointToLineDistance(x, y, a, b, 0));
        if (d < best)
            best = d;
    };
    for (int32_t i = 0; i + 1 < count; ++i)
        consider(points[i], points[i + 1]);
    if (closed)
        consider(points[count - 1], points[0]);
    return truncI(best);
}

QX_API double qxDistPL(__qx_point_f64_ p, __qx_line_f64_ line) noexcept
{
    Vec2<float> q = asVec<float>(p), s = asVec<float>(line.start), e = asVec<float>(line.end);
    if (s.x != e.x || s.y != e.y)
        return std::fabs((e.x - q.x) * (s.y - q.y) - (s.x - q.x) * (e.y - q.y)) /
               realLength<float>(e.x - s.x, e.y - s.y);
    return realLength<float>(q.x - s.x, q.y - s.y);
}

QX_API double qxDistLL(__qx_line_f64_ l1, __qx_line_f64_ l2) noexcept
{
    return (qxDistPL(l1.start, l2) + qxDistPL(l1.end, l2)) / 2;
}

} // extern "C"

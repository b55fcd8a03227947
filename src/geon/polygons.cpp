// polygons.cpp - measures of point arrays (area, length, centre, bounding
// rectangle, pieces of a closed polygon), crossing-count point-in-polygon
// tests, in-place moves, rotations and scaling, and chain compression.
#include "geon_internal.h"

using namespace qx::geo;

namespace {

// Shoelace sum accumulated in single precision.
template <typename P> double polygonArea(const P *pts, int32_t n)
{
    // Fewer than three points enclose no area, so they and a null array give 0.
    if (!pts || n < 3)
        return 0;
    // Coordinates are narrowed to float before summing, so large integer or double coordinates
    // lose precision in the sum, not only in the result.
    auto x = [pts](int32_t i) { return static_cast<float>(pts[i].x); };
    auto y = [pts](int32_t i) { return static_cast<float>(pts[i].y); };
    // Each term is y(i) times the x difference of its two neighbours, wrapping at both ends; for
    // the unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 0, -1, -1, so s is -2 and fabs of s
    // / 2 gives area 1 whatever the winding direction.
    float s = y(0) * (x(1) - x(n - 1));
    for (int32_t i = 1; i < n; ++i)
        s += y(i) * (x(i + 1 == n ? 0 : i + 1) - x(i - 1));
    return std::fabs(s / 2);
}

// Differences are taken in double, so subtracting integer coordinates cannot overflow.
template <typename P> double segmentLength(const P &a, const P &b)
{
    double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
    double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
    return std::sqrt(dx * dx + dy * dy);
}

template <typename P> double polylineLength(const P *pts, int32_t n, int32_t closed)
{
    if (!pts || n <= 0)
        return 0;
    // A single point is given length 1 rather than 0.
    if (n == 1)
        return 1.0;
    double sum = 0;
    for (int32_t i = 0; i + 1 < n; ++i)
        sum += segmentLength(pts[i], pts[i + 1]);
    // closed adds the edge from the last point back to the first; with only two points that counts
    // the one segment twice.
    if (closed)
        sum += segmentLength(pts[n - 1], pts[0]);
    return sum;
}

// Mean of the points: summed and divided in A (64-bit integers, float or
// double).
template <typename A, typename R, typename P> R centerOf(const P *pts, int32_t n)
{
    // A null array or a count of zero or less yields a value-initialised point with both
    // coordinates zero.
    R c{};
    if (!pts || n <= 0)
        return c;
    A sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        sx += static_cast<A>(pts[i].x);
        sy += static_cast<A>(pts[i].y);
    }
    // Division happens in A, so the integer form truncates toward zero: x values 1 and 2 give 1,
    // and -1 and -2 give -1.
    c.x = static_cast<decltype(c.x)>(sx / static_cast<A>(n));
    c.y = static_cast<decltype(c.y)>(sy / static_cast<A>(n));
    return c;
}

// Exact equality, used by compressChain to skip repeated points and by qxIsSubPolygon to match
// vertices.
bool samePoint(const __qx_point_ &a, const __qx_point_ &b)
{
    return a.x == b.x && a.y == b.y;
}

// Rotation of a real point array about (cx, cy) in precision F.
template <typename F, typename P> void rotateReal(P *pts, int32_t n, F cx, F cy, F angle)
{
    if (!pts || n <= 0)
        return;
    for (int32_t i = 0; i < n; ++i) {
        // rotateOffset turns the offset from the centre and the centre is added back, so a point
        // at (cx, cy) stays where it is.
        Vec2<F> d =
            rotateOffset<F>(static_cast<F>(pts[i].x) - cx, static_cast<F>(pts[i].y) - cy, angle);
        pts[i].x = cx + d.x;
        pts[i].y = cy + d.y;
    }
}

template <typename P, typename F> void moveReal(P *pts, int32_t n, F dx, F dy)
{
    if (!pts || n <= 0)
        return;
    for (int32_t i = 0; i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
}

template <typename P, typename F> void scaleReal(P *pts, int32_t n, F sx, F sy)
{
    if (!pts || n <= 0)
        return;
    for (int32_t i = 0; i < n; ++i) {
        pts[i].x *= sx;
        pts[i].y *= sy;
    }
}

// Chain compression.  Every run of equal steps (repeated points skipped) is
// replaced by its first and last point.  r, the write position, never
// passes s, the read position, and every value is held in a local before
// its slot can be overwritten.
int32_t compressChain(__qx_point_ *pts, int32_t count)
{
    int32_t r = 0, s = 0;
    for (;;) {
        // qxApproxLine only calls this with count of at least 3, so the first read is in range;
        // later passes start only when at least two points remain.
        const __qx_point_ anchor = pts[s++];
        while (s < count && samePoint(pts[s], anchor))
            ++s;
        // Only repeats of the anchor were left, so it is written once and ends the output.
        if (s == count) {
            pts[r++] = anchor;
            return r;
        }
        __qx_point_ last = pts[s++];
        // The run's step is the first move away from the anchor, held in 64 bits so subtracting
        // extreme coordinates cannot overflow.
        const int64_t dx = int64_t{last.x} - anchor.x, dy = int64_t{last.y} - anchor.y;
        while (s < count) {
            const __qx_point_ q = pts[s];
            // Repeats of the current end neither extend nor break the run.
            if (samePoint(q, last))
                ++s;
            else if (int64_t{q.x} - last.x == dx && int64_t{q.y} - last.y == dy) {
                last = q;
                ++s;
            } else
                break;
        }
        const int32_t remaining = count - s;
        // tail is read before any write because the third write below lands on slot r + 2, which
        // can equal s: for (0,0),(1,1),(5,0) the run ends with s at 2 and pts[2] is then
        // overwritten by (1,1).
        const __qx_point_ tail = remaining == 1 ? pts[s] : anchor;
        pts[r++] = anchor;
        pts[r++] = last;
        if (remaining == 0)
            return r;
        if (remaining >= 2)
            continue; // the point that ended the run anchors the next one
        // One point is left after the run: the run's end once more, then
        // that point unless it repeats the end or there is no room.
        pts[r++] = last;
        // For (0,0),(1,1),(2,2),(3,3),(5,3) the output is (0,0),(3,3),(3,3),(5,3) and 4 is
        // returned.
        if (!samePoint(tail, last) && r < count)
            pts[r++] = tail;
        return r;
    }
}

} // namespace

extern "C" {

QX_API double qxCalcPolygonArea(const __qx_point_f_ *points, int32_t count) noexcept
{
    // Float points here; the E1 form takes integer points, and both go through the float-precision
    // sum.
    return polygonArea(points, count);
}

QX_API double qxCalcPolygonAreaE1(const __qx_point_ *points, int32_t count) noexcept
{
    return polygonArea(points, count);
}

QX_API double qxCalcPolylineLength(const __qx_point_f_ *points, int32_t count,
                                   int32_t closed) noexcept
{
    return polylineLength(points, count, closed);
}

QX_API double qxCalcPolylineLengthE1(const __qx_point_ *points, int32_t count,
                                     int32_t closed) noexcept
{
    return polylineLength(points, count, closed);
}

QX_API double qxCalcPolylineLengthE2(const __qx_point_f64_ *points, int32_t count,
                                     int32_t closed) noexcept
{
    return polylineLength(points, count, closed);
}

QX_API __qx_point_ qxCalcPolygonCenter(const __qx_point_ *points, int32_t count) noexcept
{
    // Integer points are summed in 64 bits, so many large coordinates do not overflow before the
    // division.
    return centerOf<int64_t, __qx_point_>(points, count);
}

QX_API __qx_point_f_ qxCalcPolygonCenterE1(const __qx_point_f_ *points, int32_t count) noexcept
{
    return centerOf<float, __qx_point_f_>(points, count);
}

QX_API __qx_point_f64_ qxCalcPolygonCenterE2(const __qx_point_f64_ *points, int32_t count) noexcept
{
    return centerOf<double, __qx_point_f64_>(points, count);
}

QX_API __qx_rect qxCalcBoundRect(const __qx_point_ *points, int32_t count) noexcept
{
    return boundRect<__qx_rect>(points, count);
}

QX_API __qx_rect_f_ qxCalcBoundRectE1(const __qx_point_f_ *points, int32_t count) noexcept
{
    return boundRect<__qx_rect_f_>(points, count);
}

QX_API __qx_rect_f64_ qxCalcBoundRectE2(const __qx_point_f64_ *points, int32_t count) noexcept
{
    return boundRect<__qx_rect_f64_>(points, count);
}

QX_API int32_t qxGetSubPolygonVertex(const __qx_point_ *src, int32_t srcCount, int32_t from,
                                     int32_t to, __qx_point_ *dst, int32_t dstCount) noexcept
{
    // from and to must both be valid indices; any bad argument writes nothing and returns 0.
    if (!src || !dst || srcCount <= 0 || dstCount <= 0 || from < 0 || from >= srcCount || to < 0 ||
        to >= srcCount)
        return 0;
    int32_t written = 0;
    // from > to walks through the closing edge: from .. last, then 0 .. to.
    int32_t i = from;
    // Output stops at dstCount even if to has not been reached, and from equal to to copies one
    // point; with srcCount 5, from 3 and to 1 the copied indices are 3, 4, 0, 1 and 4 is returned.
    while (written < dstCount) {
        dst[written++] = src[i];
        if (i == to)
            break;
        i = i + 1 == srcCount ? 0 : i + 1;
    }
    return written;
}

QX_API double qxGetSubPolygonPerimeter(const __qx_point_ *points, int32_t count, int32_t from,
                                       int32_t to) noexcept
{
    if (!points || count <= 0 || from < 0 || from >= count || to < 0 || to >= count)
        return 0;
    // Equal indices give 1 rather than 0, like the single-point rule of polylineLength.
    if (from == to)
        return 1.0;
    // Sums the segments that start at first through lastStart; when lastStart is below first
    // nothing is added.
    auto runLength = [points](int32_t first, int32_t lastStart) {
        double sum = 0;
        for (int32_t i = first; i <= lastStart; ++i)
            sum += segmentLength(points[i], points[i + 1]);
        return sum;
    };
    // The path ends at vertex to - 1: the segment into vertex to is left out.
    if (from < to)
        return runLength(from, to - 2);
    // With count 6, from 4 and to 2 this sums 4-5, the closing edge 5-0, and 0-1, ending at vertex
    // 1.
    return runLength(from, count - 2) + segmentLength(points[count - 1], points[0]) +
           runLength(0, to - 2);
}

QX_API int32_t qxIsPointInPolygon(__qx_point_ p, const __qx_point_ *poly, int32_t count) noexcept
{
    // The point-in-polygon forms pass their coordinates and polygon straight to crossingTest and
    // return its result as is.
    return crossingTest(p.x, p.y, poly, count);
}

QX_API int32_t qxIsPointInPolygonE1(int32_t x, int32_t y, const __qx_point_ *poly,
                                    int32_t count) noexcept
{
    return crossingTest(x, y, poly, count);
}

QX_API int32_t qxIsPointInPolygonE2(__qx_point_f_ p, const __qx_point_f_ *poly,
                                    int32_t count) noexcept
{
    return crossingTest(p.x, p.y, poly, count);
}

QX_API int32_t qxIsPointInPolygonE3(float x, float y, const __qx_point_f_ *poly,
                                    int32_t count) noexcept
{
    return crossingTest(x, y, poly, count);
}

QX_API int32_t qxIsPointInPolygonE6(double x, double y, const __qx_point_f64_ *poly,
                                    int32_t count) noexcept
{
    return crossingTest(x, y, poly, count);
}

QX_API int32_t qxIsSubPolygon(const __qx_point_ *poly, int32_t count, const __qx_point_ *pts,
                              int32_t n, int32_t allowVertex) noexcept
{
    // Polygons of fewer than four points, a null point list and an empty one all answer 0.
    if (!poly || count < 4 || !pts || n <= 0)
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        // A point passes when crossingTest reports it; otherwise it passes only if allowVertex is
        // set and it equals one of the polygon's vertices.
        if (crossingTest(pts[i].x, pts[i].y, poly, count))
            continue;
        bool vertex = false;
        for (int32_t j = 0; allowVertex && !vertex && j < count; ++j)
            vertex = samePoint(pts[i], poly[j]);
        // One failing point makes the answer 0; reaching the end means every point passed.
        if (!vertex)
            return 0;
    }
    return 1;
}

QX_API void qxMovePolylineI32(__qx_point_ *points, int32_t count, int32_t dx, int32_t dy) noexcept
{
    if (!points || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // The addition goes through wrapAdd, as qxMoveRect does for its edges.
        points[i].x = wrapAdd(points[i].x, dx);
        points[i].y = wrapAdd(points[i].y, dy);
    }
}

QX_API void qxMovePolylineF32(__qx_point_f_ *points, int32_t count, float dx, float dy) noexcept
{
    moveReal(points, count, dx, dy);
}

QX_API void qxMovePolylineF64(__qx_point_f64_ *points, int32_t count, double dx, double dy) noexcept
{
    moveReal(points, count, dx, dy);
}

QX_API void qxRotateVertex(__qx_point_ *points, int32_t count, int32_t cx, int32_t cy,
                           float angle) noexcept
{
    if (!points || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        points[i] = rotateIntPoint(points[i], cx, cy, angle);
}

QX_API void qxRotateVertexE1(__qx_point_f_ *points, int32_t count, float cx, float cy,
                             float angle) noexcept
{
    rotateReal<float>(points, count, cx, cy, angle);
}

QX_API void qxRotateVertexE2(__qx_point_f64_ *points, int32_t count, double cx, double cy,
                             double angle) noexcept
{
    rotateReal<double>(points, count, cx, cy, angle);
}

QX_API void qxScaleVertex(__qx_point_ *points, int32_t count, float sx, float sy) noexcept
{
    if (!points || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // The product is taken in float and 0.5 is added before truncI, so 3 scaled by 0.5 gives
        // 1.5 + 0.5 = 2.0.
        points[i].x = truncI(static_cast<float>(points[i].x) * sx + 0.5f);
        points[i].y = truncI(static_cast<float>(points[i].y) * sy + 0.5f);
    }
}

// E1 scales double points and E2 float points, each in its own precision.
QX_API void qxScaleVertexE1(__qx_point_f64_ *points, int32_t count, double sx, double sy) noexcept
{
    scaleReal(points, count, sx, sy);
}

QX_API void qxScaleVertexE2(__qx_point_f_ *points, int32_t count, float sx, float sy) noexcept
{
    scaleReal(points, count, sx, sy);
}

QX_API int32_t qxApproxLine(__qx_point_ *points, int32_t count) noexcept
{
    if (!points || count <= 0)
        return 0;
    // Two or fewer points have no run to shorten and come back unchanged; otherwise the array is
    // rewritten in place and the new count returned.
    if (count < 3)
        return count;
    return compressChain(points, count);
}

} // extern "C"

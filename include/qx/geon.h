/*
 * geon.h - plane geometry, the fast Fourier transform and small pixel
 * statistics.
 *
 * Contents:
 *   points, lines and angles   orientation and side tests, direction and
 *                              opening angles, rotation, midpoints, points
 *                              along a line, perpendicular feet, derived
 *                              lines, segment intersection, distances
 *   polygons and rectangles    area, length, centre, bounding rectangle,
 *                              pieces of a polygon, point-in-polygon tests,
 *                              in-place moves, rotations and scaling, chain
 *                              compression, offsetting, the inclusive
 *                              rectangle and the rotated box
 *   arcs and ellipses          circles through three points, raster
 *                              ellipses, the ellipse fit (last section)
 *   Fourier transform          qxFft, qxUnfft, qxFftMul, qxFftScale and
 *                              their E1 (double real), E2 (float complex)
 *                              and E3 (double complex) members
 *   pixel statistics           Otsu threshold, gray value and shading of a
 *                              colour, pyramid scales, depth, pitch, powers
 *
 * Conventions:
 *   - x grows to the right, y downwards.  Angles are in degrees unless an
 *     argument says otherwise; a direction angle is atan2(dy, dx) brought
 *     into [0, 360) degrees or [0, 2 pi) radians, and a positive rotation
 *     turns from +x towards +y (clockwise on the screen).
 *   - Members of one family differ in their point type (integer, float,
 *     double) and compute in the precision each declaration states.  A
 *     result stored into an integer field is either truncated toward zero
 *     ("trunc") or has 0.5 added first ("half-up"); a value beyond the
 *     32-bit range saturates and a value that is not a number stores 0.
 *   - Integer cross products and sums are computed exactly (in wider
 *     integers), so coordinates anywhere in the 32-bit range give the
 *     mathematically right sign.
 *   - Polygons are closed point arrays (the last point connects back to the
 *     first without being repeated); polylines are open unless a closed flag
 *     says otherwise.  A null array or a count of 0 or less gives the neutral
 *     result each function names (0, a zero record, or no change).
 *   - Nothing here keeps state between calls or locks; every function may be
 *     called from any thread.  Only the Fourier transform touches the
 *     calling thread's last error.  Polygon offsetting and qxCalcOtsu take
 *     temporary memory and give it back before they return.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_GEON_H
#define QX_GEON_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* ======================================================================
 * Points, lines and angles
 * ====================================================================== */

/* Side of P against the line start->end, from the cross product
 * c = (end - start) x (P - start): 1 when c > 0, 0 when c < 0, -1 when P lies
 * on the line.  Integer, float and double arithmetic. */
QX_API int32_t qxCalcPointToLineOrient(__qx_point_ start, __qx_point_ end,
                                       __qx_point_ p) QX_NOEXCEPT;
QX_API int32_t qxCalcPointToLineOrientE1(__qx_point_f_ start, __qx_point_f_ end,
                                         __qx_point_f_ p) QX_NOEXCEPT;
QX_API int32_t qxCalcPointToLineOrientE2(__qx_point_f64_ start, __qx_point_f64_ end,
                                         __qx_point_f64_ p) QX_NOEXCEPT;
/* 1 when P lies on the left of start->end as seen on the screen (c < 0);
 * collinear points are not on the left. */
QX_API int32_t qxIsPointLeftToLine(__qx_point_f64_ start, __qx_point_f64_ end,
                                   __qx_point_f64_ p) QX_NOEXCEPT;
QX_API int32_t qxIsPointLeftToLineE1(__qx_line_f64_ line, __qx_point_f64_ p) QX_NOEXCEPT;
/* 1 when (P2 - P1) x (P3 - P2) < 0: clockwise in y-up terms, which looks
 * counter-clockwise on a y-down image. */
QX_API int32_t qxIsClockWise(__qx_point_ p1, __qx_point_ p2, __qx_point_ p3) QX_NOEXCEPT;
QX_API int32_t qxIsClockWiseE1(__qx_point_f64_ p1, __qx_point_f64_ p2,
                               __qx_point_f64_ p3) QX_NOEXCEPT;
QX_API int32_t qxIsClockWiseE2(__qx_point_f_ p1, __qx_point_f_ p2, __qx_point_f_ p3) QX_NOEXCEPT;

/* Direction angle of (x1, y1)->(x2, y2): [0, 360) degrees when inDegrees is
 * non-zero, else [0, 2 pi) radians; a zero vector gives 0. */
QX_API double qxGetNormalAngle(double x1, double y1, double x2, double y2,
                               int32_t inDegrees) QX_NOEXCEPT;
/* The same for the vector (dx, dy); note dy comes first, as in atan2. */
QX_API double qxGetNormalAngleE1(double dy, double dx, int32_t inDegrees) QX_NOEXCEPT;
QX_API float qxGetNormalAngleE2(float dy, float dx, int32_t inDegrees) QX_NOEXCEPT;
/* Opening angle at V between V->A and V->B, in [0, pi] or [0, 180]; single
 * precision.  An arm of zero length gives not-a-number. */
QX_API double qxCalc3PAngle(__qx_point_f_ v, __qx_point_f_ a, __qx_point_f_ b,
                            int32_t inDegrees) QX_NOEXCEPT;
QX_API double qxCalc3PAngleE1(__qx_point_f64_ v, __qx_point_f64_ a, __qx_point_f64_ b,
                              int32_t inDegrees) QX_NOEXCEPT;
/* Angle between the directions of l1 and l2, in [0, pi] or [0, 180]. */
QX_API double qxCalcLineAngle(__qx_line_f_ l1, __qx_line_f_ l2, int32_t inDegrees) QX_NOEXCEPT;
QX_API double qxCalcLineAngleE1(__qx_line_f64_ l1, __qx_line_f64_ l2,
                                int32_t inDegrees) QX_NOEXCEPT;

/* P rotated about (cx, cy) by angle degrees; single precision, trunc. */
QX_API __qx_point_ qxRotatePoint(__qx_point_ p, int32_t cx, int32_t cy, float angle) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxRotatePointE1(__qx_point_f64_ p, double cx, double cy,
                                       double angle) QX_NOEXCEPT;
/* end rotated about start by angle * 10^-decimals degrees (decimals <= 0:
 * angle itself); double precision, half-up. */
QX_API __qx_point_ qxRotateLine(__qx_point_ start, __qx_point_ end, int32_t angle,
                                int32_t decimals) QX_NOEXCEPT;
QX_API __qx_point_ qxRotateLineE1(int32_t x1, int32_t y1, __qx_point_ end, int32_t angle,
                                  int32_t decimals) QX_NOEXCEPT;
/* end rotated about start by angle degrees, double precision. */
QX_API __qx_point_f_ qxRotateLineE2(__qx_point_f_ start, __qx_point_f_ end,
                                    double angle) QX_NOEXCEPT;
QX_API __qx_point_f_ qxRotateLineE3(double x1, double y1, __qx_point_f_ end,
                                    double angle) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxRotateLineE4(double x1, double y1, double x2, double y2,
                                      double angle) QX_NOEXCEPT;

/* Midpoints.  qxDeriveMidPoint divides the integer sum by 2 truncating
 * toward zero; E2 returns the integer sum / 2.0 as floats. */
QX_API __qx_point_ qxDeriveMidPoint(__qx_point_ a, __qx_point_ b) QX_NOEXCEPT;
QX_API __qx_point_f_ qxDeriveMidPointE1(__qx_point_f_ a, __qx_point_f_ b) QX_NOEXCEPT;
QX_API __qx_point_f_ qxDeriveMidPointE2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxDeriveMidPointE3(__qx_point_f64_ a, __qx_point_f64_ b) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxDeriveMidPointE4(double x1, double y1, double x2, double y2) QX_NOEXCEPT;
/* The point at signed distance dist from start along start->end (backwards
 * for a negative dist; along +x when start equals end); double precision,
 * half-up for the integer member. */
QX_API __qx_point_ qxCalcPointAlongLine(__qx_point_ start, __qx_point_ end,
                                        int32_t dist) QX_NOEXCEPT;
QX_API __qx_point_f_ qxCalcPointAlongLineE1(__qx_point_f_ start, __qx_point_f_ end,
                                            float dist) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxCalcPointAlongLineE2(__qx_point_f64_ start, __qx_point_f64_ end,
                                              double dist) QX_NOEXCEPT;
/* Foot of the perpendicular from P onto the line start->end, written to
 * foot when it is not null (start itself when start equals end).  Returns 1
 * when the foot, as stored, lies within the segment's bounding box.  The
 * base member and Ex compute in single precision, E1 in single precision
 * with a truncated foot, E2 and E3 in double. */
QX_API int32_t qxCalcPerpdPoint(__qx_point_f_ start, __qx_point_f_ end, __qx_point_f_ p,
                                __qx_point_f_ *foot) QX_NOEXCEPT;
QX_API int32_t qxCalcPerpdPointE1(__qx_point_ start, __qx_point_ end, __qx_point_ p,
                                  __qx_point_ *foot) QX_NOEXCEPT;
QX_API int32_t qxCalcPerpdPointE2(__qx_point_f64_ start, __qx_point_f64_ end, __qx_point_f64_ p,
                                  __qx_point_f64_ *foot) QX_NOEXCEPT;
QX_API int32_t qxCalcPerpdPointE3(__qx_line_f64_ line, __qx_point_f64_ p,
                                  __qx_point_f64_ *foot) QX_NOEXCEPT;
QX_API int32_t qxCalcPerpdPointEx(__qx_line_f_ line, __qx_point_f_ p,
                                  __qx_point_f_ *foot) QX_NOEXCEPT;

/* The segment moved sideways by dist along (-sin t, cos t), t being its
 * direction.  E1 computes in single precision and stores half-up. */
QX_API __qx_line_f64_ qxDeriveParallel(__qx_line_f64_ line, double dist) QX_NOEXCEPT;
QX_API __qx_line_ qxDeriveParallelE1(__qx_line_ line, int32_t dist) QX_NOEXCEPT;
QX_API __qx_line_f_ qxDeriveParallelE2(__qx_line_f_ line, float dist) QX_NOEXCEPT;
/* A segment perpendicular to the line through its end point (its start
 * point when reversed is non-zero): centred on it with length |length|, or
 * starting there and running |length| to the +90 degree side (length > 0)
 * or the -90 degree side (length < 0).  E1: double precision, trunc. */
QX_API __qx_line_f64_ qxDerivePerpend(__qx_line_f64_ line, double length, int32_t centered,
                                      int32_t reversed) QX_NOEXCEPT;
QX_API __qx_line_ qxDerivePerpendE1(__qx_line_ line, int32_t length, int32_t centered,
                                    int32_t reversed) QX_NOEXCEPT;
/* dist >= 0 moves the end dist further out; dist < 0 moves the start |dist|
 * backwards; the other point stays. */
QX_API __qx_line_f64_ qxExtendLine(__qx_line_f64_ line, double dist) QX_NOEXCEPT;
/* Replaces the start (which = 0) or the end (which = 1) by the intersection
 * with limit; any other which, or no intersection, gives the line back. */
QX_API __qx_line_f64_ qxTrimLine(__qx_line_f64_ line, __qx_line_f64_ limit,
                                 int32_t which) QX_NOEXCEPT;
/* 1 when the two segments cross or touch (out receives the point when it
 * is not null); parallel and collinear segments give 0.  Single precision. */
QX_API int32_t qxCalcIntersection(__qx_line_f64_ l1, __qx_line_f64_ l2,
                                  __qx_point_f64_ *out) QX_NOEXCEPT;

/* Distance from P to the segment start-end, or to the whole line when
 * asLine is non-zero.  The integer members measure to the truncated foot,
 * take a single-precision square root and truncate;
 * qxCalcPointToLineDistanceE1 returns that root before truncation. */
QX_API int32_t qxCalcPointToLineDist(__qx_point_ start, __qx_point_ end, __qx_point_ p,
                                     int32_t asLine) QX_NOEXCEPT;
QX_API float qxCalcPointToLineDistE1(__qx_point_f_ start, __qx_point_f_ end, __qx_point_f_ p,
                                     int32_t asLine) QX_NOEXCEPT;
QX_API double qxCalcPointToLineDistE2(__qx_point_f64_ start, __qx_point_f64_ end, __qx_point_f64_ p,
                                      int32_t asLine) QX_NOEXCEPT;
QX_API int32_t qxCalcPointToLineDistance(int32_t x, int32_t y, __qx_point_ start, __qx_point_ end,
                                         int32_t asLine) QX_NOEXCEPT;
QX_API float qxCalcPointToLineDistanceE1(int32_t x, int32_t y, __qx_point_ start, __qx_point_ end,
                                         int32_t asLine) QX_NOEXCEPT;
QX_API float qxCalcPointToLineDistanceE2(float x, float y, __qx_point_f_ start, __qx_point_f_ end,
                                         int32_t asLine) QX_NOEXCEPT;
/* Smallest distance from (x, y) to the polyline (closing segment included
 * when closed is non-zero and count >= 3); 0 for null points or count <= 0. */
QX_API int32_t qxCalcPointToPolylineDistance(int32_t x, int32_t y, const __qx_point_ *points,
                                             int32_t count, int32_t closed) QX_NOEXCEPT;
/* Distance from P to the infinite line (to line.start when the line's points
 * coincide), single precision; qxDistLL averages the distances of l1's two
 * points to l2. */
QX_API double qxDistPL(__qx_point_f64_ p, __qx_line_f64_ line) QX_NOEXCEPT;
QX_API double qxDistLL(__qx_line_f64_ l1, __qx_line_f64_ l2) QX_NOEXCEPT;

/* ======================================================================
 * Polygons, rectangles and boxes
 * ====================================================================== */

/* Enclosed area, whatever the vertex order; 0 for fewer than 3 points.
 * Accumulated in single precision. */
QX_API double qxCalcPolygonArea(const __qx_point_f_ *points, int32_t count) QX_NOEXCEPT;
QX_API double qxCalcPolygonAreaE1(const __qx_point_ *points, int32_t count) QX_NOEXCEPT;
/* Sum of the segment lengths (closing segment when closed is non-zero);
 * a single point gives 1.0. */
QX_API double qxCalcPolylineLength(const __qx_point_f_ *points, int32_t count,
                                   int32_t closed) QX_NOEXCEPT;
QX_API double qxCalcPolylineLengthE1(const __qx_point_ *points, int32_t count,
                                     int32_t closed) QX_NOEXCEPT;
QX_API double qxCalcPolylineLengthE2(const __qx_point_f64_ *points, int32_t count,
                                     int32_t closed) QX_NOEXCEPT;
/* Mean of the points; the integer member divides the 64-bit sum truncating
 * toward zero. */
QX_API __qx_point_ qxCalcPolygonCenter(const __qx_point_ *points, int32_t count) QX_NOEXCEPT;
QX_API __qx_point_f_ qxCalcPolygonCenterE1(const __qx_point_f_ *points, int32_t count) QX_NOEXCEPT;
QX_API __qx_point_f64_ qxCalcPolygonCenterE2(const __qx_point_f64_ *points,
                                             int32_t count) QX_NOEXCEPT;
/* (min x, min y, max x, max y); all zero for null points or count <= 0. */
QX_API __qx_rect qxCalcBoundRect(const __qx_point_ *points, int32_t count) QX_NOEXCEPT;
QX_API __qx_rect_f_ qxCalcBoundRectE1(const __qx_point_f_ *points, int32_t count) QX_NOEXCEPT;
QX_API __qx_rect_f64_ qxCalcBoundRectE2(const __qx_point_f64_ *points, int32_t count) QX_NOEXCEPT;
/* Copies the vertices from, from+1, ..., to of the closed polygon src into
 * dst (wrapping through the closing edge when from > to), at most dstCount
 * of them; returns the number copied, 0 for bad arguments. */
QX_API int32_t qxGetSubPolygonVertex(const __qx_point_ *src, int32_t srcCount, int32_t from,
                                     int32_t to, __qx_point_ *dst, int32_t dstCount) QX_NOEXCEPT;
/* Length of the path from vertex from to vertex to - 1 along the closed
 * polygon (wrapping when from > to); 1.0 when from equals to. */
QX_API double qxGetSubPolygonPerimeter(const __qx_point_ *points, int32_t count, int32_t from,
                                       int32_t to) QX_NOEXCEPT;

/* Crossing-count tests: 1 inside, 0 outside; a point on an edge may come
 * out either way. */
QX_API int32_t qxIsPointInPolygon(__qx_point_ p, const __qx_point_ *poly,
                                  int32_t count) QX_NOEXCEPT;
QX_API int32_t qxIsPointInPolygonE1(int32_t x, int32_t y, const __qx_point_ *poly,
                                    int32_t count) QX_NOEXCEPT;
QX_API int32_t qxIsPointInPolygonE2(__qx_point_f_ p, const __qx_point_f_ *poly,
                                    int32_t count) QX_NOEXCEPT;
QX_API int32_t qxIsPointInPolygonE3(float x, float y, const __qx_point_f_ *poly,
                                    int32_t count) QX_NOEXCEPT;
QX_API int32_t qxIsPointInPolygonE6(double x, double y, const __qx_point_f64_ *poly,
                                    int32_t count) QX_NOEXCEPT;
/* Exact integer tests.  E4: 1 when (x, y) is inside or on outer and neither
 * inside nor on inner.  E5: 1 when inside or on the boundary; onEdge (when
 * not null) receives 1 on the boundary, else 0. */
QX_API int32_t qxIsPointInPolygonE4(int32_t x, int32_t y, const __qx_point_ *inner,
                                    int32_t innerCount, const __qx_point_ *outer,
                                    int32_t outerCount) QX_NOEXCEPT;
QX_API int32_t qxIsPointInPolygonE5(int32_t x, int32_t y, const __qx_point_ *poly, int32_t count,
                                    int32_t *onEdge) QX_NOEXCEPT;
/* 1 when every point of pts is inside poly (count >= 4), or, with
 * allowVertex non-zero, equal to one of its vertices. */
QX_API int32_t qxIsSubPolygon(const __qx_point_ *poly, int32_t count, const __qx_point_ *pts,
                              int32_t n, int32_t allowVertex) QX_NOEXCEPT;

/* In-place moves (integer coordinates wrap around), rotations about a
 * centre by angle degrees, and scaling. */
QX_API void qxMovePolylineI32(__qx_point_ *points, int32_t count, int32_t dx,
                              int32_t dy) QX_NOEXCEPT;
QX_API void qxMovePolylineF32(__qx_point_f_ *points, int32_t count, float dx, float dy) QX_NOEXCEPT;
QX_API void qxMovePolylineF64(__qx_point_f64_ *points, int32_t count, double dx,
                              double dy) QX_NOEXCEPT;
QX_API void qxRotateVertex(__qx_point_ *points, int32_t count, int32_t cx, int32_t cy,
                           float angle) QX_NOEXCEPT;
QX_API void qxRotateVertexE1(__qx_point_f_ *points, int32_t count, float cx, float cy,
                             float angle) QX_NOEXCEPT;
QX_API void qxRotateVertexE2(__qx_point_f64_ *points, int32_t count, double cx, double cy,
                             double angle) QX_NOEXCEPT;
/* qxScaleVertex: x = trunc(x * sx + 0.5), y likewise, single precision. */
QX_API void qxScaleVertex(__qx_point_ *points, int32_t count, float sx, float sy) QX_NOEXCEPT;
QX_API void qxScaleVertexE1(__qx_point_f64_ *points, int32_t count, double sx,
                            double sy) QX_NOEXCEPT;
QX_API void qxScaleVertexE2(__qx_point_f_ *points, int32_t count, float sx, float sy) QX_NOEXCEPT;

/* Rewrites a chain of neighbouring pixels in place as the end points of its
 * straight runs; returns the new count (never more than count; count itself
 * below 3; 0 for null points). */
QX_API int32_t qxApproxLine(__qx_point_ *points, int32_t count) QX_NOEXCEPT;
/* Moves every vertex by dist along the edge normals (to the outside of a
 * polygon listed clockwise on the screen for dist > 0), keeping the count.
 * A polygon with a degenerate vertex that cannot be placed is left as it
 * was; nothing reports that.  The integer member truncates. */
QX_API void qxOffsetPolygon(__qx_point_f_ *points, int32_t count, float dist) QX_NOEXCEPT;
QX_API void qxOffsetPolygonI32(__qx_point_ *points, int32_t count, int32_t dist) QX_NOEXCEPT;
/* Offsetting with round joins: dist > 0 grows the polygon and dist < 0
 * shrinks it, whatever its orientation; the result may have more or fewer
 * vertices.  When the offset vanishes the input is the result.  Round joins
 * lie slightly inside the true offset (by up to 0.25 unit).
 * E1 copies at most dstCount points into dst and returns that number, or
 * returns the result's size when dst is null or dstCount <= 0.  E2 writes at
 * most count points back into points and returns that number.  Both return
 * 0 for null points, count <= 0, or a result beyond the 32-bit range. */
QX_API int32_t qxOffsetPolygonE1(const __qx_point_ *src, int32_t srcCount, int32_t dist,
                                 __qx_point_ *dst, int32_t dstCount) QX_NOEXCEPT;
QX_API int32_t qxOffsetPolygonE2(__qx_point_ *points, int32_t count, int32_t dist) QX_NOEXCEPT;

/* Rectangles are inclusive.  A rectangle is empty unless left < right and
 * top < bottom, and null (inverted) when right < left or bottom < top. */
QX_API _qx_size_ qxGetRectSize(__qx_rect r, int32_t inclusive) QX_NOEXCEPT;
QX_API int32_t qxGetRectWidth(__qx_rect r, int32_t inclusive) QX_NOEXCEPT;
QX_API int32_t qxGetRectHeight(__qx_rect r, int32_t inclusive) QX_NOEXCEPT;
QX_API __qx_point_ qxGetRectCenter(__qx_rect r) QX_NOEXCEPT;
QX_API int32_t qxIsNullRect(__qx_rect r) QX_NOEXCEPT;
QX_API int32_t qxIsRectEmpty(__qx_rect r) QX_NOEXCEPT;
QX_API int32_t qxIsRectEqual(__qx_rect a, __qx_rect b) QX_NOEXCEPT;
/* Null rectangles sort first (two nulls compare equal); otherwise the
 * areas (right - left) * (bottom - top) are compared: -1, 0 or 1. */
QX_API int32_t qxCompareRect(__qx_rect a, __qx_rect b) QX_NOEXCEPT;
/* Swaps inverted sides in place; returns r (null stays null). */
QX_API __qx_rect *qxNormalizeRect(__qx_rect *r) QX_NOEXCEPT;
QX_API int32_t qxIsRectSurround(__qx_rect outer, __qx_rect inner) QX_NOEXCEPT;
/* As qxIsRectSurround; 0 when either pointer is null. */
QX_API int32_t qxIsRectSurroundE1(const __qx_rect *outer, const __qx_rect *inner) QX_NOEXCEPT;
/* onBorder = 0: 1 when P lies within r (inclusive).  onBorder non-zero: 1
 * when P lies on the line through one of the sides. */
QX_API int32_t qxIsPointInsideRect(__qx_rect r, __qx_point_ p, int32_t onBorder) QX_NOEXCEPT;
QX_API __qx_rect qxRectIntersect(__qx_rect a, __qx_rect b) QX_NOEXCEPT;
QX_API __qx_rect qxMoveRect(__qx_rect r, int32_t dx, int32_t dy) QX_NOEXCEPT;
/* Each field becomes trunc(field * factor + 0.5). */
QX_API __qx_rect qxScaleRect(__qx_rect r, double s) QX_NOEXCEPT;
QX_API __qx_rect qxScaleRectE1(__qx_rect r, double sx, double sy) QX_NOEXCEPT;
/* Bounding rectangle of the corners rotated about the centre. */
QX_API __qx_rect qxRotateRect(__qx_rect r, double angle) QX_NOEXCEPT;
/* The corners (left, top), (right, top), (right, bottom), (left, bottom)
 * into out; returns 4, or 0 (nothing written) when out is null or n < 4. */
QX_API int32_t qxRectToVertex(__qx_rect r, __qx_point_ *out, int32_t n) QX_NOEXCEPT;
QX_API int32_t qxRectToVertexE1(__qx_rect r, __qx_point_f_ *out, int32_t n) QX_NOEXCEPT;
QX_API int32_t qxRectToVertexE2(__qx_rect r, __qx_point_f64_ *out, int32_t n) QX_NOEXCEPT;
/* The largest centred sub-rectangle of aspect aspectW:aspectH; scale (when
 * not null) receives the pixels per aspect unit.  An all-zero rectangle and
 * scale 0 for non-positive aspects or an inverted r.  E1 moves the result
 * to the origin when relative is non-zero. */
QX_API __qx_rect qxAdaptRect(__qx_rect r, int32_t aspectW, int32_t aspectH,
                             double *scale) QX_NOEXCEPT;
QX_API __qx_rect qxAdaptRectE1(__qx_rect r, int32_t aspectW, int32_t aspectH, int32_t relative,
                               double *scale) QX_NOEXCEPT;

/* Corners of a rotated box, in the order (-w/2, -h/2), (+w/2, -h/2),
 * (+w/2, +h/2), (-w/2, +h/2) about the centre, each rotated by the box
 * angle; returns 4, or 0 (nothing written) when out is null or n < 4. */
QX_API int32_t qxBox2dToVertex(__qx_box2d_ box, __qx_point_ *out, int32_t n) QX_NOEXCEPT;
QX_API int32_t qxBox2dToVertexE1(__qx_box2d_ box, __qx_point_f_ *out, int32_t n) QX_NOEXCEPT;
QX_API int32_t qxBox2dToVertexE2(__qx_box2d_ box, __qx_point_f64_ *out, int32_t n) QX_NOEXCEPT;
/* Bounding rectangle of the integer corners, and its containment in r. */
QX_API __qx_rect qxBox2dToRect(__qx_box2d_ box) QX_NOEXCEPT;
QX_API int32_t qxIsBox2dInRect(__qx_box2d_ box, __qx_rect r) QX_NOEXCEPT;

/* ======================================================================
 * Fast Fourier transform
 *
 * One-dimensional, in place, for sizes 1..8192 elements (real values for
 * qxFft/E1 and their partners, complex values stored as real, imaginary
 * pairs for E2/E3).  The transform length N is the smallest power of two of
 * at least size and 2; other sizes run on a zero-padded copy of N elements
 * of which only the first size come back, so only power-of-two sizes keep
 * the whole spectrum.  Forward: Z(k) = sum z(n) exp(+2 pi i n k / N).
 *
 * Spectrum layout (no reordering pass): a complex spectrum holds Z(s(j)) at
 * position j, with s2 = (0, 1) and, for N >= 4, s(j) = 2 s'(j) over the
 * first half (s' of N/2) and (4 s''(j) + 1) mod N, then (4 s''(j) - 1) mod N
 * over the two last quarters (s'' of N/4): s4 = (0, 2, 1, 3),
 * s8 = (0, 4, 2, 6, 1, 5, 7, 3).  A real spectrum is that of u, the input
 * with its even samples first: positions 0 and 1 hold U(0) and U(N/2), the
 * rest real, imaginary pairs, e.g. (U(0), U(2), U(1)) for N = 4 and
 * (U(0), U(4), U(2), U(1), U(5)) for N = 8.
 *
 * qxUnfft with scale non-zero first applies qxFftScale (1/N everywhere for
 * complex data; 1/N at positions 0 and 1 and 2/N elsewhere for real data),
 * which makes it the exact inverse of qxFft.  qxFftMul multiplies buffer0
 * by buffer1 element by element (positions 0 and 1 of a real spectrum as
 * reals, the following pairs as complex numbers), so forward, product and
 * scaled inverse give a circular convolution.
 *
 * Errors: each call clears the last error, then reports a null buffer
 * (QX_ERR_BAD_ARGUMENT), a size outside 1..8192 (QX_ERR_BAD_SIZE) or a
 * temporary copy that could not be had (QX_ERR_NO_MEMORY), in that order,
 * without touching the buffers.  Several threads may transform different
 * buffers at once.
 * ====================================================================== */

QX_API void qxFft(float *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftE1(double *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftE2(float *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftE3(double *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxUnfft(float *buffer, int32_t size, int32_t scale) QX_NOEXCEPT;
QX_API void qxUnfftE1(double *buffer, int32_t size, int32_t scale) QX_NOEXCEPT;
QX_API void qxUnfftE2(float *buffer, int32_t size, int32_t scale) QX_NOEXCEPT;
QX_API void qxUnfftE3(double *buffer, int32_t size, int32_t scale) QX_NOEXCEPT;
QX_API void qxFftMul(float *buffer0, const float *buffer1, int32_t size) QX_NOEXCEPT;
QX_API void qxFftMulE1(double *buffer0, const double *buffer1, int32_t size) QX_NOEXCEPT;
QX_API void qxFftMulE2(float *buffer0, const float *buffer1, int32_t size) QX_NOEXCEPT;
QX_API void qxFftMulE3(double *buffer0, const double *buffer1, int32_t size) QX_NOEXCEPT;
QX_API void qxFftScale(float *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftScaleE1(double *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftScaleE2(float *buffer, int32_t size) QX_NOEXCEPT;
QX_API void qxFftScaleE3(double *buffer, int32_t size) QX_NOEXCEPT;

/* ======================================================================
 * Pixel statistics helpers
 *
 * A packed colour holds red in bits 16..23, green in 8..15 and blue in
 * 0..7; bits 24..31 are ignored on input.
 * ====================================================================== */

/* The level in 0..maxValue that maximises the between-class variance of the
 * values (the first such level); 0 for null values, count < 1, a negative
 * maxValue, a value above maxValue, or a histogram too large to allocate.
 * The level is the last value of the dark class: the classes are
 * values <= level and values > level, as OpenCV's THRESH_OTSU level (so a
 * "value >= threshold" rule needs level + 1). */
QX_API int32_t qxCalcOtsu(int32_t maxValue, const uint32_t *values, int32_t count) QX_NOEXCEPT;
/* mode 1: max(red, green, blue); else (red 19595 + green 38469 + blue 7472)
 * >> 16. */
QX_API int32_t qxCalcGray(int32_t colour, int32_t mode) QX_NOEXCEPT;
/* Every channel moved toward 255 (brighter) or 0 (darker) by the fraction
 * t, clamped to [0, 1] (not-a-number counts as 0); single precision,
 * trunc.  The packed forms set bits 24..31 of the result; a null colour
 * gives black. */
QX_API __qx_rgb_ qxGetBrighterPixel(const __qx_rgb_ *colour, float t) QX_NOEXCEPT;
QX_API int32_t qxGetBrighterPixelE1(int32_t colour, float t) QX_NOEXCEPT;
QX_API __qx_rgb_ qxGetDarkerPixel(const __qx_rgb_ *colour, float t) QX_NOEXCEPT;
QX_API int32_t qxGetDarkerPixelE1(int32_t colour, float t) QX_NOEXCEPT;
/* 2^level (1 for level <= 0; levels from 31 on saturate at INT32_MAX). */
QX_API int32_t qxGetMipUpScale(int32_t level) QX_NOEXCEPT;
/* 1 / 2^level (1 for level <= 0). */
QX_API float qxGetMipDownScale(int32_t level) QX_NOEXCEPT;
/* 2^level, with the level negated first when invert is non-zero (so a
 * negative level gives 1 / 2^-level). */
QX_API float qxGetMipScale(int32_t level, int32_t invert) QX_NOEXCEPT;
/* 1, 8, 24 or 32 for the image types of those codes; -1 otherwise. */
QX_API int32_t qxCalcDepth(int32_t imageType) QX_NOEXCEPT;
/* ((width * bitsPerPixel + 31) / 32) * 4; 0 when that does not fit. */
QX_API int32_t qxCalcPitch(int32_t width, int32_t bitsPerPixel) QX_NOEXCEPT;
/* x multiplied by itself: 1 for n = 0, x^n for n >= 1, x for n < 0.  The
 * integer member wraps around on overflow. */
QX_API double qxPower(double x, int32_t n) QX_NOEXCEPT;
QX_API int32_t qxPowerE1(int32_t x, int32_t n) QX_NOEXCEPT;

/* ======================================================================
 * Arcs, circles and ellipses
 *
 *   qxCalcArcCenter, qxCalcArcCenterE1, qxCalcArcCenterEx,
 *   qxCalcArcCenterF64, qxIsAdequateArc     circle through three points
 *   qxGenEllipse                            raster points of an ellipse
 *   qxApproxEllipse                         ellipse fit with error figures
 *   qxIsPointInsideCircle(E1, E2)           not implemented
 *
 * None of these touches the last error or allocates memory.
 * ====================================================================== */

/* The circle through P, Q and R.  Answers 1 when a circle of positive
 * radius was found, else 0.  Two equal points give 0 and write nothing.
 * The three points are taken in the first of the orders PQR, PRQ, QPR,
 * QRP, RQP, RPQ whose two legs allow the slope construction (no leg
 * horizontal or vertical, or a vertical first leg meeting a horizontal
 * second one at a right angle); with no such order, 0 and nothing
 * written.  Collinear points give 0 and no centre; the radius output then
 * receives 0 from qxCalcArcCenter and -1 from the other members, and
 * qxCalcArcCenterE1 also writes 0 to cx and cy.  qxCalcArcCenter computes
 * in single precision, the others in double.  cx and cy are required
 * except for qxCalcArcCenterE1; radius may be null everywhere. */
QX_API int32_t qxCalcArcCenter(__qx_point_ p, __qx_point_ q, __qx_point_ r, float *cx, float *cy,
                               float *radius) QX_NOEXCEPT;
QX_API int32_t qxCalcArcCenterE1(__qx_point_f_ p, __qx_point_f_ q, __qx_point_f_ r, float *cx,
                                 float *cy, float *radius) QX_NOEXCEPT;
QX_API int32_t qxCalcArcCenterEx(__qx_point_ p, __qx_point_ q, __qx_point_ r, double *cx,
                                 double *cy, double *radius) QX_NOEXCEPT;
QX_API int32_t qxCalcArcCenterF64(__qx_point_f64_ p, __qx_point_f64_ q, __qx_point_f64_ r,
                                  double *cx, double *cy, double *radius) QX_NOEXCEPT;
/* 1 when qxCalcArcCenter would find a circle of positive radius; writes
 * nothing. */
QX_API int32_t qxIsAdequateArc(__qx_point_ p, __qx_point_ q, __qx_point_ r) QX_NOEXCEPT;

/* Raster points of the axis-parallel ellipse with centre (cx, cy) and
 * radii rx, ry: one quadrant by the midpoint rule in single precision
 * (n points, from (cx + rx, cy) towards (cx, cy + ry)), then its mirror
 * across the vertical axis in reverse order, then the mirror of those 2n
 * across the horizontal axis in reverse order; 4n points in all, the
 * points on the axes appearing twice.  points must hold all 4n (a circle of
 * radius 1 gives 8).  Answers the number written: 4n, or, when capacity is
 * too small (a broken precondition), the capacity, with the points of that
 * order that fit.  0 for null points, a capacity of 0 or less, or a
 * negative rx (a negative ry acts as its magnitude). */
QX_API int32_t qxGenEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, __qx_point_ *points,
                            int32_t capacity) QX_NOEXCEPT;

/* Fits an ellipse to the points (iqxFitEllipseE1, mode 3: width is the
 * major axis and angle its direction in [0, 180)) and measures the fit.
 * 0 for null points or fewer than 7 (the points are left alone).
 * Otherwise ellipse (when given) receives the fit, and the answer is the
 * fit's (1 fitted, 0 not).  When an error figure is asked for, or the fit
 * succeeded, the points are rotated in place (qxRotateVertex) about the
 * truncated centre by -angle, into the ellipse's own axis frame, and for
 * each e = ((x - cx) / (width / 2))^2 + ((y - cy) / (height / 2))^2 - 1 is
 * computed: meanError receives the mean of |e|, maxError the largest e
 * (at least 0) and minError the smallest (at most 3.4028234663852886e38).
 * After a failed fit the ellipse is all zero and the figures are infinite
 * or not a number. */
QX_API int32_t qxApproxEllipse(__qx_point_ *points, int32_t count, __qx_box2d_ *ellipse,
                               double *meanError, double *maxError, double *minError) QX_NOEXCEPT;

/* Not implemented: always -1. */
QX_API int32_t qxIsPointInsideCircle(__qx_point_ p, __qx_point_ centre, int32_t radius) QX_NOEXCEPT;
QX_API int32_t qxIsPointInsideCircleE1(__qx_point_f_ p, __qx_point_f_ centre,
                                       float radius) QX_NOEXCEPT;
QX_API int32_t qxIsPointInsideCircleE2(__qx_point_f64_ p, __qx_point_f64_ centre,
                                       double radius) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_GEON_H */

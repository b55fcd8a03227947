// arcs.cpp - circles through three points, raster points of an axis-
// parallel ellipse, and the ellipse fit of point sets with its error
// figures.
//
// The circle members share one template over the point type and the
// precision F of the computation: the integer member works in single
// precision, the others in double.  Each tries the six orders of the three
// points and takes the first whose slopes it can divide by.
#include <qx/kernx.h>

#include "geon_internal.h"

#include <cfloat>
#include <cmath>

namespace {

// 1e-11 as a single-precision value, widened where F is double.
constexpr float kEps = 1e-11f;

template <typename F> struct ArcResult {
    bool ordered = false; // a usable order was found
    bool centred = false; // the centre was computed (not collinear)
    F cx = 0, cy = 0, radius = 0;
};

template <typename F, typename P> ArcResult<F> arcThrough(P p, P q, P r)
{
    ArcResult<F> out;
    auto same = [](P a, P b) { return a.x == b.x && a.y == b.y; };
    if (same(p, q) || same(r, p) || same(r, q))
        return out;
    const P orders[6][3] = {{p, q, r}, {p, r, q}, {q, p, r}, {q, r, p}, {r, q, p}, {r, p, q}};
    const F eps = static_cast<F>(kEps);
    for (const auto &o : orders) {
        const F x1 = static_cast<F>(o[0].x), y1 = static_cast<F>(o[0].y);
        const F x2 = static_cast<F>(o[1].x), y2 = static_cast<F>(o[1].y);
        const F x3 = static_cast<F>(o[2].x), y3 = static_cast<F>(o[2].y);
        const F dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x3 - x2, dy2 = y3 - y2;
        const bool rightAngle = std::fabs(dx1) <= eps && std::fabs(dy2) <= eps;
        const bool slopes = !(std::fabs(dx1) <= eps) && !(std::fabs(dy1) <= eps) &&
                            !(std::fabs(dx2) <= eps) && !(std::fabs(dy2) <= eps);
        if (!rightAngle && !slopes)
            continue;
        out.ordered = true;
        if (rightAngle) {
            out.cx = (x2 + x3) / F(2);
            out.cy = (y1 + y2) / F(2);
        } else {
            const F ma = dy1 / dx1, mb = dy2 / dx2;
            if (std::fabs(ma - mb) <= eps) // collinear: no circle
                return out;
            out.cx = (ma * mb * (y1 - y3) + mb * (x1 + x2) - ma * (x2 + x3)) / (F(2) * (mb - ma));
            out.cy = -(out.cx - (x1 + x2) / F(2)) / ma + (y1 + y2) / F(2);
        }
        out.centred = true;
        out.radius = std::sqrt((out.cx - x1) * (out.cx - x1) + (out.cy - y1) * (out.cy - y1));
        return out;
    }
    return out;
}

// Writes what the members write: the centre when it was computed, the
// radius whenever an order was found (collinear: collinearRadius).
template <typename F, typename O>
int32_t report(const ArcResult<F> &a, O *cx, O *cy, O *radius, O collinearRadius)
{
    if (!a.ordered)
        return 0;
    if (a.centred) {
        if (cx)
            *cx = static_cast<O>(a.cx);
        if (cy)
            *cy = static_cast<O>(a.cy);
    }
    if (radius)
        *radius = a.centred ? static_cast<O>(a.radius) : collinearRadius;
    return a.centred && a.radius > 0 ? 1 : 0;
}

} // namespace

extern "C" {

QX_API int32_t qxCalcArcCenter(__qx_point_ p, __qx_point_ q, __qx_point_ r, float *cx, float *cy,
                               float *radius) noexcept
{
    QX_PRECONDITION(cx != nullptr && cy != nullptr);
    return report(arcThrough<float>(p, q, r), cx, cy, radius, 0.0f);
}

QX_API int32_t qxCalcArcCenterE1(__qx_point_f_ p, __qx_point_f_ q, __qx_point_f_ r, float *cx,
                                 float *cy, float *radius) noexcept
{
    ArcResult<double> a = arcThrough<double>(p, q, r);
    if (a.ordered && !a.centred) {
        if (cx)
            *cx = 0;
        if (cy)
            *cy = 0;
    }
    return report(a, cx, cy, radius, -1.0f);
}

QX_API int32_t qxCalcArcCenterEx(__qx_point_ p, __qx_point_ q, __qx_point_ r, double *cx,
                                 double *cy, double *radius) noexcept
{
    QX_PRECONDITION(cx != nullptr && cy != nullptr);
    return report(arcThrough<double>(p, q, r), cx, cy, radius, -1.0);
}

QX_API int32_t qxCalcArcCenterF64(__qx_point_f64_ p, __qx_point_f64_ q, __qx_point_f64_ r,
                                  double *cx, double *cy, double *radius) noexcept
{
    QX_PRECONDITION(cx != nullptr && cy != nullptr);
    return report(arcThrough<double>(p, q, r), cx, cy, radius, -1.0);
}

QX_API int32_t qxIsAdequateArc(__qx_point_ p, __qx_point_ q, __qx_point_ r) noexcept
{
    ArcResult<float> a = arcThrough<float>(p, q, r);
    return a.centred && a.radius > 0 ? 1 : 0;
}

QX_API int32_t qxGenEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, __qx_point_ *points,
                            int32_t capacity) noexcept
{
    if (points == nullptr || capacity <= 0)
        return 0;
    // One quadrant by the midpoint rule in single precision, written from
    // the front; nothing is written at or beyond capacity, and the walk
    // stops once the quadrant alone would not fit.
    const float e = static_cast<float>(rx) * static_cast<float>(rx);
    const float f = static_cast<float>(ry) * static_cast<float>(ry);
    int64_t n = 0;
    auto put = [&](int64_t x, int64_t y) {
        if (n < capacity)
            points[n] = {qx::geo::wrapAdd(cx, static_cast<int32_t>(x)),
                         qx::geo::wrapAdd(cy, static_cast<int32_t>(y))};
        ++n;
    };
    int64_t x = rx, y = 0;
    float d = e + f * (0.25f - static_cast<float>(rx));
    while (n <= capacity && f * (static_cast<float>(x) - 0.5f) > e * static_cast<float>(y + 1)) {
        put(x, y);
        if (d <= -1e-6f) {
            d += e * static_cast<float>(2 * y + 3);
        } else {
            d += e * static_cast<float>(2 * y + 3) + f * static_cast<float>(2 - 2 * x);
            --x;
        }
        ++y;
    }
    d = e * static_cast<float>(y >> 2) + f * static_cast<float>(1 - 2 * x);
    while (n <= capacity && x >= 0) {
        put(x, y);
        if (d <= -1e-6f) {
            ++y;
            d += e * static_cast<float>(2 * y + 2) + f * static_cast<float>(3 - 2 * x);
        } else {
            d += f * static_cast<float>(3 - 2 * x);
        }
        --x;
    }
    QX_PRECONDITION(4 * n <= capacity); // "i < count", "j < count"
    if (n > capacity)
        return capacity;
    // Mirror across the vertical axis (points n-1 .. 0), then across the
    // horizontal axis (points 2n-1 .. 0), as far as the buffer reaches.
    int64_t out = n;
    for (int64_t i = n - 1; i >= 0 && out < capacity; --i, ++out)
        points[out] = {static_cast<int32_t>(2 * static_cast<int64_t>(cx) - points[i].x),
                       points[i].y};
    for (int64_t i = 2 * n - 1; i >= 0 && out < capacity; --i, ++out)
        points[out] = {points[i].x,
                       static_cast<int32_t>(2 * static_cast<int64_t>(cy) - points[i].y)};
    return static_cast<int32_t>(out);
}

QX_API int32_t qxApproxEllipse(__qx_point_ *points, int32_t count, __qx_box2d_ *ellipse,
                               double *meanError, double *maxError, double *minError) noexcept
{
    if (points == nullptr || count < 7)
        return 0;
    __qx_box2d_ fit{0, 0, 0, 0, 0};
    const int32_t r = iqxFitEllipseE1(points, count, 3, &fit);
    if (ellipse)
        *ellipse = fit;
    if (r == 0 && !meanError && !maxError && !minError)
        return 0;
    // Into the ellipse's own axis frame, then the algebraic distance of
    // every point; an ellipse that was not fitted has zero axes and gives
    // infinite or undefined figures, as the quotients say.
    qxRotateVertex(points, count, qx::geo::truncI(fit.cx), qx::geo::truncI(fit.cy),
                   -static_cast<float>(fit.angle));
    const double a = fit.width / 2, b = fit.height / 2;
    double sumAbs = 0, hi = 0, lo = 3.4028234663852886e38;
    for (int32_t i = 0; i < count; ++i) {
        const double u = (points[i].x - fit.cx) / a, v = (points[i].y - fit.cy) / b;
        const double err = u * u + v * v - 1;
        sumAbs += std::fabs(err);
        hi = err > hi ? err : hi;
        lo = err < lo ? err : lo;
    }
    if (meanError)
        *meanError = sumAbs / count;
    if (maxError)
        *maxError = hi;
    if (minError)
        *minError = lo;
    return r;
}

QX_API int32_t qxIsPointInsideCircle(__qx_point_, __qx_point_, int32_t) noexcept
{
    return -1;
}

QX_API int32_t qxIsPointInsideCircleE1(__qx_point_f_, __qx_point_f_, float) noexcept
{
    return -1;
}

QX_API int32_t qxIsPointInsideCircleE2(__qx_point_f64_, __qx_point_f64_, double) noexcept
{
    return -1;
}

} // extern "C"

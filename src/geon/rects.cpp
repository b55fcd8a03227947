// rects.cpp - the inclusive integer rectangle (sizes, tests, comparison,
// moves, scaling, rotation, corners, aspect fitting) and the rotated box
// (corners, bounding rectangle, containment).
#include "geon_internal.h"

#include <utility>

using namespace qx::geo;

namespace {

// Differences and sums of two 32-bit fields in 64 bits; the results that
// go back into 32-bit fields wrap as plain 32-bit arithmetic would, without
// overflowing.
int32_t narrow(int64_t v)
{
    return static_cast<int32_t>(v);
}

// Fits the largest box of aspect aspectW:aspectH into r and centres it along the axis with slack;
// s is pixels per aspect unit. For r {0,0,99,49}, w 100 and h 50, at 1:1 s starts at 100, 100
// exceeds 50, so s becomes 50, g 50, left 0 + 25 and the result is {25,0,75,49} with scale 50.
__qx_rect adaptRect(__qx_rect r, int32_t aspectW, int32_t aspectH, double *scale)
{
    int64_t w = int64_t{r.right} - r.left + 1, h = int64_t{r.bottom} - r.top + 1;
    // A non-positive aspect or an inverted r gives the zero rectangle and a scale of 0.
    if (aspectW <= 0 || aspectH <= 0 || w <= 0 || h <= 0) {
        if (scale)
            *scale = 0;
        return {0, 0, 0, 0};
    }
    double s = static_cast<double>(w) / aspectW;
    if (s * aspectH > static_cast<double>(h)) {
        s = static_cast<double>(h) / aspectH;
        // right is set to left + g, so the inclusive width of the result is g + 1.
        int64_t g = static_cast<int64_t>(s * aspectW);
        int64_t left = r.left + (w - g) / 2;
        r.left = narrow(left);
        r.right = narrow(left + g);
    } else {
        // The width fits here: for the same r at 4:1, s is 25, g is 25, top is 0 + 12 and the
        // result is {0,12,99,37}.
        int64_t g = static_cast<int64_t>(s * aspectH);
        int64_t top = r.top + (h - g) / 2;
        r.top = narrow(top);
        r.bottom = narrow(top + g);
    }
    if (scale)
        *scale = s;
    return r;
}

template <typename P> int32_t rectCorners(__qx_rect r, P *out, int32_t n)
{
    // Fewer than four slots writes nothing and returns 0; otherwise the corners go out as
    // left-top, right-top, right-bottom, left-bottom.
    if (!out || n <= 3)
        return 0;
    using C = decltype(out[0].x);
    out[0] = {static_cast<C>(r.left), static_cast<C>(r.top)};
    out[1] = {static_cast<C>(r.right), static_cast<C>(r.top)};
    out[2] = {static_cast<C>(r.right), static_cast<C>(r.bottom)};
    out[3] = {static_cast<C>(r.left), static_cast<C>(r.bottom)};
    return 4;
}

// The unrotated corners of a box in double, in the record's corner order.
void boxCornersD(const __qx_box2d_ &box, double xs[4], double ys[4])
{
    double hw = box.width / 2, hh = box.height / 2;
    xs[0] = box.cx - hw, ys[0] = box.cy - hh;
    xs[1] = box.cx + hw, ys[1] = box.cy - hh;
    xs[2] = box.cx + hw, ys[2] = box.cy + hh;
    xs[3] = box.cx - hw, ys[3] = box.cy + hh;
}

} // namespace

extern "C" {

QX_API _qx_size_ qxGetRectSize(__qx_rect r, int32_t inclusive) noexcept
{
    return {qxGetRectWidth(r, inclusive), qxGetRectHeight(r, inclusive)};
}

QX_API int32_t qxGetRectWidth(__qx_rect r, int32_t inclusive) noexcept
{
    // inclusive counts both edge columns: left 10 and right 19 give 9, or 10 when inclusive.
    return narrow(int64_t{r.right} - r.left + (inclusive ? 1 : 0));
}

QX_API int32_t qxGetRectHeight(__qx_rect r, int32_t inclusive) noexcept
{
    return narrow(int64_t{r.bottom} - r.top + (inclusive ? 1 : 0));
}

QX_API __qx_point_ qxGetRectCenter(__qx_rect r) noexcept
{
    // Summed in 64 bits so two large edges do not overflow; the division truncates toward zero, so
    // left -3 and right 0 give -1.
    return {narrow((int64_t{r.left} + r.right) / 2), narrow((int64_t{r.top} + r.bottom) / 2)};
}

QX_API int32_t qxIsNullRect(__qx_rect r) noexcept
{
    // Null means inverted on either axis; left equal to right is not null.
    return r.bottom < r.top || r.right < r.left ? 1 : 0;
}

QX_API int32_t qxIsRectEmpty(__qx_rect r) noexcept
{
    // Empty uses exclusive extents, so a rectangle with left equal to right is empty though not
    // null.
    return r.left < r.right && r.top < r.bottom ? 0 : 1;
}

QX_API int32_t qxIsRectEqual(__qx_rect a, __qx_rect b) noexcept
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

QX_API int32_t qxCompareRect(__qx_rect a, __qx_rect b) noexcept
{
    bool nullA = qxIsNullRect(a), nullB = qxIsNullRect(b);
    // Null rectangles order below every non-null one, and two null ones compare equal.
    if (nullA || nullB)
        return nullA && nullB ? 0 : (nullA ? -1 : 1);
    // Area uses the exclusive extents converted to float, so very large areas compare only to
    // float precision.
    auto area = [](const __qx_rect &r) {
        return static_cast<float>(int64_t{r.right} - r.left) *
               static_cast<float>(int64_t{r.bottom} - r.top);
    };
    float aa = area(a), ab = area(b);
    return aa > ab ? 1 : (aa < ab ? -1 : 0);
}

QX_API __qx_rect *qxNormalizeRect(__qx_rect *r) noexcept
{
    // Returns its argument for chaining; a null pointer passes through unchanged.
    if (!r)
        return r;
    if (r->right < r->left)
        std::swap(r->left, r->right);
    if (r->bottom < r->top)
        std::swap(r->top, r->bottom);
    return r;
}

QX_API int32_t qxIsRectSurround(__qx_rect outer, __qx_rect inner) noexcept
{
    auto within = [](int32_t lo, int32_t v, int32_t hi) { return lo <= v && v <= hi; };
    // All bounds are inclusive, so a rectangle surrounds itself.
    return within(outer.left, inner.left, outer.right) &&
           within(outer.left, inner.right, outer.right) &&
           within(outer.top, inner.top, outer.bottom) &&
           within(outer.top, inner.bottom, outer.bottom);
}

QX_API int32_t qxIsRectSurroundE1(const __qx_rect *outer, const __qx_rect *inner) noexcept
{
    if (!outer || !inner)
        return 0;
    return qxIsRectSurround(*outer, *inner);
}

QX_API int32_t qxIsPointInsideRect(__qx_rect r, __qx_point_ p, int32_t onBorder) noexcept
{
    // The border form matches a point whose coordinate equals an edge line; the other coordinate
    // is not checked against the rectangle's extent.
    if (onBorder)
        return p.x == r.left || p.x == r.right || p.y == r.top || p.y == r.bottom;
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

QX_API __qx_rect qxRectIntersect(__qx_rect a, __qx_rect b) noexcept
{
    // There is no emptiness check: {0,0,10,10} and {20,0,30,10} give {20,0,10,10}, which
    // qxIsNullRect reports as null.
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

QX_API __qx_rect qxMoveRect(__qx_rect r, int32_t dx, int32_t dy) noexcept
{
    return {wrapAdd(r.left, dx), wrapAdd(r.top, dy), wrapAdd(r.right, dx), wrapAdd(r.bottom, dy)};
}

QX_API __qx_rect qxScaleRect(__qx_rect r, double s) noexcept
{
    return qxScaleRectE1(r, s, s);
}

QX_API __qx_rect qxScaleRectE1(__qx_rect r, double sx, double sy) noexcept
{
    // Each edge is scaled about the origin, not the centre: {10,10,20,20} by 2 moves to
    // {20,20,40,40}.
    return {halfUpI(r.left * sx), halfUpI(r.top * sy), halfUpI(r.right * sx),
            halfUpI(r.bottom * sy)};
}

QX_API __qx_rect qxRotateRect(__qx_rect r, double angle) noexcept
{
    __qx_point_ corners[4];
    rectCorners(r, corners, 4);
    __qx_point_ c = qxGetRectCenter(r);
    // The corners are rotated about the integer centre and the result is their bounding rectangle.
    qxRotateVertex(corners, 4, c.x, c.y, static_cast<float>(angle));
    return qxCalcBoundRect(corners, 4);
}

QX_API int32_t qxRectToVertex(__qx_rect r, __qx_point_ *out, int32_t n) noexcept
{
    return rectCorners(r, out, n);
}

QX_API int32_t qxRectToVertexE1(__qx_rect r, __qx_point_f_ *out, int32_t n) noexcept
{
    return rectCorners(r, out, n);
}

QX_API int32_t qxRectToVertexE2(__qx_rect r, __qx_point_f64_ *out, int32_t n) noexcept
{
    return rectCorners(r, out, n);
}

QX_API __qx_rect qxAdaptRect(__qx_rect r, int32_t aspectW, int32_t aspectH, double *scale) noexcept
{
    return adaptRect(r, aspectW, aspectH, scale);
}

QX_API __qx_rect qxAdaptRectE1(__qx_rect r, int32_t aspectW, int32_t aspectH, int32_t relative,
                               double *scale) noexcept
{
    __qx_rect a = adaptRect(r, aspectW, aspectH, scale);
    // relative moves the fitted rectangle to the origin keeping its extents: {25,0,75,49} becomes
    // {0,0,50,49}.
    if (relative) {
        a.right = narrow(int64_t{a.right} - a.left);
        a.bottom = narrow(int64_t{a.bottom} - a.top);
        a.left = a.top = 0;
    }
    return a;
}

QX_API int32_t qxBox2dToVertex(__qx_box2d_ box, __qx_point_ *out, int32_t n) noexcept
{
    if (!out || n <= 3)
        return 0;
    double xs[4], ys[4];
    boxCornersD(box, xs, ys);
    // Corners pass through truncI and the centre through halfUpI before the integer rotation, so
    // the box is turned on integer coordinates.
    for (int i = 0; i < 4; ++i)
        out[i] = {truncI(xs[i]), truncI(ys[i])};
    qxRotateVertex(out, 4, halfUpI(box.cx), halfUpI(box.cy), static_cast<float>(box.angle));
    return 4;
}

QX_API int32_t qxBox2dToVertexE1(__qx_box2d_ box, __qx_point_f_ *out, int32_t n) noexcept
{
    if (!out || n <= 3)
        return 0;
    double xs[4], ys[4];
    boxCornersD(box, xs, ys);
    for (int i = 0; i < 4; ++i)
        out[i] = {static_cast<float>(xs[i]), static_cast<float>(ys[i])};
    // The float form keeps the corners fractional and rotates in float; the double form below
    // rotates in double throughout.
    qxRotateVertexE1(out, 4, static_cast<float>(box.cx), static_cast<float>(box.cy),
                     static_cast<float>(box.angle));
    return 4;
}

QX_API int32_t qxBox2dToVertexE2(__qx_box2d_ box, __qx_point_f64_ *out, int32_t n) noexcept
{
    if (!out || n <= 3)
        return 0;
    double xs[4], ys[4];
    boxCornersD(box, xs, ys);
    for (int i = 0; i < 4; ++i)
        out[i] = {xs[i], ys[i]};
    qxRotateVertexE2(out, 4, box.cx, box.cy, box.angle);
    return 4;
}

QX_API __qx_rect qxBox2dToRect(__qx_box2d_ box) noexcept
{
    __qx_point_ corners[4];
    // The bounding rectangle comes from the integer corners, so it inherits their rounding.
    qxBox2dToVertex(box, corners, 4);
    return qxCalcBoundRect(corners, 4);
}

QX_API int32_t qxIsBox2dInRect(__qx_box2d_ box, __qx_rect r) noexcept
{
    // Inclusive test: the box's integer bounding rectangle may touch r's edges and still count as
    // inside.
    return qxIsRectSurround(r, qxBox2dToRect(box));
}

} // extern "C"

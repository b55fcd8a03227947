// API-level stress of the geometry and FFT functions: point arrays of
// random, coincident, collinear and extreme coordinates with counts and
// capacities of every size (arrays are exactly sized heap blocks), and
// transforms of random sizes.
#include <qx/geon.h>
#include <qx/kernx.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_bytes.h"

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;

// Returns a value from -4 to 4: the byte modulo 9 gives 0..8, which is then shifted down by 4.
int32_t small(Bytes &in)
{
    return int32_t(in.u8() % 9) - 4;
}

// Builds n points of a single kind chosen by one byte: a 16 by 16 grid, arbitrary coordinates, all
// at (3,3), the collinear line (3i, i), a box from -1000 to 999, or nearly collinear points
// spanning the 32-bit range.
std::vector<__qx_point_> polygon(Bytes &in, int32_t n)
{
    std::vector<__qx_point_> pts(static_cast<size_t>(n));
    int kind = in.u8() % 6;
    // Nearly collinear points across the 32-bit range.
    const int64_t ox = INT32_MIN + int64_t(in.u16()), oy = INT32_MIN + int64_t(in.u16());
    // ex is close to 2^32 and ox close to INT32_MIN, so as t runs from 0 to 1 the x values sweep
    // across the whole int32 range; this is computed in 64 bits before narrowing.
    const int64_t ex = 0xFFFF0000ll + in.u16(), ey = int64_t(in.u32());
    for (int32_t i = 0; i < n; ++i) {
        switch (kind) {
        case 0: pts[size_t(i)] = {int32_t(in.u8() % 16), int32_t(in.u8() % 16)}; break;
        case 1: pts[size_t(i)] = {in.arg(), in.arg()}; break;
        case 2: pts[size_t(i)] = {3, 3}; break;
        case 3: pts[size_t(i)] = {i * 3, i}; break;
        case 4:
            pts[size_t(i)] = {int32_t(in.u16() % 2000) - 1000, int32_t(in.u16() % 2000) - 1000};
            break;
        default: {
            const double t = double(in.u16()) / 65535.0;
            // The extra term from -1 to 1 nudges each point by one unit, so the points are almost
            // collinear but not exactly.
            pts[size_t(i)] = {int32_t(ox + int64_t(t * double(ex)) + in.u8() % 3 - 1),
                              int32_t(oy + int64_t(t * double(ey)) + in.u8() % 3 - 1)};
            break;
        }
        }
    }
    return pts;
}

// Passes one polygon through the integer area, containment, sub-polygon, offset, rotate, scale and
// ellipse-fit calls, with its count sometimes negated.
void integerPolygons(Bytes &in)
{
    int32_t n = int32_t(in.u8() % 14);
    std::vector<__qx_point_> pts = polygon(in, n);
    // An empty polygon is passed as a null pointer rather than as the data of an empty vector.
    const __qx_point_ *p = n ? pts.data() : nullptr;
    // When that byte is a multiple of 8 the count is negated, so negative counts are tested; when
    // n is 0 the count stays 0.
    int32_t count = (in.u8() % 8 == 0) ? -n : n;
    (void)qxCalcPolygonAreaE1(p, count);
    (void)qxCalcPolylineLengthE1(p, count, in.u8() & 1);
    (void)qxCalcPolygonCenter(p, count);
    (void)qxCalcBoundRect(p, count);
    // Both indices fall within 4 of the middle, so they can lie outside the polygon; for example n
    // = 5 gives a range of -2 to 6.
    int32_t from = small(in) + (n / 2), to = small(in) + (n / 2);
    // The capacity runs from -1 to 18, and a zero or negative capacity goes with a null buffer.
    int32_t dstCount = int32_t(in.u8() % 20) - 1;
    std::vector<__qx_point_> dst(size_t(dstCount > 0 ? dstCount : 0));
    int32_t got =
        qxGetSubPolygonVertex(p, count, from, to, dstCount > 0 ? dst.data() : nullptr, dstCount);
    // The result is never negative, and it stays within the capacity whenever a buffer is given.
    check(got >= 0 && (dstCount <= 0 || got <= dstCount));
    (void)qxGetSubPolygonPerimeter(p, count, from, to);
    __qx_point_ q{in.arg(), in.arg()};
    (void)qxIsPointInPolygon(q, p, count);
    int32_t onEdge = 0;
    (void)qxIsPointInPolygonE5(q.x, q.y, p, count, &onEdge);
    int32_t m = int32_t(in.u8() % 6);
    std::vector<__qx_point_> inner = polygon(in, m);
    (void)qxIsPointInPolygonE4(q.x, q.y, m ? inner.data() : nullptr, m, p, count);
    (void)qxIsSubPolygon(p, count, m ? inner.data() : nullptr, m, in.u8() & 1);
    (void)qxCalcPointToPolylineDistance(q.x, q.y, p, count, in.u8() & 1);
    (void)iqxGetBoundBoxE2(p, count);
    // Each in-place call gets a fresh copy of the original points, so one call's edits never feed
    // the next.
    std::vector<__qx_point_> work = pts;
    __qx_point_ *w = n ? work.data() : nullptr;
    // Simplifying may not raise the count; counts below 3 are not checked.
    check(qxApproxLine(w, count) <= (count > 0 ? count : 0) || count < 3);
    work = pts;
    w = n ? work.data() : nullptr;
    qxOffsetPolygonI32(w, count, int32_t(in.u8() % 9) - 4);
    int32_t dist = (in.u8() & 1) ? in.arg() : small(in) * 3;
    // This first call, with no buffer, asks only for the size needed.
    int32_t size = qxOffsetPolygonE1(p, count, dist, nullptr, 0);
    int32_t cap = int32_t(in.u8() % 40);
    std::vector<__qx_point_> out(static_cast<size_t>(cap));
    got = qxOffsetPolygonE1(p, count, dist, cap ? out.data() : nullptr, cap);
    // With zero capacity the result must equal the size query; otherwise it must fit in cap.
    check(got >= 0 && (cap == 0 ? got == size : got <= cap));
    work = pts;
    w = n ? work.data() : nullptr;
    check(qxOffsetPolygonE2(w, count, dist) <= (count > 0 ? count : 0));
    work = pts;
    w = n ? work.data() : nullptr;
    // The angle is a multiple of 37 from -148 to 148; the scales below are steps of 0.7 and 1.3,
    // and they include zero and negative values.
    qxRotateVertex(w, count, in.arg(), in.arg(), float(small(in) * 37));
    qxScaleVertex(w, count, float(small(in)) * 0.7f, float(small(in)) * 1.3f);
    __qx_box2d_ e;
    double mean, mx, mn;
    work = pts;
    (void)qxApproxEllipse(w, count, &e, &mean, &mx, &mn);
    (void)iqxFitEllipseE1(p, count, int32_t(in.u8() & 3), &e);
}

// Float and double copies hold the same points, with coordinates from -4 to 4, so both precision
// variants see the same input.
void floatPolygons(Bytes &in)
{
    int32_t n = int32_t(in.u8() % 12);
    std::vector<__qx_point_f_> pts(static_cast<size_t>(n));
    std::vector<__qx_point_f64_> pd(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        float x = float(small(in)), y = float(small(in));
        // About one point in 16 gets a NaN x, and about one in 16 a y of 1e38, near the float
        // limit, so squares and products overflow.
        if (in.u8() % 16 == 0)
            x = NAN;
        if (in.u8() % 16 == 0)
            y = 1e38f;
        pts[size_t(i)] = {x, y};
        pd[size_t(i)] = {x, y};
    }
    const __qx_point_f_ *p = n ? pts.data() : nullptr;
    (void)qxCalcPolygonArea(p, n);
    (void)qxCalcPolylineLength(p, n, in.u8() & 1);
    (void)qxCalcPolylineLengthE2(n ? pd.data() : nullptr, n, 1);
    (void)qxCalcPolygonCenterE1(p, n);
    (void)qxCalcPolygonCenterE2(n ? pd.data() : nullptr, n);
    (void)qxCalcBoundRectE1(p, n);
    (void)qxCalcBoundRectE2(n ? pd.data() : nullptr, n);
    (void)qxIsPointInPolygonE2({1, 1}, p, n);
    (void)qxIsPointInPolygonE6(0.5, 0.5, n ? pd.data() : nullptr, n);
    // The remaining calls edit the points in place; rotation is by 30 about the origin.
    qxOffsetPolygon(n ? pts.data() : nullptr, n, float(small(in)));
    qxRotateVertexE1(n ? pts.data() : nullptr, n, 0, 0, 30);
    qxRotateVertexE2(n ? pd.data() : nullptr, n, 0, 0, 30);
    qxMovePolylineF32(n ? pts.data() : nullptr, n, 1, 1);
    qxMovePolylineF64(n ? pd.data() : nullptr, n, 1, 1);
}

void rects(Bytes &in)
{
    // The corners are arbitrary, so rectangles may be inverted or span the full int32 range.
    __qx_rect r{in.arg(), in.arg(), in.arg(), in.arg()};
    __qx_rect s{in.arg(), in.arg(), in.arg(), in.arg()};
    (void)qxGetRectSize(r, in.u8() & 1);
    (void)qxGetRectCenter(r);
    (void)qxCompareRect(r, s);
    (void)qxRectIntersect(r, s);
    (void)qxIsRectSurround(r, s);
    (void)qxIsPointInsideRect(r, {in.arg(), in.arg()}, in.u8() & 1);
    (void)qxScaleRect(r, small(in) * 0.5);
    (void)qxRotateRect(r, small(in) * 20.0);
    __qx_point_ v[4];
    int32_t n = int32_t(in.u8() % 6);
    // The buffer capacity is 0 to 4, with byte values 4 and 5 both giving 4; at most four vertices
    // may come back.
    check(qxRectToVertex(r, v, n < 4 ? n : 4) <= 4);
    double scale;
    (void)qxAdaptRect(r, in.arg(), in.arg(), &scale);
    // Centre from -4 to 4, sides from 0 to 255, and angle a multiple of 15 from -60 to 60.
    __qx_box2d_ box{float(small(in)), float(small(in)), float(in.u8()), float(in.u8()),
                    float(small(in) * 15)};
    (void)qxBox2dToRect(box);
    (void)qxIsBox2dInRect(box, r);
    __qx_point_f_ fv[4];
    (void)qxBox2dToVertexE1(box, fv, 4);
}

void arcs(Bytes &in)
{
    __qx_point_ p{in.arg(), in.arg()}, q{in.arg(), in.arg()}, r{in.arg(), in.arg()};
    // Half the time two of the three points coincide, which makes the arc degenerate.
    if (in.u8() & 1)
        q = p;
    float cx, cy, rad;
    double dx, dy, drad;
    (void)qxCalcArcCenter(p, q, r, &cx, &cy, &rad);
    (void)qxCalcArcCenterEx(p, q, r, &dx, &dy, &drad);
    (void)qxIsAdequateArc(p, q, r);
    (void)qxCalcArcCenterE1({float(p.x), float(p.y)}, {float(q.x), float(q.y)},
                            {float(r.x), float(r.y)}, nullptr, nullptr, nullptr);
    // The buffer must hold all 4n points (a stated precondition); n is at
    // most rx + ry + 1.
    int32_t rx = small(in) * 50 + int32_t(in.u8() % 8);
    // Each radius lies in -200..207; for example a small() of 1 and a byte giving 7 makes 57.
    int32_t ry = small(in) * 50 + int32_t(in.u8() % 8);
    // Four times (|rx| + |ry| + 2) covers the 4(rx + ry + 1) bound with room to spare, plus 0 to 3
    // more; rx = 57 and ry = -47 give 424.
    int32_t cap = 4 * (std::abs(rx) + std::abs(ry) + 2) + int32_t(in.u8() % 4);
    std::vector<__qx_point_> pts(static_cast<size_t>(cap));
    int32_t got = qxGenEllipse(in.arg(), in.arg(), rx, ry, pts.data(), cap);
    // A negative rx must produce no points.
    check(got >= 0 && got <= cap && (rx >= 0 || got == 0));
    int32_t count = int32_t(in.u8() % 40);
    std::vector<uint32_t> values(static_cast<size_t>(count));
    // The histogram has maxValue + 1 levels: keep it within a few MB.
    int32_t maxValue = (in.u8() & 1) ? in.arg() : int32_t(in.u8());
    // Values above 2^20 are reduced modulo 2^20; values that are already small or negative pass
    // through.
    if (maxValue > (1 << 20))
        maxValue %= (1 << 20);
    for (auto &v : values)
        v = (in.u8() & 1) ? in.u32() : in.u8();
    (void)qxCalcOtsu(maxValue, count ? values.data() : nullptr, count);
    (void)qxPowerE1(in.arg(), in.arg());
    (void)qxCalcPitch(in.arg(), in.arg());
    (void)qxGetMipUpScale(in.arg());
    (void)qxGetMipScale(in.arg(), in.u8() & 1);
}

void lines(Bytes &in)
{
    __qx_point_ a{in.arg(), in.arg()}, b{in.arg(), in.arg()}, c{in.arg(), in.arg()};
    // Half the time b equals a, so the line has zero length.
    if (in.u8() & 1)
        b = a;
    (void)qxCalcPointToLineOrient(a, b, c);
    (void)qxIsClockWise(a, b, c);
    (void)qxDeriveMidPoint(a, b);
    (void)qxCalcPointAlongLine(a, b, in.arg());
    __qx_point_ foot;
    (void)qxCalcPerpdPointE1(a, b, c, &foot);
    (void)qxCalcPointToLineDist(a, b, c, in.u8() & 1);
    (void)qxCalcPointToLineDistance(c.x, c.y, a, b, in.u8() & 1);
    (void)qxCalcPointToLineDistanceE1(c.x, c.y, a, b, in.u8() & 1);
    (void)qxRotateLine(a, b, in.arg(), in.arg());
    (void)qxRotatePoint(a, b.x, b.y, float(in.arg()));
    __qx_line_ l{a, b};
    (void)qxDeriveParallelE1(l, in.arg());
    (void)qxDerivePerpendE1(l, in.arg(), in.u8() & 1, in.u8() & 1);
}

// Runs one FFT family of forward, multiply, inverse and scale steps on a random size, then checks
// a round trip when that applies.
void ffts(Bytes &in)
{
    int32_t size;
    switch (in.u8() % 4) {
    // The four choices are a power of two from 1 to 8192, any size from 0 to 8199, an arbitrary
    // int, or 1 to 40.
    case 0: size = 1 << (in.u8() % 14); break;
    case 1: size = int32_t(in.u16() % 8200); break;
    case 2: size = in.arg(); break;
    default: size = 1 + int32_t(in.u8() % 40); break;
    }
    bool ok = size >= 1 && size <= 8192;
    // Sizes outside 1..8192 still reach the calls below, with buffers of only four elements.
    size_t elems = ok ? size_t(size) : 4;
    int which = in.u8() % 4;
    bool complex = which >= 2;
    // Variants 2 and 3 get buffers twice as long as the element count.
    size_t len = complex ? 2 * elems : elems;
    std::vector<float> f(len), g(len);
    std::vector<double> d(len), h(len);
    for (size_t i = 0; i < len; ++i) {
        // Samples are signed bytes, -128 to 127, and they are copied into the double buffers.
        f[i] = float(int8_t(in.u8()));
        g[i] = float(int8_t(in.u8()));
        d[i] = f[i];
        h[i] = g[i];
    }
    int32_t scale = in.u8() & 1;
    switch (which) {
    case 0:
        qxFft(f.data(), size);
        qxFftMul(f.data(), g.data(), size);
        qxUnfft(f.data(), size, scale);
        qxFftScale(f.data(), size);
        break;
    case 1:
        qxFftE1(d.data(), size);
        qxFftMulE1(d.data(), h.data(), size);
        qxUnfftE1(d.data(), size, scale);
        qxFftScaleE1(d.data(), size);
        break;
    case 2:
        qxFftE2(f.data(), size);
        qxFftMulE2(f.data(), g.data(), size);
        qxUnfftE2(f.data(), size, scale);
        qxFftScaleE2(f.data(), size);
        break;
    default:
        qxFftE3(d.data(), size);
        qxFftMulE3(d.data(), h.data(), size);
        qxUnfftE3(d.data(), size, scale);
        qxFftScaleE3(d.data(), size);
        break;
    }
    // The round trip is checked only for the double variant with a scaled inverse and an in-range
    // power of two of at least 2.
    if (ok && size >= 2 && (size & (size - 1)) == 0 && scale && which == 3) {
        // Forward then scaled inverse gives the input back (convolved with h
        // in the middle, so only check it without the product).
        std::vector<double> x(len), y(len);
        for (size_t i = 0; i < len; ++i)
            x[i] = y[i] = double(int8_t(in.u8()));
        qxFftE3(x.data(), size);
        qxUnfftE3(x.data(), size, 1);
        // The tolerance grows with size; for example 1024 allows about 1.03e-3.
        for (size_t i = 0; i < len; ++i)
            check(std::fabs(x[i] - y[i]) < 1e-6 * (1 + size));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    // Keeps running operation groups, each picked by one byte, until no input bytes remain.
    while (in.n) {
        switch (in.u8() % 6) {
        case 0: integerPolygons(in); break;
        case 1: floatPolygons(in); break;
        case 2: rects(in); break;
        case 3: arcs(in); break;
        case 4: lines(in); break;
        default: ffts(in); break;
        }
    }
    return 0;
}

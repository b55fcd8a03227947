// pyramid.cpp - the planes a model and a search are built from: gray
// pyramid levels, Sobel gradients, the ridge of the gradient magnitude, and
// the angle and scale grids of each level.
#include "shapo_internal.h"

#include "qx_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx::shapo {

// Copies the image one row at a time through rowAt, so the plane's rows are packed with no gap;
// false when rowsFit(img, 1) refuses the image.
bool planeFromImage(const QxImage *img, GrayPlane &out)
{
    if (!rowsFit(img, 1))
        return false;
    out.width = img->width;
    out.height = img->height;
    out.px.resize(static_cast<size_t>(img->width) * img->height);
    for (int32_t y = 0; y < img->height; ++y)
        std::memcpy(out.px.data() + static_cast<size_t>(y) * img->width, rowAt(img, y),
                    static_cast<size_t>(img->width));
    return true;
}

// A 2x2 box average with rounding: pixels 10, 11, 12, 13 give (46 + 2) >> 2 = 12. An odd width or
// height drops its last column or row, and a side of 1 gives a side of 0.
GrayPlane halve(const GrayPlane &src)
{
    GrayPlane out;
    out.width = src.width / 2;
    out.height = src.height / 2;
    out.px.resize(static_cast<size_t>(out.width) * out.height);
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t *a = src.px.data() + static_cast<size_t>(2 * y) * src.width;
        const uint8_t *b = a + src.width;
        uint8_t *o = out.px.data() + static_cast<size_t>(y) * out.width;
        for (int32_t x = 0; x < out.width; ++x)
            o[x] =
                static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
    }
    return out;
}

namespace {

// Side of the square tiles that sobelLazy tracks and ensure fills one whole tile at a time.
constexpr int32_t kTile = 32;

// Sobel / 4 over rows y0..y1 - 1 and columns x0..x1 - 1 of g (the outer ring
// of the plane is 0).
void sobelRows(const GrayPlane &src, Gradient &g, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    const int32_t w = src.width;
    for (int32_t y = y0; y < y1; ++y) {
        float *gx = g.gx.data() + static_cast<size_t>(y) * w;
        float *gy = g.gy.data() + static_cast<size_t>(y) * w;
        float *m = g.mag.data() + static_cast<size_t>(y) * w;
        if (y == 0 || y + 1 >= src.height) {
            for (int32_t x = x0; x < x1; ++x)
                gx[x] = gy[x] = m[x] = 0.0f;
            continue;
        }
        const uint8_t *u = src.px.data() + static_cast<size_t>(y - 1) * w;
        const uint8_t *c = u + w;
        const uint8_t *d = c + w;
        // Columns 0 and w - 1 lack a neighbour, so the kernel runs only on [from, to) and the
        // columns outside it are zeroed.
        const int32_t from = x0 > 1 ? x0 : 1, to = x1 < w - 1 ? x1 : w - 1;
        for (int32_t x = x0; x < from; ++x)
            gx[x] = gy[x] = m[x] = 0.0f;
        for (int32_t x = from; x < to; ++x) {
            // Right column minus left column, weighted 1-2-1 down the rows; after the 0.25 scale,
            // a step from 0 to 100 gray across x gives gx = 100.
            const int32_t sx =
                (u[x + 1] + 2 * c[x + 1] + d[x + 1]) - (u[x - 1] + 2 * c[x - 1] + d[x - 1]);
            const int32_t sy = (d[x - 1] + 2 * d[x] + d[x + 1]) - (u[x - 1] + 2 * u[x] + u[x + 1]);
            const float fx = static_cast<float>(sx) * 0.25f, fy = static_cast<float>(sy) * 0.25f;
            gx[x] = fx;
            gy[x] = fy;
            m[x] = std::sqrt(fx * fx + fy * fy);
        }
        // Starts at the larger of to and from, so a range lying wholly in the border is not zeroed
        // twice over a reversed span.
        for (int32_t x = to > from ? to : from; x < x1; ++x)
            gx[x] = gy[x] = m[x] = 0.0f;
    }
}

// All three planes get the full source size up front, so ensure can fill any tile in place later.
Gradient allocate(const GrayPlane &src)
{
    Gradient g;
    g.width = src.width;
    g.height = src.height;
    const size_t n = static_cast<size_t>(src.width) * src.height;
    g.gx.resize(n);
    g.gy.resize(n);
    g.mag.resize(n);
    return g;
}

} // namespace

// Fills every pixel in one pass, with no tile flags.
Gradient sobel(const GrayPlane &src)
{
    Gradient g = allocate(src);
    sobelRows(src, g, 0, src.width, 0, src.height);
    return g;
}

// Allocates the planes but fills nothing; a caller must call ensure over a region before reading
// it there, and src must stay alive and in place since g keeps its address. A 100 x 70 plane gives
// 4 x 3 tiles.
Gradient sobelLazy(const GrayPlane &src)
{
    Gradient g = allocate(src);
    g.src = &src;
    g.tilesX = (src.width + kTile - 1) / kTile;
    const int32_t tilesY = (src.height + kTile - 1) / kTile;
    g.done.assign(static_cast<size_t>(g.tilesX) * tilesY, 0);
    return g;
}

// The bounds are inclusive and clamped to the plane; a range that is empty after clamping does
// nothing. Each tile is filled whole, so asking for (40, 40)..(45, 45) fills pixels 32..63 on both
// axes.
void Gradient::ensure(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!src)
        return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    for (int32_t ty = y0 / kTile; ty <= y1 / kTile && y0 <= y1; ++ty)
        for (int32_t tx = x0 / kTile; tx <= x1 / kTile && x0 <= x1; ++tx) {
            uint8_t &flag = done[static_cast<size_t>(ty) * tilesX + tx];
            if (flag)
                continue;
            sobelRows(*src, *this, tx * kTile, std::min(width, (tx + 1) * kTile), ty * kTile,
                      std::min(height, (ty + 1) * kTile));
            flag = 1;
        }
}

// Bilinear magnitude, or -1 when the point is outside [0, w - 1] x [0, h - 1] or NaN. At the last
// column the cell shifts back one so x1 stays in range: x = w - 1 uses x0 = w - 2 with fx = 1.
float magnitudeAt(const Gradient &g, double x, double y)
{
    if (!(x >= 0 && y >= 0 && x <= g.width - 1 && y <= g.height - 1))
        return -1.0f;
    int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    if (x0 > g.width - 2)
        x0 = std::max(0, g.width - 2);
    if (y0 > g.height - 2)
        y0 = std::max(0, g.height - 2);
    const double fx = x - x0, fy = y - y0;
    const int32_t x1 = std::min(x0 + 1, g.width - 1), y1 = std::min(y0 + 1, g.height - 1);
    const float *r0 = g.mag.data() + static_cast<size_t>(y0) * g.width;
    const float *r1 = g.mag.data() + static_cast<size_t>(y1) * g.width;
    const double top = r0[x0] + (r0[x1] - r0[x0]) * fx;
    const double bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
    return static_cast<float>(top + (bottom - top) * fy);
}

// The same interpolation on gx and gy, but it needs a plane of at least 2 x 2 because it always
// reads the neighbours at i + 1 and j.
bool gradientAt(const Gradient &g, double x, double y, double &gx, double &gy)
{
    if (!(x >= 0 && y >= 0 && x <= g.width - 1 && y <= g.height - 1) || g.width < 2 || g.height < 2)
        return false;
    const int32_t x0 = std::min(static_cast<int32_t>(x), g.width - 2);
    const int32_t y0 = std::min(static_cast<int32_t>(y), g.height - 2);
    const double fx = x - x0, fy = y - y0;
    const size_t i = static_cast<size_t>(y0) * g.width + x0, j = i + g.width;
    auto lerp2 = [&](const FloatPlane &p) {
        const double top = p[i] + (p[i + 1] - p[i]) * fx;
        const double bottom = p[j] + (p[j + 1] - p[j]) * fx;
        return top + (bottom - top) * fy;
    };
    gx = lerp2(g.gx);
    gy = lerp2(g.gy);
    return true;
}

// Weighted mean offset over 13 samples spanning t0 ± kEdgeHalfWidth along the normal, each
// weighted by its signed normal gradient; samples of the wrong sign add nothing. False when a
// sample falls off the plane or no weight is positive.
bool edgeCentroid(const Gradient &g, double x, double y, double nx, double ny, double t0,
                  double sign, double &t)
{
    constexpr int32_t kSteps = 6; // samples per half width
    constexpr double h = kEdgeHalfWidth / kSteps;
    double sw = 0, st = 0;
    for (int32_t k = -kSteps; k <= kSteps; ++k) {
        const double u = t0 + k * h;
        double gx, gy;
        if (!gradientAt(g, x + u * nx, y + u * ny, gx, gy))
            return false;
        const double f = sign * (gx * nx + gy * ny);
        if (f > 0) {
            sw += f;
            st += f * u;
        }
    }
    if (!(sw > 0))
        return false;
    t = st / sw;
    return true;
}

// Requires (x, y) to be a local maximum of magnitude along the normal and not flat, then fits a
// parabola through the three values: 2, 4, 3 with step 1 give curve -3 and t = 0.5 · (2 - 3) / -3
// ≈ 0.167, toward the larger neighbour.
bool ridgeOffset(const Gradient &g, double x, double y, double nx, double ny, double step,
                 double &t)
{
    const double before = magnitudeAt(g, x - step * nx, y - step * ny);
    const double here = magnitudeAt(g, x, y);
    const double after = magnitudeAt(g, x + step * nx, y + step * ny);
    if (before < 0 || after < 0 || here < before || here < after ||
        (here == before && here == after))
        return false;
    const double curve = before - 2 * here + after;
    t = curve < 0 ? std::clamp(0.5 * step * (before - after) / curve, -0.5 * step, 0.5 * step)
                  : 0.0;
    return true;
}

namespace {

// Steps coarser than this would leave gaps the next level cannot close.
constexpr double kMaxAngleStep = 30.0;

} // namespace

// The step doubles per level, capped at 30 degrees. A non-positive extent gives one angle and
// leaves count as it was. A full circle rounds the step so the count fits 360 exactly: step 1 at
// level 3 gives count 45. Extent 50 with step 8 gives ceil(6.25) + 1 = 8 samples, the last at 56.
Grid angleGrid(const QxShapeModelParams &p, int32_t level)
{
    Grid g;
    g.first = p.angleStart;
    g.last = p.angleStart + p.angleExtent;
    if (p.angleExtent <= 0) {
        g.step = p.angleStep;
        g.last = g.first;
        return g;
    }
    const double step = std::min(p.angleStep * static_cast<double>(1 << level), kMaxAngleStep);
    if (p.angleExtent >= 360.0) {
        g.wraps = true;
        // The 1e-9 keeps an exact quotient from rounding up, so 360 / 7.5 gives 48, not 49.
        g.count = std::max(1, static_cast<int32_t>(std::ceil(360.0 / step - 1e-9)));
        g.step = 360.0 / g.count;
        return g;
    }
    g.step = step;
    g.count = static_cast<int32_t>(std::ceil(p.angleExtent / step - 1e-9)) + 1;
    return g;
}

// The step doubles per level with no cap: min 0.9, max 1.1, step 0.05 at level 1 gives step 0.1,
// and 0.2 / 0.1 comes out slightly above 2, which the 1e-9 brings back to count 3. An equal or
// reversed range returns without setting count.
Grid scaleGrid(const QxShapeModelParams &p, int32_t level)
{
    Grid g;
    g.first = p.scaleMin;
    g.last = p.scaleMax;
    g.step = p.scaleStep * static_cast<double>(1 << level);
    if (p.scaleMax <= p.scaleMin)
        return g;
    g.count = static_cast<int32_t>(std::ceil((p.scaleMax - p.scaleMin) / g.step - 1e-9)) + 1;
    return g;
}

} // namespace qx::shapo

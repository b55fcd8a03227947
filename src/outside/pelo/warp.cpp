// warp.cpp - qxWarp: projective mapping of one quadrilateral onto another.
//
// The map is built as (unit square -> source quad) after the inverse of
// (unit square -> destination quad), each in the closed form for a square
// and a quadrilateral.  Every destination pixel in the destination quad's
// bounding box is taken back to the unit square: that both decides whether
// it lies inside the quad and, through the source map, where to sample.
#include <qx/pelo.h>

#include "pelo_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>

using namespace pelo;

namespace {

struct Mat3 {
    double m[3][3];
};

// The projective map taking (0,0), (1,0), (1,1), (0,1) to q[0..3].
// false when the quad admits none (three corners on a line and the like).
bool squareToQuad(const __qx_point_f_ *q, Mat3 *out)
{
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    if (sx != 0 || sy != 0) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        if (den == 0)
            return false;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
    }
    *out = {{{x1 - x0 + g * x1, x3 - x0 + h * x3, x0},
             {y1 - y0 + g * y1, y3 - y0 + h * y3, y0},
             {g, h, 1.0}}};
    return true;
}

bool invert(const Mat3 &a, Mat3 *out)
{
    const auto &m = a.m;
    double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    double r = 1.0 / det;
    *out = {{{c00 * r, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r,
              (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r},
             {c01 * r, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r,
              (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r},
             {c02 * r, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r,
              (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r}}};
    return true;
}

// Applies m to (x, y); false when the point maps to infinity.
bool apply(const Mat3 &m, double x, double y, double *ox, double *oy)
{
    double w = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2];
    if (std::fabs(w) < 1e-15)
        return false;
    *ox = (m.m[0][0] * x + m.m[0][1] * y + m.m[0][2]) / w;
    *oy = (m.m[1][0] * x + m.m[1][1] * y + m.m[1][2]) / w;
    return std::isfinite(*ox) && std::isfinite(*oy);
}

// Writes the source value at (sx, sy) into the destination pixel d: the
// nearest pixel for binary images, bilinear per byte for the others, 0
// outside the source's pixel area [-0.5, w - 0.5) x [-0.5, h - 0.5).
void sample(const QxImage *src, int32_t bpp, double sx, double sy, uint8_t *d)
{
    if (!(sx >= -0.5 && sy >= -0.5 && sx < src->width - 0.5 && sy < src->height - 0.5)) {
        std::fill(d, d + bpp, uint8_t{0});
        return;
    }
    if (src->imageType == QIT_BIN) {
        int64_t x = std::clamp<int64_t>(std::lround(sx), 0, src->width - 1);
        int64_t y = std::clamp<int64_t>(std::lround(sy), 0, src->height - 1);
        d[0] = rowAt(src, y)[x];
        return;
    }
    const double fx0 = std::floor(sx), fy0 = std::floor(sy);
    const double fx = sx - fx0, fy = sy - fy0;
    const int64_t x0 = std::clamp<int64_t>(static_cast<int64_t>(fx0), 0, src->width - 1);
    const int64_t y0 = std::clamp<int64_t>(static_cast<int64_t>(fy0), 0, src->height - 1);
    const int64_t x1 = std::min<int64_t>(x0 + 1, src->width - 1);
    const int64_t y1 = std::min<int64_t>(y0 + 1, src->height - 1);
    const uint8_t *a = rowAt(src, y0) + x0 * bpp, *b = rowAt(src, y0) + x1 * bpp;
    const uint8_t *c = rowAt(src, y1) + x0 * bpp, *e = rowAt(src, y1) + x1 * bpp;
    for (int32_t i = 0; i < bpp; ++i) {
        double top = a[i] + (b[i] - a[i]) * fx;
        double bottom = c[i] + (e[i] - c[i]) * fx;
        d[i] = static_cast<uint8_t>(std::clamp(top + (bottom - top) * fy + 0.5, 0.0, 255.0));
    }
}

} // namespace

extern "C" {

QX_API int32_t qxWarp(const QxImage *src, const __qx_point_f_ *srcQuad,
                      const __qx_point_f_ *dstQuad, QxImage *dst) noexcept
{
    if (qx::refuse16(src, dst))
        return 0;
    int32_t bpp = usableImage(src);
    if (bpp == 0 || usableImage(dst) != bpp || src->imageType != dst->imageType ||
        src->data.ptr == dst->data.ptr || srcQuad == nullptr || dstQuad == nullptr)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(srcQuad[i].x) || !std::isfinite(srcQuad[i].y) ||
            !std::isfinite(dstQuad[i].x) || !std::isfinite(dstQuad[i].y))
            return 0;
    Mat3 toSrc, toDst, fromDst;
    if (!squareToQuad(srcQuad, &toSrc) || !squareToQuad(dstQuad, &toDst) ||
        !invert(toDst, &fromDst))
        return 0;

    double minX = dstQuad[0].x, maxX = minX, minY = dstQuad[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min<double>(minX, dstQuad[i].x);
        maxX = std::max<double>(maxX, dstQuad[i].x);
        minY = std::min<double>(minY, dstQuad[i].y);
        maxY = std::max<double>(maxY, dstQuad[i].y);
    }
    // Clamped in double first: a far corner must not overflow the cast.
    const double w = dst->width, h = dst->height;
    const int64_t x0 = static_cast<int64_t>(std::ceil(std::clamp(minX, 0.0, w)));
    const int64_t x1 = static_cast<int64_t>(std::floor(std::clamp(maxX, -1.0, w - 1)));
    const int64_t y0 = static_cast<int64_t>(std::ceil(std::clamp(minY, 0.0, h)));
    const int64_t y1 = static_cast<int64_t>(std::floor(std::clamp(maxY, -1.0, h - 1)));
    constexpr double kEdge = 1e-9; // centres on the quad's sides count as inside
    for (int64_t y = y0; y <= y1; ++y) {
        uint8_t *d = rowAt(dst, y);
        for (int64_t x = x0; x <= x1; ++x) {
            double u, v, sx, sy;
            if (!apply(fromDst, static_cast<double>(x), static_cast<double>(y), &u, &v))
                continue;
            if (u < -kEdge || v < -kEdge || u > 1 + kEdge || v > 1 + kEdge)
                continue;
            if (apply(toSrc, u, v, &sx, &sy))
                sample(src, bpp, sx, sy, d + x * bpp);
            else
                std::fill(d + x * bpp, d + (x + 1) * bpp, uint8_t{0});
        }
    }
    return 1;
}

} // extern "C"

// matrices.cpp - the transform matrices: rotation, from point pairs, and
// inverses.  Degenerate inputs (collinear points, a zero determinant, NaN
// or infinite numbers) fail rather than give a matrix of infinities.
#include "filtra_internal.h"

#include <algorithm>

namespace qx::filtra {

namespace {

constexpr double kPi = 3.14159265358979323846;

// True when none of the n values is NaN or infinite; every result below is checked with it before
// anything is written to *out.
bool allFinite(const double *v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!isFinite(v[i]))
            return false;
    return true;
}

// True when the three points span a triangle that is not vanishingly thin
// next to their spread.
bool triangle(const __qx_point_f64_ &a, const __qx_point_f64_ &b, const __qx_point_f64_ &c)
{
    // u and v are the two edges leaving a, and cross is their 2D cross product, which is twice the
    // triangle's signed area.
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    const double cross = ux * vy - uy * vx;
    // The threshold grows with the longer squared edge, so a shape passes or fails at any size:
    // edges of length 1000 need |cross| above 1e-6.
    const double spread = std::max({ux * ux + uy * uy, vx * vx + vy * vy, 1e-300});
    return std::fabs(cross) > 1e-12 * spread;
}

bool pointsFinite(const __qx_point_f64_ *p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!isFinite(p[i].x) || !isFinite(p[i].y))
            return false;
    return true;
}

// Solves a x = b for n unknowns (n <= 8) by elimination with partial
// pivoting; false when a pivot vanishes.
bool solve(double a[8][8], double *b, int32_t n)
{
    // Forward elimination swaps the row with the largest magnitude in each column up as the pivot,
    // then subtracts it from the rows below, leaving a upper triangular.
    for (int32_t col = 0; col < n; ++col) {
        int32_t pivot = col;
        for (int32_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The comparison is negated so that a NaN pivot also fails.
        if (!(std::fabs(a[pivot][col]) > 1e-300))
            return false;
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
            std::swap(b[pivot], b[col]);
        }
        for (int32_t r = col + 1; r < n; ++r) {
            const double f = a[r][col] / a[col][col];
            for (int32_t c = col; c < n; ++c)
                a[r][c] -= f * a[col][c];
            b[r] -= f * b[col];
        }
    }
    // Back substitution from the last row overwrites b with the solution, and both a and b are
    // changed in place.
    for (int32_t r = n - 1; r >= 0; --r) {
        double v = b[r];
        for (int32_t c = r + 1; c < n; ++c)
            v -= a[r][c] * b[c];
        b[r] = v / a[r][r];
    }
    // Nearly singular systems can still overflow, so the solution is checked.
    return allFinite(b, n);
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API int32_t qxfRotationMatrix(double angle, double cx, double cy, double scale,
                                            QxfAffine *out) noexcept
{
    // Each function here returns 1 on success, and on failure returns 0 with the thread's last
    // error set and *out left untouched.
    if (!out || !isFinite(angle) || !isFinite(cx) || !isFinite(cy) || !isFinite(scale))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    // For angle 90, scale 1 and centre (10, 10), a is about 0 and b is 1, which gives {0, 1, 0,
    // -1, 0, 20}; the translation terms keep the centre fixed, so (10, 10) maps to itself.
    const double rad = angle * kPi / 180.0;
    const double a = std::cos(rad) * scale, b = std::sin(rad) * scale;
    const QxfAffine m{{a, b, (1 - a) * cx - b * cy, -b, a, b * cx + (1 - a) * cy}};
    if (!allFinite(m.m, 6))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    *out = m;
    return 1;
}

extern "C" QX_API int32_t qxfInvertAffine(const QxfAffine *in, QxfAffine *out) noexcept
{
    if (!in || !out || !allFinite(in->m, 6))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const double *m = in->m;
    // Only an exactly zero determinant is refused here, while a tiny one shows up as non-finite
    // entries caught below.
    const double det = m[0] * m[4] - m[1] * m[3];
    if (det == 0)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const double d = 1.0 / det;
    const double a11 = m[4] * d, a12 = -m[1] * d, a21 = -m[3] * d, a22 = m[0] * d;
    // The new translation is minus the inverted linear part times the old one: for {2, 0, 3, 0, 2,
    // 0}, det 4 gives a11 0.5 and translation -1.5, so x = 2u + 3 inverts to u = 0.5x - 1.5.
    const QxfAffine r{{a11, a12, -a11 * m[2] - a12 * m[5], a21, a22, -a21 * m[2] - a22 * m[5]}};
    if (!allFinite(r.m, 6))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    *out = r;
    return 1;
}

extern "C" QX_API int32_t qxfInvertPerspective(const QxfPerspective *in,
                                               QxfPerspective *out) noexcept
{
    if (!in || !out || !allFinite(in->m, 9))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const double *m = in->m;
    // The adjugate over the determinant.
    const double c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8],
                 c2 = m[3] * m[7] - m[4] * m[6];
    // c0, c1 and c2 are the cofactors of the first row, so det expands along it, and they also
    // form the first column of the inverse.
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (det == 0)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const double d = 1.0 / det;
    // Each entry is a cofactor over det, placed transposed (the adjugate) in the same row-major
    // order as m.
    const QxfPerspective r{
        {c0 * d, (m[2] * m[7] - m[1] * m[8]) * d, (m[1] * m[5] - m[2] * m[4]) * d, c1 * d,
         (m[0] * m[8] - m[2] * m[6]) * d, (m[2] * m[3] - m[0] * m[5]) * d, c2 * d,
         (m[1] * m[6] - m[0] * m[7]) * d, (m[0] * m[4] - m[1] * m[3]) * d}};
    if (!allFinite(r.m, 9))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    *out = r;
    return 1;
}

extern "C" QX_API int32_t qxfAffineFromPoints(const __qx_point_f64_ src[3],
                                              const __qx_point_f64_ dst[3], QxfAffine *out) noexcept
{
    if (!src || !dst || !out || !pointsFinite(src, 3) || !pointsFinite(dst, 3) ||
        !triangle(src[0], src[1], src[2]))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    QxfAffine r;
    // Each output coordinate is solved on its own: [x y 1] rows against (m0, m1, m2) for u, then
    // against (m3, m4, m5) for v, using only the 3 x 3 corner of the buffer.
    for (int32_t row = 0; row < 2; ++row) {
        double a[8][8] = {}, b[8];
        for (int32_t i = 0; i < 3; ++i) {
            a[i][0] = src[i].x;
            a[i][1] = src[i].y;
            a[i][2] = 1;
            b[i] = row == 0 ? dst[i].x : dst[i].y;
        }
        if (!solve(a, b, 3))
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        std::copy(b, b + 3, r.m + 3 * row);
    }
    *out = r;
    return 1;
}

extern "C" QX_API int32_t qxfPerspectiveFromPoints(const __qx_point_f64_ src[4],
                                                   const __qx_point_f64_ dst[4],
                                                   QxfPerspective *out) noexcept
{
    if (!src || !dst || !out || !pointsFinite(src, 4) || !pointsFinite(dst, 4))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    // Every choice of three of the four points must form a triangle in both src and dst, so no
    // three points are collinear on either side.
    for (int32_t skip = 0; skip < 4; ++skip) {
        int32_t idx[3], k = 0;
        for (int32_t i = 0; i < 4; ++i)
            if (i != skip)
                idx[k++] = i;
        if (!triangle(src[idx[0]], src[idx[1]], src[idx[2]]) ||
            !triangle(dst[idx[0]], dst[idx[1]], dst[idx[2]]))
            return fail(QX_ERR_BAD_ARGUMENT, 0);
    }
    // u = (m0 x + m1 y + m2) / (m6 x + m7 y + 1), v likewise: eight linear
    // equations in m0 .. m7.
    double a[8][8] = {}, b[8];
    for (int32_t i = 0; i < 4; ++i) {
        const double x = src[i].x, y = src[i].y, u = dst[i].x, v = dst[i].y;
        double *ru = a[i], *rv = a[i + 4];
        // Multiplying out u (m6 x + m7 y + 1) = m0 x + m1 y + m2 gives rows 0 to 3 for the u
        // equations, and rows 4 to 7 hold the v ones.
        ru[0] = x, ru[1] = y, ru[2] = 1, ru[6] = -x * u, ru[7] = -y * u;
        rv[3] = x, rv[4] = y, rv[5] = 1, rv[6] = -x * v, rv[7] = -y * v;
        b[i] = u;
        b[i + 4] = v;
    }
    if (!solve(a, b, 8))
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    QxfPerspective r;
    std::copy(b, b + 8, r.m);
    // With m8 fixed to 1, the eight equations determine the remaining unknowns.
    r.m[8] = 1;
    *out = r;
    return 1;
}

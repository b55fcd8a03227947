// ellipse.cpp - iqxFitEllipseE1: direct least-squares ellipse fit.
//
// Fitzgibbon, Pilu and Fisher's constrained fit, solved as Halir and Flusser
// propose: the scatter matrix is split into its quadratic and linear parts,
// the linear part is eliminated, and what remains is a 3 x 3 eigenproblem
// whose one eigenvector with 4ac - b^2 > 0 is the ellipse.  Eigen solves the
// small systems.
#include <qx/kernx.h>

#include "qx_guard.h"

#include <Eigen/Dense>

#include <cmath>

namespace {

using Eigen::Matrix3d;
using Eigen::Vector3d;

struct Conic {
    double a, b, c, d, e, f;
};

// The conic of least algebraic error; false when there is no ellipse.
bool fitConic(const __qx_point_ *pts, int32_t n, double mx, double my, double scale, Conic *out)
{
    Matrix3d s1 = Matrix3d::Zero(), s2 = Matrix3d::Zero(), s3 = Matrix3d::Zero();
    for (int32_t i = 0; i < n; ++i) {
        const double x = (pts[i].x - mx) * scale, y = (pts[i].y - my) * scale;
        const Vector3d q(x * x, x * y, y * y), l(x, y, 1.0);
        s1 += q * q.transpose();
        s2 += q * l.transpose();
        s3 += l * l.transpose();
    }
    Eigen::FullPivLU<Matrix3d> lu(s3);
    if (!lu.isInvertible())
        return false;
    const Matrix3d t = -lu.inverse() * s2.transpose();
    const Matrix3d m = s1 + s2 * t;
    // Premultiply by the inverse of the constraint matrix [[0,0,2],[0,-1,0],[2,0,0]].
    Matrix3d r;
    r.row(0) = m.row(2) / 2.0;
    r.row(1) = -m.row(1);
    r.row(2) = m.row(0) / 2.0;
    Eigen::EigenSolver<Matrix3d> es(r);
    if (es.info() != Eigen::Success)
        return false;
    int pick = -1;
    double bestValue = 0;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(es.eigenvalues()(k).imag()) >
            1e-12 * (1 + std::fabs(es.eigenvalues()(k).real())))
            continue;
        const Vector3d v = es.eigenvectors().col(k).real();
        if (4 * v(0) * v(2) - v(1) * v(1) <= 0)
            continue;
        const double value = std::fabs(es.eigenvalues()(k).real());
        if (pick < 0 || value < bestValue) {
            pick = k;
            bestValue = value;
        }
    }
    if (pick < 0)
        return false;
    const Vector3d a1 = es.eigenvectors().col(pick).real();
    const Vector3d a2 = t * a1;
    *out = {a1(0), a1(1), a1(2), a2(0), a2(1), a2(2)};
    return true;
}

// Centre, full axes and angle of an ellipse conic, in the fitted frame.
bool conicToBox(const Conic &k, int32_t mode, __qx_box2d_ *box)
{
    const double den = 4 * k.a * k.c - k.b * k.b;
    if (!(den > 0))
        return false;
    const double x0 = (k.b * k.e - 2 * k.c * k.d) / den;
    const double y0 = (k.b * k.d - 2 * k.a * k.e) / den;
    const double f0 = k.a * x0 * x0 + k.b * x0 * y0 + k.c * y0 * y0 + k.d * x0 + k.e * y0 + k.f;
    const double theta = 0.5 * std::atan2(k.b, k.a - k.c);
    const double root = std::hypot(k.a - k.c, k.b);
    const double lAlong = (k.a + k.c) / 2 + root / 2;  // quadratic form along theta
    const double lAcross = (k.a + k.c) / 2 - root / 2; // and across it
    const double qa = -f0 / lAlong, qc = -f0 / lAcross;
    if (!(qa > 0) || !(qc > 0) || !std::isfinite(qa) || !std::isfinite(qc))
        return false;
    double along = 2 * std::sqrt(qa), across = 2 * std::sqrt(qc);
    double angle = theta * (180.0 / M_PI); // in (-90, 90]
    if (mode & 2) {
        if (across > along) {
            std::swap(along, across);
            angle += 90.0;
        }
        angle = std::fmod(angle + 360.0, 180.0);
    } else {
        angle = std::fmod(angle + 360.0, 180.0);
        if (angle >= 90.0) {
            std::swap(along, across);
            angle -= 90.0;
        }
    }
    *box = {x0, y0, along, across, angle};
    return true;
}

} // namespace

extern "C" {

QX_API int32_t iqxFitEllipseE1(const __qx_point_ *points, int32_t count, int32_t mode,
                               __qx_box2d_ *ellipse) noexcept
{
    if (ellipse == nullptr)
        return 0;
    *ellipse = {0, 0, 0, 0, 0};
    if (points == nullptr || count < 5)
        return 0;
    return qx::guarded(0, [&] {
        double mx = 0, my = 0, scale = 1;
        if (mode & 1) {
            for (int32_t i = 0; i < count; ++i) {
                mx += points[i].x;
                my += points[i].y;
            }
            mx /= count;
            my /= count;
            double dist = 0;
            for (int32_t i = 0; i < count; ++i)
                dist += std::hypot(points[i].x - mx, points[i].y - my);
            dist /= count;
            if (!(dist > 0))
                return 0;
            scale = 1.0 / dist;
        }
        Conic k;
        __qx_box2d_ box;
        if (!fitConic(points, count, mx, my, scale, &k) || !conicToBox(k, mode, &box))
            return 0;
        box.cx = box.cx / scale + mx;
        box.cy = box.cy / scale + my;
        box.width /= scale;
        box.height /= scale;
        *ellipse = box;
        return 1;
    });
}

} // extern "C"

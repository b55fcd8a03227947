// fit.cpp - lines, circles and ellipses fitted to points.
//
//   fitLine      weighted total least squares (the principal axis)
//   fitCircle    Kasa's algebraic circle, then Levenberg-Marquardt on the
//                distances to the centre minus the radius
//   fitEllipse   Fitzgibbon's direct conic fit in Halir and Flusser's
//                stable form, then Levenberg-Marquardt on the orthogonal
//                distances (the foot point of each point found by Newton's
//                method on its parametric angle)
//   robust       iteratively reweighted rounds of the same geometric fit,
//                Huber first, then Tukey's biweight when asked
//   qxmFit*      the exported wrappers
//
// Every fit works on coordinates moved to the points' mean, so large image
// coordinates lose no precision in the sums of squares.
#include "metro_internal.h"

#include "qx_guard.h"
#include "qx_internal.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace qx::metro {

namespace {

constexpr double kHuber = 1.345;
constexpr double kTukey = 4.685;
constexpr double kMadToSigma = 1.4826;
constexpr double kPi = 3.14159265358979323846;

struct Frame {
    double mx = 0, my = 0; // the points' mean
    double extent = 0;     // the larger side of their bounding box
};

// 0, or QX_ERR_BAD_SIZE / QX_ERR_BAD_ARGUMENT for too few or non-finite
// points.  Fills the frame.
int32_t checkPoints(const __qx_point_f64_ *pts, int32_t n, int32_t least, Frame *f)
{
    if (!pts)
        return QX_ERR_BAD_ARGUMENT;
    if (n < least)
        return QX_ERR_BAD_SIZE;
    double sx = 0, sy = 0;
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (int32_t i = 0; i < n; ++i) {
        const double x = pts[i].x, y = pts[i].y;
        if (!std::isfinite(x) || !std::isfinite(y))
            return QX_ERR_BAD_ARGUMENT;
        sx += x;
        sy += y;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    f->mx = sx / n;
    f->my = sy / n;
    f->extent = std::max(x1 - x0, y1 - y0);
    return 0;
}

// Robust scale of residuals: 1.4826 times the median of their sizes, kept
// above a floor so exact data does not make every point an outlier.
double robustScale(const std::vector<double> &r, double floor)
{
    std::vector<double> a(r.size());
    for (size_t i = 0; i < r.size(); ++i)
        a[i] = std::fabs(r[i]);
    auto mid = a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2);
    std::nth_element(a.begin(), mid, a.end());
    return std::max(kMadToSigma * *mid, floor);
}

void robustWeights(int32_t method, const std::vector<double> &r, double scale,
                   std::vector<double> *w)
{
    w->resize(r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        const double a = std::fabs(r[i]);
        if (method == QXM_FIT_HUBER) {
            (*w)[i] = a <= kHuber * scale ? 1.0 : kHuber * scale / a;
        } else {
            const double u = a / (kTukey * scale);
            (*w)[i] = u < 1 ? (1 - u * u) * (1 - u * u) : 0.0;
        }
    }
}

// The reweighting rounds shared by every model.  residuals(p, r) fills the
// residuals of parameters p; refit(w, p) improves p under weights w and
// answers false when it cannot.  Huber rounds run first (they converge
// from any start); Tukey rounds follow from their answer.  Answers the
// final scale.
template <size_t K>
double
reweight(int32_t method, double floor, std::array<double, K> *p,
         const std::function<void(const std::array<double, K> &, std::vector<double> *)> &residuals,
         const std::function<bool(const std::vector<double> &, std::array<double, K> *)> &refit)
{
    std::vector<double> r, w;
    const int32_t phases[2] = {QXM_FIT_HUBER, QXM_FIT_TUKEY};
    const int32_t phaseCount = method == QXM_FIT_TUKEY ? 2 : 1;
    for (int32_t ph = 0; ph < phaseCount; ++ph) {
        for (int32_t round = 0; round < 50; ++round) {
            residuals(*p, &r);
            const double scale = robustScale(r, floor);
            robustWeights(phases[ph], r, scale, &w);
            std::array<double, K> next = *p;
            if (!refit(w, &next))
                break;
            double change = 0;
            for (size_t k = 0; k < K; ++k)
                change = std::max(change, std::fabs(next[k] - (*p)[k]));
            *p = next;
            if (change <= floor * 1e-2)
                break;
        }
    }
    residuals(*p, &r);
    return robustScale(r, floor);
}

// Kept flags and RMS of the kept residuals; answers the kept count.
int32_t keepAndRms(int32_t method, const std::vector<double> &r, double scale, double *rms,
                   FitDetail *detail)
{
    const bool robust = method == QXM_FIT_HUBER || method == QXM_FIT_TUKEY;
    double ss = 0;
    int32_t used = 0;
    if (detail) {
        detail->residual = r;
        detail->used.assign(r.size(), 1);
    }
    for (size_t i = 0; i < r.size(); ++i) {
        if (robust && std::fabs(r[i]) > kTukey * scale) {
            if (detail)
                detail->used[i] = 0;
            continue;
        }
        ss += r[i] * r[i];
        ++used;
    }
    *rms = used ? std::sqrt(ss / used) : 0.0;
    return used;
}

// ---- Levenberg-Marquardt ---------------------------------------------------

// Minimises sum w_i f_i(p)^2, where f(i, p, J) answers residual i and
// writes its K derivatives.  One pass over the points per step: the normal
// equations of a trial point are built while its cost is summed, and kept
// when the trial is accepted.  Answers false only when the parameters stop
// being finite.
template <size_t K, class F>
bool levenberg(int32_t n, const double *w, std::array<double, K> *p, F f, int32_t maxIter)
{
    using Mat = Eigen::Matrix<double, static_cast<int>(K), static_cast<int>(K)>;
    using Vec = Eigen::Matrix<double, static_cast<int>(K), 1>;
    struct Normal {
        Mat a;
        Vec g;
        double cost;
    };
    auto evaluate = [&](const std::array<double, K> &q, Normal *out) {
        double a[K][K] = {};
        double g[K] = {};
        double c = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double wi = w ? w[i] : 1.0;
            if (wi == 0)
                continue;
            double j[K];
            const double r = f(i, q.data(), j);
            c += wi * r * r;
            for (size_t u = 0; u < K; ++u) {
                g[u] += wi * j[u] * r;
                for (size_t v = 0; v <= u; ++v)
                    a[u][v] += wi * j[u] * j[v];
            }
        }
        for (size_t u = 0; u < K; ++u) {
            out->g(u) = g[u];
            for (size_t v = 0; v <= u; ++v)
                out->a(u, v) = out->a(v, u) = a[u][v];
        }
        out->cost = c;
    };
    Normal cur, trial;
    evaluate(*p, &cur);
    double lambda = 1e-4;
    double size = 1;
    for (size_t u = 0; u < K; ++u)
        size = std::max(size, std::fabs((*p)[u]));
    for (int32_t it = 0, tries = 0; it < maxIter && tries < 12; ++it) {
        Mat damped = cur.a;
        for (size_t u = 0; u < K; ++u)
            damped(u, u) += lambda * (cur.a(u, u) + 1e-12);
        const Vec d = damped.ldlt().solve(-cur.g);
        std::array<double, K> q = *p;
        double step = 0;
        for (size_t u = 0; u < K; ++u) {
            q[u] += d(u);
            step = std::max(step, std::fabs(d(u)));
        }
        if (!(step > 1e-12 * size))
            break;
        evaluate(q, &trial);
        if (std::isfinite(trial.cost) && trial.cost <= cur.cost) {
            const double gain = cur.cost - trial.cost;
            *p = q;
            std::swap(cur, trial);
            lambda = std::max(lambda * 0.1, 1e-12);
            tries = 0;
            if (gain <= 1e-14 * cur.cost || step <= 1e-10 * size)
                break;
        } else {
            lambda *= 10;
            ++tries;
        }
    }
    for (size_t u = 0; u < K; ++u)
        if (!std::isfinite((*p)[u]))
            return false;
    return true;
}

// ---- line ---------------------------------------------------------------------

struct LineModel {
    double px, py, dx, dy;
};

// Weighted principal axis; false when the weighted points are one point.
bool principalAxis(const __qx_point_f64_ *pts, int32_t n, const double *w, const Frame &fr,
                   LineModel *out)
{
    double sw = 0, sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double wi = w ? w[i] : 1.0;
        sw += wi;
        sx += wi * (pts[i].x - fr.mx);
        sy += wi * (pts[i].y - fr.my);
    }
    if (!(sw > 0))
        return false;
    const double cx = sx / sw, cy = sy / sw;
    double sxx = 0, sxy = 0, syy = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double wi = w ? w[i] : 1.0;
        const double x = pts[i].x - fr.mx - cx, y = pts[i].y - fr.my - cy;
        sxx += wi * x * x;
        sxy += wi * x * y;
        syy += wi * y * y;
    }
    if (!(sxx + syy > 0))
        return false;
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    *out = {cx + fr.mx, cy + fr.my, std::cos(theta), std::sin(theta)};
    return true;
}

void lineResiduals(const __qx_point_f64_ *pts, int32_t n, const LineModel &l,
                   std::vector<double> *r)
{
    r->resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        (*r)[i] = (pts[i].y - l.py) * l.dx - (pts[i].x - l.px) * l.dy;
}

// ---- circle -------------------------------------------------------------------

// Kasa's circle in the frame: x^2 + y^2 + D x + E y + F = 0 by linear
// least squares.  False for collinear points.
bool kasaCircle(const __qx_point_f64_ *pts, int32_t n, const Frame &fr, std::array<double, 3> *p)
{
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double x = pts[i].x - fr.mx, y = pts[i].y - fr.my, z = x * x + y * y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sx += x;
        sy += y;
        sxz += x * z;
        syz += y * z;
        sz += z;
    }
    // Collinear (or coincident) points: the scatter matrix is singular.
    const double tr = sxx + syy, det = sxx * syy - sxy * sxy;
    if (!(tr > 0) || det <= 1e-10 * tr * tr)
        return false;
    Eigen::Matrix3d a;
    a << sxx, sxy, sx, sxy, syy, sy, sx, sy, static_cast<double>(n);
    const Eigen::Vector3d b(-sxz, -syz, -sz);
    const Eigen::Vector3d s = a.colPivHouseholderQr().solve(b);
    const double cx = -s(0) / 2, cy = -s(1) / 2, rr = cx * cx + cy * cy - s(2);
    if (!(rr > 0) || !std::isfinite(rr))
        return false;
    *p = {cx, cy, std::sqrt(rr)};
    return true;
}

double circleResidual(const __qx_point_f64_ &q, const Frame &fr, const double *p, double *j)
{
    const double dx = q.x - fr.mx - p[0], dy = q.y - fr.my - p[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    if (j) {
        if (d > 0) {
            j[0] = -dx / d;
            j[1] = -dy / d;
        } else {
            j[0] = j[1] = 0;
        }
        j[2] = -1;
    }
    return d - p[2];
}

// ---- ellipse -----------------------------------------------------------------

// The direct least-squares conic a x^2 + b x y + c y^2 + d x + e y + f = 0
// (4ac - b^2 > 0) of points in the frame scaled by 1 / s, as centre, half
// axes and angle (radians) in the unscaled frame.
bool directEllipse(const __qx_point_f64_ *pts, int32_t n, const Frame &fr, std::array<double, 5> *p)
{
    const double s = fr.extent > 0 ? 2.0 / fr.extent : 1.0;
    Eigen::Matrix3d s1 = Eigen::Matrix3d::Zero(), s2 = Eigen::Matrix3d::Zero(),
                    s3 = Eigen::Matrix3d::Zero();
    for (int32_t i = 0; i < n; ++i) {
        const double x = (pts[i].x - fr.mx) * s, y = (pts[i].y - fr.my) * s;
        const Eigen::Vector3d quad(x * x, x * y, y * y), lin(x, y, 1.0);
        s1.noalias() += quad * quad.transpose();
        s2.noalias() += quad * lin.transpose();
        s3.noalias() += lin * lin.transpose();
    }
    Eigen::FullPivLU<Eigen::Matrix3d> lu(s3);
    if (!lu.isInvertible())
        return false;
    const Eigen::Matrix3d t = -lu.solve(Eigen::Matrix3d(s2.transpose()));
    const Eigen::Matrix3d m = s1 + s2 * t;
    // The constraint 4ac - b^2 = 1 as C^-1 applied to m's rows.
    Eigen::Matrix3d reduced;
    reduced.row(0) = m.row(2) * 0.5;
    reduced.row(1) = -m.row(1);
    reduced.row(2) = m.row(0) * 0.5;
    Eigen::EigenSolver<Eigen::Matrix3d> es(reduced);
    if (es.info() != Eigen::Success)
        return false;
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        const Eigen::Vector3d v = es.eigenvectors().col(k).real();
        if (4 * v(0) * v(2) - v(1) * v(1) > 0) {
            best = k;
            break;
        }
    }
    if (best < 0)
        return false;
    const Eigen::Vector3d q = es.eigenvectors().col(best).real();
    const Eigen::Vector3d l = t * q;
    const double a = q(0), b = q(1), c = q(2), d = l(0), e = l(1), f = l(2);
    const double den = 4 * a * c - b * b;
    const double x0 = (b * e - 2 * c * d) / den, y0 = (b * d - 2 * a * e) / den;
    const double f0 = a * x0 * x0 + b * x0 * y0 + c * y0 * y0 + d * x0 + e * y0 + f;
    const double theta = 0.5 * std::atan2(b, a - c);
    const double root = std::hypot(a - c, b);
    const double along = (a + c + root) / 2, across = (a + c - root) / 2;
    const double ra = -f0 / along, rc = -f0 / across;
    if (!(ra > 0) || !(rc > 0) || !std::isfinite(ra) || !std::isfinite(rc))
        return false;
    *p = {x0 / s, y0 / s, std::sqrt(ra) / s, std::sqrt(rc) / s, theta};
    return true;
}

// Signed orthogonal distance (outside positive) of a point to the ellipse
// p = (cx, cy, a, b, theta) in the frame, with its derivatives at the foot
// point held fixed (the distance is stationary in the foot point's angle).
double ellipseResidual(const __qx_point_f64_ &pt, const Frame &fr, const double *p, double *j)
{
    const double ct = std::cos(p[4]), st = std::sin(p[4]);
    const double wx = pt.x - fr.mx - p[0], wy = pt.y - fr.my - p[1];
    const double qx = ct * wx + st * wy, qy = -st * wx + ct * wy;
    const double a = p[2], b = p[3];
    // Newton's method on h(phi) = (a^2 - b^2) sin cos - a qx sin + b qy cos,
    // whose zero is the foot point, from the point's own parametric angle.
    double phi = std::atan2(a * qy, b * qx);
    const double ab = a * a - b * b;
    for (int k = 0; k < 8; ++k) {
        const double s = std::sin(phi), c = std::cos(phi);
        const double h = ab * s * c - a * qx * s + b * qy * c;
        const double dh = ab * (c * c - s * s) - a * qx * c - b * qy * s;
        if (dh == 0)
            break;
        const double step = h / dh;
        phi -= step;
        if (std::fabs(step) < 1e-12)
            break;
    }
    const double s = std::sin(phi), c = std::cos(phi);
    const double ex = a * c, ey = b * s;
    double nx = b * c, ny = a * s;
    const double nn = std::hypot(nx, ny);
    if (nn > 0) {
        nx /= nn;
        ny /= nn;
    }
    const double d = (qx - ex) * nx + (qy - ey) * ny;
    if (j) {
        // Normal in the image frame for the centre, local for the rest.
        j[0] = -(ct * nx - st * ny);
        j[1] = -(st * nx + ct * ny);
        j[2] = -nx * c;
        j[3] = -ny * s;
        j[4] = -(-nx * ey + ny * ex);
    }
    return d;
}

template <size_t K, class R>
void residualsOf(const __qx_point_f64_ *pts, int32_t n, const Frame &fr,
                 const std::array<double, K> &p, R resid, std::vector<double> *r)
{
    r->resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        (*r)[i] = resid(pts[i], fr, p.data(), nullptr);
}

double scaleFloor(const Frame &fr)
{
    return 1e-7 * (1 + fr.extent);
}

bool knownMethod(int32_t m)
{
    return m == QXM_FIT_LSQ || m == QXM_FIT_HUBER || m == QXM_FIT_TUKEY || m == QXM_FIT_ALGEBRAIC;
}

} // namespace

int32_t fitLine(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxLineFit *out,
                FitDetail *detail)
{
    if (!out || !knownMethod(method))
        return QX_ERR_BAD_ARGUMENT;
    Frame fr;
    if (const int32_t e = checkPoints(pts, n, 2, &fr))
        return e;
    LineModel l;
    if (!principalAxis(pts, n, nullptr, fr, &l))
        return QX_ERR_FAILED;
    std::vector<double> r;
    double scale = scaleFloor(fr);
    if (method == QXM_FIT_HUBER || method == QXM_FIT_TUKEY) {
        std::array<double, 4> p = {l.px, l.py, l.dx, l.dy};
        scale = reweight<4>(
            method, scaleFloor(fr), &p,
            [&](const std::array<double, 4> &q, std::vector<double> *res) {
                lineResiduals(pts, n, {q[0], q[1], q[2], q[3]}, res);
            },
            [&](const std::vector<double> &w, std::array<double, 4> *q) {
                LineModel m;
                if (!principalAxis(pts, n, w.data(), fr, &m))
                    return false;
                // Keep the direction's sign from round to round.
                if (m.dx * (*q)[2] + m.dy * (*q)[3] < 0) {
                    m.dx = -m.dx;
                    m.dy = -m.dy;
                }
                *q = {m.px, m.py, m.dx, m.dy};
                return true;
            });
        l = {p[0], p[1], p[2], p[3]};
    }
    if (l.dx < 0 || (l.dx == 0 && l.dy < 0)) {
        l.dx = -l.dx;
        l.dy = -l.dy;
    }
    if (l.dx == 0)
        l.dy = 1;
    lineResiduals(pts, n, l, &r);
    QxLineFit f{};
    f.px = l.px;
    f.py = l.py;
    f.dx = l.dx;
    f.dy = l.dy;
    f.angle = std::atan2(l.dy, l.dx) * (180.0 / kPi);
    if (f.angle <= -90)
        f.angle += 180;
    f.used = keepAndRms(method, r, scale, &f.rms, detail);
    *out = f;
    return 0;
}

int32_t fitCircle(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxCircleFit *out,
                  FitDetail *detail)
{
    if (!out || !knownMethod(method))
        return QX_ERR_BAD_ARGUMENT;
    Frame fr;
    if (const int32_t e = checkPoints(pts, n, 3, &fr))
        return e;
    std::array<double, 3> p;
    if (!kasaCircle(pts, n, fr, &p))
        return QX_ERR_FAILED;
    auto f = [&](int32_t i, const double *q, double *j) {
        return circleResidual(pts[i], fr, q, j);
    };
    double scale = scaleFloor(fr);
    if (method != QXM_FIT_ALGEBRAIC) {
        if (!levenberg<3>(n, nullptr, &p, f, 100))
            return QX_ERR_FAILED;
        if (method != QXM_FIT_LSQ) {
            scale = reweight<3>(
                method, scaleFloor(fr), &p,
                [&](const std::array<double, 3> &q, std::vector<double> *r) {
                    residualsOf(pts, n, fr, q, circleResidual, r);
                },
                [&](const std::vector<double> &w, std::array<double, 3> *q) {
                    return levenberg<3>(n, w.data(), q, f, 20);
                });
        }
    }
    if (!(p[2] > 0) || !std::isfinite(p[2]))
        return QX_ERR_FAILED;
    std::vector<double> r;
    residualsOf(pts, n, fr, p, circleResidual, &r);
    QxCircleFit c{};
    c.cx = p[0] + fr.mx;
    c.cy = p[1] + fr.my;
    c.radius = p[2];
    c.used = keepAndRms(method, r, scale, &c.rms, detail);
    *out = c;
    return 0;
}

int32_t fitEllipse(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxEllipseFit *out,
                   FitDetail *detail)
{
    if (!out || !knownMethod(method))
        return QX_ERR_BAD_ARGUMENT;
    Frame fr;
    if (const int32_t e = checkPoints(pts, n, 5, &fr))
        return e;
    std::array<double, 5> p;
    if (!directEllipse(pts, n, fr, &p))
        return QX_ERR_FAILED;
    auto f = [&](int32_t i, const double *q, double *j) {
        return ellipseResidual(pts[i], fr, q, j);
    };
    double scale = scaleFloor(fr);
    if (method != QXM_FIT_ALGEBRAIC) {
        std::array<double, 5> g = p;
        if (levenberg<5>(n, nullptr, &g, f, 100) && g[2] != 0 && g[3] != 0)
            p = g;
        if (method != QXM_FIT_LSQ) {
            scale = reweight<5>(
                method, scaleFloor(fr), &p,
                [&](const std::array<double, 5> &q, std::vector<double> *r) {
                    residualsOf(pts, n, fr, q, ellipseResidual, r);
                },
                [&](const std::vector<double> &w, std::array<double, 5> *q) {
                    return levenberg<5>(n, w.data(), q, f, 20);
                });
        }
    }
    double a = std::fabs(p[2]), b = std::fabs(p[3]), th = p[4];
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return QX_ERR_FAILED;
    std::vector<double> r;
    residualsOf(pts, n, fr, p, ellipseResidual, &r);
    if (b > a) {
        std::swap(a, b);
        th += kPi / 2;
    }
    double deg = std::fmod(th * (180.0 / kPi), 180.0);
    if (deg < 0)
        deg += 180;
    if (deg >= 180)
        deg -= 180;
    QxEllipseFit e{};
    e.box = {p[0] + fr.mx, p[1] + fr.my, 2 * a, 2 * b, deg};
    e.used = keepAndRms(method, r, scale, &e.rms, detail);
    *out = e;
    return 0;
}

} // namespace qx::metro

using namespace qx::metro;

namespace {

template <class Rec, class Fn>
int32_t exportFit(const __qx_point_f64_ *pts, int32_t n, int32_t method, Rec *out, Fn fn) noexcept
{
    qx::clearError();
    if (out)
        *out = Rec{};
    const int32_t code = qx::guardedNoMemory(QX_ERR_NO_MEMORY, [&] {
        return fn(pts, n, method, out, static_cast<FitDetail *>(nullptr));
    });
    if (code != 0) {
        if (out)
            *out = Rec{};
        return qx::fail(code, 0);
    }
    return 1;
}

} // namespace

extern "C" {

QX_API int32_t qxmFitLine(const __qx_point_f64_ *points, int32_t count, int32_t method,
                          QxLineFit *line) noexcept
{
    return exportFit(points, count, method, line, fitLine);
}

QX_API int32_t qxmFitCircle(const __qx_point_f64_ *points, int32_t count, int32_t method,
                            QxCircleFit *circle) noexcept
{
    return exportFit(points, count, method, circle, fitCircle);
}

QX_API int32_t qxmFitEllipse(const __qx_point_f64_ *points, int32_t count, int32_t method,
                             QxEllipseFit *ellipse) noexcept
{
    return exportFit(points, count, method, ellipse, fitEllipse);
}

} // extern "C"

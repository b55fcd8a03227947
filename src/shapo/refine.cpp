// refine.cpp - the least-squares refinement of a found pose on the
// full-resolution scene: every model point finds the ridge of the scene's
// gradient magnitude along its normal, and position, angle and scale move
// so that the points' normals bring them onto their ridges (point-to-line
// distances, weighted down for points far off, as clutter and hidden parts
// give them).
#include "shapo_internal.h"

#include <algorithm>
#include <cmath>

namespace qx::shapo {

namespace {

// Samples along a normal are this far apart (pixels).
constexpr double kSampleStep = 0.5;
// A scene edge agrees with a model point when their directions are within
// about 45 degrees.
constexpr double kAgree = 0.7;

// Solves the n x n system a x = b (n <= 4) by Gaussian elimination with
// partial pivoting; false for a singular system.
bool solve(double a[4][4], double b[4], int32_t n, double x[4])
{
    for (int32_t c = 0; c < n; ++c) {
        int32_t piv = c;
        for (int32_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c]))
                piv = r;
        if (std::fabs(a[piv][c]) < 1e-12)
            return false;
        if (piv != c) {
            std::swap(a[piv], a[c]);
            std::swap(b[piv], b[c]);
        }
        for (int32_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int32_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int32_t c = n - 1; c >= 0; --c) {
        double s = b[c];
        for (int32_t k = c + 1; k < n; ++k)
            s -= a[c][k] * x[k];
        x[c] = s / a[c][c];
    }
    return true;
}

// The offset along (nx, ny) from (x, y), within reach, of the nearest ridge
// of the magnitude whose direction agrees; false when there is none.
bool findEdge(const Gradient &g, double x, double y, double nx, double ny, double floor,
              double reach, int32_t polarity, int32_t sign, bool centroid, double &offset)
{
    constexpr int32_t kMax = 8;
    const int32_t k = std::min(kMax, static_cast<int32_t>(reach / kSampleStep));
    double f[2 * kMax + 3];
    for (int32_t i = -k - 1; i <= k + 1; ++i) {
        f[i + kMax + 1] = magnitudeAt(g, x + i * kSampleStep * nx, y + i * kSampleStep * ny);
        if (f[i + kMax + 1] < 0)
            return false;
    }
    bool found = false;
    double bestDist = 1e300;
    for (int32_t i = -k; i <= k; ++i) {
        const double before = f[i + kMax], here = f[i + kMax + 1], after = f[i + kMax + 2];
        if (here < floor || here < before || here <= after)
            continue;
        const double curve = before - 2 * here + after;
        const double t =
            (i + (curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0)) *
            kSampleStep;
        if (std::fabs(t) >= bestDist)
            continue;
        // The scene's direction at the ridge.
        const int32_t px = static_cast<int32_t>(std::lround(x + t * nx));
        const int32_t py = static_cast<int32_t>(std::lround(y + t * ny));
        if (px < 0 || py < 0 || px >= g.width || py >= g.height)
            continue;
        const size_t at = static_cast<size_t>(py) * g.width + px;
        const double m = g.mag[at];
        if (m <= 0)
            continue;
        double dot = (g.gx[at] * nx + g.gy[at] * ny) / m;
        if (polarity == QX_SHAPE_POLARITY_IGNORE_LOCAL)
            dot = std::fabs(dot);
        else
            dot *= sign;
        if (dot < kAgree)
            continue;
        double centre = t;
        if (!centroid) {
            bestDist = std::fabs(t);
            offset = t;
            found = true;
            continue;
        }
        const double edgeSign = polarity == QX_SHAPE_POLARITY_IGNORE_LOCAL
                                    ? ((g.gx[at] * nx + g.gy[at] * ny) < 0 ? -1.0 : 1.0)
                                    : static_cast<double>(sign);
        if (!edgeCentroid(g, x, y, nx, ny, t, edgeSign, centre) || std::fabs(centre - t) > 1.0)
            continue;
        bestDist = std::fabs(t);
        offset = centre;
        found = true;
    }
    return found;
}

} // namespace

bool refinePose(const QxShapeModel &model, int32_t level, const Gradient &scene, double floor,
                double reach, Pose &pose)
{
    const QxShapeModelParams &par = model.params;
    const std::vector<EdgePoint> &pts = model.levels[level];
    const double radius = model.radius / (1 << level);
    const bool turn = par.angleExtent > 0, grow = par.scaleMax > par.scaleMin;
    // Unknowns: x, y, then angle and scale where they may vary.
    const int32_t n = 2 + (turn ? 1 : 0) + (grow ? 1 : 0);
    const size_t need = std::max<size_t>(QX_SHAPE_MIN_POINTS, pts.size() / 5);
    Pose p = pose;
    double a = p.angle * kPi / 180.0;
    // Levels above the first only hand their pose down: the ridge's peak
    // is near enough there, a few iterations do, and the exact edge
    // centres (a centroid per point) are kept for full resolution.
    const bool exact = level == 0;
    const int32_t iterations = exact ? 10 : 5;
    const double done = exact ? 1e-3 : 2e-2;
    for (int32_t iter = 0; iter < iterations; ++iter) {
        const double c = std::cos(a), s = std::sin(a);
        double A[4][4] = {}, b[4] = {};
        size_t used = 0;
        const double r = iter < 2 ? reach : std::min(reach, 1.0);
        for (const EdgePoint &e : pts) {
            // R v and its derivative by the angle, for v the point's offset.
            const double rvx = c * e.x + s * e.y, rvy = -s * e.x + c * e.y;
            const double qx = p.x + p.scale * rvx, qy = p.y + p.scale * rvy;
            const double nx = c * e.dx + s * e.dy, ny = -s * e.dx + c * e.dy;
            double t = 0;
            if (!findEdge(scene, qx, qy, nx, ny, floor, r, par.polarity, p.sign, exact, t))
                continue;
            // Tukey's weight: full near the line, none at the reach.
            const double u = t / (r + kSampleStep);
            const double w = (1 - u * u) * (1 - u * u);
            double j[4];
            int32_t k = 0;
            j[k++] = nx;
            j[k++] = ny;
            if (turn)
                j[k++] = p.scale * (nx * rvy - ny * rvx); // d(R v)/da = (R v)_y, -(R v)_x
            if (grow)
                j[k++] = nx * rvx + ny * rvy;
            for (int32_t i = 0; i < n; ++i) {
                for (int32_t m = 0; m < n; ++m)
                    A[i][m] += w * j[i] * j[m];
                b[i] += w * j[i] * t;
            }
            ++used;
        }
        if (used < need)
            return false;
        double d[4] = {};
        if (!solve(A, b, n, d))
            return false;
        int32_t k = 2;
        p.x += d[0];
        p.y += d[1];
        const double da = turn ? d[k++] : 0.0;
        const double ds = grow ? d[k++] : 0.0;
        a += da;
        p.scale += ds;
        if (std::hypot(p.x - pose.x, p.y - pose.y) > 3 || !(p.scale > 0))
            return false;
        // Done once no point moves by more than `done` pixels.
        if (std::hypot(d[0], d[1]) < done && std::fabs(da) * radius < done &&
            std::fabs(ds) * radius < done)
            break;
    }
    p.angle = a * 180.0 / kPi;
    pose = p;
    return true;
}

} // namespace qx::shapo

// boundbox.cpp - iqxGetBoundBoxE2: the minimum-area rotated rectangle of a
// point set.
//
// The best rectangle has one side on an edge of the convex hull (Freeman
// and Shapira), so the hull is built (Andrew's monotone chain, exact in 128
// bits) and walked once with rotating calipers: for every hull edge three
// pointers -- farthest along the edge, farthest back, farthest across --
// only ever move forward, which makes the walk linear in the hull size.
#include <qx/kernx.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

using Wide = __int128;

Wide cross(const __qx_point_ &o, const __qx_point_ &a, const __qx_point_ &b)
{
    return static_cast<Wide>(static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
           static_cast<Wide>(static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

// Convex hull, counterclockwise in x-right / y-up terms, no collinear points.
std::vector<__qx_point_> convexHull(const __qx_point_ *pts, int32_t n)
{
    std::vector<__qx_point_> p(pts, pts + n);
    std::sort(p.begin(), p.end(), [](const __qx_point_ &a, const __qx_point_ &b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    p.erase(std::unique(p.begin(), p.end(),
                        [](const __qx_point_ &a, const __qx_point_ &b) {
                            return a.x == b.x && a.y == b.y;
                        }),
            p.end());
    if (p.size() < 3)
        return p;
    std::vector<__qx_point_> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

struct Candidate {
    double area, angle, width, height, cx, cy;
};

// Turns a rectangle with one side along the unit direction (ux, uy) into
// the box convention: angle in [0, 90), width along the angle.
Candidate normalise(double ux, double uy, double along, double across, double cx, double cy)
{
    double a = std::atan2(uy, ux) * (180.0 / M_PI);
    a = std::fmod(a, 180.0);
    if (a < 0)
        a += 180.0;
    constexpr double kEps = 1e-9;
    if (a > 180.0 - kEps)
        a = 0;
    Candidate c{along * across, a, along, across, cx, cy};
    if (a >= 90.0 - kEps) {
        c.angle = a - 90.0 < kEps ? 0.0 : a - 90.0;
        c.width = across;
        c.height = along;
    }
    return c;
}

double dot(const __qx_point_ &o, const __qx_point_ &q, double ex, double ey)
{
    return (static_cast<double>(q.x) - o.x) * ex + (static_cast<double>(q.y) - o.y) * ey;
}

// (e - o) . (t - o), exact.  The calipers compare with exact values: in
// doubles, far coordinates round the products, and a nearly flat hull can
// then show equal values all round, which would keep a pointer circling.
Wide exactDot(const __qx_point_ &o, const __qx_point_ &e, const __qx_point_ &t)
{
    return static_cast<Wide>(static_cast<int64_t>(e.x) - o.x) * (static_cast<int64_t>(t.x) - o.x) +
           static_cast<Wide>(static_cast<int64_t>(e.y) - o.y) * (static_cast<int64_t>(t.y) - o.y);
}

__qx_box2d_ minAreaBox(const std::vector<__qx_point_> &h)
{
    const size_t m = h.size();
    if (m == 1)
        return {static_cast<double>(h[0].x), static_cast<double>(h[0].y), 0, 0, 0};
    if (m == 2) {
        double ex = static_cast<double>(h[1].x) - h[0].x, ey = static_cast<double>(h[1].y) - h[0].y;
        double len = std::hypot(ex, ey);
        Candidate c =
            normalise(ex / len, ey / len, len, 0, (h[0].x + static_cast<double>(h[1].x)) / 2,
                      (h[0].y + static_cast<double>(h[1].y)) / 2);
        return {c.cx, c.cy, c.width, c.height, c.angle};
    }
    Candidate best{};
    bool have = false;
    size_t j = 1, k = 1, l = 0;
    for (size_t i = 0; i < m; ++i) {
        const __qx_point_ &o = h[i], &q = h[(i + 1) % m];
        const double ex = static_cast<double>(q.x) - o.x, ey = static_cast<double>(q.y) - o.y;
        const double len = std::hypot(ex, ey);
        // farthest across (the hull lies to the left of each edge)
        auto across = [&](size_t t) {
            return ex * (static_cast<double>(h[t].y) - o.y) -
                   ey * (static_cast<double>(h[t].x) - o.x);
        };
        while (cross(o, q, h[(k + 1) % m]) >= cross(o, q, h[k]))
            k = (k + 1) % m;
        while (exactDot(o, q, h[(j + 1) % m]) >= exactDot(o, q, h[j]))
            j = (j + 1) % m;
        if (i == 0)
            l = k;
        while (exactDot(o, q, h[(l + 1) % m]) <= exactDot(o, q, h[l]))
            l = (l + 1) % m;
        const double lo = dot(o, h[l], ex, ey) / len, hi = dot(o, h[j], ex, ey) / len;
        const double height = across(k) / len;
        const double ux = ex / len, uy = ey / len;
        const double mid = (lo + hi) / 2;
        const double cx = o.x + ux * mid - uy * height / 2;
        const double cy = o.y + uy * mid + ux * height / 2;
        Candidate c = normalise(ux, uy, hi - lo, height, cx, cy);
        const double tol = 1e-12 * std::max(1.0, best.area);
        if (!have || c.area < best.area - tol ||
            (c.area <= best.area + tol && c.angle < best.angle)) {
            best = c;
            have = true;
        }
    }
    return {best.cx, best.cy, best.width, best.height, best.angle};
}

} // namespace

extern "C" {

QX_API __qx_box2d_ iqxGetBoundBoxE2(const __qx_point_ *points, int32_t count) noexcept
{
    if (points == nullptr || count <= 0)
        return {0, 0, 0, 0, 0};
    try {
        return minAreaBox(convexHull(points, count));
    } catch (const std::bad_alloc &) {
        return {0, 0, 0, 0, 0};
    }
}

} // extern "C"

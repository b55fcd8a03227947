// find.cpp - the find tools: a rake of measuring rectangles across an
// expected line, spokes across an expected circle's rim, one edge from each
// and a robust fit through them.
//
//   caliperEdges   one edge from each measuring rectangle of a set
//   qxmFindLine    rake, then the line fit
//   qxmFindCircle  spokes, then the circle fit
#include "metro_internal.h"

#include "qx_guard.h"
#include "qx_internal.h"

#include <cmath>

namespace qx::metro {

namespace {

// Converts between the radians of the trigonometry and the degrees of the measuring rectangles'
// angles.
constexpr double kPi = 3.14159265358979323846;
// Upper bound on caliper->count, which sizes the rectangle vector directly.
constexpr int32_t kMaxCalipers = 100000;

// Answers QX_ERR_BAD_ARGUMENT for a null set, a count outside [least, kMaxCalipers], a non-finite
// or non-positive search length, a non-finite or negative half width (zero passes) or a method
// outside QXM_FIT_LSQ..QXM_FIT_ALGEBRAIC; least is 2 for the line and 3 for the circle.
int32_t checkCaliper(const QxCaliperParams *c, int32_t least)
{
    if (!c || c->count < least || c->count > kMaxCalipers || !std::isfinite(c->searchLength) ||
        !(c->searchLength > 0) || !std::isfinite(c->halfWidth) || c->halfWidth < 0 ||
        c->method < QXM_FIT_LSQ || c->method > QXM_FIT_ALGEBRAIC)
        return QX_ERR_BAD_ARGUMENT;
    return 0;
}

// Parallel vectors: pts[i] is the edge found in rectangle caliper[i], so the index survives
// rectangles that found nothing.
struct Found {
    std::vector<__qx_point_f64_> pts;
    std::vector<int32_t> caliper;
};

// The edge each rectangle names (params.select; ALL takes the strongest),
// in rectangle order.
int32_t caliperEdges(const Sampler &s, const std::vector<QxMeasureRect> &rects,
                     const QxEdgeParams &params, Found *f)
{
    // ALL becomes STRONGEST so each rectangle contributes at most one edge, taken as edges[0]
    // after selection; a rectangle with no edge is skipped and a profile error aborts the whole
    // set.
    QxEdgeParams one = params;
    if (one.select == QXM_SELECT_ALL)
        one.select = QXM_SELECT_STRONGEST;
    Profile p;
    std::vector<QxEdge1D> edges;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (int32_t e = rectProfile(s, rects[i], &p))
            return e;
        profileEdges(p, one.sigma, one.threshold, &edges);
        selectEdges(one, &edges);
        if (!edges.empty()) {
            f->pts.push_back({edges[0].x, edges[0].y});
            f->caliper.push_back(static_cast<int32_t>(i));
        }
    }
    return 0;
}

// Writes at most capacity points, nothing when capacity is 0; d.residual and d.used must be
// indexed like f.pts, which holds because the fit ran on f.pts in order.
void handPoints(const Found &f, const FitDetail &d, QxGaugePoint *out, int32_t capacity)
{
    const size_t n = std::min(f.pts.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i)
        out[i] = {f.pts[i].x, f.pts[i].y, d.residual[i], d.used[i], f.caliper[i]};
}

bool finiteAll(std::initializer_list<double> v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

} // namespace

} // namespace qx::metro

using namespace qx::metro;

extern "C" {

QX_API int32_t qxmFindLine(const QxImage *image, double x1, double y1, double x2, double y2,
                           const QxCaliperParams *caliper, const QxEdgeParams *params,
                           QxFoundLine *found, QxGaugePoint *points, int32_t capacity) noexcept
{
    qx::clearError();
    if (found)
        *found = QxFoundLine{};
    // A zero-length line is refused because its length divides the direction below.
    if (!found || capacity < 0 || (capacity > 0 && !points) || !finiteAll({x1, y1, x2, y2}) ||
        (x1 == x2 && y1 == y2))
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    if (int32_t e = checkCaliper(caliper, 2))
        return qx::fail(e, -1);
    if (int32_t e = checkEdgeParams(params))
        return qx::fail(e, -1);
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        Sampler s;
        if (int32_t e = s.open(image))
            return qx::fail(e, -1);
        const double len = std::hypot(x2 - x1, y2 - y1);
        const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        // The rectangles' angle is the line's direction plus 90 degrees, so each search runs
        // across the line: for (0,0) to (10,0) the angle is 90.
        const double toothAngle = std::atan2(uy, ux) * (180.0 / kPi) + 90.0;
        std::vector<QxMeasureRect> rects(caliper->count);
        for (int32_t i = 0; i < caliper->count; ++i) {
            // Rectangle centres sit at the middles of count equal pieces, never at the ends: count
            // 4 on length 100 gives t = 12.5, 37.5, 62.5 and 87.5.
            const double t = (i + 0.5) / caliper->count * len;
            rects[i] = {x1 + t * ux, y1 + t * uy, toothAngle, caliper->searchLength,
                        caliper->halfWidth};
        }
        Found f;
        if (int32_t e = caliperEdges(s, rects, *params, &f))
            return qx::fail(e, -1);
        // Fewer than two edges cannot define a line, so the find fails with QX_ERR_FAILED rather
        // than calling the fit.
        if (f.pts.size() < 2)
            return qx::fail(QX_ERR_FAILED, -1);
        FitDetail d;
        QxFoundLine out{};
        if (int32_t e = fitLine(f.pts.data(), static_cast<int32_t>(f.pts.size()), caliper->method,
                                &out.line, &d))
            return qx::fail(e, -1);
        const QxLineFit &l = out.line;
        // t1 and t2 are the positions along the fitted unit direction of the feet of the
        // perpendiculars from the given ends, so start and end are those ends projected onto the
        // fit.
        const double t1 = (x1 - l.px) * l.dx + (y1 - l.py) * l.dy;
        const double t2 = (x2 - l.px) * l.dx + (y2 - l.py) * l.dy;
        out.start = {l.px + t1 * l.dx, l.py + t1 * l.dy};
        out.end = {l.px + t2 * l.dx, l.py + t2 * l.dy};
        // Counts every edge found, including any the robust fit left unused; it is also the return
        // value.
        out.edgeCount = static_cast<int32_t>(f.pts.size());
        *found = out;
        handPoints(f, d, points, capacity);
        return out.edgeCount;
    });
}

QX_API int32_t qxmFindCircle(const QxImage *image, double cx, double cy, double radius,
                             const QxCaliperParams *caliper, const QxEdgeParams *params,
                             QxFoundCircle *found, QxGaugePoint *points, int32_t capacity) noexcept
{
    qx::clearError();
    if (found)
        *found = QxFoundCircle{};
    if (!found || capacity < 0 || (capacity > 0 && !points) || !finiteAll({cx, cy, radius}) ||
        !(radius > 0))
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    if (int32_t e = checkCaliper(caliper, 3))
        return qx::fail(e, -1);
    if (int32_t e = checkEdgeParams(params))
        return qx::fail(e, -1);
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        Sampler s;
        if (int32_t e = s.open(image))
            return qx::fail(e, -1);
        std::vector<QxMeasureRect> rects(caliper->count);
        for (int32_t i = 0; i < caliper->count; ++i) {
            // Spokes start at 0 degrees and are spaced evenly: count 4 gives 0, 90, 180 and 270,
            // each centred on the expected rim and searching along its own radial angle.
            const double deg = 360.0 * i / caliper->count, a = deg * (kPi / 180.0);
            rects[i] = {cx + radius * std::cos(a), cy + radius * std::sin(a), deg,
                        caliper->searchLength, caliper->halfWidth};
        }
        Found f;
        if (int32_t e = caliperEdges(s, rects, *params, &f))
            return qx::fail(e, -1);
        // A circle needs at least three edges; with fewer the find fails before fitting.
        if (f.pts.size() < 3)
            return qx::fail(QX_ERR_FAILED, -1);
        FitDetail d;
        QxFoundCircle out{};
        if (int32_t e = fitCircle(f.pts.data(), static_cast<int32_t>(f.pts.size()), caliper->method,
                                  &out.circle, &d))
            return qx::fail(e, -1);
        out.edgeCount = static_cast<int32_t>(f.pts.size());
        *found = out;
        handPoints(f, d, points, capacity);
        return out.edgeCount;
    });
}

} // extern "C"

// measure.cpp - edges measured along profiles.
//
//   Sampler            gray values of an image, bilinear
//   rectProfile        the profile of a measuring rectangle
//   arcProfile         the profile of an annular arc
//   profileEdges       Gaussian derivative, extremes, sub-pixel positions
//   selectEdges        polarity filter and the selection rule
//   pairsOf            edges paired with the next one of opposite polarity
//   qxmMeasure*, qxmProfileEdges, qxmPathEdges   the exported entries
#include "metro_internal.h"

#include "qx_guard.h"
#include "qx_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qx::metro {

namespace {

// Radians per half turn, used to convert the degree angles of rectangles and arcs.
constexpr double kPi = 3.14159265358979323846;
// Value of a sample whose cross segment is not inside the image; profileEdges treats such samples
// as gaps that split the profile into stretches.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Longest profile and widest average a region may ask for, in pixels; far
// beyond any image, and small enough that a mistaken value ends quickly.
constexpr double kMaxExtent = 1e6;

// Rejects NaN as well as both infinities, so a single call validates each region and parameter
// field.
bool isFinite(double v)
{
    return std::isfinite(v);
}

} // namespace

// ---- sampler -------------------------------------------------------------------

int32_t Sampler::open(const QxImage *image)
{
    // A null image is reported as a bad argument, while an unknown pixel type gets its own code.
    if (!image)
        return QX_ERR_BAD_ARGUMENT;
    // Binary images are read like 8-bit gray, one byte per pixel; only QIT_GRAY16 sets wide_,
    // which makes pixel and at read 16-bit levels.
    switch (image->imageType) {
    case QIT_GRAY:
    case QIT_BIN: channels_ = 1; break;
    case QIT_GRAY16:
        channels_ = 1;
        wide_ = true;
        break;
    case QIT_RGB: channels_ = 3; break;
    case QIT_RGBA: channels_ = 4; break;
    default: return QX_ERR_BAD_TYPE;
    }
    // The element size passed is 2 bytes for 16-bit images and the channel count otherwise; a view
    // that cannot be formed is reported as a size error.
    if (!rowViewOf(image, wide_ ? 2 : channels_, &view_))
        return QX_ERR_BAD_SIZE;
    // 16-bit levels are read as such: rows must start on even addresses.
    if (wide_ && (view_.pitch % 2 != 0 || reinterpret_cast<uintptr_t>(view_.data) % 2 != 0))
        return QX_ERR_BAD_SIZE;
    return 0;
}

// For colour pixels, returns a weighted sum of the first three bytes whose weights add to 1, so a
// pixel with equal bytes keeps its level; a fourth byte is ignored.
double Sampler::pixel(int32_t x, int32_t y) const
{
    if (wide_)
        return reinterpret_cast<const uint16_t *>(view_.row(y))[x];
    const uint8_t *p = view_.row(y) + static_cast<int64_t>(x) * channels_;
    if (channels_ == 1)
        return p[0];
    return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
}

double Sampler::at(double x, double y) const
{
    const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const double fx = x - x0, fy = y - y0;
    const int32_t x1 = x0 + 1 < view_.width ? x0 + 1 : x0;
    const int32_t y1 = y0 + 1 < view_.height ? y0 + 1 : y0;
    if (wide_) {
        const auto *r0 = reinterpret_cast<const uint16_t *>(view_.row(y0));
        const auto *r1 = reinterpret_cast<const uint16_t *>(view_.row(y1));
        const double top = r0[x0] + fx * (r0[x1] - r0[x0]);
        const double bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
        return top + fy * (bottom - top);
    }
    if (channels_ == 1) {
        const uint8_t *r0 = view_.row(y0), *r1 = view_.row(y1);
        const double top = r0[x0] + fx * (r0[x1] - r0[x0]);
        const double bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
        return top + fy * (bottom - top);
    }
    // Colour pixels go through pixel, so interpolation is done on the gray levels rather than per
    // channel.
    const double top = pixel(x0, y0) + fx * (pixel(x1, y0) - pixel(x0, y0));
    const double bottom = pixel(x0, y1) + fx * (pixel(x1, y1) - pixel(x0, y1));
    return top + fy * (bottom - top);
}

// ---- profiles --------------------------------------------------------------------

namespace {

// Fills the value of sample i, the mean of the 2 k + 1 points
// (x + j ux, y + j uy), j = -k..k, or NaN when the ends of that segment (and
// so, the image being convex, all of it) are not inside.
double crossMean(const Sampler &s, double x, double y, double ux, double uy, int32_t k)
{
    // Only the two end points are tested; an outside sample yields NaN instead of a partial
    // average.
    if (!s.inside(x - k * ux, y - k * uy) || !s.inside(x + k * ux, y + k * uy))
        return kNaN;
    double sum = 0;
    for (int32_t j = -k; j <= k; ++j) {
        // Rounding may put an inner point a hair outside the range.
        const double px = std::clamp(x + j * ux, 0.0, s.width() - 1.0);
        const double py = std::clamp(y + j * uy, 0.0, s.height() - 1.0);
        sum += s.at(px, py);
    }
    // Example: k = 2 averages 5 points spaced one pixel apart along (ux, uy).
    return sum / (2 * k + 1);
}

// Samples an arc at one-pixel steps of arc length, with angles in degrees. The sweep's sign sets
// the direction, and each sample is the mean across the arc along the radius.
int32_t arcProfile(const Sampler &s, const QxMeasureArc &arc, Profile *p)
{
    // halfWidth below radius keeps the inner end of each radial segment on the same side of the
    // centre, and a sweep of at most one full turn keeps samples from repeating.
    if (!isFinite(arc.cx) || !isFinite(arc.cy) || !isFinite(arc.radius) ||
        !isFinite(arc.startAngle) || !isFinite(arc.sweep) || !isFinite(arc.halfWidth) ||
        !(arc.radius > 0) || arc.halfWidth < 0 || arc.halfWidth >= arc.radius || arc.sweep == 0 ||
        std::fabs(arc.sweep) > 360)
        return QX_ERR_BAD_ARGUMENT;
    const double sweep = arc.sweep * (kPi / 180.0);
    const double length = arc.radius * std::fabs(sweep);
    if (length > kMaxExtent)
        return QX_ERR_BAD_SIZE;
    // One sample per whole pixel of length. Example: radius 10 and sweep 90 give length 15.708, so
    // n = 16.
    const int32_t n = static_cast<int32_t>(std::floor(length)) + 1;
    const int32_t k = static_cast<int32_t>(std::floor(arc.halfWidth));
    const double dir = sweep > 0 ? 1.0 : -1.0;
    // Centres the samples on the arc: in the example, first = (15.708 - 15) / 2 = 0.354, so
    // distances run from 0.354 to 15.354.
    const double first = (length - (n - 1)) / 2;
    // Arcs are not clipped, so the stored samples are the whole profile and outside ones hold NaN.
    p->first = 0;
    p->total = n;
    p->value.resize(n);
    p->x.resize(n);
    p->y.resize(n);
    p->distance.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const double dist = first + i;
        // Each unit of arc length turns the angle by 1 / radius radians.
        const double phi = arc.startAngle * (kPi / 180.0) + dir * dist / arc.radius;
        // (ux, uy) is the outward radial direction, so crossMean averages across the arc.
        const double ux = std::cos(phi), uy = std::sin(phi);
        const double x = arc.cx + arc.radius * ux, y = arc.cy + arc.radius * uy;
        p->x[i] = x;
        p->y[i] = y;
        p->distance[i] = dist;
        p->value[i] = crossMean(s, x, y, ux, uy, k);
    }
    return 0;
}

} // namespace

// Samples a rectangle's centre line at one-pixel steps, centred on (cx, cy) and running along
// angle degrees. It stores only the samples that can lie inside the image, with first and total
// recording where they sit in the full profile.
int32_t rectProfile(const Sampler &s, const QxMeasureRect &r, Profile *p)
{
    if (!isFinite(r.cx) || !isFinite(r.cy) || !isFinite(r.angle) || !isFinite(r.length) ||
        !isFinite(r.halfWidth) || !(r.length > 0) || r.halfWidth < 0)
        return QX_ERR_BAD_ARGUMENT;
    if (r.length > kMaxExtent || r.halfWidth > kMaxExtent)
        return QX_ERR_BAD_SIZE;
    const double a = r.angle * (kPi / 180.0);
    const double ux = std::cos(a), uy = std::sin(a);
    // Example: length 10.5 gives n = 11 and half = 5, so t runs from -5 to 5 and distances from
    // 0.25 to 10.25.
    const int32_t n = static_cast<int32_t>(std::floor(r.length)) + 1;
    const int32_t k = static_cast<int32_t>(std::floor(r.halfWidth));
    // Only samples whose centre lies within halfWidth + 1 of the image can
    // be inside: clip t to that box, so a long rectangle over a small image
    // costs what the image holds.
    const double half = (n - 1) / 2.0, margin = r.halfWidth + 1;
    double lo = -half, hi = half;
    const double from[2] = {r.cx, r.cy}, dir[2] = {ux, uy};
    const double boxLo[2] = {-margin, -margin};
    const double boxHi[2] = {s.width() - 1 + margin, s.height() - 1 + margin};
    // Slab clipping: each axis limits t to the interval where that coordinate lies within the
    // widened box, and the intersection of the two intervals is kept.
    for (int a = 0; a < 2; ++a) {
        // A direction nearly parallel to this axis keeps the coordinate constant; if that
        // coordinate is outside the box, setting hi below lo empties the range.
        if (std::fabs(dir[a]) < 1e-12) {
            if (from[a] < boxLo[a] || from[a] > boxHi[a])
                hi = lo - 1;
            continue;
        }
        double t0 = (boxLo[a] - from[a]) / dir[a], t1 = (boxHi[a] - from[a]) / dir[a];
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    int32_t i0 = 0, i1 = -1;
    if (lo <= hi) {
        // floor and ceil round outward, so clipping can only keep a sample too many; crossMean
        // still turns such samples into NaN.
        i0 = std::max(0, static_cast<int32_t>(std::floor(lo + half)));
        i1 = std::min(n - 1, static_cast<int32_t>(std::ceil(hi + half)));
    }
    const int32_t m = i1 >= i0 ? i1 - i0 + 1 : 0;
    // qxmMeasureProfile uses first and total to place the stored samples in the full profile and
    // fill the rest with NaN.
    p->first = i0;
    p->total = n;
    p->value.resize(m);
    p->x.resize(m);
    p->y.resize(m);
    p->distance.resize(m);
    for (int32_t j = 0; j < m; ++j) {
        const double t = i0 + j - half;
        const double x = r.cx + t * ux, y = r.cy + t * uy;
        p->x[j] = x;
        p->y[j] = y;
        p->distance[j] = r.length / 2 + t;
        // (-uy, ux) is perpendicular to the profile, so the mean is taken across the rectangle's
        // width.
        p->value[j] = crossMean(s, x, y, -uy, ux, k);
    }
    return 0;
}

// ---- edges of a profile -------------------------------------------------------------

void profileEdges(const Profile &p, double sigma, double threshold, std::vector<QxEdge1D> *out)
{
    // Finds the extremes of the smoothed derivative in each run of finite samples. It refines each
    // extreme to a sub-sample offset and interpolates position and distance toward the
    // neighbouring sample. Positive amplitudes are rising edges.
    out->clear();
    const int32_t n = static_cast<int32_t>(p.value.size());
    // Derivative of a Gaussian, scaled so that a ramp of slope 1 gives 1.
    const int32_t radius = std::max(1, static_cast<int32_t>(std::ceil(4 * sigma)));
    std::vector<double> w(2 * radius + 1);
    double norm = 0;
    for (int32_t j = -radius; j <= radius; ++j) {
        const double g = j * std::exp(-0.5 * j * j / (sigma * sigma));
        w[j + radius] = g;
        // The weights are odd, so they sum to zero; dividing by the sum of j w_j makes the
        // response to f = i equal to 1, and a constant gives 0.
        norm += j * g;
    }
    for (double &v : w)
        v /= norm;
    std::vector<double> d;
    int32_t start = 0;
    while (start < n) {
        // NaN samples are skipped, so an edge is never found across a gap.
        while (start < n && !std::isfinite(p.value[start]))
            ++start;
        int32_t end = start;
        while (end < n && std::isfinite(p.value[end]))
            ++end;
        // One stretch of inside samples [start, end): the derivative is
        // taken where its whole window lies in the stretch, and an extreme
        // needs a derivative on each side.
        const int32_t len = end - start;
        // The derivative exists for len - 2 radius indices, and an extreme needs at least 3 of
        // them to have a neighbour on each side.
        if (len >= 2 * radius + 3) {
            d.assign(len, 0.0);
            for (int32_t i = radius; i < len - radius; ++i) {
                double acc = 0;
                const double *f = p.value.data() + start + i;
                for (int32_t j = -radius; j <= radius; ++j)
                    acc += w[j + radius] * f[j];
                d[i] = acc;
            }
            for (int32_t i = radius + 1; i + 1 < len - radius; ++i) {
                // Flipping falling edges makes both polarities maxima of m.
                const double sg = d[i] >= 0 ? 1.0 : -1.0;
                const double m0 = sg * d[i], ml = sg * d[i - 1], mr = sg * d[i + 1];
                // Strict on the left and non-strict on the right, so a flat top of equal values
                // gives one edge at its first sample; the negated forms also reject NaN.
                if (!(m0 >= threshold) || !(m0 > 0) || !(m0 > ml) || !(m0 >= mr))
                    continue;
                double off, peak;
                // With both neighbours positive, a parabola is fitted to the logarithms, as for a
                // Gaussian peak; otherwise it is fitted to the values. A flat or convex fit (den
                // not negative) leaves the offset at 0.
                if (ml > 0 && mr > 0) {
                    const double l0 = std::log(m0), ll = std::log(ml), lr = std::log(mr);
                    const double den = ll - 2 * l0 + lr;
                    off = den < 0 ? 0.5 * (ll - lr) / den : 0.0;
                    peak = std::exp(l0 - 0.25 * (ll - lr) * off);
                } else {
                    // Example: ml = 1, m0 = 3, mr = 2 give den = -3, off = 0.167 toward the larger
                    // side, and peak = 3 + 0.25 x 0.167 = 3.042.
                    const double den = ml - 2 * m0 + mr;
                    off = den < 0 ? 0.5 * (ml - mr) / den : 0.0;
                    peak = m0 - 0.25 * (ml - mr) * off;
                }
                off = std::clamp(off, -0.5, 0.5);
                const int32_t at = start + i;
                // Since i stays between radius + 1 and len - radius - 2, both neighbours lie
                // inside the stretch.
                const int32_t other = off >= 0 ? at + 1 : at - 1;
                const double f = std::fabs(off);
                QxEdge1D e;
                e.x = p.x[at] + f * (p.x[other] - p.x[at]);
                e.y = p.y[at] + f * (p.y[other] - p.y[at]);
                e.distance = p.distance[at] + f * (p.distance[other] - p.distance[at]);
                e.amplitude = sg * peak;
                out->push_back(e);
            }
        }
        start = end;
    }
}

int32_t checkEdgeParams(const QxEdgeParams *params)
{
    // The negated comparisons also reject NaN. polarity and select must lie between 0 and the
    // largest enum value.
    if (!params || !isFinite(params->sigma) || !(params->sigma > 0) || params->sigma > 100 ||
        !(params->threshold >= 0) || !isFinite(params->threshold) || params->polarity < 0 ||
        params->polarity > QXM_POLARITY_FALLING || params->select < 0 ||
        params->select > QXM_SELECT_STRONGEST)
        return QX_ERR_BAD_ARGUMENT;
    return 0;
}

namespace {

bool polarityMatches(int32_t polarity, double amplitude)
{
    // A zero amplitude matches only QXM_POLARITY_ALL.
    return polarity == QXM_POLARITY_ALL || (polarity == QXM_POLARITY_RISING && amplitude > 0) ||
           (polarity == QXM_POLARITY_FALLING && amplitude < 0);
}

// Reduces v to one element unless select is QXM_SELECT_ALL. Any other value keeps the first
// element; the strongest search uses a strict comparison, so ties keep the earliest.
template <class T, class Strength> void pick(int32_t select, std::vector<T> *v, Strength strength)
{
    if (v->empty() || select == QXM_SELECT_ALL)
        return;
    T keep = v->front();
    if (select == QXM_SELECT_LAST) {
        keep = v->back();
    } else if (select == QXM_SELECT_STRONGEST) {
        for (const T &e : *v)
            if (strength(e) > strength(keep))
                keep = e;
    }
    v->assign(1, keep);
}

} // namespace

// The polarity filter runs before the selection, so "first" or "strongest" means among edges of
// the requested polarity.
void selectEdges(const QxEdgeParams &params, std::vector<QxEdge1D> *edges)
{
    std::vector<QxEdge1D> kept;
    for (const QxEdge1D &e : *edges)
        if (polarityMatches(params.polarity, e.amplitude))
            kept.push_back(e);
    pick(params.select, &kept, [](const QxEdge1D &e) { return std::fabs(e.amplitude); });
    edges->swap(kept);
}

namespace {

// Walks the unfiltered edges in profile order. An edge of the requested polarity waits for the
// next edge of opposite sign, and a same-sign edge that matches replaces it. Example: with rising
// polarity, the sequence rising, rising, falling pairs the second rising edge with the falling
// one. The polarity rule applies only to the first edge of each pair.
void pairsOf(const QxEdgeParams &params, const std::vector<QxEdge1D> &edges,
             std::vector<QxEdgePair> *pairs)
{
    pairs->clear();
    const QxEdge1D *open = nullptr;
    for (const QxEdge1D &e : edges) {
        if (open && (open->amplitude > 0) != (e.amplitude > 0)) {
            QxEdgePair pr;
            pr.first = *open;
            pr.second = e;
            // Width is the difference in profile distance, not the straight-line gap between the
            // two points.
            pr.width = e.distance - open->distance;
            pr.cx = (open->x + e.x) / 2;
            pr.cy = (open->y + e.y) / 2;
            pairs->push_back(pr);
            open = nullptr;
        } else if (polarityMatches(params.polarity, e.amplitude)) {
            open = &e;
        } else {
            open = nullptr;
        }
    }
    // A pair's strength is the sum of its two absolute amplitudes.
    pick(params.select, pairs, [](const QxEdgePair &p) {
        return std::fabs(p.first.amplitude) + std::fabs(p.second.amplitude);
    });
}

int32_t checkOut(const void *out, int32_t capacity)
{
    // Capacity 0 with a null buffer is allowed, so a caller can ask only for the count.
    return capacity < 0 || (capacity > 0 && !out) ? QX_ERR_BAD_ARGUMENT : 0;
}

// Copies at most capacity items but returns the full count, so a larger result tells the caller to
// retry with a bigger buffer.
template <class T> int32_t handBack(const std::vector<T> &v, T *out, int32_t capacity)
{
    const size_t n = std::min(v.size(), static_cast<size_t>(capacity));
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), out);
    return static_cast<int32_t>(v.size());
}

// The shared road of the four image measurements: open, sample, find edges;
// pairs when asked.
template <class Region, class T>
int32_t measure(const QxImage *image, const Region *region, const QxEdgeParams *params, T *out,
                int32_t capacity)
{
    // The error is cleared first and arguments are checked before anything is allocated; the image
    // itself is checked inside, by Sampler::open.
    qx::clearError();
    if (!region)
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    if (int32_t e = checkEdgeParams(params))
        return qx::fail(e, -1);
    if (int32_t e = checkOut(out, capacity))
        return qx::fail(e, -1);
    // The work that allocates runs inside qx::guardedNoMemory with -1 as the failure value,
    // matching the other error returns.
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        Sampler s;
        if (int32_t e = s.open(image))
            return qx::fail(e, -1);
        Profile p;
        int32_t e;
        // The region type chooses the profile at compile time, and T chooses between single edges
        // and pairs.
        if constexpr (std::is_same_v<Region, QxMeasureRect>)
            e = rectProfile(s, *region, &p);
        else
            e = arcProfile(s, *region, &p);
        if (e)
            return qx::fail(e, -1);
        std::vector<QxEdge1D> edges;
        profileEdges(p, params->sigma, params->threshold, &edges);
        if constexpr (std::is_same_v<T, QxEdge1D>) {
            selectEdges(*params, &edges);
            return handBack(edges, out, capacity);
        } else {
            std::vector<QxEdgePair> pairs;
            pairsOf(*params, edges, &pairs);
            return handBack(pairs, out, capacity);
        }
    });
}

// Both profile-based paths share this step: edges, then polarity and selection, then the copy out.
int32_t edgesOfSamples(Profile &p, const QxEdgeParams *params, QxEdge1D *edges, int32_t capacity)
{
    std::vector<QxEdge1D> found;
    profileEdges(p, params->sigma, params->threshold, &found);
    selectEdges(*params, &found);
    return handBack(found, edges, capacity);
}

} // namespace

} // namespace qx::metro

using namespace qx::metro;

extern "C" {

// Fills values with the full profile of total samples, NaN where clipping left no sample. Example:
// first = 3 with 5 stored values gives NaN at 0 to 2, samples at 3 to 7, and NaN after. It returns
// total even when capacity is smaller.
QX_API int32_t qxmMeasureProfile(const QxImage *image, const QxMeasureRect *rect, double *values,
                                 int32_t capacity) noexcept
{
    qx::clearError();
    if (!rect || capacity < 0 || (capacity > 0 && !values))
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        Sampler s;
        if (int32_t e = s.open(image))
            return qx::fail(e, -1);
        Profile p;
        if (int32_t e = rectProfile(s, *rect, &p))
            return qx::fail(e, -1);
        const int32_t n = std::min(p.total, capacity);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = i - p.first;
            values[i] = j >= 0 && j < static_cast<int32_t>(p.value.size()) ? p.value[j] : kNaN;
        }
        return p.total;
    });
}

QX_API int32_t qxmMeasureEdges(const QxImage *image, const QxMeasureRect *rect,
                               const QxEdgeParams *params, QxEdge1D *edges,
                               int32_t capacity) noexcept
{
    // The four image entries differ only in region and result type, and all of them go through
    // measure.
    return measure(image, rect, params, edges, capacity);
}

QX_API int32_t qxmMeasureEdgesArc(const QxImage *image, const QxMeasureArc *arc,
                                  const QxEdgeParams *params, QxEdge1D *edges,
                                  int32_t capacity) noexcept
{
    return measure(image, arc, params, edges, capacity);
}

QX_API int32_t qxmMeasurePairs(const QxImage *image, const QxMeasureRect *rect,
                               const QxEdgeParams *params, QxEdgePair *pairs,
                               int32_t capacity) noexcept
{
    return measure(image, rect, params, pairs, capacity);
}

QX_API int32_t qxmMeasurePairsArc(const QxImage *image, const QxMeasureArc *arc,
                                  const QxEdgeParams *params, QxEdgePair *pairs,
                                  int32_t capacity) noexcept
{
    return measure(image, arc, params, pairs, capacity);
}

// Finds edges in caller-given samples. Without xy, sample i sits at (i, 0), so its distance is i.
// NaN values are allowed and split the profile, but non-finite coordinates are rejected.
QX_API int32_t qxmProfileEdges(const double *values, const double *xy, int32_t count,
                               const QxEdgeParams *params, QxEdge1D *edges,
                               int32_t capacity) noexcept
{
    qx::clearError();
    // A negative count is a size error; the other bad inputs are argument errors.
    if (count < 0)
        return qx::fail(QX_ERR_BAD_SIZE, -1);
    if ((count > 0 && !values) || checkEdgeParams(params) || checkOut(edges, capacity))
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        Profile p;
        p.value.assign(values, values + count);
        p.x.resize(count);
        p.y.resize(count);
        p.distance.resize(count);
        double dist = 0;
        for (int32_t i = 0; i < count; ++i) {
            const double x = xy ? xy[2 * i] : i, y = xy ? xy[2 * i + 1] : 0.0;
            if (!isFinite(x) || !isFinite(y))
                return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
            if (i > 0)
                dist += std::hypot(x - p.x[i - 1], y - p.y[i - 1]);
            p.x[i] = x;
            p.y[i] = y;
            p.distance[i] = dist;
        }
        return edgesOfSamples(p, params, edges, capacity);
    });
}

QX_API int32_t qxmPathEdges(const QxPath *path, int32_t channel, const QxEdgeParams *params,
                            QxEdge1D *edges, int32_t capacity) noexcept
{
    qx::clearError();
    // channel indexes the item's value array, so it must be below 4 and below the path's channel
    // count.
    if (!path || !path->pItemArray || path->length < 0 || channel < 0 || channel > 3 ||
        channel >= path->channel)
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    if (checkEdgeParams(params) || checkOut(edges, capacity))
        return qx::fail(QX_ERR_BAD_ARGUMENT, -1);
    return qx::guardedNoMemory(-1, [&]() -> int32_t {
        const int32_t n = path->length;
        // Copies the chosen channel and interleaved coordinates, then hands them to
        // qxmProfileEdges, which clears the error and validates its arguments again. An empty path
        // returns 0.
        std::vector<double> values(n), xy(2 * static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            values[i] = path->pItemArray[i].value[channel];
            xy[2 * i] = path->pItemArray[i].x;
            xy[2 * i + 1] = path->pItemArray[i].y;
        }
        return qxmProfileEdges(values.data(), xy.data(), n, params, edges, capacity);
    });
}

} // extern "C"

// subpix.cpp - qxmEdgesSubpix: Canny-style edges at sub-pixel positions,
// linked into chains.
//
// The image streams through rings of rows, so the smoothing, the gradient
// and the thinning of a row happen while its neighbours are still in the
// cache:
//   row y of the input    -> blurred along x        (ring of 2r + 1 rows)
//   2r + 1 blurred rows   -> smoothed row            (ring of 3)
//   3 smoothed rows       -> gradient and magnitude  (ring of 3)
//   3 magnitude rows      -> thinned candidates of the middle row, each
//                            with its sub-pixel position
// Then hysteresis over a byte map of candidate states, and the chains are
// traced through the edge pixels.
#include "metro_internal.h"
#include "subpix_rows.h"

#include "qx_guard.h"
#include "qx_image.h"
#include "qx_internal.h"

#include <qx/heapo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx::metro {

namespace {

// Candidate states in the byte map.
constexpr uint8_t kWeak = 1;
constexpr uint8_t kEdge = 2;
constexpr uint8_t kTaken = 3; // an edge pixel already in a chain

struct Candidate {
    int64_t index; // y * width + x
    float x, y;    // sub-pixel position
};

// Gaussian taps k[0..r] of sigma, normalised over -r..r; r = ceil(3 sigma)
// as the usual 8-bit blur sizes its kernel.
std::vector<float> gaussTaps(double sigma, int32_t *radius)
{
    if (sigma <= 0) {
        *radius = 0;
        return {1.0f};
    }
    const int32_t r = std::max(1, static_cast<int32_t>(std::ceil(3 * sigma)));
    std::vector<double> g(r + 1);
    double sum = 0;
    for (int32_t j = 0; j <= r; ++j) {
        g[j] = std::exp(-0.5 * j * j / (sigma * sigma));
        sum += j == 0 ? g[j] : 2 * g[j];
    }
    std::vector<float> k(r + 1);
    for (int32_t j = 0; j <= r; ++j)
        k[j] = static_cast<float>(g[j] / sum);
    *radius = r;
    return k;
}

class Detector {
public:
    Detector(const Sampler &s, double sigma, float low, float high)
        : s_(s), view_(s.rows()), w_(s.width()), h_(s.height()), low_(low), high_(high)
    {
        k_ = gaussTaps(sigma, &r_);
    }

    void run(std::vector<Candidate> *cands, std::vector<uint8_t> *state);

private:
    float *row(std::vector<float> &ring, int32_t slot) { return ring.data() + slot * int64_t(w_); }
    void loadBlurred(int32_t y, float *out);
    void thin(int32_t y, const float *m0, const float *m1, const float *m2, const float *gx,
              const float *gy, std::vector<Candidate> *cands, uint8_t *state);

    const Sampler &s_;
    RowView view_;
    int32_t w_, h_, r_ = 0;
    float low_, high_;
    std::vector<float> k_;
    std::vector<float> line_;
};

// Row y of the input as floats, blurred along x.
void Detector::loadBlurred(int32_t y, float *out)
{
    const SubpixRows &rows = subpixRows();
    if (s_.wide()) {
        const auto *in = reinterpret_cast<const uint16_t *>(view_.row(y));
        for (int32_t x = 0; x < w_; ++x)
            line_[x] = in[x];
    } else if (view_.elemBytes == 1) {
        rows.toFloat(view_.row(y), line_.data(), w_);
    } else {
        for (int32_t x = 0; x < w_; ++x)
            line_[x] = static_cast<float>(s_.pixel(x, y));
    }
    rows.blurRow(line_.data(), out, w_, k_.data(), r_);
}

void Detector::thin(int32_t y, const float *m0, const float *m1, const float *m2, const float *gx,
                    const float *gy, std::vector<Candidate> *cands, uint8_t *state)
{
    constexpr float kTan22 = 0.41421356f;
    const float low = low_;
    for (int32_t x = 1; x + 1 < w_; ++x) {
        const float m = m1[x];
        if (m < low || m <= 0)
            continue;
        const float ax = std::fabs(gx[x]), ay = std::fabs(gy[x]);
        float ma, mb;
        int32_t sx, sy;
        if (ay <= kTan22 * ax) {
            ma = m1[x - 1];
            mb = m1[x + 1];
            sx = 1;
            sy = 0;
        } else if (ax <= kTan22 * ay) {
            ma = m0[x];
            mb = m2[x];
            sx = 0;
            sy = 1;
        } else if ((gx[x] > 0) == (gy[x] > 0)) {
            ma = m0[x - 1];
            mb = m2[x + 1];
            sx = 1;
            sy = 1;
        } else {
            ma = m2[x - 1];
            mb = m0[x + 1];
            sx = 1;
            sy = -1;
        }
        if (!(m > ma && m >= mb))
            continue;
        const float den = ma - 2 * m + mb;
        float off = den < 0 ? 0.5f * (ma - mb) / den : 0.0f;
        off = std::clamp(off, -0.5f, 0.5f);
        const int64_t index = static_cast<int64_t>(y) * w_ + x;
        cands->push_back({index, x + off * sx, y + off * sy});
        state[index] = m >= high_ ? kEdge : kWeak;
    }
}

void Detector::run(std::vector<Candidate> *cands, std::vector<uint8_t> *state)
{
    const SubpixRows &rows = subpixRows();
    const int32_t span = 2 * r_ + 1;
    std::vector<float> blurred(static_cast<size_t>(span) * w_), smooth(3 * size_t(w_)),
        gxs(3 * size_t(w_)), gys(3 * size_t(w_)), mags(3 * size_t(w_));
    line_.resize(w_);
    std::vector<const float *> window(span);
    int32_t nextBlurred = 0;
    uint8_t *map = state->data();
    auto gradientOf = [&](int32_t g) {
        const float *s0 = row(smooth, std::max(g - 1, 0) % 3);
        const float *s1 = row(smooth, g % 3);
        const float *s2 = row(smooth, std::min(g + 1, h_ - 1) % 3);
        rows.gradient(s0, s1, s2, row(gxs, g % 3), row(gys, g % 3), row(mags, g % 3), w_);
        // Thin the row above once its lower neighbour's magnitudes exist.
        const int32_t t = g - 1;
        if (t >= 1 && t + 1 < h_)
            thin(t, row(mags, (t - 1) % 3), row(mags, t % 3), row(mags, g % 3), row(gxs, t % 3),
                 row(gys, t % 3), cands, map);
    };
    for (int32_t y = 0; y < h_; ++y) {
        const int32_t need = std::min(y + r_, h_ - 1);
        for (; nextBlurred <= need; ++nextBlurred)
            loadBlurred(nextBlurred, row(blurred, nextBlurred % span));
        for (int32_t j = -r_; j <= r_; ++j)
            window[j + r_] = row(blurred, std::clamp(y + j, 0, h_ - 1) % span);
        rows.blurColumns(window.data(), row(smooth, y % 3), w_, k_.data(), r_);
        if (y >= 1)
            gradientOf(y - 1);
    }
    gradientOf(h_ - 1);
}

// Weak candidates 8-connected to an edge become edges.
void hysteresis(const std::vector<Candidate> &cands, int32_t w, uint8_t *map)
{
    std::vector<int64_t> stack;
    const int64_t offs[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    for (const Candidate &c : cands) {
        if (map[c.index] != kEdge)
            continue;
        stack.push_back(c.index);
        while (!stack.empty()) {
            const int64_t i = stack.back();
            stack.pop_back();
            for (int64_t o : offs)
                if (map[i + o] == kWeak) {
                    map[i + o] = kEdge;
                    stack.push_back(i + o);
                }
        }
    }
}

struct Chains {
    std::vector<__qx_point_f_> points;
    std::vector<int64_t> start; // first point of each chain, and the end
    std::vector<uint8_t> closed;
};

// Links edge pixels into chains of 8-neighbours, preferring the 4-neighbours
// at each step.  Ends of lines are traced first, so an open line is one
// chain from end to end; what is left (loops, and pixels past junctions)
// is traced both ways from its first pixel in raster order.
void link(const std::vector<Candidate> &cands, int32_t w, uint8_t *map, Chains *out)
{
    const int64_t offs[8] = {1, w, -1, -w, w + 1, w - 1, -w - 1, -w + 1};
    auto pointOf = [&](int64_t index) {
        auto it = std::lower_bound(cands.begin(), cands.end(), index,
                                   [](const Candidate &c, int64_t i) { return c.index < i; });
        return __qx_point_f_{it->x, it->y};
    };
    auto next = [&](int64_t i) -> int64_t {
        for (int64_t o : offs)
            if (map[i + o] == kEdge)
                return i + o;
        return -1;
    };
    auto neighbours = [&](int64_t i) {
        int32_t n = 0;
        for (int64_t o : offs)
            n += map[i + o] >= kEdge;
        return n;
    };
    std::vector<int64_t> fwd, back;
    auto trace = [&](int64_t s) {
        fwd.assign(1, s);
        back.clear();
        map[s] = kTaken;
        for (int64_t i = next(s); i >= 0; i = next(i)) {
            map[i] = kTaken;
            fwd.push_back(i);
        }
        for (int64_t i = next(s); i >= 0; i = next(i)) {
            map[i] = kTaken;
            back.push_back(i);
        }
        out->start.push_back(static_cast<int64_t>(out->points.size()));
        for (auto it = back.rbegin(); it != back.rend(); ++it)
            out->points.push_back(pointOf(*it));
        for (int64_t i : fwd)
            out->points.push_back(pointOf(i));
        const int64_t first = back.empty() ? fwd.front() : back.back();
        const int64_t last = fwd.back();
        const int64_t dx = last % w - first % w, dy = last / w - first / w;
        const size_t count = fwd.size() + back.size();
        out->closed.push_back(count > 2 && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const Candidate &c : cands)
            if (map[c.index] == kEdge && (pass == 1 || neighbours(c.index) <= 1))
                trace(c.index);
    out->start.push_back(static_cast<int64_t>(out->points.size()));
}

QxEdgeChains *packChains(const Chains &c)
{
    const int64_t chainCount = static_cast<int64_t>(c.closed.size());
    const int64_t pointCount = static_cast<int64_t>(c.points.size());
    if (chainCount > INT32_MAX)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxEdgeChains *>(nullptr));
    const int64_t head = (static_cast<int64_t>(sizeof(QxEdgeChains)) + 15) / 16 * 16;
    int64_t chainBytes = 0, pointBytes = 0, total = 0;
    if (!mulSize(chainCount, sizeof(QxEdgeChain), &chainBytes) ||
        !mulSize(pointCount, sizeof(__qx_point_f_), &pointBytes) ||
        __builtin_add_overflow(head, chainBytes, &total) ||
        __builtin_add_overflow(total, pointBytes, &total))
        return fail(QX_ERR_BAD_SIZE, static_cast<QxEdgeChains *>(nullptr));
    auto *block = static_cast<uint8_t *>(qxAlloc(total));
    if (!block)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxEdgeChains *>(nullptr));
    auto *rec = reinterpret_cast<QxEdgeChains *>(block);
    rec->chainCount = static_cast<int32_t>(chainCount);
    rec->reserved = 0;
    rec->pointCount = pointCount;
    rec->chains = chainCount ? reinterpret_cast<QxEdgeChain *>(block + head) : nullptr;
    rec->points =
        pointCount ? reinterpret_cast<__qx_point_f_ *>(block + head + chainBytes) : nullptr;
    if (pointCount)
        std::memcpy(rec->points, c.points.data(), static_cast<size_t>(pointBytes));
    for (int64_t i = 0; i < chainCount; ++i) {
        rec->chains[i].count = static_cast<int32_t>(c.start[i + 1] - c.start[i]);
        rec->chains[i].closed = c.closed[i];
        rec->chains[i].points = rec->points + c.start[i];
    }
    return rec;
}

} // namespace

} // namespace qx::metro

using namespace qx::metro;

extern "C" {

QX_API QxEdgeChains *qxmEdgesSubpix(const QxImage *image, double sigma, double low,
                                    double high) noexcept
{
    qx::clearError();
    if (!std::isfinite(sigma) || sigma < 0 || sigma > 50 || !std::isfinite(low) ||
        !std::isfinite(high) || low < 0 || low > high)
        return qx::fail(QX_ERR_BAD_ARGUMENT, static_cast<QxEdgeChains *>(nullptr));
    return qx::guardedNoMemory(static_cast<QxEdgeChains *>(nullptr), [&]() -> QxEdgeChains * {
        Sampler s;
        if (int32_t e = s.open(image))
            return qx::fail(e, static_cast<QxEdgeChains *>(nullptr));
        if (s.width() < 3 || s.height() < 3)
            return qx::fail(QX_ERR_BAD_SIZE, static_cast<QxEdgeChains *>(nullptr));
        int64_t pixels = 0;
        if (!qx::mulSize(s.width(), s.height(), &pixels))
            return qx::fail(QX_ERR_BAD_SIZE, static_cast<QxEdgeChains *>(nullptr));
        std::vector<uint8_t> state(static_cast<size_t>(pixels), 0);
        std::vector<Candidate> cands;
        Detector d(s, sigma, static_cast<float>(low), static_cast<float>(high));
        d.run(&cands, &state);
        hysteresis(cands, s.width(), state.data());
        Chains chains;
        link(cands, s.width(), state.data(), &chains);
        return packChains(chains);
    });
}

QX_API void qxmDestroyEdgeChains(QxEdgeChains *edges) noexcept
{
    qxFree(edges);
}

} // extern "C"

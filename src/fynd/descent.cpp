// descent.cpp - the descent search shared by qxMatchPatternE1,
// qxMatchSingleE1 and qxMatchSingleE2: a coarse grid of centres, then from
// every promising grid centre a walk to better centres with halving steps.
//
// Scores are kept by centre in a matrix over the valid centres the search
// can reach: the window plus one step on every side (a walk moves at most
// hx + hx/2 + ... < sx from its grid centre), clipped to the centres whose
// placement lies inside the scene.  Each centre is scored at most once.
#include "fynd_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qx::fynd {

int32_t gridStep(int64_t size, float ratio, int32_t least) noexcept
{
    const double v = std::floor(static_cast<double>(size) * static_cast<double>(ratio));
    if (!(v > least)) // also NaN
        return least;
    return v >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(v);
}

namespace {

class CentreScores {
public:
    CentreScores(const DescentQuery &q, const Window &region) noexcept : q_(q), r_(region)
    {
        cols_ = region.right - region.left + 1;
        const int64_t n = cols_ * (region.bottom - region.top + 1);
        ready_ = score_.allocate(n) && done_.allocate(n);
        if (ready_)
            std::memset(done_.get(), 0, static_cast<size_t>(n));
        halfW_ = q.matcher->width() / 2;
        halfH_ = q.matcher->height() / 2;
    }
    bool ready() const noexcept { return ready_; }

    // Inside the matrix (so the placement is inside the scene) and, with a
    // scene mask, on a set mask pixel.
    bool valid(int64_t cx, int64_t cy) const noexcept
    {
        if (cx < r_.left || cx > r_.right || cy < r_.top || cy > r_.bottom)
            return false;
        const QxImage *m = q_.sceneMask;
        return !m || m->data.ptr[cy * m->pitch + cx] != 0;
    }

    // Score of a valid centre, computed on first use.
    double at(int64_t cx, int64_t cy) noexcept
    {
        const int64_t i = (cy - r_.top) * cols_ + (cx - r_.left);
        if (done_[i])
            return score_[i];
        const double v =
            q_.matcher->score(static_cast<int32_t>(cx - halfW_), static_cast<int32_t>(cy - halfH_));
        score_[i] = v;
        done_[i] = 1;
        note(cx, cy, v);
        return v;
    }

    // Scores the n (1 to 4) valid centres (cx[k], cy) not scored yet, in
    // one call of the matcher.
    void scoreRow(const int64_t *cx, int64_t cy, int32_t n) noexcept
    {
        int32_t px[4];
        int64_t index[4];
        int32_t m = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int64_t i = (cy - r_.top) * cols_ + (cx[k] - r_.left);
            if (done_[i])
                continue;
            px[m] = static_cast<int32_t>(cx[k] - halfW_);
            index[m++] = i;
        }
        double v[4];
        q_.matcher->scoreRow(px, static_cast<int32_t>(cy - halfH_), m, v);
        for (int32_t k = 0; k < m; ++k) {
            score_[index[k]] = v[k];
            done_[index[k]] = 1;
            note(r_.left + index[k] % cols_, cy, v[k]);
        }
    }

    bool found() const noexcept { return found_; }
    DescentHit best() const noexcept { return best_; }

private:
    // The match is the scored centre strictly better than the limit and
    // than every centre before it in column order (x, then y).
    void note(int64_t cx, int64_t cy, double v) noexcept
    {
        if (!better(q_.method, v, q_.limit))
            return;
        const bool earlier = cx < best_.x || (cx == best_.x && cy < best_.y);
        if (!found_ || better(q_.method, v, best_.score) || (v == best_.score && earlier)) {
            best_ = DescentHit{static_cast<int32_t>(cx), static_cast<int32_t>(cy), v};
            found_ = true;
        }
    }

    const DescentQuery &q_;
    Window r_;
    int64_t cols_ = 0;
    int64_t halfW_ = 0, halfH_ = 0;
    PoolArray<double> score_;
    PoolArray<uint8_t> done_;
    bool ready_ = false;
    bool found_ = false;
    DescentHit best_{0, 0, 0.0};
};

// Walks from a grid centre to strictly better centres half a step away,
// halving the step after every look.
void walk(CentreScores &m, const Method &method, int64_t cx, int64_t cy, int32_t stepX,
          int32_t stepY)
{
    int64_t hx = stepX / 2, hy = stepY / 2;
    double best = m.at(cx, cy);
    while (hx >= 1 || hy >= 1) {
        int64_t cand[8][2];
        int n = 0;
        auto add = [&](int64_t x, int64_t y) {
            cand[n][0] = x;
            cand[n][1] = y;
            ++n;
        };
        if (hx >= 1 && hy >= 1) {
            add(cx + hx, cy + hy);
            add(cx - hx, cy + hy);
            add(cx - hx, cy - hy);
            add(cx + hx, cy - hy);
            add(cx, cy - hy);
            add(cx, cy + hy);
            add(cx - hx, cy);
            add(cx + hx, cy);
        } else if (hx == 0) {
            add(cx, cy + hy);
            add(cx, cy - hy);
        } else {
            add(cx + hx, cy);
            add(cx - hx, cy);
        }
        int pick = -1;
        for (int i = 0; i < n; ++i) {
            // A centre that is not valid is never a step: the walk stays on
            // the valid centres.
            if (!m.valid(cand[i][0], cand[i][1]))
                continue;
            const double v = m.at(cand[i][0], cand[i][1]);
            if (better(method, v, best)) {
                best = v;
                pick = i;
            }
        }
        // Nothing better half a step away: look closer rather than stop,
        // so a walk that starts within half a step of a peak still reaches it.
        if (pick >= 0) {
            cx = cand[pick][0];
            cy = cand[pick][1];
        }
        hx /= 2;
        hy /= 2;
    }
}

} // namespace

DescentOutcome descend(const DescentQuery &q, DescentHit *hit) noexcept
{
    const int64_t tw = q.matcher->width(), th = q.matcher->height();
    // Valid centres: placements 0 .. sw - tw shifted by the template's half.
    const Window valid{tw / 2, th / 2, q.scene->width - tw + tw / 2, q.scene->height - th + th / 2};
    const Window w{std::max(q.window.left, valid.left), std::max(q.window.top, valid.top),
                   std::min(q.window.right, valid.right), std::min(q.window.bottom, valid.bottom)};
    if (w.left > w.right || w.top > w.bottom)
        return DescentOutcome::NotFound;
    const Window region{
        std::max(w.left - q.stepX, valid.left), std::max(w.top - q.stepY, valid.top),
        std::min(w.right + q.stepX, valid.right), std::min(w.bottom + q.stepY, valid.bottom)};
    CentreScores m(q, region);
    if (!m.ready())
        return DescentOutcome::NoMemory;
    // Coarse pass, rows outer and columns inner (neighbouring placements
    // share the rows they read), then the walks, columns outer and rows
    // inner.  Neither order changes the result: a walk's path depends only
    // on scores, and the match is the best scored centre, the first in
    // column order among equals, whatever order they were scored in.
    // Four centres of a row at a time: the matcher may read the template
    // once for all of them.
    for (int64_t y = w.top; y <= w.bottom; y += q.stepY) {
        int64_t xs[4];
        int32_t n = 0;
        for (int64_t x = w.left; x <= w.right; x += q.stepX) {
            if (!m.valid(x, y))
                continue;
            xs[n++] = x;
            if (n == 4) {
                m.scoreRow(xs, y, n);
                n = 0;
            }
        }
        if (n > 0)
            m.scoreRow(xs, y, n);
    }
    if (q.stepX > 1 || q.stepY > 1)
        for (int64_t x = w.left; x <= w.right; x += q.stepX)
            for (int64_t y = w.top; y <= w.bottom; y += q.stepY)
                if (m.valid(x, y) && better(q.method, m.at(x, y), q.limit))
                    walk(m, q.method, x, y, q.stepX, q.stepY);
    if (!m.found())
        return DescentOutcome::NotFound;
    *hit = m.best();
    return DescentOutcome::Found;
}

} // namespace qx::fynd

// grid.cpp - the grid search: a coarse grid of placements, expansion around
// the promising ones, then the best placement or the best of each region of
// accepted placements.
//   qxMatchPattern
#include "fynd_internal.h"

#include <qx/blob.h>
#include <qx/pixo.h>

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace qx::fynd;

namespace {

constexpr int32_t kMaxRegions = 512;

// One threshold test on raw scores: s <= threshold for the dissimilarities,
// s >= threshold otherwise; a NaN threshold passes nothing.
struct Test {
    double threshold;
    bool lower;
    bool passes(double s) const noexcept { return lower ? s <= threshold : s >= threshold; }
};

// The refine (expansion) and accept (reporting) tests of a method.
void testsOf(int32_t code, double worst, double area, double refine, double accept, Test *r,
             Test *a) noexcept
{
    switch (code) {
    case 1:
    case 2:
        *r = Test{std::floor(worst * refine), true};
        *a = Test{std::floor(accept), true};
        return;
    case -1:
    case -2:
        *r = Test{std::floor(worst * refine), true};
        *a = Test{std::floor(worst * accept), true};
        return;
    case 3:
    case -3:
        *r = Test{area * 65025.0 * refine, true};
        *a = Test{area * 65025.0 * accept, true};
        return;
    default:
        *r = Test{refine, false};
        *a = Test{accept, false};
        return;
    }
}

// The score matrix of placements (x, y), 0 <= x < cols, 0 <= y < rows.
// Entries never scored hold the method's worst score.
class PlacementScores {
public:
    PlacementScores(const Matcher &matcher, const Method &method, int32_t cols, int32_t rows,
                    double worst) noexcept
        : matcher_(matcher), method_(method), cols_(cols), rows_(rows), worst_(worst)
    {
        const int64_t n = static_cast<int64_t>(cols) * rows;
        ready_ = score_.allocate(n) && done_.allocate(n);
        if (ready_)
            std::memset(done_.get(), 0, static_cast<size_t>(n));
    }
    bool ready() const noexcept { return ready_; }
    int32_t cols() const noexcept { return cols_; }
    int32_t rows() const noexcept { return rows_; }

    bool scored(int32_t x, int32_t y) const noexcept { return done_[index(x, y)] != 0; }
    double value(int32_t x, int32_t y) const noexcept
    {
        return scored(x, y) ? score_[index(x, y)] : worst_;
    }

    // Scores an entry inside the matrix unless it already is.
    void score(int32_t x, int32_t y) noexcept
    {
        if (x < 0 || y < 0 || x >= cols_ || y >= rows_)
            return;
        const int64_t i = index(x, y);
        if (done_[i])
            return;
        const double v = matcher_.score(x, y);
        score_[i] = v;
        done_[i] = 1;
        // The best entry, the first in row order among equal ones.
        const bool earlier = y < best_.y || (y == best_.y && x < best_.x);
        if (!found_ || better(method_, v, best_.score) || (v == best_.score && earlier)) {
            best_ = QxMatchResult{x, y, v};
            found_ = true;
        }
    }

    bool found() const noexcept { return found_; }
    QxMatchResult best() const noexcept { return best_; }

private:
    int64_t index(int32_t x, int32_t y) const noexcept
    {
        return static_cast<int64_t>(y) * cols_ + x;
    }

    const Matcher &matcher_;
    Method method_;
    int32_t cols_, rows_;
    double worst_;
    qx::PoolArray<double> score_;
    qx::PoolArray<uint8_t> done_;
    bool ready_ = false;
    bool found_ = false;
    QxMatchResult best_{0, 0, 0.0};
};

void coarsePass(PlacementScores &m, int32_t mode, int32_t sx, int32_t sy) noexcept
{
    const int64_t cols = mode == 2 ? 1 : m.cols(), rows = mode == 1 ? 1 : m.rows();
    if (mode < 0 || mode > 2)
        return;
    for (int64_t y = 0; y < rows; y += sy)
        for (int64_t x = 0; x < cols; x += sx)
            m.score(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// One pass in row order; an entry that passes the refine test has its
// neighbours scored, and those further on are tested when the pass gets
// there.  An entry never scored holds the worst score and passes only when
// that score does.
void expansionPass(PlacementScores &m, int32_t mode, const Test &refine, double worst) noexcept
{
    if (mode < 0 || mode > 2)
        return;
    const bool worstPasses = refine.passes(worst);
    const int32_t cols = mode == 2 ? 1 : m.cols(), rows = mode == 1 ? 1 : m.rows();
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x) {
            if (!(m.scored(x, y) ? refine.passes(m.value(x, y)) : worstPasses))
                continue;
            if (mode == 0) {
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        if (dx || dy)
                            m.score(x + dx, y + dy);
            } else if (mode == 1) {
                m.score(x - 1, y);
                m.score(x + 1, y);
            } else {
                m.score(x, y - 1);
                m.score(x, y + 1);
            }
        }
}

// The best entry of each 4-connected region of at least two accepted
// entries (at most the first kMaxRegions regions), best first.  -1 when
// memory runs out.
int32_t regionBests(const PlacementScores &m, const Method &method, const Test &accept,
                    QxMatchResult *out) noexcept
{
    qx::KeepLastError keep; // pixo reports through the last error; this library does not
    QxImage *marks = qxCreateImage(QIT_BIN, m.cols(), m.rows());
    if (!marks)
        return -1;
    for (int32_t y = 0; y < m.rows(); ++y) {
        uint8_t *row = marks->data.ptr + static_cast<int64_t>(y) * marks->pitch;
        for (int32_t x = 0; x < m.cols(); ++x)
            row[x] = m.scored(x, y) && accept.passes(m.value(x, y)) ? 1 : 0;
    }
    QxSequence *regions = qxTransToClusterList(marks, 0, 0);
    qxDestroyImage(marks);
    if (!regions)
        return 0; // no region of two entries or more (or no memory for one)
    int32_t n = 0;
    QxSequenceReader reader;
    qxdBeginRead_(regions, &reader, 0);
    void *value = nullptr;
    while (n < kMaxRegions && qsqReadNext_(&reader, &value)) {
        int32_t count = 0;
        const __qx_point_ *pts = qxbGetClusterData(static_cast<const QxBlob *>(value), &count);
        if (!pts || count < 1)
            continue;
        QxMatchResult best{pts[0].x, pts[0].y, m.value(pts[0].x, pts[0].y)};
        for (int32_t i = 1; i < count; ++i) {
            const double v = m.value(pts[i].x, pts[i].y);
            if (better(method, v, best.score))
                best = QxMatchResult{pts[i].x, pts[i].y, v};
        }
        out[n++] = best;
    }
    qxdEndRead_(regions, &reader);
    qxReleaseBlobList(&regions);
    // Position i takes every later entry that is strictly better than it.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
            if (better(method, out[j].score, out[i].score))
                std::swap(out[i], out[j]);
    return n;
}

} // namespace

extern "C" {

QX_API int32_t qxMatchPattern(const QxImage *scene, const QxImage *templ, const QxImage *templMask,
                              int32_t method, int32_t searchMode, float stepRatio,
                              double refineLimit, double acceptLimit, QxMatchResult *results,
                              int32_t capacity) noexcept
{
    if (qx::refuse16(scene, templ, templMask))
        return 0;
    Method m;
    if (!methodOf(method, &m) || !imagesFit(scene, templ, m) || !results || capacity < 1 ||
        !maskFits(templMask, templ->width, templ->height))
        return 0;
    const int32_t tw = templ->width, th = templ->height;
    const bool differences = m.searched == 1 || m.searched == 2;
    if (scene->width < tw || scene->height < th)
        return differences ? -1 : 0;
    Matcher matcher;
    if (!matcher.prepare(scene, templ, templMask, m.searched))
        return 0;
    const double worst = worstScore(m.searched, tw, th);
    const double area = areaPrime(matcher.area());
    PlacementScores scores(matcher, m, std::max(scene->width - tw, 1),
                           std::max(scene->height - th, 1), worst);
    if (!scores.ready())
        return 0;
    Test refine, accept;
    testsOf(method, worst, area, refineLimit, acceptLimit, &refine, &accept);
    const int32_t least = differences ? 2 : 1;
    coarsePass(scores, searchMode, gridStep(tw, stepRatio, least), gridStep(th, stepRatio, least));
    expansionPass(scores, searchMode, refine, worst);

    if (capacity == 1) {
        // Only scored placements can be matches.
        if (!scores.found() || !accept.passes(scores.best().score))
            return 0;
        const QxMatchResult b = scores.best();
        results[0] = QxMatchResult{b.x, b.y, normalisedScore(method, area, b.score)};
        return 1;
    }
    qx::PoolArray<QxMatchResult> bests(kMaxRegions);
    if (!bests)
        return 0;
    const int32_t n = regionBests(scores, m, accept, bests.get());
    const int32_t kept = std::min(n, capacity);
    for (int32_t i = 0; i < kept; ++i)
        results[i] =
            QxMatchResult{bests[i].x, bests[i].y, normalisedScore(method, area, bests[i].score)};
    return kept < 0 ? 0 : kept;
}

} // extern "C"

// locate.cpp - the descent searches as the API offers them: over the whole
// scene with a match result, and in a window around a position.
//   qxMatchPatternE1, qxMatchSingleE1, qxMatchSingleE2
#include "fynd_internal.h"

#include "qx_wide.h"
#include <cmath>
#include <limits>

using namespace qx::fynd;

namespace {

constexpr int64_t kEverywhere = std::numeric_limits<int32_t>::max();
// Grids of at most this many placements per grid centre use box sums.
constexpr int64_t kBoxSumGrid = 9;

// The limit of qxMatchPatternE1, in the searched method's raw scores.
double patternLimit(int32_t code, int32_t tw, int32_t th, double area, double limit) noexcept
{
    const double box = static_cast<double>(tw) * th;
    switch (code) {
    case 1: return std::floor(box * limit);
    case 2: return std::floor(65025.0 * box * limit);
    case -1: return std::floor(area * limit);
    case -2: return std::floor(area * 255.0 * limit);
    case 3:
    case -3: return area * 65025.0 * limit;
    default: return limit;
    }
}

// The score qxMatchPatternE1 reports for a raw score.
double patternReport(int32_t code, double area, double raw) noexcept
{
    return code <= -1 && code >= -3 ? 1.0 - normalisedScore(code, area, raw) : raw;
}

// The common checks of every descent search; false when it cannot run.
bool descentInputs(const QxImage *scene, const QxImage *sceneMask, const QxImage *templ,
                   const QxImage *templMask, int32_t code, Method *method) noexcept
{
    return methodOf(code, method) && imagesFit(scene, templ, *method) &&
           maskFits(templMask, templ->width, templ->height) &&
           maskFits(sceneMask, scene->width, scene->height);
}

bool sceneHoldsTemplate(const QxImage *scene, const QxImage *templ) noexcept
{
    return scene->width >= templ->width && scene->height >= templ->height;
}

// The window searches: the method folded, the limit scaled by the folded
// method's normaliser, the answer normalised by it.
double windowSearch(const QxImage *scene, const QxImage *sceneMask, const QxImage *templ,
                    const QxImage *templMask, int32_t code, const Window &window, int64_t spanX,
                    int64_t spanY, float stepRatio, float scoreLimit, int32_t *x,
                    int32_t *y) noexcept
{
    Method method;
    if (!descentInputs(scene, sceneMask, templ, templMask, code, &method) ||
        !sceneHoldsTemplate(scene, templ))
        return 0.0;
    Matcher matcher;
    if (!matcher.prepare(scene, templ, templMask, method.searched))
        return 0.0;
    const int32_t folded = code >= -3 && code <= -1 ? -code : code;
    const double norm = minScoreOf(matcher.area(), folded);
    const double limit = norm > 0 ? static_cast<double>(scoreLimit) * norm : scoreLimit;
    DescentQuery q{scene,
                   sceneMask,
                   &matcher,
                   method,
                   window,
                   gridStep(spanX, stepRatio, 1),
                   gridStep(spanY, stepRatio, 1),
                   limit};
    DescentHit hit;
    if (descend(q, &hit) != DescentOutcome::Found)
        return 0.0;
    *x = hit.x;
    *y = hit.y;
    return norm > 0 ? 1.0 - hit.score / norm : hit.score;
}

// floor(v / 2) for any sign.
int64_t floorHalf(int64_t v) noexcept
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

extern "C" {

QX_API int32_t qxMatchPatternE1(const QxImage *scene, const QxImage *pVeilScene,
                                const QxImage *templ, const QxImage *templMask, int32_t method,
                                int64_t reserved1, float stepRatio, double scoreLimit,
                                int64_t reserved2, QxMatchResult *results,
                                int32_t capacity) noexcept
{
    if (qx::refuse16(scene, pVeilScene, templ, templMask))
        return 0;
    (void)reserved1;
    (void)reserved2;
    Method m;
    if (!descentInputs(scene, pVeilScene, templ, templMask, method, &m) || !results || capacity < 1)
        return 0;
    if (!sceneHoldsTemplate(scene, templ))
        return -1;
    Matcher matcher;
    if (!matcher.prepare(scene, templ, templMask, m.searched))
        return 0;
    const double area = areaPrime(matcher.area());
    const int32_t tw = templ->width, th = templ->height;
    const int32_t stepX = gridStep(tw, stepRatio, 2), stepY = gridStep(th, stepRatio, 2);
    // A grid this fine scores most placements (the walks fill in the rest):
    // the scene's own sums then come cheaper from tables of the whole scene.
    if (int64_t{stepX} * stepY <= kBoxSumGrid)
        matcher.useBoxSums();
    DescentQuery q{scene,
                   pVeilScene,
                   &matcher,
                   m,
                   Window{0, 0, kEverywhere, kEverywhere},
                   stepX,
                   stepY,
                   patternLimit(method, tw, th, area, scoreLimit)};
    DescentHit hit;
    if (descend(q, &hit) != DescentOutcome::Found)
        return 0;
    results[0] = QxMatchResult{hit.x, hit.y, patternReport(method, area, hit.score)};
    return 1;
}

QX_API double qxMatchSingleE1(const QxImage *scene, const QxImage *pVeilScene, const QxImage *templ,
                              const QxImage *templMask, int32_t method, int32_t *x, int32_t *y,
                              int32_t searchWidth, int32_t searchHeight, float stepRatio,
                              float scoreLimit) noexcept
{
    if (qx::refuse16(scene, pVeilScene, templ, templMask))
        return 0;
    if (!x || !y)
        return 0.0;
    const int64_t hw = floorHalf(searchWidth), hh = floorHalf(searchHeight);
    const Window window{*x - hw, *y - hh, *x + hw, *y + hh};
    return windowSearch(scene, pVeilScene, templ, templMask, method, window, searchWidth,
                        searchHeight, stepRatio, scoreLimit, x, y);
}

QX_API double qxMatchSingleE2(const QxImage *scene, const QxImage *pVeilScene, const QxImage *templ,
                              const QxImage *templMask, int32_t method, const __qx_rect *searchRect,
                              float stepRatio, float scoreLimit, int32_t *x, int32_t *y) noexcept
{
    if (qx::refuse16(scene, pVeilScene, templ, templMask))
        return 0;
    if (!searchRect || !x || !y)
        return 0.0;
    const __qx_rect r = *searchRect;
    const Window window{r.left, r.top, r.right, r.bottom};
    return windowSearch(scene, pVeilScene, templ, templMask, method, window,
                        static_cast<int64_t>(r.right) - r.left + 1,
                        static_cast<int64_t>(r.bottom) - r.top + 1, stepRatio, scoreLimit, x, y);
}

} // extern "C"

// fynd_internal.h - what the matching functions share: the method table,
// the checks on images and masks, and the template prepared once per search
// that scores placements.
#ifndef QX_FYND_INTERNAL_H
#define QX_FYND_INTERNAL_H

#include <qx/fynd.h>

#include "kernels.h"
#include "qx_internal.h"
#include "qx_pool.h"

#include <cstdint>

namespace qx::fynd {

// ---- methods (methods.cpp) ------------------------------------------------

struct Method {
    int32_t code;     // as the caller gave it
    int32_t searched; // the score computed: 1..5, -4 or -5 (-1..-3 fold to 1..3)
    bool lowerBetter; // 1, 2, 3 and their negatives
};

// False for a code outside the ten methods.
bool methodOf(int32_t code, Method *out) noexcept;

// a strictly better than b by the method.
inline bool better(const Method &m, double a, double b) noexcept
{
    return m.lowerBetter ? a < b : a > b;
}

// W: the worst score of a searched method for a tw x th template.
double worstScore(int32_t searched, int32_t tw, int32_t th) noexcept;

// ---- inputs (methods.cpp) -------------------------------------------------

// Scene and template usable by the method: readable one-byte rows of the
// method's type (QIT_BIN for +-1, QIT_GRAY otherwise), template at most
// 2^32 pixels.
bool imagesFit(const QxImage *scene, const QxImage *templ, const Method &m) noexcept;

// Null, or a readable QIT_BIN image of exactly width x height pixels.
bool maskFits(const QxImage *mask, int32_t width, int32_t height) noexcept;

// Non-zero pixels of a mask that fits (width * height without a mask).
int64_t maskArea(const QxImage *mask, int32_t width, int32_t height) noexcept;

// area': the mask area, or 1 when it is below 2.
inline double areaPrime(int64_t area) noexcept
{
    return area < 2 ? 1.0 : static_cast<double>(area);
}

// qxCalcMinScore for a mask area already counted.
double minScoreOf(int64_t area, int32_t method) noexcept;

// A raw score as a dissimilarity from 0 to 1 for methods -1, -2 and -3
// (divided by area', area' * 255, area' * 65025); raw for the others.
double normalisedScore(int32_t method, double areaPrime, double raw) noexcept;

// ---- the prepared template (matcher.cpp) -------------------------------------

class Matcher {
public:
    // Lays the template out for the searched method; false when memory runs
    // out.  The images must have passed imagesFit and maskFits.  level picks
    // the kernel (-1: the widest the processor runs).
    bool prepare(const QxImage *scene, const QxImage *templ, const QxImage *mask, int32_t searched,
                 int32_t level = -1) noexcept;

    // Raw score of placement (x, y), which must be inside the scene.
    double score(int32_t x, int32_t y) const noexcept;

    // From now on takes the sums of the scene alone (sum s and sum s^2 over
    // a placement) from box-sum tables of the whole scene, built here, and
    // the product with the template from the dot-product kernel where the
    // processor has one (and the matcher's level is AVX-512): a gain when
    // most placements get scored.  Every
    // score stays exactly what it was (all the sums are exact integers).
    // Methods 5 and -5 without a template mask only; false, and nothing
    // changed, for the others or when memory runs out.
    bool useBoxSums() noexcept;
    // Raw scores of the n (1 to 4) placements (x[k], y), all inside the
    // scene, into out: with box sums and the dot-product kernel the
    // template is read once for all of them; otherwise one by one.
    void scoreRow(const int32_t *x, int32_t y, int32_t n, double *out) const noexcept;

    int32_t width() const noexcept { return tpl_.width; }
    int32_t height() const noexcept { return tpl_.height; }
    int64_t area() const noexcept { return area_; } // mask area

private:
    uint64_t boxSum(const uint64_t *table, int32_t x, int32_t y) const noexcept;
    double fromSums(const Sums &s) const noexcept;

    PoolArray<uint8_t> block_;
    KernelTemplate tpl_{};
    Kernel kernel_ = nullptr;
    int32_t level_ = 0;
    const uint8_t *scene_ = nullptr;
    int64_t pitch_ = 0;
    int32_t sceneWidth_ = 0, sceneHeight_ = 0;
    bool masked_ = false;
    // With box sums: integral tables of s and s^2, (width + 1) columns
    // each; the template as signed bytes t - 128 for the dot-product
    // kernel (null without one), or the template for a product-only sum.
    bool boxSums_ = false;
    PoolArray<uint64_t> boxTables_;
    int64_t boxCols_ = 0, boxPlane_ = 0;
    PoolArray<int8_t> signed_;
    int64_t signedStride_ = 0;
    KernelTemplate productTpl_{};
    int32_t searched_ = 0;
    int64_t area_ = 0;
    // Sums of the template alone, for methods 5, -4 and -5.
    uint64_t sumT_ = 0, sumTT_ = 0;
    int64_t box_ = 0;  // tw * th
    double boxSq_ = 0; // box^2
    double varT_ = 0;  // sum over the mask of (t - mt)^2
};

// ---- descent search (descent.cpp) ------------------------------------------

// A window of centres, inclusive, in 64 bits so no bound can wrap.
struct Window {
    int64_t left, top, right, bottom;
};

struct DescentQuery {
    const QxImage *scene;
    const QxImage *sceneMask; // null or fits the scene
    const Matcher *matcher;
    Method method;        // searched method (lowerBetter as it searches)
    Window window;        // centres the coarse pass covers
    int32_t stepX, stepY; // at least 1
    double limit;         // L
};

struct DescentHit {
    int32_t x, y; // centre
    double score; // raw
};

enum class DescentOutcome { Found, NotFound, NoMemory };

DescentOutcome descend(const DescentQuery &q, DescentHit *hit) noexcept;

// max(least, floor(size * ratio)); a ratio of 0, below 0 or NaN gives least.
int32_t gridStep(int64_t size, float ratio, int32_t least) noexcept;

} // namespace qx::fynd

#endif // QX_FYND_INTERNAL_H

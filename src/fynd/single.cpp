// single.cpp - the normaliser of a method and the score of the template at
// one centre.
//   qxCalcMinScore, qxMatchSingle
#include "fynd_internal.h"
#include "qx_wide.h"

using namespace qx::fynd;

extern "C" {

QX_API double qxCalcMinScore(int32_t templWidth, int32_t templHeight, const QxImage *templMask,
                             int32_t method) noexcept
{
    if (qx::refuse16(templMask))
        return 0;
    if (templWidth < 1 || templHeight < 1 || !maskFits(templMask, templWidth, templHeight))
        return 0.0;
    return minScoreOf(maskArea(templMask, templWidth, templHeight), method);
}

QX_API double qxMatchSingle(const QxImage *scene, int32_t cx, int32_t cy, const QxImage *templ,
                            const QxImage *templMask, int32_t method) noexcept
{
    if (qx::refuse16(scene, templ, templMask))
        return 0;
    Method m;
    if (!methodOf(method, &m) || !imagesFit(scene, templ, m) ||
        !maskFits(templMask, templ->width, templ->height))
        return 0.0;
    const int32_t tw = templ->width, th = templ->height;
    const int64_t px = static_cast<int64_t>(cx) - tw / 2, py = static_cast<int64_t>(cy) - th / 2;
    if (px < 0 || py < 0 || px > scene->width - tw || py > scene->height - th) {
        // Off the scene every method answers its worst score; for the
        // normalised dissimilarities that is 1, not the 0 of a perfect fit.
        if (method < 0 && method >= -3)
            return 1.0;
        return minScoreOf(maskArea(templMask, tw, th), method);
    }
    Matcher matcher;
    if (!matcher.prepare(scene, templ, templMask, m.searched))
        return 0.0;
    const double raw = matcher.score(static_cast<int32_t>(px), static_cast<int32_t>(py));
    return normalisedScore(method, areaPrime(matcher.area()), raw);
}

} // extern "C"

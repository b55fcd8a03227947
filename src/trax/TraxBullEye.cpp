// TraxBullEye.cpp - the bull's-eye cut: segmentCount concentric circle
// paths from innerRadius outwards.
#include "shape_parts.h"

#include <algorithm>

namespace {

using Rec = QxCutBullEye;

QxCut *create()
{
    return trax::createShape<Rec>(QCT_BULLSEYE, [](Rec &r) {
        // The defaults are three rings from radius 12 to 25 around (30, 30).
        r.cx = 30, r.cy = 30, r.innerRadius = 12, r.outerRadius = 25, r.segmentCount = 3;
    });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    // At least two rings are required.
    QX_PRECONDITION(r->segmentCount >= 2);
    const double gap = trax::ringGap(r);
    trax::MapBuilder b(c);
    // Circles are added innermost first and stop once the builder is full.
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i)
        b.circle(r->cx, r->cy, r->innerRadius + i * gap);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    Rec *r = trax::as<Rec>(c);
    if (trax::setRingSpan(r, index, v))
        return;
    // After the span indices, index 4 (segmentCount) is the only one accepted.
    QX_PRECONDITION(index == 4);
    // Unlike the arch, a value below 2 is not passed to countFrom, so the count stays as it was.
    if (index == 4 && v >= 2) // a count below 2 is ignored
        r->segmentCount = trax::countFrom(v, 2);
}

double get(const QxCut *c, int32_t index)
{
    const Rec *r = trax::as<Rec>(c);
    if (const double *f = trax::ringSpanField(r, index))
        return *f;
    // segmentCount is answered as a double.
    return index == 4 ? r->segmentCount : 4294967295.0;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    // max keeps the piece count at least 1 even if the precondition does not hold.
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    // When the pieces cannot be set up, h is returned unchanged.
    if (!pieces.ok())
        return h;
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    for (int32_t j = 0; j < pieces.count(); ++j)
        pieces[j] = qxgDrawCircle(ctx, m.x, m.y, trax::drawnRingRadius(r, j), 0, pieces[j]);
    return pieces.finish();
}

} // namespace

const trax::ShapeOps trax::kBullEyeOps = {create,
                                          build,
                                          set,
                                          get,
                                          trax::fixedCount<5>,
                                          draw,
                                          trax::centrePoints<Rec>,
                                          trax::scaleRings<Rec>,
                                          sizeof(Rec)};

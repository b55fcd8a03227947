// TraxArch.cpp - the arch cut: segmentCount concentric arc paths from
// startAngle to endAngle, innermost first.
#include "shape_parts.h"

#include <algorithm>

namespace {

using Rec = QxCutArch;

QxCut *create()
{
    return trax::createShape<Rec>(QCT_ARCH, [](Rec &r) {
        // The defaults have an inner radius of 29 and an outer radius of 54 around (39, 39), with
        // two rings.
        r.cx = 39, r.cy = 39, r.innerRadius = 29, r.outerRadius = 54;
        r.startAngle = 180, r.endAngle = 270, r.segmentCount = 2;
    });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    // At least two rings are required.
    QX_PRECONDITION(r->segmentCount >= 2);
    // Ring i has radius innerRadius + i * gap; a gap of 25 with the defaults makes radii 29 and
    // 54.
    const double gap = trax::ringGap(r);
    trax::MapBuilder b(c);
    // Rings are added innermost first and stop early once the builder is full.
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i)
        b.arc(r->cx, r->cy, r->innerRadius + i * gap, r->startAngle, r->endAngle);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    Rec *r = trax::as<Rec>(c);
    // setRingSpan takes the indices it handles and returns true; every other index falls through
    // to the switch.
    if (trax::setRingSpan(r, index, v))
        return;
    switch (index) {
    case 4: r->startAngle = v; break;
    case 5: r->endAngle = v; break;
    case 6: r->segmentCount = trax::countFrom(v, 2); break; // at least 2
    // Any other index trips the precondition and changes nothing.
    default: QX_PRECONDITION(0);
    }
}

double get(const QxCut *c, int32_t index)
{
    const Rec *r = trax::as<Rec>(c);
    if (const double *f = trax::ringSpanField(r, index))
        return *f;
    switch (index) {
    case 4: return r->startAngle;
    case 5: return r->endAngle;
    case 6: return r->segmentCount;
    default: return 4294967295.0;
    }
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
    // The centre is aligned once for all rings; alignArc's own centre is discarded and only its
    // angles are used.
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    for (int32_t j = 0; j < pieces.count(); ++j) {
        const int32_t radius = trax::drawnRingRadius(r, j);
        __qx_point_ unused;
        float start, end;
        trax::alignArc(c, r->cx, r->cy, radius, r->startAngle, r->endAngle, &unused, &start, &end);
        pieces[j] = qxgDrawArc(ctx, m.x, m.y, radius, start, end, pieces[j]);
    }
    return pieces.finish();
}

} // namespace

const trax::ShapeOps trax::kArchOps = {create,
                                       build,
                                       set,
                                       get,
                                       trax::fixedCount<7>,
                                       draw,
                                       trax::centrePoints<Rec>,
                                       trax::scaleRings<Rec>,
                                       sizeof(Rec)};

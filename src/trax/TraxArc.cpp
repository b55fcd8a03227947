// TraxArc.cpp - the arc cut: one arc path from startAngle towards +y to
// endAngle.
#include "shape_parts.h"

namespace {

using Rec = QxCutArc;

double *field(Rec *r, int32_t index)
{
    // The index order is 0 cx, 1 cy, 2 radius, 3 startAngle, 4 endAngle.
    double *f[] = {&r->cx, &r->cy, &r->radius, &r->startAngle, &r->endAngle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    return trax::createShape<Rec>(QCT_ARC, [](Rec &r) {
        // The default is centre (39, 39) and radius 29, from startAngle 180 to endAngle 270.
        r.cx = 39, r.cy = 39, r.radius = 29, r.startAngle = 180, r.endAngle = 270;
    });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    trax::MapBuilder b(c);
    b.arc(r->cx, r->cy, r->radius, r->startAngle, r->endAngle);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    // The drawn radius is truncated to an integer, while build uses the exact double.
    int32_t radius = qx::truncI(r->radius);
    __qx_point_ m;
    float start, end;
    // alignArc supplies the drawing centre m and float start and end angles for qxgDrawArc.
    trax::alignArc(c, r->cx, r->cy, radius, r->startAngle, r->endAngle, &m, &start, &end);
    return qxgDrawArc(ctx, m.x, m.y, radius, start, end, h);
}

} // namespace

const trax::ShapeOps trax::kArcOps = {create,
                                      build,
                                      trax::setByField<Rec, field, true>,
                                      trax::getByField<Rec, field, 4294967295>,
                                      trax::fixedCount<5>,
                                      draw,
                                      trax::centrePoints<Rec>,
                                      trax::scaleCircle<Rec>,
                                      sizeof(Rec)};

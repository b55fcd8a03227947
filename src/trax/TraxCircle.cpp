// TraxCircle.cpp - the circle cut: one circle path starting at (cx + r, cy).
#include "shape_parts.h"

namespace {

using Rec = QxCutCircle;

double *field(Rec *r, int32_t index)
{
    // The index order is 0 cx, 1 cy, 2 radius.
    double *f[] = {&r->cx, &r->cy, &r->radius};
    return index >= 0 && index < 3 ? f[index] : nullptr;
}

QxCut *create()
{
    // The default circle is centred at (30, 30) with radius 15.
    return trax::createShape<Rec>(QCT_CIRCLE, [](Rec &r) { r.cx = 30, r.cy = 30, r.radius = 15; });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    trax::MapBuilder b(c);
    b.circle(r->cx, r->cy, r->radius);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    // The radius is truncated to an integer for drawing, while build uses the exact double.
    return qxgDrawCircle(ctx, m.x, m.y, qx::truncI(r->radius), 0, h);
}

} // namespace

const trax::ShapeOps trax::kCircleOps = {create,
                                         build,
                                         trax::setByField<Rec, field, true>,
                                         trax::getByField<Rec, field, 4294967295>,
                                         trax::fixedCount<3>,
                                         draw,
                                         trax::centrePoints<Rec>,
                                         trax::scaleCircle<Rec>,
                                         sizeof(Rec)};

// TraxEllipse.cpp - the ellipse cut: one path through the integer raster of
// the ellipse, turned by its angle.
#include "shape_parts.h"

namespace {

using Rec = QxCutEllipse;

double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->cx, &r->cy, &r->rx, &r->ry, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    return trax::createShape<Rec>(
        QCT_ELLIPSE, [](Rec &r) { r.cx = 30, r.cy = 30, r.rx = 15, r.ry = 15, r.angle = 0; });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    trax::MapBuilder b(c);
    b.ellipse(r->cx, r->cy, r->rx, r->ry, r->angle);
    return b.ok();
}

// The ellipse's own angle is not turned by the alignment.
QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    return qxgDrawEllipse(ctx, m.x, m.y, qx::truncI(r->rx), qx::truncI(r->ry),
                          static_cast<float>(r->angle), 0, h);
}

// x radius with x, y radius with y.
void scale(QxCut *c, double sx, double sy)
{
    Rec *r = trax::as<Rec>(c);
    r->cx *= sx, r->rx *= sx;
    r->cy *= sy, r->ry *= sy;
}

} // namespace

const trax::ShapeOps trax::kEllipseOps = {create,
                                          build,
                                          trax::setByField<Rec, field, true>,
                                          trax::getByField<Rec, field, 4294967295>,
                                          trax::fixedCount<5>,
                                          draw,
                                          trax::centrePoints<Rec>,
                                          scale,
                                          sizeof(Rec)};

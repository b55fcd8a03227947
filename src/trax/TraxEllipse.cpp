// TraxEllipse.cpp - the ellipse cut: one path through the integer raster of
// the ellipse, turned by its angle.
#include "trax_internal.h"

namespace {

using Rec = QxCutEllipse;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->cx, &r->cy, &r->rx, &r->ry, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_ELLIPSE));
    if (!p)
        return nullptr;
    p->cx = 30, p->cy = 30, p->rx = 15, p->ry = 15, p->angle = 0;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    trax::MapBuilder b(c);
    b.ellipse(r->cx, r->cy, r->rx, r->ry, r->angle);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    double *f = field(rec(c), index);
    QX_PRECONDITION(f);
    if (f)
        *f = v;
}

double get(const QxCut *c, int32_t index)
{
    const double *f = field(const_cast<Rec *>(rec(c)), index);
    return f ? *f : 4294967295.0;
}

int32_t count(const QxCut *)
{
    return 5;
}

// The ellipse's own angle is not turned by the alignment.
QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    return qxgDrawEllipse(ctx, m.x, m.y, trax::toInt(r->rx), trax::toInt(r->ry),
                          static_cast<float>(r->angle), 0, h);
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    fn(rec(c)->cx, rec(c)->cy, param);
}

void scale(QxCut *c, double sx, double sy)
{
    rec(c)->cx *= sx, rec(c)->rx *= sx;
    rec(c)->cy *= sy, rec(c)->ry *= sy;
}

} // namespace

const trax::ShapeOps trax::kEllipseOps = {create, build, set, get, count, draw, points, scale,
                                          sizeof(Rec)};

// TraxCircle.cpp - the circle cut: one circle path starting at (cx + r, cy).
#include "trax_internal.h"

namespace {

using Rec = QxCutCircle;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->cx, &r->cy, &r->radius};
    return index >= 0 && index < 3 ? f[index] : nullptr;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_CIRCLE));
    if (!p)
        return nullptr;
    p->cx = 30, p->cy = 30, p->radius = 15;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    trax::MapBuilder b(c);
    b.circle(rec(c)->cx, rec(c)->cy, rec(c)->radius);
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
    return 3;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    __qx_point_ m = trax::alignCentre(c, rec(c)->cx, rec(c)->cy);
    return qxgDrawCircle(ctx, m.x, m.y, trax::toInt(rec(c)->radius), 0, h);
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    fn(rec(c)->cx, rec(c)->cy, param);
}

void scale(QxCut *c, double sx, double sy)
{
    rec(c)->cx *= sx, rec(c)->cy *= sy, rec(c)->radius *= sx;
}

} // namespace

const trax::ShapeOps trax::kCircleOps = {create, build, set, get, count, draw, points, scale,
                                         sizeof(Rec)};

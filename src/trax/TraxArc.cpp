// TraxArc.cpp - the arc cut: one arc path from startAngle towards +y to
// endAngle.
#include "trax_internal.h"

namespace {

using Rec = QxCutArc;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->cx, &r->cy, &r->radius, &r->startAngle, &r->endAngle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_ARC));
    if (!p)
        return nullptr;
    p->cx = 39, p->cy = 39, p->radius = 29, p->startAngle = 180, p->endAngle = 270;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    trax::MapBuilder b(c);
    b.arc(r->cx, r->cy, r->radius, r->startAngle, r->endAngle);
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

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    int32_t radius = trax::toInt(r->radius);
    __qx_point_ m;
    float start, end;
    trax::alignArc(c, r->cx, r->cy, radius, r->startAngle, r->endAngle, &m, &start, &end);
    return qxgDrawArc(ctx, m.x, m.y, radius, start, end, h);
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

const trax::ShapeOps trax::kArcOps = {create, build, set, get, count, draw, points, scale,
                                      sizeof(Rec)};

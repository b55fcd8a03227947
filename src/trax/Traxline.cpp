// Traxline.cpp - the line cut: one segment path from (x1, y1) to (x2, y2).
#include "trax_internal.h"

namespace {

using Rec = QxCutLine;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->x1, &r->y1, &r->x2, &r->y2};
    return index >= 0 && index < 4 ? f[index] : nullptr;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_LINE));
    if (!p)
        return nullptr;
    p->x1 = 11, p->y1 = 30, p->x2 = 69, p->y2 = 30;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    trax::MapBuilder b(c);
    b.segment(rec(c)->x1, rec(c)->y1, rec(c)->x2, rec(c)->y2);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    if (double *f = field(rec(c), index))
        *f = v;
}

double get(const QxCut *c, int32_t index)
{
    const double *f = field(const_cast<Rec *>(rec(c)), index);
    return f ? *f : 4294967295.0;
}

int32_t count(const QxCut *)
{
    return 4;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    __qx_point_f_ pts[2] = {{static_cast<float>(r->x1), static_cast<float>(r->y1)},
                            {static_cast<float>(r->x2), static_cast<float>(r->y2)}};
    trax::alignPoints(c, pts, 2);
    __qx_point_ a = trax::truncPoint(pts[0]), b = trax::truncPoint(pts[1]);
    return qxgDrawLine(ctx, a.x, a.y, b.x, b.y, h);
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    fn(rec(c)->x1, rec(c)->y1, param);
    fn(rec(c)->x2, rec(c)->y2, param);
}

void scale(QxCut *c, double sx, double sy)
{
    rec(c)->x1 *= sx, rec(c)->x2 *= sx;
    rec(c)->y1 *= sy, rec(c)->y2 *= sy;
}

} // namespace

const trax::ShapeOps trax::kLineOps = {create, build, set, get, count, draw, points, scale,
                                       sizeof(Rec)};

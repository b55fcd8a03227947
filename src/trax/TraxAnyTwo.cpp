// TraxAnyTwo.cpp - the two-segment cut: segments p0 -> p1 and p2 -> p3.
#include "trax_internal.h"

#include <initializer_list>

namespace {

using Rec = QxCutAnyTwo;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

// Index 2k is the x and 2k + 1 the y of point k.
double *field(Rec *r, int32_t index)
{
    __qx_point_f64_ *p[] = {&r->p0, &r->p1, &r->p2, &r->p3};
    if (index < 0 || index >= 8)
        return nullptr;
    return index % 2 ? &p[index / 2]->y : &p[index / 2]->x;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_ANYTWO));
    if (!p)
        return nullptr;
    p->p0 = {11, 30}, p->p1 = {69, 30}, p->p2 = {11, 42}, p->p3 = {69, 42};
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    trax::MapBuilder b(c);
    b.segment(r->p0.x, r->p0.y, r->p1.x, r->p1.y);
    b.segment(r->p2.x, r->p2.y, r->p3.x, r->p3.y);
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
    return 8;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    __qx_point_f_ pts[4];
    const __qx_point_f64_ *src[] = {&r->p0, &r->p1, &r->p2, &r->p3};
    for (int i = 0; i < 4; ++i)
        pts[i] = {static_cast<float>(src[i]->x), static_cast<float>(src[i]->y)};
    return trax::drawAlignedLines(c, ctx, h, pts, 2);
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    Rec *r = rec(c);
    for (__qx_point_f64_ *p : {&r->p0, &r->p1, &r->p2, &r->p3})
        fn(p->x, p->y, param);
}

void scale(QxCut *c, double sx, double sy)
{
    Rec *r = rec(c);
    for (__qx_point_f64_ *p : {&r->p0, &r->p1, &r->p2, &r->p3})
        p->x *= sx, p->y *= sy;
}

} // namespace

const trax::ShapeOps trax::kAnyTwoOps = {create, build, set, get, count, draw, points, scale,
                                         sizeof(Rec)};

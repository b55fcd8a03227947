// TraxSquare.cpp - the rectangle outline: four segments round the corners
// (x1, y1), (x2, y1), (x2, y2), (x1, y2), turned about the centre by angle.
#include "trax_internal.h"

#include <qx/geon.h>

#include <cmath>

namespace {

using Rec = QxCutSquare;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

// Geometry index order differs from the field order: the angle is last.
double *field(Rec *r, int32_t index)
{
    double *f[] = {&r->x1, &r->y1, &r->x2, &r->y2, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_SQUARE));
    if (!p)
        return nullptr;
    p->angle = 0, p->x1 = 11, p->y1 = 30, p->x2 = 69, p->y2 = 30;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    double x[4] = {r->x1, r->x2, r->x2, r->x1}, y[4] = {r->y1, r->y1, r->y2, r->y2};
    if (std::fabs(r->angle) > 0.0001) {
        double mx = (r->x1 + r->x2) / 2, my = (r->y1 + r->y2) / 2;
        for (int i = 0; i < 4; ++i)
            trax::turnAbout(x[i], y[i], mx, my, r->angle * trax::kPi / 180);
    }
    trax::MapBuilder b(c);
    for (int i = 0; i < 4; ++i)
        b.segment(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4]);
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
    return f ? *f : 0.0;
}

int32_t count(const QxCut *)
{
    return 5;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    const float x1 = static_cast<float>(r->x1), y1 = static_cast<float>(r->y1);
    const float x2 = static_cast<float>(r->x2), y2 = static_cast<float>(r->y2);
    __qx_point_f_ corner[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    qxRotateVertexE1(corner, 4, (x1 + x2) / 2, (y1 + y2) / 2, static_cast<float>(r->angle));
    __qx_point_f_ pts[8];
    for (int i = 0; i < 4; ++i)
        pts[2 * i] = corner[i], pts[2 * i + 1] = corner[(i + 1) % 4];
    return trax::drawAlignedLines(c, ctx, h, pts, 4);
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

const trax::ShapeOps trax::kSquareOps = {create, build, set, get, count, draw, points, scale,
                                         sizeof(Rec)};

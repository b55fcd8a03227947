// TraxRake.cpp - the rake cut: segmentCount parallel teeth across the
// rectangle (x1, y1)-(x2, y2), left to right, each sampled from the y1 side
// to the y2 side, all turned about the rectangle's centre by angle.
#include "trax_internal.h"

#include <qx/geon.h>

#include <algorithm>
#include <cmath>

namespace {

using Rec = QxCutRake;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_RAKE));
    if (!p)
        return nullptr;
    p->x1 = 15, p->y1 = 15, p->x2 = 65, p->y2 = 45, p->angle = 0, p->segmentCount = 2;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

double stepOf(const Rec *r)
{
    return (r->x2 - r->x1) / std::max(r->segmentCount - 1, 1);
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 1);
    const double step = stepOf(r), mx = (r->x1 + r->x2) / 2, my = (r->y1 + r->y2) / 2;
    const bool turn = std::fabs(r->angle) > 0.0001;
    const double rad = r->angle * trax::kPi / 180;
    trax::MapBuilder b(c);
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i) {
        double ax = r->x1 + i * step, ay = r->y1, bx = ax, by = r->y2;
        if (turn) {
            trax::turnAbout(ax, ay, mx, my, rad);
            trax::turnAbout(bx, by, mx, my, rad);
        }
        b.segment(ax, ay, bx, by);
    }
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    Rec *r = rec(c);
    switch (index) {
    case 0: r->x1 = v; break;
    case 1: r->y1 = v; break;
    case 2: r->x2 = v; break;
    case 3: r->y2 = v; break;
    case 4: r->angle = v; break;
    case 5:
        if (v >= 1)
            r->segmentCount = trax::countFrom(v, 1);
        break;
    default: break;
    }
}

double get(const QxCut *c, int32_t index)
{
    const Rec *r = rec(c);
    switch (index) {
    case 0: return r->x1;
    case 1: return r->y1;
    case 2: return r->x2;
    case 3: return r->y2;
    case 4: return r->angle;
    case 5: return r->segmentCount;
    default: return 4294967295.0;
    }
}

int32_t count(const QxCut *)
{
    return 6;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 1);
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    const double step = stepOf(r);
    const float mx = static_cast<float>((r->x1 + r->x2) / 2);
    const float my = static_cast<float>((r->y1 + r->y2) / 2);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        const float x = static_cast<float>(r->x1 + i * step);
        __qx_point_f_ ends[2] = {{x, static_cast<float>(r->y1)}, {x, static_cast<float>(r->y2)}};
        if (std::fabs(r->angle) > 0.0001)
            qxRotateVertexE1(ends, 2, mx, my, static_cast<float>(r->angle));
        trax::alignPoints(c, ends, 2);
        pieces.line(i, ends[0], ends[1]);
    }
    return pieces.finish();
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

const trax::ShapeOps trax::kRakeOps = {create, build, set, get, count, draw, points, scale,
                                       sizeof(Rec)};

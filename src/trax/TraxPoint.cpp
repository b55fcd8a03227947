// TraxPoint.cpp - the point cut: one path of two samples on the point,
// drawn as a cross in a circle.
#include "trax_internal.h"

namespace {

using Rec = QxCutPoint;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_POINT));
    if (!p)
        return nullptr;
    p->x = p->y = 15;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    trax::MapBuilder b(c);
    b.segment(rec(c)->x, rec(c)->y, rec(c)->x, rec(c)->y);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    if (index == 0)
        rec(c)->x = v;
    else if (index == 1)
        rec(c)->y = v;
    else
        QX_PRECONDITION(0);
}

double get(const QxCut *c, int32_t index)
{
    return index == 0 ? rec(c)->x : index == 1 ? rec(c)->y : -1.0;
}

int32_t count(const QxCut *)
{
    return 2;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const float x = static_cast<float>(rec(c)->x), y = static_cast<float>(rec(c)->y);
    __qx_point_f_ pts[4] = {{x - 11, y}, {x + 11, y}, {x, y - 11}, {x, y + 11}};
    trax::alignPoints(c, pts, 4);
    trax::Pieces pieces(ctx, h, 3);
    if (!pieces.ok())
        return h;
    pieces.line(0, pts[0], pts[1]);
    pieces.line(1, pts[2], pts[3]);
    __qx_point_ m = trax::alignCentre(c, rec(c)->x, rec(c)->y);
    pieces[2] = qxgDrawCircle(ctx, m.x, m.y, 7, 0, pieces[2]);
    QX_PRECONDITION(pieces[0] && pieces[1] && pieces[2]);
    return pieces.finish();
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    fn(rec(c)->x, rec(c)->y, param);
}

void scale(QxCut *c, double sx, double sy)
{
    rec(c)->x *= sx;
    rec(c)->y *= sy;
}

} // namespace

const trax::ShapeOps trax::kPointOps = {create, build, set, get, count, draw, points, scale,
                                        sizeof(Rec)};

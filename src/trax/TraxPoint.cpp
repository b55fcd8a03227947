// TraxPoint.cpp - the point cut: one path of two samples on the point,
// drawn as a cross in a circle.
#include "shape_parts.h"

namespace {

using Rec = QxCutPoint;

// Index 0 maps to x and 1 to y; any other index yields nullptr.
double *field(Rec *r, int32_t index)
{
    return index == 0 ? &r->x : index == 1 ? &r->y : nullptr;
}

QxCut *create()
{
    return trax::createShape<Rec>(QCT_POINT, [](Rec &r) { r.x = r.y = 15; });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    trax::MapBuilder b(c);
    // A segment with both ends on the point has length 0, so MapBuilder::segment takes max(int(0 +
    // 1.5), 2) = 2 samples and leaves both of them on (x, y).
    b.segment(r->x, r->y, r->x, r->y);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    const float x = static_cast<float>(r->x), y = static_cast<float>(r->y);
    // The cross arms reach 11 units each way before alignment: pts[0] to pts[1] is the horizontal
    // arm and pts[2] to pts[3] is the vertical one.
    __qx_point_f_ pts[4] = {{x - 11, y}, {x + 11, y}, {x, y - 11}, {x, y + 11}};
    trax::alignPoints(c, pts, 4);
    // There are three pieces: the two arms and the circle. If they cannot be set up, the incoming
    // stroke h is returned unchanged.
    trax::Pieces pieces(ctx, h, 3);
    if (!pieces.ok())
        return h;
    pieces.line(0, pts[0], pts[1]);
    pieces.line(1, pts[2], pts[3]);
    // The circle's centre is aligned on its own, as an integer point, and its radius is a fixed 7.
    __qx_point_ m = trax::alignCentre(c, r->x, r->y);
    pieces[2] = qxgDrawCircle(ctx, m.x, m.y, 7, 0, pieces[2]);
    QX_PRECONDITION(pieces[0] && pieces[1] && pieces[2]);
    return pieces.finish();
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    // The visitor sees only the point itself.
    fn(trax::as<Rec>(c)->x, trax::as<Rec>(c)->y, param);
}

void scale(QxCut *c, double sx, double sy)
{
    trax::as<Rec>(c)->x *= sx;
    trax::as<Rec>(c)->y *= sy;
}

} // namespace

const trax::ShapeOps trax::kPointOps = {create,
                                        build,
                                        trax::setByField<Rec, field, true>,
                                        trax::getByField<Rec, field, -1>,
                                        trax::fixedCount<2>,
                                        draw,
                                        points,
                                        scale,
                                        sizeof(Rec)};

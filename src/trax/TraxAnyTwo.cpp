// TraxAnyTwo.cpp - the two-segment cut: segments p0 -> p1 and p2 -> p3.
#include "shape_parts.h"

namespace {

using Rec = QxCutAnyTwo;

// The four points in order.
struct Four {
    // These are pointers into the record, so callers read and change the points in place.
    __qx_point_f64_ *p[4];
};

Four pointsOf(Rec *r)
{
    return {{&r->p0, &r->p1, &r->p2, &r->p3}};
}

// Index 2k is the x and 2k + 1 the y of point k.
double *field(Rec *r, int32_t index)
{
    // There are eight indices, for four points times x and y; index 5 is 5 / 2 = point 2 and odd,
    // so it is p2.y.
    if (index < 0 || index >= 8)
        return nullptr;
    __qx_point_f64_ *p = pointsOf(r).p[index / 2];
    return index % 2 ? &p->y : &p->x;
}

QxCut *create()
{
    return trax::createShape<Rec>(QCT_ANYTWO, [](Rec &r) {
        // The default is two parallel horizontal segments from x 11 to x 69, at y 30 and y 42.
        r.p0 = {11, 30}, r.p1 = {69, 30}, r.p2 = {11, 42}, r.p3 = {69, 42};
    });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    trax::MapBuilder b(c);
    b.segment(r->p0.x, r->p0.y, r->p1.x, r->p1.y);
    b.segment(r->p2.x, r->p2.y, r->p3.x, r->p3.y);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    Four f = pointsOf(trax::as<Rec>(c));
    __qx_point_f_ pts[4];
    // The double coordinates are narrowed to float for drawing.
    for (int i = 0; i < 4; ++i)
        pts[i] = {static_cast<float>(f.p[i]->x), static_cast<float>(f.p[i]->y)};
    return trax::drawAlignedLines(c, ctx, h, pts, 2);
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    // The points are visited in the order p0, p1, p2, p3.
    for (__qx_point_f64_ *p : pointsOf(trax::as<Rec>(c)).p)
        fn(p->x, p->y, param);
}

void scale(QxCut *c, double sx, double sy)
{
    // Every coordinate is multiplied, so the scaling is about the origin rather than the shape's
    // centre.
    for (__qx_point_f64_ *p : pointsOf(trax::as<Rec>(c)).p)
        p->x *= sx, p->y *= sy;
}

} // namespace

const trax::ShapeOps trax::kAnyTwoOps = {create,
                                         build,
                                         trax::setByField<Rec, field, false>,
                                         trax::getByField<Rec, field, 4294967295>,
                                         trax::fixedCount<8>,
                                         draw,
                                         points,
                                         scale,
                                         sizeof(Rec)};

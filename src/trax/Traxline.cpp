// Traxline.cpp - the line cut: one segment path from (x1, y1) to (x2, y2).
#include "shape_parts.h"

namespace {

using Rec = QxCutLine;

double *field(Rec *r, int32_t index)
{
    // Index 4 and above, and any negative index, yield nullptr.
    double *f[] = {&r->x1, &r->y1, &r->x2, &r->y2};
    return index >= 0 && index < 4 ? f[index] : nullptr;
}

QxCut *create()
{
    // The default line is horizontal. Its length is 58, so segment takes int(58 + 1.5) = 59
    // samples, one unit apart, from x 11.
    return trax::createShape<Rec>(QCT_LINE,
                                  [](Rec &r) { r.x1 = 11, r.y1 = 30, r.x2 = 69, r.y2 = 30; });
}

bool build(QxCut *c)
{
    trax::MapBuilder b(c);
    // Only one path is ever built, so the result depends only on whether that segment fit.
    b.segment(trax::as<Rec>(c)->x1, trax::as<Rec>(c)->y1, trax::as<Rec>(c)->x2,
              trax::as<Rec>(c)->y2);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    __qx_point_f_ pts[2] = {{static_cast<float>(r->x1), static_cast<float>(r->y1)},
                            {static_cast<float>(r->x2), static_cast<float>(r->y2)}};
    // The float ends are aligned first, then truncated to integers for qxgDrawLine.
    trax::alignPoints(c, pts, 2);
    __qx_point_ a = trax::truncPoint(pts[0]), b = trax::truncPoint(pts[1]);
    return qxgDrawLine(ctx, a.x, a.y, b.x, b.y, h);
}

} // namespace

const trax::ShapeOps trax::kLineOps = {create,
                                       build,
                                       trax::setByField<Rec, field, false>,
                                       trax::getByField<Rec, field, 4294967295>,
                                       trax::fixedCount<4>,
                                       draw,
                                       trax::cornerPoints<Rec>,
                                       trax::scaleCorners<Rec>,
                                       sizeof(Rec)};

// TraxSquare.cpp - the rectangle outline: four segments round the corners
// (x1, y1), (x2, y1), (x2, y2), (x1, y2), turned about the centre by angle.
#include "shape_parts.h"

#include <qx/geon.h>

#include <cmath>

namespace {

using Rec = QxCutSquare;

// Geometry index order differs from the field order: the angle is last.
double *field(Rec *r, int32_t index)
{
    // Indices 0 to 3 are the corners and 4 is the angle; any other index yields nullptr.
    double *f[] = {&r->x1, &r->y1, &r->x2, &r->y2, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    // Since y1 == y2 == 30, the default outline is flat. The corners are (11,30), (69,30),
    // (69,30), (11,30), so build makes a 59-sample segment each way plus two zero-length segments
    // of 2 samples each.
    return trax::createShape<Rec>(
        QCT_SQUARE, [](Rec &r) { r.angle = 0, r.x1 = 11, r.y1 = 30, r.x2 = 69, r.y2 = 30; });
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    double x[4] = {r->x1, r->x2, r->x2, r->x1}, y[4] = {r->y1, r->y1, r->y2, r->y2};
    // Only angles beyond 0.0001 degrees turn the corners, each about the centre in radians.
    if (std::fabs(r->angle) > 0.0001) {
        double mx = (r->x1 + r->x2) / 2, my = (r->y1 + r->y2) / 2;
        for (int i = 0; i < 4; ++i)
            trax::turnAbout(x[i], y[i], mx, my, r->angle * trax::kPi / 180);
    }
    trax::MapBuilder b(c);
    // There is no full() check here. Segment i closes to corner (i + 1) % 4, so the fourth segment
    // returns to (x1, y1).
    for (int i = 0; i < 4; ++i)
        b.segment(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4]);
    return b.ok();
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    const float x1 = static_cast<float>(r->x1), y1 = static_cast<float>(r->y1);
    const float x2 = static_cast<float>(r->x2), y2 = static_cast<float>(r->y2);
    __qx_point_f_ corner[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    // draw always rotates, even at angle 0, unlike build, which skips angles near zero.
    qxRotateVertexE1(corner, 4, (x1 + x2) / 2, (y1 + y2) / 2, static_cast<float>(r->angle));
    __qx_point_f_ pts[8];
    // pts holds four end pairs, each corner with the next one, which gives four lines in eight
    // points.
    for (int i = 0; i < 4; ++i)
        pts[2 * i] = corner[i], pts[2 * i + 1] = corner[(i + 1) % 4];
    return trax::drawAlignedLines(c, ctx, h, pts, 4);
}

} // namespace

const trax::ShapeOps trax::kSquareOps = {create,
                                         build,
                                         trax::setByField<Rec, field, false>,
                                         trax::getByField<Rec, field, 0>,
                                         trax::fixedCount<5>,
                                         draw,
                                         trax::cornerPoints<Rec>,
                                         trax::scaleCorners<Rec>,
                                         sizeof(Rec)};

// TraxRake.cpp - the rake cut: segmentCount parallel teeth across the
// rectangle (x1, y1)-(x2, y2), left to right, each sampled from the y1 side
// to the y2 side, all turned about the rectangle's centre by angle.
#include "shape_parts.h"

#include <qx/geon.h>

#include <algorithm>
#include <cmath>

namespace {

using Rec = QxCutRake;

// Geometry indices 0..4; the segment count (5) is an integer of its own.
double *field(Rec *r, int32_t index)
{
    // Index 5 is not in this table; set and get handle it as the integer segmentCount.
    double *f[] = {&r->x1, &r->y1, &r->x2, &r->y2, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    return trax::createShape<Rec>(QCT_RAKE, [](Rec &r) {
        // The defaults give two teeth, at x = 15 and x = 65.
        r.x1 = 15, r.y1 = 15, r.x2 = 65, r.y2 = 45, r.angle = 0, r.segmentCount = 2;
    });
}

double stepOf(const Rec *r)
{
    // Spacing puts the first tooth on x1 and the last on x2. For example, x1 = 15 and x2 = 65 give
    // step 50 for two teeth and 25 for three. With one tooth the divisor is clamped to 1, so that
    // tooth sits on x1.
    return (r->x2 - r->x1) / std::max(r->segmentCount - 1, 1);
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    QX_PRECONDITION(r->segmentCount >= 1);
    const double step = stepOf(r), mx = (r->x1 + r->x2) / 2, my = (r->y1 + r->y2) / 2;
    // Angles within 0.0001 degrees of zero skip turnAbout altogether.
    const bool turn = std::fabs(r->angle) > 0.0001;
    // turnAbout takes radians, while the stored angle is in degrees.
    const double rad = r->angle * trax::kPi / 180;
    trax::MapBuilder b(c);
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i) {
        // Each tooth runs straight from y1 to y2 at its own x, before it is turned.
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
    Rec *r = trax::as<Rec>(c);
    if (double *f = field(r, index))
        *f = v;
    else if (index == 5 && v >= 1) // a count below 1 is ignored
        r->segmentCount = trax::countFrom(v, 1);
}

double get(const QxCut *c, int32_t index)
{
    if (const double *f = field(const_cast<Rec *>(trax::as<Rec>(c)), index))
        return *f;
    // An unknown index yields 4294967295.0.
    return index == 5 ? trax::as<Rec>(c)->segmentCount : 4294967295.0;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = trax::as<Rec>(c);
    QX_PRECONDITION(r->segmentCount >= 1);
    // There is one piece per tooth; std::max keeps at least one piece even if the count has
    // dropped below 1.
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    const double step = stepOf(r);
    const float mx = static_cast<float>((r->x1 + r->x2) / 2);
    const float my = static_cast<float>((r->y1 + r->y2) / 2);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        const float x = static_cast<float>(r->x1 + i * step);
        __qx_point_f_ ends[2] = {{x, static_cast<float>(r->y1)}, {x, static_cast<float>(r->y2)}};
        // Here the angle goes to qxRotateVertexE1 in degrees as stored, whereas build converts it
        // to radians for turnAbout.
        if (std::fabs(r->angle) > 0.0001)
            qxRotateVertexE1(ends, 2, mx, my, static_cast<float>(r->angle));
        // Alignment is applied after the rake's own turn, so it moves the already turned tooth.
        trax::alignPoints(c, ends, 2);
        pieces.line(i, ends[0], ends[1]);
    }
    return pieces.finish();
}

} // namespace

const trax::ShapeOps trax::kRakeOps = {create,
                                       build,
                                       set,
                                       get,
                                       trax::fixedCount<6>,
                                       draw,
                                       trax::cornerPoints<Rec>,
                                       trax::scaleCorners<Rec>,
                                       sizeof(Rec)};

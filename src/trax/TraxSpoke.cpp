// TraxSpoke.cpp - the spoke cut: segmentCount radial segments from
// innerRadius out to outerRadius, by increasing angle from 0, all turned
// about the centre by angle.
#include "shape_parts.h"

#include <qx/geon.h>

#include <algorithm>
#include <cmath>

namespace {

using Rec = QxCutSpoke;

// Geometry indices 0..4 (spoke radii are not clamped); the segment count
// (5) is an integer of its own.
double *field(Rec *r, int32_t index)
{
    // Index 5 is not in this table; set and get handle it as segmentCount.
    double *f[] = {&r->cx, &r->cy, &r->innerRadius, &r->outerRadius, &r->angle};
    return index >= 0 && index < 5 ? f[index] : nullptr;
}

QxCut *create()
{
    return trax::createShape<Rec>(QCT_SPOKE, [](Rec &r) {
        r.cx = 36, r.cy = 36, r.innerRadius = 12, r.outerRadius = 25, r.angle = 0;
        // The defaults give four spokes, 13 units long, about (36, 36).
        r.segmentCount = 4;
    });
}

// Ends of spoke i, before the spoke angle; the angle of each spoke is
// accumulated by addition, as the layout defines it.
template <typename Fn> void forEachSpoke(const Rec *r, int32_t n, Fn fn)
{
    // The step is a full turn divided by the count, in radians. Four spokes give pi/2, so the
    // spokes lie at 0, 90, 180 and 270 degrees. std::max avoids dividing by a count of zero or
    // less.
    const double step = 360.0 / std::max(r->segmentCount, 1) * trax::kPi / 180;
    double theta = 0;
    // n can be below segmentCount (draw passes its piece count). The loop ends as soon as fn
    // returns false.
    for (int32_t i = 0; i < n; ++i, theta += step) {
        double c = std::cos(theta), s = std::sin(theta);
        // Both ends lie on the same ray theta. With the defaults, spoke 0 runs from (48, 36) to
        // (61, 36).
        if (!fn(i, r->cx + r->innerRadius * c, r->cy + r->innerRadius * s,
                r->cx + r->outerRadius * c, r->cy + r->outerRadius * s))
            break;
    }
}

bool build(QxCut *c)
{
    const Rec *r = trax::as<Rec>(c);
    // A spoke layout needs at least two spokes.
    QX_PRECONDITION(r->segmentCount >= 2);
    // This asks for outerRadius - innerRadius of at least 0.5.
    QX_PRECONDITION(!(r->outerRadius - r->innerRadius + 0.5 < 1));
    const bool turn = std::fabs(r->angle) > 0.0001;
    const double rad = r->angle * trax::kPi / 180;
    trax::MapBuilder b(c);
    // Returning !b.full() stops the walk once the map has reached capacity.
    forEachSpoke(r, r->segmentCount, [&](int32_t, double ax, double ay, double bx, double by) {
        if (turn) {
            // Spokes turn about the centre, not about the midpoint of each spoke.
            trax::turnAbout(ax, ay, r->cx, r->cy, rad);
            trax::turnAbout(bx, by, r->cx, r->cy, rad);
        }
        b.segment(ax, ay, bx, by);
        return !b.full();
    });
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    Rec *r = trax::as<Rec>(c);
    if (double *f = field(r, index))
        *f = v;
    else if (index == 5)
        r->segmentCount = trax::countFrom(v, 2); // at least 2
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
    QX_PRECONDITION(r->segmentCount >= 2);
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    const float cx = static_cast<float>(r->cx), cy = static_cast<float>(r->cy);
    // pieces.count() bounds the number of spokes drawn. The lambda always returns true, so every
    // piece gets a line.
    forEachSpoke(r, pieces.count(), [&](int32_t i, double ax, double ay, double bx, double by) {
        __qx_point_f_ ends[2] = {{static_cast<float>(ax), static_cast<float>(ay)},
                                 {static_cast<float>(bx), static_cast<float>(by)}};
        // The spoke angle is passed in degrees here; build converts it to radians.
        if (std::fabs(r->angle) > 0.0001)
            qxRotateVertexE1(ends, 2, cx, cy, static_cast<float>(r->angle));
        trax::alignPoints(c, ends, 2);
        pieces.line(i, ends[0], ends[1]);
        return true;
    });
    return pieces.finish();
}

} // namespace

const trax::ShapeOps trax::kSpokeOps = {create,
                                        build,
                                        set,
                                        get,
                                        trax::fixedCount<6>,
                                        draw,
                                        trax::centrePoints<Rec>,
                                        trax::scaleRings<Rec>,
                                        sizeof(Rec)};

// TraxSpoke.cpp - the spoke cut: segmentCount radial segments from
// innerRadius out to outerRadius, by increasing angle from 0, all turned
// about the centre by angle.
#include "trax_internal.h"

#include <qx/geon.h>

#include <algorithm>
#include <cmath>

namespace {

using Rec = QxCutSpoke;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_SPOKE));
    if (!p)
        return nullptr;
    p->cx = 36, p->cy = 36, p->innerRadius = 12, p->outerRadius = 25, p->angle = 0;
    p->segmentCount = 4;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

// Ends of spoke i, before the spoke angle; the angle of each spoke is
// accumulated by addition, as the layout defines it.
template <typename Fn> void forEachSpoke(const Rec *r, int32_t n, Fn fn)
{
    const double step = 360.0 / std::max(r->segmentCount, 1) * trax::kPi / 180;
    double theta = 0;
    for (int32_t i = 0; i < n; ++i, theta += step) {
        double c = std::cos(theta), s = std::sin(theta);
        if (!fn(i, r->cx + r->innerRadius * c, r->cy + r->innerRadius * s,
                r->cx + r->outerRadius * c, r->cy + r->outerRadius * s))
            break;
    }
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    QX_PRECONDITION(!(r->outerRadius - r->innerRadius + 0.5 < 1));
    const bool turn = std::fabs(r->angle) > 0.0001;
    const double rad = r->angle * trax::kPi / 180;
    trax::MapBuilder b(c);
    forEachSpoke(r, r->segmentCount, [&](int32_t, double ax, double ay, double bx, double by) {
        if (turn) {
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
    Rec *r = rec(c);
    switch (index) {
    case 0: r->cx = v; break;
    case 1: r->cy = v; break;
    case 2: r->innerRadius = v; break;
    case 3: r->outerRadius = v; break;
    case 4: r->angle = v; break;
    case 5: r->segmentCount = trax::countFrom(v, 2); break;
    default: break;
    }
}

double get(const QxCut *c, int32_t index)
{
    const Rec *r = rec(c);
    switch (index) {
    case 0: return r->cx;
    case 1: return r->cy;
    case 2: return r->innerRadius;
    case 3: return r->outerRadius;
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
    QX_PRECONDITION(r->segmentCount >= 2);
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    const float cx = static_cast<float>(r->cx), cy = static_cast<float>(r->cy);
    forEachSpoke(r, pieces.count(), [&](int32_t i, double ax, double ay, double bx, double by) {
        __qx_point_f_ ends[2] = {{static_cast<float>(ax), static_cast<float>(ay)},
                                 {static_cast<float>(bx), static_cast<float>(by)}};
        if (std::fabs(r->angle) > 0.0001)
            qxRotateVertexE1(ends, 2, cx, cy, static_cast<float>(r->angle));
        trax::alignPoints(c, ends, 2);
        pieces.line(i, ends[0], ends[1]);
        return true;
    });
    return pieces.finish();
}

void points(QxCut *c, trax::PointVisitor fn, void *param)
{
    fn(rec(c)->cx, rec(c)->cy, param);
}

void scale(QxCut *c, double sx, double sy)
{
    Rec *r = rec(c);
    r->cx *= sx, r->cy *= sy, r->innerRadius *= sx, r->outerRadius *= sx;
}

} // namespace

const trax::ShapeOps trax::kSpokeOps = {create, build, set, get, count, draw, points, scale,
                                        sizeof(Rec)};

// TraxBullEye.cpp - the bull's-eye cut: segmentCount concentric circle
// paths from innerRadius outwards.
#include "trax_internal.h"

#include <algorithm>

namespace {

using Rec = QxCutBullEye;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_BULLSEYE));
    if (!p)
        return nullptr;
    p->cx = 30, p->cy = 30, p->innerRadius = 12, p->outerRadius = 25, p->segmentCount = 3;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

// Rings are at least one pixel apart, so they may pass outerRadius.
bool build(QxCut *c)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    double gap = (r->outerRadius - r->innerRadius) / std::max(r->segmentCount - 1, 1);
    if (gap <= 1)
        gap = 1;
    trax::MapBuilder b(c);
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i)
        b.circle(r->cx, r->cy, r->innerRadius + i * gap);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    Rec *r = rec(c);
    switch (index) {
    case 0: r->cx = v; break;
    case 1: r->cy = v; break;
    case 2: r->innerRadius = v < 2 ? 2 : v; break;
    case 3: r->outerRadius = v < r->innerRadius + 1 ? r->innerRadius + 1 : v; break;
    case 4:
        if (v >= 2)
            r->segmentCount = trax::countFrom(v, 2);
        break;
    default: QX_PRECONDITION(0);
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
    case 4: return r->segmentCount;
    default: return 4294967295.0;
    }
}

int32_t count(const QxCut *)
{
    return 5;
}

// The drawn rings divide the span evenly, without the one-pixel minimum.
QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    const double step = (r->outerRadius - r->innerRadius) / std::max(r->segmentCount - 1, 1);
    for (int32_t j = 0; j < pieces.count(); ++j)
        pieces[j] = qxgDrawCircle(ctx, m.x, m.y, trax::toInt(r->innerRadius + j * step), 0,
                                  pieces[j]);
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

const trax::ShapeOps trax::kBullEyeOps = {create, build, set, get, count, draw, points, scale,
                                          sizeof(Rec)};

// TraxArch.cpp - the arch cut: segmentCount concentric arc paths from
// startAngle to endAngle, innermost first.
#include "trax_internal.h"

#include <algorithm>

namespace {

using Rec = QxCutArch;

Rec *rec(QxCut *c) { return reinterpret_cast<Rec *>(c); }
const Rec *rec(const QxCut *c) { return reinterpret_cast<const Rec *>(c); }

QxCut *create()
{
    auto *p = reinterpret_cast<Rec *>(trax::allocCut(sizeof(Rec), QCT_ARCH));
    if (!p)
        return nullptr;
    p->cx = 39, p->cy = 39, p->innerRadius = 29, p->outerRadius = 54;
    p->startAngle = 180, p->endAngle = 270, p->segmentCount = 2;
    return trax::finishCreate(reinterpret_cast<QxCut *>(p));
}

bool build(QxCut *c)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    double gap = (r->outerRadius - r->innerRadius) / std::max(r->segmentCount - 1, 1);
    if (gap <= 1)
        gap = 1;
    trax::MapBuilder b(c);
    for (int32_t i = 0; i < r->segmentCount && !b.full(); ++i)
        b.arc(r->cx, r->cy, r->innerRadius + i * gap, r->startAngle, r->endAngle);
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
    case 4: r->startAngle = v; break;
    case 5: r->endAngle = v; break;
    case 6: r->segmentCount = trax::countFrom(v, 2); break;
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
    case 4: return r->startAngle;
    case 5: return r->endAngle;
    case 6: return r->segmentCount;
    default: return 4294967295.0;
    }
}

int32_t count(const QxCut *)
{
    return 7;
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const Rec *r = rec(c);
    QX_PRECONDITION(r->segmentCount >= 2);
    trax::Pieces pieces(ctx, h, std::max(r->segmentCount, 1));
    if (!pieces.ok())
        return h;
    __qx_point_ m = trax::alignCentre(c, r->cx, r->cy);
    const double step = (r->outerRadius - r->innerRadius) / std::max(r->segmentCount - 1, 1);
    for (int32_t j = 0; j < pieces.count(); ++j) {
        int32_t radius = trax::toInt(r->innerRadius + j * step);
        __qx_point_ unused;
        float start, end;
        trax::alignArc(c, r->cx, r->cy, radius, r->startAngle, r->endAngle, &unused, &start,
                       &end);
        pieces[j] = qxgDrawArc(ctx, m.x, m.y, radius, start, end, pieces[j]);
    }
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

const trax::ShapeOps trax::kArchOps = {create, build, set, get, count, draw, points, scale,
                                       sizeof(Rec)};

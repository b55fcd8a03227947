// outline.cpp - what every shape's outline shares: applying the alignment
// to outline points, and the pieces of a several-piece outline.
#include "trax_internal.h"

#include <qx/geon.h>
#include <qx/heapo.h>

#include <cmath>
#include <cstring>

namespace trax {

// The offsets come first and the rotation after them, so the rotation turns the already-moved
// points about alignCenter. When both offset bits are set, the points are moved in a single call
// by (off.x, off.y). Otherwise each enabled axis is moved on its own.
void alignPoints(const QxCut *cut, __qx_point_f_ *pts, int32_t count) noexcept
{
    const int32_t bits = cut->alignType;
    const __qx_point_f_ off = cut->alignOffset;
    if ((bits & QCT_ALIGN_OFFSET_X) && (bits & QCT_ALIGN_OFFSET_Y)) {
        qxMovePolylineF32(pts, count, off.x, off.y);
    } else {
        if (bits & QCT_ALIGN_OFFSET_X)
            qxMovePolylineF32(pts, count, off.x, 0);
        if (bits & QCT_ALIGN_OFFSET_Y)
            qxMovePolylineF32(pts, count, 0, off.y);
    }
    if (bits & QCT_ALIGN_ROTATE)
        qxRotateVertexE1(pts, count, cut->alignCenter.x, cut->alignCenter.y, cut->alignAngle);
}

__qx_point_ alignCentre(const QxCut *cut, double x, double y) noexcept
{
    __qx_point_f_ p{static_cast<float>(x), static_cast<float>(y)};
    if (cut->alignType & QCT_ALIGN_OFFSET_X)
        p.x += cut->alignOffset.x;
    if (cut->alignType & QCT_ALIGN_OFFSET_Y)
        p.y += cut->alignOffset.y;
    if (cut->alignType & QCT_ALIGN_ROTATE)
        p = qxRotateLineE2(cut->alignCenter, p, cut->alignAngle);
    // Rounds half-up by adding 0.5 before truncating, so an aligned x of 3.5 becomes 4 and 3.4
    // becomes 3.
    return {qx::truncI(p.x + 0.5), qx::truncI(p.y + 0.5)};
}

__qx_point_ truncPoint(__qx_point_f_ p) noexcept
{
    return {qx::truncI(p.x), qx::truncI(p.y)};
}

void alignArc(const QxCut *cut, double cx, double cy, int32_t radius, double start, double end,
              __qx_point_ *centre, float *alignedStart, float *alignedEnd) noexcept
{
    const double s = start * kPi / 180, e = end * kPi / 180;
    // The two endpoints lie on the circle at the start and end angles, and 0.5 is added to each
    // before it is stored as a float.
    __qx_point_f_ pts[3] = {
        {static_cast<float>(cx), static_cast<float>(cy)},
        {static_cast<float>(cx + radius * std::cos(s) + 0.5),
         static_cast<float>(cy + radius * std::sin(s) + 0.5)},
        {static_cast<float>(cx + radius * std::cos(e) + 0.5),
         static_cast<float>(cy + radius * std::sin(e) + 0.5)},
    };
    // The centre is truncated here, not rounded as alignCentre does.
    alignPoints(cut, pts, 3);
    *centre = truncPoint(pts[0]);
    *alignedStart =
        static_cast<float>(std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x) * 180 / kPi);
    *alignedEnd =
        static_cast<float>(std::atan2(pts[2].y - pts[0].y, pts[2].x - pts[0].x) * 180 / kPi);
}

// If count is outside 1..QCT_MAX_SEGMENTS + 1 or the allocation fails, slots_ stays null and
// count_ stays 0. A loop up to count() then does nothing, and finish() hands back hStroke.
Pieces::Pieces(QxgContext *context, QxgStroke *hStroke, int64_t count) noexcept
    : context_(context), previous_(hStroke)
{
    if (count < 1 || count > QCT_MAX_SEGMENTS + 1)
        return;
    int64_t bytes = count * static_cast<int64_t>(sizeof(QxgStroke *));
    slots_ = static_cast<QxgStroke **>(qxAlloc(bytes));
    QX_PRECONDITION(slots_);
    if (!slots_)
        return;
    count_ = static_cast<int32_t>(count);
    // Zeroed first, so any slot that the split of hStroke does not fill stays null.
    std::memset(slots_, 0, static_cast<size_t>(bytes));
    if (hStroke)
        qxgUncombine(context, hStroke, slots_, count_);
}

Pieces::~Pieces()
{
    qxFree(slots_);
}

void Pieces::line(int32_t i, __qx_point_f_ a, __qx_point_f_ b) noexcept
{
    __qx_point_ p = truncPoint(a), q = truncPoint(b);
    // The slot's current handle goes into the draw call, and the result replaces it.
    slots_[i] = qxgDrawLine(context_, p.x, p.y, q.x, q.y, slots_[i]);
}

QxgStroke *Pieces::finish() noexcept
{
    if (!slots_)
        return previous_;
    QxgStroke *combined = qxgCombine(context_, slots_, count_, nullptr);
    QX_PRECONDITION(combined);
    return combined;
}

QxgStroke *drawAlignedLines(const QxCut *cut, QxgContext *context, QxgStroke *hStroke,
                            __qx_point_f_ *pts, int32_t lineCount) noexcept
{
    // Every one of the 2 * lineCount points is aligned in place, so the caller's array changes.
    alignPoints(cut, pts, 2 * lineCount);
    Pieces pieces(context, hStroke, lineCount);
    for (int32_t i = 0; i < pieces.count(); ++i)
        pieces.line(i, pts[2 * i], pts[2 * i + 1]);
    return pieces.finish();
}

} // namespace trax

extern "C" QX_API QxgStroke *qctDraw(QxCut *cut, QxgContext *context, QxgStroke *hStroke) noexcept
{
    // Only the precondition checks pPathMap. A cut without a map still reaches its draw column.
    QX_PRECONDITION(cut && cut->pPathMap);
    const trax::ShapeOps *ops = cut ? trax::opsOf(cut->type) : nullptr;
    // For an unknown type or a null context, hStroke is returned unchanged.
    if (!ops || !context)
        return hStroke;
    return ops->draw(cut, context, hStroke);
}

// transform.cpp - moving, rotating, scaling and cloning cuts.
#include "trax_internal.h"

#include <qx/heapo.h>

#include <cstring>

namespace {

// The visitor is a plain function pointer, so the lambda below cannot capture anything. The deltas
// reach it through the void pointer.
struct Shift {
    double dx, dy;
};

// rad holds radians, converted from the caller's degrees.
struct Turn {
    double cx, cy, rad;
};

} // namespace

extern "C" {

// The bounds are recomputed but the map is not rebuilt. Both the control points and each item's x
// and y are shifted by the same delta instead.
QX_API void qctMove(QxCut *cut, double dx, double dy) noexcept
{
    QX_PRECONDITION(cut);
    const trax::ShapeOps *ops = cut ? trax::opsOf(cut->type) : nullptr;
    QX_PRECONDITION(ops);
    if (!ops)
        return;
    Shift shift{dx, dy};
    ops->points(
        cut,
        [](double &x, double &y, void *p) {
            x += static_cast<Shift *>(p)->dx;
            y += static_cast<Shift *>(p)->dy;
        },
        &shift);
    // The items move with the shape, so the values of the last shot stay.
    QX_PRECONDITION(cut->pPathMap);
    if (cut->pPathMap)
        for (QxSequenceNode *n = cut->pPathMap->first; n; n = n->next) {
            auto *path = static_cast<QxPath *>(n->value);
            QX_PRECONDITION(path);
            // A null path is skipped. Without a map, only the control points and the bounds
            // change.
            for (int32_t i = 0; path && i < path->length; ++i) {
                path->pItemArray[i].x += dx;
                path->pItemArray[i].y += dy;
            }
        }
    trax::computeBounds(cut);
}

QX_API void qctRotate(QxCut *cut, double cx, double cy, double angle) noexcept
{
    QX_PRECONDITION(cut);
    const trax::ShapeOps *ops = cut ? trax::opsOf(cut->type) : nullptr;
    QX_PRECONDITION(ops);
    if (!ops)
        return;
    // Degrees become radians here; 90 gives pi/2.
    Turn turn{cx, cy, angle / 180 * trax::kPi};
    ops->points(
        cut,
        [](double &x, double &y, void *p) {
            auto *t = static_cast<Turn *>(p);
            trax::turnAbout(x, y, t->cx, t->cy, t->rad);
        },
        &turn);
    // Unlike qctMove, this rebuilds the map, so the items are laid out again from the turned
    // control points.
    trax::rebuild(cut);
}

QX_API void qctScaleEx(QxCut *cut, double sx, double sy) noexcept
{
    QX_PRECONDITION(cut);
    const trax::ShapeOps *ops = cut ? trax::opsOf(cut->type) : nullptr;
    QX_PRECONDITION(ops);
    if (!ops)
        return;
    // The shape's own scale column decides which fields follow sx and which follow sy.
    ops->scale(cut, sx, sy);
    trax::rebuild(cut);
}

QX_API void qctScale(QxCut *cut, double s) noexcept
{
    qctScaleEx(cut, s, s);
}

// The clone starts as a default record of the same type, and the source's whole record is copied
// over it.
QX_API QxCut *qctClone(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    const trax::ShapeOps *ops = cut ? trax::opsOf(cut->type) : nullptr;
    QX_PRECONDITION(ops);
    if (!ops)
        return nullptr;
    QxCut *copy = ops->create();
    if (!copy)
        return nullptr;
    // The shape's fields follow the common ones; the new cut keeps its own
    // map (rebuilt below) and, for the vertex shapes, gets its own array.
    QxSequence *map = copy->pPathMap;
    __qx_point_f64_ *defaultVertices = nullptr;
    bool vertices =
        cut->type == QCT_POLYLINE || cut->type == QCT_POLYGON || cut->type == QCT_ANYSEG;
    if (vertices)
        defaultVertices = reinterpret_cast<QxCutVertices *>(copy)->pVertexArray;
    std::memcpy(static_cast<void *>(copy), cut, ops->recordSize);
    copy->pPathMap = map;
    if (vertices) {
        qxFree(defaultVertices);
        auto *dst = reinterpret_cast<QxCutVertices *>(copy);
        const auto *src = reinterpret_cast<const QxCutVertices *>(cut);
        // Nulled before allocating, so the copy never holds the source's vertex pointer. With
        // vertexCount below 1, the copy is left with no array.
        dst->pVertexArray = nullptr;
        if (dst->vertexCount >= 1) {
            int64_t bytes = int64_t{dst->vertexCount} * int64_t{sizeof(__qx_point_f64_)};
            dst->pVertexArray = static_cast<__qx_point_f64_ *>(qxAlloc(bytes));
            QX_PRECONDITION(dst->pVertexArray);
            QX_PRECONDITION(src->pVertexArray);
            // If the copy is destroyed on this failure, it holds no pointer shared with the
            // source.
            if (!dst->pVertexArray || !src->pVertexArray) {
                qxDestroyCut(copy);
                return nullptr;
            }
            std::memcpy(dst->pVertexArray, src->pVertexArray, static_cast<size_t>(bytes));
        }
    }
    // The copied geometry is laid out into the copy's own map.
    trax::rebuild(copy);
    return copy;
}

} // extern "C"

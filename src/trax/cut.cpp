// cut.cpp - cut lifetime, queries, geometry dispatch through the per-shape
// table, and the path records.
#include "trax_internal.h"

#include <qx/heapo.h>

#include <cstring>

namespace trax {

// Each table position is a type number, so the order of entries fixes which ops a type gets.
const ShapeOps *opsOf(int32_t type) noexcept
{
    static const ShapeOps *const table[] = {
        &kPointOps,   &kLineOps,  &kArcOps,      &kCircleOps,  &kBullEyeOps,
        &kRakeOps,    &kSpokeOps, &kPolylineOps, &kEllipseOps, &kAnyTwoOps,
        &kPolygonOps, &kArchOps,  &kAnySegOps,   &kSquareOps,
    };
    // The bound 14 must match the length of the table; any type outside 0 to 13 yields nullptr.
    return type >= 0 && type < 14 ? table[type] : nullptr;
}

} // namespace trax

namespace {

// The row of a live cut; a cut whose type was overwritten is a broken
// invariant that does nothing.
const trax::ShapeOps *rowOf(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    if (!cut)
        return nullptr;
    // opsOf returns nullptr for an out-of-range type, and callers then skip the operation.
    const trax::ShapeOps *ops = trax::opsOf(cut->type);
    QX_PRECONDITION(ops);
    return ops;
}

} // namespace

extern "C" {

QX_API QxCut *qxCreateCut(int32_t type) noexcept
{
    const trax::ShapeOps *ops = trax::opsOf(type);
    // An unknown type returns nullptr without allocating anything.
    return ops ? ops->create() : nullptr;
}

QX_API void qxDestroyCut(QxCut *cut) noexcept
{
    if (!cut)
        return;
    // Owned paths and the sequence are freed before the record itself.
    trax::destroyMap(cut);
    // These three types hold a vertex array of their own, reached through the QxCutVertices
    // layout, which must be freed before the record.
    if (cut->type == QCT_POLYLINE || cut->type == QCT_POLYGON || cut->type == QCT_ANYSEG)
        qxFree(reinterpret_cast<QxCutVertices *>(cut)->pVertexArray);
    qxFree(cut);
}

QX_API int32_t qctGetType(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    return cut ? cut->type : -1;
}

QX_API __qx_rect_f64_ qctGetBoundRect(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    return cut ? cut->boundRect : __qx_rect_f64_{0, 0, 0, 0};
}

QX_API int32_t qctGetCount(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    // A cut without a map counts as zero paths.
    return cut && cut->pPathMap ? qsqGetCount(cut->pPathMap) : 0;
}

QX_API QxPath *qctGetAt(const QxCut *cut, int32_t index) noexcept
{
    QX_PRECONDITION(cut);
    if (!cut || !cut->pPathMap)
        return nullptr;
    // The index is passed through unchecked.
    return static_cast<QxPath *>(qsqGetItemValue_(cut->pPathMap, index));
}

QX_API QxSequence *qctGetMap(const QxCut *cut) noexcept
{
    QX_PRECONDITION(cut);
    return cut ? cut->pPathMap : nullptr;
}

QX_API void qctSetGeometry(QxCut *cut, int32_t index, double value) noexcept
{
    // This only stores the value; qctUpdateMap is the call here that rebuilds the map and bounds.
    if (const trax::ShapeOps *ops = rowOf(cut))
        ops->setGeometry(cut, index, value);
}

QX_API double qctGetGeometry(const QxCut *cut, int32_t index) noexcept
{
    const trax::ShapeOps *ops = rowOf(cut);
    // A null cut or an unknown type reads as -1.0.
    return ops ? ops->getGeometry(cut, index) : -1.0;
}

QX_API int32_t qctGetGeometryCount(const QxCut *cut) noexcept
{
    const trax::ShapeOps *ops = rowOf(cut);
    return ops ? ops->geometryCount(cut) : 0;
}

QX_API void qctUpdateMap(QxCut *cut) noexcept
{
    // rebuild discards the old map, calls build and recomputes the bounds; the result of build is
    // not checked.
    if (rowOf(cut))
        trax::rebuild(cut);
}

QX_API QxPath *qctCreatePath(int32_t length, int32_t channel, int32_t owned) noexcept
{
    QX_PRECONDITION(length > 0);
    if (length <= 0)
        return nullptr;
    // A length of 1 is raised to 2, so every path holds at least two items.
    if (length < 2)
        length = 2;
    auto *path = static_cast<QxPath *>(qxAlloc(sizeof(QxPath)));
    QX_PRECONDITION(path);
    if (!path)
        return nullptr;
    // The byte count is worked out in 64 bits so that length times item size cannot overflow
    // int32.
    int64_t bytes = static_cast<int64_t>(length) * static_cast<int64_t>(sizeof(QxPathItem));
    path->pItemArray = static_cast<QxPathItem *>(qxAlloc(bytes));
    QX_PRECONDITION(path->pItemArray);
    if (!path->pItemArray) {
        // If the item array cannot be allocated, the header is freed so nothing is left
        // half-built.
        qxFree(path);
        return nullptr;
    }
    // Items start zeroed.
    std::memset(path->pItemArray, 0, static_cast<size_t>(bytes));
    path->channel = channel;
    // destroyMap destroys only the paths whose owned value is nonzero; MapBuilder::open passes 1.
    path->owned = owned;
    path->length = length;
    return path;
}

QX_API void qctDestroyPath(QxPath *path) noexcept
{
    if (!path)
        return;
    qxFree(path->pItemArray);
    qxFree(path);
}

QX_API int32_t qctGetPathLength(const QxPath *path) noexcept
{
    QX_PRECONDITION(path);
    return path ? path->length : 0;
}

QX_API int32_t qctGetPathChannel(const QxPath *path) noexcept
{
    QX_PRECONDITION(path);
    return path ? path->channel : 0;
}

QX_API QxPathItem *qctGetPathArray(const QxPath *path) noexcept
{
    QX_PRECONDITION(path);
    return path ? path->pItemArray : nullptr;
}

} // extern "C"

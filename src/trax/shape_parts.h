// shape_parts.h - the pieces of the per-shape rows that several shapes
// share: the record cast, geometry read and written through a table of the
// record's fields, and the control points and scaling of the shapes that
// have a centre, a ring span or two corners.
#ifndef QX_TRAX_SHAPE_PARTS_H
#define QX_TRAX_SHAPE_PARTS_H

#include "trax_internal.h"

namespace trax {

template <typename R> inline R *as(QxCut *c)
{
    return reinterpret_cast<R *>(c);
}

template <typename R> inline const R *as(const QxCut *c)
{
    return reinterpret_cast<const R *>(c);
}

// A new record of the shape: zero-filled, type set, init(record) for the
// defaults, then its map built; null when memory runs out.
template <typename R, typename Init> QxCut *createShape(int32_t type, Init init)
{
    R *r = reinterpret_cast<R *>(allocCut(sizeof(R), type));
    if (!r)
        return nullptr;
    init(*r);
    return finishCreate(reinterpret_cast<QxCut *>(r));
}

// Geometry index -> field of the record, or null outside the shape's range.
template <typename R> using FieldOf = double *(*)(R *r, int32_t index);

// Stores the value in the field of the index; an index outside the range
// changes nothing (a broken precondition for the strict shapes).
template <typename R, FieldOf<R> Field, bool Strict>
void setByField(QxCut *c, int32_t index, double value)
{
    double *f = Field(as<R>(c), index);
    QX_PRECONDITION(f || !Strict);
    if (f)
        *f = value;
}

// The field of the index, or the shape's value for an index outside (a
// whole number: a template argument of floating type needs a newer
// compiler than clang 14).
template <typename R, FieldOf<R> Field, int64_t Outside>
double getByField(const QxCut *c, int32_t index)
{
    const double *f = Field(const_cast<R *>(as<R>(c)), index);
    return f ? *f : static_cast<double>(Outside);
}

template <int32_t N> int32_t fixedCount(const QxCut *)
{
    return N;
}

// Shapes with a centre (cx, cy): the centre is their one control point.
template <typename R> void centrePoints(QxCut *c, PointVisitor fn, void *param)
{
    fn(as<R>(c)->cx, as<R>(c)->cy, param);
}

// Shapes spanned by two corners (x1, y1), (x2, y2).
template <typename R> void cornerPoints(QxCut *c, PointVisitor fn, void *param)
{
    fn(as<R>(c)->x1, as<R>(c)->y1, param);
    fn(as<R>(c)->x2, as<R>(c)->y2, param);
}

template <typename R> void scaleCorners(QxCut *c, double sx, double sy)
{
    R *r = as<R>(c);
    r->x1 *= sx, r->x2 *= sx;
    r->y1 *= sy, r->y2 *= sy;
}

// Circle and arc: the radius goes with x.
template <typename R> void scaleCircle(QxCut *c, double sx, double sy)
{
    R *r = as<R>(c);
    r->cx *= sx, r->cy *= sy, r->radius *= sx;
}

// Bull's-eye, spoke and arch: both radii go with x.
template <typename R> void scaleRings(QxCut *c, double sx, double sy)
{
    R *r = as<R>(c);
    r->cx *= sx, r->cy *= sy, r->innerRadius *= sx, r->outerRadius *= sx;
}

// The ring span of the bull's-eye and the arch: geometry indices 0 cx,
// 1 cy, 2 innerRadius (at least 2), 3 outerRadius (at least innerRadius + 1).
// Returns false for any other index.
template <typename R> bool setRingSpan(R *r, int32_t index, double v)
{
    switch (index) {
    case 0: r->cx = v; return true;
    case 1: r->cy = v; return true;
    case 2: r->innerRadius = v < 2 ? 2 : v; return true;
    case 3: r->outerRadius = v < r->innerRadius + 1 ? r->innerRadius + 1 : v; return true;
    default: return false;
    }
}

// Field of geometry indices 0..3 of a shape with a ring span; null otherwise.
template <typename R> const double *ringSpanField(const R *r, int32_t index)
{
    const double *f[] = {&r->cx, &r->cy, &r->innerRadius, &r->outerRadius};
    return index >= 0 && index < 4 ? f[index] : nullptr;
}

// Laid-out ring spacing: the span divided evenly, but at least one pixel
// (so rings may pass outerRadius).
template <typename R> double ringGap(const R *r)
{
    double gap =
        (r->outerRadius - r->innerRadius) / (r->segmentCount > 2 ? r->segmentCount - 1 : 1);
    return gap <= 1 ? 1 : gap;
}

// Drawn ring radius j: the span divided evenly, without the one-pixel
// minimum.
template <typename R> int32_t drawnRingRadius(const R *r, int32_t j)
{
    const int32_t steps = r->segmentCount > 2 ? r->segmentCount - 1 : 1;
    return qx::truncI(r->innerRadius + j * (r->outerRadius - r->innerRadius) / steps);
}

} // namespace trax

#endif // QX_TRAX_SHAPE_PARTS_H

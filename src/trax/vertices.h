// vertices.h - what the three vertex shapes (polyline, polygon, free
// segments) share: the vertex list, its geometry indices, its outline.
#ifndef QX_TRAX_VERTICES_H
#define QX_TRAX_VERTICES_H

#include "trax_internal.h"

namespace trax {

inline QxCutVertices *verticesOf(QxCut *c)
{
    return reinterpret_cast<QxCutVertices *>(c);
}

inline const QxCutVertices *verticesOf(const QxCut *c)
{
    return reinterpret_cast<const QxCutVertices *>(c);
}

// The default vertices of the polyline and the polygon: (11, 30), the point
// 58 pixels from it at 60 degrees, (69, 30).
extern const __qx_point_f64_ kDefaultChain[3];

// A new vertex cut of the type with a copy of the default vertices.
QxCut *createVertexCut(int32_t type, const __qx_point_f64_ *defaults, int32_t n);

// Geometry of a vertex shape.  A negative index sets vertexCount: when the
// value differs from it and passes the bound (above it, or at least it when
// inclusive), the count becomes the value truncated and the vertices a new
// zero-filled array; any other value changes nothing (a broken precondition
// when assertSmall).  Index 2k is the
// x, 2k + 1 the y of vertex k; indices past the vertices change nothing.
void setVertexGeometry(QxCut *c, int32_t index, double value, double bound, bool inclusive,
                       bool assertSmall);
double getVertexGeometry(const QxCut *c, int32_t index, double outside);
int32_t vertexGeometryCount(const QxCut *c);
void vertexPoints(QxCut *c, PointVisitor fn, void *param);
void scaleVertices(QxCut *c, double sx, double sy);

// The outline of a chain of vertices: no vertex draws a dummy piece, one a
// point, more the lines between neighbours (and back to the first when
// closed).
QxgStroke *drawChain(QxCut *c, QxgContext *ctx, QxgStroke *h, bool closed);
// The outline of vertex pairs: one line per pair (a dummy piece when there
// is no pair).
QxgStroke *drawPairs(QxCut *c, QxgContext *ctx, QxgStroke *h);

} // namespace trax

#endif // QX_TRAX_VERTICES_H

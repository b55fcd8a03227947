// TraxPolygon.cpp - the polygon cut: the polyline's segments, then the
// closing segment from the last vertex back to the first.
#include "vertices.h"

namespace {

QxCut *create()
{
    return trax::createVertexCut(QCT_POLYGON, trax::kDefaultChain, 3);
}

bool build(QxCut *c)
{
    const QxCutVertices *r = trax::verticesOf(c);
    const int32_t n = r->pVertexArray ? r->vertexCount : 0;
    trax::MapBuilder b(c);
    for (int32_t i = 0; n >= 2 && i < n && !b.full(); ++i) {
        const __qx_point_f64_ &p = r->pVertexArray[i], &q = r->pVertexArray[(i + 1) % n];
        b.segment(p.x, p.y, q.x, q.y);
    }
    return b.ok();
}

// A polygon keeps at least three vertices.
void set(QxCut *c, int32_t index, double v)
{
    trax::setVertexGeometry(c, index, v, 2, false, true);
}

double get(const QxCut *c, int32_t index)
{
    return trax::getVertexGeometry(c, index, -1.0);
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    return trax::drawChain(c, ctx, h, true);
}

} // namespace

const trax::ShapeOps trax::kPolygonOps = {create,
                                          build,
                                          set,
                                          get,
                                          trax::vertexGeometryCount,
                                          draw,
                                          trax::vertexPoints,
                                          trax::scaleVertices,
                                          sizeof(QxCutVertices)};

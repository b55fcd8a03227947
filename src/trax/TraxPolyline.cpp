// TraxPolyline.cpp - the polyline cut: one segment path between each pair
// of neighbouring vertices.
#include "vertices.h"

namespace {

QxCut *create()
{
    const __qx_point_f64_ v[3] = {
        {11, 30}, {11 + 58 * 0.5, 30 + 58 * 0.86602540378443864676}, {69, 30}};
    return trax::createVertexCut(QCT_POLYLINE, v, 3);
}

bool build(QxCut *c)
{
    const QxCutVertices *r = trax::verticesOf(c);
    trax::MapBuilder b(c);
    for (int32_t i = 0; r->pVertexArray && i + 1 < r->vertexCount && !b.full(); ++i)
        b.segment(r->pVertexArray[i].x, r->pVertexArray[i].y, r->pVertexArray[i + 1].x,
                  r->pVertexArray[i + 1].y);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    trax::setVertexGeometry(c, index, v, 1, false, true);
}

double get(const QxCut *c, int32_t index)
{
    return trax::getVertexGeometry(c, index, -1.0);
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    return trax::drawChain(c, ctx, h, false);
}

} // namespace

const trax::ShapeOps trax::kPolylineOps = {create, build, set, get, trax::vertexGeometryCount,
                                           draw, trax::vertexPoints, trax::scaleVertices,
                                           sizeof(QxCutVertices)};

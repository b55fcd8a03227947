// TraxAnySeg.cpp - the free-segment cut: one segment path per vertex pair
// 2k -> 2k + 1; an odd last vertex belongs to no path.
#include "vertices.h"

namespace {

QxCut *create()
{
    // The default cut is one horizontal segment from (11, 30) to (69, 30).
    const __qx_point_f64_ v[2] = {{11, 30}, {69, 30}};
    return trax::createVertexCut(QCT_ANYSEG, v, 2);
}

bool build(QxCut *c)
{
    const QxCutVertices *r = trax::verticesOf(c);
    // A positive vertex count requires a vertex array.
    QX_PRECONDITION(r->vertexCount <= 0 || r->pVertexArray);
    trax::MapBuilder b(c);
    // Pairs number vertexCount / 2; with 5 vertices, k is 0 and 1, giving segments 0 -> 1 and 2 ->
    // 3 and leaving vertex 4 unused. The loop stops once the builder is full.
    for (int32_t k = 0; r->pVertexArray && k < r->vertexCount / 2 && !b.full(); ++k)
        b.segment(r->pVertexArray[2 * k].x, r->pVertexArray[2 * k].y, r->pVertexArray[2 * k + 1].x,
                  r->pVertexArray[2 * k + 1].y);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    trax::setVertexGeometry(c, index, v, 2, true, false);
}

double get(const QxCut *c, int32_t index)
{
    return trax::getVertexGeometry(c, index, 0.0);
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    return trax::drawPairs(c, ctx, h);
}

} // namespace

const trax::ShapeOps trax::kAnySegOps = {create,
                                         build,
                                         set,
                                         get,
                                         trax::vertexGeometryCount,
                                         draw,
                                         trax::vertexPoints,
                                         trax::scaleVertices,
                                         sizeof(QxCutVertices)};

// TraxPolyline.cpp - the polyline cut: one segment path between each pair
// of neighbouring vertices.
#include "vertices.h"

namespace {

QxCut *create()
{
    // The default chain and count are the same ones the polygon uses.
    return trax::createVertexCut(QCT_POLYLINE, trax::kDefaultChain, 3);
}

bool build(QxCut *c)
{
    const QxCutVertices *r = trax::verticesOf(c);
    trax::MapBuilder b(c);
    // The loop walks pairs of neighbouring vertices, so n vertices give n - 1 segments. A null
    // array or fewer than two vertices builds no path. The loop stops early once the builder
    // reports full.
    for (int32_t i = 0; r->pVertexArray && i + 1 < r->vertexCount && !b.full(); ++i)
        b.segment(r->pVertexArray[i].x, r->pVertexArray[i].y, r->pVertexArray[i + 1].x,
                  r->pVertexArray[i + 1].y);
    return b.ok();
}

void set(QxCut *c, int32_t index, double v)
{
    // This differs from the polygon's call only in the fourth argument: 1 here, 2 there.
    trax::setVertexGeometry(c, index, v, 1, false, true);
}

double get(const QxCut *c, int32_t index)
{
    return trax::getVertexGeometry(c, index, -1.0);
}

QxgStroke *draw(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    // false is passed where the polygon passes true; this matches build, which never joins the
    // last vertex back to the first.
    return trax::drawChain(c, ctx, h, false);
}

} // namespace

const trax::ShapeOps trax::kPolylineOps = {create,
                                           build,
                                           set,
                                           get,
                                           trax::vertexGeometryCount,
                                           draw,
                                           trax::vertexPoints,
                                           trax::scaleVertices,
                                           sizeof(QxCutVertices)};

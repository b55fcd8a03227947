// vertices.cpp - the vertex list of the polyline, polygon and free-segment
// cuts: creation, geometry indices, transforms and outlines.
#include "vertices.h"

#include <qx/heapo.h>

#include <algorithm>
#include <cstring>

namespace trax {

namespace {

// Zero-filled, or null when allocation fails; the byte count is formed in 64 bits so a large n
// cannot wrap before the allocator sees it.
__qx_point_f64_ *newVertices(int32_t n)
{
    int64_t bytes = int64_t{n} * int64_t{sizeof(__qx_point_f64_)};
    auto *v = static_cast<__qx_point_f64_ *>(qxAlloc(bytes));
    if (v)
        std::memset(v, 0, static_cast<size_t>(bytes));
    return v;
}

// The vertices as float points, aligned together; null when memory ran out.
__qx_point_f_ *alignedVertices(const QxCut *c)
{
    // Reached only when n > 0 in drawChain and drawPairs, where a null array gives n = 0, so the
    // array is set here; the points are narrowed to float before alignPoints sees them.
    const QxCutVertices *r = verticesOf(c);
    auto *pts = static_cast<__qx_point_f_ *>(
        qxAlloc(int64_t{r->vertexCount} * int64_t{sizeof(__qx_point_f_)}));
    if (!pts)
        return nullptr;
    for (int32_t i = 0; i < r->vertexCount; ++i)
        pts[i] = {static_cast<float>(r->pVertexArray[i].x),
                  static_cast<float>(r->pVertexArray[i].y)};
    alignPoints(c, pts, r->vertexCount);
    return pts;
}

} // namespace

// The middle point is (40, about 80.23), so the three points form an equilateral triangle of side
// 58.
const __qx_point_f64_ kDefaultChain[3] = {
    {11, 30}, {11 + 58 * 0.5, 30 + 58 * 0.86602540378443864676}, {69, 30}};

// defaults must hold n points; when the vertex array cannot be allocated the record is freed and
// null returned, so finishCreate runs only on a complete record.
QxCut *createVertexCut(int32_t type, const __qx_point_f64_ *defaults, int32_t n)
{
    auto *p = reinterpret_cast<QxCutVertices *>(allocCut(sizeof(QxCutVertices), type));
    if (!p)
        return nullptr;
    p->pVertexArray = newVertices(n);
    QX_PRECONDITION(p->pVertexArray);
    if (!p->pVertexArray) {
        qxFree(p);
        return nullptr;
    }
    std::memcpy(p->pVertexArray, defaults, sizeof(__qx_point_f64_) * n);
    p->vertexCount = n;
    return finishCreate(reinterpret_cast<QxCut *>(p));
}

// Example: with 3 vertices, bound 2, not inclusive, value 5 gives 5 zeroed vertices and drops the
// old coordinates, while value 3 returns at once.
void setVertexGeometry(QxCut *c, int32_t index, double value, double bound, bool inclusive,
                       bool assertSmall)
{
    QxCutVertices *r = verticesOf(c);
    if (index < 0) {
        if (value == r->vertexCount)
            return;
        if (!(inclusive ? value >= bound : value > bound)) {
            (void)assertSmall; // only diagnostic builds stop on it
            QX_PRECONDITION(!assertSmall);
            return;
        }
        // So the largest count reachable is QCT_MAX_SEGMENTS, from values that truncate to it.
        if (value >= double{QCT_MAX_SEGMENTS} + 1)
            return; // more vertices than a map can ever lay out
        int32_t n = static_cast<int32_t>(value);
        __qx_point_f64_ *v = newVertices(n);
        QX_PRECONDITION(v);
        if (!v)
            return;
        // The old array is freed only once the new one exists, so a failed allocation above
        // changes nothing.
        qxFree(r->pVertexArray);
        r->pVertexArray = v;
        r->vertexCount = n;
        return;
    }
    if (index / 2 >= r->vertexCount || !r->pVertexArray)
        return;
    // Example: index 5 is vertex 2 (5 / 2), and being odd it names that vertex's y.
    __qx_point_f64_ &p = r->pVertexArray[index / 2];
    (index % 2 ? p.y : p.x) = value;
}

double getVertexGeometry(const QxCut *c, int32_t index, double outside)
{
    const QxCutVertices *r = verticesOf(c);
    if (index < 0)
        return r->vertexCount;
    if (index / 2 >= r->vertexCount || !r->pVertexArray)
        return outside;
    const __qx_point_f64_ &p = r->pVertexArray[index / 2];
    return index % 2 ? p.y : p.x;
}

int32_t vertexGeometryCount(const QxCut *c)
{
    return 2 * verticesOf(c)->vertexCount;
}

void vertexPoints(QxCut *c, PointVisitor fn, void *param)
{
    QxCutVertices *r = verticesOf(c);
    QX_PRECONDITION(r->vertexCount <= 0 || r->pVertexArray);
    for (int32_t i = 0; r->pVertexArray && i < r->vertexCount; ++i)
        fn(r->pVertexArray[i].x, r->pVertexArray[i].y, param);
}

void scaleVertices(QxCut *c, double sx, double sy)
{
    QxCutVertices *r = verticesOf(c);
    QX_PRECONDITION(r->vertexCount <= 0 || r->pVertexArray);
    for (int32_t i = 0; r->pVertexArray && i < r->vertexCount; ++i)
        r->pVertexArray[i].x *= sx, r->pVertexArray[i].y *= sy;
}

QxgStroke *drawChain(QxCut *c, QxgContext *ctx, QxgStroke *h, bool closed)
{
    const QxCutVertices *r = verticesOf(c);
    // A null array or negative count draws as no vertex; a closed chain adds a line from the last
    // vertex back to the first through (i + 1) % n, e.g. n = 3 closed draws 0-1, 1-2, 2-0.
    const int32_t n = r->pVertexArray ? std::max(r->vertexCount, 0) : 0;
    const int32_t lines = n < 2 ? 0 : closed ? n : n - 1;
    __qx_point_f_ *pts = n > 0 ? alignedVertices(c) : nullptr;
    // When the float copy cannot be made nothing is drawn and h comes back as given.
    if (n > 0 && !pts)
        return h;
    // At least one piece, so the empty and one-vertex cases have the slot they fill.
    Pieces pieces(ctx, h, std::max(lines, 1));
    if (pieces.ok()) {
        if (n == 0) {
            pieces[0] = qxgDrawDummy(ctx, pieces[0]);
        } else if (n == 1) {
            // The single point is placed by alignCentre from the double coordinates, not from the
            // aligned float copy.
            __qx_point_ m = alignCentre(c, r->pVertexArray[0].x, r->pVertexArray[0].y);
            pieces[0] = qxgDrawPoint(ctx, m.x, m.y, pieces[0]);
        } else {
            for (int32_t i = 0; i < lines; ++i)
                pieces.line(i, pts[i], pts[(i + 1) % n]);
        }
    }
    qxFree(pts);
    return pieces.ok() ? pieces.finish() : h;
}

QxgStroke *drawPairs(QxCut *c, QxgContext *ctx, QxgStroke *h)
{
    const QxCutVertices *r = verticesOf(c);
    const int32_t n = r->pVertexArray ? std::max(r->vertexCount, 0) : 0;
    // Vertices 2k and 2k + 1 make line k; with an odd count the last vertex is left out, e.g. 5
    // vertices give 2 lines and vertex 4 is unused.
    const int32_t pairs = n / 2;
    QX_PRECONDITION(pairs >= 1);
    __qx_point_f_ *pts = n > 0 ? alignedVertices(c) : nullptr;
    if (n > 0 && !pts)
        return h;
    Pieces pieces(ctx, h, std::max(pairs, 1));
    if (pieces.ok()) {
        if (pairs == 0)
            pieces[0] = qxgDrawDummy(ctx, pieces[0]);
        for (int32_t k = 0; k < pairs; ++k)
            pieces.line(k, pts[2 * k], pts[2 * k + 1]);
    }
    qxFree(pts);
    return pieces.ok() ? pieces.finish() : h;
}

} // namespace trax

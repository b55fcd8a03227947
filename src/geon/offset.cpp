// offset.cpp - vertex offsetting of a polygon: every vertex moves to the
// meeting point of its two edges' offset lines, so the count stays.
#include "geon_internal.h"

#include <qx/heapo.h>

using namespace qx::geo;

namespace {

// The offset line of one edge, or none for an edge of (nearly) zero length.
struct Edge {
    LineEq line;
    bool degenerate;
};

// Edge p->q moved by dist toward its normal (q.y - p.y, p.x - q.x).  The
// line equation has a >= 0, so the side is chosen from the edge's
// original direction.
Edge offsetEdge(Vec2<float> p, Vec2<float> q, float dist)
{
    Edge e{lineThrough(p, q), false};
    e.degenerate = std::fabs(e.line.a) <= 1e-5f && std::fabs(e.line.b) <= 1e-5f;
    float shift = dist * std::sqrt(e.line.a * e.line.a + e.line.b * e.line.b);
    e.line.c += q.y < p.y ? shift : -shift;
    return e;
}

// v moved onto the offset line along that line's normal (the foot of the
// perpendicular from v).
Vec2<float> projectOnto(const LineEq &l, Vec2<float> v)
{
    float k = (l.a * v.x + l.b * v.y + l.c) / (l.a * l.a + l.b * l.b);
    return {v.x - k * l.a, v.y - k * l.b};
}

// Computes every new vertex into out; false when a vertex cannot be placed
// (its own edge and the one before are both unusable).
template <typename P>
bool offsetAll(const P *pts, int32_t count, float dist, Edge *edges, Vec2<float> *out)
{
    for (int32_t i = 0; i < count; ++i)
        edges[i] =
            offsetEdge(asVec<float>(pts[i]), asVec<float>(pts[i + 1 == count ? 0 : i + 1]), dist);
    for (int32_t i = 0; i < count; ++i) {
        const Edge &prev = edges[i == 0 ? count - 1 : i - 1];
        const Edge &next = edges[i];
        if (!prev.degenerate && !next.degenerate && intersectLines(prev.line, next.line, &out[i]))
            continue;
        if (next.degenerate)
            return false;
        out[i] = projectOnto(next.line, asVec<float>(pts[i]));
    }
    return true;
}

// Shared by both members: the work arrays come from the memory pool; on
// any failure the points are left as they were.
template <typename P, typename Store>
void offsetPolygon(P *pts, int32_t count, float dist, Store store)
{
    if (!pts || count <= 0 || !(std::fabs(dist) >= 1e-5f))
        return;
    int64_t bytes;
    if (!qx::mulSize(count, sizeof(Edge) + sizeof(Vec2<float>), &bytes))
        return;
    void *block = qxAlloc(bytes);
    if (!block)
        return;
    auto *edges = static_cast<Edge *>(block);
    auto *out = reinterpret_cast<Vec2<float> *>(edges + count);
    if (offsetAll(pts, count, dist, edges, out))
        for (int32_t i = 0; i < count; ++i)
            store(pts[i], out[i]);
    qxFree(block);
}

} // namespace

extern "C" {

QX_API void qxOffsetPolygon(__qx_point_f_ *points, int32_t count, float dist) noexcept
{
    offsetPolygon(points, count, dist, [](__qx_point_f_ &p, Vec2<float> v) { p = {v.x, v.y}; });
}

QX_API void qxOffsetPolygonI32(__qx_point_ *points, int32_t count, int32_t dist) noexcept
{
    offsetPolygon(points, count, static_cast<float>(dist), [](__qx_point_ &p, Vec2<float> v) {
        p = {truncI(v.x), truncI(v.y)};
    });
}

} // extern "C"

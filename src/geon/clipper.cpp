// clipper.cpp - the operations that go through the Clipper library's
// integer interface: offsetting with round joins and the exact
// point-in-polygon tests.  Clipper reports trouble by throwing; nothing of
// that leaves these functions.
#include "geon_internal.h"
#include "qx_guard.h"

#include <polyclipping/clipper.hpp>

#include <limits>

using namespace ClipperLib;

namespace {

Path toPath(const __qx_point_ *pts, int32_t count)
{
    Path path;
    path.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        path.emplace_back(pts[i].x, pts[i].y);
    return path;
}

bool fitsInt32(const Path &path)
{
    constexpr cInt lo = std::numeric_limits<int32_t>::min();
    constexpr cInt hi = std::numeric_limits<int32_t>::max();
    for (const IntPoint &p : path)
        if (p.X < lo || p.X > hi || p.Y < lo || p.Y > hi)
            return false;
    return true;
}

// The offset polygon: the result path with the most vertices (the first of
// equals in Clipper's order), or the input itself when the offset vanishes.
// False when Clipper fails or the result leaves the 32-bit range.
bool offsetPath(const __qx_point_ *pts, int32_t count, int32_t dist, Path *result)
{
    return qx::guarded(false, [&] {
        Path input = toPath(pts, count);
        ClipperOffset offset(2.0, 0.25);
        offset.AddPath(input, jtRound, etClosedPolygon);
        Paths solution;
        offset.Execute(solution, static_cast<double>(dist));
        const Path *best = nullptr;
        for (const Path &p : solution)
            if (!best || p.size() > best->size())
                best = &p;
        *result = best ? *best : input;
        return fitsInt32(*result) &&
               result->size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
    });
}

int32_t copyOut(const Path &path, __qx_point_ *dst, int32_t room)
{
    int32_t n = static_cast<int32_t>(path.size()) < room ? static_cast<int32_t>(path.size()) : room;
    for (int32_t i = 0; i < n; ++i)
        dst[i] = {static_cast<int32_t>(path[static_cast<size_t>(i)].X),
                  static_cast<int32_t>(path[static_cast<size_t>(i)].Y)};
    return n;
}

// Clipper's answer: 0 outside, 1 inside, -1 on the boundary; 0 when the
// polygon cannot be handed over.
int pointInPath(int32_t x, int32_t y, const __qx_point_ *poly, int32_t count)
{
    return qx::guarded(0, [&] { return PointInPolygon(IntPoint(x, y), toPath(poly, count)); });
}

} // namespace

extern "C" {

QX_API int32_t qxOffsetPolygonE1(const __qx_point_ *src, int32_t srcCount, int32_t dist,
                                 __qx_point_ *dst, int32_t dstCount) noexcept
{
    if (!src || srcCount <= 0)
        return 0;
    Path result;
    if (!offsetPath(src, srcCount, dist, &result))
        return 0;
    if (dst && dstCount > 0)
        return copyOut(result, dst, dstCount);
    return static_cast<int32_t>(result.size());
}

QX_API int32_t qxOffsetPolygonE2(__qx_point_ *points, int32_t count, int32_t dist) noexcept
{
    if (!points || count <= 0)
        return 0;
    Path result;
    if (!offsetPath(points, count, dist, &result))
        return 0;
    return copyOut(result, points, count);
}

QX_API int32_t qxIsPointInPolygonE4(int32_t x, int32_t y, const __qx_point_ *inner,
                                    int32_t innerCount, const __qx_point_ *outer,
                                    int32_t outerCount) noexcept
{
    if (!inner || !outer || innerCount <= 0 || outerCount <= 0)
        return 0;
    return pointInPath(x, y, outer, outerCount) != 0 && pointInPath(x, y, inner, innerCount) == 0;
}

QX_API int32_t qxIsPointInPolygonE5(int32_t x, int32_t y, const __qx_point_ *poly, int32_t count,
                                    int32_t *onEdge) noexcept
{
    if (!poly || count <= 0)
        return 0;
    int answer = pointInPath(x, y, poly, count);
    if (onEdge)
        *onEdge = answer == -1 ? 1 : 0;
    return answer != 0 ? 1 : 0;
}

} // extern "C"

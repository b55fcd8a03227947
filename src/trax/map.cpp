// map.cpp - the path map: the four path builders (segment, circle, arc,
// ellipse), the capacity rule, destroying, rebuilding and bounding the map.
#include "trax_internal.h"

#include <qx/heapo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace trax {

namespace {

constexpr int64_t kCapacity = QCT_MAX_MAP_ITEMS;

bool finite(double a, double b) noexcept
{
    return std::isfinite(a) && std::isfinite(b);
}

// Raster capacity of the ellipse builder: 8 * max(rx, ry) points below it.
constexpr double kEllipseTotal = 0x1FFFFF * 4 * 2;

} // namespace

QxCut *allocCut(size_t size, int32_t type) noexcept
{
    auto *cut = static_cast<QxCut *>(qxAlloc(static_cast<int64_t>(size)));
    if (!cut)
        return nullptr;
    std::memset(cut, 0, size);
    cut->type = type;
    return cut;
}

QxCut *finishCreate(QxCut *cut) noexcept
{
    if (!cut)
        return nullptr;
    const ShapeOps *ops = opsOf(cut->type);
    if (!ops->build(cut)) {
        qxDestroyCut(cut);
        return nullptr;
    }
    computeBounds(cut);
    return cut;
}

MapBuilder::MapBuilder(QxCut *cut) noexcept
{
    QX_PRECONDITION(cut->pPathMap == nullptr);
    destroyMap(cut);
    qx::KeepLastError keep; // the cut tool never touches the last error
    seq_ = qxCreateSequence(nullptr);
    cut->pPathMap = seq_;
}

QxPathItem *MapBuilder::open(int64_t length) noexcept
{
    if (!ok())
        return nullptr;
    length = std::max<int64_t>(length, 2);
    if (length > kCapacity - items_) {
        full_ = true;
        return nullptr;
    }
    QxPath *path = qctCreatePath(static_cast<int32_t>(length), 0, 1);
    if (!path || !qsqAddLast_(seq_, path)) {
        qctDestroyPath(path);
        failed_ = true;
        return nullptr;
    }
    items_ += length;
    return path->pItemArray;
}

void MapBuilder::segment(double x1, double y1, double x2, double y2) noexcept
{
    if (!finite(x1, y1) || !finite(x2, y2))
        return;
    double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) + 0.5 + 1;
    if (!(len < static_cast<double>(kCapacity) + 1)) { // also an infinite length
        full_ = true;
        return;
    }
    int64_t n = std::max<int64_t>(static_cast<int64_t>(len), 2);
    QxPathItem *items = open(n);
    if (!items)
        return;
    // A segment of no length keeps every sample on its point (a point cut
    // samples one pixel twice).
    double a = std::atan2(y2 - y1, x2 - x1), c = std::cos(a), s = std::sin(a);
    if (x1 == x2 && y1 == y2)
        c = s = 0;
    for (int64_t i = 0; i < n; ++i) {
        items[i].x = x1 + i * c;
        items[i].y = y1 + i * s;
    }
}

void MapBuilder::circle(double cx, double cy, double r) noexcept
{
    QX_PRECONDITION(r > 0);
    if (!(r > 0) || !finite(cx, cy))
        return;
    double count = 2 * kPi * r + 0.5;
    if (!(count < static_cast<double>(kCapacity))) {
        full_ = true;
        return;
    }
    int64_t n = std::max<int64_t>(static_cast<int64_t>(count), 4);
    QxPathItem *items = open(n);
    for (int64_t i = 0; items && i < n; ++i) {
        items[i].x = cx + r * std::cos(i / r);
        items[i].y = cy + r * std::sin(i / r);
    }
}

void MapBuilder::arc(double cx, double cy, double r, double start, double end) noexcept
{
    QX_PRECONDITION(r > 0);
    if (!(r > 0) || !finite(cx, cy) || !finite(start, end))
        return;
    double sweep = start < end ? end - start : 360 + end - start;
    double count = 2 * kPi * r * sweep / 360 + 0.5;
    if (!(count < static_cast<double>(kCapacity))) {
        full_ = true;
        return;
    }
    int64_t n = std::max<int64_t>(static_cast<int64_t>(std::max(count, 0.0)), 2);
    QxPathItem *items = open(n);
    double a0 = start * kPi / 180;
    for (int64_t i = 0; items && i < n; ++i) {
        items[i].x = cx + r * std::cos(a0 + i / r);
        items[i].y = cy + r * std::sin(a0 + i / r);
    }
}

namespace {

// The integer raster of an ellipse with half axes a, b about (cx, cy), in
// the closed order (cx + a, cy) -> (cx, cy + b) -> (cx - a, cy) ->
// (cx, cy - b) -> start, built from its first quadrant by the midpoint rule
// on F(x, y) = B x^2 + A y^2 - A B: first stepping y while the curve is
// steep, then stepping x.  Returns the number of points, at most count.
//
// The steep part keeps its decision value in single precision, as the
// raster has always been drawn, so every point of it stays where stored
// cuts expect it.  The shallow part starts from the true midpoint, and a
// tall thin ellipse whose steep part runs out at x = 0 below b goes on up
// the axis to (0, b): every raster reaches its four axis ends.
int32_t rasterEllipse(int32_t a, int32_t b, int32_t cx, int32_t cy, __qx_point_ *pts,
                      int32_t count) noexcept
{
    int32_t q = 0;
    auto emit = [&](int32_t x, int32_t y) {
        QX_PRECONDITION(q < count);
        if (q < count)
            pts[q++] = {x, y};
    };
    int32_t x = a, y = 0;
    {
        const float A = static_cast<float>(a) * static_cast<float>(a);
        const float B = static_cast<float>(b) * static_cast<float>(b);
        float d = A + B * (0.25f - static_cast<float>(a)); // F(a - 0.5, 1)
        while (B * (static_cast<float>(x) - 0.5f) > A * static_cast<float>(y + 1)) {
            emit(cx + x, cy + y);
            if (d <= -0.000001f) {
                d += A * static_cast<float>(2 * y + 3);
            } else {
                d += A * static_cast<float>(2 * y + 3) + B * static_cast<float>(2 - 2 * x);
                x -= 1;
            }
            y += 1;
        }
    }
    const double A = static_cast<double>(a) * a, B = static_cast<double>(b) * b;
    // The second part starts from the midpoint (x - 1, y + 0.5) itself.
    double d = B * (x - 1.0) * (x - 1.0) + A * (y + 0.5) * (y + 0.5) - A * B;
    while (x >= 0) {
        emit(cx + x, cy + y);
        if (d <= -0.000001) {
            y += 1;
            d += A * (2.0 * y) + B * (3 - 2.0 * x);
        } else {
            d += B * (3 - 2.0 * x);
        }
        x -= 1;
    }
    if (q > 0)
        for (int32_t top = pts[q - 1].y - cy + 1; top <= b; ++top)
            emit(cx, cy + top);
    // Mirror into the second quadrant, then both into the lower half, each
    // in reverse so the run stays closed.
    const int32_t quarter = q;
    for (int32_t i = quarter - 1; i >= 0 && q < count; --i)
        pts[q++] = {2 * cx - pts[i].x, pts[i].y};
    const int32_t half = q;
    for (int32_t i = half - 1; i >= 0 && q < count; --i)
        pts[q++] = {pts[i].x, 2 * cy - pts[i].y};
    return q;
}

// Turns raster points about (cx, cy) by angle degrees in 32-bit floats,
// rounding half-up.
void turnRaster(__qx_point_ *pts, int32_t n, float cx, float cy, float angle) noexcept
{
    const float toRad = static_cast<float>(kPi / 180), toDeg = static_cast<float>(180 / kPi);
    for (int32_t i = 0; i < n; ++i) {
        float dx = pts[i].x - cx, dy = pts[i].y - cy;
        float dist = std::sqrt(dx * dx + dy * dy);
        float phi = std::atan2(dy, dx) * toDeg;
        if (phi < 0)
            phi += 360;
        float t = (phi + angle) * toRad;
        pts[i].x = static_cast<int32_t>(dist * std::cos(t) + cx + 0.5f);
        pts[i].y = static_cast<int32_t>(dist * std::sin(t) + cy + 0.5f);
    }
}

} // namespace

void MapBuilder::ellipse(double cx, double cy, double rx, double ry, double angle) noexcept
{
    QX_PRECONDITION(rx > 0 && ry > 0);
    double total = 8 * std::max(rx, ry);
    QX_PRECONDITION(!(total >= 1) || total < kEllipseTotal);
    // Centres far enough inside the 32-bit range that mirrored raster points
    // still fit.
    if (!(rx > 0 && ry > 0) || !(total >= 1 && total < kEllipseTotal) || !finite(cx, cy) ||
        !std::isfinite(angle) || std::fabs(cx) > (1 << 28) || std::fabs(cy) > (1 << 28))
        return;
    int32_t count = static_cast<int32_t>(total);
    auto *pts = static_cast<__qx_point_ *>(qxAlloc(int64_t{count} * sizeof(__qx_point_)));
    if (!pts) {
        failed_ = true;
        return;
    }
    int32_t c = rasterEllipse(static_cast<int32_t>(rx), static_cast<int32_t>(ry),
                              static_cast<int32_t>(cx), static_cast<int32_t>(cy), pts, count);
    QX_PRECONDITION(c <= count && c > 0);
    if (angle != 0)
        turnRaster(pts, c, static_cast<float>(cx), static_cast<float>(cy),
                   static_cast<float>(angle));
    QxPathItem *items = c > 0 ? open(c) : nullptr;
    for (int32_t i = 0; items && i < c; ++i) {
        items[i].x = pts[i].x;
        items[i].y = pts[i].y;
    }
    qxFree(pts);
}

void destroyMap(QxCut *cut) noexcept
{
    if (!cut->pPathMap)
        return;
    for (QxSequenceNode *n = cut->pPathMap->first; n; n = n->next) {
        auto *path = static_cast<QxPath *>(n->value);
        QX_PRECONDITION(path);
        if (path && path->owned)
            qctDestroyPath(path);
    }
    qxDestroySequence(cut->pPathMap);
    cut->pPathMap = nullptr;
}

void computeBounds(QxCut *cut) noexcept
{
    QX_PRECONDITION(cut->pPathMap);
    __qx_rect_f64_ r{0, 0, 0, 0};
    bool first = true;
    if (cut->pPathMap)
        for (QxSequenceNode *n = cut->pPathMap->first; n; n = n->next) {
            auto *path = static_cast<const QxPath *>(n->value);
            for (int32_t i = 0; path && i < path->length; ++i) {
                double x = path->pItemArray[i].x, y = path->pItemArray[i].y;
                if (first) {
                    r = {x, y, x, y};
                    first = false;
                    continue;
                }
                r.left = x < r.left ? x : r.left;
                r.right = x > r.right ? x : r.right;
                r.top = y < r.top ? y : r.top;
                r.bottom = y > r.bottom ? y : r.bottom;
            }
        }
    cut->boundRect = r;
}

void rebuild(QxCut *cut) noexcept
{
    destroyMap(cut);
    opsOf(cut->type)->build(cut);
    computeBounds(cut);
}

int32_t countFrom(double value, int32_t lo) noexcept
{
    if (!(value >= lo))
        return lo;
    if (value >= QCT_MAX_SEGMENTS)
        return QCT_MAX_SEGMENTS;
    return static_cast<int32_t>(value);
}

void turnAbout(double &x, double &y, double cx, double cy, double angleRad) noexcept
{
    double dx = x - cx, dy = y - cy;
    double r = std::sqrt(dx * dx + dy * dy), phi = std::atan2(dy, dx);
    x = cx + r * std::cos(phi + angleRad);
    y = cy + r * std::sin(phi + angleRad);
}

} // namespace trax

// trax_internal.h - the per-shape operations table and the helpers the
// shape sources share; never installed.
#ifndef QX_TRAX_INTERNAL_H
#define QX_TRAX_INTERNAL_H

#include <qx/trax.h>

#include "qx_internal.h"

#include <cstddef>
#include <cstdint>

namespace trax {

constexpr double kPi = 3.14159265358979323846;

// Visits every control point of a shape (the points a move or a rotation
// carries): fn(double &x, double &y).
using PointVisitor = void (*)(double &x, double &y, void *param);

// One row per shape type.  The first six columns are the shape's own
// steps; the others let the shape-independent transforms and the clone
// reach the shape's fields without knowing them.
struct ShapeOps {
    QxCut *(*create)();
    bool (*build)(QxCut *cut); // false when memory ran out
    void (*setGeometry)(QxCut *cut, int32_t index, double value);
    double (*getGeometry)(const QxCut *cut, int32_t index);
    int32_t (*geometryCount)(const QxCut *cut);
    QxgStroke *(*draw)(QxCut *cut, QxgContext *context, QxgStroke *hStroke);
    void (*points)(QxCut *cut, PointVisitor fn, void *param);
    void (*scale)(QxCut *cut, double sx, double sy);
    size_t recordSize;
};

// The row of a type code; null outside 0..13.
const ShapeOps *opsOf(int32_t type) noexcept;

extern const ShapeOps kPointOps, kLineOps, kArcOps, kCircleOps, kBullEyeOps, kRakeOps, kSpokeOps,
    kPolylineOps, kEllipseOps, kAnyTwoOps, kPolygonOps, kArchOps, kAnySegOps, kSquareOps;

// ---- records ---------------------------------------------------------------

// A zero-filled record of the shape's size with its type set, or null.
QxCut *allocCut(size_t size, int32_t type) noexcept;
// Runs the build column on a fresh record and computes the bounds; frees the
// record and answers null when that fails.
QxCut *finishCreate(QxCut *cut) noexcept;

// ---- the map ----------------------------------------------------------------

// Collects a shape's paths into its map, keeping count of the samples so
// the map never passes QCT_MAX_MAP_ITEMS.
class MapBuilder {
public:
    explicit MapBuilder(QxCut *cut) noexcept;
    bool ok() const noexcept { return seq_ != nullptr && !failed_; }
    bool full() const noexcept { return full_; }
    // Path builders; each appends one path, or nothing when its geometry
    // cannot be laid out or the map would overflow.
    void segment(double x1, double y1, double x2, double y2) noexcept;
    void circle(double cx, double cy, double r) noexcept;
    void arc(double cx, double cy, double r, double start, double end) noexcept;
    void ellipse(double cx, double cy, double rx, double ry, double angle) noexcept;

private:
    QxPathItem *open(int64_t length) noexcept;
    QxSequence *seq_;
    int64_t items_ = 0;
    bool failed_ = false;
    bool full_ = false;
};

void destroyMap(QxCut *cut) noexcept;
void computeBounds(QxCut *cut) noexcept;
// Destroy, build, bounds.
void rebuild(QxCut *cut) noexcept;

// A counted value stored from a double: truncated, then kept within
// lo..QCT_MAX_SEGMENTS (NaN gives lo).
int32_t countFrom(double value, int32_t lo) noexcept;

// p turned about (cx, cy) by angle radians, keeping its distance and
// growing its polar angle (64-bit).
void turnAbout(double &x, double &y, double cx, double cy, double angleRad) noexcept;

// ---- outlines -----------------------------------------------------------------

// Float points moved by the cut's enabled offsets and turned by its enabled
// rotation, as the outline of every shape is.
void alignPoints(const QxCut *cut, __qx_point_f_ *pts, int32_t count) noexcept;
// A single centre: aligned as a float point and rounded half-up.
__qx_point_ alignCentre(const QxCut *cut, double x, double y) noexcept;
// Truncated integer point of a float point.
__qx_point_ truncPoint(__qx_point_f_ p) noexcept;
// Start and end angles (degrees) of an arc of the given integer radius after
// the alignment, and its aligned centre truncated.
void alignArc(const QxCut *cut, double cx, double cy, int32_t radius, double start, double end,
              __qx_point_ *centre, float *alignedStart, float *alignedEnd) noexcept;

// The pieces of a several-piece outline: split from the previous handle,
// updated one by one, combined at the end.
class Pieces {
public:
    Pieces(QxgContext *context, QxgStroke *hStroke, int64_t count) noexcept;
    ~Pieces();
    Pieces(const Pieces &) = delete;
    Pieces &operator=(const Pieces &) = delete;
    bool ok() const noexcept { return slots_ != nullptr; }
    int32_t count() const noexcept { return count_; }
    QxgStroke *&operator[](int32_t i) noexcept { return slots_[i]; }
    void line(int32_t i, __qx_point_f_ a, __qx_point_f_ b) noexcept;
    // The combined handle, or the previous one when something failed.
    QxgStroke *finish() noexcept;

private:
    QxgContext *context_;
    QxgStroke *previous_;
    QxgStroke **slots_ = nullptr;
    int32_t count_ = 0;
};

// Lines between float point pairs (pts[2k], pts[2k + 1]) after aligning
// them all together, as pieces 0..n-1.
QxgStroke *drawAlignedLines(const QxCut *cut, QxgContext *context, QxgStroke *hStroke,
                            __qx_point_f_ *pts, int32_t lineCount) noexcept;

} // namespace trax

#endif // QX_TRAX_INTERNAL_H

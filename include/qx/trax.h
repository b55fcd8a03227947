/*
 * trax.h - the path cut tool: shaped sets of sampling paths laid over an
 * image, sampled by shots and drawn as outlines.
 *
 * Contents:
 *   QCT_* codes           the fourteen shapes, the alignment bits
 *   QxPathItem, QxPath    one sample, one stroke of samples
 *   QxCut                 the fields every cut begins with
 *   QxCut<Shape>          each shape's record (the common fields first)
 *   lifetime, queries     qxCreateCut, qxDestroyCut, qctClone, qctGet*
 *   geometry              qctSetGeometry, qctGetGeometry,
 *                         qctGetGeometryCount, qctUpdateMap
 *   transforms            qctMove, qctRotate, qctScale, qctScaleEx
 *   paths                 qctCreatePath, qctDestroyPath, qctGetPath*
 *   alignment             qctAlign, qctSet/GetAlign*
 *   shots                 qctShot, qctShotE1, qctShotE2
 *   outline               qctDraw (through canvo.h)
 *
 * A cut is built from a few geometry values (indices per shape below) into
 * its path map: a sequence (colx.h) of QxPath pointers, each path an ordered
 * run of samples one pixel apart.  Setting geometry does not rebuild the
 * map; qctUpdateMap does (and so do qctRotate, qctScale, qctScaleEx and
 * qctClone).  A rebuild replaces every path, so sampled values are lost; a
 * move keeps them.  Pointers from qctGetAt, qctGetMap and qctGetPathArray
 * stay valid until the next rebuild or the cut's destruction.
 *
 * Geometry indices (qctSetGeometry / qctGetGeometry):
 *   point 0 x, 1 y | line, rake, rectangle outline 0 x1, 1 y1, 2 x2, 3 y2
 *   (rake 4 angle, 5 segmentCount; rectangle outline 4 angle) | arc 0 cx,
 *   1 cy, 2 radius, 3 startAngle, 4 endAngle | circle 0 cx, 1 cy, 2 radius |
 *   bull's-eye 0 cx, 1 cy, 2 innerRadius, 3 outerRadius, 4 segmentCount |
 *   spoke as the bull's-eye with 4 angle, 5 segmentCount | ellipse 0 cx,
 *   1 cy, 2 rx, 3 ry, 4 angle | two segments 0..7: p0.x, p0.y ... p3.y |
 *   arch 0 cx, 1 cy, 2 innerRadius, 3 outerRadius, 4 startAngle, 5 endAngle,
 *   6 segmentCount | polyline, polygon, free segments: a negative index is
 *   vertexCount, 2k the x and 2k + 1 the y of vertex k.
 *
 * The ellipse path is the integer midpoint raster of the ellipse with the
 * integer parts of rx and ry about the integer centre, turned by the angle:
 * a closed run from (cx + rx, cy) through (cx, cy + ry), (cx - rx, cy) and
 * (cx, cy - ry).  The steep part of each quarter keeps its decision values
 * in single precision; the shallow part starts from the true midpoint, and
 * a tall thin ellipse goes on up its axis, so every raster passes its four
 * axis ends.
 *
 * Preconditions.  The library trusts its arguments: a null cut, image or
 * path, and the stated shape preconditions (radii above 0, counts the shape
 * accepts), are caller errors that stop a diagnostic build.  In every build
 * such a call reads and writes nothing outside the cut, the image, the mask
 * and their arrays, and ends: null cuts and paths give 0, -1, null or an
 * empty record; a ring, arc or ellipse that cannot be laid out (a radius
 * that is not a number above 0, coordinates that are not finite) is left
 * out of the map.  A map holds at most QCT_MAX_MAP_ITEMS samples: the layout
 * stops at the first path that would pass that.  Segment counts above
 * QCT_MAX_SEGMENTS are stored as that; vertex counts above it are refused.
 *
 * Failure reporting: results only; the calling thread's last error is never
 * touched, except that a shot of a 16-bit gray image (QIT_GRAY16) is refused
 * with QX_ERR_BAD_TYPE.  Threads: a cut must not be changed while another thread shoots
 * or reads it; different cuts may be used from any number of threads.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_TRAX_H
#define QX_TRAX_H

#include "canvo.h"
#include "colx.h"
#include "qxtypes.h"
#include "veil.h"

QX_BEGIN_DECLS

/* ---- codes -------------------------------------------------------------- */

#define QCT_POINT 0
#define QCT_LINE 1
#define QCT_ARC 2
#define QCT_CIRCLE 3
#define QCT_BULLSEYE 4
#define QCT_RAKE 5
#define QCT_SPOKE 6
#define QCT_POLYLINE 7
#define QCT_ELLIPSE 8
#define QCT_ANYTWO 9
#define QCT_POLYGON 10
#define QCT_ARCH 11
#define QCT_ANYSEG 12
#define QCT_SQUARE 13

#define QCT_ALIGN_OFFSET_X 1
#define QCT_ALIGN_OFFSET_Y 2
#define QCT_ALIGN_ROTATE 4

/* Capacity of one path map, in samples, and the largest segment or vertex
 * count a cut keeps. */
#define QCT_MAX_MAP_ITEMS (1 << 24)
#define QCT_MAX_SEGMENTS (1 << 23)

/* ---- records --------------------------------------------------------------- */

/* One sample: its position (image coordinates, before alignment and
 * offsets) and the values the last shot read, one per channel. */
typedef struct QxPathItem {
    double x;
    double y;
    double value[4];
} QxPathItem;

/* One stroke of samples. */
typedef struct QxPath {
    int32_t channel;        /* valid entries of each value: 0 until shot, then 1, 3 or 4 */
    int32_t owned;          /* non-zero: freed with the cut's map */
    int32_t length;         /* items, at least 2 */
    QxPathItem *pItemArray; /* owned */
} QxPath;

/* The fields every cut begins with. */
#define QX_CUT_FIELDS                                                                              \
    int32_t type;              /* QCT_*, fixed at creation */                                      \
    __qx_rect_f64_ boundRect;  /* bounds of every item; all 0 for none */                          \
    float alignAngle;          /* degrees */                                                       \
    __qx_point_f_ alignCenter; /* pivot of the alignment rotation */                               \
    __qx_point_f_ alignOffset; /* alignment displacement */                                        \
    int32_t alignType;         /* QCT_ALIGN_* bits that apply */                                   \
    QxSequence *pPathMap       /* QxPath pointers, in layout order */

typedef struct QxCut {
    QX_CUT_FIELDS;
} QxCut;

/* The shapes' records: the common fields, then the shape's own. */
typedef struct QxCutPoint {
    QX_CUT_FIELDS;
    double x, y;
} QxCutPoint;

typedef struct QxCutLine {
    QX_CUT_FIELDS;
    double x1, y1, x2, y2;
} QxCutLine;

typedef struct QxCutArc {
    QX_CUT_FIELDS;
    double cx, cy, radius, startAngle, endAngle;
} QxCutArc;

typedef struct QxCutCircle {
    QX_CUT_FIELDS;
    double cx, cy, radius;
} QxCutCircle;

typedef struct QxCutBullEye {
    QX_CUT_FIELDS;
    double cx, cy, innerRadius, outerRadius;
    int32_t segmentCount;
} QxCutBullEye;

typedef struct QxCutRake {
    QX_CUT_FIELDS;
    double x1, y1, x2, y2, angle;
    int32_t segmentCount;
} QxCutRake;

typedef struct QxCutSpoke {
    QX_CUT_FIELDS;
    double cx, cy, innerRadius, outerRadius, angle;
    int32_t segmentCount;
} QxCutSpoke;

/* Polyline, polygon and free segments. */
typedef struct QxCutVertices {
    QX_CUT_FIELDS;
    int32_t vertexCount;
    __qx_point_f64_ *pVertexArray; /* owned, vertexCount vertices */
} QxCutVertices;

typedef struct QxCutEllipse {
    QX_CUT_FIELDS;
    double cx, cy, rx, ry, angle;
} QxCutEllipse;

typedef struct QxCutAnyTwo {
    QX_CUT_FIELDS;
    __qx_point_f64_ p0, p1, p2, p3;
} QxCutAnyTwo;

typedef struct QxCutArch {
    QX_CUT_FIELDS;
    double cx, cy, innerRadius, outerRadius, startAngle, endAngle;
    int32_t segmentCount;
} QxCutArch;

typedef struct QxCutSquare {
    QX_CUT_FIELDS;
    double angle, x1, y1, x2, y2;
} QxCutSquare;

/* ---- lifetime and queries ------------------------------------------------------ */

/* A new cut of the shape with its default geometry and its map built; null
 * for a code outside 0..13 or when memory runs out. */
QX_API QxCut *qxCreateCut(int32_t type) QX_NOEXCEPT;
/* Frees the map, its owned paths, the vertex array and the record; null
 * does nothing. */
QX_API void qxDestroyCut(QxCut *cut) QX_NOEXCEPT;
/* A new cut of the same shape, geometry and alignment, with a fresh map
 * (values 0); null when memory runs out. */
QX_API QxCut *qctClone(const QxCut *cut) QX_NOEXCEPT;

QX_API int32_t qctGetType(const QxCut *cut) QX_NOEXCEPT;
QX_API __qx_rect_f64_ qctGetBoundRect(const QxCut *cut) QX_NOEXCEPT;
/* Number of paths in the map. */
QX_API int32_t qctGetCount(const QxCut *cut) QX_NOEXCEPT;
/* Path at position index of the map; null outside. */
QX_API QxPath *qctGetAt(const QxCut *cut, int32_t index) QX_NOEXCEPT;
QX_API QxSequence *qctGetMap(const QxCut *cut) QX_NOEXCEPT;

/* ---- geometry ---------------------------------------------------------------------- */

QX_API void qctSetGeometry(QxCut *cut, int32_t index, double value) QX_NOEXCEPT;
QX_API double qctGetGeometry(const QxCut *cut, int32_t index) QX_NOEXCEPT;
QX_API int32_t qctGetGeometryCount(const QxCut *cut) QX_NOEXCEPT;
/* Lays the paths out again from the geometry. */
QX_API void qctUpdateMap(QxCut *cut) QX_NOEXCEPT;

/* ---- transforms ---------------------------------------------------------------------- */

/* Moves the shape and every item of the map; sampled values stay. */
QX_API void qctMove(QxCut *cut, double dx, double dy) QX_NOEXCEPT;
/* Turns the shape's control points about (cx, cy) by angle degrees and
 * rebuilds; the shape's own angles stay as they are. */
QX_API void qctRotate(QxCut *cut, double cx, double cy, double angle) QX_NOEXCEPT;
/* Scales about the image origin (x fields and radii by sx, y fields by sy;
 * the ellipse's ry by sy) and rebuilds. */
QX_API void qctScaleEx(QxCut *cut, double sx, double sy) QX_NOEXCEPT;
QX_API void qctScale(QxCut *cut, double s) QX_NOEXCEPT;

/* ---- paths ------------------------------------------------------------------------------ */

/* A path of length zero-filled items (a length below 2 makes 2); null for a
 * length that is not positive or when memory runs out.  The caller frees it
 * with qctDestroyPath. */
QX_API QxPath *qctCreatePath(int32_t length, int32_t channel, int32_t owned) QX_NOEXCEPT;
QX_API void qctDestroyPath(QxPath *path) QX_NOEXCEPT;
QX_API int32_t qctGetPathLength(const QxPath *path) QX_NOEXCEPT;
QX_API int32_t qctGetPathChannel(const QxPath *path) QX_NOEXCEPT;
QX_API QxPathItem *qctGetPathArray(const QxPath *path) QX_NOEXCEPT;

/* ---- alignment (none of these rebuilds the map) -------------------------------------------- */

/* mask bit 1 stores offsetX, bit 2 offsetY, bit 4 the angle and centre;
 * alignType is left alone: only it enables what is stored. */
QX_API void qctAlign(QxCut *cut, float offsetX, float offsetY, float centerX, float centerY,
                     float angle, int32_t mask) QX_NOEXCEPT;
QX_API void qctSetAlignAngle(QxCut *cut, float angle) QX_NOEXCEPT;
QX_API float qctGetAlignAngle(const QxCut *cut) QX_NOEXCEPT;
QX_API void qctSetAlignCenter(QxCut *cut, float x, float y) QX_NOEXCEPT;
QX_API __qx_point_f_ qctGetAlignCenter(const QxCut *cut) QX_NOEXCEPT;
QX_API void qctSetAlignOffset(QxCut *cut, float x, float y) QX_NOEXCEPT;
QX_API __qx_point_f_ qctGetAlignOffset(const QxCut *cut) QX_NOEXCEPT;
QX_API void qctSetAlignType(QxCut *cut, int32_t type) QX_NOEXCEPT;
/* -1 for a null cut. */
QX_API int32_t qctGetAlignType(const QxCut *cut) QX_NOEXCEPT;

/* ---- shots ------------------------------------------------------------------------------------
 * A shot reads image (bytes; 3 channels for QIT_RGB, 4 for QIT_RGBA, else
 * 1, in memory order) at every item and writes value[0 .. n-1]; each path's
 * channel becomes n.  Bilinear sampler at (x, y): x0 = floor(x), fx = x - x0
 * (below 0: x0 = -1, fx = 1 + x), the same in y; pixels outside the image
 * read 0; top = P(x0, y0) + fx (P(x0+1, y0) - P(x0, y0)), bottom likewise on
 * row y0 + 1, value = top + fy (bottom - top).  Positions below -1 therefore
 * extrapolate from column or row 0.  Nearest sampler: the pixel
 * ((int)(x + 0.5), (int)(y + 0.5)), truncated toward zero, or 0 outside.  A
 * position that is not a finite number reads 0.  An image whose pixels do not fit
 * its record is read as if every pixel were 0. */

/* Position (x + dx, y + dy), then the enabled alignment offsets, then the
 * enabled rotation about alignCenter by alignAngle; bilinear. */
QX_API void qctShot(QxCut *cut, const QxImage *image, double dx, double dy) QX_NOEXCEPT;
/* Without the alignment.  With a mask, an item whose own (x, y) lies
 * outside the mask or on a zero mask byte (row (int)y, column (int)x) is
 * skipped and keeps its values; a mask whose rows do not fit its block
 * skips every item. */
QX_API void qctShotE1(QxCut *cut, const QxImage *image, double dx, double dy,
                      const QxMask *mask) QX_NOEXCEPT;
/* As qctShotE1, with the nearest sampler when nearest is non-zero. */
QX_API void qctShotE2(QxCut *cut, const QxImage *image, double dx, double dy, int32_t nearest,
                      const QxMask *mask) QX_NOEXCEPT;

/* ---- outline ------------------------------------------------------------------------------------ */

/* Draws the shape's outline, moved by the enabled alignment, into context
 * with the selected pen; hStroke is what the previous qctDraw of this cut
 * returned (its pieces are updated in place) or null.  Returns the outline
 * handle; hStroke itself when the outline cannot be drawn (no context, no
 * memory). */
QX_API QxgStroke *qctDraw(QxCut *cut, QxgContext *context, QxgStroke *hStroke) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_TRAX_H */

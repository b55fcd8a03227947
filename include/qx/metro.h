/*
 * metro.h - gauging: edges measured along profiles to a fraction of a pixel,
 * lines and circles found from them, sub-pixel edge chains of a whole image,
 * and robust fits of lines, circles and ellipses to points.
 *
 * Contents:
 *   QXM_* codes             polarity, selection, fit methods
 *   QxMeasureRect/Arc       where a profile is taken
 *   QxEdgeParams            how edges are found on a profile
 *   QxEdge1D, QxEdgePair    one edge, one pair of edges
 *   qxmMeasureProfile       the profile of a measuring rectangle
 *   qxmMeasureEdges(Arc)    edges along a rectangle or an annular arc
 *   qxmMeasurePairs(Arc)    pairs of edges and their widths
 *   qxmProfileEdges         edges of any sampled profile (a cut's path)
 *   qxmFitLine/Circle/Ellipse  fits to points
 *   qxmFindLine/Circle      rake and spoke tools: edges, then a robust fit
 *   qxmEdgesSubpix          sub-pixel edge chains of a whole image
 *
 * Conventions:
 *   - x is the column, y the row, growing down; a pixel (x, y) has its
 *     centre at (x, y), so an image of width w covers x in [-0.5, w - 0.5].
 *   - Angles are in degrees; a positive angle turns from +x towards +y
 *     (clockwise on the screen), as everywhere in the SDK.
 *   - Images: QIT_GRAY and QIT_BIN are read as their byte values; QIT_RGB
 *     and QIT_RGBA as the luma 0.299 R + 0.587 G + 0.114 B; QIT_GRAY16 as
 *     its 16-bit levels (0..65535, rows on even addresses, else
 *     QX_ERR_BAD_SIZE), so amplitudes, thresholds and profile values are in
 *     the image's own levels: a picture of 8-bit levels times 257 gives the
 *     same edges with 257 times the amplitudes.  Every function that takes
 *     an image takes these.  Other types fail with QX_ERR_BAD_TYPE.
 *   - Profiles are sampled bilinearly at points one pixel apart.  A sample
 *     is inside when every pixel its bilinear read touches lies in the
 *     image (x in [0, w - 1], y in [0, h - 1] for all the points averaged
 *     across the width).  Samples outside are not used: a region partly
 *     outside the image gives edges only where the profile is inside, and
 *     a region wholly outside gives no edge (count 0, no error).  An edge
 *     is reported only where the whole smoothing window (ceil(4 sigma)
 *     samples, at least 1, on each side) and one more sample on each side
 *     are inside, so no edge is made up or displaced at a cut end.
 *   - Edge position: the profile is convolved with the derivative of a
 *     Gaussian of the given sigma (normalised so that a ramp of slope 1
 *     answers 1: amplitudes are grey levels per pixel).  An edge is a local
 *     extreme of the derivative whose magnitude reaches the threshold; its
 *     sub-pixel position is the vertex of the parabola through the
 *     logarithms of the three magnitudes around the extreme (exact for the
 *     Gaussian-shaped derivative of a blurred step), or through the
 *     magnitudes themselves when one of them is not positive.
 *   - Polarity is read along the profile: rising is dark to bright
 *     (positive amplitude), falling bright to dark.
 *
 * Errors: every function clears the calling thread's last error on entry
 * and sets a negative QX_ERR_* code when it fails (qxGetErrorMessage
 * explains it): QX_ERR_BAD_ARGUMENT for a null argument, a geometry value
 * that is not finite, a length, sigma or radius not above 0, a negative
 * width or threshold, an unknown code; QX_ERR_BAD_TYPE for an image type
 * it does not read; QX_ERR_BAD_SIZE for a point count below what a fit
 * needs, an image whose rows do not fit its record, or a profile length
 * or half width beyond 1 000 000 pixels; QX_ERR_FAILED for
 * points that fix no curve of the kind asked (collinear points for a
 * circle, no ellipse through the points); QX_ERR_NO_MEMORY.
 *
 * Arrays handed back: the measuring functions answer the number of
 * results there are, write the first min(count, capacity) of them into the
 * caller's array (which may be null when capacity is 0) and answer -1 on
 * failure.  A caller whose array was too small calls again with a larger
 * one.
 *
 * Threads: no function keeps state between calls; any number of threads
 * may measure the same image at once.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_METRO_H
#define QX_METRO_H

#include "qxtypes.h"
#include "trax.h"

QX_BEGIN_DECLS

/* ---- codes ------------------------------------------------------------- */

/* Polarity of an edge along its profile; for pairs, of the pair's first
 * edge (rising: a bright bar between a rising and a falling edge). */
#define QXM_POLARITY_ALL 0
#define QXM_POLARITY_RISING 1
#define QXM_POLARITY_FALLING 2

/* Which of the edges or pairs found are answered. */
#define QXM_SELECT_ALL 0
#define QXM_SELECT_FIRST 1     /* the one nearest the profile's start */
#define QXM_SELECT_LAST 2      /* the one nearest its end */
#define QXM_SELECT_STRONGEST 3 /* the largest |amplitude| (pairs: sum of both) */

/* Fit methods.  LSQ: least squares of the orthogonal (geometric)
 * distances; for a circle the algebraic fit, then the geometric one from
 * it; for an ellipse the direct least-squares conic, then the geometric
 * fit from it.  ALGEBRAIC: the algebraic circle or the direct ellipse only
 * (a line treats it as LSQ).  HUBER and TUKEY: iteratively reweighted
 * geometric fits from the LSQ answer, with the scale 1.4826 * median
 * |residual| re-estimated each round and the usual tuning constants
 * 1.345 (Huber) and 4.685 (Tukey's biweight, which gives weight 0 beyond
 * it).  For both robust methods a point farther than 4.685 scales from the
 * result is rejected; LSQ and ALGEBRAIC reject none. */
#define QXM_FIT_LSQ 0
#define QXM_FIT_HUBER 1
#define QXM_FIT_TUKEY 2
#define QXM_FIT_ALGEBRAIC 3

/* ---- records ------------------------------------------------------------ */

/* A measuring rectangle: the profile runs through the centre along angle,
 * over length pixels, and at each sample averages the points from
 * -halfWidth to +halfWidth across it, one pixel apart (2 floor(halfWidth)
 * + 1 points; halfWidth 0 reads the centre line only).  The profile has
 * floor(length) + 1 samples placed symmetrically about the centre; the
 * distance of a sample is measured from the start point,
 * centre - length / 2 * (cos angle, sin angle). */
typedef struct QxMeasureRect {
    double cx;
    double cy;
    double angle;     /* degrees, direction of the profile */
    double length;    /* above 0 */
    double halfWidth; /* 0 or above */
} QxMeasureRect;

/* An annular arc: the profile runs along the circle of the given radius
 * from startAngle over sweep degrees (negative sweeps run the other way),
 * one pixel of arc length apart, and at each sample averages the points
 * from radius - halfWidth to radius + halfWidth on the ray through it, one
 * pixel apart.  halfWidth must stay below the radius.  Distances are arc
 * lengths from the start. */
typedef struct QxMeasureArc {
    double cx;
    double cy;
    double radius;     /* above 0 */
    double startAngle; /* degrees */
    double sweep;      /* degrees, not 0, at most 360 in size */
    double halfWidth;  /* 0 or above, below radius */
} QxMeasureArc;

typedef struct QxEdgeParams {
    double sigma;     /* of the Gaussian derivative, pixels, above 0 (1 usual) */
    double threshold; /* least |derivative|, grey levels per pixel, 0 or above */
    int32_t polarity; /* QXM_POLARITY_* */
    int32_t select;   /* QXM_SELECT_* */
} QxEdgeParams;

/* One edge found on a profile. */
typedef struct QxEdge1D {
    double x; /* image position of the edge */
    double y;
    double distance;  /* along the profile from its start, pixels */
    double amplitude; /* smoothed derivative there: > 0 rising, < 0 falling */
} QxEdge1D;

/* A pair of consecutive edges of opposite polarity. */
typedef struct QxEdgePair {
    QxEdge1D first; /* the one nearer the profile's start */
    QxEdge1D second;
    double width; /* second.distance - first.distance */
    double cx;    /* halfway between the two edges' positions */
    double cy;
} QxEdgePair;

/* A fitted line through (px, py) along the unit direction (dx, dy); the
 * signed distance of a point (x, y) to it is (y - py) dx - (x - px) dy. */
typedef struct QxLineFit {
    double px; /* a point of the line: the weighted centroid of the points */
    double py;
    double dx; /* unit direction; dx > 0, or dx == 0 and dy == 1 */
    double dy;
    double angle; /* of the direction, degrees in (-90, 90] */
    double rms;   /* RMS orthogonal distance of the kept points */
    int32_t used; /* points kept (not rejected) */
    int32_t reserved;
} QxLineFit;

typedef struct QxCircleFit {
    double cx;
    double cy;
    double radius;
    double rms; /* RMS of |distance to centre| - radius over the kept points */
    int32_t used;
    int32_t reserved;
} QxCircleFit;

/* An ellipse as a rotated box: width is the full axis along angle, height
 * the full axis across it (width >= height), angle in [0, 180). */
typedef struct QxEllipseFit {
    __qx_box2d_ box;
    double rms; /* RMS orthogonal distance to the ellipse of the kept points */
    int32_t used;
    int32_t reserved;
} QxEllipseFit;

/* An edge point a find tool met, with its residual to the fitted
 * geometry and whether the fit kept it. */
typedef struct QxGaugePoint {
    double x;
    double y;
    double residual; /* signed orthogonal distance to the fitted geometry */
    int32_t used;    /* 1 kept, 0 rejected */
    int32_t caliper; /* index of the tooth or spoke that found it */
} QxGaugePoint;

/* The rake of a find-line tool and the spokes of a find-circle tool. */
typedef struct QxCaliperParams {
    int32_t count;       /* teeth or spokes, 2 (line) or 3 (circle) and up, at most 100000 */
    int32_t method;      /* QXM_FIT_* of the final fit */
    double searchLength; /* each tooth's or spoke's length across the expected side, above 0 */
    double halfWidth;    /* each one's half width along the side, 0 or above */
} QxCaliperParams;

typedef struct QxFoundLine {
    QxLineFit line;
    __qx_point_f64_ start; /* the expected segment's ends projected on the fitted line */
    __qx_point_f64_ end;
    int32_t edgeCount; /* teeth that gave an edge */
    int32_t reserved;
} QxFoundLine;

typedef struct QxFoundCircle {
    QxCircleFit circle;
    int32_t edgeCount; /* spokes that gave an edge */
    int32_t reserved;
} QxFoundCircle;

/* One chain of sub-pixel edge points. */
typedef struct QxEdgeChain {
    int32_t count;  /* points, 1 or more */
    int32_t closed; /* 1 when the last point joins the first */
    __qx_point_f_ *points;
} QxEdgeChain;

/* The sub-pixel edges of an image: chains whose points all lie in one
 * block owned by the record. */
typedef struct QxEdgeChains {
    int32_t chainCount;
    int32_t reserved;
    int64_t pointCount;
    QxEdgeChain *chains;
    __qx_point_f_ *points;
} QxEdgeChains;

/* ---- profiles and edges ---------------------------------------------------- */

/* The profile of a measuring rectangle: writes min(n, capacity) sample
 * values (samples outside the image as NaN) and answers n, the number of
 * samples; -1 on failure. */
QX_API int32_t qxmMeasureProfile(const QxImage *image, const QxMeasureRect *rect, double *values,
                                 int32_t capacity) QX_NOEXCEPT;

/* Edges along a measuring rectangle or an annular arc, in profile order,
 * filtered by polarity and selected by params->select. */
QX_API int32_t qxmMeasureEdges(const QxImage *image, const QxMeasureRect *rect,
                               const QxEdgeParams *params, QxEdge1D *edges,
                               int32_t capacity) QX_NOEXCEPT;
QX_API int32_t qxmMeasureEdgesArc(const QxImage *image, const QxMeasureArc *arc,
                                  const QxEdgeParams *params, QxEdge1D *edges,
                                  int32_t capacity) QX_NOEXCEPT;

/* Pairs of edges: every edge reaching the threshold is listed in profile
 * order; a pair is an edge of params->polarity (either, for ALL) followed
 * by the next edge of the opposite polarity; of several edges of the first
 * polarity in a row, the last one opens the pair.  Pairs do not share
 * edges.  params->select picks among the pairs. */
QX_API int32_t qxmMeasurePairs(const QxImage *image, const QxMeasureRect *rect,
                               const QxEdgeParams *params, QxEdgePair *pairs,
                               int32_t capacity) QX_NOEXCEPT;
QX_API int32_t qxmMeasurePairsArc(const QxImage *image, const QxMeasureArc *arc,
                                  const QxEdgeParams *params, QxEdgePair *pairs,
                                  int32_t capacity) QX_NOEXCEPT;

/* Edges of a profile someone else sampled: count values, the sample i at
 * xy[2i], xy[2i+1] (xy may be null: then x is the sample index, y 0).
 * Samples are taken as one pixel apart for the smoothing; distances are
 * the summed lengths between positions.  NaN values are outside samples. */
QX_API int32_t qxmProfileEdges(const double *values, const double *xy, int32_t count,
                               const QxEdgeParams *params, QxEdge1D *edges,
                               int32_t capacity) QX_NOEXCEPT;
/* The same for a path of the cut tool after a shot: its items' positions
 * and value[channel] (channel below the path's channel count). */
QX_API int32_t qxmPathEdges(const QxPath *path, int32_t channel, const QxEdgeParams *params,
                            QxEdge1D *edges, int32_t capacity) QX_NOEXCEPT;

/* ---- fits ------------------------------------------------------------------- */

/* points: count (x, y) pairs.  Answer 1 and fill the record, or 0 with
 * the record zeroed.  A line needs 2 distinct points, a circle 3 points
 * not on one line, an ellipse 5.  count
 * is at most 2^31 - 1; the fits take time linear in it. */
QX_API int32_t qxmFitLine(const __qx_point_f64_ *points, int32_t count, int32_t method,
                          QxLineFit *line) QX_NOEXCEPT;
QX_API int32_t qxmFitCircle(const __qx_point_f64_ *points, int32_t count, int32_t method,
                            QxCircleFit *circle) QX_NOEXCEPT;
QX_API int32_t qxmFitEllipse(const __qx_point_f64_ *points, int32_t count, int32_t method,
                             QxEllipseFit *ellipse) QX_NOEXCEPT;

/* ---- find tools ----------------------------------------------------------------- */

/* Find a line near the expected segment (x1, y1)-(x2, y2): caliper->count
 * teeth evenly spread along it (the first and last at the ends' insides,
 * at (i + 0.5) / count of the way), each a measuring rectangle of
 * searchLength across the segment, pointing 90 degrees from the segment's
 * direction (turned from +x towards +y), taking the edge params->select
 * names (ALL takes the strongest).  The edge points are fitted by
 * caliper->method.  points (capacity entries, may be null) receives the
 * edge points in tooth order.  Answers the number of edge points (0 to
 * count); -1 with QX_ERR_FAILED when fewer than 2 teeth found an edge. */
QX_API int32_t qxmFindLine(const QxImage *image, double x1, double y1, double x2, double y2,
                           const QxCaliperParams *caliper, const QxEdgeParams *params,
                           QxFoundLine *found, QxGaugePoint *points, int32_t capacity) QX_NOEXCEPT;

/* Find a circle near the expected one: caliper->count spokes at equal
 * angles from 0 degrees, each a measuring rectangle of searchLength centred
 * on the expected rim and pointing outwards, so rising means darker inside.
 * The rest as qxmFindLine; -1 with QX_ERR_FAILED under 3 edge points. */
QX_API int32_t qxmFindCircle(const QxImage *image, double cx, double cy, double radius,
                             const QxCaliperParams *caliper, const QxEdgeParams *params,
                             QxFoundCircle *found, QxGaugePoint *points,
                             int32_t capacity) QX_NOEXCEPT;

/* ---- sub-pixel edges of an image ---------------------------------------------------- */

/* Canny-style edges: the image smoothed by a Gaussian of sigma (0 for
 * none), its gradient by central differences, gradient magnitudes (grey
 * levels per pixel) thinned to their maxima across the edge (compared
 * with the two neighbours along the gradient's direction, rounded to a
 * multiple of 45 degrees), hysteresis (pixels at or above high start an
 * edge, pixels at or above low extend it, 8-connected), and each edge
 * pixel moved along that direction to the vertex of the parabola through
 * the three magnitudes.  Edge pixels are linked into chains of
 * 8-neighbours; a chain is closed when its ends are neighbours and it has
 * more than 2 points.  The outermost pixel ring never holds an edge.
 * Answers a new record that qxmDestroyEdgeChains frees, or null on
 * failure (low above high, sigma negative or above 50, an image smaller
 * than 3 x 3). */
QX_API QxEdgeChains *qxmEdgesSubpix(const QxImage *image, double sigma, double low,
                                    double high) QX_NOEXCEPT;
/* Null does nothing. */
QX_API void qxmDestroyEdgeChains(QxEdgeChains *edges) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_METRO_H */

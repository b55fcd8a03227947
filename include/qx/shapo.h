/*
 * shapo.h - shape models: find a part at any angle and scale by the
 * directions of its edges, with its pose to a fraction of a pixel.
 *
 * Contents:
 *   records    QxShapeModelParams, QxShapeMatch, QxShapeModelInfo
 *   models     qxInitShapeModelParams, qxCreateShapeModel,
 *              qxDestroyShapeModel, qxGetShapeModelInfo
 *   search     qxFindShapeModel
 *   drawing    qxGetShapeModelPoints
 *   files      qxSaveShapeModel, qxLoadShapeModel,
 *              qxSaveShapeModelInMemory, qxLoadShapeModelInMemory
 *
 * A model is made once from a gray template: the edge points of the
 * template (Sobel gradient, thinned to the ridge of the gradient magnitude
 * and located to a fraction of a pixel) with their gradient directions, on
 * a pyramid of 2 x 2 means.  A search scores a pose by the mean cosine
 * between the model's directions and the scene's gradient directions under
 * the model points, so a part partly hidden scores by the share of its
 * outline that is seen (30 % hidden: about 0.7), and lighting that changes
 * the contrast but not the directions of the edges does not change the
 * score.  The search runs over every angle, scale and position on the
 * pyramid's top level, follows the candidates down level by level, and
 * refines position, angle and scale by least squares on the edges of the
 * full-resolution scene.
 *
 * Pose: x, y is where the template's centre point c = ((w - 1) / 2,
 * (h - 1) / 2) lands in the scene (pixel centres at integer coordinates,
 * x to the right, y down); angle in degrees, counter-clockwise as seen on
 * the screen with y pointing down (the sense of OpenCV's
 * getRotationMatrix2D); scale isotropic.  A template point p lands on
 *     (x, y) + scale * R(angle) * (p - c),
 *     R(a) = [[cos a, sin a], [-sin a, cos a]].
 * Found angles are given within [angleStart, angleStart + angleExtent],
 * the model's range (a part symmetric under a rotation is found at one of
 * its equivalent angles).
 *
 * Contrast: the gradient magnitude is |Sobel| / 4, so an edge from grey
 * level a to grey level b measures about |b - a| where it is steepest.
 *
 * Polarity:
 *   QX_SHAPE_POLARITY_SAME           a scene edge counts when it runs the
 *                                    same way as the template's (dark to
 *                                    light the same side)
 *   QX_SHAPE_POLARITY_IGNORE_GLOBAL  the whole part may be inverted (a dark
 *                                    part on a light belt is found as a
 *                                    light part on a dark one): the score
 *                                    is |mean cosine|
 *   QX_SHAPE_POLARITY_IGNORE_LOCAL   each edge may be inverted on its own:
 *                                    the score is the mean |cosine|
 *
 * Size limit: a model may cover at most QX_SHAPE_MODEL_MAX_SIZE point
 * poses, the number of full-resolution edge points times the number of
 * angle steps times the number of scale steps; a larger request (a huge
 * range, or a tiny step) is refused with QX_ERR_BAD_SIZE before anything
 * large is allocated.  Templates may be at most QX_SHAPE_MAX_SIDE pixels
 * wide and high.
 *
 * Errors: every function that can fail clears the calling thread's last
 * error on entry and leaves a negative QX_ERR_* code when it fails:
 *   QX_ERR_BAD_ARGUMENT  a null pointer; a template that is not a gray
 *                        image; a template with fewer than
 *                        QX_SHAPE_MIN_POINTS edge points above the minimum
 *                        contrast (an empty or flat template); a NaN,
 *                        infinite or inverted range, a negative step or
 *                        contrast, an unknown polarity, a level count
 *                        outside 0..QX_SHAPE_MAX_LEVELS; min_score outside
 *                        (0, 1], max_overlap outside [0, 1], max_matches
 *                        or capacity below 1
 *   QX_ERR_MISMATCH      a mask that is not a binary or gray image of the
 *                        template's size; a scene that is not gray
 *   QX_ERR_BAD_SIZE      past the size limit; a template wider or higher
 *                        than QX_SHAPE_MAX_SIDE or smaller than 8 x 8; a
 *                        scene smaller than the model at its smallest
 *                        scale or larger than QX_SHAPE_MAX_SCENE_PIXELS; a
 *                        buffer too small for a saved model
 *   QX_ERR_NO_MEMORY     memory ran out
 *   QX_ERR_LOAD_FAILED   a file or block that is not a shape model, was
 *                        cut short or damaged (its checksum or contents
 *                        disagree), or comes from a later format version;
 *                        a file that cannot be opened
 *   QX_ERR_ENCODE_FAILED a file that cannot be written
 * A search that finds nothing is not a failure: it answers 0 with the last
 * error 0.
 *
 * Threads: a model is never changed by a search; any number of threads
 * may search one model at once.  The library keeps no global state.
 *
 * Ownership: qxCreateShapeModel and the loaders hand the caller a model
 * that qxDestroyShapeModel destroys.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_SHAPO_H
#define QX_SHAPO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

#define QX_SHAPE_POLARITY_SAME 0
#define QX_SHAPE_POLARITY_IGNORE_GLOBAL 1
#define QX_SHAPE_POLARITY_IGNORE_LOCAL 2

/* Edge points x angle steps x scale steps a model may cover (2^30). */
#define QX_SHAPE_MODEL_MAX_SIZE ((int64_t)1 << 30)
/* The largest template side, the most pyramid levels, the fewest edge
 * points a template must have at full resolution. */
#define QX_SHAPE_MAX_SIDE 4096
#define QX_SHAPE_MAX_LEVELS 8
#define QX_SHAPE_MIN_POINTS 8
/* The most pixels a scene may have (2^27; a search holds about 20 bytes
 * per scene pixel while it runs). */
#define QX_SHAPE_MAX_SCENE_PIXELS ((int64_t)1 << 27)

/* A shape model; opaque. */
typedef struct QxShapeModel QxShapeModel;

/* How a model is made.  qxInitShapeModelParams fills the defaults: the full
 * circle (angleStart -180, angleExtent 360), scale 1, every value that a 0
 * leaves to the library chosen from the template, same polarity.
 *   numLevels    pyramid levels, 1 (full resolution only) to
 *                QX_SHAPE_MAX_LEVELS; 0: as many as keep the template's top
 *                level at least 12 pixels on its short side with at least
 *                16 edge points
 *   angleStart   first angle, degrees (finite)
 *   angleExtent  width of the angle range, 0 to 360 degrees
 *   angleStep    degrees between searched angles at full resolution, above
 *                0; 0: the angle that moves the farthest edge point by one
 *                pixel
 *   scaleMin, scaleMax  the scale range, 0.1 <= scaleMin <= scaleMax <= 10
 *   scaleStep    scale between searched scales, above 0; 0: the step that
 *                moves the farthest edge point by one pixel
 *   minContrast  the gradient magnitude (see Contrast) an edge point needs,
 *                0 to 255; 0: chosen from the template (a third of the
 *                magnitude that the strongest 5 % of its pixels reach, at
 *                least 8)
 *   polarity     QX_SHAPE_POLARITY_* */
typedef struct QxShapeModelParams {
    int32_t numLevels;
    int32_t polarity;
    double angleStart;
    double angleExtent;
    double angleStep;
    double scaleMin;
    double scaleMax;
    double scaleStep;
    double minContrast;
} QxShapeModelParams;

/* One found instance: its pose (see Pose) and its score, the mean cosine
 * (by the model's polarity rule) over the model's full-resolution points,
 * 0 to 1. */
typedef struct QxShapeMatch {
    double x;
    double y;
    double angle;
    double scale;
    double score;
} QxShapeMatch;

/* What a model holds: the parameters as used (every value the library
 * chose filled in), the template's size, the edge points per level. */
typedef struct QxShapeModelInfo {
    QxShapeModelParams params;
    int32_t templateWidth;
    int32_t templateHeight;
    int32_t numPoints[QX_SHAPE_MAX_LEVELS];
} QxShapeModelInfo;

/* The default parameters (see QxShapeModelParams); nothing for null. */
QX_API void qxInitShapeModelParams(QxShapeModelParams *params) QX_NOEXCEPT;

/* Shape models work on 8-bit gray only: a 16-bit gray image (QIT_GRAY16)
 * as template or scene is refused like any other image that is not
 * QIT_GRAY (QX_ERR_BAD_ARGUMENT for a template, QX_ERR_MISMATCH for a
 * scene).  Bring it to 8 bits first with qxiConvert16To8Window or
 * qxiConvert16To8Range (pixo): edges are found from gradient directions, so
 * the 8-bit picture of the levels that matter loses nothing the search
 * needs. */

/* A model of a gray (QIT_GRAY) template.  mask: null for the whole
 * template, else a QIT_BIN or QIT_GRAY image of the template's size whose
 * non-zero pixels are the template pixels whose edges belong to the model
 * (gradients still read the pixels around them).  params: null for the
 * defaults.  Null on failure (see Errors). */
QX_API QxShapeModel *qxCreateShapeModel(const QxImage *templ, const QxImage *mask,
                                        const QxShapeModelParams *params) QX_NOEXCEPT;

/* Destroys a model; nothing for null. */
QX_API void qxDestroyShapeModel(QxShapeModel *model) QX_NOEXCEPT;

/* Fills *info; 0 (last error QX_ERR_BAD_ARGUMENT) for null pointers. */
QX_API int32_t qxGetShapeModelInfo(const QxShapeModel *model, QxShapeModelInfo *info) QX_NOEXCEPT;

/* Finds up to min(maxMatches, capacity) instances in a gray scene with a
 * score of at least minScore (0 < minScore <= 1), best first.  Instances
 * whose rotated bounding boxes overlap by more than maxOverlap (the share
 * of the smaller box's area, 0 to 1) keep only the better one; instances
 * closer than a pixel and an angle step to a better one are the same
 * instance and are dropped whatever maxOverlap says.  The model's centre
 * lies inside the scene for every instance; edge points that fall outside
 * it count as unseen.  Answers the number of matches written to results,
 * 0 when nothing scores minScore, -1 on failure (see Errors). */
QX_API int32_t qxFindShapeModel(const QxShapeModel *model, const QxImage *scene, double minScore,
                                int32_t maxMatches, double maxOverlap, QxShapeMatch *results,
                                int32_t capacity) QX_NOEXCEPT;

/* The model's full-resolution edge points placed at a pose (only x, y,
 * angle and scale are read), for drawing.  Writes min(count, capacity)
 * points and answers count, the number of points; points may be null when
 * capacity is 0, to ask the count.  -1 on failure (null model or pose, a
 * negative capacity, a null array with a positive capacity, a pose that is
 * not finite). */
QX_API int32_t qxGetShapeModelPoints(const QxShapeModel *model, const QxShapeMatch *pose,
                                     __qx_point_f64_ *points, int32_t capacity) QX_NOEXCEPT;

/* A model as bytes: a versioned little-endian block with a magic, its
 * length and a CRC-32 of its contents.  Writes the block when it fits in
 * capacity bytes and answers its size; buffer may be null with capacity 0
 * to ask the size.  -1 on failure; a buffer too small answers -1 with
 * QX_ERR_BAD_SIZE. */
QX_API int64_t qxSaveShapeModelInMemory(const QxShapeModel *model, void *buffer,
                                        int64_t capacity) QX_NOEXCEPT;

/* Writes the block to a file (replaced if it exists); 1, or 0 on failure. */
QX_API int32_t qxSaveShapeModel(const QxShapeModel *model, const char *path) QX_NOEXCEPT;

/* A model from a block made by qxSaveShapeModelInMemory (size bytes; bytes
 * after the block are ignored) or from a file made by qxSaveShapeModel.
 * Every field is checked: a foreign, cut or damaged block gives null with
 * QX_ERR_LOAD_FAILED. */
QX_API QxShapeModel *qxLoadShapeModelInMemory(const void *data, int64_t size) QX_NOEXCEPT;
QX_API QxShapeModel *qxLoadShapeModel(const char *path) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_SHAPO_H */

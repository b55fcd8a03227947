/*
 * survo.h - contour and image analysis.
 *
 * The analysis functions report failure only through their results (null,
 * 0, -1 or an all-zero record as each function says); they never clear or
 * set the calling thread's last error.  Nothing is kept between calls.  An
 * image, matrix or bank must not be written by two threads at once.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_SURVO_H
#define QX_SURVO_H

#include "colx.h"
#include "qxtypes.h"
#include "tally.h"

QX_BEGIN_DECLS

/* ======================================================================
 * Contours
 *
 *   objects     QxContour, qxCreateContour, qxDestroyContour,
 *               qxContourRecycler, qxCloneContour
 *   finding     qxFindContours, qxChooseContours, qxClearContours,
 *               qxReleaseContours
 *   measures    qxGetContourSize, qxGetContourData, qxGetContourType,
 *               qxGetContourCoder, qxGetContourRect, qxGetContourBoundBox,
 *               qxGetContourFeature, qxGetContourArea,
 *               qxGetContourCircular, qxGetContourCountAt,
 *               qxGetContourDataAt, qxBoxVertex
 *   not built   qxFilterContours, qxApproxContours, qxArrangeContours
 *
 * A contour is an ordered chain of points, in image coordinates, that the
 * outline tracer of kernx.h found in a binary image.  A contour sequence
 * is a sequence (colx.h) created with flags 261 and no recycler whose
 * values are QxContour pointers; whoever holds it owns the contours and
 * releases them with qxClearContours or qxReleaseContours (qxDestroySequence
 * alone frees only the sequence).  Contours are made from the memory pool
 * and destroyed only here.
 * ====================================================================== */

/* The contour record; its field order is fixed. */
typedef struct QxContour {
    int32_t kind;        /* QX_KIND_CONTOUR (261) */
    int32_t type;        /* >= 1 closed outline, 0 open chain, -1 invalid */
    int32_t coder;       /* 0: plain point array (3 and 10 read the same) */
    int32_t reserved;    /* 0; copied by qxCloneContour */
    int32_t arrSize;     /* number of points */
    __qx_point_ *pPtArr; /* arrSize points in chain order, owned */
} QxContour;

/* A new contour of the given type, coder 0, without points; null when the
 * pool fails. */
QX_API QxContour *qxCreateContour(int32_t type) QX_NOEXCEPT;
/* Frees the points and the record; null is ignored.  The record must come
 * from qxCreateContour, qxCloneContour or qxFindContours.  The contours of
 * qxFindContours keep their points in the pool block of their record (one
 * allocation each): their pPtArr is freed with the record, here, and must
 * never be handed to qxFree on its own; a clone has points of its own. */
QX_API void qxDestroyContour(QxContour *contour) QX_NOEXCEPT;
/* The release hook for contour sequences (colx.h QxRecycler): destroys the
 * contour it is given. */
QX_API void qxContourRecycler(void *contour) QX_NOEXCEPT;
/* A copy with the same type, coder, reserved field and points; null for a
 * null source or when the pool fails.  A source whose coder is not 0, 3 or
 * 10 gets a copy without points. */
QX_API QxContour *qxCloneContour(const QxContour *contour) QX_NOEXCEPT;

/* Traces the outlines of a QIT_BIN image (width and height above 2) into a
 * new contour sequence, one contour of type 2 per outline, in tracing
 * order.  method chooses the tracing mode of iqxGetContourChain: 1 -> 0
 * (4-connected pixel chains), 2 -> 5 (4-connected crack outlines), 3 -> 2
 * (8-connected run end points), 10 -> 3 (4-connected run end points), any
 * other value -> 1 (8-connected pixel chains).  retrieval 0x10000 traces
 * all borders, holes included; any other value only the outer ones.  param
 * is the tracer's option set (7: counterclockwise, single pixels and frame
 * objects kept; see kernx.h).  keep > 0 keeps only the keep longest
 * contours (qxChooseContours by perimeter).  Null for a refused image, when
 * nothing was traced, or when memory runs out (nothing is left allocated).
 * The image is only read. */
QX_API QxSequence *qxFindContours(const QxImage *image, int32_t method, int32_t retrieval,
                                  int32_t param, int32_t keep) QX_NOEXCEPT;
/* Keeps the keep largest contours of a contour sequence by area (by 1) or
 * perimeter (by 2), largest first, earlier ones first among equals (any
 * other by keeps the first keep in sequence order), and destroys the
 * others.  Answers the number left: 0 for a null sequence or one whose
 * flags are not 261; the count unchanged for keep <= 0 or keep >= count.
 * Should the sequence have a recycler, the contours it drops go to it
 * instead of being destroyed here. */
QX_API int32_t qxChooseContours(QxSequence *seq, int32_t keep, int32_t by) QX_NOEXCEPT;
/* Destroys every contour of a contour sequence and empties it.  A null
 * sequence or one whose flags are not 261 is left alone; a sequence with a
 * recycler hands its contours to the recycler instead. */
QX_API void qxClearContours(QxSequence *seq) QX_NOEXCEPT;
/* qxClearContours, then destroys the sequence and sets *seq to null. */
QX_API void qxReleaseContours(QxSequence **seq) QX_NOEXCEPT;

/* Getters: arrSize (0 for null), pPtArr (null for null), type and coder
 * (-1 for null). */
QX_API int32_t qxGetContourSize(const QxContour *contour) QX_NOEXCEPT;
QX_API __qx_point_ *qxGetContourData(const QxContour *contour) QX_NOEXCEPT;
QX_API int32_t qxGetContourType(const QxContour *contour) QX_NOEXCEPT;
QX_API int32_t qxGetContourCoder(const QxContour *contour) QX_NOEXCEPT;
/* Inclusive bounding rectangle of the points; all zero for null or no
 * points. */
QX_API __qx_rect qxGetContourRect(const QxContour *contour) QX_NOEXCEPT;
/* Minimum-area box of the points (iqxGetBoundBoxE2: angle in [0, 90),
 * width along it); all zero for null, no points, type -1 or a coder other
 * than 0, 3 and 10. */
QX_API __qx_box2d_ qxGetContourBoundBox(const QxContour *contour) QX_NOEXCEPT;
/* Measures, all 0 for null, no points or type -1:
 *   1   area: the polygon area of the points when type >= 1, else 0
 *   2   perimeter: the polyline length, closed when type >= 1 (a single
 *       point measures 1.0)
 *   4   angle of the minimum-area box, degrees
 *   8   elongation: box height / box width, a width of 1.0 or less taken
 *       as 1.0
 *   16  number of points
 *   32  perimeter for coders 3 and 10, number of points for coder 0
 *   any other feature: 0 */
QX_API double qxGetContourFeature(const QxContour *contour, int32_t feature) QX_NOEXCEPT;
QX_API double qxGetContourArea(const QxContour *contour) QX_NOEXCEPT;
/* Circularity 4 pi area / perimeter^2 of a closed outline, in [0, 1] (1
 * for a perfect circle; pixel chains of round objects give about 0.9); 0
 * for null, no points, type -1 or an open chain. */
QX_API double qxGetContourCircular(const QxContour *contour) QX_NOEXCEPT;
/* A contour has one component: index 0 gives arrSize and pPtArr; any other
 * index, and null, gives 0 and null. */
QX_API int32_t qxGetContourCountAt(const QxContour *contour, int32_t i) QX_NOEXCEPT;
QX_API __qx_point_ *qxGetContourDataAt(const QxContour *contour, int32_t i) QX_NOEXCEPT;
/* Writes the four corners of box into out: (cx - w/2, cy - h/2),
 * (cx + w/2, cy - h/2), (cx + w/2, cy + h/2), (cx - w/2, cy + h/2), turned
 * about the centre by angle (single precision).  Nothing for a null box or
 * out. */
QX_API void qxBoxVertex(const __qx_box2d_ *box, __qx_point_f_ *out) QX_NOEXCEPT;

/* Not implemented: qxFilterContours answers 0; the other two answer their
 * third argument.  None of them touches anything. */
QX_API int32_t qxFilterContours(QxSequence *seq, int32_t feature, double low,
                                double high) QX_NOEXCEPT;
QX_API QxSequence *qxApproxContours(const QxSequence *seq, int32_t method,
                                    QxSequence *dst) QX_NOEXCEPT;
QX_API QxSequence *qxArrangeContours(const QxSequence *seq, int32_t by,
                                     QxSequence *dst) QX_NOEXCEPT;

/* ======================================================================
 * Moment and box measures of binary images
 *
 *   qxCentroid, qxSlope, qxCircular     from the image moments
 *   qxGetBoundBox                       box of all set pixels
 *   qxGetBoundBoxE1                     box of the largest outline
 *   qxFitEllipse                        ellipse of the longest outline
 *
 * The image is a QIT_BIN image; other types give the failure value.  With
 * a non-zero value argument the measure is taken on a private copy whose
 * set pixels all hold value (qxSetPixelEx(copy, 0, value, 1)); the
 * caller's image is unchanged.  qxGetBoundBoxE1 (unless keepBorder) and
 * qxFitEllipse first clear, in the caller's image itself, the objects that
 * touch the image frame (qxRemoveBorder).
 * ====================================================================== */

/* Centroid (m10 / m00, m01 / m00); (-1, -1) for a null or non-binary image
 * or one without set pixels. */
QX_API __qx_point_f_ qxCentroid(const QxImage *image, int32_t value) QX_NOEXCEPT;
/* Orientation of the object from its central second moments, degrees in
 * (-45, 45): -0.5 atan(2 mu11 / (mu02 - mu20)), 0 when mu02 and mu20 are
 * equal (so a diagonal line gives 0 as a horizontal one does); 0 on
 * failure. */
QX_API double qxSlope(const QxImage *image, int32_t value) QX_NOEXCEPT;
/* Roundness: the shorter axis of the ellipse of equal second moments
 * divided by the longer, in [0, 1] (NaN for a single pixel, where both are
 * 0); -1 on failure. */
QX_API double qxCircular(const QxImage *image, int32_t value) QX_NOEXCEPT;
/* Minimum-area box of all set pixels (pixel centres, iqxGetBoundBoxE2);
 * all zero for a refused image, one without set pixels, or when memory
 * runs out. */
QX_API __qx_box2d_ qxGetBoundBox(const QxImage *image, int32_t value) QX_NOEXCEPT;
/* Minimum-area box of the largest outer outline, by area (by 1) or
 * perimeter (by 2); outlines of single pixels do not count.  Unless
 * keepBorder is non-zero the objects touching the frame are first cleared
 * from the image.  All zero for a null or non-binary image or when no
 * outline is found. */
QX_API __qx_box2d_ qxGetBoundBoxE1(QxImage *image, int32_t by, int32_t keepBorder) QX_NOEXCEPT;
/* Clears the frame objects from the image, then fits an ellipse to the
 * longest outer outline (qxApproxEllipse): answers its result, non-zero
 * when an ellipse was fitted, with the error figures written where the
 * pointers are given; 0 when no outline is found or the image is refused. */
QX_API int32_t qxFitEllipse(QxImage *image, __qx_box2d_ *ellipse, double *meanError,
                            double *maxError, double *minError) QX_NOEXCEPT;

/* ======================================================================
 * Label images
 *
 *   qxConvertBinToLabel      two raster passes, 4-connected, labels as merged
 *   qxConvertBinToLabelE2    flood fill, labels 1 .. count
 *   qxConvertBinToLabelE1    flood fill into a list of components
 *   qxConvertBinToLabelE3    not implemented
 *   qxDestroyLabelList, qxPickLabels
 *
 * A label matrix is a QxMatrix of element type 4 (32-bit signed), as high
 * and as wide as the image: element (x, y) is 0 for a background pixel and
 * the positive label of its component otherwise.  The caller destroys it
 * with qxDestroyMatrix.  The image is never changed.  4-connected
 * components join the right, left, upper and lower neighbours; 8-connected
 * ones also the four diagonal neighbours.
 * ====================================================================== */

/* One component of a label list.  The node and its point array belong to
 * the list; qxDestroyLabelList frees them. */
typedef struct QxLabelNode {
    int32_t label;            /* 1 for the first component found */
    int32_t count;            /* number of pixels */
    __qx_point_ *pPtArr;      /* count positions (column, row), in fill order */
    struct QxLabelNode *next; /* null at the end */
} QxLabelNode;

/* Labels the non-zero pixels of a QIT_BIN image in two raster passes with
 * 4-connectivity, then merges the labels that meet until every component
 * holds one label.  Labels are not renumbered: they need not be consecutive
 * and a component keeps the label its merges ended on.  *maxLabel (when
 * given) receives the largest label, 0 on failure.  Null for a null or
 * non-binary image, a width or height of 2 or less, an image without set
 * pixels, or when memory runs out. */
QX_API QxMatrix *qxConvertBinToLabel(const QxImage *image, int32_t *maxLabel) QX_NOEXCEPT;

/* Labels the components of a QIT_BIN image by flood fill, scanning rows
 * from the top and each row from the left: a non-zero pixel not yet
 * labelled starts the next label, and the fill takes in neighbours whose
 * value is exactly 1.  Labels run 1 .. count without gaps; an image without
 * set pixels gives an all-zero matrix and count 0.  *count (when given) is
 * 0 on failure.  Null for a null or non-binary image, a 1 x 1 image, an
 * image without readable pixels, or when memory runs out. */
QX_API QxMatrix *qxConvertBinToLabelE2(const QxImage *image, int32_t eightConnected,
                                       int32_t *count) QX_NOEXCEPT;

/* As qxConvertBinToLabelE2, but answers the first node of a list with one
 * node per component, in label order.  Null (and *count 0) also for an
 * image without set pixels.  The caller releases the list with
 * qxDestroyLabelList. */
QX_API QxLabelNode *qxConvertBinToLabelE1(const QxImage *image, int32_t eightConnected,
                                          int32_t *count) QX_NOEXCEPT;

/* Not implemented: answers null and does nothing. */
QX_API QxMatrix *qxConvertBinToLabelE3(const QxImage *image, int32_t eightConnected,
                                       int32_t *count) QX_NOEXCEPT;

/* Frees every node of the list and its point array.  Null is ignored. */
QX_API void qxDestroyLabelList(QxLabelNode *head) QX_NOEXCEPT;

/* Picks one component out of a label matrix.  Element (col, row) is set to
 * 0 and written to out[0] whatever it held; then a 4-connected flood fill
 * from there takes in every element equal to key, sets it to 0 and writes
 * its position to out, first in first out.  Answers the number of
 * positions written.  The fill stops when out holds size positions (a
 * broken precondition: out must hold the whole component).  A key of 0
 * picks only the start element.  0 for a null matrix or out, a size below
 * 1, a matrix that is not of element type 4, or a start outside it. */
QX_API int32_t qxPickLabels(QxMatrix *labels, int32_t col, int32_t row, int32_t key,
                            __qx_point_ *out, int32_t size) QX_NOEXCEPT;

/* ======================================================================
 * Histograms, profiles, projections and summaries
 *
 *   sums          qxSummary, qxSummaryE1, qxSummaryF64, qxAverage,
 *                 qxVariance, qxProfile, qxCountPixels
 *   pixels        qxFindPolar, qxGetClearness, qxGetLum
 *   per channel   qxHistogram, qxProject, qxProjectE1
 *   into a bank   qxSummaryEx, qxAverageEx, qxVarianceEx, qxCountPixelsEx,
 *                 qxProfileEx, qxHistogramEx, qxProjectEx
 *   binary        qxArea, qxPerimeter, qxDensity, qxGetBoundRect,
 *                 qxRetrievePosArray
 *   not built     qxHoughLine, qxHoughLineEx, qxHoughCircle, qxHoughCircleEx
 *
 * Pixels are read as unsigned bytes.  The functions that take one value
 * per pixel (sums, counts, profile, polar, clearness and the binary
 * measures) read the byte at data.ptr + y * pitch + x.  The per-channel
 * functions (histograms, projections and the bank forms) read channel c of
 * pixel (x, y) at data.ptr + y * pitch + x * channels + c, with channels
 * taken from the image's dataType (bits 3 to 8, plus 1), so colour pixels
 * give blue, green, red (and alpha) in that order.  An image whose pitch
 * and byte size cannot hold its rows is not read and gives the function's
 * zero result.
 *
 * Mask: an optional record of one byte per element (a QxMatrix, or an
 * image or mask cast to it); element (x, y) is the byte at
 * data.ptr + y * pitch + x; non-zero includes the pixel, 0 excludes it, a
 * null mask includes every pixel.  Each function states how the mask must
 * fit: "equal" (same width and height), "cover" (at least as wide and as
 * high) or "overlap" (the common part, from (0, 0), is the work region).
 * A mask that breaks "equal" or "cover" is a broken precondition; the
 * functions then work on the common part and never read outside either.
 *
 * Image types accepted are given by imageType ("codes 1 to 8" means
 * 1 <= imageType <= 8, so QIT_BIN and QIT_GRAY).  Sums and counts are
 * exact 64-bit values inside; a 32-bit result that cannot hold one is
 * noted with the function.
 *
 * Bank forms: given a bank, they empty it first (qrdEmpty; qxProfileEx
 * resets it with qrdReset); given null, they create one.  They append
 * their readings in order and answer the bank, which the caller owns.
 * When memory for a reading runs out they answer null (a bank they created
 * is destroyed).
 * ====================================================================== */

/* QIT_BIN or QIT_GRAY; mask equal.  Sum of the included pixel values,
 * modulo 2^32; 0 for a null image or another type. */
QX_API uint32_t qxSummary(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* QIT_BIN or QIT_GRAY.  Sum over the inclusive rectangle r after each side
 * has been clamped into the image (left and right into 0 .. width - 1, top
 * and bottom into 0 .. height - 1); 0 when left > right or top > bottom.
 * The sum is taken modulo 2^32 and read as a signed 32-bit value. */
QX_API int32_t qxSummaryE1(const QxImage *image, __qx_rect r) QX_NOEXCEPT;
/* As qxSummary, as a double (exact). */
QX_API double qxSummaryF64(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Codes 1 to 8; mask equal.  Mean of the included pixel values (the exact
 * sum divided by the number of included pixels, width * height without a
 * mask); 0 when nothing is included. */
QX_API double qxAverage(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Codes 1 to 8; mask equal.  Standard deviation: the square root of the
 * mean squared deviation from the mean over the included pixels; 0 when
 * nothing is included. */
QX_API double qxVariance(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Codes 8 and below; mask equal.  Writes up to n values: out[0] the sum of
 * the included values, out[1] their mean, out[2] their variance (the mean
 * squared deviation, not its root), and answers how many it wrote.  0 for
 * n < 1, a null out or image, or a type code above 8; 0 also when the mask
 * includes nothing (out[0] then holds the sum, 0). */
QX_API int32_t qxProfile(const QxImage *image, const QxMatrix *mask, double *out,
                         int32_t n) QX_NOEXCEPT;
/* Codes 8 and below; mask cover.  Number of included pixels whose value is
 * non-zero (held at INT32_MAX). */
QX_API int32_t qxCountPixels(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* The largest (findMin 0) or smallest (findMin non-zero) value of the
 * included pixels of a QIT_GRAY image; mask cover.  The search starts from
 * pixel (0, 0) whatever the mask says and visits the pixels column by
 * column; on ties the first one met wins.  pos (when given) receives its
 * column in pos[0] and its row in pos[1].  A QIT_BIN image answers 1
 * (findMin 0) or 0 without reading pixels or writing pos; a null image or
 * any other type answers -1. */
QX_API int32_t qxFindPolar(const QxImage *image, const QxMatrix *mask, int32_t *pos,
                           int32_t findMin) QX_NOEXCEPT;
/* Sharpness of a QIT_GRAY image in [0, 1]: for every pixel but those of the
 * last column and row, trunc(sqrt(dx^2 + dy^2)) of the differences to the
 * right and lower neighbours (root in single precision), summed and
 * divided by width * height * 255 * sqrt(2).  0 for a null image or
 * another type. */
QX_API double qxGetClearness(const QxImage *image) QX_NOEXCEPT;
/* Log-average luminance of a QIT_RGB image: exp of the mean of
 * ln(L + 0.001) with L = 0.299 R + 0.587 G + 0.114 B (each term in single
 * precision, the mean in double).  0 for another type or no pixels. */
QX_API float qxGetLum(const QxImage *image) QX_NOEXCEPT;

/* Any type; mask overlap.  Answers 256 * channels when capacity is at least
 * that, with hist[c * 256 + v] = number of included pixels whose channel c
 * holds v (held at INT32_MAX); else 0 and hist untouched.  0 for a null
 * image or hist. */
QX_API int32_t qxHistogram(const QxImage *image, const QxMatrix *mask, int32_t *hist,
                           int32_t capacity) QX_NOEXCEPT;
/* The form above also takes a QIT_GRAY16 image: it answers 65536 when
 * capacity is at least that, with hist[v] = the number of included pixels
 * of level v (held at INT32_MAX), else 0.
 *
 * Otsu level of a QIT_GRAY16 image (mask overlap as qxHistogram): the level
 * t in 0..65534 that maximises the between-class variance of the classes
 * v <= t and v > t (the first such t; pixels above the level are the bright
 * class, so threshold with v > t).  0 for a flat image; -1 with the last
 * error QX_ERR_BAD_ARGUMENT (null), QX_ERR_BAD_TYPE (another type),
 * QX_ERR_BAD_SIZE (rows outside the block) or QX_ERR_NO_MEMORY. */
QX_API int32_t qxGetOtsuLevel16(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Column (dir 1) or row (dir 2) sums, or both (any other dir).  Answers the
 * number of values written; 0 for a null image or values, or a type code of
 * 0 or less.
 * A QIT_BIN image without mask: dir 1 writes the sum of each column x into
 * values[x], dir 2 the sum of each row y into values[y], at most capacity
 * values; any other dir answers 0.
 * Otherwise (mask overlap) values[0 .. capacity - 1] is cleared, then
 *   dir 1 needs capacity >= channels * width: values[c * width + x] = sum of
 *         channel c over the rows of the region; answers region width *
 *         channels;
 *   dir 2 needs capacity >= channels * height: values[c * height + y] =
 *         sum over the columns of the region; answers region height *
 *         channels;
 *   other dirs need capacity >= width + height: the column sums first (n
 *         values, as dir 1), then the row sums into values + n with
 *         capacity - n (as dir 2); answers the total.  A mask narrower
 *         than a multi-channel image makes n smaller than channels *
 *         width: the column sums are then packed with the region width as
 *         stride (values[c * regionWidth + x]) so the row sums follow them.
 * A missing capacity answers 0.  Sums are held at INT32_MAX. */
QX_API int32_t qxProject(const QxImage *image, const QxMatrix *mask, int32_t dir, int32_t *values,
                         int32_t capacity) QX_NOEXCEPT;
/* As qxProject without the binary shortcut, in doubles, each included value
 * weighted by its 1-based position along the summed direction (row + 1 in a
 * column sum, column + 1 in a row sum).  Divided by the plain projection it
 * gives the mean position of the mass in each column or row. */
QX_API int32_t qxProjectE1(const QxImage *image, const QxMatrix *mask, int32_t dir, double *values,
                           int32_t capacity) QX_NOEXCEPT;

/* Bank forms: one reading per channel, in channel order, over the overlap
 * with the mask; types with a code of 1 or more and at most 4 channels.
 *   qxSummaryEx      decimal sums.  Null image: null.  Type code 0 or less:
 *                    the bank argument as given, untouched.
 *   qxAverageEx      decimal means (0.0 when nothing is included).  Null
 *                    image or type code 0 or less: null.
 *   qxVarianceEx     decimal standard deviations (0.0 when nothing is
 *                    included).  Null image or type code 0 or less: null.
 *   qxCountPixelsEx  integer counts of included non-zero channel values.
 *                    The bank is prepared first; null image: null; type
 *                    code 0 or less: the prepared bank without readings.
 *   qxHistogramEx    any type: the 256 * channels counts of qxHistogram as
 *                    large readings; the bank is prepared first; a null
 *                    image or more than 4 channels gives it without
 *                    readings.
 * More than 4 channels is a broken precondition for the first four; they
 * then answer as for an unusable type. */
QX_API QxReadingBank *qxSummaryEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) QX_NOEXCEPT;
QX_API QxReadingBank *qxAverageEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) QX_NOEXCEPT;
QX_API QxReadingBank *qxVarianceEx(const QxImage *image, const QxMatrix *mask,
                                   QxReadingBank *bank) QX_NOEXCEPT;
QX_API QxReadingBank *qxCountPixelsEx(const QxImage *image, const QxMatrix *mask,
                                      QxReadingBank *bank) QX_NOEXCEPT;
QX_API QxReadingBank *qxHistogramEx(const QxImage *image, const QxMatrix *mask,
                                    QxReadingBank *bank) QX_NOEXCEPT;
/* Codes 8 and below; mask equal.  The bank is reset (qrdReset) first, then
 * the sum, the mean and the variance of qxProfile are appended as decimal
 * readings.  Null for a null image or a type code above 8, and after the
 * sum when the mask includes nothing. */
QX_API QxReadingBank *qxProfileEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) QX_NOEXCEPT;
/* Codes 1 or more, at most 3 channels.  Runs qxProject into a buffer of
 * n * channels values, n = width for dir 1 and every dir other than 0 and
 * 2, height for dir 2, width + height for dir 0, and appends every value it
 * produced as an integer reading.  Null image: null; type code 0 or less
 * (or more than 3 channels, a broken precondition): the bank argument as
 * given, untouched. */
QX_API QxReadingBank *qxProjectEx(const QxImage *image, const QxMatrix *mask, int32_t dir,
                                  QxReadingBank *bank) QX_NOEXCEPT;

/* Binary measures: QIT_BIN only (0 or an all-zero result for other types
 * and for a null image); mask overlap.  A set pixel is a non-zero one. */

/* With a mask, the number of set pixels where the mask is non-zero;
 * without, the sum of all pixel values (the number of set pixels).  Held at
 * INT32_MAX. */
QX_API int32_t qxArea(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Number of included set pixels that are not interior.  A pixel is
 * interior when it is off the image's outer frame and all eight neighbours
 * are set; pixels on the frame always count. */
QX_API int32_t qxPerimeter(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Set pixels divided by included pixels within a part of the region (w, h
 * the overlap size, hw = w / 2, hh = h / 2, bounds inclusive):
 *   1 top half      rows 0 .. hh         2 right half   columns hw .. w-1
 *   4 bottom half   rows hh .. h-1       8 left half    columns 0 .. hw
 *   3, 6, 9, 12     the quarters those bits combine; any other part the
 *                   whole region.
 * 0 when either count is 0. */
QX_API double qxDensity(const QxImage *image, const QxMatrix *mask, int32_t part) QX_NOEXCEPT;
/* Inclusive bounding rectangle of the included pixels equal to 1; all zero
 * when there are none. */
QX_API __qx_rect qxGetBoundRect(const QxImage *image, const QxMatrix *mask) QX_NOEXCEPT;
/* Writes the positions (x column, y row) of the set pixels in row order,
 * at most capacity of them, and answers how many it wrote.  With a null out
 * or a capacity of 0 or less, answers the number of set pixels. */
QX_API int32_t qxRetrievePosArray(const QxImage *image, __qx_point_ *out,
                                  int32_t capacity) QX_NOEXCEPT;

/* Not implemented: they do nothing and answer 0 (null). */
QX_API int32_t qxHoughLine(const QxImage *image, const QxMatrix *mask, void *result,
                           int32_t capacity) QX_NOEXCEPT;
QX_API QxReadingBank *qxHoughLineEx(const QxImage *image, const QxMatrix *mask,
                                    QxReadingBank *bank) QX_NOEXCEPT;
QX_API int32_t qxHoughCircle(const QxImage *image, const QxMatrix *mask, void *result,
                             int32_t capacity) QX_NOEXCEPT;
QX_API QxReadingBank *qxHoughCircleEx(const QxImage *image, const QxMatrix *mask,
                                      QxReadingBank *bank) QX_NOEXCEPT;

/* ====================================================================== */

QX_END_DECLS

#endif /* QX_SURVO_H */

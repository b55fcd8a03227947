/*
 * morfo.h - thresholds, morphology and region clean-up: what a binary image
 * needs between a gray picture and blob labelling.
 *
 * Contents:
 *   thresholds    qmfThreshold, qmfThresholdLevel, qmfAdaptiveThreshold
 *   elements      QxElement, qmfCreateElement, qmfCreateElementEx,
 *                 qmfCreateElementFromImage, qmfDestroyElement
 *   morphology    qmfMorphology, qmfErode, qmfDilate
 *   regions       qmfFillHoles, qmfRemoveSmall, qmfKeepLargest, qmfThin
 *   distances     qmfDistanceTransform, qmfSplitTouching
 *
 * Images.  Gray images are QIT_GRAY; binary images are QIT_BIN with the
 * values 0 and 1 (the region functions take any non-zero byte as set and
 * always write 0 and 1).  Rows are reached through the pitch, so padded,
 * unpadded and view images all work and row padding is never read or
 * written.
 *
 * 16-bit gray (QIT_GRAY16, 0..65535) is taken by the thresholds
 * (qmfThreshold, qmfThresholdLevel, qmfAdaptiveThreshold: binary results as
 * for 8-bit gray, levels in 0..65535) and by the morphology (qmfMorphology,
 * qmfErode, qmfDilate: 16-bit results); its rows must start on even
 * addresses (else QX_ERR_BAD_SIZE).  The region and distance functions and
 * qmfCreateElementFromImage refuse it with QX_ERR_BAD_TYPE.
 *
 * Destinations.  Every function that makes an image takes a dst: a null
 * dst gives a new image that the caller owns (qxDestroyImage); an owning
 * dst is retyped and resized to the result (its old pixels are given
 * back); a view dst (bVirtual) is written only when it already has the
 * result's type and size.  dst may be src, or share pixels with it: the
 * result is then computed aside and copied in, so in-place calls work.
 * The function returns the image written, or null on failure.
 *
 * Errors.  Every failure returns null (or -1 where a number is answered)
 * and sets the calling thread's last error (qxGetLastError):
 *   QX_ERR_BAD_ARGUMENT  null image or element, unknown code, NaN level,
 *                        a view dst of the wrong type or size
 *   QX_ERR_BAD_TYPE      an image of a type the function does not take
 *   QX_ERR_BAD_SIZE      even or non-positive block or element sizes,
 *                        anchors outside the element, pixels that do not
 *                        fit their block, sizes whose bytes overflow
 *   QX_ERR_NO_MEMORY     the memory pool ran out
 * Nothing is allocated or written when a call fails, and no call ever
 * reads or writes outside an image's rows.
 *
 * Threads.  The library keeps no state between calls; any thread may call
 * any function.  One image or element must not be written by two threads
 * at once.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_MORFO_H
#define QX_MORFO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* ==== thresholds ==========================================================
 *
 * Comparisons: which gray values v become 1.  The level itself falls on the
 * side the name says: QMF_ABOVE sets v > level, QMF_AT_OR_ABOVE v >= level.
 * Levels are real numbers (a level of 99.5 splits 99 from 100). */
#define QMF_ABOVE 0       /* v >  level                    */
#define QMF_AT_OR_ABOVE 1 /* v >= level                    */
#define QMF_BELOW 2       /* v <  level                    */
#define QMF_AT_OR_BELOW 3 /* v <= level                    */
#define QMF_BETWEEN 4     /* level <= v <= level2          */

/* A binary image of a QIT_GRAY or QIT_GRAY16 src: 1 where the comparison
 * holds, else 0.
 * level2 is read only by QMF_BETWEEN (an empty range, level2 < level, gives
 * an image of zeros).  A NaN level is refused. */
QX_API QxImage *qmfThreshold(const QxImage *src, QxImage *dst, int32_t compare, double level,
                             double level2) QX_NOEXCEPT;

/* Levels computed from the histogram of a QIT_GRAY or QIT_GRAY16 image. */
#define QMF_LEVEL_OTSU 0     /* largest between-class variance */
#define QMF_LEVEL_TRIANGLE 1 /* farthest from the line from the peak to the far end */

/* The level (0..255) that splits src into a dark and a bright class; the
 * level belongs to the dark class, so qmfThreshold(src, dst, QMF_ABOVE,
 * level, 0) gives the bright class as 1.  These are the levels OpenCV's
 * threshold() computes with THRESH_OTSU and THRESH_TRIANGLE.  A flat image
 * answers 0 (Otsu) or its level less one, clamped to 0 (triangle).  A
 * QIT_GRAY16 image is read by the same rules over its 65 536 levels and
 * answers a level in 0..65535 (Otsu: OpenCV's THRESH_OTSU on CV_16U;
 * OpenCV has no triangle level for it).  -1 on failure. */
QX_API int32_t qmfThresholdLevel(const QxImage *src, int32_t method) QX_NOEXCEPT;

/* Local means for the adaptive threshold. */
#define QMF_ADAPTIVE_MEAN 0     /* mean of the block                         */
#define QMF_ADAPTIVE_GAUSSIAN 1 /* Gaussian-weighted mean, sigma from the block */

/* A binary image of a QIT_GRAY or QIT_GRAY16 src compared with its local
 * mean m over a
 * blockSize x blockSize block centred on each pixel, less offset:
 *   QMF_ABOVE  1 where v > m - offset  (v - m > -ceil(offset))
 *   QMF_BELOW  1 where v <= m - offset (v - m <= -floor(offset))
 * m is rounded to an integer as OpenCV's boxFilter and GaussianBlur round
 * it (the Gaussian weights are those of GaussianBlur with sigma 0: sigma
 * 0.3 ((blockSize - 1) / 2 - 1) + 0.8, in fixed point), and pixels outside
 * the image repeat the nearest border pixel, so the result equals OpenCV's
 * adaptiveThreshold with THRESH_BINARY or THRESH_BINARY_INV.  blockSize is
 * odd and at least 3; offset is finite.  For a QIT_GRAY16 src (which
 * OpenCV's adaptiveThreshold does not take) m is the mean of the same
 * block on 16-bit levels: the box mean rounded to nearest, as OpenCV's
 * boxFilter on CV_16U, and the Gaussian mean worked out in single
 * precision, within one level of OpenCV's GaussianBlur on CV_16U. */
QX_API QxImage *qmfAdaptiveThreshold(const QxImage *src, QxImage *dst, int32_t method,
                                     int32_t blockSize, double offset, int32_t compare) QX_NOEXCEPT;

/* ==== structuring elements ================================================ */

#define QMF_RECT 0    /* every cell set                                   */
#define QMF_CROSS 1   /* the anchor's row and column                      */
#define QMF_ELLIPSE 2 /* the ellipse inscribed in the box                 */
#define QMF_CUSTOM 3  /* made from an image                               */

/* A structuring element: width x height cells, row by row, 1 for the cells
 * that take part and 0 for the others.  The anchor is the cell laid over
 * the pixel being computed.  The record belongs to the library that made
 * it: read it, never change or free it by hand. */
typedef struct QxElement {
    int32_t shape;   /* QMF_RECT, QMF_CROSS, QMF_ELLIPSE or QMF_CUSTOM */
    int32_t width;   /* columns */
    int32_t height;  /* rows */
    int32_t anchorX; /* column of the anchor cell */
    int32_t anchorY; /* row of the anchor cell */
    int32_t count;   /* cells set */
    uint8_t *cells;  /* width * height bytes, 0 or 1 */
} QxElement;

/* A rectangle, cross or ellipse of width x height cells (each 1 to 32767,
 * at most 2^24 cells) anchored at its centre (width / 2, height / 2): the
 * cells OpenCV's getStructuringElement sets.  Null on failure. */
QX_API QxElement *qmfCreateElement(int32_t shape, int32_t width, int32_t height) QX_NOEXCEPT;
/* The same with the anchor given; anchorX or anchorY -1 means the centre.
 * A cross runs through its anchor. */
QX_API QxElement *qmfCreateElementEx(int32_t shape, int32_t width, int32_t height, int32_t anchorX,
                                     int32_t anchorY) QX_NOEXCEPT;
/* An element of the non-zero pixels of a QIT_BIN or QIT_GRAY image, with the
 * anchor at (anchorX, anchorY) (-1: the centre).  The anchor may be a cell
 * that is not set; an element without any set cell is refused. */
QX_API QxElement *qmfCreateElementFromImage(const QxImage *image, int32_t anchorX,
                                            int32_t anchorY) QX_NOEXCEPT;
QX_API void qmfDestroyElement(QxElement *element) QX_NOEXCEPT;

/* ==== morphology ==========================================================
 *
 * Erosion: each pixel becomes the smallest value under the set cells of
 * the element laid with its anchor on the pixel; dilation the largest (the
 * element is not reflected: both are OpenCV's erode and dilate).  Pixels
 * outside the image never take part, so the result equals OpenCV's with
 * the default border (for 16-bit gray too, on CV_16U).  Where no set cell
 * falls inside the image (a custom element whose anchor is off its set
 * cells, near a border) erosion gives the largest value (1 in a binary
 * image, 255 in a gray one, 65535 in a 16-bit one) and dilation 0.
 *
 * Rectangles cost a constant few operations per pixel whatever their size
 * (rows and columns are done apart; columns by van Herk / Gil-Werman);
 * other shapes cost about one operation per element row per pixel. */
#define QMF_ERODE 0
#define QMF_DILATE 1
#define QMF_OPEN 2     /* dilate(erode(src))                 */
#define QMF_CLOSE 3    /* erode(dilate(src))                 */
#define QMF_GRADIENT 4 /* dilate(src) - erode(src)           */
#define QMF_TOPHAT 5   /* src - open(src)                    */
#define QMF_BLACKHAT 6 /* close(src) - src                   */

/* op applied to a QIT_BIN, QIT_GRAY or QIT_GRAY16 src; the result has
 * src's type (differences held at 0).  A
 * null element is the 3 x 3 rectangle.  Elements larger than the image are
 * fine. */
QX_API QxImage *qmfMorphology(const QxImage *src, QxImage *dst, const QxElement *element,
                              int32_t op) QX_NOEXCEPT;
QX_API QxImage *qmfErode(const QxImage *src, QxImage *dst, const QxElement *element) QX_NOEXCEPT;
QX_API QxImage *qmfDilate(const QxImage *src, QxImage *dst, const QxElement *element) QX_NOEXCEPT;

/* ==== region clean-up =====================================================
 *
 * Inputs are QIT_BIN images (any non-zero byte is set); results are QIT_BIN
 * images of 0 and 1.  connectivity is that of the objects, 4 or 8. */

/* Sets the holes: background regions that do not reach the image border.
 * Background regions are taken with the other connectivity (4 for 8-
 * connected objects), so a hole closed by a diagonal step of an 8-connected
 * outline is filled. */
QX_API QxImage *qmfFillHoles(const QxImage *src, QxImage *dst, int32_t connectivity) QX_NOEXCEPT;
/* Clears the objects of fewer than minArea pixels (minArea 0 or 1 keeps
 * everything; a negative one is refused). */
QX_API QxImage *qmfRemoveSmall(const QxImage *src, QxImage *dst, int64_t minArea,
                               int32_t connectivity) QX_NOEXCEPT;
/* Keeps the count largest objects (count >= 0); among objects of equal
 * area the first in raster order wins. */
QX_API QxImage *qmfKeepLargest(const QxImage *src, QxImage *dst, int32_t count,
                               int32_t connectivity) QX_NOEXCEPT;
/* Zhang-Suen thinning to a skeleton one pixel wide, run until nothing
 * changes; pixels of the first and last row and column are never removed.
 * Equals OpenCV contrib's ximgproc::thinning with THINNING_ZHANGSUEN. */
QX_API QxImage *qmfThin(const QxImage *src, QxImage *dst) QX_NOEXCEPT;

/* ==== distances ============================================================ */

/* The exact Euclidean distance of every set pixel of a QIT_BIN src to the
 * nearest pixel that is 0 (0 at those): a QX_32FC1 matrix of src's size,
 * each value the float square root of an exact integer squared distance
 * (Felzenszwalb and Huttenlocher's lower envelope of parabolas), equal to
 * OpenCV's distanceTransform with DIST_L2 and DIST_MASK_PRECISE.  Pixels
 * outside the image are not background.  An image without any 0 pixel
 * gives +infinity everywhere.  dst: null for a new matrix (the caller
 * destroys it with qxDestroyMatrix), or an owning matrix, which is
 * reshaped. */
QX_API QxMatrix *qmfDistanceTransform(const QxImage *src, QxMatrix *dst) QX_NOEXCEPT;

/* Splits touching round objects of a QIT_BIN image by a line of 0 pixels
 * (8-connected objects on either side never touch).  A heuristic: seeds
 * are the peaks of the distance transform (pixels at least as far from the
 * background as every pixel within minRadius of them), peaks closer than
 * minRadius joined into one seed; the seeds then grow down the distance
 * transform, farthest pixels first (a marker watershed).  Where two grown
 * parts meet, they stay one object when the distance there is within
 * minRadius / 2 of the lower of their two peaks (a ragged outline or a
 * bump, not a neck), and are divided by 0 pixels otherwise.  So objects of
 * about minRadius pixels in radius or more, joined by a neck narrower than
 * themselves, come apart; an object without a seed of its own is kept
 * whole.  minRadius is at least 1. */
QX_API QxImage *qmfSplitTouching(const QxImage *src, QxImage *dst, double minRadius) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_MORFO_H */

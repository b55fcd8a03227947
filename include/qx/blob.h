/*
 * blob.h - blob analysis: connected groups of set pixels in a binary image.
 *
 * Contents:
 *   records       QxBlob, QxBlobRawData, QxBlobClusterData, BLOB_* encoders
 *   life cycle    qxCreateBlob, qxCreateBlobEx, qxDestroyBlob, qxbClear, qxbClone,
 *                 qxbReleaseBlobList, qxReleaseBlobList
 *   accessors     qxbIsEmpty, qxbIsNormal, qxbGetEncoder, qxbSetTag, qxbGetTag,
 *                 qxbGetOffset, qxbGetWidth, qxbGetHeight
 *   raw blobs     qxTransToRawBlob, qxTransToRawList, qxTransToRawBlobE1
 *   cluster blobs qxTransToClusterBlob, qxTransToClusterList, qxTransToClusterBlobE1,
 *                 qxbGetClusterData, qxbGetClusterSize
 *   contour blobs qxTransToContourBlob, qxTransToContourList, qxTransToContourListE1,
 *                 qxTransToContourBlobE1, qxbGetEdges
 *   features      qxbGetArea, qxbGetCentroid, qxbGetBoundBox, qxbGetRect, qxbGetCircular,
 *                 qxbGetPerimeter, qxbGetSlope, qxbGetDensity
 *   gray measures qxbGetSummaryF64, qxbGetSummary, qxbGetAverage, qxbGetVariance,
 *                 qxbGetStrength
 *   pairs, tests  qxbDistance, qxbHitTest, qxbMerge, qxbMergeTree
 *   back to pixels qxTransformToImage, qxTransformToMask
 *
 * A blob is one record with the box of its pixels in the source image and a
 * data record that holds the pixels in one of three forms: a raw blob keeps
 * its own QIT_BIN image of exactly its box, a cluster blob the list of its
 * pixel positions, a contour blob a traced outline (QxContour).  The blob
 * owns its data record and everything in it.
 *
 * Labelling: a binary image is split into components by a breadth-first
 * fill.  Components are numbered in the raster order of their first pixel
 * (topmost row first, leftmost pixel in it).  Any non-zero pixel can start
 * a component, but a neighbour joins it only when its value is exactly 1;
 * binary images hold 0 and 1, so this is plain 4- or 8-connectivity for them.
 * The neighbours of (x, y) are visited in the order (x+1, y), (x-1, y),
 * (x, y-1), (x, y+1), then for 8-connectivity (x-1, y+1), (x-1, y-1),
 * (x+1, y-1), (x+1, y+1); cluster points come out in that breadth-first order.
 * The pass takes time linear in the number of pixels.
 *
 * Blob lists are sequences (colx.h) whose item values are blob handles.  The
 * list owns nothing by itself: qxReleaseBlobList destroys the blobs and the
 * sequence.  A caller that takes a blob out of a list becomes its owner.
 *
 * Coordinates: x is the column, y the row.  The rect of a data record is
 * inclusive (right = last column); qxbGetRect answers right and bottom one
 * past the last column and row.
 *
 * Errors: this library never sets or clears the calling thread's last error
 * (it is kept as the caller left it across every call here); failures show
 * as a null handle, 0, a default record or an unchanged destination.
 * Threads: no state is shared between calls; one blob or list must not be
 * used by two threads at once.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_BLOB_H
#define QX_BLOB_H

#include "colx.h"
#include "qxtypes.h"
#include "survo.h"
#include "veil.h"

QX_BEGIN_DECLS

/* ---- records ------------------------------------------------------------ */

#define BLOB_NONE (-1)
#define BLOB_RAW 0
#define BLOB_CONTOUR 2
#define BLOB_CLUSTER 3

typedef struct QxBlob {
    int32_t objKind;     /* 4 */
    int32_t tag;         /* free for the application; 0 on creation */
    int32_t encoder;     /* BLOB_* : which data record pDataHandler holds */
    __qx_point_ leftTop; /* top-left pixel of the box in the image */
    int32_t width;       /* box width in pixels */
    int32_t height;      /* box height in pixels */
    void *pDataHandler;  /* QxBlobRawData, QxContour or QxBlobClusterData; owned */
} QxBlob;

/* Data of a raw blob: its box (inclusive) and a QIT_BIN image of exactly
 * width x height pixels, 1 where the blob has a pixel.  Pixel (i, j) of the
 * image stands for image pixel (leftTop.x + i, leftTop.y + j).  The image
 * record lives inside this record (it is not a pointer); its padded pixel
 * block comes from the matrix heap and belongs to the blob. */
typedef struct QxBlobRawData {
    __qx_rect rect;
    QxImage image;
} QxBlobRawData;

/* Data of a cluster blob: the inclusive box of its points, their number
 * (at least 1) and the points in image coordinates. */
typedef struct QxBlobClusterData {
    __qx_rect rect;
    int32_t count;
    __qx_point_ *pts;
} QxBlobClusterData;

/* ---- life cycle and accessors --------------------------------------------- */

/* New empty blob (encoder BLOB_NONE, box 0), or null. */
QX_API QxBlob *qxCreateBlob(void) QX_NOEXCEPT;
/* New blob filled from image: kind 0 as qxTransToRawBlob, kind 3 as
 * qxTransToClusterBlob; any other kind or a null image gives an empty blob.
 * Null when the cluster conversion refuses the image (not QIT_BIN). */
QX_API QxBlob *qxCreateBlobEx(const QxImage *image, int32_t kind) QX_NOEXCEPT;
/* Clears and frees the blob; null is ignored. */
QX_API void qxDestroyBlob(QxBlob *blob) QX_NOEXCEPT;
/* Releases the data record; encoder BLOB_NONE, box 0; tag kept.  A blob
 * whose encoder is not one of BLOB_* is returned unchanged. */
QX_API QxBlob *qxbClear(QxBlob *blob) QX_NOEXCEPT;
/* Deep copy of src into dst (cleared first) or into a new blob when dst is
 * null.  src and dst must differ (the same blob is given back unchanged).
 * Null when no blob could be made or the data record could not be copied. */
QX_API QxBlob *qxbClone(const QxBlob *src, QxBlob *dst) QX_NOEXCEPT;
/* 1 when the blob holds no data record (also for null), else 0. */
QX_API int32_t qxbIsEmpty(const QxBlob *blob) QX_NOEXCEPT;
/* 1 for a non-null blob whose encoder is not BLOB_NONE. */
QX_API int32_t qxbIsNormal(const QxBlob *blob) QX_NOEXCEPT;
/* encoder; -1 for null. */
QX_API int32_t qxbGetEncoder(const QxBlob *blob) QX_NOEXCEPT;
QX_API QxBlob *qxbSetTag(QxBlob *blob, int32_t tag) QX_NOEXCEPT;
/* tag; -1 for null. */
QX_API int32_t qxbGetTag(const QxBlob *blob) QX_NOEXCEPT;
/* leftTop; (-1, -1) for null. */
QX_API __qx_point_ qxbGetOffset(const QxBlob *blob) QX_NOEXCEPT;
/* width / height; -1 for null. */
QX_API int32_t qxbGetWidth(const QxBlob *blob) QX_NOEXCEPT;
QX_API int32_t qxbGetHeight(const QxBlob *blob) QX_NOEXCEPT;
/* Destroys every blob of the list and empties it; the sequence stays.  A
 * list with a recycler hands its blobs to the recycler instead. */
QX_API void qxbReleaseBlobList(QxSequence *list) QX_NOEXCEPT;
/* Destroys every blob of *list and the sequence, and sets *list to null. */
QX_API void qxReleaseBlobList(QxSequence **list) QX_NOEXCEPT;

/* ---- raw blobs ------------------------------------------------------------ */

/* Every non-zero pixel of a QIT_BIN image as one raw blob, values as they
 * are, in dst (cleared first) or a new blob.  A null image, another type or
 * an image without set pixels gives dst back untouched (null when none);
 * null when memory runs out (dst then keeps its old data). */
QX_API QxBlob *qxTransToRawBlob(const QxImage *image, QxBlob *dst) QX_NOEXCEPT;
/* New sequence of raw blobs, one per component of at least minArea pixels,
 * in label order.  Null for a null or non-QIT_BIN image, a 1 x 1 image, an
 * image without components, or when memory runs out (nothing is left
 * allocated then).  An empty sequence when every component is too small. */
QX_API QxSequence *qxTransToRawList(const QxImage *image, int32_t eightConnected,
                                    uint32_t minArea) QX_NOEXCEPT;
/* 4-connected components of at least 4 pixels, passed through the
 * record-holder selection into out.  The blobs are read in label order;
 * the first is put at the front of out, every later blob larger than all
 * before it too, and when out already holds maxCount (at least 1) blobs or
 * more, the one at its back is first removed and destroyed (blobs that were
 * in out before count).  Every other blob is destroyed.  So out starts with
 * the largest blob, followed by the earlier record holders in decreasing
 * area.  Answers the number of blobs out then holds; 0 for a null out. */
QX_API int32_t qxTransToRawBlobE1(const QxImage *image, int32_t maxCount,
                                  QxSequence *out) QX_NOEXCEPT;

/* ---- cluster blobs -------------------------------------------------------- */

/* Every non-zero pixel of a QIT_BIN image, in raster order, as one cluster
 * blob in dst (cleared first) or a new blob.  Null for a null or non-QIT_BIN
 * image and when memory runs out (dst untouched then); dst back untouched
 * when no pixel is set.  Images of any size are served (the points are
 * 32-bit). */
QX_API QxBlob *qxTransToClusterBlob(const QxImage *image, QxBlob *dst) QX_NOEXCEPT;
/* New sequence of cluster blobs, one per component of at least 2 pixels,
 * points in breadth-first order from the component's seed.  With level 0 or
 * below every pixel may seed (null when no blob results); with level above
 * 0 only pixels whose column and row are multiples of 2^min(level, 10) seed,
 * components without such a pixel are skipped, null when there is no seed
 * and an empty sequence when seeds gave no blob. */
QX_API QxSequence *qxTransToClusterList(const QxImage *image, int32_t eightConnected,
                                        int32_t level) QX_NOEXCEPT;
/* qxTransToClusterList(image, 0, 2) through the record-holder selection
 * (see qxTransToRawBlobE1). */
QX_API int32_t qxTransToClusterBlobE1(const QxImage *image, int32_t maxCount,
                                      QxSequence *out) QX_NOEXCEPT;
/* The points of a filled cluster blob (owned by the blob) and, through count
 * when given, their number; null and count untouched for any other blob. */
QX_API __qx_point_ *qxbGetClusterData(const QxBlob *blob, int32_t *count) QX_NOEXCEPT;
/* Number of points of a filled cluster blob, else 0. */
QX_API int32_t qxbGetClusterSize(const QxBlob *blob) QX_NOEXCEPT;

/* ---- contour blobs -------------------------------------------------------- */

/* A contour blob when qxFindContours(image, method, 65536, 7, 0) finds
 * exactly one contour, else null (nothing found is kept).  The third
 * argument is not read. */
QX_API QxBlob *qxTransToContourBlob(const QxImage *image, int32_t method,
                                    void *reserved) QX_NOEXCEPT;
/* New sequence of contour blobs, one per contour of
 * qxFindContours(image, method, flags, mode, 0), in the order found; empty
 * when none is found; null for a null or non-QIT_BIN image. */
QX_API QxSequence *qxTransToContourList(const QxImage *image, int32_t method, int32_t flags,
                                        int32_t mode) QX_NOEXCEPT;
/* As qxTransToContourList with mode 7, keeping the maxCount contours of
 * largest area, largest first (order among equal areas not fixed); null
 * when none is found. */
QX_API QxSequence *qxTransToContourListE1(const QxImage *image, int32_t method, int32_t flags,
                                          int32_t maxCount) QX_NOEXCEPT;
/* qxTransToContourList(image, method, flags, 7) through the record-holder
 * selection (see qxTransToRawBlobE1). */
QX_API int32_t qxTransToContourBlobE1(const QxImage *image, int32_t maxCount, int32_t method,
                                      int32_t flags, QxSequence *out) QX_NOEXCEPT;
/* Edge points of a contour blob: with a buffer and capacity above 0, copies
 * min(n, capacity) points and answers that number; otherwise answers n.
 * 0 for any blob that is not a filled contour blob. */
QX_API int32_t qxbGetEdges(const QxBlob *blob, __qx_point_ *buffer, int32_t capacity) QX_NOEXCEPT;

/* ---- features --------------------------------------------------------------
 * Each measure answers its default for a null blob or one without data: 0
 * for area, perimeter, density, circularity, gray measures and hit test;
 * (0, 0) for the centroid; (0, 0, 0, 0) for the rectangle; five -1.0 for
 * the bound box; -1.0 for the slope of an empty blob and 0.0 for null.
 */

/* Pixel count (raw), contour area truncated (contour), point count (cluster). */
QX_API uint32_t qxbGetArea(const QxBlob *blob) QX_NOEXCEPT;
/* Image coordinates: moment centroid (raw), centre of the minimum-area box
 * (contour and cluster).  Only for raw blobs is this the mean pixel position
 * (m10 / m00, m01 / m00); for the other kinds it is the box centre, which
 * differs from the mean for any shape that is not symmetric. */
QX_API __qx_point_f_ qxbGetCentroid(const QxBlob *blob) QX_NOEXCEPT;
/* Minimum-area rotated box in image coordinates. */
QX_API __qx_box2d_ qxbGetBoundBox(const QxBlob *blob) QX_NOEXCEPT;
/* (leftTop.x, leftTop.y, leftTop.x + width, leftTop.y + height): right and
 * bottom one past the last column and row. */
QX_API __qx_rect qxbGetRect(const QxBlob *blob) QX_NOEXCEPT;
/* Shorter moment axis over the longer (raw), the contour's circularity
 * (contour), 0.0 (cluster).  For raw blobs this is not the 4 pi A / P^2
 * roundness: it is sqrt(l2 / l1), l1 >= l2 the eigenvalues of the central
 * second moments (1 for a disc or a square, NaN for a single pixel); contour
 * blobs give 4 pi A / P^2 of their outline (qxGetContourCircular). */
QX_API double qxbGetCircular(const QxBlob *blob) QX_NOEXCEPT;
/* Number of set pixels of the blob's image that are not interior: the
 * boundary pixels, those with at least one of their 8 neighbours unset
 * (qxPerimeter).  A count of pixels, not a length: an outline's length is
 * qxGetContourFeature(contour, 2) of the blob's traced outline. */
QX_API int32_t qxbGetPerimeter(const QxBlob *blob) QX_NOEXCEPT;
/* Angle of qxbGetBoundBox. */
QX_API double qxbGetSlope(const QxBlob *blob) QX_NOEXCEPT;
/* Share of the blob's pixels in a half (part 1 top, 2 right, 4 bottom,
 * 8 left) or quarter (3, 6, 9, 12) of its box, the middle row and column
 * counted on both sides; any other part: pixels over box area. */
QX_API double qxbGetDensity(const QxBlob *blob, int32_t part, void *reserved) QX_NOEXCEPT;

/* ---- gray measures (raw and cluster blobs over a QIT_GRAY image) ---------- */

/* Sum of the gray values under a raw or cluster blob; *pAverage and
 * *pVariance (when given) get their mean and standard deviation.  Parts of
 * the box outside the image count as gray 0.  A null or non-QIT_GRAY image
 * or a contour blob gives 0.0 with both outputs 0.0; a blob without data
 * answers 0.0 and leaves the outputs untouched. */
QX_API double qxbGetSummaryF64(const QxBlob *blob, const QxImage *image, double *pAverage,
                               double *pVariance) QX_NOEXCEPT;
QX_API uint32_t qxbGetSummary(const QxBlob *blob, const QxImage *image, double *pAverage,
                              double *pVariance) QX_NOEXCEPT;
QX_API double qxbGetAverage(const QxBlob *blob, const QxImage *image,
                            double *pVariance) QX_NOEXCEPT;
QX_API double qxbGetVariance(const QxBlob *blob, const QxImage *image) QX_NOEXCEPT;
/* Mean gray inside the blob minus the mean over the rest of its box (image
 * type code up to 8, one byte per pixel read); the inside mean truncated
 * when the blob fills its box.  0.0 when the box does not lie inside the
 * image. */
QX_API double qxbGetStrength(const QxBlob *blob, const QxImage *image) QX_NOEXCEPT;

/* ---- pairs, hit test, merging --------------------------------------------- */

/* type 0: distance of the centroids; 1: of the rectangles' corner polygons;
 * 2: of the bound boxes' corner polygons (0.0 when they touch or overlap);
 * any other type or an empty blob: 0.0. */
QX_API float qxbDistance(const QxBlob *a, const QxBlob *b, int32_t type) QX_NOEXCEPT;
/* 1 when image pixel (x, y) is a pixel of a raw or cluster blob, else 0. */
QX_API int32_t qxbHitTest(const QxBlob *blob, int32_t x, int32_t y) QX_NOEXCEPT;
/* Does not merge: changes neither blob and answers b. */
QX_API QxBlob *qxbMerge(QxBlob *a, QxBlob *b) QX_NOEXCEPT;
/* Does nothing and answers null. */
QX_API void *qxbMergeTree(void *tree, int32_t option, void *node) QX_NOEXCEPT;

/* ---- back to pixels ------------------------------------------------------- */

/* QIT_BIN image of the blob's box (width x height), 1 at the blob's pixels
 * (a contour blob gives its outline only), in dst (retyped and resized) or
 * a new image.  A null or empty blob gives dst back unchanged, and so does
 * a dst of a special type (QIT_EXT, float types), which is not retyped. */
QX_API QxImage *qxTransformToImage(const QxBlob *blob, QxImage *dst) QX_NOEXCEPT;
/* The same as a mask, in dst (resized) or a new mask.  A dst that cannot
 * be resized (a view of outside bytes) is given back unchanged. */
QX_API QxMask *qxTransformToMask(const QxBlob *blob, QxMask *dst) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_BLOB_H */

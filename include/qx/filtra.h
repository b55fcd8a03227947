/*
 * filtra.h - filters and geometric transforms of gray and colour images.
 *
 * Contents:
 *   smoothing     qxfMedian, qxfBox, qxfGaussian
 *   derivatives   qxfSobel, qxfScharr, qxfLaplacian, qxfMagnitude,
 *                 qxfDirection
 *   resizing      qxfResize
 *   warps         qxfWarpAffine, qxfWarpPerspective, qxfRotate
 *   matrices      qxfRotationMatrix, qxfAffineFromPoints,
 *                 qxfPerspectiveFromPoints, qxfInvertAffine,
 *                 qxfInvertPerspective
 *
 * Images: QIT_GRAY, QIT_RGB and QIT_RGBA sources, padded, unpadded or
 * views; every channel (alpha included) is filtered alike and on its own.
 * 16-bit gray (QIT_GRAY16, 0..65535) is taken by qxfMedian, qxfBox,
 * qxfGaussian, qxfResize (16-bit results) and qxfSobel, qxfScharr,
 * qxfLaplacian (32-bit results, see below); its rows must start on even
 * addresses.  The warps and qxfRotate refuse it.
 * Any other type fails with QX_ERR_BAD_TYPE, an image whose rows do not
 * fit its block with QX_ERR_BAD_ARGUMENT.
 *
 * Borders: where a filter reaches past the image, the nearest edge pixel is
 * repeated (replicate rule, OpenCV's BORDER_REPLICATE).  Warps give pixels
 * that map outside the source the fill value instead, and blend it into
 * the pixels that map partly outside.
 *
 * Coordinates: x grows to the right, y downwards, and a pixel (x, y) has
 * its centre at the integer point (x, y); the source's corners are at
 * (-0.5, -0.5) and (width - 0.5, height - 0.5).  Resizing maps the
 * destination pixel (x, y) to the source point ((x + 0.5) sw / dw - 0.5,
 * (y + 0.5) sh / dh - 0.5).  These are OpenCV's conventions, so results can
 * be compared with cv::resize and cv::warpAffine directly.
 *
 * Fill values (uint32_t fill): bits 0-7 are the first byte of a pixel (the
 * gray level, or blue), 8-15 the second (green), 16-23 the third (red),
 * 24-31 the fourth (alpha).
 *
 * Destinations: every function that makes an image or a matrix takes a dst.
 * A null dst gives a new object that the caller owns (qxDestroyImage,
 * qxDestroyMatrix).  A given dst must already have the result's type, width
 * and height (else QX_ERR_MISMATCH); it may be a view, and may share pixels
 * with the source (the result is then computed apart and copied in).  The
 * result is returned; on failure null is returned, the last error is set
 * and a given dst is left as it was.
 *
 * Sizes: a result is at most 1 << 20 pixels wide or high and at most 1 << 28
 * pixels in all (else QX_ERR_BAD_SIZE).
 *
 * Errors: every failure returns null (0 for the int32_t functions) and sets
 * the calling thread's last error (qxGetLastError) to a specific code:
 * QX_ERR_BAD_ARGUMENT for a null or unusable argument, a NaN or infinite
 * number or a singular matrix; QX_ERR_BAD_SIZE for even, too small or too
 * large filter or target sizes; QX_ERR_BAD_TYPE for an image or matrix of
 * another type; QX_ERR_MISMATCH for a dst of another type or size;
 * QX_ERR_NO_MEMORY.  Success leaves the last error as it was.
 *
 * Threads: the library keeps no state; any number of threads may call it at
 * once on different destinations.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_FILTRA_H
#define QX_FILTRA_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* ---- records ------------------------------------------------------------ */

/* Affine map of a point (x, y) to (m[0] x + m[1] y + m[2],
 * m[3] x + m[4] y + m[5]): the 2 x 3 matrix row by row, as OpenCV's. */
typedef struct QxfAffine {
    double m[6];
} QxfAffine;

/* Perspective map of (x, y) to ((m[0] x + m[1] y + m[2]) / w,
 * (m[3] x + m[4] y + m[5]) / w) with w = m[6] x + m[7] y + m[8]: the 3 x 3
 * matrix row by row. */
typedef struct QxfPerspective {
    double m[9];
} QxfPerspective;

/* Interpolation codes (OpenCV's numbers). */
#define QXF_NEAREST 0
#define QXF_LINEAR 1
#define QXF_CUBIC 2
#define QXF_AREA 3
/* Warp flag: the matrix maps destination points to source points (else it
 * maps source to destination and is inverted first). */
#define QXF_WARP_INVERSE 16

/* Largest side and pixel count of a result. */
#define QXF_MAX_SIDE (1 << 20)
#define QXF_MAX_PIXELS (1 << 28)
/* Largest median size and largest box, Gaussian kernel size. */
#define QXF_MAX_MEDIAN 255
#define QXF_MAX_KERNEL 1023

/* ---- smoothing ------------------------------------------------------------ */

/* Median of the ksize x ksize neighbourhood of every pixel, each channel on
 * its own; ksize odd, 1 to QXF_MAX_MEDIAN (1 copies).  Equal to
 * cv::medianBlur byte for byte.  Cost per pixel is constant for large
 * sizes.  16-bit gray: the same median of 16-bit levels (equal to
 * cv::medianBlur on CV_16U, which takes only sizes 3 and 5); up to 7 x 7
 * by a median network over 16 pixels at a time, beyond by a sliding
 * histogram of 256 x 256 bins, about 2 ksize updates a pixel. */
QX_API QxImage *qxfMedian(const QxImage *src, int32_t ksize, QxImage *dst) QX_NOEXCEPT;

/* Mean of the kw x kh box around every pixel (sizes 1 to QXF_MAX_KERNEL; an
 * even size reaches one pixel further left or up, as OpenCV's anchor),
 * rounded to nearest, halves up.  For 16-bit gray that equals
 * cv::boxFilter on CV_16U (normalised, BORDER_REPLICATE) but where the mean
 * is exactly a half, which OpenCV may round down. */
QX_API QxImage *qxfBox(const QxImage *src, int32_t kw, int32_t kh, QxImage *dst) QX_NOEXCEPT;

/* Gaussian blur of standard deviation sigma pixels (greater than 0, at most
 * 100) over ksize x ksize: ksize odd, 1 to QXF_MAX_KERNEL, or 0 for
 * OpenCV's choice for bytes, round(6 sigma + 1) made odd.  The weights are
 * the samples of exp(-x^2 / (2 sigma^2)) normalised to sum 1, applied along
 * columns then rows in single precision and rounded once at the end; the
 * result is within one level of cv::GaussianBlur with the same sigma and
 * size (and BORDER_REPLICATE); for 16-bit gray, the same weights on its
 * levels, within one level of cv::GaussianBlur on CV_16U. */
QX_API QxImage *qxfGaussian(const QxImage *src, double sigma, int32_t ksize,
                            QxImage *dst) QX_NOEXCEPT;

/* ---- derivatives ----------------------------------------------------------
 * Results are matrices of 16-bit signed elements with the image's channel
 * count (QX_MAKETYPE(QX_DEPTH_S16, channels)), as wide and high as the
 * image, saturated to -32768..32767.  x grows right, y down: dx > 0 where
 * the image brightens to the right, dy > 0 where it brightens downwards.
 * A QIT_GRAY16 source gives a QX_32SC1 matrix instead: its derivatives
 * reach +-2^26 (a 7 x 7 kernel on 65535), past 16 bits, and are kept
 * exactly (equal to cv::Sobel and friends with ddepth CV_64F, or CV_32F
 * where those are exact). */

/* Sobel derivative of order dx in x and dy in y (0 to 2 each, dx + dy at
 * least 1); ksize 1, 3, 5 or 7 (1: the kernel [-1 0 1] or [1 -2 1] without
 * smoothing).  The unnormalised integer kernels of cv::Sobel, so results are
 * equal to cv::Sobel(..., CV_16S, dx, dy, ksize, 1, 0, BORDER_REPLICATE). */
QX_API QxMatrix *qxfSobel(const QxImage *src, int32_t dx, int32_t dy, int32_t ksize,
                          QxMatrix *dst) QX_NOEXCEPT;
/* Scharr derivative, dx + dy == 1 ([-3 0 3] across, [3 10 3] along). */
QX_API QxMatrix *qxfScharr(const QxImage *src, int32_t dx, int32_t dy, QxMatrix *dst) QX_NOEXCEPT;
/* Laplacian d2/dx2 + d2/dy2: ksize 1 the four-neighbour kernel
 * [0 1 0; 1 -4 1; 0 1 0], ksize 3, 5 or 7 the sum of the second Sobel
 * derivatives of that size. */
QX_API QxMatrix *qxfLaplacian(const QxImage *src, int32_t ksize, QxMatrix *dst) QX_NOEXCEPT;

/* Gradient magnitude sqrt(dx^2 + dy^2) and direction atan2(dy, dx) in
 * degrees, 0 to below 360 (0 for a zero gradient), of two 16-bit signed
 * matrices (or two QX_32SC1 matrices, the derivatives of 16-bit gray) of
 * one type and size, element by element, into a matrix of 32-bit floats
 * with the same channel count. */
QX_API QxMatrix *qxfMagnitude(const QxMatrix *dx, const QxMatrix *dy, QxMatrix *dst) QX_NOEXCEPT;
QX_API QxMatrix *qxfDirection(const QxMatrix *dx, const QxMatrix *dy, QxMatrix *dst) QX_NOEXCEPT;

/* ---- resizing ------------------------------------------------------------- */

/* The image at width x height by interpolation:
 *   QXF_NEAREST  the source pixel floor(x * sw / dw), as cv::resize exactly;
 *   QXF_LINEAR   bilinear at the mapped pixel centre, edges clamped;
 *   QXF_CUBIC    bicubic (a = -0.75, OpenCV's), edges clamped, saturated;
 *   QXF_AREA     the mean over the area each destination pixel covers
 *                (when shrinking); bilinear-like when growing, as OpenCV.
 * Each is within one level of cv::resize, for 16-bit gray too (CV_16U:
 * there the weights are single-precision floats, as OpenCV's). */
QX_API QxImage *qxfResize(const QxImage *src, int32_t width, int32_t height, int32_t interpolation,
                          QxImage *dst) QX_NOEXCEPT;

/* ---- warps -----------------------------------------------------------------
 * flags: QXF_NEAREST or QXF_LINEAR, or-ed with QXF_WARP_INVERSE when the
 * matrix maps the destination to the source.  The destination is width x
 * height.  Source points are sampled at 1/32 pixel, as OpenCV's warps do,
 * so results are within one level of cv::warpAffine / cv::warpPerspective
 * with BORDER_CONSTANT and the same fill.  A forward matrix that cannot be
 * inverted, or any NaN or infinite entry, fails with QX_ERR_BAD_ARGUMENT. */
QX_API QxImage *qxfWarpAffine(const QxImage *src, const QxfAffine *matrix, int32_t width,
                              int32_t height, int32_t flags, uint32_t fill,
                              QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxfWarpPerspective(const QxImage *src, const QxfPerspective *matrix, int32_t width,
                                   int32_t height, int32_t flags, uint32_t fill,
                                   QxImage *dst) QX_NOEXCEPT;

/* The image turned by angle degrees about the point (cx, cy) of the source;
 * a positive angle turns the picture counter-clockwise on the screen (y
 * down), as cv::getRotationMatrix2D.  expand 0 keeps the source's size (the
 * centre stays where it is); non-zero grows or shrinks the result to the
 * bounding box of the whole turned picture (the centre point moves to the
 * centre of the new image).  interpolation QXF_NEAREST or QXF_LINEAR. */
QX_API QxImage *qxfRotate(const QxImage *src, double angle, double cx, double cy, int32_t expand,
                          int32_t interpolation, uint32_t fill, QxImage *dst) QX_NOEXCEPT;

/* ---- matrices --------------------------------------------------------------
 * 1 on success, or 0 with the last error set and *out unchanged. */

/* The rotation by angle degrees (counter-clockwise on the screen) about
 * (cx, cy) with scale, as cv::getRotationMatrix2D. */
QX_API int32_t qxfRotationMatrix(double angle, double cx, double cy, double scale,
                                 QxfAffine *out) QX_NOEXCEPT;
/* The affine map taking src[i] to dst[i] for three point pairs; collinear
 * source points give QX_ERR_BAD_ARGUMENT. */
QX_API int32_t qxfAffineFromPoints(const __qx_point_f64_ src[3], const __qx_point_f64_ dst[3],
                                   QxfAffine *out) QX_NOEXCEPT;
/* The perspective map taking src[i] to dst[i] for four point pairs, with
 * m[8] = 1; three collinear points on either side give QX_ERR_BAD_ARGUMENT. */
QX_API int32_t qxfPerspectiveFromPoints(const __qx_point_f64_ src[4], const __qx_point_f64_ dst[4],
                                        QxfPerspective *out) QX_NOEXCEPT;
/* The inverse map (in and out may be the same record). */
QX_API int32_t qxfInvertAffine(const QxfAffine *in, QxfAffine *out) QX_NOEXCEPT;
QX_API int32_t qxfInvertPerspective(const QxfPerspective *in, QxfPerspective *out) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_FILTRA_H */

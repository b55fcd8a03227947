/*
 * halvo.h - halftone and CMYK: conversions between RGB and CMYK, the four
 * separations of a colour image, their merge, and ordered dithering.
 *
 * Contents:
 *   qxRgb2Cmyk, qxCmyk2Rgb                     one colour
 *   qxGetCyanChannel ... qxGetBlackChannel     separations as gray images
 *   qxCmykMergeRgb                             four gray images into colour
 *   qxColorDither, qxDitherSingle              ordered dithering in place
 *
 * Scales: the conversion to CMYK and the separations give whole
 * percentages 0 to 100; qxCmyk2Rgb and the merge read their inputs on the
 * 0 to 255 scale (each divided by 255), so a separation passed straight
 * back to the merge is read as a 0 to 255 value.
 *
 * The library keeps no state, never touches the calling thread's last
 * error (except to refuse a 16-bit gray image, QIT_GRAY16, with
 * QX_ERR_BAD_TYPE and the failure value), and reads or writes only inside the images' rows.  Colour pixels
 * are blue, green, red (and alpha, which is never changed) in memory.
 * One image must not be written by two threads at once.
 */
#ifndef QX_HALVO_H
#define QX_HALVO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* Cyan, magenta, yellow and black percentages (0 to 100, rounded half up)
 * of an RGB colour: k = 1 - max(r, g, b) / 255, c = (1 - r/255 - k) /
 * (1 - k) and likewise m from g and y from b; black gives 0, 0, 0, 100.
 * Outputs that are null are skipped. */
QX_API void qxRgb2Cmyk(uint8_t r, uint8_t g, uint8_t b, uint8_t *c, uint8_t *m, uint8_t *y,
                       uint8_t *k) QX_NOEXCEPT;
/* The RGB colour of c, m, y, k on the 0 to 255 scale:
 * r = 255 (1 - (c/255 (1 - k/255) + k/255)), rounded half up, and likewise
 * g from m and b from y. */
QX_API __qx_rgb_ qxCmyk2Rgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) QX_NOEXCEPT;

/* One separation of a QIT_RGB or QIT_RGBA image as a QIT_GRAY image of
 * percentages (qxRgb2Cmyk per pixel).  dest null: a new image the caller
 * owns.  dest given: cast to gray and resized to the image's size, then
 * filled and returned.  dest comes back unchanged (possibly null) when the
 * image is null, of another type or without pixels, when dest is the image
 * itself, when dest is a view (a view is never resized: it is filled only
 * when it is already gray and of the image's size), or when memory runs
 * out. */
QX_API QxImage *qxGetCyanChannel(const QxImage *image, QxImage *dest) QX_NOEXCEPT;
QX_API QxImage *qxGetMagentaChannel(const QxImage *image, QxImage *dest) QX_NOEXCEPT;
QX_API QxImage *qxGetYellowChannel(const QxImage *image, QxImage *dest) QX_NOEXCEPT;
QX_API QxImage *qxGetBlackChannel(const QxImage *image, QxImage *dest) QX_NOEXCEPT;

/* Merges four QIT_GRAY images of one size, read as 0 to 255 values, into a
 * colour image by qxCmyk2Rgb per pixel.  dest null: a new QIT_RGB image.
 * dest given: a QIT_RGB or QIT_RGBA dest keeps its type (alpha bytes are
 * left alone), any other is cast to QIT_RGB; it is resized to the
 * separations' size.  dest comes back unchanged (possibly null) when a
 * separation is null, not gray, without pixels or of another size than
 * the cyan one, when dest is one of the separations, when dest is a view
 * that is not already RGB or RGBA of that size, or when memory runs out. */
QX_API QxImage *qxCmykMergeRgb(const QxImage *cyan, const QxImage *magenta, const QxImage *yellow,
                               const QxImage *black, QxImage *dest) QX_NOEXCEPT;

/* Ordered dithering, in place, with one of six threshold matrices tiled
 * over the image from its top-left pixel:
 *   0  8 x 8 dispersed dots (values / 65)
 *   1  4 x 4 dispersed dots (values / 17); every code other than 0 to 4
 *      means this one too
 *   2  4 wide x 3 high (values / 9)
 *   3  6 wide x 4 high clustered (values / 19; its corner cells never let
 *      a pixel rise above low)
 *   4  8 x 8 clustered (values / 32)
 * A pixel p with n = (p - low) / (high - low) (0 when high <= low) and the
 * matrix value t under it becomes low + (high - low) * j / (levels - 1),
 * truncated, for j the number of steps k in 0 .. levels - 2 with
 * n > (k + t) / (levels - 1).  levels below 2 count as 2.
 *
 * qxColorDither: QIT_GRAY, QIT_RGB and QIT_RGBA images (each colour
 * channel with low 0 and high 255; alpha is kept); any other image is left
 * unchanged.  qxDitherSingle: QIT_GRAY images only, between the gray levels
 * low and high (their low eight bits); any other image is left unchanged. */
QX_API void qxColorDither(QxImage *image, int32_t type, int32_t levels) QX_NOEXCEPT;
QX_API void qxDitherSingle(QxImage *image, int32_t low, int32_t high, int32_t type,
                           int32_t levels) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_HALVO_H */

/*
 * pelo.h - pixel operations on images: block copies, single pixels, lines,
 * value rewriting, border clearing and quadrilateral warps.
 *
 * Contents:
 *   qxCopyPixels      copy a block between two images of one pixel type
 *   qxGetPixel        read one pixel (-1 outside the image)
 *   qxSetPixel        write one pixel
 *   qxSetPixelE1      write the pixels of a shifted point array
 *   qxSetLine         write the pixels of a straight segment
 *   qxSetPixelEx      rewrite every pixel above (or at most) a level
 *   qxRemoveBorder    clear the objects of a binary image that touch its frame
 *   qxWarp            map a source quadrilateral onto a destination one
 *
 * Images are the records of pixo.h.  These operations work on the ordinary
 * pixel types (QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA) whose pixels are in
 * memory; any other image is refused with the failure value stated below
 * and left untouched.  Nothing here allocates an image or touches the last
 * error, except that a 16-bit gray image (QIT_GRAY16) is refused with
 * QX_ERR_BAD_TYPE, and no position, size or count, however large or negative, makes
 * an operation read or write outside an image's rows.
 *
 * Pixel values: a pixel is read and written as the little-endian integer
 * of its bytes, so a QIT_RGB pixel (blue, green, red in memory) is
 * 0x00RRGGBB and a QIT_RGBA pixel 0xAARRGGBB (as a 32-bit pattern); one-byte
 * pixels take the low byte of the value.
 *
 * One image must not be written by two threads at once; different images
 * may be worked on from any number of threads.
 */
#ifndef QX_PELO_H
#define QX_PELO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* Copies the block of src whose top-left pixel is (x, y) into dst with its
 * top-left pixel at (dx, dy).  The block is width x height pixels of the
 * source and at most dwidth x dheight pixels of the destination; a negative
 * size (-1) means "as far as the image reaches".  The block is then clipped
 * to both images, keeping the pixel-to-pixel correspondence, so positions
 * outside either image simply copy less.  src and dst may be the same image
 * (overlapping blocks are copied as if through a temporary).
 * Returns 1 when pixels were copied, 0 when the clipped block is empty, -1
 * for a null or unusable image or two images of different pixel types. */
QX_API int32_t qxCopyPixels(const QxImage *src, int32_t x, int32_t y, int32_t width, int32_t height,
                            QxImage *dst, int32_t dx, int32_t dy, int32_t dwidth,
                            int32_t dheight) QX_NOEXCEPT;

/* The value of pixel (x, y); -1 for a position outside the image or an
 * unusable image.  (A QIT_RGBA pixel whose four bytes are 255 also reads as
 * -1; every other pixel value is non-negative.) */
QX_API int32_t qxGetPixel(const QxImage *image, int32_t x, int32_t y) QX_NOEXCEPT;

/* Sets pixel (x, y) to value.  1 when set, 0 for a position outside the
 * image, -1 for an unusable image. */
QX_API int32_t qxSetPixel(QxImage *image, int32_t x, int32_t y, int32_t value) QX_NOEXCEPT;

/* Sets pixel (x + dx, y + dy) of each of the count points to value; points
 * that land outside the image are skipped.  Returns the number of pixels
 * set (a point listed twice counts twice), -1 for an unusable image or a
 * null array with a positive count. */
QX_API int32_t qxSetPixelE1(QxImage *image, const __qx_point_ *points, int32_t count, int32_t dx,
                            int32_t dy, int32_t value) QX_NOEXCEPT;

/* Sets the pixels of the digital straight segment from p1 to p2, both ends
 * included: along the longer axis every position between the ends gets one
 * pixel, the other coordinate rounded to the nearest (halves away from p1).
 * Pixels outside the image are skipped, so a segment may start and end
 * anywhere.  Returns the number of pixels set, -1 for an unusable image. */
QX_API int32_t qxSetLine(QxImage *image, __qx_point_ p1, __qx_point_ p2, int32_t value) QX_NOEXCEPT;

/* Rewrites a one-byte image (QIT_BIN or QIT_GRAY) in place: with above
 * non-zero every pixel whose value is greater than level is set to value,
 * with above 0 every pixel whose value is at most level.  value is clamped
 * to 0..255.  With (level 0, value v, above 1) and v in 1..255 the set
 * pixels of a binary image all take the value v and their number does not
 * change.  Returns the number of pixels rewritten, -1 for an image of
 * another type. */
QX_API int32_t qxSetPixelEx(QxImage *image, int32_t level, int32_t value,
                            int32_t above) QX_NOEXCEPT;

/* Clears, in place, every object of a binary image that touches the image
 * frame (the first or last row or column): the set (non-zero) pixels that
 * are 8-connected to a set pixel of the frame become 0.  Objects inside the
 * image are kept with their values; the image keeps its type and size.
 * Returns the number of pixels cleared, -1 for an image that is not
 * QIT_BIN (untouched) or when memory for the work list runs out (the
 * objects reached so far are then cleared). */
QX_API int32_t qxRemoveBorder(QxImage *image) QX_NOEXCEPT;

/* Maps the quadrilateral srcQuad (four corners in src, in order) onto the
 * quadrilateral dstQuad (the matching four corners in dst) by the
 * projective transform that takes each corner to its partner.  Every dst
 * pixel whose centre lies inside dstQuad is written: with the value of the
 * source at the mapped position (bilinear interpolation of each byte for
 * gray and colour images, the nearest pixel for binary ones), or 0 when
 * that position lies outside src.  Pixels outside dstQuad are left alone.
 * Corners are in pixel coordinates (pixel (x, y) has its centre at x, y).
 * src and dst must be different images of the same type.  Returns 1 on
 * success, 0 when the corners are degenerate (no projective map), -1 for
 * unusable or mismatched images or null corner arrays. */
QX_API int32_t qxWarp(const QxImage *src, const __qx_point_f_ *srcQuad,
                      const __qx_point_f_ *dstQuad, QxImage *dst) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_PELO_H */

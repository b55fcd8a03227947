/*
 * pixo.h - the image object: creation, copies, resizing and queries.
 *
 * Contents:
 *   creation      qxCreateImage, qxCreateImageEx, qxCreateImageE1 (unpadded),
 *                 qxCreateImageE2 (QIT_EXT), qxCreateImageE3 (float types),
 *                 qxCreateDummy, qxDestroyImage
 *   copies        qxiClone, qxiCloneE1, qxiDuplicate, qxiCastToNormal
 *   size          qxiResize, qxiSetSize, qxiClear
 *   queries       qxiGetData, qxiGetWidth, ... qxiIsDimSame, qxiSetOriginType
 *   16-bit gray   qxiConvert16To8, qxiConvert16To8Window, qxiConvert16To8Range,
 *                 qxiConvert8To16, qxiGetRange16
 *
 * Layout: rows from the top, row y at data.ptr + y * pitch; colour pixels
 * blue first.  Ordinary types (QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA) made by
 * qxCreateImage have rows padded to 4 bytes (alignBytes 4) in a matrix-heap
 * block whose data.ptr is a multiple of 16; qxCreateImageE1 makes unpadded
 * rows (alignBytes 1) in a pool block.  Float types hold three 32-bit floats
 * per pixel, pitch width * 12.
 *
 * 16-bit gray (QIT_GRAY16, see qxtypes.h) is made, viewed, cloned,
 * duplicated, resized and destroyed like the ordinary types (qxCreateImage
 * pads its rows to 4 bytes: pitch ((2 * width + 3) / 4) * 4; qxCreateImageE1
 * leaves them unpadded, pitch 2 * width), in a pool block whose data.ptr is
 * a multiple of 16.  qxiGetDepth answers 16, qxiGetChannels 1 and
 * qxiBytesPerPixel 2.  The conversions, channel and flood functions below
 * are written for 8-bit pixels and refuse it with QX_ERR_BAD_TYPE, except
 * qxiFloodEx (bytes) and the 16-bit functions at the end.
 *
 * Ownership: bVirtual 0 means the image owns its pixels and qxDestroyImage
 * frees them; a virtual image only points at pixels (possibly null).  The
 * caller owns every image it is given by a creator, clone or duplicate.
 *
 * Errors: creators report QX_ERR_BAD_SIZE (width or height below 1, or a
 * byte count that does not fit), QX_ERR_BAD_TYPE and QX_ERR_NO_MEMORY
 * through the last error and return null with nothing allocated.  Getters
 * take a non-null image; given null they return 0 (null for qxiGetData).
 * One image must not be written by two threads at once.
 */
#ifndef QX_PIXO_H
#define QX_PIXO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* Uninitialised owning image of an ordinary type, rows padded to 4 bytes. */
QX_API QxImage *qxCreateImage(int32_t type, int32_t width, int32_t height) QX_NOEXCEPT;
/* bVirtual 0: owning image; its pixels are copied from data when dataLen
 * equals the image's size (else left uninitialised).  bVirtual non-zero: a
 * view of data, which must be exactly size bytes (else null, no error
 * code); a null data gives a view without pixels. */
QX_API QxImage *qxCreateImageEx(int32_t type, int32_t width, int32_t height, int32_t bVirtual,
                                void *data, uint64_t dataLen) QX_NOEXCEPT;
/* Unpadded rows (pitch = width * bytes per pixel) in a pool block; a view
 * gets no pixels.  Does not clear the last error; an unknown type gives
 * null without an error code. */
QX_API QxImage *qxCreateImageE1(int32_t type, int32_t width, int32_t height,
                                int32_t bVirtual) QX_NOEXCEPT;
/* QIT_EXT image of height rows of pitch bytes (pitch at least 1). */
QX_API QxImage *qxCreateImageE2(int32_t width, int32_t height, int32_t pitch) QX_NOEXCEPT;
/* QIT_HSV, QIT_YUV or QIT_YCBCR image, pitch width * 12. */
QX_API QxImage *qxCreateImageE3(int32_t type, int32_t width, int32_t height) QX_NOEXCEPT;
/* A 120 x 80 QIT_RGB view without pixels. */
QX_API QxImage *qxCreateDummy(void) QX_NOEXCEPT;
QX_API void qxDestroyImage(QxImage *image) QX_NOEXCEPT;

/* Makes dst (or a new image when dst is null) an exact copy of src in type,
 * size, alignment and ownership: a view of a view, an owning copy of an
 * owner.  Returns dst or the new image. */
QX_API QxImage *qxiClone(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* As qxiClone, but with toNormal non-zero the copy of a view or of an
 * unpadded image is an owning image with padded rows. */
QX_API QxImage *qxiCloneE1(const QxImage *src, int32_t toNormal, QxImage *dst) QX_NOEXCEPT;
/* Makes dst (or a new image) an owning copy of src; never a view. */
QX_API QxImage *qxiDuplicate(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* Makes image own its pixels with padded rows (a view gets a copy of its
 * pixels, unpadded rows are padded).  1, or 0 when memory runs out (the
 * image is then unchanged). */
QX_API int32_t qxiCastToNormal(QxImage *image) QX_NOEXCEPT;

/* New size, same type.  A view loses its pixels (data.ptr null).  An owning
 * image keeps its block when the byte size does not change (pixels kept but
 * reinterpreted) and gets a new uninitialised one otherwise.  1, or 0 for a
 * special type or on failure (QX_ERR_BAD_SIZE, QX_ERR_NO_MEMORY). */
QX_API int32_t qxiResize(QxImage *image, int32_t width, int32_t height) QX_NOEXCEPT;
QX_API int32_t qxiSetSize(QxImage *image, int32_t width, int32_t height) QX_NOEXCEPT;
/* Sets every byte of the pixel block, padding included, to 0. */
QX_API void qxiClear(QxImage *image) QX_NOEXCEPT;

QX_API void *qxiGetData(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetWidth(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetHeight(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetPitch(const QxImage *image) QX_NOEXCEPT;
QX_API int64_t qxiGetSize(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetAlignBytes(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiIsVirtual(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetType(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiGetImageType(const QxImage *image) QX_NOEXCEPT;
/* 1, 8, 24 or 32 for the ordinary types, -1 for the others. */
QX_API int32_t qxiGetDepth(const QxImage *image) QX_NOEXCEPT;
/* 1, 1, 3, 4 for the ordinary types, -1 for the others. */
QX_API int32_t qxiGetChannels(const QxImage *image) QX_NOEXCEPT;
QX_API int32_t qxiBytesPerPixel(const QxImage *image) QX_NOEXCEPT;
/* 1 when image type, width and height are all equal. */
QX_API int32_t qxiIsDimSame(const QxImage *image1, const QxImage *image2) QX_NOEXCEPT;
/* Accepted and without effect: the origin type stays 0. */
QX_API void qxiSetOriginType(QxImage *image, int32_t originType) QX_NOEXCEPT;

/* ==== colour conversion, channels and flood fill ========================
 *
 * Contents:
 *   types         qxiConvert (by code), qxiCast (by target type)
 *   gray          qxiCvt24To8, qxiCvt24To8Ex
 *   alpha         qxiCvt32To24, qxiCvt32To24Ex, qxiCvt32To24E1,
 *                 qxiCvt24To32, qxiCvt24To32Ex, qxiCvt24To32E1
 *   channels      qxiGetRedChannel ... qxiGetAlphaChannel,
 *                 qxiMergeRGB, qxiMergeRGBA, qxiMergeRGBAEx
 *   colour spaces qxiConvertRgbToHsv, qxiConvertHsvToRgb, qxiGetHsvChannel,
 *                 qxiMergeHSV, qxiConvertRgbToYCbCr, qxiConvertYCbCrToRgb,
 *                 qxiGetYCbCrChannel, qxiMergeYCbCr, qxiConvertRgbToYuv,
 *                 qxiConvertYuvToRgb
 *   flood         qxiFlood, qxiFloodEx, qxiFloodMat, qxiFloodMat2
 *
 * Float arithmetic is 32-bit; every float-to-byte step truncates toward
 * zero.  R, G, B, A name the red, green, blue and alpha bytes of a pixel,
 * stored blue first.
 *
 * Destinations: a function that takes a dst writes into it (retyped and
 * resized as each function says) or, for a null dst, into a new image that
 * the caller then owns; it returns that image, or dst unchanged (possibly
 * null) when the inputs do not fit.  A view (bVirtual) is never resized,
 * since that would leave it without pixels: a view dst is written only when
 * it already has the type and size the result needs.  Inputs and outputs
 * are always checked against their blocks; nothing reads or writes outside
 * an image's block.
 *
 * In-place conversions (qxiConvert without dst, qxiCast, qxiCvt24To8,
 * qxiCvt32To24, qxiCvt32To24E1, qxiCvt24To32, qxiCvt24To32E1) give the image
 * a new block with padded rows and free the old one; they refuse views
 * (only qxiCast accepts a view, and re-describes it without pixels).
 */

/* Converts src by code into dst (retyped and resized) or, with a null dst,
 * in place.  1 on success (also for an unknown code, which changes
 * nothing), 0 with QX_ERR_BAD_ARGUMENT (null or view src, view dst),
 * QX_ERR_BAD_TYPE (src not of the code's source type) or QX_ERR_NO_MEMORY.
 *    1  RGB  -> GRAY  largest of R, G, B     -5  RGB  -> RGBA  alpha 255
 *    2  GRAY -> BIN   1 where gray is 255    -3  BIN  -> RGB   1 -> white
 *    3  RGB  -> BIN   1 where all are 255    -2  BIN  -> GRAY  1 -> 255
 *    5  RGBA -> RGB   alpha dropped          -1  GRAY -> RGB   B = G = R */
QX_API int32_t qxiConvert(QxImage *src, int32_t code, QxImage *dst) QX_NOEXCEPT;
/* Converts image in place to type by the shortest path.  Binary to gray
 * makes every non-zero byte 255; gray to binary every non-zero byte 1; RGB
 * to gray uses qxiCvt24To8 rule 0.  A view only takes the new type and
 * loses its pixels.  1, or 0 with QX_ERR_BAD_TYPE when there is no path (a
 * binary image asked for a type other than gray, RGB or RGBA is left as it
 * is and gives 1). */
QX_API int32_t qxiCast(QxImage *image, int32_t type) QX_NOEXCEPT;

/* Gray from RGB by rule: 0 (and unknown rules) (19595 R + 38469 G + 7472 B)
 * >> 16; 1 and 2 the largest of R, G, B; 3 the smallest; 4 (R + G + B) / 3.
 * qxiCvt24To8 works in place (1, or 0: not RGB, a view QX_ERR_BAD_ARGUMENT,
 * QX_ERR_NO_MEMORY).  qxiCvt24To8Ex writes into an existing gray dst of the
 * same size and returns 0 without an error code when the images do not fit. */
QX_API int32_t qxiCvt24To8(QxImage *image, int32_t rule) QX_NOEXCEPT;
QX_API int32_t qxiCvt24To8Ex(const QxImage *src, QxImage *dst, int32_t rule) QX_NOEXCEPT;

/* RGBA to RGB.  background: blue in bits 0-7, green 8-15, red 16-23.  With
 * blend, alpha 255 keeps the colour, alpha 0 gives the background, others
 * mix colour * A/255 + background * (1 - A/255); without blend, any
 * non-zero alpha keeps the colour.  In place, or into an existing RGB dst of
 * the same size (Ex).  1, or 0 without an error code. */
QX_API int32_t qxiCvt32To24(QxImage *image, uint32_t background, int32_t blend) QX_NOEXCEPT;
QX_API int32_t qxiCvt32To24Ex(const QxImage *src, QxImage *dst, uint32_t background,
                              int32_t blend) QX_NOEXCEPT;
/* RGBA to RGB in place, each colour byte times A/255 (onto black). */
QX_API int32_t qxiCvt32To24E1(QxImage *image) QX_NOEXCEPT;

/* RGB to RGBA with the given alpha, in place (QX_ERR_BAD_TYPE,
 * QX_ERR_BAD_ARGUMENT for a view, QX_ERR_NO_MEMORY) or into an existing RGBA
 * dst (Ex: QX_ERR_BAD_TYPE, QX_ERR_MISMATCH for another size,
 * QX_ERR_BAD_ARGUMENT for missing pixels).  1 or 0. */
QX_API int32_t qxiCvt24To32(QxImage *image, uint8_t alpha) QX_NOEXCEPT;
QX_API int32_t qxiCvt24To32Ex(const QxImage *src, QxImage *dst, uint8_t alpha) QX_NOEXCEPT;
/* RGB to RGBA in place with pixels of the key colour (0xFF000000 | R << 16
 * | G << 8 | B) transparent (alpha 0) and all others opaque; with borderOnly
 * only the key pixels 4-connected to the image border through key pixels.
 * 1, or 0 with QX_ERR_BAD_TYPE, QX_ERR_BAD_ARGUMENT or QX_ERR_NO_MEMORY. */
QX_API int32_t qxiCvt24To32E1(QxImage *image, uint32_t keyColour, int32_t borderOnly) QX_NOEXCEPT;

/* One channel of an RGB or RGBA src (alpha: RGBA only) as a gray image:
 * dst retyped to gray and resized, or a new image. */
QX_API QxImage *qxiGetRedChannel(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxiGetGreenChannel(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxiGetBlueChannel(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxiGetAlphaChannel(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* RGB from up to three gray images (any may be null): the result is as wide
 * and as high as the largest given; each gray image fills its channel where
 * it covers the pixel.  dst must be RGB (resized); bytes no image supplies
 * keep their value, and are 0 in a new or newly allocated block. */
QX_API QxImage *qxiMergeRGB(const QxImage *red, const QxImage *green, const QxImage *blue,
                            QxImage *dst) QX_NOEXCEPT;
/* RGBA from gray red, green, blue and a gray or binary alpha (binary: 255
 * where set), all of one size; dst must be RGBA (resized). */
QX_API QxImage *qxiMergeRGBA(const QxImage *red, const QxImage *green, const QxImage *blue,
                             const QxImage *alpha, QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxiMergeRGBAEx(const QxImage *rgb, const QxImage *alpha, QxImage *dst) QX_NOEXCEPT;

/* Float colour spaces.  A given dst must be of the result's type and at
 * least as wide and as high as the source; it is not resized.  A null dst
 * gives a new image.  HSV: hue in degrees 0 to below 360, saturation and
 * value 0 to 1.  YCbCr: Y, Cb, Cr on the 0 to 255 scale (JPEG weights).
 * Bytes made from floats saturate to 0..255. */
QX_API QxImage *qxiConvertRgbToHsv(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* Pixels whose hue is outside 0 to below 360 are not written. */
QX_API QxImage *qxiConvertHsvToRgb(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* which: 0 hue / 2, 1 saturation * 255, 2 value * 255.  A given dst is cast
 * to gray (qxiCast) and must then be gray and large enough. */
QX_API QxImage *qxiGetHsvChannel(const QxImage *src, int32_t which, QxImage *dst) QX_NOEXCEPT;
/* From three gray images of one size: H = hue * 2, S = sat / 255,
 * V = value / 255. */
QX_API QxImage *qxiMergeHSV(const QxImage *hue, const QxImage *saturation, const QxImage *value,
                            QxImage *dst) QX_NOEXCEPT;
/* src must be RGB. */
QX_API QxImage *qxiConvertRgbToYCbCr(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* src must be YCbCr; each channel saturates to 0..255. */
QX_API QxImage *qxiConvertYCbCrToRgb(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* which: 0 Y, 1 Cb, 2 Cr, saturated to 0..255; dst as for the HSV channel. */
QX_API QxImage *qxiGetYCbCrChannel(const QxImage *src, int32_t which, QxImage *dst) QX_NOEXCEPT;
/* Binary inputs are first cast to gray in place; then all three must be
 * gray and of one size.  The floats are the bytes. */
QX_API QxImage *qxiMergeYCbCr(QxImage *y, QxImage *cb, QxImage *cr, QxImage *dst) QX_NOEXCEPT;
/* Not provided: always null, nothing is touched. */
QX_API QxImage *qxiConvertRgbToYuv(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
QX_API QxImage *qxiConvertYuvToRgb(const QxImage *src, QxImage *dst) QX_NOEXCEPT;

/* Sets every byte of the block, padding included, to the low 8 bits of
 * value, for images of type 32 or below that have pixels. */
QX_API void qxiFlood(QxImage *image, int32_t value) QX_NOEXCEPT;
/* Gives the image the bytes at data.  Null data empties a view (an owning
 * image is left alone).  A view of QIT_EXT takes data as its block (size
 * dataLen, pitch dataLen / height).  Any other image needs dataLen equal to
 * its size (else nothing happens): a view then points at data, an owning
 * image copies it. */
QX_API void qxiFloodEx(QxImage *image, void *data, uint64_t dataLen) QX_NOEXCEPT;
/* Fills a gray, RGB or RGBA image from dataLen bytes of elements of
 * dataType (channels must match the image's), height rows of dataLen /
 * height bytes.  Each channel is scaled from its minimum..maximum onto
 * 0..255 (rounded); a constant channel gives its value's low 8 bits.
 * Binary and QIT_EXT images are left alone.  Errors (the last error is not
 * cleared first; the image is unchanged): QX_ERR_BAD_TYPE for depth 7,
 * QX_ERR_BAD_SIZE for another channel count or too few bytes,
 * QX_ERR_BAD_ARGUMENT for null data. */
QX_API void qxiFloodMat(QxImage *image, int32_t dataType, const void *data,
                        uint64_t dataLen) QX_NOEXCEPT;
/* qxiFloodMat from a matrix of the image's channel count, width and height.
 * 0 when filled; the matrix's channel count when the channel counts
 * differ; -1 when the sizes differ or an argument is null. */
QX_API int32_t qxiFloodMat2(QxImage *image, const QxMatrix *matrix) QX_NOEXCEPT;

/* ==== 16-bit gray to and from 8-bit gray ================================
 *
 * Each writes a QIT_GRAY (or, qxiConvert8To16, QIT_GRAY16) result into dst
 * (an owning dst is retyped and resized; a view dst must already have the
 * result's type and size) or, for a null dst, into a new image; dst may not
 * be src.  Null on failure with the last error: QX_ERR_BAD_ARGUMENT (null
 * or same images), QX_ERR_BAD_TYPE (src not of the stated type),
 * QX_ERR_OUT_OF_RANGE (shift or levels), QX_ERR_BAD_SIZE (a src whose block
 * does not hold its rows), QX_ERR_MISMATCH (a view dst that does not fit),
 * QX_ERR_NO_MEMORY.
 */

/* out = min(v >> shift, 255), shift 0..8: shift 8 keeps the top byte of a
 * 16-bit value, 4 the top 8 bits of a 12-bit camera's 0..4095, 0 holds
 * every level above 255 at 255. */
QX_API QxImage *qxiConvert16To8(const QxImage *src, int32_t shift, QxImage *dst) QX_NOEXCEPT;
/* A window of levels, 0 <= low < high <= 65535: v <= low gives 0, v >= high
 * 255, and between them (v - low) * 255 / (high - low) rounded to the
 * nearest integer, halves up (exact integer arithmetic). */
QX_API QxImage *qxiConvert16To8Window(const QxImage *src, int32_t low, int32_t high,
                                      QxImage *dst) QX_NOEXCEPT;
/* The window from the image's own smallest to largest level (a flat image
 * gives all 0). */
QX_API QxImage *qxiConvert16To8Range(const QxImage *src, QxImage *dst) QX_NOEXCEPT;
/* QIT_GRAY to QIT_GRAY16: out = v << shift, shift 0..8 (8 spreads 0..255
 * over 0..65280). */
QX_API QxImage *qxiConvert8To16(const QxImage *src, int32_t shift, QxImage *dst) QX_NOEXCEPT;
/* The smallest and largest level of a QIT_GRAY16 image: 1, or 0 with the
 * last error as above. */
QX_API int32_t qxiGetRange16(const QxImage *src, int32_t *low, int32_t *high) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_PIXO_H */

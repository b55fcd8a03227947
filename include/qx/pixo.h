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
 *
 * Layout: rows from the top, row y at data.ptr + y * pitch; colour pixels
 * blue first.  Ordinary types (QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA) made by
 * qxCreateImage have rows padded to 4 bytes (alignBytes 4) in a matrix-heap
 * block whose data.ptr is a multiple of 16; qxCreateImageE1 makes unpadded
 * rows (alignBytes 1) in a pool block.  Float types hold three 32-bit floats
 * per pixel, pitch width * 12.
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

QX_END_DECLS

#endif /* QX_PIXO_H */

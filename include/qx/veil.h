/*
 * veil.h - masks: single-channel byte matrices that mark which pixels of an
 * image take part in an operation, with a reference position.
 *
 * Contents:
 *   life cycle    qxCreateMask (shapes), qxCreateMaskEx (view of bytes),
 *                 qxDestroyMask, qmkClone
 *   size          qmkResize, qmkResizeE1 (rescaling the content), qmkScale
 *   combining     qmkMerge, qmkMergeEx, qmkToggle, qmkSetZero, qmkSetOne
 *   measures      qmkGetArea, qmkIsEmpty
 *   queries       qmkGetWidth, qmkGetHeight, qmkGetPitch, qmkGetSize,
 *                 qmkGetMatrix, qmkGetReferPos, qmkSetReferPos
 *   images        qmkDeriveImage, qmkDeriveImageEx, qmkDeriveMask,
 *                 qmkDeriveMaskEx
 *
 * A mask's bytes are 0 (outside) and 1 (inside), or gray levels 0..255 when
 * it was derived from a gray image and keeps the levels (grayLevels 1).
 * Owning masks (bVirtual 0) keep their rows padded to 4 bytes in a
 * matrix-heap block; a mask made by qxCreateMaskEx only views the caller's
 * bytes, which must outlive it.  "The block" below is all size bytes, row
 * padding included.  referPos is (width / 2, height / 2) after creation and
 * after every resize.
 *
 * Functions that can fail clear the calling thread's last error first and
 * set QX_ERR_BAD_SIZE, QX_ERR_BAD_TYPE or QX_ERR_NO_MEMORY when they fail.
 * The caller owns every mask and image it is given and destroys it with
 * qxDestroyMask / qxDestroyImage.  A mask must not be written by two
 * threads at once.
 */
#ifndef QX_VEIL_H
#define QX_VEIL_H

#include "qxtypes.h"

QX_BEGIN_DECLS

typedef struct QxMask {
    QX_MATRIX_FIELDS;     /* objKind 3, dataType 0 */
    __qx_point_ referPos; /* the point laid on a given image position */
    int32_t grayLevels;   /* 1: bytes are gray levels; 0: a 0/1 mask */
} QxMask;

/* Shape codes of qxCreateMask (w, h the size; cx = w / 2, cy = h / 2). */
#define QMK_SHAPE_EMPTY 0
#define QMK_SHAPE_RECT 1 /* 1 and 2: every byte 1, padding included */
#define QMK_SHAPE_RECT2 2
#define QMK_SHAPE_ELLIPSE 3         /* (x-cx)^2/cx^2 + (y-cy)^2/cy^2 <= 1 */
#define QMK_SHAPE_CROSS 4           /* row cy and column cx */
#define QMK_SHAPE_TRIANGLE_RIGHT 50 /* corners (0,0), (w,cy), (0,h) */
#define QMK_SHAPE_TRIANGLE_DOWN 51  /* corners (0,0), (w,0), (cx,h) */
#define QMK_SHAPE_TRIANGLE_LEFT 52  /* corners (w,0), (w,h), (0,cy) */
#define QMK_SHAPE_TRIANGLE_UP 53    /* corners (w,h), (0,h), (cx,0) */

/* Merge operations (d destination byte, s source byte). */
#define QMK_OP_REMOVE 17    /* d = 0 where s != 0 */
#define QMK_OP_TOGGLE_ON 18 /* set d becomes 0; elsewhere d = 1 where s != 0 */
#define QMK_OP_AND 19       /* d = (d != 0 && s != 0) */
#define QMK_OP_OR 20        /* d = 1 where s != 0 */
#define QMK_OP_XOR 21       /* d = d ^ s */
#define QMK_OP_COPY 22      /* d = s */

/* An owning mask of a shape (unknown codes give an empty mask).  Null with
 * QX_ERR_BAD_SIZE when width or height is below 2, QX_ERR_NO_MEMORY. */
QX_API QxMask *qxCreateMask(int32_t shape, int32_t width, int32_t height) QX_NOEXCEPT;
/* A view of width x height bytes at data, rows pitch bytes apart (width when
 * pitch is below 1).  dataSize must equal width * height (else null, no
 * error code), and the rows must lie within those bytes (a pitch above the
 * width gives null too).  The bytes are not touched. */
QX_API QxMask *qxCreateMaskEx(int32_t width, int32_t height, void *data, int64_t dataSize,
                              int32_t pitch) QX_NOEXCEPT;
QX_API void qxDestroyMask(QxMask *mask) QX_NOEXCEPT;
/* A new owning mask with the same width, height and bytes; referPos at its
 * centre and grayLevels 0.  Null on failure. */
QX_API QxMask *qmkClone(const QxMask *mask) QX_NOEXCEPT;

/* A zeroed block of the new size (at least 2 x 2).  0 for a null or view
 * mask, QX_ERR_BAD_SIZE, QX_ERR_NO_MEMORY (mask unchanged); 1 on success. */
QX_API int32_t qmkResize(QxMask *mask, int32_t width, int32_t height) QX_NOEXCEPT;
/* keepContent non-zero: the old content is rescaled (nearest neighbour) into
 * the new size; pixels whose source falls outside the old mask are 0. */
QX_API int32_t qmkResizeE1(QxMask *mask, int32_t width, int32_t height,
                           int32_t keepContent) QX_NOEXCEPT;
/* Rescales the content by factor (new sizes truncated; both must be above
 * 1).  1, or 0. */
QX_API int32_t qmkScale(QxMask *mask, float factor) QX_NOEXCEPT;

/* Applies op to every pixel of two masks of one width and height (nothing
 * happens otherwise); op 18 counts a destination byte of 1 as set. */
QX_API void qmkMerge(QxMask *dest, const QxMask *src, int32_t op) QX_NOEXCEPT;
/* Applies op to src from (srcX, srcY) onwards laid onto dest so that
 * (srcX, srcY) falls on (destX, destY); pixels outside either are skipped;
 * op 18 counts any non-zero destination byte as set. */
QX_API void qmkMergeEx(QxMask *dest, const QxMask *src, int32_t destX, int32_t destY, int32_t srcX,
                       int32_t srcY, int32_t op) QX_NOEXCEPT;
/* Every byte of the block: 1 where it was 0, else 0. */
QX_API void qmkToggle(QxMask *mask) QX_NOEXCEPT;
QX_API void qmkSetZero(QxMask *mask) QX_NOEXCEPT;
QX_API void qmkSetOne(QxMask *mask) QX_NOEXCEPT;

/* Non-zero pixels within width x height (padding not counted). */
QX_API int64_t qmkGetArea(const QxMask *mask) QX_NOEXCEPT;
QX_API int32_t qmkIsEmpty(const QxMask *mask) QX_NOEXCEPT;

/* -1 for a null mask (width, height, pitch); 0 / null / (0, 0) likewise for
 * the others. */
QX_API int32_t qmkGetWidth(const QxMask *mask) QX_NOEXCEPT;
QX_API int32_t qmkGetHeight(const QxMask *mask) QX_NOEXCEPT;
QX_API int32_t qmkGetPitch(const QxMask *mask) QX_NOEXCEPT;
QX_API int64_t qmkGetSize(const QxMask *mask) QX_NOEXCEPT;
QX_API uint8_t *qmkGetMatrix(const QxMask *mask) QX_NOEXCEPT;
QX_API __qx_point_ qmkGetReferPos(const QxMask *mask) QX_NOEXCEPT;
QX_API void qmkSetReferPos(QxMask *mask, int32_t x, int32_t y) QX_NOEXCEPT;

/* A new binary image (gray when grayLevels is 1) of the mask's size with
 * its bytes; null on failure. */
QX_API QxImage *qmkDeriveImage(const QxMask *mask) QX_NOEXCEPT;
/* Writes the mask into an image of an ordinary type, resized to the mask's
 * size: binary and gray take the bytes (gray with saturate: 255 where
 * non-zero), RGB takes them in B, G and R, RGBA in alpha only.  A view is
 * written only when it already has the mask's size.  A null image does
 * qmkDeriveImage.  Returns the image. */
QX_API QxImage *qmkDeriveImageEx(const QxMask *mask, QxImage *image, int32_t saturate) QX_NOEXCEPT;
/* A new mask with the bytes of a binary or gray image (grayLevels 1 for
 * gray).  Null with QX_ERR_BAD_TYPE for other types, QX_ERR_BAD_ARGUMENT
 * for an image without pixels, QX_ERR_NO_MEMORY. */
QX_API QxMask *qmkDeriveMask(const QxImage *image) QX_NOEXCEPT;
/* Derives a mask from an image of type 1 to 32 into mask (given a new block
 * when its size differs) or a new mask:
 *   binary  the bytes
 *   gray    rule 1: 1 where gray >= key (unsigned); else the levels
 *   RGB     rule 2: (R + G + B) / 3; else 1 where 0xFF000000 | R << 16 |
 *           G << 8 | B equals key
 *   RGBA    rule 1: 1 where alpha is non-zero; else the alpha bytes
 * grayLevels is 1 for the gray levels of a gray image; for RGB and RGBA
 * images it is 1 for rule 2 and 0 otherwise; 0 for binary images and rule 1.
 * QX_ERR_BAD_TYPE (mask returned unchanged) for other types and for a view
 * mask; QX_ERR_BAD_ARGUMENT for an image without pixels. */
QX_API QxMask *qmkDeriveMaskEx(const QxImage *image, uint32_t key, int32_t rule,
                               QxMask *mask) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_VEIL_H */

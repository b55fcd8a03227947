/*
 * qxtypes.h - records, codes and macros shared by every qx library.
 *
 * Contents:
 *   - the export macro QX_API and the C linkage brackets
 *   - error codes (QX_ERR_*), object kinds, image types (QIT_*)
 *   - element type codes of matrices and their helpers
 *   - the geometry records (points, rectangles, sizes, lines, boxes, colours)
 *   - the matrix record QxMatrix and the image record QxImage
 *
 * Conventions every header of the SDK relies on:
 *   - x grows to the right, y grows downwards; a pixel (x, y) has its centre
 *     at integer coordinates.
 *   - Rectangles (__qx_rect) are inclusive: right is the largest x and bottom
 *     the largest y inside them.
 *   - Pixels are stored row by row from the top; colour pixels blue first.
 *   - Angles are in degrees unless a function says radians.
 *   - The object that a library creates is destroyed by the same library.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_QXTYPES_H
#define QX_QXTYPES_H

#include <stddef.h>
#include <stdint.h>

/* ---- linkage and export --------------------------------------------- */

#ifdef __cplusplus
#define QX_BEGIN_DECLS extern "C" {
#define QX_END_DECLS }
/* No exception ever leaves an exported function. */
#define QX_NOEXCEPT noexcept
#else
#define QX_BEGIN_DECLS
#define QX_END_DECLS
#define QX_NOEXCEPT
#endif

#if defined(__GNUC__) || defined(__clang__)
#define QX_API __attribute__((visibility("default")))
#else
#define QX_API
#endif

/* ---- error codes ------------------------------------------------------ */

#define QX_ERR_NONE 0
#define QX_ERR_FAILED (-1)
#define QX_ERR_NO_MEMORY (-2)
#define QX_ERR_BAD_ARGUMENT (-3)
#define QX_ERR_MISMATCH (-4)
#define QX_ERR_BAD_SIZE (-5)
#define QX_ERR_BAD_TYPE (-6)
#define QX_ERR_OUT_OF_RANGE (-7)
#define QX_ERR_LOAD_FAILED (-14)
#define QX_ERR_ENCODE_FAILED (-15)

/* ---- object kinds (first field of every object record) ---------------- */

#define QX_KIND_MATRIX 1
#define QX_KIND_IMAGE 2
#define QX_KIND_MASK 3
#define QX_KIND_BLOB 4
#define QX_KIND_READING_BANK 6
#define QX_KIND_SEQUENCE 256
#define QX_KIND_LIST 257
#define QX_KIND_CLUSTER 258
#define QX_KIND_TREE 260
#define QX_KIND_CONTOUR 261

/* ---- image types ------------------------------------------------------- */

#define QIT_BIN 1
#define QIT_GRAY 8
#define QIT_RGB 24
#define QIT_RGBA 32
#define QIT_EXT (-1)
#define QIT_HSV 2034
#define QIT_YUV 2036
#define QIT_YCBCR 2037
/* 16-bit gray: one unsigned 16-bit value per pixel in the host's byte order
 * (little-endian here), 0 to 65535, as cameras of 10 to 16 bits deliver it
 * (a 12-bit camera's values stay 0 to 4095: no scaling on the way in).  The
 * image functions of pixo create, copy, view, resize and destroy it like
 * the ordinary types (rows padded to 4 bytes, or unpadded); its pixels live
 * in a pool block.  Functions written for 8-bit pixels refuse it with
 * QX_ERR_BAD_TYPE; the functions that take it say so. */
#define QIT_GRAY16 16

/* ---- element type codes ------------------------------------------------
 * Depth code in bits 0..2, channels minus one in bits 3..8.  Depth codes
 * 0 and 1 are one byte wide, 2 and 3 two bytes, 4 a 32-bit integer, 5 a
 * 32-bit float, 6 a 64-bit float and 7 four raw bytes.
 */
#define QX_DEPTH_U8 0
#define QX_DEPTH_S8 1
#define QX_DEPTH_U16 2
#define QX_DEPTH_S16 3
#define QX_DEPTH_S32 4
#define QX_DEPTH_F32 5
#define QX_DEPTH_F64 6
#define QX_DEPTH_RAW32 7

#define QX_MAKETYPE(depth, channels) ((int32_t)(((depth)&7) | ((((channels)-1) & 63) << 3)))
#define QX_TYPE_DEPTH(type) ((type)&7)
#define QX_TYPE_CHANNELS(type) ((((type) >> 3) & 63) + 1)

#define QX_8UC1 QX_MAKETYPE(QX_DEPTH_U8, 1)   /* 0  */
#define QX_16UC1 QX_MAKETYPE(QX_DEPTH_U16, 1) /* 2  */
#define QX_8UC3 QX_MAKETYPE(QX_DEPTH_U8, 3)   /* 16 */
#define QX_8UC4 QX_MAKETYPE(QX_DEPTH_U8, 4)   /* 24 */
#define QX_32SC1 QX_MAKETYPE(QX_DEPTH_S32, 1) /* 4  */
#define QX_32FC1 QX_MAKETYPE(QX_DEPTH_F32, 1) /* 5  */
#define QX_32FC3 QX_MAKETYPE(QX_DEPTH_F32, 3) /* 21 */
#define QX_64FC1 QX_MAKETYPE(QX_DEPTH_F64, 1) /* 6  */

/* ---- geometry records -------------------------------------------------- */

typedef struct __qx_point_ {
    int32_t x;
    int32_t y;
} __qx_point_;

typedef struct __qx_point_f_ {
    float x;
    float y;
} __qx_point_f_;

typedef struct __qx_point_f64_ {
    double x;
    double y;
} __qx_point_f64_;

/* Inclusive rectangle: right is the largest x, bottom the largest y. */
typedef struct __qx_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} __qx_rect;

typedef struct __qx_rect_f_ {
    float left;
    float top;
    float right;
    float bottom;
} __qx_rect_f_;

typedef struct __qx_rect_f64_ {
    double left;
    double top;
    double right;
    double bottom;
} __qx_rect_f64_;

typedef struct _qx_size_ {
    int32_t width;
    int32_t height;
} _qx_size_;

/* A displacement, x then y. */
typedef struct _qx_dim_ {
    int32_t dx;
    int32_t dy;
} _qx_dim_;

typedef struct __qx_line_ {
    __qx_point_ start;
    __qx_point_ end;
} __qx_line_;

typedef struct __qx_line_f_ {
    __qx_point_f_ start;
    __qx_point_f_ end;
} __qx_line_f_;

typedef struct __qx_line_f64_ {
    __qx_point_f64_ start;
    __qx_point_f64_ end;
} __qx_line_f64_;

/* Rotated rectangle (or fitted ellipse): centre, full side lengths along
 * the box's own axes, angle in degrees. */
typedef struct __qx_box2d_ {
    double cx;
    double cy;
    double width;
    double height;
    double angle;
} __qx_box2d_;

typedef struct __qx_rgb_ {
    uint8_t r;
    uint8_t g;
    uint8_t b;
} __qx_rgb_;

typedef struct __qx_rgba_ {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
} __qx_rgba_;

typedef enum __qx_bool_ { QX_FALSE = 0, QX_TRUE = 1 } __qx_bool_;

/* ---- matrix and image records ------------------------------------------ */

/* The element block pointer, seen through the element type in use. */
typedef union QxDataPtr {
    uint8_t *ptr;
    int8_t *s8;
    uint16_t *u16;
    int16_t *s16;
    int32_t *i;
    float *fl;
    double *db;
} QxDataPtr;

/* The ten fields a matrix and an image share, in this order. */
#define QX_MATRIX_FIELDS                                                                           \
    int32_t objKind;  /* 1 matrix, 2 image */                                                      \
    int32_t dataType; /* element type code */                                                      \
    int64_t size;     /* byte size of the element block */                                         \
    void *pHeap;      /* owned pool block, null for a view */                                      \
    int32_t reserved; /* not used; copied with the record */                                       \
    QxDataPtr data;   /* first byte of the first row */                                            \
    int32_t height;   /* rows */                                                                   \
    int32_t width;    /* elements per row */                                                       \
    int32_t pitch;    /* bytes from one row to the next */                                         \
    int32_t bVirtual  /* non-zero: the block belongs to someone else */

typedef struct QxMatrix {
    QX_MATRIX_FIELDS;
} QxMatrix;

/* An image is a matrix with three more fields; every matrix function
 * accepts an image cast to QxMatrix*. */
typedef struct QxImage {
    QX_MATRIX_FIELDS;
    int32_t imageType;   /* QIT_* */
    uint32_t originType; /* always 0 */
    uint32_t alignBytes; /* 4 padded rows, 1 unpadded rows, 0 external */
} QxImage;

/* One element of up to 16 bytes. */
typedef union QxScalar {
    uint8_t bytes[16];
    int32_t i[4];
    float f[4];
    double d[2];
} QxScalar;

#endif /* QX_QXTYPES_H */

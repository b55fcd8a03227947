/*
 * tablo.h - the typed matrix on which images sit, and the matrix heap.
 *
 * Contents:
 *   heap          qxMallocMatrixHeap, qxFreeMatrixHeap
 *   life cycle    qxInitializeMatrix, qxFinalizeMatrix, qxCreateMatrix(Ex),
 *                 qxDestroyMatrix, qxCloneMatrix
 *   buffers       qxmAttachBuffer(Ex), qxmDetachBuffer
 *   queries       qxmGetType, qxmGetPtr, qxmGetSize, qxmGetDims, qxElemSizeOf
 *   operations    qxmGetSub, qxmZero, qxmReshape(Ex), qxmFlip, qxmCopy
 *
 * A matrix owns its element block (bVirtual 0, block at pHeap, data.ptr
 * rounded up to 16 inside it) or views a block that belongs to someone else
 * (bVirtual non-zero, never freed).  Default rows are padded to 4 bytes.
 * An outside block handed to qxCreateMatrixEx or qxInitializeMatrix must
 * hold height rows of pitch bytes.
 *
 * Every function accepts an image (QxImage*) cast to QxMatrix*: the image
 * record begins with the same fields.
 *
 * Functions that can fail clear the calling thread's last error first and
 * set a negative QX_ERR_* code when they fail.  Sizes are computed in 64
 * bits: a row of 2^31 - 1 bytes or more is refused with QX_ERR_BAD_SIZE and
 * a block the pool cannot give with QX_ERR_NO_MEMORY; nothing is left
 * allocated then.  A matrix must not be written by two threads at once.
 */
#ifndef QX_TABLO_H
#define QX_TABLO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* Element size in bytes of an element type code (channels times depth). */
QX_API int32_t qxElemSizeOf(int32_t dataType) QX_NOEXCEPT;

/* Allocates size + 20 bytes (size above 0) into pHeap and points data.ptr at
 * the first 16-byte boundary inside; returns data.ptr, or null (pHeap and
 * data.ptr null) when the pool has no block.  Changes no other field and
 * does not free a previous block. */
QX_API void *qxMallocMatrixHeap(QxMatrix *m, int64_t size) QX_NOEXCEPT;
/* Frees the block at pHeap and sets pHeap to null; data.ptr is left as it
 * was.  Returns m (null for null). */
QX_API QxMatrix *qxFreeMatrixHeap(QxMatrix *m) QX_NOEXCEPT;

/* Fills a caller-provided record.  With data, the record views data with the
 * given pitch (or width times element size when pitch is 0 or less);
 * otherwise it owns a new block.  dataSize is not used.  Returns 1, or 0
 * with QX_ERR_BAD_SIZE, QX_ERR_BAD_TYPE or QX_ERR_NO_MEMORY. */
QX_API int32_t qxInitializeMatrix(QxMatrix *m, int32_t dataType, int32_t height, int32_t width,
                                  void *data, uint32_t dataSize, int32_t pitch) QX_NOEXCEPT;
QX_API QxMatrix *qxFinalizeMatrix(QxMatrix *m) QX_NOEXCEPT;
QX_API QxMatrix *qxCreateMatrixEx(int32_t dataType, int32_t height, int32_t width, void *data,
                                  uint32_t dataSize, int32_t pitch) QX_NOEXCEPT;
QX_API QxMatrix *qxCreateMatrix(int32_t dataType, int32_t height, int32_t width) QX_NOEXCEPT;
QX_API void qxDestroyMatrix(QxMatrix *m) QX_NOEXCEPT;
/* Copies src into dst (or a new matrix).  A virtual source gives a view of
 * the same block; an owning source a copy.  QX_ERR_MISMATCH when dst and src
 * differ in ownership. */
QX_API QxMatrix *qxCloneMatrix(const QxMatrix *src, QxMatrix *dst) QX_NOEXCEPT;

/* Points an owning m at the block of src (same type and size); the owned
 * block is kept and freed as usual.  1, or 0 with QX_ERR_MISMATCH or
 * QX_ERR_BAD_TYPE. */
QX_API int32_t qxmAttachBufferEx(QxMatrix *m, const QxMatrix *src) QX_NOEXCEPT;
QX_API int32_t qxmAttachBuffer(QxMatrix *m, void *buffer, uint32_t bufferSize) QX_NOEXCEPT;
/* Empties a virtual matrix (size 0, data.ptr null); an owning one is kept. */
QX_API void qxmDetachBuffer(QxMatrix *m) QX_NOEXCEPT;

QX_API int32_t qxmGetType(const QxMatrix *m) QX_NOEXCEPT;
QX_API void *qxmGetPtr(const QxMatrix *m) QX_NOEXCEPT;
QX_API int32_t qxmGetSize(const QxMatrix *m) QX_NOEXCEPT;
/* width, then height. */
QX_API _qx_size_ qxmGetDims(const QxMatrix *m) QX_NOEXCEPT;

/* Copies the part of src under the inclusive rect into dst (cut to the size
 * of dst) or into a new matrix.  The rectangle is clamped to src and the
 * clamped values are written back.  An empty rectangle, or a dst of another
 * type, gives dst back unchanged. */
QX_API QxMatrix *qxmGetSub(const QxMatrix *src, QxMatrix *dst, __qx_rect *rect) QX_NOEXCEPT;
/* Sets the whole block, row padding included, to 0. */
QX_API void qxmZero(QxMatrix *m) QX_NOEXCEPT;
/* New shape (and type) with default pitch (row bytes rounded up to 4) and
 * size = pitch * height.  An owning matrix whose byte size changes gets a
 * new, uninitialised block.  A view (bVirtual) keeps its block and accepts
 * only shapes whose rows lie inside the bytes it already reaches: the new
 * rows, the last one without its padding, must end within the old rows'
 * reach ((height - 1) * pitch + width * element bytes), else QX_ERR_BAD_SIZE.
 * So a 2 x 3 unpadded view (6 bytes) takes 1 x 6 (pitch 8, size 8) but not
 * 1 x 7 or 2 x 4; whole-block fills and copies of a view stop at the end
 * of its last row's elements.  1, or 0 when refused (QX_ERR_BAD_SIZE,
 * QX_ERR_BAD_TYPE, QX_ERR_NO_MEMORY; m unchanged). */
QX_API int32_t qxmReshapeEx(QxMatrix *m, int32_t dataType, int32_t height,
                            int32_t width) QX_NOEXCEPT;
/* As qxmReshapeEx with the current type; a virtual matrix is refused (0)
 * unless the shape is its own. */
QX_API int32_t qxmReshape(QxMatrix *m, int32_t height, int32_t width) QX_NOEXCEPT;
/* Mirrors in place: 0 half a turn, 1 left to right, 2 top to bottom. */
QX_API void qxmFlip(QxMatrix *m, int32_t mode) QX_NOEXCEPT;
/* Copies src into dst (same type, width and height, else nothing happens);
 * with a mask (one 8-bit channel, size of dst) only where it is non-zero. */
QX_API void qxmCopy(const QxMatrix *src, QxMatrix *dst, const QxMatrix *mask) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_TABLO_H */

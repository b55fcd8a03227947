// matrix.cpp - matrix heap, life cycle, buffers and queries.
#include "tablo_internal.h"

#include <qx/heapo.h>

#include <cstring>

using namespace qx;

namespace {

// The first 16-byte boundary inside a heap block: where its elements start.
uint8_t *alignedStart(void *block)
{
    auto addr = (reinterpret_cast<uintptr_t>(block) + 15) & ~uintptr_t{15};
    return reinterpret_cast<uint8_t *>(addr);
}

// Describes m without touching memory.  Returns 0 on success or the error
// code that refuses the shape.
int32_t describe(QxMatrix *m, int32_t dataType, int32_t height, int32_t width, void *data,
                 int32_t pitch)
{
    int64_t row = paddedRow(dataType, width);
    if (row <= 0)
        return QX_ERR_BAD_TYPE;
    if (height < 1 || row > kMaxRowBytes || pitch > kMaxRowBytes)
        return QX_ERR_BAD_SIZE;
    // An owned block must hold every row at the pitch asked for, even when
    // that pitch is wider than the padded row.
    int64_t size;
    if (!mulSize(height, !data && pitch > row ? pitch : row, &size))
        return QX_ERR_BAD_SIZE;
    m->objKind = QX_KIND_MATRIX;
    m->dataType = dataType;
    m->size = size;
    m->pHeap = nullptr;
    m->data.ptr = nullptr;
    m->bVirtual = 0;
    m->pitch = pitch > 0 ? pitch : static_cast<int32_t>(row);
    m->width = width;
    m->height = height;
    if (data) {
        m->bVirtual = 1;
        m->data.ptr = static_cast<uint8_t *>(data);
        if (pitch <= 0)
            m->pitch = static_cast<int32_t>(static_cast<int64_t>(width) * elemSize(dataType));
    }
    return QX_ERR_NONE;
}

} // namespace

extern "C" {

QX_API int32_t qxElemSizeOf(int32_t dataType) noexcept
{
    return elemSize(dataType);
}

QX_API void *qxMallocMatrixHeap(QxMatrix *m, int64_t size) noexcept
{
    QX_PRECONDITION(m && size > 0);
    if (!m)
        return nullptr;
    void *block = size > 0 && size <= INT64_MAX - 20 ? qxAlloc(size + 20) : nullptr;
    m->pHeap = block;
    if (!block) {
        m->data.ptr = nullptr;
        return nullptr;
    }
    m->data.ptr = alignedStart(block);
    return m->data.ptr;
}

QX_API QxMatrix *qxFreeMatrixHeap(QxMatrix *m) noexcept
{
    if (!m)
        return nullptr;
    qxFree(m->pHeap);
    m->pHeap = nullptr;
    return m;
}

QX_API int32_t qxInitializeMatrix(QxMatrix *m, int32_t dataType, int32_t height, int32_t width,
                                  void *data, uint32_t /*dataSize*/, int32_t pitch) noexcept
{
    clearError();
    if (!m)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    QxMatrix described{};
    if (int32_t err = describe(&described, dataType, height, width, data, pitch))
        return fail(err, 0);
    if (!data && !qxMallocMatrixHeap(&described, described.size))
        return fail(QX_ERR_NO_MEMORY, 0);
    described.reserved = m->reserved;
    *m = described;
    return 1;
}

QX_API QxMatrix *qxFinalizeMatrix(QxMatrix *m) noexcept
{
    if (m && !m->bVirtual && m->size > 0) {
        // An emptied record has no elements.  Keeping data.ptr would leave
        // it pointing into the block just freed, or at an attached buffer
        // that a later release (the record no longer has a pHeap) would
        // take for its own pool block and free.
        releasePixels(m);
        m->data.ptr = nullptr;
    }
    return m;
}

QX_API QxMatrix *qxCreateMatrixEx(int32_t dataType, int32_t height, int32_t width, void *data,
                                  uint32_t dataSize, int32_t pitch) noexcept
{
    clearError();
    if (height < 1 || width < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxMatrix *>(nullptr));
    QxMatrix probe{};
    if (int32_t err = describe(&probe, dataType, height, width, data, pitch))
        return fail(err, static_cast<QxMatrix *>(nullptr));
    auto *m = static_cast<QxMatrix *>(qxAlloc(sizeof(QxMatrix)));
    if (!m)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMatrix *>(nullptr));
    m->reserved = 0;
    if (!qxInitializeMatrix(m, dataType, height, width, data, dataSize, pitch)) {
        int32_t err = qxGetLastError();
        qxFree(m);
        return fail(err, static_cast<QxMatrix *>(nullptr));
    }
    return m;
}

QX_API QxMatrix *qxCreateMatrix(int32_t dataType, int32_t height, int32_t width) noexcept
{
    return qxCreateMatrixEx(dataType, height, width, nullptr, 0, -1);
}

QX_API void qxDestroyMatrix(QxMatrix *m) noexcept
{
    if (!m)
        return;
    qxFinalizeMatrix(m);
    qxFree(m);
}

QX_API QxMatrix *qxCloneMatrix(const QxMatrix *src, QxMatrix *dst) noexcept
{
    clearError();
    if (!src)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMatrix *>(nullptr));
    bool srcVirtual = src->bVirtual != 0;
    if (dst) {
        if ((dst->bVirtual != 0) != srcVirtual)
            return fail(QX_ERR_MISMATCH, static_cast<QxMatrix *>(nullptr));
        // A view dst is pointed at src's block below, so its own block does
        // not limit the new shape.
        uint8_t *viewed = dst->data.ptr;
        if (srcVirtual)
            dst->data.ptr = nullptr;
        if (!qxmReshapeEx(dst, src->dataType, src->height, src->width)) {
            dst->data.ptr = viewed;
            return nullptr;
        }
    } else if (srcVirtual) {
        dst = qxCreateMatrixEx(src->dataType, src->height, src->width, src->data.ptr,
                               static_cast<uint32_t>(src->size), src->pitch);
        if (dst && !src->data.ptr) {
            // A detached view stays a view: the creator would have given it
            // a block of its own.
            qxFreeMatrixHeap(dst);
            dst->bVirtual = 1;
        }
    } else {
        dst = qxCreateMatrix(src->dataType, src->height, src->width);
    }
    if (!dst)
        return nullptr;

    if (srcVirtual) {
        dst->pitch = src->pitch;
        dst->size = src->size;
        dst->data.ptr = src->data.ptr;
        return dst;
    }
    if (dst->size != src->size) {
        QxMatrix fresh = *dst;
        if (!qxMallocMatrixHeap(&fresh, src->size))
            return fail(QX_ERR_NO_MEMORY, static_cast<QxMatrix *>(nullptr));
        releasePixels(dst);
        dst->pHeap = fresh.pHeap;
        dst->data.ptr = fresh.data.ptr;
    }
    dst->pitch = src->pitch;
    dst->size = src->size;
    if (src->size > 0 && src->data.ptr && dst->data.ptr)
        std::memcpy(dst->data.ptr, src->data.ptr, static_cast<size_t>(src->size));
    return dst;
}

QX_API int32_t qxmAttachBufferEx(QxMatrix *m, const QxMatrix *src) noexcept
{
    clearError();
    if (!m || !src)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    // An image whose pixels are (or were) a pool block at data.ptr has
    // nowhere else to keep that block: attaching would lose it, and the
    // image would later free the attached bytes as its own.
    if (m->bVirtual || poolLayout(m))
        return fail(QX_ERR_MISMATCH, 0);
    if (m->dataType != src->dataType)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (m->size != src->size)
        return fail(QX_ERR_MISMATCH, 0);
    m->data.ptr = src->data.ptr;
    return 1;
}

QX_API int32_t qxmAttachBuffer(QxMatrix *m, void *buffer, uint32_t bufferSize) noexcept
{
    clearError();
    if (!m || !buffer)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (m->bVirtual || poolLayout(m) || static_cast<int64_t>(bufferSize) != m->size)
        return fail(QX_ERR_MISMATCH, 0);
    m->data.ptr = static_cast<uint8_t *>(buffer);
    return 1;
}

QX_API void qxmDetachBuffer(QxMatrix *m) noexcept
{
    if (m && m->bVirtual) {
        m->size = 0;
        m->data.ptr = nullptr;
    }
}

QX_API int32_t qxmGetType(const QxMatrix *m) noexcept
{
    return m ? m->dataType : 0;
}

QX_API void *qxmGetPtr(const QxMatrix *m) noexcept
{
    return m ? m->data.ptr : nullptr;
}

QX_API int32_t qxmGetSize(const QxMatrix *m) noexcept
{
    return m ? static_cast<int32_t>(m->size) : 0;
}

QX_API _qx_size_ qxmGetDims(const QxMatrix *m) noexcept
{
    return m ? _qx_size_{m->width, m->height} : _qx_size_{0, 0};
}

} // extern "C"

// ops.cpp - sub-matrices, zeroing, reshaping, mirroring and copying.
#include "tablo_internal.h"

#include <qx/heapo.h>

#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

// Shared by both reshapes: gives m the new shape, replacing an owned block
// whose byte size changes.  The new block is taken before the old one is
// let go, so a refusal leaves m as it was.
int32_t reshapeTo(QxMatrix *m, int32_t dataType, int32_t height, int32_t width)
{
    if (height < 1 || width < 1)
        return fail(QX_ERR_BAD_SIZE, 0);
    int64_t pitch = paddedRow(dataType, width);
    int64_t size;
    if (pitch > kMaxRowBytes || !mulSize(height, pitch, &size))
        return fail(QX_ERR_BAD_SIZE, 0);
    // A view cannot grow: the block it looks at belongs to someone else and
    // holds no more than its present rows (which, for an unpadded pitch, may
    // be fewer bytes than its recorded size).  What counts is the bytes the
    // new rows touch, the last row without its padding.  The recorded size
    // is pitch * height as for any matrix; whole-block work on a view
    // (qxmZero, copies) stops where its last row's elements end, so it stays
    // inside the caller's bytes.  A view without elements has no block to
    // outgrow.
    if (m->bVirtual && m->data.ptr) {
        int64_t held = blockBytes(m);
        int64_t touched = (height - 1) * pitch + int64_t{width} * elemSize(dataType);
        if (touched > held)
            return fail(QX_ERR_BAD_SIZE, 0);
    }
    if (size != m->size && !m->bVirtual) {
        QxMatrix fresh = *m;
        if (!qxMallocMatrixHeap(&fresh, size))
            return fail(QX_ERR_NO_MEMORY, 0);
        releasePixels(m);
        m->pHeap = fresh.pHeap;
        m->data.ptr = fresh.data.ptr;
    }
    m->pitch = static_cast<int32_t>(pitch);
    m->size = size;
    m->height = height;
    m->width = width;
    m->dataType = dataType;
    return 1;
}

void swapBytes(uint8_t *a, uint8_t *b, size_t n)
{
    uint8_t tmp[64];
    while (n > 0) {
        size_t k = std::min(n, sizeof tmp);
        std::memcpy(tmp, a, k);
        std::memcpy(a, b, k);
        std::memcpy(b, tmp, k);
        a += k;
        b += k;
        n -= k;
    }
}

// Reverses the order of the elements of one row in place.
void mirrorRow(uint8_t *row, int32_t width, int32_t es)
{
    for (int32_t i = 0, j = width - 1; i < j; ++i, --j)
        swapBytes(row + static_cast<int64_t>(i) * es, row + static_cast<int64_t>(j) * es,
                  static_cast<size_t>(es));
}

} // namespace

extern "C" {

QX_API QxMatrix *qxmGetSub(const QxMatrix *src, QxMatrix *dst, __qx_rect *rect) noexcept
{
    if (!src || !rect || !rowsInside(src))
        return dst;
    rect->left = std::max(rect->left, 0);
    rect->top = std::max(rect->top, 0);
    rect->right = std::min(rect->right, src->width - 1);
    rect->bottom = std::min(rect->bottom, src->height - 1);
    int64_t subW = static_cast<int64_t>(rect->right) - rect->left + 1;
    int64_t subH = static_cast<int64_t>(rect->bottom) - rect->top + 1;
    if (subW <= 0 || subH <= 0)
        return dst;
    if (dst) {
        if (dst->dataType != src->dataType || !rowsInside(dst))
            return dst;
        subW = std::min<int64_t>(subW, dst->width);
        subH = std::min<int64_t>(subH, dst->height);
    } else {
        dst = qxCreateMatrix(src->dataType, static_cast<int32_t>(subH), static_cast<int32_t>(subW));
        if (!dst)
            return nullptr;
    }
    // dst may be src itself (or share its block): the source rows lie at or
    // after the rows written, so moving rows top down never reads a row
    // already overwritten.
    int64_t es = elemSize(src->dataType);
    for (int64_t i = 0; i < subH; ++i)
        std::memmove(rowAt(dst, i), rowAt(src, rect->top + i) + rect->left * es,
                     static_cast<size_t>(subW * es));
    return dst;
}

QX_API void qxmZero(QxMatrix *m) noexcept
{
    if (m && m->data.ptr)
        std::memset(m->data.ptr, 0, static_cast<size_t>(blockBytes(m)));
}

QX_API int32_t qxmReshapeEx(QxMatrix *m, int32_t dataType, int32_t height, int32_t width) noexcept
{
    clearError();
    if (!m)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (m->height == height && m->width == width && m->dataType == dataType)
        return 1;
    return reshapeTo(m, dataType, height, width);
}

QX_API int32_t qxmReshape(QxMatrix *m, int32_t height, int32_t width) noexcept
{
    clearError();
    if (!m)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (m->height == height && m->width == width)
        return 1;
    if (m->bVirtual)
        return 0;
    return reshapeTo(m, m->dataType, height, width);
}

QX_API void qxmFlip(QxMatrix *m, int32_t mode) noexcept
{
    clearError();
    if (!m) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return;
    }
    if ((mode != 0 && mode != 1 && mode != 2) || !rowsInside(m))
        return;
    // Mirrors in place: the result equals mirroring into a temporary and
    // copying back, without the temporary block.
    int32_t es = elemSize(m->dataType);
    size_t bytes = static_cast<size_t>(rowBytes(m));
    if (mode == 0 || mode == 2) {
        for (int64_t i = 0, j = m->height - 1; i < j; ++i, --j)
            swapBytes(rowAt(m, i), rowAt(m, j), bytes);
    }
    if (mode == 0 || mode == 1) {
        for (int64_t i = 0; i < m->height; ++i)
            mirrorRow(rowAt(m, i), m->width, es);
    }
}

QX_API void qxmCopy(const QxMatrix *src, QxMatrix *dst, const QxMatrix *mask) noexcept
{
    if (!src || !dst || src == dst || !src->data.ptr || !dst->data.ptr)
        return;
    if (dst->dataType != src->dataType || dst->width != src->width || dst->height != src->height)
        return;
    size_t bytes = static_cast<size_t>(rowBytes(src));
    if (!mask) {
        if (src->size == dst->size && src->pitch == dst->pitch) {
            std::memcpy(dst->data.ptr, src->data.ptr,
                        static_cast<size_t>(std::min(blockBytes(src), blockBytes(dst))));
            return;
        }
        if (!rowsInside(src) || !rowsInside(dst))
            return;
        for (int64_t i = 0; i < src->height; ++i)
            std::memcpy(rowAt(dst, i), rowAt(src, i), bytes);
        return;
    }
    if ((mask->dataType & 0x1ff) != 0 || mask->width != dst->width || mask->height != dst->height ||
        !rowsInside(mask) || !rowsInside(src) || !rowsInside(dst))
        return;
    int32_t es = elemSize(src->dataType);
    for (int64_t i = 0; i < src->height; ++i) {
        const uint8_t *mrow = rowAt(mask, i);
        const uint8_t *s = rowAt(src, i);
        uint8_t *d = rowAt(dst, i);
        for (int64_t j = 0; j < src->width; ++j)
            if (mrow[j])
                std::memcpy(d + j * es, s + j * es, static_cast<size_t>(es));
    }
}

} // extern "C"

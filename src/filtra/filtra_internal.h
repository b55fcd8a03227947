// filtra_internal.h - what the filters and transforms share: checked views
// of the source, the destination rules (a new object, or a given one of the
// right type and size, computed apart when it shares pixels with the
// source), error reporting and the replicate padding of rows.
#ifndef QX_FILTRA_INTERNAL_H
#define QX_FILTRA_INTERNAL_H

#include <qx/envo.h>
#include <qx/filtra.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include "qx_guard.h"
#include "qx_image.h"
#include "qx_rows.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qx::filtra {

// Rows of pixels: width pixels of cn values of depth bytes, pitch bytes
// apart.  Byte images have depth 1 and cn their channels; 16-bit gray has
// cn 1 and depth 2; a matrix has depth 1 and cn the bytes of an element.
struct Plane {
    uint8_t *data = nullptr;
    int64_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cn = 1; // bytes (channels) per pixel, or bytes per element
    int32_t depth = 1;
    uint8_t *row(int64_t y) const noexcept { return data + y * pitch; }
    // Row y as values of T (uint16_t for 16-bit gray).
    template <typename T> T *rowOf(int64_t y) const noexcept
    {
        return reinterpret_cast<T *>(data + y * pitch);
    }
    int64_t rowBytes() const noexcept { return static_cast<int64_t>(width) * cn * depth; }
};

// Sets the calling thread's last error and answers the failure value.
template <typename T = std::nullptr_t> inline T fail(int32_t code, T failure = T{}) noexcept
{
    qxeSetLastError(code);
    return failure;
}

// A usable source: a gray, RGB or RGBA image whose rows fit its block, and
// with wide set a 16-bit gray one too (rows on even addresses).  Answers 0
// and fills *out, or the error code.
int32_t sourcePlane(const QxImage *src, Plane *out, bool wide = false) noexcept;

// The median of a 16-bit gray image (median16.cpp), for qxfMedian.
QxImage *median16(const QxImage *src, const Plane &s, int32_t ksize, QxImage *dst);

// True when the result sizes are allowed (see QXF_MAX_SIDE, QXF_MAX_PIXELS).
inline bool resultSizeOk(int64_t width, int64_t height) noexcept
{
    return width >= 1 && height >= 1 && width <= QXF_MAX_SIDE && height <= QXF_MAX_SIDE &&
           width * height <= QXF_MAX_PIXELS;
}

// True when the blocks of two records overlap.
bool blocksOverlap(const QxMatrix *a, const QxMatrix *b) noexcept;

// The destination of an image result.  open() checks a given dst or makes
// the result image (a temporary one when dst shares the source's pixels);
// plane() is where to write; close() copies a temporary into dst and hands
// the result over.  An object destroyed without close() frees what it made.
class ImageOut {
public:
    ImageOut() = default;
    ImageOut(const ImageOut &) = delete;
    ImageOut &operator=(const ImageOut &) = delete;
    ~ImageOut();
    // 0 or the error code.
    int32_t open(const QxImage *src, int32_t type, int32_t width, int32_t height,
                 QxImage *dst) noexcept;
    const Plane &plane() const noexcept { return plane_; }
    QxImage *close() noexcept;

private:
    QxImage *dst_ = nullptr;  // the caller's
    QxImage *made_ = nullptr; // ours: the result, or a temporary for dst
    Plane plane_;
};

// The same for a matrix result of elemType.
class MatrixOut {
public:
    MatrixOut() = default;
    MatrixOut(const MatrixOut &) = delete;
    MatrixOut &operator=(const MatrixOut &) = delete;
    ~MatrixOut();
    int32_t open(const QxMatrix *src1, const QxMatrix *src2, int32_t elemType, int32_t width,
                 int32_t height, QxMatrix *dst) noexcept;
    const Plane &plane() const noexcept { return plane_; } // cn = bytes per element
    QxMatrix *close() noexcept;

private:
    QxMatrix *dst_ = nullptr;
    QxMatrix *made_ = nullptr;
    Plane plane_;
};

// Copies a row of width pixels of cn bytes into out with left pixels of
// the first pixel before it and right pixels of the last after it.
template <typename T>
inline void padRow(const T *row, int32_t width, int32_t cn, int32_t left, int32_t right,
                   T *out) noexcept
{
    for (int32_t i = 0; i < left; ++i)
        std::memcpy(out + static_cast<int64_t>(i) * cn, row, sizeof(T) * cn);
    std::memcpy(out + static_cast<int64_t>(left) * cn, row, sizeof(T) * width * cn);
    T *after = out + static_cast<int64_t>(left + width) * cn;
    for (int32_t i = 0; i < right; ++i)
        std::memcpy(after + static_cast<int64_t>(i) * cn,
                    row + static_cast<int64_t>(width - 1) * cn, sizeof(T) * cn);
}

inline int32_t clampIndex(int64_t i, int32_t n) noexcept
{
    return static_cast<int32_t>(i < 0 ? 0 : i >= n ? n - 1 : i);
}

inline bool isFinite(double v) noexcept
{
    return std::isfinite(v);
}

} // namespace qx::filtra

#endif // QX_FILTRA_INTERNAL_H

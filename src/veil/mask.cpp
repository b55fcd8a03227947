// mask.cpp - creating masks in their shapes, views of outside bytes,
// destroying, cloning, resizing and scaling, and the mask getters.
#include "veil_internal.h"

#include <cstring>

using namespace qx;

namespace {

// Rows padded to 4 bytes; false when the block would not fit.
bool paddedLayout(int32_t width, int32_t height, int32_t *pitch, int64_t *size)
{
    // Width rounded up to a multiple of 4: 5 gives 8 and 8 stays 8; rows longer than kMaxRowBytes
    // are refused.
    int64_t p = (static_cast<int64_t>(width) + 3) & ~int64_t{3};
    if (p > kMaxRowBytes || !mulSize(height, p, size))
        return false;
    *pitch = static_cast<int32_t>(p);
    return true;
}

QxMask *newRecord()
{
    // Zero-filled, so bVirtual, grayLevels and the block pointers start at 0.
    auto *m = static_cast<QxMask *>(qxAlloc(sizeof(QxMask)));
    if (m)
        std::memset(m, 0, sizeof *m);
    return m;
}

void fillEllipse(QxMask *m)
{
    // Centre and radii are both width / 2 and height / 2, and qxCreateMask keeps both sizes at
    // least 2, so neither radius is 0. Example 5 x 4: cx = cy = 2; row 0 sets only x = 2, and row
    // 3 (dy = 1) sets x = 1 to 3, where dx * dx / 4 is at most 0.75.
    const int32_t cx = m->width / 2, cy = m->height / 2;
    const double rx2 = static_cast<double>(cx) * cx, ry2 = static_cast<double>(cy) * cy;
    for (int64_t y = 0; y < m->height; ++y) {
        uint8_t *row = rowAt(m, y);
        double dy = static_cast<double>(y - cy);
        double fy = dy * dy / ry2;
        for (int64_t x = 0; x < m->width; ++x) {
            double dx = static_cast<double>(x - cx);
            // Compared in single precision, as the value is kept.
            row[x] = static_cast<float>(dx * dx / rx2 + fy) <= 1.0f;
        }
    }
}

void fillCross(QxMask *m)
{
    const int32_t cx = m->width / 2, cy = m->height / 2;
    // Row cy and column cx become 1, e.g. width 4 gives column 2; everything else stays 0 from
    // fillShape.
    std::memset(rowAt(m, cy), 1, static_cast<size_t>(m->width));
    for (int64_t y = 0; y < m->height; ++y)
        rowAt(m, y)[cx] = 1;
}

// Triangles by the crossing rule: a pixel is inside when an odd number of
// edges cross its row to the right of it.
void fillTriangle(QxMask *m, const double corners[3][2])
{
    for (int64_t y = 0; y < m->height; ++y) {
        double crossings[3];
        int count = 0;
        const double py = static_cast<double>(y);
        for (int i = 0; i < 3; ++i) {
            const double *a = corners[i], *b = corners[(i + 1) % 3];
            if (a[1] == b[1])
                continue;
            double lo = a[1] < b[1] ? a[1] : b[1], hi = a[1] < b[1] ? b[1] : a[1];
            // The half-open range [lo, hi) counts a corner shared by two edges once; horizontal
            // edges, skipped above, never cross a row.
            if (py >= lo && py < hi)
                crossings[count++] = a[0] + (py - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
        }
        uint8_t *row = rowAt(m, y);
        for (int64_t x = 0; x < m->width; ++x) {
            int right = 0;
            for (int k = 0; k < count; ++k)
                right += crossings[k] > static_cast<double>(x);
            // Example for shape 51 with w = h = 4, row 2: the slanted edges cross at 3 and 1, so x
            // = 0 has two crossings to its right (outside), x = 1 and 2 have one (inside), x = 3
            // none.
            row[x] = right & 1;
        }
    }
}

void fillShape(QxMask *m, int32_t shape)
{
    // The block is cleared first, so unknown shapes stay empty, and 1 and 2 set every byte,
    // padding included; triangle corners use w and h, one past the last pixel, with the apex at
    // (w, cy) for 50, (cx, h) for 51, (0, cy) for 52 and (cx, 0) for 53.
    const double w = m->width, h = m->height;
    const double cx = m->width / 2, cy = m->height / 2;
    std::memset(m->data.ptr, 0, static_cast<size_t>(m->size));
    switch (shape) {
    case 1:
    case 2: std::memset(m->data.ptr, 1, static_cast<size_t>(m->size)); break;
    case 3: fillEllipse(m); break;
    case 4: fillCross(m); break;
    case 50: {
        const double c[3][2] = {{0, 0}, {w, cy}, {0, h}};
        fillTriangle(m, c);
        break;
    }
    case 51: {
        const double c[3][2] = {{0, 0}, {w, 0}, {cx, h}};
        fillTriangle(m, c);
        break;
    }
    case 52: {
        const double c[3][2] = {{w, 0}, {w, h}, {0, cy}};
        fillTriangle(m, c);
        break;
    }
    case 53: {
        const double c[3][2] = {{w, h}, {0, h}, {cx, 0}};
        fillTriangle(m, c);
        break;
    }
    default: break; // empty
    }
}

// Nearest-neighbour copy of src's content into dst's (zeroed) block.
void rescaleInto(const QxMask *src, QxMask *dst)
{
    // Destination index i reads source index i / ratio rounded half up; indices landing at or past
    // the source size are skipped and stay 0. Example 4 to 8 columns: x = 3 reads column 2, x = 7
    // gives 4 and is skipped.
    const float sx = static_cast<float>(dst->width) / static_cast<float>(src->width);
    const float sy = static_cast<float>(dst->height) / static_cast<float>(src->height);
    for (int64_t y = 0; y < dst->height; ++y) {
        auto fy = static_cast<int64_t>(static_cast<float>(y) / sy + 0.5f);
        if (fy >= src->height)
            continue;
        const uint8_t *s = rowAt(src, fy);
        uint8_t *d = rowAt(dst, y);
        for (int64_t x = 0; x < dst->width; ++x) {
            auto fx = static_cast<int64_t>(static_cast<float>(x) / sx + 0.5f);
            if (fx < src->width)
                d[x] = s[fx];
        }
    }
}

} // namespace

namespace qx {

QxMask *newOwningMask(int32_t width, int32_t height) noexcept
{
    // A failed block allocation frees the record again, so nothing is left behind.
    int32_t pitch;
    int64_t size;
    if (width < 1 || height < 1 || !paddedLayout(width, height, &pitch, &size))
        return fail(QX_ERR_BAD_SIZE, static_cast<QxMask *>(nullptr));
    QxMask *m = newRecord();
    if (!m)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMask *>(nullptr));
    m->objKind = QX_KIND_MASK;
    m->dataType = QX_8UC1;
    m->size = size;
    m->height = height;
    m->width = width;
    m->pitch = pitch;
    m->referPos = centreOf(width, height);
    if (!qxMallocMatrixHeap(asMatrix(m), size)) {
        qxFree(m);
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMask *>(nullptr));
    }
    return m;
}

int32_t reblockMask(QxMask *m, int32_t width, int32_t height) noexcept
{
    int32_t pitch;
    int64_t size;
    if (width < 1 || height < 1 || !paddedLayout(width, height, &pitch, &size))
        return QX_ERR_BAD_SIZE;
    // The new block is taken through a copy of the record, so on failure m is untouched, and the
    // old block is freed only afterwards. Example: 5 x 4 to 6 x 4 keeps pitch 8 and size 32, so
    // the block is reused and not cleared.
    if (size != m->size || !m->data.ptr) {
        QxMask fresh = *m;
        if (!qxMallocMatrixHeap(asMatrix(&fresh), size))
            return QX_ERR_NO_MEMORY;
        qxFreeMatrixHeap(asMatrix(m));
        m->pHeap = fresh.pHeap;
        m->data.ptr = fresh.data.ptr;
    }
    m->size = size;
    m->width = width;
    m->height = height;
    m->pitch = pitch;
    m->referPos = centreOf(width, height);
    return QX_ERR_NONE;
}

} // namespace qx

extern "C" {

QX_API QxMask *qxCreateMask(int32_t shape, int32_t width, int32_t height) noexcept
{
    clearError();
    // Stricter than newOwningMask, which accepts 1 x 1.
    if (width < 2 || height < 2)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxMask *>(nullptr));
    QxMask *m = newOwningMask(width, height);
    if (m)
        fillShape(m, shape);
    return m;
}

QX_API QxMask *qxCreateMaskEx(int32_t width, int32_t height, void *data, int64_t dataSize,
                              int32_t pitch) noexcept
{
    clearError();
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxMask *>(nullptr));
    // A size other than width times height returns null without setting an error.
    if (dataSize != static_cast<int64_t>(width) * height)
        return nullptr;
    if (!data)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMask *>(nullptr));
    // A pitch below 1 means rows of exactly width bytes. Example: width 10, height 3, dataSize 30
    // and pitch 12 give 2 * 12 + 10 = 34 > 30, refused.
    int32_t rowPitch = pitch < 1 ? width : pitch;
    // Every row must lie within the dataSize bytes given.
    if (static_cast<int64_t>(height - 1) * rowPitch + width > dataSize)
        return nullptr;
    QxMask *m = newRecord();
    if (!m)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMask *>(nullptr));
    m->objKind = QX_KIND_MASK;
    m->dataType = QX_8UC1;
    m->size = dataSize;
    m->data.ptr = static_cast<uint8_t *>(data);
    m->height = height;
    m->width = width;
    m->pitch = rowPitch;
    // As a view, qxDestroyMask frees only the record, never the caller's bytes.
    m->bVirtual = 1;
    m->referPos = centreOf(width, height);
    return m;
}

QX_API void qxDestroyMask(QxMask *mask) noexcept
{
    if (!mask)
        return;
    if (!mask->bVirtual)
        qxFreeMatrixHeap(asMatrix(mask));
    qxFree(mask);
}

QX_API QxMask *qmkClone(const QxMask *mask) noexcept
{
    clearError();
    if (!maskUsable(mask))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMask *>(nullptr));
    // The copy owns its block even when the source is a view; only bytes are copied, so referPos
    // is the centre and grayLevels 0 as newOwningMask sets them.
    QxMask *copy = newOwningMask(mask->width, mask->height);
    if (!copy)
        return nullptr;
    if (copy->pitch == mask->pitch && copy->size == mask->size) {
        std::memcpy(copy->data.ptr, mask->data.ptr, static_cast<size_t>(copy->size));
    } else {
        // Padding is zeroed since only width bytes of each row are copied.
        std::memset(copy->data.ptr, 0, static_cast<size_t>(copy->size));
        for (int64_t y = 0; y < mask->height; ++y)
            std::memcpy(rowAt(copy, y), rowAt(mask, y), static_cast<size_t>(mask->width));
    }
    return copy;
}

// Content is discarded; the new block is zeroed.
QX_API int32_t qmkResize(QxMask *mask, int32_t width, int32_t height) noexcept
{
    return qmkResizeE1(mask, width, height, 0);
}

QX_API int32_t qmkResizeE1(QxMask *mask, int32_t width, int32_t height,
                           int32_t keepContent) noexcept
{
    clearError();
    if (!mask)
        return 0;
    if (width < 2 || height < 2)
        return fail(QX_ERR_BAD_SIZE, 0);
    if (mask->bVirtual)
        return 0;
    // Without keepContent, or with no usable content to keep, the mask is reblocked in place and
    // zeroed; the result is 1 on success and 0 on any refusal.
    if (!keepContent || !maskUsable(mask)) {
        if (int32_t err = reblockMask(mask, width, height))
            return fail(err, 0);
        std::memset(mask->data.ptr, 0, static_cast<size_t>(mask->size));
        return 1;
    }
    // The old block stays until the new one is filled from it.
    QxMask fresh = *mask;
    // With no block pointer reblockMask must allocate, so fresh gets its own block and the mask's
    // old one stays readable for rescaleInto.
    fresh.pHeap = nullptr;
    fresh.data.ptr = nullptr;
    if (int32_t err = reblockMask(&fresh, width, height))
        return fail(err, 0);
    std::memset(fresh.data.ptr, 0, static_cast<size_t>(fresh.size));
    rescaleInto(mask, &fresh);
    // Freed only after rescaleInto has read it; the assignment then takes every field from fresh,
    // grayLevels included, with referPos at the new centre.
    qxFreeMatrixHeap(asMatrix(mask));
    *mask = fresh;
    return 1;
}

QX_API int32_t qmkScale(QxMask *mask, float factor) noexcept
{
    clearError();
    if (!mask || mask->bVirtual)
        return 0;
    float w = static_cast<float>(mask->width) * factor;
    float h = static_cast<float>(mask->height) * factor;
    // Truncated sizes must be above 1 and fit in 32 bits (NaN fails too).
    if (!(w >= 2.0f && w < 2147483648.0f && h >= 2.0f && h < 2147483648.0f))
        return 0;
    // Example: 10 x 7 with factor 0.5 gives 5 x 3 (3.5 truncated); factor 0.2 gives 2 x 1.4 and is
    // refused above.
    return qmkResizeE1(mask, static_cast<int32_t>(w), static_cast<int32_t>(h), 1);
}

// A null mask answers -1 here and for height and pitch, 0 for size, null for the bytes and (0, 0)
// for referPos.
QX_API int32_t qmkGetWidth(const QxMask *mask) noexcept
{
    return mask ? mask->width : -1;
}

QX_API int32_t qmkGetHeight(const QxMask *mask) noexcept
{
    return mask ? mask->height : -1;
}

QX_API int32_t qmkGetPitch(const QxMask *mask) noexcept
{
    return mask ? mask->pitch : -1;
}

QX_API int64_t qmkGetSize(const QxMask *mask) noexcept
{
    return mask ? mask->size : 0;
}

QX_API uint8_t *qmkGetMatrix(const QxMask *mask) noexcept
{
    return mask ? mask->data.ptr : nullptr;
}

QX_API __qx_point_ qmkGetReferPos(const QxMask *mask) noexcept
{
    return mask ? mask->referPos : __qx_point_{0, 0};
}

QX_API void qmkSetReferPos(QxMask *mask, int32_t x, int32_t y) noexcept
{
    // Any point is accepted, inside the mask or not.
    if (mask)
        mask->referPos = {x, y};
}

} // extern "C"

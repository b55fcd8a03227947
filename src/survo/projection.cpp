// projection.cpp - column and row projections of the included pixels, plain
// and weighted by position.
//
//   qxProject, qxProjectE1
//
// Column sums of one-byte rows add whole rows into 16-bit lanes, which are
// folded into 64-bit totals every 257 rows; row sums reduce each row.  The
// weighted forms are plain loops with exact 64-bit integer sums.
#include <qx/survo.h>

#include "pixel_loops.h"
#include "region_stats.h"

#include "qx_wide.h"
#include <cstring>

using namespace qx::survo;

namespace {

enum Dir { kColumns = 1, kRows = 2 };

// Rows of bytes a 16-bit lane can take before it is folded.
constexpr int32_t kRowsPerFold = 257;

// tot[x * ch + c] = sum of channel c of column x over the rows of the region.
bool columnSums(const Region &r, uint64_t *tot) noexcept
{
    const int32_t ch = r.image.elemBytes;
    const int64_t n = static_cast<int64_t>(r.width) * ch;
    PoolArray<uint16_t> lanes(n);
    if (!lanes)
        return false;
    std::memset(tot, 0, sizeof(uint64_t) * static_cast<size_t>(n));
    std::memset(lanes.get(), 0, sizeof(uint16_t) * static_cast<size_t>(n));
    auto fold = [&] {
        for (int64_t i = 0; i < n; ++i)
            tot[i] += lanes[i];
        std::memset(lanes.get(), 0, sizeof(uint16_t) * static_cast<size_t>(n));
    };
    int32_t pending = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (pending == kRowsPerFold) {
            fold();
            pending = 0;
        }
        const uint8_t *p = r.image.row(y);
        if (!r.masked) {
            addBytes(lanes.get(), p, n);
        } else if (ch == 1) {
            addBytesMasked(lanes.get(), p, r.mask.row(y), n);
        } else {
            const uint8_t *m = r.mask.row(y);
            for (int32_t x = 0; x < r.width; ++x)
                if (m[x])
                    for (int32_t c = 0; c < ch; ++c)
                        lanes[x * ch + c] =
                            static_cast<uint16_t>(lanes[x * ch + c] + p[x * ch + c]);
        }
        ++pending;
    }
    fold();
    return true;
}

// Sums of channel c of row y into sums[c].
void rowSum(const Region &r, int32_t y, uint64_t *sums) noexcept
{
    const int32_t ch = r.image.elemBytes;
    const uint8_t *p = r.image.row(y);
    const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
    if (ch == 1) {
        sums[0] = m ? sumBytesMasked(p, m, r.width) : sumBytes(p, r.width);
        return;
    }
    for (int32_t c = 0; c < ch; ++c)
        sums[c] = 0;
    for (int32_t x = 0; x < r.width; ++x, p += ch)
        if (!m || m[x])
            for (int32_t c = 0; c < ch; ++c)
                sums[c] += p[c];
}

// Column sums into values[c * stride + x]; the caller has checked the
// capacity.  Answers the number of values, or -1 when memory runs out.
int32_t projectColumns(const Region &r, int32_t *values, int64_t stride) noexcept
{
    const int32_t ch = r.image.elemBytes;
    PoolArray<uint64_t> tot(static_cast<int64_t>(r.width) * ch);
    if (!tot || !columnSums(r, tot.get()))
        return -1;
    for (int32_t c = 0; c < ch; ++c)
        for (int32_t x = 0; x < r.width; ++x)
            values[c * stride + x] = saturateInt(tot[static_cast<int64_t>(x) * ch + c]);
    return r.width * ch;
}

int32_t projectRows(const Region &r, int32_t *values, int64_t stride) noexcept
{
    const int32_t ch = r.image.elemBytes;
    uint64_t sums[64];
    for (int32_t y = 0; y < r.height; ++y) {
        rowSum(r, y, sums);
        for (int32_t c = 0; c < ch; ++c)
            values[c * stride + y] = saturateInt(sums[c]);
    }
    return r.height * ch;
}

// Both directions of a one-channel region in one walk: the column sums into
// columns[x], the row sums into rows[y].  Answers the number of values, or
// -1 when memory runs out.
int32_t projectBothOneChannel(const Region &r, int32_t *columns, int32_t *rows) noexcept
{
    const int64_t n = r.width;
    PoolArray<uint16_t> lanes(n);
    PoolArray<uint64_t> tot(n);
    if (!lanes || !tot)
        return -1;
    std::memset(tot.get(), 0, sizeof(uint64_t) * static_cast<size_t>(n));
    std::memset(lanes.get(), 0, sizeof(uint16_t) * static_cast<size_t>(n));
    auto fold = [&] {
        for (int64_t i = 0; i < n; ++i)
            tot[i] += lanes[i];
        std::memset(lanes.get(), 0, sizeof(uint16_t) * static_cast<size_t>(n));
    };
    int32_t pending = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (pending == kRowsPerFold) {
            fold();
            pending = 0;
        }
        const uint8_t *p = r.image.row(y);
        const uint64_t sum = r.masked ? addAndSumBytesMasked(lanes.get(), p, r.mask.row(y), n)
                                      : addAndSumBytes(lanes.get(), p, n);
        rows[y] = saturateInt(sum);
        ++pending;
    }
    fold();
    for (int64_t x = 0; x < n; ++x)
        columns[x] = saturateInt(tot[x]);
    return r.width + r.height;
}

// Weighted column sums: each value times its row + 1.
int32_t projectColumnsWeighted(const Region &r, double *values, int64_t stride) noexcept
{
    const int32_t ch = r.image.elemBytes;
    const int64_t n = static_cast<int64_t>(r.width) * ch;
    PoolArray<uint64_t> tot(n);
    if (!tot)
        return -1;
    std::memset(tot.get(), 0, sizeof(uint64_t) * static_cast<size_t>(n));
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t *p = r.image.row(y);
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        const uint64_t weight = static_cast<uint64_t>(y) + 1;
        for (int32_t x = 0; x < r.width; ++x)
            if (!m || m[x])
                for (int32_t c = 0; c < ch; ++c)
                    tot[static_cast<int64_t>(x) * ch + c] += weight * p[x * ch + c];
    }
    for (int32_t c = 0; c < ch; ++c)
        for (int32_t x = 0; x < r.width; ++x)
            values[c * stride + x] = static_cast<double>(tot[static_cast<int64_t>(x) * ch + c]);
    return r.width * ch;
}

// Weighted row sums: each value times its column + 1.
int32_t projectRowsWeighted(const Region &r, double *values, int64_t stride) noexcept
{
    const int32_t ch = r.image.elemBytes;
    uint64_t sums[64];
    for (int32_t y = 0; y < r.height; ++y) {
        for (int32_t c = 0; c < ch; ++c)
            sums[c] = 0;
        const uint8_t *p = r.image.row(y);
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        for (int32_t x = 0; x < r.width; ++x, p += ch)
            if (!m || m[x])
                for (int32_t c = 0; c < ch; ++c)
                    sums[c] += (static_cast<uint64_t>(x) + 1) * p[c];
        for (int32_t c = 0; c < ch; ++c)
            values[c * stride + y] = static_cast<double>(sums[c]);
    }
    return r.height * ch;
}

// The general projection shared by qxProject and qxProjectE1: clears the
// capacity, checks what the direction needs and writes the sums, channel c
// of column x at c * width + x and of row y at c * height + y (the image's
// width and height).
//
// Both directions at once put the row sums right behind the n column values
// the first part answers.  When a narrower mask makes n smaller than
// channels * width, the column sums of such an image are packed with the
// region's width as stride, so the row sums never land on them.
template <typename T, typename Columns, typename Rows>
int32_t projectRegion(const Region &r, int32_t dir, T *values, int32_t capacity, Columns columns,
                      Rows rows) noexcept
{
    const int64_t ch = r.image.elemBytes;
    if (capacity > 0)
        std::memset(values, 0, sizeof(T) * static_cast<size_t>(capacity));
    if (dir == kColumns) {
        if (capacity < ch * r.image.width)
            return 0;
        return std::max(columns(r, values, r.image.width), 0);
    }
    if (dir == kRows) {
        if (capacity < ch * r.image.height)
            return 0;
        return std::max(rows(r, values, r.image.height), 0);
    }
    if (capacity < static_cast<int64_t>(r.image.width) + r.image.height)
        return 0;
    int32_t n = 0;
    if (capacity >= ch * r.image.width)
        n = std::max(columns(r, values, r.width), 0);
    T *rest = values + n;
    const int32_t left = capacity - n;
    if (left < ch * r.image.height)
        return n;
    return n + std::max(rows(r, rest, r.image.height), 0);
}

// The binary shortcut: whole columns or rows of a QIT_BIN image without a
// mask, at most capacity of them.
int32_t projectBinary(const Region &r, int32_t dir, int32_t *values, int32_t capacity) noexcept
{
    if (dir == kRows) {
        int32_t n = std::min(capacity, r.height);
        uint64_t sum;
        for (int32_t y = 0; y < n; ++y) {
            rowSum(r, y, &sum);
            values[y] = saturateInt(sum);
        }
        return std::max(n, 0);
    }
    if (dir != kColumns || capacity < 1)
        return 0;
    PoolArray<uint64_t> tot(r.width);
    if (!tot || !columnSums(r, tot.get()))
        return 0;
    int32_t n = std::min(capacity, r.width);
    for (int32_t x = 0; x < n; ++x)
        values[x] = saturateInt(tot[x]);
    return n;
}

bool projectable(const QxImage *image, const QxMatrix *mask, Region *r) noexcept
{
    if (!image || image->imageType <= 0)
        return false;
    int32_t ch = channelsOf(reinterpret_cast<const QxMatrix *>(image));
    return regionOf(image, ch, mask, MaskFit::Overlap, r);
}

} // namespace

extern "C" {

QX_API int32_t qxProject(const QxImage *image, const QxMatrix *mask, int32_t dir, int32_t *values,
                         int32_t capacity) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    if (!image || image->imageType <= 0)
        return 0;
    QX_PRECONDITION(values);
    if (!values)
        return 0;
    if (image->imageType == QIT_BIN && !mask) {
        if (!regionOf(image, 1, nullptr, MaskFit::Overlap, &r))
            return 0;
        return projectBinary(r, dir, values, capacity);
    }
    if (!projectable(image, mask, &r))
        return 0;
    // One channel in both directions: a single walk over the pixels gives
    // what the two separate walks below would write.
    const bool both = dir != kColumns && dir != kRows;
    if (both && r.image.elemBytes == 1 &&
        capacity >= static_cast<int64_t>(r.image.width) + r.image.height) {
        std::memset(values, 0, sizeof(int32_t) * static_cast<size_t>(capacity));
        return std::max(projectBothOneChannel(r, values, values + r.width), 0);
    }
    return projectRegion(r, dir, values, capacity, projectColumns, projectRows);
}

QX_API int32_t qxProjectE1(const QxImage *image, const QxMatrix *mask, int32_t dir, double *values,
                           int32_t capacity) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    if (!image || image->imageType <= 0)
        return 0;
    QX_PRECONDITION(values);
    if (!values || !projectable(image, mask, &r))
        return 0;
    return projectRegion(r, dir, values, capacity, projectColumnsWeighted, projectRowsWeighted);
}

} // extern "C"

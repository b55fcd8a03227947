// qx_rows.h - the checked row view of an image, matrix or mask record.
//
// Every record that starts with the matrix fields (QxMatrix, QxImage,
// QxMask) describes its pixels as height rows of width elements, pitch bytes
// apart, in a block of size bytes.  A record handed in by a caller may say
// anything, so every function that walks rows first checks that they fit:
//
//   rowsFit(rec, elemBytes)       the rows lie inside the block
//   rowViewOf(rec, elemBytes, &v) the same check, answering a RowView
//   rowAt(rec, y)                 first byte of row y (after a check)
//   blockBytes(rec)               bytes safe for a whole-block copy or fill
//   elemBytesOf(dataType)         bytes of one element of a matrix type
//
// "Fit" means: pixels present, width and height at least 1, a pitch that
// holds a row, and row(y)[0 .. width * elemBytes - 1] inside the block for
// every y < height.  The arithmetic cannot overflow.  Never installed.
#ifndef QX_INTERNAL_ROWS_H
#define QX_INTERNAL_ROWS_H

#include <qx/qxtypes.h>

#include <cstdint>

namespace qx {

inline bool rowsFit(const QxMatrix *m, int32_t elemBytes) noexcept
{
    if (!m || !m->data.ptr || m->width < 1 || m->height < 1 || elemBytes < 1)
        return false;
    const int64_t rowBytes = static_cast<int64_t>(m->width) * elemBytes;
    if (m->pitch < rowBytes || m->size < rowBytes)
        return false;
    // (height - 1) * pitch < 2^62: no overflow.
    return static_cast<int64_t>(m->height - 1) * m->pitch <= m->size - rowBytes;
}

// Images and masks begin with the matrix fields.
inline bool rowsFit(const QxImage *img, int32_t elemBytes) noexcept
{
    return rowsFit(reinterpret_cast<const QxMatrix *>(img), elemBytes);
}

// First byte of row y of any record with the matrix fields.
template <typename Record> inline uint8_t *rowAt(const Record *r, int64_t y) noexcept
{
    return r->data.ptr + y * r->pitch;
}

// Bytes of one element of a matrix data type (depth width times channels).
inline int32_t elemBytesOf(int32_t dataType) noexcept
{
    static constexpr int32_t widths[8] = {1, 1, 2, 2, 4, 4, 8, 4};
    return QX_TYPE_CHANNELS(dataType) * widths[QX_TYPE_DEPTH(dataType)];
}

// Bytes of a record's block that both the record and its rows vouch for,
// for whole-block copies and fills: the smaller of size and height * pitch
// (a view made over outside rows may record a padded size while its rows
// are unpadded); 0 for a record without a positive size, height or pitch.
// A view (bVirtual) vouches only for the bytes its rows reach, the last
// row without its padding: its recorded size is pitch * height even when it
// was reshaped within a shorter caller's block.
inline int64_t blockBytes(const QxMatrix *m) noexcept
{
    if (m->height < 1 || m->pitch < 1 || m->size < 1)
        return 0;
    const int64_t rows = static_cast<int64_t>(m->height) * m->pitch;
    int64_t bytes = m->size < rows ? m->size : rows;
    if (m->bVirtual && m->width > 0) {
        const int64_t reach =
            rows - m->pitch + static_cast<int64_t>(m->width) * elemBytesOf(m->dataType);
        if (reach < bytes)
            bytes = reach;
    }
    return bytes;
}

// Rows that a record vouches for (see rowsFit).
struct RowView {
    const uint8_t *data = nullptr;
    int64_t pitch = 0;
    int32_t width = 0;  // elements per row
    int32_t height = 0; // rows
    int32_t elemBytes = 1;

    const uint8_t *row(int64_t y) const noexcept { return data + y * pitch; }
    int64_t rowBytes() const noexcept { return static_cast<int64_t>(width) * elemBytes; }
    // True when the rows follow each other without padding, so the whole
    // view can be walked as one run of bytes.
    bool contiguous() const noexcept { return pitch == rowBytes(); }
};

// Fills out when the rows of width elements of elemBytes fit the block;
// false (out untouched) otherwise.
inline bool rowViewOf(const QxMatrix *m, int32_t elemBytes, RowView *out) noexcept
{
    if (!rowsFit(m, elemBytes))
        return false;
    out->data = m->data.ptr;
    out->pitch = m->pitch;
    out->width = m->width;
    out->height = m->height;
    out->elemBytes = elemBytes;
    return true;
}

inline bool rowViewOf(const QxImage *img, int32_t elemBytes, RowView *out) noexcept
{
    return rowViewOf(reinterpret_cast<const QxMatrix *>(img), elemBytes, out);
}

} // namespace qx

#endif // QX_INTERNAL_ROWS_H

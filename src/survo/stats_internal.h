// stats_internal.h - how the label and statistics sources of survo see an
// image or a mask: a checked plane of bytes, the work regions a mask gives,
// and a guard that keeps the caller's last error as it was.
#ifndef QX_SURVO_STATS_INTERNAL_H
#define QX_SURVO_STATS_INTERNAL_H

#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include "qx_internal.h"
#include "qx_rows.h"

#include <algorithm>
#include <cstdint>

namespace qx::survo {

using qx::KeepLastError;

// Rows of bytes that the record vouches for; elemBytes is the channel
// count of the 8-bit records these functions read.
using Plane = qx::RowView;

// Channels of a matrix or image record (bits 3..8 of dataType, plus one).
inline int32_t channelsOf(const QxMatrix *m) noexcept
{
    return QX_TYPE_CHANNELS(m->dataType);
}

// Reads the matrix head of m as rows of width * channels bytes.  False for a
// record without pixels, with an empty size, or whose pitch or byte size
// cannot hold those rows: such a record is never read.
inline bool planeOf(const QxMatrix *m, int32_t channels, Plane *out) noexcept
{
    return rowViewOf(m, channels, out);
}

inline bool planeOf(const QxImage *img, int32_t channels, Plane *out) noexcept
{
    return rowViewOf(img, channels, out);
}

// One byte per element: the mask's element (x, y) is mask.row(y)[x].
inline bool maskOf(const QxMatrix *m, Plane *out) noexcept
{
    return planeOf(m, 1, out);
}

// The work area of an image and an optional mask, always anchored at (0, 0).
struct Region {
    Plane image;
    Plane mask;
    bool masked = false;
    int32_t width = 0;  // columns to walk
    int32_t height = 0; // rows to walk
};

// How a mask has to fit the image.
enum class MaskFit {
    Equal,   // same width and height
    Cover,   // at least as wide and as high; the whole image is walked
    Overlap, // the common part is walked
};

// Builds the work region.  A mask that breaks its fit is a broken
// precondition; every build then walks only the part both records hold,
// so nothing outside either is read.  False when the image or a given mask
// has no readable pixels.
inline bool regionOf(const QxImage *img, int32_t channels, const QxMatrix *mask, MaskFit fit,
                     Region *out) noexcept
{
    if (!planeOf(img, channels, &out->image))
        return false;
    out->width = out->image.width;
    out->height = out->image.height;
    out->masked = mask != nullptr;
    if (!mask)
        return true;
    if (!maskOf(mask, &out->mask))
        return false;
    const Plane &m = out->mask;
    if (fit == MaskFit::Equal)
        QX_PRECONDITION(m.width == out->width && m.height == out->height);
    else if (fit == MaskFit::Cover)
        QX_PRECONDITION(m.width >= out->width && m.height >= out->height);
    out->width = std::min(out->width, m.width);
    out->height = std::min(out->height, m.height);
    return true;
}

} // namespace qx::survo

#endif // QX_SURVO_STATS_INTERNAL_H

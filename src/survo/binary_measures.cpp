// binary_measures.cpp - basic measures of QIT_BIN images: area, perimeter
// pixels, density of a part, bounding rectangle and set-pixel positions;
// and the Hough entries that are kept in the interface without a body.
//
//   qxArea, qxPerimeter, qxDensity, qxGetBoundRect, qxRetrievePosArray,
//   qxHoughLine, qxHoughLineEx, qxHoughCircle, qxHoughCircleEx
#include <qx/survo.h>

#include "qx_wide.h"
#include "region_stats.h"

using namespace qx::survo;

namespace {

// True only for a non-null QIT_BIN image whose one-byte region, with the mask fitted by overlap,
// can be formed; each measure below goes through it, so an image of another type measures as 0.
bool binaryRegion(const QxImage *image, const QxMatrix *mask, Region *r) noexcept
{
    return image && image->imageType == QIT_BIN && regionOf(image, 1, mask, MaskFit::Overlap, r);
}

// A set pixel off the image's frame whose eight neighbours are all set.
bool isInterior(const Plane &p, int32_t x, int32_t y) noexcept
{
    // Frame pixels lack a full ring of neighbours, so they count as non-interior, and a set frame
    // pixel is always a perimeter pixel.
    if (x <= 0 || y <= 0 || x >= p.width - 1 || y >= p.height - 1)
        return false;
    const uint8_t *above = p.row(y - 1) + x;
    const uint8_t *here = p.row(y) + x;
    const uint8_t *below = p.row(y + 1) + x;
    // The neighbours are tested as non-zero and the mask is not consulted, so set pixels outside
    // the mask still make a pixel interior.
    return above[-1] && above[0] && above[1] && here[-1] && here[1] && below[-1] && below[0] &&
           below[1];
}

// Columns [x0, x1] and rows [y0, y1] of a part, inclusive.
struct Part {
    int32_t x0, x1, y0, y1;
};

// Codes 1, 2, 4 and 8 pick the top, right, bottom and left half, and 3, 6, 9 and 12 pick the
// quarters where two of them meet. The halves share the middle row or column: with w=5 and h=4,
// hw=hh=2, so top is rows 0..2 and bottom is rows 2..3. Any other code, 0 included, gives the
// whole region.
Part partOf(int32_t part, int32_t w, int32_t h) noexcept
{
    const int32_t hw = w / 2, hh = h / 2;
    switch (part) {
    case 1: return {0, w - 1, 0, hh};
    case 2: return {hw, w - 1, 0, h - 1};
    case 3: return {hw, w - 1, 0, hh};
    case 4: return {0, w - 1, hh, h - 1};
    case 6: return {hw, w - 1, hh, h - 1};
    case 8: return {0, hw, 0, h - 1};
    case 9: return {0, hw, 0, hh};
    case 12: return {0, hw, hh, h - 1};
    default: return {0, w - 1, 0, h - 1};
    }
}

// First and last column in [0, n) whose pixel is 1 and is included; false
// when there is none.
bool onesExtent(const uint8_t *p, const uint8_t *m, int32_t n, int32_t *first,
                int32_t *last) noexcept
{
    int32_t x = 0;
    // The test is p[x] == 1 exactly, so pixels holding other non-zero values are ignored here,
    // unlike in qxPerimeter.
    while (x < n && !(p[x] == 1 && (!m || m[x])))
        ++x;
    if (x == n)
        return false;
    int32_t e = n - 1;
    // No lower bound is needed because the forward scan found a match at x, so this scan stops at
    // x at the latest.
    while (!(p[e] == 1 && (!m || m[e])))
        --e;
    *first = x;
    *last = e;
    return true;
}

} // namespace

extern "C" {

QX_API int32_t qxArea(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    if (!binaryRegion(image, mask, &r))
        return 0;
    return saturateInt(r.masked ? regionCountNonZero(r) : regionSum(r));
}

QX_API int32_t qxPerimeter(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image);
    Region r;
    if (!binaryRegion(image, mask, &r))
        return 0;
    // The count is kept in 64 bits and narrowed by saturateInt only at the end.
    uint64_t count = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t *p = r.image.row(y);
        const uint8_t *m = r.masked ? r.mask.row(y) : nullptr;
        // Counts the set, included, non-interior pixels. A filled 3x3 square away from the frame
        // gives 8, since only its centre is interior.
        for (int32_t x = 0; x < r.width; ++x)
            if (p[x] && (!m || m[x]) && !isInterior(r.image, x, y))
                ++count;
    }
    return saturateInt(count);
}

QX_API double qxDensity(const QxImage *image, const QxMatrix *mask, int32_t part) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image);
    Region r;
    if (!binaryRegion(image, mask, &r))
        return 0.0;
    // The part is cut from the region's own width and height.
    const Part k = partOf(part, r.width, r.height);
    Region sub = r;
    // The sub-region keeps the parent's row pitch and only moves its data pointers to (x0, y0).
    // For example, w=5, h=4 and part 6 give x0=2 and y0=2, with width 3 and height 2.
    sub.image.data = r.image.row(k.y0) + k.x0;
    if (r.masked)
        sub.mask.data = r.mask.row(k.y0) + k.x0;
    sub.width = k.x1 - k.x0 + 1;
    sub.height = k.y1 - k.y0 + 1;
    const uint64_t set = regionCountNonZero(sub);
    const uint64_t included = regionIncluded(sub);
    // No set pixels, or nothing included, answers 0.0, which also avoids dividing by zero.
    if (set == 0 || included == 0)
        return 0.0;
    // For example, 6 set pixels among 12 included pixels give 0.5.
    return static_cast<double>(set) / static_cast<double>(included);
}

QX_API __qx_rect qxGetBoundRect(const QxImage *image, const QxMatrix *mask) noexcept
{
    if (qx::refuse16(image))
        return {};
    // An image with no 1 pixels returns this zero box, which looks the same as a one-pixel box at
    // the origin.
    __qx_rect box = {0, 0, 0, 0};
    Region r;
    if (!binaryRegion(image, mask, &r))
        return box;
    bool found = false;
    for (int32_t y = 0; y < r.height; ++y) {
        int32_t first, last;
        if (!onesExtent(r.image.row(y), r.masked ? r.mask.row(y) : nullptr, r.width, &first, &last))
            continue;
        if (!found) {
            // The first row holding a 1 fixes the top. Because rows are scanned downward, bottom
            // ends on the last such row.
            box = {first, y, last, y};
            found = true;
        }
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        box.bottom = y;
    }
    return box;
}

QX_API int32_t qxRetrievePosArray(const QxImage *image, __qx_point_ *out, int32_t capacity) noexcept
{
    if (qx::refuse16(image))
        return 0;
    Region r;
    // No mask is passed, so positions cover the whole image.
    if (!binaryRegion(image, nullptr, &r))
        return 0;
    // A null out or a non-positive capacity turns the call into a count of the set pixels.
    if (!out || capacity <= 0)
        return saturateInt(regionCountNonZero(r));
    int32_t n = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t *p = r.image.row(y);
        for (int32_t x = 0; x < r.width; ++x) {
            if (!p[x])
                continue;
            // Positions are written in raster order. Once capacity is reached, later set pixels
            // are not reported and the answer is capacity.
            out[n++] = {x, y};
            if (n == capacity)
                return n;
        }
    }
    return n;
}

QX_API int32_t qxHoughLine(const QxImage *image, const QxMatrix *, void *, int32_t) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return 0;
}

QX_API QxReadingBank *qxHoughLineEx(const QxImage *image, const QxMatrix *,
                                    QxReadingBank *) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    return nullptr;
}

QX_API int32_t qxHoughCircle(const QxImage *image, const QxMatrix *, void *, int32_t) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return 0;
}

QX_API QxReadingBank *qxHoughCircleEx(const QxImage *image, const QxMatrix *,
                                      QxReadingBank *) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    return nullptr;
}

} // extern "C"

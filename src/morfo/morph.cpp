// morph.cpp - structuring elements, the choice of erosion and dilation
// kernels, and the morphology operations built from them.
#include "morph_kernels.h"

#include <qx/heapo.h>
#include <qx/pixo.h>

#include "qx_cpu.h"
#include "qx_guard.h"

#include <cmath>
#include <cstring>

using namespace qx;
using namespace qx::morfo;

namespace {

constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxCells = int64_t{1} << 24;

// Sides from 1 to 32767 with at most 2^24 cells in all: 32767 x 512 = 16,776,704 passes, 32767 x
// 513 = 16,809,471 fails. The cap keeps the int32 cell count and the int32 product width * height
// used in resolveElement from overflowing.
bool sidesUsable(int32_t width, int32_t height) noexcept
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<int64_t>(width) * height <= kMaxCells;
}

// One pool block holds the record and its cells.
QxElement *newElement(int32_t shape, int32_t width, int32_t height, int32_t ax, int32_t ay) noexcept
{
    // The cells follow the record in the same pool block and e->cells points just past it. A
    // single qxFree of the record therefore releases both.
    const int64_t cells = static_cast<int64_t>(width) * height;
    auto *e = static_cast<QxElement *>(qxAlloc(static_cast<int64_t>(sizeof(QxElement)) + cells));
    if (!e)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxElement *>(nullptr));
    e->shape = shape;
    e->width = width;
    e->height = height;
    e->anchorX = ax;
    e->anchorY = ay;
    // Left at 0 here; each creator sets the cells first and then counts them.
    e->count = 0;
    e->cells = reinterpret_cast<uint8_t *>(e + 1);
    std::memset(e->cells, 0, static_cast<size_t>(cells));
    return e;
}

// Counts nonzero cells, not cells equal to 1. Under sidesUsable the result is at most 2^24, so the
// int32 return holds it.
int32_t countCells(const QxElement &e) noexcept
{
    int64_t n = 0;
    const int64_t cells = static_cast<int64_t>(e.width) * e.height;
    for (int64_t i = 0; i < cells; ++i)
        n += e.cells[i] != 0;
    return static_cast<int32_t>(n);
}

// The CPU check runs on every call and picks the AVX2 byte kernel when the CPU has AVX2, the base
// kernel otherwise.
bool (*pickMorph())(const Plane &, const Plane &, const QxElement &, bool, uint8_t) noexcept
{
    return cpuHasAvx2() ? avx2::morphBytes : base::morphBytes;
}

} // namespace

namespace qx::morfo {

// The array is sized from e.count, taken as at least 1. This holds every run only when count
// matches the set cells, since each run holds at least one. Example: row 0 1 1 1 0 1 gives runs
// (x0 1, len 3, level 1) and (x0 5, len 1, level 0).
ElementRuns::ElementRuns(const QxElement &e, int64_t *count, int32_t *levels) noexcept
{
    *count = 0;
    *levels = 1;
    runs_ = static_cast<ElementRun *>(
        qxAlloc(static_cast<int64_t>(sizeof(ElementRun)) * (e.count > 0 ? e.count : 1)));
    if (!runs_)
        return;
    // Starting at 1 keeps __builtin_clz away from 0, where its result is undefined. With longest
    // 3, levels = 32 - clz(3) = 32 - 30 = 2.
    int32_t longest = 1;
    for (int32_t j = 0; j < e.height; ++j) {
        const uint8_t *cells = e.cells + static_cast<int64_t>(j) * e.width;
        for (int32_t x = 0; x < e.width;) {
            if (!cells[x]) {
                ++x;
                continue;
            }
            int32_t end = x;
            while (end < e.width && cells[end])
                ++end;
            runs_[(*count)++] =
                ElementRun{j, x, end - x, 31 - __builtin_clz(static_cast<uint32_t>(end - x))};
            longest = end - x > longest ? end - x : longest;
            x = end;
        }
    }
    *levels = 32 - __builtin_clz(static_cast<uint32_t>(longest));
}

ElementRuns::~ElementRuns()
{
    qxFree(runs_);
}

// Checks only the cell pointer, the sides and that the anchor lies inside; the record's count is
// not looked at.
bool elementUsable(const QxElement *e) noexcept
{
    return e && e->cells && sidesUsable(e->width, e->height) && e->anchorX >= 0 &&
           e->anchorX < e->width && e->anchorY >= 0 && e->anchorY < e->height;
}

bool morph(const Plane &src, const Plane &dst, const QxElement &element, bool dilate,
           uint8_t identity) noexcept
{
    return pickMorph()(src, dst, element, dilate, identity);
}

bool morph16(const Plane &src, const Plane &dst, const QxElement &element, bool dilate,
             uint16_t identity) noexcept
{
    return cpuHasAvx2() ? avx2::morphWords(src, dst, element, dilate, identity)
                        : base::morphWords(src, dst, element, dilate, identity);
}

bool squareMaxF(const float *src, float *dst, int32_t width, int32_t height,
                int32_t radius) noexcept
{
    return cpuHasAvx2() ? avx2::squareMaxFloat(src, dst, width, height, radius)
                        : base::squareMaxFloat(src, dst, width, height, radius);
}

} // namespace qx::morfo

namespace {

// The element as the kernels need it: a copy of the record with the count
// of its cells worked out here (the record is the caller's to read and
// could say anything), or the 3 x 3 rectangle.
int32_t resolveElement(const QxElement *given, QxElement *out, uint8_t *square) noexcept
{
    // A null element becomes the 3 x 3 rectangle, whose cells live in the caller's square buffer.
    // That buffer must outlive *out.
    if (!given) {
        std::memset(square, 1, 9);
        *out = QxElement{QMF_RECT, 3, 3, 1, 1, 9, square};
        return QX_ERR_NONE;
    }
    // A missing cell pointer is reported as QX_ERR_BAD_ARGUMENT, while bad sides or anchor give
    // QX_ERR_BAD_SIZE.
    if (!given->cells)
        return QX_ERR_BAD_ARGUMENT;
    if (!elementUsable(given))
        return QX_ERR_BAD_SIZE;
    *out = *given;
    // The caller's count is never trusted. It is recounted here, so ElementRuns sizes its array
    // from the true number of set cells.
    out->count = countCells(*given);
    if (out->count == 0)
        return QX_ERR_BAD_ARGUMENT;
    // A record that says rectangle but has clear cells is treated as a custom element. The product
    // cannot overflow after the sidesUsable check.
    if (out->shape == QMF_RECT && out->count != given->width * given->height)
        out->shape = QMF_CUSTOM;
    return QX_ERR_NONE;
}

// Largest byte of a plane.
uint8_t largest(const Plane &p) noexcept
{
    uint8_t top = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t *row = p.row(y);
        for (int32_t x = 0; x < p.width; ++x)
            top = row[x] > top ? row[x] : top;
    }
    return top;
}

// a - b held at 0, pixel by pixel, for bytes or (wide) 16-bit pixels.
void subtract(const Plane &a, const Plane &b, const Plane &out, bool wide) noexcept
{
    // out may be a or b itself, as the callers pass it. Each pixel is read before it is written,
    // and negatives are held at 0: 3 - 7 gives 0.
    if (wide) {
        for (int32_t y = 0; y < out.height; ++y) {
            const uint16_t *ra = a.row16(y), *rb = b.row16(y);
            uint16_t *ro = out.row16(y);
            for (int32_t x = 0; x < out.width; ++x)
                ro[x] = ra[x] > rb[x] ? static_cast<uint16_t>(ra[x] - rb[x]) : 0;
        }
        return;
    }
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t *ra = a.row(y), *rb = b.row(y);
        uint8_t *ro = out.row(y);
        for (int32_t x = 0; x < out.width; ++x)
            ro[x] = ra[x] > rb[x] ? static_cast<uint8_t>(ra[x] - rb[x]) : 0;
    }
}

QxImage *morphology(const QxImage *src, QxImage *dst, const QxElement *element, int32_t op) noexcept
{
    // The check relies on the operation codes running without gaps from QMF_ERODE to QMF_BLACKHAT.
    if (op < QMF_ERODE || op > QMF_BLACKHAT)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    Plane s;
    // 16-bit gray is checked on its own. Anything else must be binary or gray, and a null src
    // reaches sourcePlane and fails there.
    if (src && src->imageType == QIT_GRAY16) {
        if (int32_t err = sourcePlane(src, QIT_GRAY16, 0, &s))
            return fail(err, static_cast<QxImage *>(nullptr));
    } else if (int32_t err = sourcePlane(src, QIT_BIN, QIT_GRAY, &s)) {
        return fail(err, static_cast<QxImage *>(nullptr));
    }
    // src is known non-null here because sourcePlane succeeded.
    const bool wide = src->imageType == QIT_GRAY16;
    QxElement e;
    uint8_t square[9];
    if (int32_t err = resolveElement(element, &e, square))
        return fail(err, static_cast<QxImage *>(nullptr));
    // Erosion where no set cell falls inside the image gives the largest
    // value: 255 for gray (65535 for 16-bit gray), the largest byte present
    // for a binary image (1 for 0/1 pixels).  Only an element whose anchor
    // cell is clear can meet that case.
    const bool anchorSet = e.cells[static_cast<int64_t>(e.anchorY) * e.width + e.anchorX] != 0;
    // Example: a binary image of 0 and 255 whose element has a clear anchor gets top 255, and one
    // of 0 and 1 gets top 1. A set anchor always gives 255.
    const uint8_t top = src->imageType == QIT_BIN && !anchorSet ? largest(s) : 255;
    Target target;
    // The element is resolved before the destination is prepared, so a bad element fails with dst
    // untouched.
    if (int32_t err = target.prepare(src, dst, src->imageType, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const Plane &out = target.plane();
    OwnedPlane work;
    // Open, close, top hat, black hat and gradient need a second plane, with the same pixel width
    // as the source.
    const bool twoSteps = op != QMF_ERODE && op != QMF_DILATE;
    if (twoSteps && !work.allocate(s.width, s.height, wide ? 2 : 1))
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    const Plane &tmp = work.plane();
    // Binary images: on packed bits, when the pixels are 0 and 1 (the byte
    // loops below take any values).  The anchor cell of an element is set
    // there, so no pixel meets an empty neighbourhood.
    if (src->imageType == QIT_BIN && anchorSet && op <= QMF_CLOSE) {
        // Rows are indexed by op itself: erode, dilate, open (erode then dilate), close (dilate
        // then erode). The last argument runs one step for erode and dilate, two for the others.
        const bool steps[4][2] = {{false, false}, {true, false}, {false, true}, {true, false}};
        const BitsOutcome got = morphBits(s, out, e, steps[op], op <= QMF_DILATE ? 1 : 2);
        if (got == BitsOutcome::Done)
            return target.finish();
        // Unsuited, which means a byte above 1 was found, falls through to the byte loops below.
        if (got == BitsOutcome::NoMemory)
            return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    }
    // One erosion (false) or dilation (true) from a to b.
    auto step = [&](const Plane &a, const Plane &b, bool dilate) {
        // Dilation starts from 0. Erosion starts from 65535 or from top, which is what a pixel
        // gets when no set cell lands inside the image.
        if (wide)
            return morph16(a, b, e, dilate, dilate ? 0 : 65535);
        return morph(a, b, e, dilate, dilate ? 0 : top);
    };
    bool ok = true;
    switch (op) {
    case QMF_ERODE: ok = step(s, out, false); break;
    case QMF_DILATE: ok = step(s, out, true); break;
    case QMF_OPEN:
    case QMF_TOPHAT:
        // Opening erodes into tmp and dilates back into out. Top hat then replaces out with source
        // minus opening.
        ok = step(s, tmp, false) && step(tmp, out, true);
        if (ok && op == QMF_TOPHAT)
            subtract(s, out, out, wide);
        break;
    case QMF_CLOSE:
    case QMF_BLACKHAT:
        // Closing dilates into tmp and erodes back into out. Black hat then replaces out with
        // closing minus source.
        ok = step(s, tmp, true) && step(tmp, out, false);
        if (ok && op == QMF_BLACKHAT)
            subtract(out, s, out, wide);
        break;
    case QMF_GRADIENT:
        // Both steps read the source: the dilation goes into out and the erosion into tmp. Their
        // difference is then written into out.
        ok = step(s, out, true) && step(s, tmp, false);
        if (ok)
            subtract(out, tmp, out, wide);
        break;
    }
    // The steps only return false when memory runs out.
    if (!ok)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    return target.finish();
}

} // namespace

extern "C" {

QX_API QxElement *qmfCreateElementEx(int32_t shape, int32_t width, int32_t height, int32_t anchorX,
                                     int32_t anchorY) noexcept
{
    // Accepts the shape codes from QMF_RECT to QMF_ELLIPSE, the range the cell loop below fills.
    if (shape < QMF_RECT || shape > QMF_ELLIPSE)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxElement *>(nullptr));
    if (!sidesUsable(width, height))
        return fail(QX_ERR_BAD_SIZE, static_cast<QxElement *>(nullptr));
    // -1 puts the anchor at the centre, rounded down toward the start: width 4 gives anchor column
    // 2.
    const int32_t ax = anchorX == -1 ? width / 2 : anchorX;
    const int32_t ay = anchorY == -1 ? height / 2 : anchorY;
    if (ax < 0 || ax >= width || ay < 0 || ay >= height)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxElement *>(nullptr));
    // A single cell is set whatever the shape, so it is recorded as a rectangle.
    if (width == 1 && height == 1)
        shape = QMF_RECT;
    QxElement *e = newElement(shape, width, height, ax, ay);
    if (!e)
        return nullptr;
    // The cells OpenCV's getStructuringElement sets: an ellipse of half axes
    // width / 2 and height / 2 about (width / 2, height / 2), each row's
    // half width rounded to nearest (ties to even).
    const int32_t r = height / 2, c = width / 2;
    // With height 1, r is 0 and invR2 is 0, so dx is 0 and an ellipse row sets only column c.
    const double invR2 = r ? 1.0 / (static_cast<double>(r) * r) : 0.0;
    for (int32_t i = 0; i < height; ++i) {
        int32_t j1 = 0, j2 = 0;
        // The cross follows the anchor, not the centre: the anchor row is set in full, and every
        // other row sets only the anchor column.
        if (shape == QMF_RECT || (shape == QMF_CROSS && i == ay)) {
            j2 = width;
        } else if (shape == QMF_CROSS) {
            j1 = ax;
            j2 = ax + 1;
        } else {
            const int32_t dy = i - r;
            if (dy <= r && dy >= -r) {
                const int32_t dx =
                    static_cast<int32_t>(std::nearbyint(c * std::sqrt((r * r - dy * dy) * invR2)));
                j1 = c - dx > 0 ? c - dx : 0;
                // The clamps matter for even sides. For width 4, c = 2 and dx 2 would reach column
                // 4, so j2 is held at width.
                j2 = c + dx + 1 < width ? c + dx + 1 : width;
            }
        }
        // A row with nothing to set gets a length of 0.
        std::memset(e->cells + static_cast<int64_t>(i) * width + j1, 1,
                    static_cast<size_t>(j2 > j1 ? j2 - j1 : 0));
    }
    e->count = countCells(*e);
    return e;
}

QX_API QxElement *qmfCreateElement(int32_t shape, int32_t width, int32_t height) noexcept
{
    return qmfCreateElementEx(shape, width, height, -1, -1);
}

QX_API QxElement *qmfCreateElementFromImage(const QxImage *image, int32_t anchorX,
                                            int32_t anchorY) noexcept
{
    Plane p;
    if (int32_t err = sourcePlane(image, QIT_BIN, QIT_GRAY, &p))
        return fail(err, static_cast<QxElement *>(nullptr));
    if (!sidesUsable(p.width, p.height))
        return fail(QX_ERR_BAD_SIZE, static_cast<QxElement *>(nullptr));
    // -1 again means the centre; any other anchor must lie inside the image.
    const int32_t ax = anchorX == -1 ? p.width / 2 : anchorX;
    const int32_t ay = anchorY == -1 ? p.height / 2 : anchorY;
    if (ax < 0 || ax >= p.width || ay < 0 || ay >= p.height)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxElement *>(nullptr));
    QxElement *e = newElement(QMF_CUSTOM, p.width, p.height, ax, ay);
    if (!e)
        return nullptr;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            e->cells[static_cast<int64_t>(y) * p.width + x] = p.row(y)[x] != 0;
    e->count = countCells(*e);
    // An image with no set pixel makes no element. Its block is freed before the failure is
    // reported.
    if (e->count == 0) {
        qxFree(e);
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxElement *>(nullptr));
    }
    return e;
}

QX_API void qmfDestroyElement(QxElement *element) noexcept
{
    // The record and its cells are one block, so this single free releases both.
    qxFree(element);
}

QX_API QxImage *qmfMorphology(const QxImage *src, QxImage *dst, const QxElement *element,
                              int32_t op) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return morphology(src, dst, element, op); });
}

QX_API QxImage *qmfErode(const QxImage *src, QxImage *dst, const QxElement *element) noexcept
{
    // Erode and dilate share qmfMorphology's checks and destination handling, including the
    // guarded call.
    return qmfMorphology(src, dst, element, QMF_ERODE);
}

QX_API QxImage *qmfDilate(const QxImage *src, QxImage *dst, const QxElement *element) noexcept
{
    return qmfMorphology(src, dst, element, QMF_DILATE);
}

} // extern "C"

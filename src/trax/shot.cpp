// shot.cpp - the shots: every item of every path sampled from an image in
// one pass over the map, with the bilinear or the nearest sampler, moved by
// the alignment (qctShot) or filtered by a mask (qctShotE1, qctShotE2).
#include "qx_image.h"
#include "qx_rows.h"
#include "trax_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>

namespace {

// The image as the samplers see it: bytes, n channels per pixel.  An image
// whose rows do not fit its record has no pixels here (every read is 0).
struct Plane {
    const uint8_t *data = nullptr;
    int64_t pitch = 0;
    int64_t width = 0;
    int64_t height = 0;
    double xLimit = 0; // width - 1: samples below it have both columns inside
    double yLimit = 0;
};

// Bytes per pixel; 1 for any type that is not an ordinary image.
int32_t channelsOf(const QxImage *img)
{
    return std::max(1, qx::ordinaryPixelBytes(img->imageType));
}

Plane planeOf(const QxImage *img, int32_t n)
{
    Plane p;
    if (qx::rowsFit(img, n)) {
        p.data = img->data.ptr;
        p.pitch = img->pitch;
        p.width = img->width;
        p.height = img->height;
        p.xLimit = static_cast<double>(p.width - 1);
        p.yLimit = static_cast<double>(p.height - 1);
    }
    return p;
}

// Integer part and fraction of a sampling coordinate: floor and the rest,
// or (-1, 1 + v) below 0.  Coordinates past the far edge are pinned to it
// (both neighbours read 0 there, as they would further out).
inline void split(double v, int64_t limit, int64_t *i0, double *f)
{
    if (v < 0) {
        *i0 = -1;
        *f = 1 + v;
    } else if (v < static_cast<double>(limit)) {
        *i0 = static_cast<int64_t>(v);
        *f = v - static_cast<double>(*i0);
    } else {
        *i0 = limit;
        *f = v - std::floor(v);
    }
}

template <int N> inline void zero(double *value)
{
    for (int k = 0; k < N; ++k)
        value[k] = 0;
}

struct ByteValues {
    double v[256];
    constexpr ByteValues() : v()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = i;
    }
};
constexpr ByteValues kByteValue;

// Bilinear sample near or past the border, or at a position that is not
// finite: neighbours outside the image read 0.
template <int N> void bilinearEdge(const Plane &p, double x, double y, double *value)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        zero<N>(value);
        return;
    }
    int64_t x0, y0;
    double fx, fy;
    split(x, p.width, &x0, &fx);
    split(y, p.height, &y0, &fy);
    const bool c0 = x0 >= 0 && x0 < p.width, c1 = x0 + 1 >= 0 && x0 + 1 < p.width;
    const bool r0 = y0 >= 0 && y0 < p.height, r1 = y0 + 1 >= 0 && y0 + 1 < p.height;
    const uint8_t *a = r0 ? p.data + y0 * p.pitch : nullptr;
    const uint8_t *b = r1 ? p.data + (y0 + 1) * p.pitch : nullptr;
    for (int k = 0; k < N; ++k) {
        double p00 = a && c0 ? a[x0 * N + k] : 0, p10 = a && c1 ? a[(x0 + 1) * N + k] : 0;
        double p01 = b && c0 ? b[x0 * N + k] : 0, p11 = b && c1 ? b[(x0 + 1) * N + k] : 0;
        double top = p00 + fx * (p10 - p00);
        double bottom = p01 + fx * (p11 - p01);
        value[k] = top + fy * (bottom - top);
    }
}

// Bilinear sample of every channel at (x, y).  Inside (all four neighbours
// in the image) floor is truncation and no read needs a check; the same
// arithmetic as at the border.
template <int N>
__attribute__((always_inline)) inline void bilinear(const Plane &p, double x, double y,
                                                    double *value)
{
    if (!(x >= 0 && y >= 0 && x < p.xLimit && y < p.yLimit)) {
        bilinearEdge<N>(p, x, y, value);
        return;
    }
    const int64_t x0 = static_cast<int64_t>(x), y0 = static_cast<int64_t>(y);
    const double fx = x - static_cast<double>(x0), fy = y - static_cast<double>(y0);
    const uint8_t *a = p.data + y0 * p.pitch + x0 * N;
    const uint8_t *b = a + p.pitch;
    // Bytes as doubles from a table: the same exact values (and exact
    // differences) as converting them, with loads in place of conversions.
    const double *v = kByteValue.v;
    for (int k = 0; k < N; ++k) {
        double top = v[a[k]] + fx * (v[a[N + k]] - v[a[k]]);
        double bottom = v[b[k]] + fx * (v[b[N + k]] - v[b[k]]);
        value[k] = top + fy * (bottom - top);
    }
}

// The pixel (trunc(x + 0.5), trunc(y + 0.5)), or 0 outside.
template <int N> inline void nearest(const Plane &p, double x, double y, double *value)
{
    double cx = x + 0.5, cy = y + 0.5;
    // Truncation toward zero keeps (-1, 0) in column 0; anything at or past
    // the edges, or not a number, is outside.
    if (!(cx > -1 && cx < static_cast<double>(p.width) && cy > -1 &&
          cy < static_cast<double>(p.height))) {
        zero<N>(value);
        return;
    }
    const uint8_t *px = p.data + static_cast<int64_t>(cy) * p.pitch + static_cast<int64_t>(cx) * N;
    for (int k = 0; k < N; ++k)
        value[k] = px[k];
}

// Asks for the cache line at a.  GCC drops __builtin_prefetch from loops
// that have no other effect on memory, so on x86 the instruction is written
// out.
inline void touch(const uint8_t *a)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*a));
#else
    __builtin_prefetch(a);
#endif
}

// Asks for the two image rows a later bilinear sample at (x, y) reads.
template <int N> inline void prefetch(const Plane &p, double x, double y)
{
    if (x >= 0 && y >= 0 && x < p.xLimit && y < p.yLimit) {
        const uint8_t *a = p.data + static_cast<int64_t>(y) * p.pitch + static_cast<int64_t>(x) * N;
        touch(a);
        touch(a + p.pitch);
    }
}

// Items are taken in chunks: first the chunk's sampling positions are
// worked out and their image rows asked for, in a short loop, so the reads
// of many samples are under way at once (the samples of a path jump from
// row to row, and one read waited for at a time costs a memory round trip
// per sample); then the chunk is sampled at the positions kept.
constexpr int32_t kChunk = 128;

// Walks every path of the map under its read guard; sets each path's
// channel, then for each item position(item, &x, &y) and sample(item, x, y).
template <int N, typename Position, typename Sample>
void walk(QxCut *cut, const Plane &p, Position position, Sample sample)
{
    double xs[kChunk], ys[kChunk];
    QxSequenceReader sr;
    qxdBeginRead_(cut->pPathMap, &sr, 0);
    for (; sr.current; sr.current = sr.current->next) {
        auto *path = static_cast<QxPath *>(sr.current->value);
        QX_PRECONDITION(path);
        if (!path)
            continue;
        path->channel = N;
        QxPathItem *items = path->pItemArray;
        for (int32_t start = 0; start < path->length; start += kChunk) {
            const int32_t n = path->length - start < kChunk ? path->length - start : kChunk;
            QxPathItem *chunk = items + start;
            for (int32_t i = 0; i < n; ++i) {
                position(chunk[i], &xs[i], &ys[i]);
                prefetch<N>(p, xs[i], ys[i]);
            }
            for (int32_t i = 0; i < n; ++i)
                sample(chunk[i], xs[i], ys[i]);
        }
    }
    qxdEndRead_(cut->pPathMap, &sr);
}

// The alignment of qctShot: enabled offsets, then the enabled rotation
// (distance to the centre kept, polar angle grown by the angle).
struct Alignment {
    double dx, dy, ox, oy;
    bool rotate;
    double cx, cy, c, s;
};

Alignment alignmentOf(const QxCut *cut, double dx, double dy)
{
    Alignment a{dx, dy, 0, 0, false, 0, 0, 1, 0};
    if (cut->alignType & QCT_ALIGN_OFFSET_X)
        a.ox = cut->alignOffset.x;
    if (cut->alignType & QCT_ALIGN_OFFSET_Y)
        a.oy = cut->alignOffset.y;
    if (cut->alignType & QCT_ALIGN_ROTATE) {
        const double rad = static_cast<double>(cut->alignAngle) * trax::kPi / 180;
        a.rotate = true;
        a.cx = cut->alignCenter.x;
        a.cy = cut->alignCenter.y;
        a.c = std::cos(rad);
        a.s = std::sin(rad);
    }
    return a;
}

template <int N> void shootAligned(QxCut *cut, const Plane &p, const Alignment &a)
{
    auto sample = [&](QxPathItem &it, double x, double y) { bilinear<N>(p, x, y, it.value); };
    if (!a.rotate) {
        walk<N>(
            cut, p,
            [&](const QxPathItem &it, double *x, double *y) {
                *x = it.x + a.dx + a.ox;
                *y = it.y + a.dy + a.oy;
            },
            sample);
        return;
    }
    // (x + dx) + offset, then turned about the centre.
    walk<N>(
        cut, p,
        [&](const QxPathItem &it, double *x, double *y) {
            double u = it.x + a.dx + a.ox - a.cx, v = it.y + a.dy + a.oy - a.cy;
            *x = a.cx + u * a.c - v * a.s;
            *y = a.cy + u * a.s + v * a.c;
        },
        sample);
}

// The mask as the masked shots see it; a mask whose rows do not fit its
// block lets no item through.
struct MaskView {
    const uint8_t *data = nullptr;
    int64_t pitch = 0;
    double width = 0;
    double height = 0;
};

template <int N, bool Nearest>
void shootMasked(QxCut *cut, const Plane &p, double dx, double dy, const QxMask *mask)
{
    auto position = [&](const QxPathItem &it, double *x, double *y) {
        *x = it.x + dx;
        *y = it.y + dy;
    };
    auto sample = [&](QxPathItem &it, double x, double y) {
        if (Nearest)
            nearest<N>(p, x, y, it.value);
        else
            bilinear<N>(p, x, y, it.value);
    };
    if (!mask) {
        walk<N>(cut, p, position, sample);
        return;
    }
    MaskView m;
    if (qx::rowsFit(reinterpret_cast<const QxMatrix *>(mask), 1)) {
        m.data = mask->data.ptr;
        m.pitch = mask->pitch;
        m.width = mask->width;
        m.height = mask->height;
    }
    walk<N>(cut, p, position, [&](QxPathItem &it, double x, double y) {
        // The mask is read at the item's own position, before the offsets.
        if (!(it.x >= 0 && it.x < m.width && it.y >= 0 && it.y < m.height))
            return;
        if (m.data[static_cast<int64_t>(it.y) * m.pitch + static_cast<int64_t>(it.x)] == 0)
            return;
        sample(it, x, y);
    });
}

template <bool Nearest>
void shootMaskedAny(QxCut *cut, const QxImage *image, double dx, double dy, const QxMask *mask)
{
    const int32_t n = channelsOf(image);
    const Plane p = planeOf(image, n);
    if (n == 3)
        shootMasked<3, Nearest>(cut, p, dx, dy, mask);
    else if (n == 4)
        shootMasked<4, Nearest>(cut, p, dx, dy, mask);
    else
        shootMasked<1, Nearest>(cut, p, dx, dy, mask);
}

bool shootable(const QxCut *cut, const QxImage *image)
{
    QX_PRECONDITION(cut);
    QX_PRECONDITION(image);
    QX_PRECONDITION(!cut || cut->pPathMap);
    return cut && image && cut->pPathMap;
}

} // namespace

extern "C" {

QX_API void qctShot(QxCut *cut, const QxImage *image, double dx, double dy) noexcept
{
    if (qx::refuse16(image))
        return;
    if (!shootable(cut, image))
        return;
    const int32_t n = channelsOf(image);
    const Plane p = planeOf(image, n);
    const Alignment a = alignmentOf(cut, dx, dy);
    if (n == 3)
        shootAligned<3>(cut, p, a);
    else if (n == 4)
        shootAligned<4>(cut, p, a);
    else
        shootAligned<1>(cut, p, a);
}

QX_API void qctShotE1(QxCut *cut, const QxImage *image, double dx, double dy,
                      const QxMask *mask) noexcept
{
    if (qx::refuse16(image))
        return;
    if (shootable(cut, image))
        shootMaskedAny<false>(cut, image, dx, dy, mask);
}

QX_API void qctShotE2(QxCut *cut, const QxImage *image, double dx, double dy, int32_t nearest,
                      const QxMask *mask) noexcept
{
    if (qx::refuse16(image))
        return;
    if (!shootable(cut, image))
        return;
    if (nearest)
        shootMaskedAny<true>(cut, image, dx, dy, mask);
    else
        shootMaskedAny<false>(cut, image, dx, dy, mask);
}

} // extern "C"

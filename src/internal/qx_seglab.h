// qx_seglab.h - the labelling pass: splits a binary image into its connected
// components with a breadth-first fill, in time linear in the pixel count.
// survo's label matrices and label lists are built on it, and so are blob's
// raw and cluster blobs (blob includes this header: it is all inline, since
// the libraries export nothing but their C API).
//
// Contents:
//   WorkImage      the framed work copy of the image that the fill consumes
//   Component      one filled component: its pixels in fill order
//   forEachComponent, forEachSeededComponent
//                  the raster-scan and the seed-list drivers
//
// Rules of the fill (they decide which pixels form a component and in which
// order they are found):
//   - a component starts at a seed and the seed is taken whatever its value;
//   - a neighbour joins only when its value in the work copy is exactly 1,
//     and it is cleared in the work copy the moment it joins;
//   - the neighbours of (x, y) are looked at in the order (x+1, y), (x-1, y),
//     (x, y-1), (x, y+1) and, 8-connected, (x-1, y+1), (x-1, y-1),
//     (x+1, y-1), (x+1, y+1);
//   - the queue is first in, first out, so the pixels come out breadth first.
// The queue is the component's own pixel list: a pixel is appended to it
// once, when it joins, and the head walks over it.  So the whole pass visits
// every pixel a bounded number of times, and each component's pixels come
// out as one contiguous run without a label matrix to scan per label.
// Memory: the framed copy (a byte per pixel) and a queue with room for every
// set pixel (4 bytes each, 8 on images of more than 65533 columns or rows),
// both taken once per pass and reused by every component.
#ifndef QX_INTERNAL_SEGLAB_H
#define QX_INTERNAL_SEGLAB_H

#include <qx/heapo.h>
#include <qx/pixo.h>

#include "qx_internal.h"
#include "qx_pool.h"
#include "qx_rows.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace qx::seglab {

// Copy of a binary image with one row and one column of zeros around it, so
// that the fill reads the neighbours of any image pixel without bounds
// tests.  Image pixel (x, y) lies at framed position (x + 1, y + 1).
class WorkImage {
public:
    // Copies the image; false for an image whose rows do not fit its block
    // or when memory runs out.
    bool load(const QxImage *image) noexcept
    {
        if (!rowsFit(image, 1))
            return false;
        const int64_t pitch = static_cast<int64_t>(image->width) + 2;
        int64_t bytes = 0;
        if (!mulSize(pitch, static_cast<int64_t>(image->height) + 2, &bytes) ||
            !block_.allocate(bytes))
            return false;
        width_ = image->width;
        height_ = image->height;
        pitch_ = pitch;
        uint8_t *out = block_.get();
        std::memset(out, 0, static_cast<size_t>(pitch));
        std::memset(out + (static_cast<int64_t>(height_) + 1) * pitch, 0,
                    static_cast<size_t>(pitch));
        setCount_ = 0;
        for (int32_t y = 0; y < height_; ++y) {
            uint8_t *dst = row(y + 1);
            dst[0] = 0;
            dst[pitch - 1] = 0;
            setCount_ += copyRow(rowAt(image, y), dst + 1, width_);
        }
        return true;
    }

    uint8_t *row(int32_t fy) const noexcept { return block_.get() + fy * pitch_; }
    int64_t pitch() const noexcept { return pitch_; }
    int32_t width() const noexcept { return width_; }
    int32_t height() const noexcept { return height_; }
    // Number of non-zero pixels: no component can be larger.
    int64_t setCount() const noexcept { return setCount_; }

private:
    // Copies one image row behind the left frame column and counts its
    // non-zero bytes.
    static int64_t copyRow(const uint8_t *src, uint8_t *dst, int32_t width) noexcept
    {
        std::memcpy(dst, src, static_cast<size_t>(width));
        int64_t set = 0;
        for (int32_t x = 0; x < width; ++x)
            set += src[x] != 0;
        return set;
    }

    PoolArray<uint8_t> block_;
    int64_t pitch_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t setCount_ = 0;
};

// A pixel packed as framed (x, y): y in the upper half of P, x in the lower.
// Framed coordinates are never negative and neighbours of image pixels stay
// inside the frame, so moving to a neighbour is one addition on the packed
// value without any carry between the halves.
template <typename P> struct Packing {
    static constexpr int kShift = static_cast<int>(sizeof(P) * 4);
    static constexpr P kLow = (P(1) << kShift) - 1;
    static P pack(int64_t fx, int64_t fy) noexcept { return (P(fy) << kShift) | P(fx); }
    static int32_t x(P p) noexcept { return static_cast<int32_t>(p & kLow) - 1; }
    static int32_t y(P p) noexcept { return static_cast<int32_t>(p >> kShift) - 1; }
};

// The pixels of one component in fill order, in image coordinates.
template <typename P> struct Component {
    const P *pixels;
    int64_t count;

    int32_t x(int64_t i) const noexcept { return Packing<P>::x(pixels[i]); }
    int32_t y(int64_t i) const noexcept { return Packing<P>::y(pixels[i]); }
    // Inclusive box of the pixels.
    __qx_rect box() const noexcept
    {
        __qx_rect r{x(0), y(0), x(0), y(0)};
        for (int64_t i = 1; i < count; ++i) {
            int32_t px = x(i), py = y(i);
            r.left = px < r.left ? px : r.left;
            r.right = px > r.right ? px : r.right;
            r.top = py < r.top ? py : r.top;
            r.bottom = py > r.bottom ? py : r.bottom;
        }
        return r;
    }
};

// The breadth-first fill over a work image.  queue must hold
// setCount() + 1 entries.
template <typename P, bool Eight> class Filler {
public:
    Filler(const WorkImage &work, P *queue) noexcept : work_(work), queue_(queue) {}

    // Takes the seed at framed (fx, fy), whatever its value, and every pixel
    // of value 1 connected to it; answers the component.
    Component<P> fill(int32_t fx, int32_t fy) noexcept
    {
        using K = Packing<P>;
        const int64_t pitch = work_.pitch();
        constexpr P down = P(1) << K::kShift;
        P *q = queue_;
        uint8_t *base = work_.row(0);
        base[fy * pitch + fx] = 0;
        q[0] = K::pack(fx, fy);
        int64_t head = 0, tail = 1;
        // Branch-free join: the candidate is always written behind the tail
        // and counted only when it joins; the pixel is cleared only then.
        auto visit = [&](uint8_t *at, P packed) {
            uint8_t v = *at;
            bool joins = v == 1;
            q[tail] = packed;
            tail += joins;
            *at = joins ? uint8_t{0} : v;
        };
        while (head < tail) {
            P p = q[head++];
            uint8_t *c = base + static_cast<int64_t>(p >> K::kShift) * pitch +
                         static_cast<int64_t>(p & K::kLow);
            visit(c + 1, p + 1);
            visit(c - 1, p - 1);
            visit(c - pitch, p - down);
            visit(c + pitch, p + down);
            if constexpr (Eight) {
                visit(c + pitch - 1, p + down - 1);
                visit(c - pitch - 1, p - down - 1);
                visit(c - pitch + 1, p - down + 1);
                visit(c + pitch + 1, p + down + 1);
            }
        }
        return Component<P>{q, tail};
    }

private:
    const WorkImage &work_;
    P *queue_;
};

// First non-zero byte of row[from .. end), or end.  Background is skipped
// eight bytes at a time.
inline int64_t nextSet(const uint8_t *row, int64_t from, int64_t end) noexcept
{
    while (from + 8 <= end) {
        uint64_t word;
        std::memcpy(&word, row + from, 8);
        if (word)
            break;
        from += 8;
    }
    while (from < end && !row[from])
        ++from;
    return from;
}

// Whether the pixels of this work image fit the 32-bit packing.
inline bool fitsNarrow(const WorkImage &work) noexcept
{
    return work.width() + 2 <= 0xFFFF && work.height() + 2 <= 0xFFFF;
}

template <typename P, bool Eight, typename Seed, typename Visit>
bool scanWith(const WorkImage &work, Seed &&isSeed, Visit &&visit) noexcept
{
    PoolArray<P> queue;
    if (!queue.allocate(work.setCount() + 1))
        return false;
    Filler<P, Eight> filler(work, queue.get());
    const int64_t end = static_cast<int64_t>(work.width()) + 1;
    for (int32_t fy = 1; fy <= work.height(); ++fy) {
        const uint8_t *row = work.row(fy);
        for (int64_t fx = nextSet(row, 1, end); fx < end; fx = nextSet(row, fx + 1, end)) {
            if (!isSeed(row[fx]))
                continue;
            if (!visit(filler.fill(static_cast<int32_t>(fx), fy)))
                return false;
        }
    }
    return true;
}

template <typename P, bool Eight, typename Visit>
bool seedsWith(const WorkImage &work, const __qx_point_ *seeds, int64_t seedCount,
               Visit &&visit) noexcept
{
    PoolArray<P> queue;
    if (!queue.allocate(work.setCount() + 1))
        return false;
    Filler<P, Eight> filler(work, queue.get());
    for (int64_t i = 0; i < seedCount; ++i) {
        int32_t fx = seeds[i].x + 1, fy = seeds[i].y + 1;
        Component<P> c{queue.get(), 0};
        // A seed taken by an earlier component (or not exactly 1) collects
        // nothing.
        if (work.row(fy)[fx] == 1)
            c = filler.fill(fx, fy);
        if (!visit(c))
            return false;
    }
    return true;
}

// Raster scan of the work image: at every non-zero pixel for which
// isSeed(value) holds, fills a component and calls visit(component), in
// label order.  visit is a generic callable taking Component<P> for either
// packing and answering false to stop.  Answers false when memory ran out
// or visit stopped the pass.
template <typename Seed, typename Visit>
bool forEachComponent(const WorkImage &work, bool eight, Seed &&isSeed, Visit &&visit) noexcept
{
    if (fitsNarrow(work))
        return eight ? scanWith<uint32_t, true>(work, isSeed, visit)
                     : scanWith<uint32_t, false>(work, isSeed, visit);
    return eight ? scanWith<uint64_t, true>(work, isSeed, visit)
                 : scanWith<uint64_t, false>(work, isSeed, visit);
}

// Fills from each listed seed (image coordinates inside the image) in turn;
// a seed whose work value is not exactly 1 gives an empty component.
template <typename Visit>
bool forEachSeededComponent(const WorkImage &work, bool eight, const __qx_point_ *seeds,
                            int64_t seedCount, Visit &&visit) noexcept
{
    if (fitsNarrow(work))
        return eight ? seedsWith<uint32_t, true>(work, seeds, seedCount, visit)
                     : seedsWith<uint32_t, false>(work, seeds, seedCount, visit);
    return eight ? seedsWith<uint64_t, true>(work, seeds, seedCount, visit)
                 : seedsWith<uint64_t, false>(work, seeds, seedCount, visit);
}

} // namespace qx::seglab

#endif // QX_INTERNAL_SEGLAB_H

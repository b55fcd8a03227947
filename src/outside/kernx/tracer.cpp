// tracer.cpp - Suzuki-Abe border following (see tracer.h).
//
// Directions are numbered counterclockwise on the screen, starting east:
// 0 E, 1 NE, 2 N, 3 NW, 4 W, 5 SW, 6 S, 7 SE (y grows downwards, so "north"
// is the row above).  The offset table holds the sixteen entries 0..15 so a
// sweep that goes once round from any direction needs no wrap-around.
#include "tracer.h"

#include "qx_bits.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <emmintrin.h>

#if !defined(__SSE2__)
#error "the run search and the binarising copy use SSE2 (part of every x86-64)"
#endif

namespace kernx {

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Writes base + the position of every set bit of m, lowest first, and
// answers the end of what it wrote.  Three bits go per round without a
// branch each, so most blocks take no branch at all; the slot just past
// the last position may be written with a value of no meaning.
inline int32_t *bitPositions(int32_t *out, uint64_t m, int32_t base)
{
    constexpr uint64_t kTop = 1ull << 63; // keeps ctz defined when m is 0
    auto one = [&] {
        *out = base + __builtin_ctzll(m | kTop);
        out += m != 0;
        m &= m - 1;
    };
    do {
        one();
        one();
        one();
    } while (m != 0);
    return out;
}

} // namespace

bool decodeOptions(int32_t flag, int32_t mode, int32_t param, TraceOptions *out)
{
    if ((flag != 0 && flag != 1) || mode < 0 || mode > 5)
        return false;
    TraceOptions o;
    o.allBorders = flag == 1;
    o.eight = mode == 1 || mode == 2 || mode == 4;
    o.compress = mode == 2 || mode == 3;
    o.crack = mode == 4 || mode == 5;
    o.counterclockwise = (param & 1) != 0;
    o.singlePixels = (param & 2) != 0;
    o.frameObjects = (param & 4) != 0;
    *out = o;
    return true;
}

Tracer::Tracer(const QxImage *image, const TraceOptions &opt)
    : image_(image), opt_(opt), w_(image->width), h_(image->height)
{
}

// Sets up the pixels to read, the cleared marks and the run lists.  The
// image's own rows are read unless frame objects must be removed first, or
// its rows lie so far apart that marks indexed like them would waste more
// memory than a copy.
bool Tracer::prepare()
{
    const int64_t pitch = image_->pitch;
    if (!opt_.frameObjects || pitch > 2 * static_cast<int64_t>(w_) + 64) {
        if (!copyPixels())
            return false;
    } else {
        pix_ = image_->data.ptr;
        pitch_ = pitch;
    }
    for (int d = 0; d < 16; ++d)
        offset_[d] = kDx[d & 7] + kDy[d & 7] * pitch_;
    const int64_t markBytes = ((static_cast<int64_t>(h_) - 1) * pitch_ + w_) / 4 + 1;
    if (!marks_.allocate(markBytes))
        return false;
    std::memset(marks_.get(), 0, static_cast<size_t>(markBytes));
    // Two changes for each of at most (w + 1) / 2 runs, and the slot
    // bitPositions may write past them.
    return runs_.allocate(static_cast<int64_t>(w_) + 2);
}

// A binarised copy (0 or 1) with a clear frame one pixel wide, so that
// clearing frame objects needs no bounds tests; pix_ points at its pixel
// (0, 0).
bool Tracer::copyPixels()
{
    const int64_t stride = static_cast<int64_t>(w_) + 2;
    const int64_t rows = static_cast<int64_t>(h_) + 2;
    if (!copy_.allocate(rows * stride))
        return false;
    uint8_t *c = copy_.get();
    std::memset(c, 0, static_cast<size_t>(stride));
    std::memset(c + (rows - 1) * stride, 0, static_cast<size_t>(stride));
    const __m128i one = _mm_set1_epi8(1);
    for (int32_t y = 0; y < h_; ++y) {
        const uint8_t *src = image_->data.ptr + static_cast<int64_t>(y) * image_->pitch;
        uint8_t *dst = c + (y + 1) * stride;
        dst[0] = 0;
        int32_t x = 0;
        for (; x + 16 <= w_; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 1 + x), _mm_min_epu8(v, one));
        }
        for (; x < w_; ++x)
            dst[1 + x] = src[x] != 0;
        dst[w_ + 1] = 0;
    }
    if (!opt_.frameObjects) {
        try {
            clearFrameObjects(c, stride);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    pix_ = c + stride + 1;
    pitch_ = stride;
    return true;
}

// Clears every object that touches the frame, with the tracing
// connectivity: a scanline fill seeded from the set pixels of the frame.
void Tracer::clearFrameObjects(uint8_t *c, int64_t stride)
{
    const int32_t reach = opt_.eight ? 1 : 0;
    std::vector<int64_t> seeds;
    auto fillFrom = [&](int64_t at) {
        if (c[at] == 0)
            return;
        seeds.push_back(at);
        while (!seeds.empty()) {
            int64_t s = seeds.back();
            seeds.pop_back();
            if (c[s] == 0)
                continue;
            int64_t l = s, r = s;
            while (c[l - 1] != 0)
                --l;
            while (c[r + 1] != 0)
                ++r;
            std::memset(c + l, 0, static_cast<size_t>(r - l + 1));
            for (int64_t nb : {-stride, stride}) {
                bool inRun = false;
                for (int64_t p = l - reach + nb; p <= r + reach + nb; ++p) {
                    if (c[p] != 0 && !inRun)
                        seeds.push_back(p);
                    inRun = c[p] != 0;
                }
            }
        }
    };
    for (int32_t x = 1; x <= w_; ++x) {
        fillFrom(stride + x);
        fillFrom(h_ * stride + x);
    }
    for (int32_t y = 1; y <= h_; ++y) {
        fillFrom(y * stride + 1);
        fillFrom(y * stride + w_);
    }
}

// Lists where the pixels of row y change, from runs_[0]: run i starts at
// runs_[2i] and ends just before runs_[2i + 1].  Answers the number of runs.
int32_t Tracer::findRuns(int32_t y)
{
    const uint8_t *row = pix_ + y * pitch_;
    int32_t *const first = runs_.get();
    int32_t *out = first;
    uint64_t carry = 0; // 1 when the pixel before the block is set
    // The blocks cover pixel w too (clear), so a run reaching the row's end
    // is closed like any other.
    for (int32_t x0 = 0; x0 <= w_; x0 += 64) {
        // The last bytes of a row may be the last of the block.
        const uint64_t set =
            w_ - x0 >= 64 ? qx::setBits64(row + x0) : qx::setBitsTail(row + x0, w_ - x0);
        out = bitPositions(out, set ^ ((set << 1) | carry), x0);
        carry = set >> 63;
    }
    return static_cast<int32_t>(out - first) / 2;
}

void Tracer::prefetchRow(int32_t y) const
{
    const int64_t at = y * pitch_;
    for (int64_t x = 0; x < w_; x += 64)
        _mm_prefetch(reinterpret_cast<const char *>(pix_ + at + x), _MM_HINT_T0);
    const uint8_t *marks = marks_.get() + (at >> 2);
    for (int64_t x = 0; x < (w_ >> 2) + 1; x += 64)
        _mm_prefetch(reinterpret_cast<const char *>(marks + x), _MM_HINT_T0);
}

bool Tracer::run(ChainSink *sink)
{
    if (!prepare())
        return false;
    // Walks run ahead of the scan, down into rows it has not read yet, in
    // an order no hardware prefetcher follows; fetching the pixels and marks
    // of a row some way below the scan keeps them waiting in cache.
    const int32_t ahead = static_cast<int32_t>(std::clamp<int64_t>(kPrefetchBytes / pitch_, 4, 48));
    for (int32_t y = 0; y < h_; ++y) {
        if (y + ahead < h_)
            prefetchRow(y + ahead);
        const int32_t runs = findRuns(y);
        const int32_t *change = runs_.get();
        const int64_t base = y * pitch_; // pixel (0, y)
        for (int32_t i = 0; i < runs; ++i) {
            const int32_t s = change[2 * i], e = change[2 * i + 1] - 1;
            // Run start: an outer border when untraced, else possibly the
            // start of a hole border when the run is one pixel long.
            const int mark = markAt(base + s);
            if (mark == 0) {
                if (!startBorder(base + s, s, y, false, sink))
                    return false;
            } else if (s == e && mark == 2) {
                if (!startBorder(base + s, s, y, true, sink))
                    return false;
            }
            // Run end (read now: the walk above may have marked it).
            if (e > s && markAt(base + e) != 3) {
                if (!startBorder(base + e, e, y, true, sink))
                    return false;
            }
        }
    }
    return true;
}

bool Tracer::startBorder(int64_t at, int32_t x, int32_t y, bool hole, ChainSink *sink)
{
    count_ = 0;
    record_ = opt_.allBorders || !hole;
    const int dir0 = hole ? 0 : 4; // the clear neighbour that starts the border
    try {
        if (opt_.eight)
            opt_.crack ? walk<true, true>(at, x, y, dir0) : walk<true, false>(at, x, y, dir0);
        else
            opt_.crack ? walk<false, true>(at, x, y, dir0) : walk<false, false>(at, x, y, dir0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!record_ || count_ == 0)
        return true;
    if (count_ > INT32_MAX) // a count must fit its field
        return false;
    finishChain();
    return sink->chain(points_.data(), static_cast<int32_t>(count_), hole);
}

// Makes room for at least four more points behind the first n (a step
// writes up to four); answers where the points now live.
__qx_point_ *Tracer::roomFor(size_t n)
{
    if (n + 4 > points_.size())
        points_.resize(std::max<size_t>(256, 2 * points_.size()));
    return points_.data();
}

template <bool Eight, bool Crack> void Tracer::walk(int64_t start, int32_t x, int32_t y, int dir0)
{
    constexpr int kStep = Eight ? 1 : 2;
    const uint8_t *const c = pix_;
    uint8_t *const marks = marks_.get();

    // Look clockwise round the start pixel, from its clear neighbour, for
    // the border pixel the walk will come back from.
    int d1 = -1;
    for (int k = 1; k * kStep < 8; ++k) {
        int d = (dir0 - k * kStep) & 7;
        if (setAt(x + kDx[d], y + kDy[d])) {
            d1 = d;
            break;
        }
    }
    if (d1 < 0) { // a single pixel
        marks[start >> 2] |= static_cast<uint8_t>(3 << ((start & 3) * 2));
        if (record_ && opt_.singlePixels) {
            __qx_point_ *pts = roomFor(0);
            if (Crack) {
                count_ =
                    static_cast<size_t>(emitCorners(pts, x, y, 0, 8 + 0) - pts); // E, N, W, S edges
            } else {
                pts[0] = {x, y};
                count_ = 1;
            }
        }
        return;
    }

    // The loop works on locals: every store into the marks or the points
    // could otherwise alias the tracer's fields and force them to be read
    // again each step.
    int64_t off[16];
    std::memcpy(off, offset_, sizeof off);
    const bool record = record_;
    __qx_point_ *pts = points_.data();
    size_t n = 0, room = record ? points_.size() : 0;
    const int64_t last = start + off[d1];
    const uint32_t innerW = static_cast<uint32_t>(w_ - 2), innerH = static_cast<uint32_t>(h_ - 2);
    int64_t here = start;
    int back = d1; // direction from here to the pixel the walk came from
    for (;;) {
        // Sweep counterclockwise from the pixel behind to the next set one;
        // away from the image's edges every neighbour can be read directly.
        int u = back + kStep;
        if (static_cast<uint32_t>(x - 1) < innerW && static_cast<uint32_t>(y - 1) < innerH) {
            while (c[here + off[u]] == 0)
                u += kStep;
        } else {
            while (!setAt(x + kDx[u & 7], y + kDy[u & 7]))
                u += kStep;
        }
        // Directions back+kStep .. u-kStep were clear; east among them
        // exactly when the sweep passed 8.
        marks[here >> 2] |= static_cast<uint8_t>((u > 8 ? 3 : 2) << ((here & 3) * 2));
        if (record) {
            if (n + 4 > room) {
                pts = roomFor(n);
                room = points_.size();
            }
            if (Crack)
                n = static_cast<size_t>(emitCorners(pts + n, x, y, back + kStep, u) - pts);
            else
                pts[n++] = {x, y};
        }
        const int d = u & 7;
        const int64_t next = here + off[d];
        if (next == start && here == last)
            break;
        here = next;
        x += kDx[d];
        y += kDy[d];
        back = (d + 4) & 7;
    }
    count_ = n;
}

// Writes the pixel edges towards the clear directions from..to-1
// (counterclockwise, only the even ones are edges), each as its first
// corner when the pixel is walked round counterclockwise; answers the end.
__qx_point_ *Tracer::emitCorners(__qx_point_ *out, int32_t x, int32_t y, int from, int to)
{
    for (int d = (from + 1) & ~1; d < to; d += 2) {
        switch (d & 7) {
        case 0: *out++ = {x + 1, y + 1}; break;
        case 2: *out++ = {x + 1, y}; break;
        case 4: *out++ = {x, y}; break;
        default: *out++ = {x, y + 1}; break;
        }
    }
    return out;
}

// Compression and orientation, applied to the finished chain in place.
void Tracer::finishChain()
{
    __qx_point_ *p = points_.data();
    const size_t n = count_;
    if (opt_.compress && !opt_.crack && n > 2) {
        // Keep the first point and every point where the step changes.
        size_t out = 1;
        for (size_t i = 1; i < n; ++i) {
            const __qx_point_ &a = p[i - 1], &b = p[i], &nx = p[(i + 1) % n];
            bool turn = b.x - a.x != nx.x - b.x || b.y - a.y != nx.y - b.y;
            if (turn)
                p[out++] = b;
        }
        count_ = out;
    }
    if (!opt_.counterclockwise && count_ > 2)
        std::reverse(p + 1, p + count_);
}

} // namespace kernx

// tracer.cpp - Suzuki-Abe border following (see tracer.h).
//
// Directions are numbered counterclockwise on the screen, starting east:
// 0 E, 1 NE, 2 N, 3 NW, 4 W, 5 SW, 6 S, 7 SE (y grows downwards, so "north"
// is the row above).  The offset table holds the sixteen entries 0..15 so a
// sweep that goes once round from any direction needs no wrap-around.
#include "tracer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <emmintrin.h>

#if !defined(__SSE2__)
#error "the row scan and the binarising copy use SSE2 (part of every x86-64)"
#endif

namespace kernx {

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

constexpr uint64_t kHighs = 0x8080808080808080ull;
constexpr uint64_t kLows7 = 0x7f7f7f7f7f7f7f7full;

// First position at or after x (below w) whose byte is not 0; w when none.
// Reads whole 16-byte blocks; the buffer has slack behind its last row.
inline int32_t nextSet(const uint8_t *row, int32_t x, int32_t w)
{
    const __m128i zero = _mm_setzero_si128();
    while (x < w) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
        const unsigned clear = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        if (clear != 0xFFFFu)
            return std::min(w, x + __builtin_ctz(~clear));
        x += 16;
    }
    return w;
}

// First position at or after x whose byte is 0.  The frame column behind
// every row is 0, so the search always ends within the row.
inline int32_t nextClear(const uint8_t *row, int32_t x)
{
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
        const unsigned clear = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        if (clear != 0)
            return x + __builtin_ctz(clear);
        x += 16;
    }
}

// Each byte of v that is not 0 becomes 1.
inline uint64_t toOnes(uint64_t v)
{
    return ((((v & kLows7) + kLows7) | v) & kHighs) >> 7;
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
    : image_(image), opt_(opt), w_(image->width), h_(image->height), stride_(image->width + 2)
{
    for (int d = 0; d < 16; ++d)
        offset_[d] = kDx[d & 7] + kDy[d & 7] * stride_;
}

// Allocates the framed copy.  Its rows are binarised in bands just ahead of
// the scan and of any walk that reaches further down (ensureRow), so the
// rows a walk visits are still in cache when it gets there; only the
// removal of frame objects needs every row first.
bool Tracer::prepare()
{
    const int64_t rows = static_cast<int64_t>(h_) + 2;
    const int64_t bytes = rows * stride_ + 32; // slack for whole-block reads
    cells_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!cells_)
        return false;
    uint8_t *c = cells_.get();
    std::memset(c, 0, stride_);
    std::memset(c + (rows - 1) * stride_, 0, stride_ + 32);
    ready_ = 1;
    if (!opt_.frameObjects) {
        fillRows(rows);
        try {
            clearFrameObjects();
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    return true;
}

// Binarises the pixel rows behind cell rows ready_ .. to-1 (cell row r holds
// pixel row r - 1; the last cell row is the clear frame).
void Tracer::fillRows(int64_t to)
{
    const int64_t last = std::min<int64_t>(to, static_cast<int64_t>(h_) + 1);
    for (int64_t r = ready_; r < last; ++r)
        binariseRow(static_cast<int32_t>(r - 1));
    ready_ = to;
}

void Tracer::growTo(int64_t row)
{
    fillRows(std::min<int64_t>(std::max(row + 1, ready_ + kBand), static_cast<int64_t>(h_) + 2));
}

void Tracer::binariseRow(int32_t y)
{
    const uint8_t *src = image_->data.ptr + static_cast<int64_t>(y) * image_->pitch;
    uint8_t *dst = cells_.get() + (y + 1) * stride_;
    dst[0] = 0;
    int32_t x = 0;
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= w_; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 1 + x), _mm_min_epu8(v, one));
    }
    for (; x + 8 <= w_; x += 8) {
        uint64_t v;
        std::memcpy(&v, src + x, 8);
        v = toOnes(v);
        std::memcpy(dst + 1 + x, &v, 8);
    }
    for (; x < w_; ++x)
        dst[1 + x] = src[x] != 0;
    dst[w_ + 1] = 0;
}

// Clears every object that touches the frame, with the tracing
// connectivity: a scanline fill seeded from the set pixels of the frame.
void Tracer::clearFrameObjects()
{
    uint8_t *c = cells_.get();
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
            for (int64_t nb : {-stride_, stride_}) {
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
        fillFrom(stride_ + x);
        fillFrom(h_ * stride_ + x);
    }
    for (int32_t y = 1; y <= h_; ++y) {
        fillFrom(y * stride_ + 1);
        fillFrom(y * stride_ + w_);
    }
}

bool Tracer::run(ChainSink *sink)
{
    if (!prepare())
        return false;
    uint8_t *c = cells_.get();
    for (int32_t y = 0; y < h_; ++y) {
        ensureRow(y + 2); // the row and the one below, for walks that start here
        const int64_t base = (y + 1) * stride_ + 1; // cell of pixel (0, y)
        const uint8_t *row = c + base;
        int32_t x = 0;
        for (;;) {
            const int32_t s = nextSet(row, x, w_);
            if (s >= w_)
                break;
            const int32_t e = nextClear(row, s + 1) - 1;
            // Run start: an outer border when untraced, else possibly the
            // start of a hole border when the run is one pixel long.
            if (row[s] == 1) {
                if (!startBorder(base + s, s, y, false, sink))
                    return false;
            } else if (s == e && row[s] == 2) {
                if (!startBorder(base + s, s, y, true, sink))
                    return false;
            }
            // Run end (read again: the walk above may have marked it).
            if (e > s && row[e] != 3) {
                if (!startBorder(base + e, e, y, true, sink))
                    return false;
            }
            x = e + 2;
        }
    }
    return true;
}

bool Tracer::startBorder(int64_t at, int32_t x, int32_t y, bool hole, ChainSink *sink)
{
    points_.clear();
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
    if (!record_ || points_.empty())
        return true;
    if (points_.size() > static_cast<size_t>(INT32_MAX)) // a count must fit its field
        return false;
    finishChain();
    return sink->chain(points_.data(), static_cast<int32_t>(points_.size()), hole);
}

template <bool Eight, bool Crack> void Tracer::walk(int64_t start, int32_t x, int32_t y, int dir0)
{
    constexpr int kStep = Eight ? 1 : 2;
    uint8_t *c = cells_.get();

    // Look clockwise round the start pixel, from its clear neighbour, for
    // the border pixel the walk will come back from.
    int d1 = -1;
    for (int k = 1; k * kStep < 8; ++k) {
        int d = (dir0 - k * kStep) & 7;
        if (c[start + offset_[d]] != 0) {
            d1 = d;
            break;
        }
    }
    if (d1 < 0) { // a single pixel
        c[start] = 3;
        if (record_ && opt_.singlePixels) {
            if (Crack)
                emitCorners(&points_, x, y, 0, 8 + 0); // E, N, W, S edges
            else
                points_.push_back({x, y});
        }
        return;
    }

    // The loop works on locals: every store into the cells could otherwise
    // alias the tracer's fields and force them to be read again each step.
    int64_t off[16];
    std::memcpy(off, offset_, sizeof off);
    const bool record = record_;
    std::vector<__qx_point_> points = std::move(points_);
    const int64_t last = start + off[d1];
    int64_t here = start;
    int back = d1; // direction from here to the pixel the walk came from
    for (;;) {
        // Sweep counterclockwise from the pixel behind to the next set one.
        int u = back + kStep;
        while (c[here + off[u]] == 0)
            u += kStep;
        // Directions back+kStep .. u-kStep were clear; east among them
        // exactly when the sweep passed 8.
        if (u > 8)
            c[here] = 3;
        else if (c[here] == 1)
            c[here] = 2;
        if (record) {
            if (Crack)
                emitCorners(&points, x, y, back + kStep, u);
            else
                points.push_back({x, y});
        }
        const int d = u & 7;
        const int64_t next = here + off[d];
        if (next == start && here == last)
            break;
        here = next;
        x += kDx[d];
        y += kDy[d];
        ensureRow(y + 2);
        back = (d + 4) & 7;
    }
    points_ = std::move(points);
}

// The pixel edges towards the clear directions from..to-1 (counterclockwise,
// only the even ones are edges), each written as its first corner when the
// pixel is walked round counterclockwise.
void Tracer::emitCorners(std::vector<__qx_point_> *points, int32_t x, int32_t y, int from,
                         int to)
{
    for (int d = (from + 1) & ~1; d < to; d += 2) {
        switch (d & 7) {
        case 0:
            points->push_back({x + 1, y + 1});
            break;
        case 2:
            points->push_back({x + 1, y});
            break;
        case 4:
            points->push_back({x, y});
            break;
        default:
            points->push_back({x, y + 1});
            break;
        }
    }
}

// Compression and orientation, applied to the finished chain in place.
void Tracer::finishChain()
{
    std::vector<__qx_point_> &p = points_;
    const size_t n = p.size();
    if (opt_.compress && !opt_.crack && n > 2) {
        // Keep the first point and every point where the step changes.
        size_t out = 1;
        for (size_t i = 1; i < n; ++i) {
            const __qx_point_ &a = p[i - 1], &b = p[i], &nx = p[(i + 1) % n];
            bool turn = b.x - a.x != nx.x - b.x || b.y - a.y != nx.y - b.y;
            if (turn)
                p[out++] = b;
        }
        p.resize(out);
    }
    if (!opt_.counterclockwise && p.size() > 2)
        std::reverse(p.begin() + 1, p.end());
}

} // namespace kernx

// median.cpp - qxfMedian: the median of a square neighbourhood.
//
// 3 x 3: every column of three is sorted once per row, then the median of
// nine is the median of (largest low, median of middles, smallest high) of
// three neighbouring columns; the loops run over whole rows of bytes, so
// the compiler turns them into vector min/max.
//
// Larger sizes: Perreault and Hebert's constant-time median.  Each column
// keeps a histogram of the ksize pixels above and below the current row
// (256 fine bins and 16 coarse bins of 16); the window's coarse histogram
// slides along the row by adding one column and taking one away, and the
// fine bins of one coarse bin are brought up to date only when the median
// falls in it.  The image is walked in vertical stripes so that the column
// histograms of a stripe stay in cache.
#include "filtra_internal.h"
#include "vector_attr.h"

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

inline uint8_t lo8(uint8_t a, uint8_t b)
{
    return a < b ? a : b;
}
inline uint8_t hi8(uint8_t a, uint8_t b)
{
    return a < b ? b : a;
}

// One output row of the 3 x 3 median.  r0, r1, r2 are the rows above, at and
// below, each padded with one pixel (cn bytes) on both sides; lo, mid, hi
// are scratch rows of n + 2 cn bytes.
QXF_VECTOR void median3Row(const uint8_t *r0, const uint8_t *r1, const uint8_t *r2, uint8_t *lo,
                           uint8_t *mid, uint8_t *hi, uint8_t *out, int64_t n, int64_t cn)
{
    const int64_t padded = n + 2 * cn;
    for (int64_t i = 0; i < padded; ++i) {
        const uint8_t a = r0[i], b = r1[i], c = r2[i];
        const uint8_t l = lo8(a, b), h = hi8(a, b);
        lo[i] = lo8(l, c);
        const uint8_t h2 = hi8(l, c);
        mid[i] = lo8(h, h2);
        hi[i] = hi8(h, h2);
    }
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t maxLo = hi8(hi8(lo[i], lo[i + cn]), lo[i + 2 * cn]);
        const uint8_t minHi = lo8(lo8(hi[i], hi[i + cn]), hi[i + 2 * cn]);
        const uint8_t m0 = mid[i], m1 = mid[i + cn], m2 = mid[i + 2 * cn];
        const uint8_t medMid = hi8(lo8(m0, m1), lo8(hi8(m0, m1), m2));
        out[i] = hi8(lo8(maxLo, medMid), lo8(hi8(maxLo, medMid), minHi));
    }
}

void median3(const Plane &s, const Plane &d)
{
    const int64_t n = s.rowBytes(), cn = s.cn, padded = n + 2 * cn;
    std::vector<uint8_t> buf(static_cast<size_t>(6 * padded));
    uint8_t *rows[3] = {buf.data(), buf.data() + padded, buf.data() + 2 * padded};
    uint8_t *lo = buf.data() + 3 * padded, *mid = lo + padded, *hi = mid + padded;
    // rows[k] holds source row y - 1 + k, padded; the ring turns by one per row.
    padRow(s.row(0), s.width, s.cn, 1, 1, rows[0]);
    std::memcpy(rows[1], rows[0], padded);
    padRow(s.row(std::min(1, s.height - 1)), s.width, s.cn, 1, 1, rows[2]);
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            std::rotate(rows, rows + 1, rows + 3);
            padRow(s.row(std::min(y + 1, s.height - 1)), s.width, s.cn, 1, 1, rows[2]);
        }
        median3Row(rows[0], rows[1], rows[2], lo, mid, hi, d.row(y), n, cn);
    }
}

// ---- the constant-time median -------------------------------------------

constexpr int32_t kStripe = 1024; // histogram columns per stripe (bytes of a row)

struct Hist16 {
    alignas(32) uint16_t v[16];
};

QXF_VECTOR void addHist(uint16_t *__restrict acc, const uint16_t *__restrict plus,
                        const uint16_t *__restrict minus)
{
    for (int i = 0; i < 16; ++i)
        acc[i] = static_cast<uint16_t>(acc[i] + plus[i] - minus[i]);
}

QXF_VECTOR void sumHists(uint16_t *__restrict acc, const uint16_t *const *cols, int32_t count)
{
    for (int i = 0; i < 16; ++i)
        acc[i] = 0;
    for (int32_t c = 0; c < count; ++c)
        for (int i = 0; i < 16; ++i)
            acc[i] = static_cast<uint16_t>(acc[i] + cols[c][i]);
}

// One stripe of byte columns [c0, c1) of the destination; the histograms
// cover the columns [h0, h1) the windows of the stripe reach.
void medianStripe(const Plane &s, const Plane &d, int32_t r, int64_t c0, int64_t c1)
{
    const int64_t cn = s.cn, n = s.rowBytes();
    const int64_t reach = static_cast<int64_t>(r) * cn;
    const int64_t h0 = std::max<int64_t>(0, c0 - reach);
    const int64_t h1 = std::min<int64_t>(n, c1 + reach);
    const int64_t cols = h1 - h0;
    std::vector<Hist16> coarse(static_cast<size_t>(cols));
    std::vector<Hist16> fine(static_cast<size_t>(cols) * 16);
    auto addPixel = [&](int64_t col, uint8_t v, int16_t by) {
        coarse[col].v[v >> 4] = static_cast<uint16_t>(coarse[col].v[v >> 4] + by);
        fine[col * 16 + (v >> 4)].v[v & 15] =
            static_cast<uint16_t>(fine[col * 16 + (v >> 4)].v[v & 15] + by);
    };
    for (int32_t yy = -r; yy <= r; ++yy) {
        const uint8_t *row = s.row(clampIndex(yy, s.height));
        for (int64_t c = 0; c < cols; ++c)
            addPixel(c, row[h0 + c], 1);
    }
    const int32_t k = 2 * r + 1;
    const uint32_t rank = static_cast<uint32_t>(k) * k / 2;
    const int32_t w = s.width;
    std::vector<const uint16_t *> window(static_cast<size_t>(k));
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            const uint8_t *gone = s.row(clampIndex(y - r - 1, s.height));
            const uint8_t *come = s.row(clampIndex(y + r, s.height));
            if (gone != come)
                for (int64_t c = 0; c < cols; ++c) {
                    addPixel(c, gone[h0 + c], -1);
                    addPixel(c, come[h0 + c], 1);
                }
        }
        uint8_t *out = d.row(y);
        for (int64_t ch = 0; ch < cn; ++ch) {
            // Pixels x0 .. x1 - 1 of this channel lie in the stripe.
            const int64_t x0 = (c0 - ch + cn - 1) / cn, x1 = (c1 - ch + cn - 1) / cn;
            if (x0 >= x1)
                continue;
            // Histogram index of pixel x (clamped to the image) of this channel.
            auto colOf = [&](int64_t x) { return clampIndex(x, w) * cn + ch - h0; };
            Hist16 hc;
            for (int32_t i = 0; i < k; ++i)
                window[i] = coarse[colOf(x0 - r + i)].v;
            sumHists(hc.v, window.data(), k);
            Hist16 hf[16];
            int64_t fresh[16]; // the x each fine segment was last brought to
            for (int b = 0; b < 16; ++b)
                fresh[b] = INT64_MIN / 2;
            for (int64_t x = x0; x < x1; ++x) {
                uint32_t below = 0;
                int b = 0;
                while (b < 15 && below + hc.v[b] <= rank)
                    below += hc.v[b++];
                if (x - fresh[b] >= k) {
                    for (int32_t i = 0; i < k; ++i)
                        window[i] = fine[colOf(x - r + i) * 16 + b].v;
                    sumHists(hf[b].v, window.data(), k);
                } else {
                    for (int64_t xx = fresh[b] + 1; xx <= x; ++xx)
                        addHist(hf[b].v, fine[colOf(xx + r) * 16 + b].v,
                                fine[colOf(xx - r - 1) * 16 + b].v);
                }
                fresh[b] = x;
                int v = 0;
                while (v < 15 && below + hf[b].v[v] <= rank)
                    below += hf[b].v[v++];
                out[x * cn + ch] = static_cast<uint8_t>(b * 16 + v);
                if (x + 1 < x1)
                    addHist(hc.v, coarse[colOf(x + r + 1)].v, coarse[colOf(x - r)].v);
            }
        }
    }
}

void medianHistogram(const Plane &s, const Plane &d, int32_t r)
{
    const int64_t n = s.rowBytes();
    // Stripes hold whole pixels.
    const int64_t stripe = std::max<int64_t>(s.cn, kStripe / s.cn * s.cn);
    for (int64_t c0 = 0; c0 < n; c0 += stripe)
        medianStripe(s, d, r, c0, std::min(n, c0 + stripe));
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API QxImage *qxfMedian(const QxImage *src, int32_t ksize, QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s))
        return fail(e);
    if (ksize < 1 || ksize > QXF_MAX_MEDIAN || ksize % 2 == 0)
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxImage *>(nullptr, [&]() -> QxImage * {
        ImageOut out;
        if (int32_t e = out.open(src, src->imageType, s.width, s.height, dst))
            return fail(e);
        const Plane &d = out.plane();
        if (ksize == 1) {
            for (int32_t y = 0; y < s.height; ++y)
                std::memcpy(d.row(y), s.row(y), static_cast<size_t>(s.rowBytes()));
        } else if (ksize == 3) {
            median3(s, d);
        } else {
            medianHistogram(s, d, ksize / 2);
        }
        return out.close();
    });
}

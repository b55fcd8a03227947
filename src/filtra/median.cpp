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
#include "median_hist.h"
#include "qx_cpu.h"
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

// Median of three, and the column sort of three into (low, middle, high).
[[gnu::always_inline]] inline uint8_t med3(uint8_t a, uint8_t b, uint8_t c)
{
    return hi8(lo8(a, b), lo8(hi8(a, b), c));
}

// The median of nine from three sorted columns: the middle one of the
// largest low, the middle of the middles and the smallest high.
[[gnu::always_inline]] inline uint8_t med9(uint8_t l0, uint8_t l1, uint8_t l2, uint8_t m0,
                                           uint8_t m1, uint8_t m2, uint8_t h0, uint8_t h1,
                                           uint8_t h2)
{
    return med3(hi8(hi8(l0, l1), l2), med3(m0, m1, m2), lo8(lo8(h0, h1), h2));
}

// Output rows y and y + 1 for the bytes [from, to) whose neighbours i - cn
// and i + cn lie in the row, from the source rows a (y - 1), b, c, d
// (y + 2).  The pair b, c is ordered once for both rows.
QXF_VECTOR void median3Inner(const uint8_t *__restrict a, const uint8_t *__restrict b,
                             const uint8_t *__restrict c, const uint8_t *__restrict d,
                             uint8_t *__restrict out0, uint8_t *__restrict out1, int64_t from,
                             int64_t to, int64_t cn)
{
    for (int64_t i = from; i < to; ++i) {
        uint8_t l0[3], m0[3], h0[3], l1[3], m1[3], h1[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t j = i + (k - 1) * cn;
            const uint8_t small = lo8(b[j], c[j]), large = hi8(b[j], c[j]);
            l0[k] = lo8(a[j], small);
            h0[k] = hi8(a[j], large);
            m0[k] = hi8(small, lo8(a[j], large));
            l1[k] = lo8(d[j], small);
            h1[k] = hi8(d[j], large);
            m1[k] = hi8(small, lo8(d[j], large));
        }
        out0[i] = med9(l0[0], l0[1], l0[2], m0[0], m0[1], m0[2], h0[0], h0[1], h0[2]);
        out1[i] = med9(l1[0], l1[1], l1[2], m1[0], m1[1], m1[2], h1[0], h1[1], h1[2]);
    }
}

// One output byte of row y anywhere, the edges repeating the edge pixel.
uint8_t median3At(const Plane &s, int32_t y, int64_t i)
{
    const int64_t cn = s.cn, n = s.rowBytes();
    uint8_t v[9];
    int t = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        const uint8_t *row = s.row(clampIndex(y + dy, s.height));
        for (int dx = -1; dx <= 1; ++dx) {
            const int64_t j = i + dx * cn;
            v[t++] = row[j < 0 ? i : j >= n ? i : j];
        }
    }
    std::nth_element(v, v + 4, v + 9);
    return v[4];
}

void median3(const Plane &s, const Plane &d)
{
    const int64_t n = s.rowBytes(), cn = s.cn;
    const int32_t h = s.height;
    // The inner bytes two rows at a time (the second of the last pair may
    // be a row of scratch), the first and last pixel of each row apart.
    std::vector<uint8_t> spare(static_cast<size_t>(n));
    for (int32_t y = 0; y < h; y += 2) {
        const bool pair = y + 1 < h;
        uint8_t *out1 = pair ? d.row(y + 1) : spare.data();
        if (n > 2 * cn)
            median3Inner(s.row(clampIndex(y - 1, h)), s.row(y), s.row(clampIndex(y + 1, h)),
                         s.row(clampIndex(y + 2, h)), d.row(y), out1, cn, n - cn, cn);
        const int64_t edge = n > 2 * cn ? cn : n; // bytes done here at each end
        for (int32_t yy = y; yy < y + (pair ? 2 : 1); ++yy)
            for (int64_t e = 0; e < edge; ++e) {
                d.row(yy)[e] = median3At(s, yy, e);
                d.row(yy)[n - 1 - e] = median3At(s, yy, n - 1 - e);
            }
    }
}

// ---- the constant-time median -------------------------------------------

constexpr int32_t kStripe = 1024; // histogram columns per stripe (bytes of a row)

void medianStripe(const Plane &s, const Plane &d, int32_t r, int64_t c0, int64_t c1, bool avx2)
{
    const int64_t reach = static_cast<int64_t>(r) * s.cn;
    const int64_t h0 = std::max<int64_t>(0, c0 - reach);
    const int64_t h1 = std::min<int64_t>(s.rowBytes(), c1 + reach);
    const int64_t cols = h1 - h0;
    std::vector<Hist16> coarse(static_cast<size_t>(cols));
    std::vector<Hist16> fine(static_cast<size_t>(cols) * 16);
    const Stripe st{&s, &d, r, c0, c1, h0, cols, coarse.data(), fine.data()};
    auto addRow = [&](const uint8_t *row, int16_t by) {
        row += h0;
        for (int64_t c = 0; c < cols; ++c) {
            const uint8_t v = row[c];
            coarse[c].v[v >> 4] = static_cast<uint16_t>(coarse[c].v[v >> 4] + by);
            uint16_t &f = fine[(v >> 4) * cols + c].v[v & 15];
            f = static_cast<uint16_t>(f + by);
        }
    };
    // One row leaves every column histogram and one comes in: a pixel
    // that does not change its value leaves the column as it is.
    auto swapRow = [&](const uint8_t *gone, const uint8_t *come) {
        gone += h0;
        come += h0;
        for (int64_t c = 0; c < cols; ++c) {
            const uint8_t g = gone[c], v = come[c];
            if (g == v)
                continue;
            coarse[c].v[g >> 4]--;
            coarse[c].v[v >> 4]++;
            fine[(g >> 4) * cols + c].v[g & 15]--;
            fine[(v >> 4) * cols + c].v[v & 15]++;
        }
    };
    for (int32_t yy = -r; yy <= r; ++yy)
        addRow(s.row(clampIndex(yy, s.height)), 1);
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            const uint8_t *gone = s.row(clampIndex(y - r - 1, s.height));
            const uint8_t *come = s.row(clampIndex(y + r, s.height));
            if (gone != come)
                swapRow(gone, come);
        }
        if (avx2)
            slideRowAvx2(st, d.row(y));
        else
            slideRowBase(st, d.row(y));
    }
}

void medianHistogram(const Plane &s, const Plane &d, int32_t r)
{
    const int64_t n = s.rowBytes();
    const bool avx2 = qx::cpuHasAvx2();
    // Stripes hold whole pixels.
    const int64_t stripe = std::max<int64_t>(s.cn, kStripe / s.cn * s.cn);
    for (int64_t c0 = 0; c0 < n; c0 += stripe)
        medianStripe(s, d, r, c0, std::min(n, c0 + stripe), avx2);
}

} // namespace

void slideRowBase(const Stripe &st, uint8_t *out)
{
    for (int64_t ch = 0; ch < st.s->cn; ++ch)
        slideChannel<ScalarOps>(st, out, ch);
}

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API QxImage *qxfMedian(const QxImage *src, int32_t ksize, QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s, true))
        return fail(e);
    if (ksize < 1 || ksize > QXF_MAX_MEDIAN || ksize % 2 == 0)
        return fail(QX_ERR_BAD_SIZE);
    if (s.depth == 2)
        return qx::guardedNoMemory<QxImage *>(nullptr,
                                              [&] { return median16(src, s, ksize, dst); });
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

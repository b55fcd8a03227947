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

// One output row of the 3 x 3 median.  r0, r1, r2 are the rows above, at and
// below, each padded with one pixel (cn bytes) on both sides; lo, mid, hi
// are scratch rows of n + 2 cn bytes.
QXF_VECTOR void median3Row(const uint8_t *__restrict r0, const uint8_t *__restrict r1,
                           const uint8_t *__restrict r2, uint8_t *__restrict lo,
                           uint8_t *__restrict mid, uint8_t *__restrict hi, uint8_t *__restrict out,
                           int64_t n, int64_t cn)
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
    for (int32_t yy = -r; yy <= r; ++yy)
        addRow(s.row(clampIndex(yy, s.height)), 1);
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            const uint8_t *gone = s.row(clampIndex(y - r - 1, s.height));
            const uint8_t *come = s.row(clampIndex(y + r, s.height));
            if (gone != come) {
                addRow(gone, -1);
                addRow(come, 1);
            }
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

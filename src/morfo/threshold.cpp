// threshold.cpp - fixed thresholds, Otsu and triangle levels, and adaptive
// thresholds against the local mean.
#include "morfo_internal.h"

#include "qx_cpu.h"
#include "qx_guard.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

using namespace qx;
using namespace qx::morfo;

namespace {

using Histogram = int64_t[256];

void histogramOf(const Plane &p, Histogram h) noexcept
{
    std::memset(h, 0, sizeof(Histogram));
    // Four tables so that runs of one value do not wait on one counter.
    int64_t part[4][256] = {};
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t *row = p.row(y);
        int32_t x = 0;
        for (; x + 4 <= p.width; x += 4) {
            ++part[0][row[x]];
            ++part[1][row[x + 1]];
            ++part[2][row[x + 2]];
            ++part[3][row[x + 3]];
        }
        for (; x < p.width; ++x)
            ++part[0][row[x]];
    }
    for (int i = 0; i < 256; ++i)
        h[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
}

// Otsu's level: the first level of largest between-class variance, the
// level itself in the dark class.  The running class means are kept as
// OpenCV keeps them, so ties and near-ties come out the same.
int32_t otsuLevel(const int64_t *h, int32_t bins, int64_t total) noexcept
{
    const double scale = 1.0 / static_cast<double>(total);
    double mu = 0;
    for (int i = 0; i < bins; ++i)
        mu += i * static_cast<double>(h[i]);
    mu *= scale;
    double mu1 = 0, q1 = 0, maxSigma = 0;
    int32_t level = 0;
    for (int i = 0; i < bins; ++i) {
        const double p = static_cast<double>(h[i]) * scale;
        mu1 *= q1;
        q1 += p;
        const double q2 = 1.0 - q1;
        if ((q1 < q2 ? q1 : q2) < FLT_EPSILON || (q1 > q2 ? q1 : q2) > 1.0 - FLT_EPSILON)
            continue;
        mu1 = (mu1 + i * p) / q1;
        const double mu2 = (mu - q1 * mu1) / q2;
        const double sigma = q1 * q2 * (mu1 - mu2) * (mu1 - mu2);
        if (sigma > maxSigma) {
            maxSigma = sigma;
            level = i;
        }
    }
    return level;
}

// The triangle level: the histogram is read from its peak towards the
// longer tail; the level is the bin farthest from the line joining the
// peak to the tail's end, less one, on the dark side of the split.
int32_t triangleLevel(const int64_t *hist, int32_t bins) noexcept
{
    const int top = bins - 1;
    int left = 0, right = 0, peak = 0;
    int64_t most = 0;
    for (int i = 0; i < bins; ++i)
        if (hist[i] > 0) {
            left = i;
            break;
        }
    if (left > 0)
        --left;
    for (int i = top; i > 0; --i)
        if (hist[i] > 0) {
            right = i;
            break;
        }
    if (right < top)
        ++right;
    for (int i = 0; i < bins; ++i)
        if (hist[i] > most) {
            most = hist[i];
            peak = i;
        }
    // With the longer tail on the right, the histogram is read mirrored.
    const bool flipped = peak - left < right - peak;
    if (flipped) {
        left = top - right;
        peak = top - peak;
    }
    auto h = [&](int i) { return hist[flipped ? top - i : i]; };
    int level = left;
    const double a = static_cast<double>(most), b = left - peak;
    double dist = 0;
    for (int i = left + 1; i <= peak; ++i) {
        const double d = a * i + b * static_cast<double>(h(i));
        if (d > dist) {
            dist = d;
            level = i;
        }
    }
    --level;
    if (flipped)
        level = top - level;
    return level < 0 ? 0 : level > top ? top : level;
}

// Lookup table of a fixed threshold: which of the 256 values become 1.
bool fixedTable(int32_t compare, double level, double level2, uint8_t table[256]) noexcept
{
    for (int v = 0; v < 256; ++v) {
        bool set = false;
        switch (compare) {
        case QMF_ABOVE: set = v > level; break;
        case QMF_AT_OR_ABOVE: set = v >= level; break;
        case QMF_BELOW: set = v < level; break;
        case QMF_AT_OR_BELOW: set = v <= level; break;
        case QMF_BETWEEN: set = v >= level && v <= level2; break;
        default: return false;
        }
        table[v] = set ? 1 : 0;
    }
    return true;
}

// The 16-bit levels a comparison sets, as one range first .. last (first >
// last: none).
bool fixedRange16(int32_t compare, double level, double level2, int32_t *first,
                  int32_t *last) noexcept
{
    // Integers at or above x, and at or below it, held to -1 .. 65536.
    auto up = [](double x) {
        return static_cast<int32_t>(std::ceil(x < -1 ? -1 : x > 65536 ? 65536 : x));
    };
    auto down = [](double x) {
        return static_cast<int32_t>(std::floor(x < -1 ? -1 : x > 65536 ? 65536 : x));
    };
    *last = 65535;
    *first = 0;
    switch (compare) {
    case QMF_ABOVE: *first = down(level) + 1; break;
    case QMF_AT_OR_ABOVE: *first = up(level); break;
    case QMF_BELOW: *last = up(level) - 1; break;
    case QMF_AT_OR_BELOW: *last = down(level); break;
    case QMF_BETWEEN:
        *first = up(level);
        *last = down(level2);
        break;
    default: return false;
    }
    *first = *first < 0 ? 0 : *first;
    *last = *last > 65535 ? 65535 : *last;
    return true;
}

QxImage *threshold16(const Plane &s, const QxImage *src, QxImage *dst, int32_t compare,
                     double level, double level2) noexcept
{
    int32_t first = 0, last = 0;
    if (!fixedRange16(compare, level, level2, &first, &last))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    Target target;
    if (int32_t err = target.prepare(src, dst, QIT_BIN, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const Plane &out = target.plane();
    // first <= v <= last as one unsigned comparison, which vectorises; an
    // empty range sets nothing.
    const uint16_t lo = static_cast<uint16_t>(first);
    const uint16_t width = static_cast<uint16_t>(last - first);
    const bool none = first > last;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint16_t *in = s.row16(y);
        uint8_t *o = out.row(y);
        if (none)
            std::memset(o, 0, static_cast<size_t>(s.width));
        else
            for (int32_t x = 0; x < s.width; ++x)
                o[x] = static_cast<uint16_t>(in[x] - lo) <= width;
    }
    return target.finish();
}

QxImage *threshold(const QxImage *src, QxImage *dst, int32_t compare, double level,
                   double level2) noexcept
{
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_GRAY, QIT_GRAY16, &s))
        return fail(err, static_cast<QxImage *>(nullptr));
    if (std::isnan(level) || (compare == QMF_BETWEEN && std::isnan(level2)))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    if (src->imageType == QIT_GRAY16)
        return threshold16(s, src, dst, compare, level, level2);
    uint8_t table[256];
    if (!fixedTable(compare, level, level2, table))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    Target target;
    if (int32_t err = target.prepare(src, dst, QIT_BIN, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const Plane &out = target.plane();
    // Above and below are one comparison with a byte, which vectorises.
    int32_t cut = -1;
    bool aboveCut = true;
    if (compare == QMF_ABOVE || compare == QMF_AT_OR_ABOVE || compare == QMF_BELOW ||
        compare == QMF_AT_OR_BELOW) {
        // The first value whose answer differs from value 0's.
        cut = 256;
        for (int v = 1; v < 256; ++v)
            if (table[v] != table[0]) {
                cut = v;
                break;
            }
        aboveCut = table[0] == 0;
    }
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t *in = s.row(y);
        uint8_t *o = out.row(y);
        if (cut >= 0 && aboveCut) {
            const int c = cut;
            for (int32_t x = 0; x < s.width; ++x)
                o[x] = in[x] >= c;
        } else if (cut >= 0) {
            const int c = cut;
            for (int32_t x = 0; x < s.width; ++x)
                o[x] = in[x] < c;
        } else {
            for (int32_t x = 0; x < s.width; ++x)
                o[x] = table[in[x]];
        }
    }
    return target.finish();
}

int32_t thresholdLevel(const QxImage *src, int32_t method) noexcept
{
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_GRAY, QIT_GRAY16, &s))
        return fail(err, -1);
    if (method != QMF_LEVEL_OTSU && method != QMF_LEVEL_TRIANGLE)
        return fail(QX_ERR_BAD_ARGUMENT, -1);
    const int64_t total = static_cast<int64_t>(s.width) * s.height;
    if (src->imageType == QIT_GRAY16) {
        PoolArray<int64_t> h(65536);
        if (!h)
            return fail(QX_ERR_NO_MEMORY, -1);
        std::memset(h.get(), 0, 65536 * sizeof(int64_t));
        for (int32_t y = 0; y < s.height; ++y) {
            const uint16_t *row = s.row16(y);
            for (int32_t x = 0; x < s.width; ++x)
                ++h[row[x]];
        }
        return method == QMF_LEVEL_OTSU ? otsuLevel(h.get(), 65536, total)
                                        : triangleLevel(h.get(), 65536);
    }
    Histogram h;
    histogramOf(s, h);
    return method == QMF_LEVEL_OTSU ? otsuLevel(h, 256, total) : triangleLevel(h, 256);
}

// ---- adaptive ----------------------------------------------------------------

// Weights of the Gaussian of sigma 0.3 ((n - 1) / 2 - 1) + 0.8 (with
// fixed tables up to 7), normalised in double and kept as floats: the
// weights OpenCV's getGaussianKernel gives for 32-bit floats.
bool gaussianWeights(int32_t n, float *w) noexcept
{
    static const double k3[] = {0.25, 0.5, 0.25};
    static const double k5[] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
    static const double k7[] = {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125};
    if (n <= 7) {
        const double *t = n == 3 ? k3 : n == 5 ? k5 : k7;
        for (int32_t i = 0; i < n; ++i)
            w[i] = static_cast<float>(t[i]);
        return true;
    }
    PoolArray<double> k(n);
    if (!k)
        return false;
    const int32_t half = n / 2;
    const double sigma = n * 0.15 + 0.35;
    const double scale2 = -0.125 / (sigma * sigma);
    double sum = 0;
    for (int32_t i = 0, x = 1 - n; i < half; ++i, x += 2) {
        k[i] = std::exp(static_cast<double>(x) * x * scale2);
        sum += k[i];
    }
    sum = sum * 2 + 1;
    const double inv = 1.0 / sum;
    for (int32_t i = 0; i < half; ++i)
        w[i] = w[n - 1 - i] = static_cast<float>(k[i] * inv);
    w[half] = static_cast<float>(inv);
    return true;
}

// Row y of the picture, the nearest border row for rows outside it.
template <typename T> inline const T *clampedRow(const Plane &s, int64_t y) noexcept
{
    return reinterpret_cast<const T *>(s.row(y < 0 ? 0 : y >= s.height ? s.height - 1 : y));
}

// Local mean of a block: column sums kept per column as rows enter and
// leave, prefix sums of them along the row (the border columns repeated),
// and each block's sum S as the difference of two prefixes (modulo 2^32,
// which is exact since S itself fits).  The mean is S / n rounded to
// nearest for the n = block^2 pixels; n is odd, so S / n is never a half
// and lies at least 1 / (2 n) from one: a float product rounds it rightly
// while that exceeds the product's error, for blocks up to 127; larger
// blocks divide in integers.  Pixels are then set where v - m + delta is
// above 0 (above) or not (below).  16-bit pixels sum in 64 bits and always
// divide in integers.
template <typename T>
bool meanRows(const Plane &s, int32_t block, const Plane &out, bool above, int32_t delta) noexcept
{
    using Sum = std::conditional_t<sizeof(T) == 1, uint32_t, uint64_t>;
    const int32_t r = block / 2, width = s.width;
    const int64_t len = static_cast<int64_t>(width) + 2 * r;
    PoolArray<Sum> cols(width);
    PoolArray<Sum> prefix(len + 1);
    PoolArray<int32_t> means(width);
    if (!cols || !prefix || !means)
        return false;
    const uint32_t n = static_cast<uint32_t>(block) * block;
    const float inv = 1.0f / static_cast<float>(n);
    const bool byFloat = sizeof(T) == 1 && block <= 127;
    Sum *c = cols.get();
    std::memset(c, 0, static_cast<size_t>(width) * sizeof(Sum));
    for (int64_t j = -r; j <= r; ++j) {
        const T *in = clampedRow<T>(s, j);
        for (int32_t x = 0; x < width; ++x)
            c[x] += in[x];
    }
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            const T *in = clampedRow<T>(s, static_cast<int64_t>(y) + r);
            const T *outgoing = clampedRow<T>(s, static_cast<int64_t>(y) - r - 1);
            for (int32_t x = 0; x < width; ++x)
                c[x] += static_cast<Sum>(in[x]) - outgoing[x];
        }
        Sum *p = prefix.get();
        Sum run = 0;
        p[0] = 0;
        for (int64_t i = 0; i < len; ++i) {
            const int64_t x = i - r;
            run += c[x < 0 ? 0 : x >= width ? width - 1 : x];
            p[i + 1] = run;
        }
        int32_t *m = means.get();
        if (byFloat) {
            for (int32_t x = 0; x < width; ++x)
                m[x] = static_cast<int32_t>(static_cast<float>(p[x + block] - p[x]) * inv + 0.5f);
        } else {
            for (int32_t x = 0; x < width; ++x)
                m[x] = static_cast<int32_t>((2ull * (p[x + block] - p[x]) + n) / (2ull * n));
        }
        const T *in = clampedRow<T>(s, y);
        uint8_t *o = out.row(y);
        if (above)
            for (int32_t x = 0; x < width; ++x)
                o[x] = in[x] - m[x] + delta > 0;
        else
            for (int32_t x = 0; x < width; ++x)
                o[x] = in[x] - m[x] + delta <= 0;
    }
    return true;
}

// Gaussian-weighted local mean in 32-bit floats, rounded to nearest (ties
// to even).  The sums are formed in the order OpenCV's float filters form
// them, each step a fused multiply-add, so the means come out bit for bit:
// along the row every weight in turn from the left, down the column the
// centre first and then the pairs of rows at equal distance, outward.
// How a pixel v and its mean m are compared: for bytes a table of the 511
// differences v - m; for 16-bit pixels v - m + delta against 0.
struct Decision {
    const uint8_t *table;
    bool above;
    int32_t delta;
};

template <bool Wide, typename T>
[[gnu::always_inline]] inline void gaussianMeans(const Plane &s, int32_t block, const float *w,
                                                 float *padded, float *ring, float *acc,
                                                 const Plane &out, const Decision &d) noexcept
{
    constexpr float top = sizeof(T) == 1 ? 255.0f : 65535.0f;
    const int32_t r = block / 2, width = s.width;
    auto rowPass = [&](int64_t y, float *dstRow) {
        const T *in = clampedRow<T>(s, y);
        for (int32_t i = 0; i < r; ++i) {
            padded[i] = in[0];
            padded[r + width + i] = in[width - 1];
        }
        for (int32_t x = 0; x < width; ++x)
            padded[r + x] = in[x];
        for (int32_t x = 0; x < width; ++x)
            dstRow[x] = 0.0f;
        for (int32_t i = 0; i < block; ++i) {
            const float k = w[i];
            const float *q = padded + i;
            for (int32_t x = 0; x < width; ++x)
                dstRow[x] = __builtin_fmaf(q[x], k, dstRow[x]);
        }
    };
    auto slot = [&](int64_t y) { return ring + ((y + r) % block) * width; };
    for (int64_t j = -r; j < r; ++j)
        rowPass(j, slot(j));
    for (int32_t y = 0; y < s.height; ++y) {
        rowPass(static_cast<int64_t>(y) + r, slot(static_cast<int64_t>(y) + r));
        const float *centre = slot(y);
        const float kc = w[r];
        for (int32_t x = 0; x < width; ++x)
            acc[x] = kc * centre[x];
        for (int32_t i = 1; i <= r; ++i) {
            const float k = w[r + i];
            const float *below = slot(static_cast<int64_t>(y) + i);
            const float *above = slot(static_cast<int64_t>(y) - i);
            for (int32_t x = 0; x < width; ++x)
                acc[x] = __builtin_fmaf(below[x] + above[x], k, acc[x]);
        }
        const T *in = clampedRow<T>(s, y);
        uint8_t *o = out.row(y);
        for (int32_t x = 0; x < width; ++x) {
            const float m = __builtin_nearbyintf(acc[x]);
            const int32_t mean = m < 0.0f  ? 0
                                 : m > top ? static_cast<int32_t>(top)
                                           : static_cast<int32_t>(m);
            if constexpr (sizeof(T) == 1)
                o[x] = d.table[in[x] + 255 - mean];
            else
                o[x] = d.above ? in[x] - mean + d.delta > 0 : in[x] - mean + d.delta <= 0;
        }
    }
}

template <typename T>
__attribute__((target("avx2,fma"))) void
gaussianMeansWide(const Plane &s, int32_t block, const float *w, float *padded, float *ring,
                  float *acc, const Plane &out, const Decision &d) noexcept
{
    gaussianMeans<true, T>(s, block, w, padded, ring, acc, out, d);
}

template <typename T>
void gaussianMeansPlain(const Plane &s, int32_t block, const float *w, float *padded, float *ring,
                        float *acc, const Plane &out, const Decision &d) noexcept
{
    gaussianMeans<false, T>(s, block, w, padded, ring, acc, out, d);
}

template <typename T>
bool gaussianRows(const Plane &s, int32_t block, const Plane &out, const Decision &d) noexcept
{
    const int64_t width = s.width;
    PoolArray<float> w(block);
    PoolArray<float> padded(width + block);
    PoolArray<float> ring(static_cast<int64_t>(block) * width); // the block's row passes
    PoolArray<float> acc(width);
    if (!w || !padded || !ring || !acc || !gaussianWeights(block, w.get()))
        return false;
    if (cpuHasAvx2Fma())
        gaussianMeansWide<T>(s, block, w.get(), padded.get(), ring.get(), acc.get(), out, d);
    else
        gaussianMeansPlain<T>(s, block, w.get(), padded.get(), ring.get(), acc.get(), out, d);
    return true;
}

QxImage *adaptive(const QxImage *src, QxImage *dst, int32_t method, int32_t block, double offset,
                  int32_t compare) noexcept
{
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_GRAY, QIT_GRAY16, &s))
        return fail(err, static_cast<QxImage *>(nullptr));
    if ((method != QMF_ADAPTIVE_MEAN && method != QMF_ADAPTIVE_GAUSSIAN) ||
        (compare != QMF_ABOVE && compare != QMF_BELOW) || !std::isfinite(offset))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    // Blocks of up to 2^15 - 1 keep every sum well inside 64 bits and the
    // Gaussian's row values inside 16.
    if (block < 3 || block % 2 == 0 || block > 32767)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    // v - m against the offset, as a table of the 511 differences; the
    // offset is rounded up for above and down for below.
    uint8_t table[511];
    const double bounded = offset > 1e6 ? 1e6 : offset < -1e6 ? -1e6 : offset;
    const bool above = compare == QMF_ABOVE;
    const int32_t delta = static_cast<int32_t>(above ? std::ceil(bounded) : std::floor(bounded));
    for (int i = 0; i < 511; ++i)
        table[i] = above ? i - 255 > -delta : i - 255 <= -delta;
    Target target;
    if (int32_t err = target.prepare(src, dst, QIT_BIN, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const Decision decision{table, above, delta};
    const bool wide = src->imageType == QIT_GRAY16;
    bool ok;
    if (method == QMF_ADAPTIVE_MEAN)
        ok = wide ? meanRows<uint16_t>(s, block, target.plane(), above, delta)
                  : meanRows<uint8_t>(s, block, target.plane(), above, delta);
    else
        ok = wide ? gaussianRows<uint16_t>(s, block, target.plane(), decision)
                  : gaussianRows<uint8_t>(s, block, target.plane(), decision);
    if (!ok)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    return target.finish();
}

} // namespace

extern "C" {

QX_API QxImage *qmfThreshold(const QxImage *src, QxImage *dst, int32_t compare, double level,
                             double level2) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return threshold(src, dst, compare, level, level2); });
}

QX_API int32_t qmfThresholdLevel(const QxImage *src, int32_t method) noexcept
{
    return guardedNoMemory(-1, [&] { return thresholdLevel(src, method); });
}

QX_API QxImage *qmfAdaptiveThreshold(const QxImage *src, QxImage *dst, int32_t method,
                                     int32_t blockSize, double offset, int32_t compare) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return adaptive(src, dst, method, blockSize, offset, compare); });
}

} // extern "C"

// resize.cpp - qxfResize: nearest, bilinear, bicubic and area resizing.
//
// The destination pixel (x, y) looks at the source point
// ((x + 0.5) sw / dw - 0.5, (y + 0.5) sh / dh - 0.5).  The interpolating
// kinds are separable: each source row that is needed is first resampled
// along x into a row of integers (weights scaled by 2^11), kept in a small
// ring since neighbouring destination rows share source rows, and the
// destination row is then a weighted sum of K such rows (weights again
// scaled by 2^11), rounded once.  Nearest copies bytes; shrinking by area
// sums the covered part of every source pixel in float.  16-bit gray takes
// the same taps with their weights in float (2^11 steps are too coarse for
// 65 536 levels), and the same nearest, halving and area code.
#include "filtra_internal.h"
#include "qx_cpu.h"
#include "resize_avx2.h"
#include "vector_attr.h"

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

constexpr int32_t kCoefBits = 11;
constexpr int32_t kCoefScale = 1 << kCoefBits;

// ---- nearest -----------------------------------------------------------------

template <typename T> void resizeNearest(const Plane &s, const Plane &d)
{
    // The scale is formed and inverted in double, then each index floored,
    // so every index equals the one cv::resize picks.
    const double ifx = 1.0 / (static_cast<double>(d.width) / s.width);
    const double ify = 1.0 / (static_cast<double>(d.height) / s.height);
    std::vector<int64_t> xofs(static_cast<size_t>(d.width));
    for (int32_t x = 0; x < d.width; ++x)
        xofs[x] = std::min<int64_t>(static_cast<int64_t>(std::floor(x * ifx)), s.width - 1) * s.cn;
    for (int32_t y = 0; y < d.height; ++y) {
        const int32_t sy = std::min(static_cast<int32_t>(std::floor(y * ify)), s.height - 1);
        const T *in = s.rowOf<T>(sy);
        T *out = d.rowOf<T>(y);
        switch (s.cn) {
        case 1:
            for (int32_t x = 0; x < d.width; ++x)
                out[x] = in[xofs[x]];
            break;
        case 3:
            for (int32_t x = 0; x < d.width; ++x) {
                const T *p = in + xofs[x];
                out[3 * x] = p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = p[2];
            }
            break;
        default:
            for (int32_t x = 0; x < d.width; ++x)
                std::memcpy(out + 4 * x, in + xofs[x], 4);
            break;
        }
    }
}

// ---- the separable interpolations ----------------------------------------------

// For one axis: the first source index of each destination index's K taps
// (indices clamped to the source) and the taps' weights (sum 2^11).
struct AxisTaps {
    int32_t k = 2;
    std::vector<int32_t> index; // dst * k + t: source index of tap t
    std::vector<int32_t> coef;  // dst * k + t
    std::vector<float> weight;  // dst * k + t, before rounding to 2^11
    // Two taps on neighbouring pixels: the first index and the weights as
    // 16-bit pairs, for the vector gray rows; vectorEnd is where the
    // four-byte reads they make would pass the end of a row.
    std::vector<int32_t> first, pairs;
    std::vector<uint8_t> masks, shuffle;
    GrayRowTaps gray;
};

// The vector tables of two-tap axes (see GrayRowTaps) for the groups of
// eight whose bytes all lie in a row of srcLen.
void grayRowTaps(AxisTaps &a, int32_t srcLen, int32_t dstLen)
{
    a.first.resize(static_cast<size_t>(dstLen));
    a.pairs.resize(static_cast<size_t>(dstLen));
    for (int32_t i = 0; i < dstLen; ++i) {
        a.first[i] = a.index[2 * static_cast<size_t>(i)];
        a.pairs[i] = static_cast<int32_t>((static_cast<uint32_t>(a.coef[2 * i]) & 0xFFFF) |
                                          static_cast<uint32_t>(a.coef[2 * i + 1]) << 16);
    }
    int32_t groups = 0;
    // The first index never falls, so the groups that fit come first.
    while ((groups + 1) * 8 <= dstLen && a.first[groups * 8 + 7] + 3 < srcLen)
        ++groups;
    a.masks.assign(static_cast<size_t>(groups) * 32, 0x80);
    a.shuffle.assign(static_cast<size_t>(groups), 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = a.first[8 * g];
        bool fits = base + 16 <= srcLen;
        for (int32_t j = 0; j < 8 && fits; ++j) {
            const int32_t off = a.first[8 * g + j] - base;
            fits = off + 1 < 16;
            // Lane j / 4, 16-bit pair slot j % 4: (byte off, byte off + 1).
            uint8_t *m = &a.masks[static_cast<size_t>(g) * 32 + (j / 4) * 16 + (j % 4) * 4];
            m[0] = static_cast<uint8_t>(off);
            m[2] = static_cast<uint8_t>(off + 1);
        }
        a.shuffle[g] = fits ? 1 : 0;
    }
    a.gray = {a.first.data(), a.pairs.data(), a.masks.data(), a.shuffle.data(), groups};
}

void cubicWeights(float x, float *c)
{
    const float a = -0.75f;
    c[0] = ((a * (x + 1) - 5 * a) * (x + 1) + 8 * a) * (x + 1) - 4 * a;
    c[1] = ((a + 2) * x - (a + 3)) * x * x + 1;
    c[2] = ((a + 2) * (1 - x) - (a + 3)) * (1 - x) * (1 - x) + 1;
    c[3] = 1.f - c[0] - c[1] - c[2];
}

// Fixed-point weights that sum to exactly 2^11: the rounding remainder goes
// to the largest weight, so a flat image stays flat.
void fixWeights(const float *w, int32_t k, int32_t *out)
{
    int32_t sum = 0, big = 0;
    for (int32_t t = 0; t < k; ++t) {
        out[t] = static_cast<int32_t>(std::lrint(w[t] * kCoefScale));
        sum += out[t];
        if (w[t] > w[big])
            big = t;
    }
    out[big] += kCoefScale - sum;
}

AxisTaps axisTaps(int32_t srcLen, int32_t dstLen, int32_t interpolation)
{
    AxisTaps a;
    a.k = interpolation == QXF_CUBIC ? 4 : 2;
    a.index.resize(static_cast<size_t>(dstLen) * a.k);
    a.coef.resize(a.index.size());
    a.weight.resize(a.index.size());
    const double scale = 1.0 / (static_cast<double>(dstLen) / srcLen);
    for (int32_t i = 0; i < dstLen; ++i) {
        float f;
        int64_t si;
        if (interpolation == QXF_AREA) {
            // Growing by area: a source pixel's colour holds over the part
            // of the destination pixel it covers, and is blended only at
            // the seam between two source pixels.
            si = static_cast<int64_t>(std::floor(i * scale));
            f = static_cast<float>((i + 1) - (si + 1) / scale);
            f = f <= 0 ? 0.f : f - std::floor(f);
        } else {
            f = static_cast<float>((i + 0.5) * scale - 0.5);
            si = static_cast<int64_t>(std::floor(f));
            f -= static_cast<float>(si);
        }
        float w[4];
        if (a.k == 4) {
            cubicWeights(f, w);
            si -= 1;
        } else {
            if (si < 0) {
                si = 0;
                f = 0;
            }
            if (si >= srcLen - 1) {
                si = srcLen - 1;
                f = 0;
            }
            w[0] = 1.f - f;
            w[1] = f;
        }
        int32_t *c = &a.coef[static_cast<size_t>(i) * a.k];
        fixWeights(w, a.k, c);
        std::copy(w, w + a.k, &a.weight[static_cast<size_t>(i) * a.k]);
        for (int32_t t = 0; t < a.k; ++t)
            a.index[static_cast<size_t>(i) * a.k + t] = clampIndex(si + t, srcLen);
    }
    if (a.k == 2)
        grayRowTaps(a, srcLen, dstLen);
    return a;
}

// One source row resampled along x: out[x * cn + c] = sum over t of
// coef[x, t] * in[index[x, t] * cn + c].
template <int K>
[[gnu::always_inline]] inline void horizontal(const uint8_t *in, const int32_t *index,
                                              const int32_t *coef, int32_t width, int32_t cn,
                                              int32_t *__restrict out)
{
    for (int32_t x = 0; x < width; ++x) {
        const int32_t *ix = index + static_cast<int64_t>(x) * K;
        const int32_t *cx = coef + static_cast<int64_t>(x) * K;
        for (int32_t c = 0; c < cn; ++c) {
            int32_t acc = 0;
            for (int t = 0; t < K; ++t)
                acc += cx[t] * in[static_cast<int64_t>(ix[t]) * cn + c];
            out[static_cast<int64_t>(x) * cn + c] = acc;
        }
    }
}

QXF_VECTOR void horizontal2(const uint8_t *in, const int32_t *index, const int32_t *coef,
                            int32_t width, int32_t cn, int32_t *out)
{
    if (cn == 1)
        horizontal<2>(in, index, coef, width, 1, out);
    else
        horizontal<2>(in, index, coef, width, cn, out);
}

QXF_VECTOR void horizontal4(const uint8_t *in, const int32_t *index, const int32_t *coef,
                            int32_t width, int32_t cn, int32_t *out)
{
    horizontal<4>(in, index, coef, width, cn, out);
}

// out = (b0 r0 + b1 r1 + 2^21) >> 22 for two rows of 2^11-scaled values.
QXF_VECTOR void vertical2(const int32_t *r0, const int32_t *r1, int32_t b0, int32_t b1,
                          uint8_t *__restrict out, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const int32_t v = (b0 * r0[i] + b1 * r1[i] + (1 << 21)) >> 22;
        out[i] = static_cast<uint8_t>(v);
    }
}

// The same for four rows whose weights may be negative, saturated.
QXF_VECTOR void vertical4(const int32_t *const *r, const int32_t *b, uint8_t *__restrict out,
                          int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const int64_t v =
            static_cast<int64_t>(b[0]) * r[0][i] + static_cast<int64_t>(b[1]) * r[1][i] +
            static_cast<int64_t>(b[2]) * r[2][i] + static_cast<int64_t>(b[3]) * r[3][i] + (1 << 21);
        const int64_t q = v >> 22;
        out[i] = static_cast<uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
    }
}

void resizeSeparable(const Plane &s, const Plane &d, int32_t interpolation)
{
    const AxisTaps ax = axisTaps(s.width, d.width, interpolation);
    const AxisTaps ay = axisTaps(s.height, d.height, interpolation);
    const int32_t k = ax.k;
    const int64_t n = d.rowBytes();
    const bool avx2 = qx::cpuHasAvx2();
    // A ring of the last k resampled source rows, by source row index.
    std::vector<int32_t> ring(static_cast<size_t>(n * k));
    std::vector<int32_t> held(static_cast<size_t>(k), -1);
    const int32_t *rows[4];
    for (int32_t y = 0; y < d.height; ++y) {
        for (int32_t t = 0; t < k; ++t) {
            const int32_t sy = ay.index[static_cast<size_t>(y) * k + t];
            const int32_t slot = sy % k;
            int32_t *row = ring.data() + static_cast<int64_t>(slot) * n;
            if (held[slot] != sy) {
                if (k == 2 && s.cn == 1 && avx2) {
                    const uint8_t *in = s.row(sy);
                    const int32_t done = horizontalGrayAvx2(in, ax.gray, row);
                    horizontal2(in, ax.index.data() + 2 * done, ax.coef.data() + 2 * done,
                                d.width - done, 1, row + done);
                } else if (k == 2)
                    horizontal2(s.row(sy), ax.index.data(), ax.coef.data(), d.width, s.cn, row);
                else
                    horizontal4(s.row(sy), ax.index.data(), ax.coef.data(), d.width, s.cn, row);
                held[slot] = sy;
            }
            rows[t] = row;
        }
        const int32_t *b = &ay.coef[static_cast<size_t>(y) * k];
        if (k == 2)
            vertical2(rows[0], rows[1], b[0], b[1], d.row(y), n);
        else
            vertical4(rows, b, d.row(y), n);
    }
}

// The separable interpolations of 16-bit gray, in float: each needed source
// row resampled along x (kept in a ring as above), then the destination row
// weighted from k of them, rounded to nearest and saturated.
void resizeSeparable16(const Plane &s, const Plane &d, int32_t interpolation)
{
    const AxisTaps ax = axisTaps(s.width, d.width, interpolation);
    const AxisTaps ay = axisTaps(s.height, d.height, interpolation);
    const int32_t k = ax.k;
    const int64_t n = d.width;
    std::vector<float> ring(static_cast<size_t>(n * k));
    std::vector<int32_t> held(static_cast<size_t>(k), -1);
    const float *rows[4];
    for (int32_t y = 0; y < d.height; ++y) {
        for (int32_t t = 0; t < k; ++t) {
            const int32_t sy = ay.index[static_cast<size_t>(y) * k + t];
            const int32_t slot = sy % k;
            float *row = ring.data() + static_cast<int64_t>(slot) * n;
            if (held[slot] != sy) {
                const uint16_t *in = s.rowOf<uint16_t>(sy);
                for (int64_t x = 0; x < n; ++x) {
                    float acc = 0;
                    for (int32_t j = 0; j < k; ++j)
                        acc += ax.weight[x * k + j] * in[ax.index[x * k + j]];
                    row[x] = acc;
                }
                held[slot] = sy;
            }
            rows[t] = row;
        }
        const float *b = &ay.weight[static_cast<size_t>(y) * k];
        uint16_t *out = d.rowOf<uint16_t>(y);
        for (int64_t x = 0; x < n; ++x) {
            float v = 0.5f;
            for (int32_t t = 0; t < k; ++t)
                v += b[t] * rows[t][x];
            out[x] = static_cast<uint16_t>(v < 0.f ? 0.f : v > 65535.f ? 65535.f : v);
        }
    }
}

// ---- halving -----------------------------------------------------------------

// Exactly half the size: every destination pixel is the rounded mean of a
// 2 x 2 block, which is what bilinear and area sampling both give there.
QXF_VECTOR void halveRow(const uint8_t *a, const uint8_t *b, uint8_t *__restrict out, int32_t width,
                         int32_t cn)
{
    if (cn == 1) {
        for (int32_t x = 0; x < width; ++x)
            out[x] =
                static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        return;
    }
    for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < cn; ++c) {
            const int64_t i = static_cast<int64_t>(2 * x) * cn + c;
            out[static_cast<int64_t>(x) * cn + c] =
                static_cast<uint8_t>((a[i] + a[i + cn] + b[i] + b[i + cn] + 2) >> 2);
        }
}

void resizeHalf(const Plane &s, const Plane &d)
{
    if (s.depth == 2) {
        for (int32_t y = 0; y < d.height; ++y) {
            const uint16_t *a = s.rowOf<uint16_t>(2 * y), *b = s.rowOf<uint16_t>(2 * y + 1);
            uint16_t *out = d.rowOf<uint16_t>(y);
            for (int32_t x = 0; x < d.width; ++x)
                out[x] = static_cast<uint16_t>(
                    (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        }
        return;
    }
    const bool avx2 = s.cn == 1 && qx::cpuHasAvx2();
    for (int32_t y = 0; y < d.height; ++y) {
        const uint8_t *a = s.row(2 * y), *b = s.row(2 * y + 1);
        const int32_t done = avx2 ? halveGrayAvx2(a, b, d.row(y), d.width) : 0;
        halveRow(a + 2 * done * s.cn, b + 2 * done * s.cn, d.row(y) + done * s.cn, d.width - done,
                 s.cn);
    }
}

// ---- shrinking by area -------------------------------------------------------

// The source pixels destination pixel i covers and how much of each: the
// destination pixel spans [i sw / dw, (i + 1) sw / dw) in source pixels.
struct AreaAxis {
    std::vector<int32_t> start; // dst -> first entry
    std::vector<int32_t> src;   // entry -> source index
    std::vector<float> weight;  // entry -> covered part / scale
};

AreaAxis areaAxis(int32_t srcLen, int32_t dstLen)
{
    AreaAxis a;
    const double scale = static_cast<double>(srcLen) / dstLen;
    for (int32_t i = 0; i < dstLen; ++i) {
        a.start.push_back(static_cast<int32_t>(a.src.size()));
        const double f0 = i * scale, f1 = std::min<double>(srcLen, (i + 1) * scale);
        const int32_t s0 = static_cast<int32_t>(std::floor(f0));
        for (int32_t sidx = s0; sidx < f1 && sidx < srcLen; ++sidx) {
            const double cover = std::min<double>(sidx + 1, f1) - std::max<double>(sidx, f0);
            if (cover <= 1e-9)
                continue;
            a.src.push_back(sidx);
            a.weight.push_back(static_cast<float>(cover / (f1 - f0)));
        }
    }
    a.start.push_back(static_cast<int32_t>(a.src.size()));
    return a;
}

template <typename T> void resizeArea(const Plane &s, const Plane &d)
{
    constexpr float top = sizeof(T) == 1 ? 255.f : 65535.f;
    const AreaAxis ax = areaAxis(s.width, d.width), ay = areaAxis(s.height, d.height);
    const int64_t n = static_cast<int64_t>(d.width) * d.cn, cn = s.cn;
    std::vector<float> h(static_cast<size_t>(n)), acc(static_cast<size_t>(n));
    for (int32_t y = 0; y < d.height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        for (int32_t e = ay.start[y]; e < ay.start[y + 1]; ++e) {
            const T *in = s.rowOf<T>(ay.src[e]);
            for (int32_t x = 0; x < d.width; ++x)
                for (int64_t c = 0; c < cn; ++c) {
                    float sum = 0;
                    for (int32_t f = ax.start[x]; f < ax.start[x + 1]; ++f)
                        sum += ax.weight[f] * in[ax.src[f] * cn + c];
                    h[x * cn + c] = sum;
                }
            const float wy = ay.weight[e];
            for (int64_t i = 0; i < n; ++i)
                acc[i] += wy * h[i];
        }
        T *out = d.rowOf<T>(y);
        for (int64_t i = 0; i < n; ++i)
            out[i] = static_cast<T>(std::min(top, acc[i] + 0.5f));
    }
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API QxImage *qxfResize(const QxImage *src, int32_t width, int32_t height,
                                     int32_t interpolation, QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s, true))
        return fail(e);
    if (interpolation < QXF_NEAREST || interpolation > QXF_AREA)
        return fail(QX_ERR_BAD_ARGUMENT);
    if (!resultSizeOk(width, height))
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxImage *>(nullptr, [&]() -> QxImage * {
        ImageOut out;
        if (int32_t e = out.open(src, src->imageType, width, height, dst))
            return fail(e);
        const Plane &d = out.plane();
        const bool half = s.width == 2 * width && s.height == 2 * height;
        const bool wide = s.depth == 2;
        if (interpolation == QXF_NEAREST && wide)
            resizeNearest<uint16_t>(s, d);
        else if (interpolation == QXF_NEAREST)
            resizeNearest<uint8_t>(s, d);
        else if (half && (interpolation == QXF_LINEAR || interpolation == QXF_AREA))
            resizeHalf(s, d);
        else if (interpolation == QXF_AREA && width <= s.width && height <= s.height && wide)
            resizeArea<uint16_t>(s, d);
        else if (interpolation == QXF_AREA && width <= s.width && height <= s.height)
            resizeArea<uint8_t>(s, d);
        else if (wide)
            resizeSeparable16(s, d, interpolation);
        else
            resizeSeparable(s, d, interpolation);
        return out.close();
    });
}

// smooth.cpp - qxfBox and qxfGaussian: linear smoothing.
//
// The box keeps exact integer sums: a running sum down each column of
// bytes, then a running sum along the row over the padded column sums.
// The Gaussian is separable: each output row is first the weighted sum of
// the source rows above and below it (in float), then that row, padded by
// its edge pixels, is weighted along x.  Both passes fold the symmetric
// taps into one multiply.  16-bit gray runs the same code on 16-bit values
// (the box's row sums then in 64 bits).
#include "filtra_internal.h"
#include "vector_attr.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace qx::filtra {

namespace {

// ---- box ------------------------------------------------------------------

template <typename T> void boxFilter(const Plane &s, const Plane &d, int32_t kw, int32_t kh)
{
    // Column sums of up to 1023 values fit 32 bits; a row of them may not.
    using Sum = std::conditional_t<sizeof(T) == 1, uint32_t, uint64_t>;
    const int64_t n = static_cast<int64_t>(s.width) * s.cn, cn = s.cn;
    const int32_t ax = kw / 2, ay = kh / 2; // anchor: reach left and up
    std::vector<uint32_t> colSum(static_cast<size_t>(n));
    for (int32_t yy = -ay; yy < kh - ay; ++yy) {
        const T *row = s.rowOf<T>(clampIndex(yy, s.height));
        for (int64_t i = 0; i < n; ++i)
            colSum[i] += row[i];
    }
    const int64_t paddedPixels = static_cast<int64_t>(s.width) + kw;
    std::vector<uint32_t> padded(static_cast<size_t>(paddedPixels * cn));
    const Sum area = static_cast<Sum>(kw) * static_cast<Sum>(kh);
    for (int32_t y = 0; y < s.height; ++y) {
        if (y > 0) {
            const T *gone = s.rowOf<T>(clampIndex(y - ay - 1, s.height));
            const T *come = s.rowOf<T>(clampIndex(y - ay + kh - 1, s.height));
            for (int64_t i = 0; i < n; ++i)
                colSum[i] = colSum[i] + come[i] - gone[i];
        }
        padRow(colSum.data(), s.width, s.cn, ax, kw - ax, padded.data());
        T *out = d.rowOf<T>(y);
        for (int64_t c = 0; c < cn; ++c) {
            Sum sum = 0;
            for (int32_t i = 0; i < kw; ++i)
                sum += padded[i * cn + c];
            for (int64_t x = 0; x < s.width; ++x) {
                out[x * cn + c] = static_cast<T>((sum + area / 2) / area);
                sum = sum + padded[(x + kw) * cn + c] - padded[x * cn + c];
            }
        }
    }
}

// ---- Gaussian -------------------------------------------------------------

// acc[i] = w[0] rows[0][i] + sum over t of w[t] (rows[t][i] + rows[-t][i]),
// rows given from the farthest above (index 0) to the farthest below.
template <typename T>
[[gnu::always_inline]] inline void columnPassOf(const T *const *rows, const float *w,
                                                int32_t radius, float *__restrict acc, int64_t n)
{
    const T *mid = rows[radius];
    for (int64_t i = 0; i < n; ++i)
        acc[i] = w[0] * mid[i];
    for (int32_t t = 1; t <= radius; ++t) {
        const T *a = rows[radius - t], *b = rows[radius + t];
        const float wt = w[t];
        for (int64_t i = 0; i < n; ++i)
            acc[i] += wt * (static_cast<float>(a[i]) + static_cast<float>(b[i]));
    }
}

// out[i] = the symmetric weighting along x of the padded row p (radius
// pixels of cn values before and after), rounded and saturated.
template <typename T>
[[gnu::always_inline]] inline void rowPassOf(const float *p, const float *w, int32_t radius,
                                             int64_t cn, float *__restrict tmp, T *__restrict out,
                                             int64_t n)
{
    constexpr float top = sizeof(T) == 1 ? 255.f : 65535.f;
    const float *mid = p + radius * cn;
    for (int64_t i = 0; i < n; ++i)
        tmp[i] = w[0] * mid[i];
    for (int32_t t = 1; t <= radius; ++t) {
        const float *a = mid - t * cn, *b = mid + t * cn;
        const float wt = w[t];
        for (int64_t i = 0; i < n; ++i)
            tmp[i] += wt * (a[i] + b[i]);
    }
    for (int64_t i = 0; i < n; ++i) {
        const float v = tmp[i] + 0.5f;
        out[i] = static_cast<T>(v < 0.f ? 0.f : v > top ? top : v);
    }
}

// The passes built for each processor (templates cannot be cloned).
QXF_VECTOR void columnPass(const uint8_t *const *rows, const float *w, int32_t radius, float *acc,
                           int64_t n)
{
    columnPassOf(rows, w, radius, acc, n);
}
QXF_VECTOR void columnPass(const uint16_t *const *rows, const float *w, int32_t radius, float *acc,
                           int64_t n)
{
    columnPassOf(rows, w, radius, acc, n);
}
QXF_VECTOR void rowPass(const float *p, const float *w, int32_t radius, int64_t cn, float *tmp,
                        uint8_t *out, int64_t n)
{
    rowPassOf(p, w, radius, cn, tmp, out, n);
}
QXF_VECTOR void rowPass(const float *p, const float *w, int32_t radius, int64_t cn, float *tmp,
                        uint16_t *out, int64_t n)
{
    rowPassOf(p, w, radius, cn, tmp, out, n);
}

std::vector<float> gaussWeights(double sigma, int32_t radius)
{
    std::vector<double> g(static_cast<size_t>(radius) + 1);
    double total = 0;
    for (int32_t i = 0; i <= radius; ++i) {
        g[i] = std::exp(-0.5 * (i / sigma) * (i / sigma));
        total += i == 0 ? g[i] : 2 * g[i];
    }
    std::vector<float> w(g.size());
    for (size_t i = 0; i < g.size(); ++i)
        w[i] = static_cast<float>(g[i] / total);
    return w;
}

template <typename T>
void gaussianFilter(const Plane &s, const Plane &d, double sigma, int32_t ksize)
{
    const int32_t r = ksize / 2;
    const std::vector<float> w = gaussWeights(sigma, r);
    const int64_t n = static_cast<int64_t>(s.width) * s.cn, cn = s.cn;
    std::vector<const T *> rows(static_cast<size_t>(ksize));
    std::vector<float> acc(static_cast<size_t>(n));
    std::vector<float> padded(static_cast<size_t>(n + 2 * r * cn));
    std::vector<float> tmp(static_cast<size_t>(n));
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t t = 0; t < ksize; ++t)
            rows[t] = s.rowOf<T>(clampIndex(static_cast<int64_t>(y) - r + t, s.height));
        columnPass(rows.data(), w.data(), r, acc.data(), n);
        padRow(acc.data(), s.width, s.cn, r, r, padded.data());
        rowPass(padded.data(), w.data(), r, cn, tmp.data(), d.rowOf<T>(y), n);
    }
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API QxImage *qxfBox(const QxImage *src, int32_t kw, int32_t kh, QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s, true))
        return fail(e);
    if (kw < 1 || kh < 1 || kw > QXF_MAX_KERNEL || kh > QXF_MAX_KERNEL)
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxImage *>(nullptr, [&]() -> QxImage * {
        ImageOut out;
        if (int32_t e = out.open(src, src->imageType, s.width, s.height, dst))
            return fail(e);
        if (s.depth == 2)
            boxFilter<uint16_t>(s, out.plane(), kw, kh);
        else
            boxFilter<uint8_t>(s, out.plane(), kw, kh);
        return out.close();
    });
}

extern "C" QX_API QxImage *qxfGaussian(const QxImage *src, double sigma, int32_t ksize,
                                       QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s, true))
        return fail(e);
    if (!isFinite(sigma) || sigma <= 0 || sigma > 100)
        return fail(QX_ERR_BAD_ARGUMENT);
    if (ksize == 0)
        ksize = static_cast<int32_t>(std::lround(sigma * 6 + 1)) | 1;
    if (ksize < 1 || ksize > QXF_MAX_KERNEL || ksize % 2 == 0)
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxImage *>(nullptr, [&]() -> QxImage * {
        ImageOut out;
        if (int32_t e = out.open(src, src->imageType, s.width, s.height, dst))
            return fail(e);
        if (s.depth == 2)
            gaussianFilter<uint16_t>(s, out.plane(), sigma, ksize);
        else
            gaussianFilter<uint8_t>(s, out.plane(), sigma, ksize);
        return out.close();
    });
}

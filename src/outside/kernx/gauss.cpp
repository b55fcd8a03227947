// gauss.cpp - iqxBlurGs and iqxSharpenGs: a separable Gaussian in fixed
// point, applied in place.
//
// Rows are filtered one at a time into a ring of 2 radius + 1 rows of
// 16-bit values (6 fractional bits); as soon as the ring holds the rows a
// column pass needs, the output row is written over the image row.  Every
// image row is read by the row pass before its own output is written, so
// no copy of the image is needed.  Edges replicate the nearest pixel: the
// row pass reads from a copy of the row padded with its end pixels, and
// the column pass takes the first or last row for rows beyond the image.
#include "enhance.h"

#include "qx_cpu.h"
#include "qx_guard.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qx::kernx {

namespace {

constexpr int32_t kMaxStrength = 1000;

// The weights of one strength.
struct GaussKernel {
    std::vector<int16_t> w;
    std::vector<int32_t> pairs;
    GaussTaps taps() const
    {
        return {static_cast<int32_t>(w.size()) - 1, w.data(), pairs.data(),
                static_cast<int32_t>(pairs.size())};
    }
};

// Samples of exp(-x^2 / (2 sigma^2)) for x = 0 .. ceil(3 sigma), scaled to
// sum to 2^15 with each side weight rounded to nearest; the centre takes
// what rounding leaves over, so the sum is exact.  Trailing zero weights
// are dropped, so a tiny sigma gives radius 0 (the identity).
GaussKernel makeKernel(int32_t strength)
{
    const double sigma = strength / 10.0;
    const int32_t reach = std::max(1, static_cast<int32_t>(std::ceil(3.0 * sigma)));
    std::vector<double> g(reach + 1);
    double total = 0;
    for (int32_t i = 0; i <= reach; ++i) {
        g[i] = std::exp(-0.5 * (i / sigma) * (i / sigma));
        total += i == 0 ? g[i] : 2 * g[i];
    }
    GaussKernel k;
    k.w.assign(reach + 1, 0);
    int32_t sides = 0;
    for (int32_t i = 1; i <= reach; ++i) {
        k.w[i] = static_cast<int16_t>(std::lround(g[i] / total * 32768.0));
        sides += 2 * k.w[i];
    }
    k.w[0] = static_cast<int16_t>(std::min(32768 - sides, 32767));
    while (k.w.size() > 1 && k.w.back() == 0)
        k.w.pop_back();
    for (size_t t = 0; t < k.w.size(); t += 2) {
        const uint16_t lo = static_cast<uint16_t>(k.w[t]);
        const uint16_t hi = t + 1 < k.w.size() ? static_cast<uint16_t>(k.w[t + 1]) : 0;
        k.pairs.push_back(static_cast<int32_t>(lo | (uint32_t{hi} << 16)));
    }
    return k;
}

// Copies row `src` of width pixels into `padded`, with radius copies of
// the first pixel before it and of the last after it.
void padRow(const uint8_t *src, int64_t width, int32_t cn, int32_t radius, uint8_t *padded)
{
    for (int32_t i = 0; i < radius; ++i)
        std::memcpy(padded + i * cn, src, cn);
    std::memcpy(padded + radius * cn, src, width * cn);
    uint8_t *after = padded + (radius + width) * cn;
    for (int32_t i = 0; i < radius; ++i)
        std::memcpy(after + i * cn, src + (width - 1) * cn, cn);
}

void rowPass(const GaussTaps &g, const uint8_t *padded, int32_t cn, int16_t *out, int64_t n)
{
    const int64_t done = cpuHasAvx2() ? wide::gaussRow(g, padded, cn, out, n) : 0;
    gaussRow(g, padded, cn, out, done, n);
}

void columnPass(const GaussTaps &g, const int16_t *const *rows, uint8_t *dst, int64_t n,
                bool sharpen, bool keepAlpha)
{
    const int64_t done = cpuHasAvx2() ? wide::gaussColumn(g, rows, dst, n, sharpen, keepAlpha) : 0;
    gaussColumn(g, rows, dst, done, n, sharpen, keepAlpha);
}

int32_t gaussInPlace(QxImage *image, int32_t strength, bool sharpen) noexcept
{
    if (!image)
        return QX_ERR_BAD_ARGUMENT;
    if (strength < 1 || strength > kMaxStrength)
        return QX_ERR_OUT_OF_RANGE;
    if (int32_t bad = checkImage(image, kGray | kColour))
        return bad;
    return guarded(int32_t{QX_ERR_NO_MEMORY}, [&] {
        const GaussKernel kernel = makeKernel(strength);
        const GaussTaps g = kernel.taps();
        if (g.radius == 0)
            return int32_t{1};
        const int32_t cn = channelsOf(image), r = g.radius;
        const int64_t width = image->width, height = image->height, n = width * cn;
        const int64_t slots = std::min<int64_t>(2 * r + 1, height);
        std::vector<uint8_t> padded(static_cast<size_t>((width + 2 * r) * cn));
        std::vector<int16_t> ring(static_cast<size_t>(slots * n));
        std::vector<const int16_t *> rows(2 * r + 1);
        auto slot = [&](int64_t y) { return ring.data() + (y % slots) * n; };
        auto filterRow = [&](int64_t y) {
            padRow(qx::rowAt(image, y), width, cn, r, padded.data());
            rowPass(g, padded.data() + r * cn, cn, slot(y), n);
        };
        int64_t filtered = 0; // rows 0 .. filtered - 1 are in the ring
        for (int64_t y = 0; y < height; ++y) {
            for (; filtered < height && filtered <= y + r; ++filtered)
                filterRow(filtered);
            for (int32_t j = -r; j <= r; ++j)
                rows[j + r] = slot(std::clamp<int64_t>(y + j, 0, height - 1));
            columnPass(g, rows.data(), qx::rowAt(image, y), n, sharpen, cn == 4);
        }
        return int32_t{1};
    });
}

} // namespace

void gaussRow(const GaussTaps &g, const uint8_t *padded, int32_t cn, int16_t *out, int64_t from,
              int64_t n) noexcept
{
    for (int64_t k = from; k < n; ++k) {
        int32_t acc = g.w[0] * padded[k];
        for (int32_t i = 1; i <= g.radius; ++i)
            acc += g.w[i] * (padded[k - i * cn] + padded[k + i * cn]);
        out[k] = static_cast<int16_t>((acc + (1 << 8)) >> 9);
    }
}

void gaussColumn(const GaussTaps &g, const int16_t *const *rows, uint8_t *dst, int64_t from,
                 int64_t n, bool sharpen, bool keepAlpha) noexcept
{
    const int16_t *const *centre = rows + g.radius;
    for (int64_t k = from; k < n; ++k) {
        if (keepAlpha && (k & 3) == 3)
            continue;
        int32_t s = g.w[0] * centre[0][k];
        for (int32_t j = 1; j <= g.radius; ++j)
            s += g.w[j] * (centre[-j][k] + centre[j][k]);
        const int32_t v = sharpen ? ((dst[k] << 22) - s + (1 << 20)) >> 21 : (s + (1 << 20)) >> 21;
        dst[k] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
}

} // namespace qx::kernx

extern "C" {

QX_API int32_t iqxBlurGs(QxImage *image, int32_t strength) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return qx::kernx::gaussInPlace(image, strength, false);
}

QX_API int32_t iqxSharpenGs(QxImage *image, int32_t strength) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return qx::kernx::gaussInPlace(image, strength, true);
}

} // extern "C"

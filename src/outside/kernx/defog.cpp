// defog.cpp - iqxDefog: haze removal by the dark channel prior, with the
// transmission refined by a fast guided filter.
//
// The haze model is I = J t + A (1 - t): the scene J seen through a
// transmission t towards the airlight A.  In haze-free patches some
// channel of some pixel is nearly black (the dark channel prior), so the
// dark channel of I / A measures 1 - t.  The estimate is blocky (it is a
// minimum over patches) and is refined by a guided filter with the gray
// image as guide, which makes t follow the picture's edges.  All estimates
// are made on a copy reduced to at most 512 pixels on its shorter side;
// only the guided filter's linear coefficients are brought back to full
// size, so the full image is read and written once each.
#include "enhance.h"

#include "qx_guard.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace qx::kernx {

namespace {

constexpr int32_t kShortSide = 512;  // largest shorter side of the reduced copy
constexpr int32_t kPatchRadius = 7;  // 15 x 15 dark-channel patches
constexpr int32_t kGuideRadius = 30; // guided filter window, reduced pixels
constexpr double kEps = 1e-3;        // guided filter regularisation
constexpr double kKeep = 0.95;       // share of the haze removed
constexpr double kMinTransmission = 0.1;

struct Plane {
    int64_t w = 0, h = 0;
    std::vector<float> v;
    Plane(int64_t width, int64_t height)
        : w(width), h(height), v(static_cast<size_t>(width * height))
    {
    }
    float &at(int64_t x, int64_t y) { return v[static_cast<size_t>(y * w + x)]; }
    float at(int64_t x, int64_t y) const { return v[static_cast<size_t>(y * w + x)]; }
};

// The colour channels (up to three) of the image reduced by box averaging
// over s x s blocks (the last blocks may be smaller), scaled to 0 .. 1.
std::vector<Plane> reduce(const QxImage *img, int32_t nc, int32_t bpp, int64_t s)
{
    const int64_t ws = (img->width + s - 1) / s, hs = (img->height + s - 1) / s;
    std::vector<Plane> out(nc, Plane(ws, hs));
    std::vector<double> sums(static_cast<size_t>(ws * nc));
    for (int64_t by = 0; by < hs; ++by) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const int64_t y1 = std::min<int64_t>(img->height, (by + 1) * s);
        // Block by block along the row, so no pixel pays a division; each
        // block's sums still take its pixels in column order.
        for (int64_t y = by * s; y < y1; ++y) {
            const uint8_t *p = qx::rowAt(img, y);
            for (int64_t bx = 0; bx < ws; ++bx) {
                const int64_t x1 = std::min<int64_t>(img->width, (bx + 1) * s);
                double *acc = &sums[static_cast<size_t>(bx * nc)];
                for (int64_t x = bx * s; x < x1; ++x, p += bpp)
                    for (int32_t c = 0; c < nc; ++c)
                        acc[c] += p[c];
            }
        }
        for (int64_t bx = 0; bx < ws; ++bx) {
            const int64_t count =
                (std::min<int64_t>(img->width, (bx + 1) * s) - bx * s) * (y1 - by * s);
            for (int32_t c = 0; c < nc; ++c)
                out[c].at(bx, by) =
                    static_cast<float>(sums[static_cast<size_t>(bx * nc + c)] / (255.0 * count));
        }
    }
    return out;
}

// The smallest value over the (2 r + 1)^2 window around each pixel, the
// window cut at the plane's edges; rows first, then columns.
Plane minFilter(const Plane &in, int32_t r)
{
    Plane rows(in.w, in.h), out(in.w, in.h);
    for (int64_t y = 0; y < in.h; ++y)
        for (int64_t x = 0; x < in.w; ++x) {
            float m = in.at(x, y);
            for (int64_t i = std::max<int64_t>(0, x - r); i <= std::min<int64_t>(in.w - 1, x + r);
                 ++i)
                m = std::min(m, in.at(i, y));
            rows.at(x, y) = m;
        }
    for (int64_t y = 0; y < in.h; ++y)
        for (int64_t x = 0; x < in.w; ++x) {
            float m = rows.at(x, y);
            for (int64_t j = std::max<int64_t>(0, y - r); j <= std::min<int64_t>(in.h - 1, y + r);
                 ++j)
                m = std::min(m, rows.at(x, j));
            out.at(x, y) = m;
        }
    return out;
}

// The mean over the (2 r + 1)^2 window around each pixel, the window cut
// at the plane's edges, from a table of running sums.
Plane boxMean(const Plane &in, int32_t r)
{
    const int64_t w = in.w, h = in.h;
    std::vector<double> sat(static_cast<size_t>((w + 1) * (h + 1)), 0.0);
    auto s = [&](int64_t x, int64_t y) -> double & {
        return sat[static_cast<size_t>(y * (w + 1) + x)];
    };
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            s(x + 1, y + 1) = in.at(x, y) + s(x, y + 1) + s(x + 1, y) - s(x, y);
    Plane out(w, h);
    for (int64_t y = 0; y < h; ++y) {
        const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min<int64_t>(h, y + r + 1);
        for (int64_t x = 0; x < w; ++x) {
            const int64_t x0 = std::max<int64_t>(0, x - r), x1 = std::min<int64_t>(w, x + r + 1);
            const double sum = s(x1, y1) - s(x0, y1) - s(x1, y0) + s(x0, y0);
            out.at(x, y) = static_cast<float>(sum / static_cast<double>((x1 - x0) * (y1 - y0)));
        }
    }
    return out;
}

Plane combine(const Plane &a, const Plane &b, float (*f)(float, float))
{
    Plane out(a.w, a.h);
    for (size_t i = 0; i < out.v.size(); ++i)
        out.v[i] = f(a.v[i], b.v[i]);
    return out;
}

// The airlight: per channel, the mean of the pixels whose dark channel is
// among the brightest 0.1 %.
std::vector<double> airlight(const std::vector<Plane> &img, const Plane &dark)
{
    std::vector<int64_t> order(dark.v.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t top = std::max<size_t>(1, order.size() / 1000);
    std::nth_element(order.begin(), order.begin() + static_cast<int64_t>(top - 1), order.end(),
                     [&](int64_t a, int64_t b) { return dark.v[a] > dark.v[b]; });
    std::vector<double> a(img.size(), 0.0);
    for (size_t c = 0; c < img.size(); ++c) {
        for (size_t i = 0; i < top; ++i)
            a[c] += img[c].v[static_cast<size_t>(order[i])];
        a[c] = std::max(a[c] / static_cast<double>(top), 1.0 / 255.0);
    }
    return a;
}

// The guided filter's coefficient maps: t is approximated in each window
// by mean_a * guide + mean_b.
std::pair<Plane, Plane> guidedCoefficients(const Plane &guide, const Plane &t)
{
    const Plane mI = boxMean(guide, kGuideRadius), mt = boxMean(t, kGuideRadius);
    const Plane mIt =
        boxMean(combine(guide, t, [](float a, float b) { return a * b; }), kGuideRadius);
    const Plane mII =
        boxMean(combine(guide, guide, [](float a, float b) { return a * b; }), kGuideRadius);
    Plane a(guide.w, guide.h), b(guide.w, guide.h);
    for (size_t i = 0; i < a.v.size(); ++i) {
        const double cov = mIt.v[i] - double{mI.v[i]} * mt.v[i];
        const double var = mII.v[i] - double{mI.v[i]} * mI.v[i];
        a.v[i] = static_cast<float>(cov / (var + kEps));
        b.v[i] = static_cast<float>(mt.v[i] - a.v[i] * double{mI.v[i]});
    }
    return {boxMean(a, kGuideRadius), boxMean(b, kGuideRadius)};
}

// Bilinear sample of a reduced plane at the full-size pixel (x, y), whose
// centre lies at ((x + 0.5) / s - 0.5, (y + 0.5) / s - 0.5) there.
struct Sampler {
    int64_t x0, x1;
    float fx;
};

Sampler sampleAt(int64_t x, int64_t s, int64_t size)
{
    const double u =
        std::clamp((x + 0.5) / static_cast<double>(s) - 0.5, 0.0, static_cast<double>(size - 1));
    const int64_t i = static_cast<int64_t>(u);
    return {i, std::min(i + 1, size - 1), static_cast<float>(u - static_cast<double>(i))};
}

float bilinear(const Plane &p, const Sampler &sx, const Sampler &sy)
{
    const float top = p.at(sx.x0, sy.x0) + (p.at(sx.x1, sy.x0) - p.at(sx.x0, sy.x0)) * sx.fx;
    const float bottom = p.at(sx.x0, sy.x1) + (p.at(sx.x1, sy.x1) - p.at(sx.x0, sy.x1)) * sx.fx;
    return top + (bottom - top) * sy.fx;
}

void defog(QxImage *img)
{
    const int32_t bpp = channelsOf(img), nc = std::min(bpp, 3);
    const int64_t shortSide = std::min(img->width, img->height);
    const int64_t s = std::max<int64_t>(1, (shortSide + kShortSide - 1) / kShortSide);
    const std::vector<Plane> small = reduce(img, nc, bpp, s);
    const int64_t ws = small[0].w, hs = small[0].h;

    Plane lowest(ws, hs), guide(ws, hs);
    for (size_t i = 0; i < lowest.v.size(); ++i) {
        float m = small[0].v[i], sum = 0;
        for (int32_t c = 0; c < nc; ++c) {
            m = std::min(m, small[c].v[i]);
            sum += small[c].v[i];
        }
        lowest.v[i] = m;
        guide.v[i] = sum / static_cast<float>(nc);
    }
    const std::vector<double> air = airlight(small, minFilter(lowest, kPatchRadius));
    for (size_t i = 0; i < lowest.v.size(); ++i) {
        double m = small[0].v[i] / air[0];
        for (int32_t c = 1; c < nc; ++c)
            m = std::min(m, small[c].v[i] / air[c]);
        lowest.v[i] = static_cast<float>(m);
    }
    Plane t = minFilter(lowest, kPatchRadius);
    for (float &v : t.v)
        v = static_cast<float>(1.0 - kKeep * v);
    const auto [ma, mb] = guidedCoefficients(guide, t);

    std::vector<Sampler> columns(static_cast<size_t>(img->width));
    for (int64_t x = 0; x < img->width; ++x)
        columns[static_cast<size_t>(x)] = sampleAt(x, s, ws);
    for (int64_t y = 0; y < img->height; ++y) {
        const Sampler sy = sampleAt(y, s, hs);
        uint8_t *p = qx::rowAt(img, y);
        for (int64_t x = 0; x < img->width; ++x, p += bpp) {
            const Sampler &sx = columns[static_cast<size_t>(x)];
            float gray = 0;
            for (int32_t c = 0; c < nc; ++c)
                gray += p[c];
            gray /= 255.0f * static_cast<float>(nc);
            const double tx = std::max<double>(kMinTransmission,
                                               bilinear(ma, sx, sy) * gray + bilinear(mb, sx, sy));
            for (int32_t c = 0; c < nc; ++c)
                p[c] = toByte(((p[c] / 255.0 - air[c]) / tx + air[c]) * 255.0);
        }
    }
}

} // namespace

} // namespace qx::kernx

extern "C" {

QX_API int32_t iqxDefog(QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image)
        return QX_ERR_BAD_ARGUMENT;
    if (int32_t bad = qx::kernx::checkImage(image, qx::kernx::kGray | qx::kernx::kColour))
        return bad;
    // Nothing is written before every buffer is in place, so a failed
    // allocation leaves the image as it was.
    return qx::guarded(int32_t{QX_ERR_NO_MEMORY}, [image] {
        qx::kernx::defog(image);
        return int32_t{1};
    });
}

} // extern "C"

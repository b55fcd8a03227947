// colour_adjust.cpp - iqxAdjustHSV (hue rotation, value and saturation
// changes) and iqxAdjustBrightYIQ (luma offset and chroma gains).
#include "enhance.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>

namespace qx::kernx {

namespace {

// A change of a 0 .. full quantity by a percentage: down towards 0 for a
// negative amount, up towards full for a positive one.
double moved(double v, double full, double percent)
{
    const double a = percent / 100.0;
    return a < 0 ? v * (1.0 + a) : v + (full - v) * a;
}

// Calls f(r, g, b) (as doubles) for every pixel and stores the bytes of
// the colour it returns through its three outputs; alpha is left alone.
template <typename F> void forEachColour(QxImage *image, F f)
{
    const int64_t bpp = channelsOf(image);
    for (int64_t y = 0; y < image->height; ++y) {
        uint8_t *p = qx::rowAt(image, y);
        for (int64_t x = 0; x < image->width; ++x, p += bpp) {
            double c[3] = {static_cast<double>(p[2]), static_cast<double>(p[1]),
                           static_cast<double>(p[0])};
            f(c);
            p[2] = toByte(c[0]);
            p[1] = toByte(c[1]);
            p[0] = toByte(c[2]);
        }
    }
}

// Turns the hue of c (r, g, b) by `sixths` of the colour circle; grays
// have no hue and stay as they are.
void rotateHue(double *c, double sixths)
{
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    const double chroma = mx - mn;
    if (chroma <= 0)
        return;
    double h = mx == c[0]   ? (c[1] - c[2]) / chroma
               : mx == c[1] ? (c[2] - c[0]) / chroma + 2.0
                            : (c[0] - c[1]) / chroma + 4.0;
    h = std::fmod(h + sixths, 6.0);
    if (h < 0)
        h += 6.0;
    const double x = chroma * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const int sector = std::min(static_cast<int>(h), 5);
    static constexpr int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1},
                                         {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    const double parts[3] = {chroma, x, 0.0}; // the largest, middle, smallest share
    for (int i = 0; i < 3; ++i)
        c[i] = mn + parts[kOrder[sector][i]];
}

// The value is worked in bytes (the largest channel), so that halving or
// filling it up gives exact halves where the bytes allow.
void scaleValue(double *c, double percent)
{
    const double mx = std::max({c[0], c[1], c[2]});
    const double target = moved(mx, 255.0, percent);
    if (mx <= 0) {
        c[0] = c[1] = c[2] = target; // black brightens to gray
        return;
    }
    for (int i = 0; i < 3; ++i)
        c[i] = c[i] * target / mx;
}

void scaleSaturation(double *c, double percent)
{
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    if (mx <= mn)
        return; // gray: no hue to saturate
    const double s = (mx - mn) / mx;
    const double ratio = moved(s, 1.0, percent) / s;
    for (int i = 0; i < 3; ++i)
        c[i] = mx - (mx - c[i]) * ratio;
}

// The NTSC RGB to YIQ matrix.
constexpr double kYiq[3][3] = {
    {0.299, 0.587, 0.114}, {0.596, -0.274, -0.322}, {0.211, -0.523, 0.312}};

void invert3(const double m[3][3], double out[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            out[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
}

// The RGB matrix of the YIQ gains, in 16-bit fixed point: identity plus
// inverse(M) * diag(0, gi, gq) * M, so zero gains give exactly identity.
void gainMatrix(double gi, double gq, int64_t out[3][3])
{
    double inv[3][3];
    invert3(kYiq, inv);
    const double gain[3] = {0.0, gi, gq};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d += inv[i][k] * gain[k] * kYiq[k][j];
            out[i][j] = std::llround(((i == j ? 1.0 : 0.0) + d) * 65536.0);
        }
}

} // namespace

} // namespace qx::kernx

using namespace qx::kernx;

extern "C" {

QX_API int32_t iqxAdjustHSV(QxImage *image, int32_t component, double amount) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image || component < 0 || component > 2 || !std::isfinite(amount))
        return QX_ERR_BAD_ARGUMENT;
    if (component != 0 && (amount < -100.0 || amount > 100.0))
        return QX_ERR_OUT_OF_RANGE;
    if (int32_t bad = checkImage(image, kColour))
        return bad;
    if (component == 0) {
        const double sixths = std::fmod(amount, 360.0) / 60.0;
        forEachColour(image, [sixths](double *c) { rotateHue(c, sixths); });
    } else if (component == 1) {
        forEachColour(image, [amount](double *c) { scaleValue(c, amount); });
    } else {
        forEachColour(image, [amount](double *c) { scaleSaturation(c, amount); });
    }
    return 1;
}

QX_API int32_t iqxAdjustBrightYIQ(QxImage *image, int32_t brightness, int32_t iGain,
                                  int32_t qGain) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image)
        return QX_ERR_BAD_ARGUMENT;
    if (brightness < -255 || brightness > 255 || iGain < -100 || iGain > 100 || qGain < -100 ||
        qGain > 100)
        return QX_ERR_OUT_OF_RANGE;
    if (int32_t bad = checkImage(image, kColour))
        return bad;
    int64_t k[3][3];
    gainMatrix(iGain / 100.0, qGain / 100.0, k);
    // Y + brightness adds brightness to each of R, G and B alike.
    const int64_t offset = int64_t{brightness} * 65536 + 32768;
    const int64_t bpp = channelsOf(image);
    for (int64_t y = 0; y < image->height; ++y) {
        uint8_t *p = qx::rowAt(image, y);
        for (int64_t x = 0; x < image->width; ++x, p += bpp) {
            const int64_t rgb[3] = {p[2], p[1], p[0]};
            uint8_t out[3];
            for (int i = 0; i < 3; ++i) {
                const int64_t v =
                    (k[i][0] * rgb[0] + k[i][1] * rgb[1] + k[i][2] * rgb[2] + offset) >> 16;
                out[i] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
            }
            p[2] = out[0];
            p[1] = out[1];
            p[0] = out[2];
        }
    }
    return 1;
}

} // extern "C"

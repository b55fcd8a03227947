// dither.cpp - ordered dithering with the six threshold matrices:
// qxColorDither (gray, RGB, RGBA) and qxDitherSingle (gray between two
// levels).
//
// The output of a pixel depends only on its value and the matrix entry
// over it, so each call first works out, with the exact floating-point
// rule, the output of all 256 values for every matrix entry (at most 64 x
// 256 bytes), and then maps every pixel through that table in place.  The
// colour channels of RGB and RGBA images are dithered the same way, each
// on its own, without splitting the image.
#include "halvo_internal.h"

#include "qx_guard.h"
#include "qx_image.h"
#include "qx_internal.h"
#include "qx_rows.h"

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <vector>

using namespace qx;
using namespace qx::halvo;

namespace {

// Each entry is the matrix's integer over its denominator, to 15
// significant digits.  Row by row, left to right.

// 8 x 8 dispersed dots, entries / 65.
constexpr double k8x8Dispersed[] = {
    0.123076923076923,
    0.861538461538462,
    0.169230769230769,
    0.907692307692308,
    0.107692307692308,
    0.846153846153846,
    0.153846153846154,
    0.892307692307692,
    0.615384615384615,
    0.369230769230769,
    0.661538461538462,
    0.415384615384615,
    0.6,
    0.353846153846154,
    0.646153846153846,
    0.4,
    0.230769230769231,
    0.969230769230769,
    0.0153846153846154,
    0.753846153846154,
    0.246153846153846,
    0.984615384615385,
    0.0615384615384615,
    0.8,
    0.723076923076923,
    0.476923076923077,
    0.507692307692308,
    0.261538461538462,
    0.738461538461539,
    0.492307692307692,
    0.553846153846154,
    0.307692307692308,
    0.0923076923076923,
    0.830769230769231,
    0.138461538461538,
    0.876923076923077,
    0.0769230769230769,
    0.815384615384615,
    0.184615384615385,
    0.923076923076923,
    0.584615384615385,
    0.338461538461538,
    0.630769230769231,
    0.384615384615385,
    0.569230769230769,
    0.323076923076923,
    0.676923076923077,
    0.430769230769231,
    0.2,
    0.938461538461538,
    0.0461538461538462,
    0.784615384615385,
    0.215384615384615,
    0.953846153846154,
    0.0307692307692308,
    0.769230769230769,
    0.692307692307692,
    0.446153846153846,
    0.538461538461538,
    0.292307692307692,
    0.707692307692308,
    0.461538461538462,
    0.523076923076923,
    0.276923076923077,
};
// 4 x 4 dispersed dots, entries / 17.
constexpr double k4x4[] = {
    0.470588235294118, 0.647058823529412,  0.411764705882353, 0.588235294117647,
    0.882352941176471, 0.0588235294117647, 0.941176470588235, 0.235294117647059,
    0.352941176470588, 0.529411764705882,  0.294117647058824, 0.705882352941177,
    0.764705882352941, 0.176470588235294,  0.823529411764706, 0.117647058823529,
};
// 4 wide x 3 high, entries / 9.
constexpr double k4x3[] = {
    1,
    0.666666666666667,
    0.444444444444444,
    1,
    0.777777777777778,
    0.111111111111111,
    0.888888888888889,
    0.222222222222222,
    1,
    0.555555555555556,
    0.333333333333333,
    1,
};
// 6 wide x 4 high clustered, entries / 19; the 99 / 19 corners are above
// every normalised pixel, so nothing rises under them.
constexpr double k6x4Clustered[] = {
    5.21052631578947,  0.368421052631579, 0.421052631578947,  0.526315789473684, 5.21052631578947,
    5.21052631578947,  0.315789473684211, 0.0526315789473684, 0.105263157894737, 0.684210526315789,
    0.947368421052632, 0.894736842105263, 0.263157894736842,  0.210526315789474, 0.157894736842105,
    0.736842105263158, 0.789473684210526, 0.842105263157895,  5.21052631578947,  0.631578947368421,
    0.578947368421053, 0.473684210526316, 5.21052631578947,   5.21052631578947,
};
// 8 x 8 clustered, entries / 32.
constexpr double k8x8Clustered[] = {
    0.03125, 0.53125, 0.15625, 0.65625, 0.0625,  0.5625,  0.1875,  0.6875,  0.78125, 0.28125,
    0.90625, 0.40625, 0.8125,  0.3125,  0.9375,  0.4375,  0.21875, 0.71875, 0.09375, 0.59375,
    0.25,    0.75,    0.125,   0.625,   0.96875, 0.46875, 0.84375, 0.34375, 1,       0.5,
    0.875,   0.375,   0.0625,  0.5625,  0.1875,  0.6875,  0.03125, 0.53125, 0.15625, 0.65625,
    0.8125,  0.3125,  0.9375,  0.4375,  0.78125, 0.28125, 0.90625, 0.40625, 0.25,    0.75,
    0.125,   0.625,   0.21875, 0.71875, 0.09375, 0.59375, 1,       0.5,     0.875,   0.375,
    0.96875, 0.46875, 0.84375, 0.34375,
};

struct Matrix {
    const double *v;
    int32_t width, height;
};

Matrix matrixOf(int32_t type) noexcept
{
    switch (type) {
    case 0: return {k8x8Dispersed, 8, 8};
    case 2: return {k4x3, 4, 3};
    case 3: return {k6x4Clustered, 6, 4};
    case 4: return {k8x8Clustered, 8, 8};
    default: return {k4x4, 4, 4};
    }
}

// The dither rule for one pixel value p under the matrix entry tone: the
// number of steps k in 0 .. levels - 2 with n > k / (levels - 1) + tone /
// (levels - 1), then the level that count stands for.  The comparison is
// monotone in k, so the count is found from its closed form and settled
// with the rule itself, in a few steps however many levels there are.
uint8_t ditherValue(int32_t p, double tone, int32_t low, int32_t high, int64_t levels) noexcept
{
    const double span = high - low;
    const double n = span > 0 ? (p - low) / span : 0.0;
    const double steps = static_cast<double>(levels - 1);
    auto rises = [&](int64_t k) { return n > static_cast<double>(k) / steps + tone / steps; };
    const double q = std::ceil(n * steps - tone);
    int64_t t = q <= 0 ? 0 : q >= steps ? levels - 1 : static_cast<int64_t>(q);
    while (t > 0 && !rises(t - 1))
        --t;
    while (t < levels - 1 && rises(t))
        ++t;
    const double out = static_cast<double>(t) * span / steps + low;
    return out > 255.0 ? uint8_t{255} : static_cast<uint8_t>(static_cast<int32_t>(out));
}

// The output of every byte value under every matrix entry: 256 bytes per
// entry, entries row by row.
std::vector<uint8_t> ditherTable(const Matrix &mx, int32_t low, int32_t high, int32_t levels)
{
    std::vector<uint8_t> table(static_cast<size_t>(mx.width) * mx.height * 256);
    for (int32_t e = 0; e < mx.width * mx.height; ++e)
        for (int32_t p = 0; p < 256; ++p)
            table[static_cast<size_t>(e) * 256 + p] = ditherValue(p, mx.v[e], low, high, levels);
    return table;
}

// Maps the first `channels` bytes of every pixel of bpp bytes through the
// table of the matrix entry over it.
void applyTable(QxImage *img, int32_t bpp, int32_t channels, const Matrix &mx,
                const std::vector<uint8_t> &table)
{
    for (int64_t y = 0; y < img->height; ++y) {
        uint8_t *row = rowAt(img, y);
        const uint8_t *entries = table.data() + static_cast<size_t>(y % mx.height) * mx.width * 256;
        for (int64_t x0 = 0; x0 < img->width; x0 += mx.width) {
            const int64_t n = std::min<int64_t>(mx.width, img->width - x0);
            uint8_t *px = row + x0 * bpp;
            for (int64_t i = 0; i < n; ++i, px += bpp)
                for (int32_t c = 0; c < channels; ++c)
                    px[c] = entries[i * 256 + px[c]];
        }
    }
}

void dither(QxImage *image, int32_t low, int32_t high, int32_t type, int32_t levels, bool colour)
{
    QX_PRECONDITION(image);
    if (!image)
        return;
    const int32_t t = image->imageType;
    const bool accepted = t == QIT_GRAY || (colour && (t == QIT_RGB || t == QIT_RGBA));
    const int32_t bpp = ordinaryPixelBytes(t);
    if (!accepted || !rowsFit(image, bpp))
        return;
    const Matrix mx = matrixOf(type);
    // Without memory for the 16 KiB table the image is left as it was.
    guarded(false, [&] {
        const std::vector<uint8_t> table =
            ditherTable(mx, low & 0xFF, high & 0xFF, std::max(levels, 2));
        applyTable(image, bpp, t == QIT_GRAY ? 1 : 3, mx, table);
        return true;
    });
}

} // namespace

extern "C" {

QX_API void qxColorDither(QxImage *image, int32_t type, int32_t levels) noexcept
{
    if (qx::refuse16(image))
        return;
    dither(image, 0, 255, type, levels, true);
}

QX_API void qxDitherSingle(QxImage *image, int32_t low, int32_t high, int32_t type,
                           int32_t levels) noexcept
{
    if (qx::refuse16(image))
        return;
    dither(image, low, high, type, levels, false);
}

} // extern "C"

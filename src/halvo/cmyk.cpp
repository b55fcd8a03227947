// cmyk.cpp - one colour between RGB and CMYK: qxRgb2Cmyk, qxCmyk2Rgb.
//
// Both work in 64-bit floats and round half up on the way back to bytes,
// so the separations and the merge of whole images give exactly what these
// two give for each pixel.
#include "halvo_internal.h"

namespace qx::halvo {

namespace {

// A 0 .. 1 colour fraction as a byte, rounded half up.
uint8_t colourByte(double v) noexcept
{
    double p = v * 255.0 + 0.5;
    return p >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(p);
}

} // namespace

__qx_rgb_ cmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) noexcept
{
    const double kk = k / 255.0;
    auto channel = [kk](uint8_t ink) {
        return colourByte(1.0 - ((ink / 255.0) * (1.0 - kk) + kk));
    };
    return {channel(c), channel(m), channel(y)};
}

} // namespace qx::halvo

extern "C" {

QX_API void qxRgb2Cmyk(uint8_t r, uint8_t g, uint8_t b, uint8_t *c, uint8_t *m, uint8_t *y,
                       uint8_t *k) noexcept
{
    const qx::halvo::Cmyk v = qx::halvo::rgbToCmyk(r, g, b);
    if (c)
        *c = v.c;
    if (m)
        *m = v.m;
    if (y)
        *y = v.y;
    if (k)
        *k = v.k;
}

QX_API __qx_rgb_ qxCmyk2Rgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) noexcept
{
    return qx::halvo::cmykToRgb(c, m, y, k);
}

} // extern "C"

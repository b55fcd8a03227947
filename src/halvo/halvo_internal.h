// halvo_internal.h - what the halftone sources share; never installed.
#ifndef QX_HALVO_INTERNAL_H
#define QX_HALVO_INTERNAL_H

#include <qx/halvo.h>

#include <algorithm>
#include <cstdint>

namespace qx::halvo {

// Cyan, magenta, yellow and black percentages of one colour.
struct Cmyk {
    uint8_t c, m, y, k;
};

// A fraction 0 .. 1 as a whole percentage, rounded half up.
inline uint8_t percent(double v) noexcept
{
    double p = v * 100.0 + 0.5;
    return p >= 100.0 ? uint8_t{100} : static_cast<uint8_t>(p);
}

// Inline, so that a separation which keeps one ink lets the compiler drop
// the work of the other three.
inline Cmyk rgbToCmyk(uint8_t r, uint8_t g, uint8_t b) noexcept
{
    const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
    const double kk = std::min({1.0 - rr, 1.0 - gg, 1.0 - bb});
    if (kk >= 1.0)
        return {0, 0, 0, 100}; // black: no colour ink at all
    const double rest = 1.0 - kk;
    return {percent((1.0 - rr - kk) / rest), percent((1.0 - gg - kk) / rest),
            percent((1.0 - bb - kk) / rest), percent(kk)};
}
__qx_rgb_ cmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) noexcept;

} // namespace qx::halvo

#endif // QX_HALVO_INTERNAL_H

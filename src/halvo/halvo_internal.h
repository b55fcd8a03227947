// halvo_internal.h - what the halftone sources share; never installed.
#ifndef QX_HALVO_INTERNAL_H
#define QX_HALVO_INTERNAL_H

#include <qx/halvo.h>

#include <cstdint>

namespace qx::halvo {

// Cyan, magenta, yellow and black percentages of one colour.
struct Cmyk {
    uint8_t c, m, y, k;
};

Cmyk rgbToCmyk(uint8_t r, uint8_t g, uint8_t b) noexcept;
__qx_rgb_ cmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) noexcept;

} // namespace qx::halvo

#endif // QX_HALVO_INTERNAL_H

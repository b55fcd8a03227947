// gray16_rows.h - the row loops of the window conversion from 16-bit to
// 8-bit gray and of the range of a 16-bit image, in a baseline (SSE2) and
// an AVX2 form picked at run time.  The window's forms both give the bytes
// of windowLevel for every input.
#ifndef QX_PIXO_GRAY16_ROWS_H
#define QX_PIXO_GRAY16_ROWS_H

#include <cstdint>

namespace qx::gray16 {

// The window low..high (low < high) as the row loops use it.
struct Window {
    uint32_t low;
    uint32_t span; // high - low, 1 .. 65535
    uint32_t half; // span / 2, rounded down
    float inverse; // 1 / span in single precision
};

Window makeWindow(uint32_t low, uint32_t high) noexcept;

// 0 at or below low, 255 at or above high, between them
// (v - low) * 255 / (high - low) rounded to nearest, halves up.  With
// t = v - low held to 0 .. span that is floor((255 t + span / 2) / span),
// span / 2 rounded down: for an odd span the dropped half never carries
// the quotient over an integer, since the numerator is then a half more
// than an integer and span times an integer is not.
inline uint8_t windowLevel(uint32_t v, const Window &w) noexcept
{
    const uint32_t t = v <= w.low ? 0 : v - w.low >= w.span ? w.span : v - w.low;
    return static_cast<uint8_t>((255 * t + w.half) / w.span);
}

using WindowRow = void (*)(const uint16_t *src, uint8_t *dst, int64_t n, const Window &w);

// The two forms, for the tests that compare them with windowLevel.
WindowRow windowRowBaseline() noexcept;
// Null when the processor lacks AVX2.
WindowRow windowRowAvx2() noexcept;
// The form for the running processor.
WindowRow windowRow() noexcept;

// Folds the smallest and largest of a row of n levels into *low and *high
// (start them at 65535 and 0).
using RangeRow = void (*)(const uint16_t *src, int64_t n, uint32_t *low, uint32_t *high);
RangeRow rangeRow() noexcept;

} // namespace qx::gray16

#endif // QX_PIXO_GRAY16_ROWS_H

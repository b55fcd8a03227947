// median_net16.h - the median of the cells of 16 neighbouring pixels at
// once, for the 16-bit medians up to 7 x 7 (median16.cpp).  Its own file,
// free of the library's other parts, so the tests run both forms.
#ifndef QX_FILTRA_MEDIAN_NET16_H
#define QX_FILTRA_MEDIAN_NET16_H

#include <cstdint>

namespace qx::filtra {

constexpr int32_t kMedianLanes = 16;

// The values of one window cell for the 16 pixels: one AVX2 register, or
// two SSE2 ones.
struct alignas(32) MedianLanes16 {
    uint16_t v[kMedianLanes];
};

// out[l] = the median of cells[0 .. k * k - 1].v[l], for l < 16.
using MedianOfLanes = void (*)(const MedianLanes16 *cells, uint16_t *out);

// The form for k 3, 5 or 7 (any other k answers the 7's): with avx2, the
// AVX2 one (the processor must have it), else the baseline SSE2 one.
MedianOfLanes medianOfLanes16(int32_t k, bool avx2);

} // namespace qx::filtra

#endif // QX_FILTRA_MEDIAN_NET16_H

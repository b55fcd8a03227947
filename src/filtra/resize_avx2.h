// resize_avx2.h - the AVX2 gray row kernels of the resizing
// (resize_avx2.cpp) and the tables they take.
#ifndef QX_FILTRA_RESIZE_AVX2_H
#define QX_FILTRA_RESIZE_AVX2_H

#include <cstdint>

namespace qx::filtra {

// Bilinear taps along x for gray rows, in groups of eight destination
// pixels: pixel x reads the bytes first[x] and first[x] + 1 with the
// weights pairs[x] = w0 | w1 << 16.  Group g reads through a shuffle when
// shuffle[g] (masks + 32 g: a 16-byte window at first[8 g]), else through a
// gather of four bytes at first[x].  Every byte either way lies in the row.
struct GrayRowTaps {
    const int32_t *first = nullptr;
    const int32_t *pairs = nullptr;
    const uint8_t *masks = nullptr;
    const uint8_t *shuffle = nullptr;
    int32_t groups = 0;
};

// out[x] for the groups' pixels; answers how many pixels were done.
int32_t horizontalGrayAvx2(const uint8_t *in, const GrayRowTaps &taps, int32_t *out);

// out[x] = (a[2x] + a[2x + 1] + b[2x] + b[2x + 1] + 2) >> 2 for x below
// width rounded down to a multiple of 32; answers how many were done.
int32_t halveGrayAvx2(const uint8_t *a, const uint8_t *b, uint8_t *out, int32_t width);

} // namespace qx::filtra

#endif // QX_FILTRA_RESIZE_AVX2_H

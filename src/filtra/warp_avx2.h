// warp_avx2.h - the AVX2 row kernel of the affine warps (warp_avx2.cpp).
#ifndef QX_FILTRA_WARP_AVX2_H
#define QX_FILTRA_WARP_AVX2_H

#include <cstdint>

namespace qx::filtra {

// One destination row of a bilinear affine warp of a gray source (width x
// height bytes, pitch apart, height * pitch below 2^31), in groups of eight
// pixels: pixel x samples the source at ((x0 + adx[x]) >> 5, (y0 + bdx[x])
// >> 5) in 1/32 pixel.  Groups whose pixels all have their 2 x 2
// neighbourhood (and the two bytes after it) inside the source are written;
// the others are marked in skipped[g] for the caller.  x0, y0, adx and bdx
// must stay within +-2^30.  Answers the pixels covered by groups.
int32_t affineRowGrayAvx2(const uint8_t *src, int32_t pitch, int32_t width, int32_t height,
                          int32_t x0, int32_t y0, const int32_t *adx, const int32_t *bdx,
                          int32_t count, uint8_t *out, uint8_t *skipped);

} // namespace qx::filtra

#endif // QX_FILTRA_WARP_AVX2_H

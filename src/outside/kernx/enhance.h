// enhance.h - what the enhancement kernels share: the check of the image
// they are given, and the Gaussian row passes of the blur and the sharpen.
#ifndef QX_KERNX_ENHANCE_H
#define QX_KERNX_ENHANCE_H

#include <qx/kernx.h>

#include "qx_rows.h"

#include <cstdint>

namespace qx::kernx {

// Which image types a kernel takes.
enum Takes : unsigned { kGray = 1, kColour = 2 };

// QX_ERR_BAD_TYPE, QX_ERR_BAD_SIZE or 0 for an image the kernel can work
// on (a non-null image of an accepted type whose rows fit its block).
int32_t checkImage(const QxImage *image, unsigned takes) noexcept;

// Channels per pixel of an accepted image: 1, 3 or 4.
int32_t channelsOf(const QxImage *image) noexcept;

// A byte from a value rounded half up and saturated.
inline uint8_t toByte(double v) noexcept
{
    v += 0.5;
    return v <= 0.0 ? uint8_t{0} : v >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(v);
}

// ---- Gaussian passes --------------------------------------------------
//
// The kernel is symmetric: w[0] the centre weight and w[i] that of the
// taps i steps away on both sides, all multiples of 2^-15 summing (centre
// once, the others twice) to exactly 2^15.  Taps are paired for the
// multiply-add: pairs[t] holds the 16-bit weights of taps 2t (low half)
// and 2t + 1 (high half, 0 past the last tap).
struct GaussTaps {
    int32_t radius = 0;
    const int16_t *w = nullptr;
    const int32_t *pairs = nullptr;
    int32_t pairCount = 0;
};

// The row pass: out[k] = (w0 p[k] + sum w_i (p[k - i cn] + p[k + i cn]) +
// 2^8) >> 9 for k in [from, n), with 6 fractional bits kept.  padded points
// at byte 0 of the row, with radius * cn replicated bytes before it and
// after its n bytes.
void gaussRow(const GaussTaps &g, const uint8_t *padded, int32_t cn, int16_t *out, int64_t from,
              int64_t n) noexcept;

// The column pass over 2 radius + 1 rows (rows[radius] is the centre
// row): the sum S[k] = w0 c[k] + sum w_j (r[-j][k] + r[+j][k]) with 21
// fractional bits.  The blur writes (S + 2^20) >> 21; the sharpen writes
// (p << 22) - S + 2^20 >> 21 for the byte p already in dst, saturated.
// With keepAlpha every fourth byte of dst (from byte 3) is left alone.
void gaussColumn(const GaussTaps &g, const int16_t *const *rows, uint8_t *dst, int64_t from,
                 int64_t n, bool sharpen, bool keepAlpha) noexcept;

namespace wide {
// AVX2 forms of the two passes for a leading run of n; they return how
// many bytes they did (a multiple of 16).  Call only where the processor
// has AVX2.
int64_t gaussRow(const GaussTaps &g, const uint8_t *padded, int32_t cn, int16_t *out,
                 int64_t n) noexcept;
int64_t gaussColumn(const GaussTaps &g, const int16_t *const *rows, uint8_t *dst, int64_t n,
                    bool sharpen, bool keepAlpha) noexcept;
} // namespace wide

} // namespace qx::kernx

#endif // QX_KERNX_ENHANCE_H

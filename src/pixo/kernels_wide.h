// kernels_wide.h - AVX2 and AVX-512 forms of the hottest row kernels.
// Each handles a leading run of the n pixels (a multiple of its block
// width) and returns how many it did; the caller's narrower forms and plain
// loop do the rest.  Call each only on a processor that has its extension.
#ifndef QX_PIXO_KERNELS_WIDE_H
#define QX_PIXO_KERNELS_WIDE_H

#include <cstdint>

namespace qx::wide {

int64_t rgbToGrayWeighted(const uint8_t *src, uint8_t *dst, int64_t n) noexcept;
int64_t extractChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                       int64_t n) noexcept;
// stream: write with non-temporal stores; dst must then be 32-byte aligned.
// rgbToHsv needs FMA besides AVX2.
int64_t rgbToHsv(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;
int64_t rgbToYCbCr(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;
void finishStreaming() noexcept;

// AVX-512 (F and BW) forms; call only where the processor has them.  With
// stream, dst must be 64-byte aligned.
int64_t rgbToHsv512(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;
int64_t rgbToYCbCr512(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept;

} // namespace qx::wide

#endif // QX_PIXO_KERNELS_WIDE_H

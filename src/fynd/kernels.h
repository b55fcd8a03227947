// kernels.h - the sums of one template placement: a plain loop and AVX2
// and AVX-512 forms picked at run time.  Every form gives exactly the same
// integer sums; only speed differs.
#ifndef QX_FYND_KERNELS_H
#define QX_FYND_KERNELS_H

#include <cstdint>

namespace qx::fynd {

// What one placement sums (m: 1 inside the template mask, 0 outside).
enum SumKind : int32_t {
    kDiffer,       // a = sum m * (t != s)
    kAbsDiff,      // a = sum m * |t - s|
    kSqDiff,       // a = sum m * (t - s)^2
    kProduct,      // a = sum m * t * s
    kProductSq,    // a as kProduct, c = sum m * s^2
    kProductSum,   // a as kProduct, b = sum m * s
    kProductSumSq, // a, b and c
};

// Vector blocks are 64 bytes: prepared template rows are padded to a
// multiple of this with zeros (and mask bytes 0).
constexpr int64_t kRowAlign = 64;

// A template laid out for the kernels.  The template's own rows serve
// (bytesStride its pitch) when neither words nor a mask are needed: no
// kernel reads a template byte past the width.  Words and mask rows are
// prepared, `stride` elements apart, padded with zeros to whole blocks.
struct KernelTemplate {
    const uint8_t *bytes; // template pixels
    int64_t bytesStride;
    const uint16_t *words; // template pixels as 16-bit values, 0 outside the mask;
                           // needed by the product kinds only
    const uint8_t *mask;   // 0xFF inside the mask, 0 outside and past the width;
                           // null when there is no mask
    int64_t stride;
    int32_t width;
    int32_t height;
    int32_t kind; // SumKind
};

struct Sums {
    uint64_t a; // main sum
    uint64_t b; // sum of s (kProductSum*)
    uint64_t c; // sum of s^2 (kProductSq, kProductSumSq)
};

// Sums of the placement whose top-left scene pixel is at scene (rows pitch
// bytes apart).  Reads exactly width bytes of each of height scene rows.
using Kernel = Sums (*)(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept;

// Kernel levels: 0 plain, 1 AVX2, 2 AVX-512 (F and BW).
int32_t bestKernelLevel() noexcept;
// The kernel of a level (clamped to what the processor runs).
Kernel kernelFor(int32_t level) noexcept;

Sums sumsPlain(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept;
Sums sumsAvx2(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept;
Sums sumsAvx512(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept;

// sum s * t' over a placement, t' the template bytes minus 128 laid out in
// rows stride bytes apart, zero past the width (reads exactly width bytes
// of each scene row).  AVX-512 VNNI only: call where the processor has it.
int64_t productVnni(const int8_t *tpl, int64_t stride, int32_t width, int32_t height,
                    const uint8_t *scene, int64_t pitch) noexcept;

// productVnni of the four placements at scene + off[k], k < 4, into out.
void productRow4(const int8_t *tpl, int64_t stride, int32_t width, int32_t height,
                 const uint8_t *scene, int64_t pitch, const int64_t *off, int64_t *out) noexcept;

// Vector accumulators hold 32-bit lanes; they are emptied into 64-bit sums
// after at most this many blocks of 64 (or 32) bytes, which keeps every lane
// below 2^31 for any template (a block adds at most 4 * 65025 to a lane).
constexpr int64_t kFlushBlocks = 8192;

} // namespace qx::fynd

#endif // QX_FYND_KERNELS_H

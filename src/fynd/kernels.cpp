// kernels.cpp - the plain per-placement sums and the choice of the widest
// form the processor runs.  The plain loop is the reference the vector
// forms must equal (the tests compare them).
#include "kernel_dispatch.h"

#include "qx_cpu.h"

namespace qx::fynd {

namespace {

// Sums a template placement one row at a time into 64-bit row totals, then adds them to out; K
// decides what goes into a: the count of unequal pixels, the sum of |t - s| or its square, or the
// sum of word times scene byte, with the sum of s in b and of s^2 in c for the Sum kinds.
template <int32_t K, bool Masked>
Sums plainSums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
{
    Sums out{0, 0, 0};
    for (int32_t y = 0; y < tpl.height; ++y) {
        const uint8_t *t = tpl.bytes + y * tpl.bytesStride;
        const uint16_t *tw = K >= kProduct ? tpl.words + y * tpl.stride : nullptr;
        const uint8_t *m = Masked ? tpl.mask + y * tpl.stride : nullptr;
        const uint8_t *s = scene + y * pitch;
        uint64_t a = 0, b = 0, c = 0;
        for (int32_t x = 0; x < tpl.width; ++x) {
            // Only the mask byte's low bit counts, so 0xFF is in and 0x02 is out.
            const uint32_t in = Masked ? (m[x] & 1u) : 1u;
            const uint32_t sv = s[x];
            if constexpr (K == kDiffer) {
                a += in & static_cast<uint32_t>(t[x] != sv);
            } else if constexpr (K == kAbsDiff || K == kSqDiff) {
                // Subtracts the smaller from the larger so the unsigned difference cannot wrap: t
                // = 10, s = 250 gives 240.
                const uint32_t d = t[x] > sv ? t[x] - sv : sv - t[x];
                a += in * (K == kAbsDiff ? d : d * d);
            } else {
                a += static_cast<uint32_t>(tw[x]) * sv; // words are 0 outside the mask
                if constexpr (K == kProductSum || K == kProductSumSq)
                    b += in * sv;
                if constexpr (K == kProductSq || K == kProductSumSq)
                    c += in * sv * sv;
            }
        }
        out.a += a;
        out.b += b;
        out.c += c;
    }
    return out;
}

template <int32_t K, bool Masked> struct Plain {
    static Sums sums(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
    {
        return plainSums<K, Masked>(tpl, scene, pitch);
    }
};

bool cpuHas(int32_t level) noexcept
{
    // Level 0 or below always runs; level 1 needs AVX2, any higher level needs AVX-512BW.
    return level <= 0 || (level == 1 ? cpuHasAvx2() : cpuHasAvx512bw());
}

} // namespace

Sums sumsPlain(const KernelTemplate &tpl, const uint8_t *scene, int64_t pitch) noexcept
{
    return dispatchSums<Plain>(tpl, scene, pitch);
}

int32_t bestKernelLevel() noexcept
{
    return cpuHas(2) ? 2 : cpuHas(1) ? 1 : 0;
}

Kernel kernelFor(int32_t level) noexcept
{
    // A level the processor lacks falls back to the next lower kernel it runs: level 2 on an
    // AVX2-only processor gets sumsAvx2.
    if (level >= 2 && cpuHas(2))
        return sumsAvx512;
    if (level >= 1 && cpuHas(1))
        return sumsAvx2;
    return sumsPlain;
}

} // namespace qx::fynd

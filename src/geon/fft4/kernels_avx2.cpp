// kernels_avx2.cpp - single-precision transform kernels for processors with
// AVX2 and FMA; compiled with those instructions enabled and chosen at run
// time only where the processor has them.
#include "fft_kernels.h"

const qx::fft::Kernels<float> &qx::fft::avx2Kernels4() noexcept
{
    static constexpr Kernels<float> kernels = makeKernels<float>();
    return kernels;
}

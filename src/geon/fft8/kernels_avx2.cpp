// kernels_avx2.cpp - double-precision transform kernels for processors with
// AVX2 and FMA; compiled with those instructions enabled and chosen at run
// time only where the processor has them.
#include "fft_kernels.h"

const qx::fft::Kernels<double> &qx::fft::avx2Kernels8() noexcept
{
    static constexpr Kernels<double> kernels = makeKernels<double>();
    return kernels;
}

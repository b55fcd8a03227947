// kernels_base.cpp - double-precision transform kernels for every x86-64
// processor (SSE2).
#include "fft_kernels.h"

const qx::fft::Kernels<double> &qx::fft::baseKernels8() noexcept
{
    static constexpr Kernels<double> kernels = makeKernels<double>();
    return kernels;
}

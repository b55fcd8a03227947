// kernels_base.cpp - single-precision transform kernels for every x86-64
// processor (SSE2).
#include "fft_kernels.h"

const qx::fft::Kernels<float> &qx::fft::baseKernels4() noexcept
{
    static constexpr Kernels<float> kernels = makeKernels<float>();
    return kernels;
}

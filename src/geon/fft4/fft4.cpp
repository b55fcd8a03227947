// fft4.cpp - the single-precision Fourier transform: forward, inverse,
// product and scaling of real (qxFft, ...) and complex (E2) data.
#include "fft_api.h"

#include <qx/geon.h>

using namespace qx::fft;

namespace {

const Engine<float> &engine() noexcept
{
    // Built once, on the first call, as a thread-safe static. The processor check runs a single
    // time, and the kernel set it picks, with the float twiddle tables, serves every later call.
    static const Engine<float> e{qx::cpuHasAvx2Fma() ? &avx2Kernels4() : &baseKernels4(),
                                 twiddles<float>()};
    return e;
}

} // namespace

extern "C" {

QX_API void qxFft(float *buffer, int32_t size) noexcept
{
    transform(engine(), buffer, size, Kind::RealForward, false);
}

QX_API void qxFftE2(float *buffer, int32_t size) noexcept
{
    transform(engine(), buffer, size, Kind::ComplexForward, false);
}

QX_API void qxUnfft(float *buffer, int32_t size, int32_t scale) noexcept
{
    // A nonzero scale multiplies the real spectrum before the inverse runs. Size 6 pads to 8, so
    // positions 0 and 1 take 1/8 and every other value takes 2/8.
    transform(engine(), buffer, size, Kind::RealInverse, scale != 0);
}

QX_API void qxUnfftE2(float *buffer, int32_t size, int32_t scale) noexcept
{
    transform(engine(), buffer, size, Kind::ComplexInverse, scale != 0);
}

QX_API void qxFftMul(float *buffer0, const float *buffer1, int32_t size) noexcept
{
    // The first two values of a real spectrum multiply as plain numbers. The pairs after them
    // multiply as complex numbers.
    multiply(buffer0, buffer1, size, false);
}

QX_API void qxFftMulE2(float *buffer0, const float *buffer1, int32_t size) noexcept
{
    multiply(buffer0, buffer1, size, true);
}

QX_API void qxFftScale(float *buffer, int32_t size) noexcept
{
    scale(buffer, size, false);
}

QX_API void qxFftScaleE2(float *buffer, int32_t size) noexcept
{
    scale(buffer, size, true);
}

} // extern "C"

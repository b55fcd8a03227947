// fft8.cpp - the double-precision Fourier transform: forward, inverse,
// product and scaling of real (E1) and complex (E3) data.
#include "fft_api.h"

#include <qx/geon.h>

using namespace qx::fft;

namespace {

const Engine<double> &engine() noexcept
{
    // Built once, on the first call, as a thread-safe static that pairs the kernels this processor
    // can run with the double twiddle tables.
    static const Engine<double> e{qx::cpuHasAvx2Fma() ? &avx2Kernels8() : &baseKernels8(),
                                  twiddles<double>()};
    return e;
}

} // namespace

extern "C" {

QX_API void qxFftE1(double *buffer, int32_t size) noexcept
{
    // A size that is not a power of two runs on a zero-padded pooled copy. A null buffer or a size
    // outside 1..8192 sets an error and writes nothing.
    transform(engine(), buffer, size, Kind::RealForward, false);
}

QX_API void qxFftE3(double *buffer, int32_t size) noexcept
{
    transform(engine(), buffer, size, Kind::ComplexForward, false);
}

QX_API void qxUnfftE1(double *buffer, int32_t size, int32_t scale) noexcept
{
    transform(engine(), buffer, size, Kind::RealInverse, scale != 0);
}

// With scale set, every value takes 1/n first. Size 5 pads to 8, so all 16 values take 1/8.
QX_API void qxUnfftE3(double *buffer, int32_t size, int32_t scale) noexcept
{
    transform(engine(), buffer, size, Kind::ComplexInverse, scale != 0);
}

QX_API void qxFftMulE1(double *buffer0, const double *buffer1, int32_t size) noexcept
{
    multiply(buffer0, buffer1, size, false);
}

QX_API void qxFftMulE3(double *buffer0, const double *buffer1, int32_t size) noexcept
{
    multiply(buffer0, buffer1, size, true);
}

QX_API void qxFftScaleE1(double *buffer, int32_t size) noexcept
{
    scale(buffer, size, false);
}

QX_API void qxFftScaleE3(double *buffer, int32_t size) noexcept
{
    scale(buffer, size, true);
}

} // extern "C"

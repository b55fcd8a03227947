// fft.h - the Fourier transform's kernel and twiddle tables, shared by the
// entry points and the kernels of every instruction set; never installed.
//
// Only types and constants live here: the kernel sources are compiled for
// different instruction sets and must not share any inline code with the
// rest of the library.
//
// Spectrum layout and method: a conjugate-pair split-radix decimation in
// frequency, in place.  A complex block of M numbers first takes the
// L-step (for k < M/4 with a, b, c, d the numbers at k + j M/4:
//   z(k) = a + c, z(k + M/4) = b + d,
//   z(k + M/2) = ((a - c) + i (b - d)) W(k), z(k + 3M/4) = ((a - c) - i (b - d)) W(-k),
// W(k) = exp(2 pi i k / M)), then transforms its first half and each of its
// two last quarters the same way, which leaves the spectrum in the
// recursive order of geon.h without a reordering pass.  A real block of M
// values takes the R-step on neighbouring pairs and then transforms its
// first half as real data and its second half as M/4 complex numbers.  The
// inverses run the transposed steps in reverse order.
#ifndef QX_GEON_FFT_H
#define QX_GEON_FFT_H

#include <cstdint>

namespace qx::fft {

constexpr int kMaxLog = 13;
constexpr int32_t kMaxSize = 1 << kMaxLog;

// Twiddle factors of every length M = 4 .. kMaxSize, M/4 of them per length,
// stored from index M/4 - 1: 4095 entries in all.  Each entry holds two T in
// each array: cc = (cos, cos) and sn = (-sin, sin) of 2 pi k / M, so that a
// complex x times W is x * cc + swap(x) * sn.
constexpr int kTwiddleEntries = kMaxSize / 2 - 1;

template <typename T> struct Twiddles {
    T cc[2 * kTwiddleEntries];
    T sn[2 * kTwiddleEntries];
};

// The kernels of one instruction set, by log2 of the length (1 .. 13).
template <typename T> struct Kernels {
    using Fn = void (*)(T *data, const T *cc, const T *sn);
    Fn complexForward[kMaxLog + 1];
    Fn complexInverse[kMaxLog + 1];
    Fn realForward[kMaxLog + 1];
    Fn realInverse[kMaxLog + 1];
};

// Defined once per precision and instruction set.
const Kernels<float> &baseKernels4() noexcept;
const Kernels<float> &avx2Kernels4() noexcept;
const Kernels<double> &baseKernels8() noexcept;
const Kernels<double> &avx2Kernels8() noexcept;

} // namespace qx::fft

#endif // QX_GEON_FFT_H

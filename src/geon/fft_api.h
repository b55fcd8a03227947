// fft_api.h - what the single- and double-precision entry points share:
// choosing the kernels, the twiddle tables, argument checks, padding to a
// power of two, scaling and the spectrum product; never installed.
#ifndef QX_GEON_FFT_API_H
#define QX_GEON_FFT_API_H

#include "fft.h"
#include "qx_cpu.h"
#include "qx_internal.h"

#include <qx/heapo.h>

#include <cmath>
#include <cstring>

namespace qx::fft {

// The tables of one precision, computed on first use (a thread-safe
// static) and read-only after that.  Computed in long double and rounded
// once.
template <typename T> const Twiddles<T> *twiddles() noexcept
{
    static const Twiddles<T> *const table = [] {
        static Twiddles<T> t;
        const long double twoPi = 6.283185307179586476925286766559L;
        for (int m = 4; m <= kMaxSize; m *= 2)
            for (int k = 0; k < m / 4; ++k) {
                int at = 2 * (m / 4 - 1 + k);
                long double a = twoPi * k / m;
                T c = static_cast<T>(std::cos(a)), s = static_cast<T>(std::sin(a));
                t.cc[at] = t.cc[at + 1] = c;
                t.sn[at] = -s;
                t.sn[at + 1] = s;
            }
        return &t;
    }();
    return table;
}

template <typename T> struct Engine {
    const Kernels<T> *kernels;
    const Twiddles<T> *table;
};

enum class Kind { ComplexForward, ComplexInverse, RealForward, RealInverse };

inline int log2Length(int32_t size) noexcept
{
    int lg = 1;
    while ((int32_t{1} << lg) < size)
        ++lg;
    return lg;
}

// The clear-then-check order of every entry point: null buffer first, then
// size.  Returns false when the call must stop.
inline bool checkArgs(const void *a, const void *b, int32_t size) noexcept
{
    clearError();
    if (!a || !b) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return false;
    }
    if (size < 1 || size > kMaxSize) {
        qxeSetLastError(QX_ERR_BAD_SIZE);
        return false;
    }
    return true;
}

// Scaling of a spectrum of transform length n held in count values: 1/n on
// every value of a complex spectrum; 1/n on positions 0 and 1 and 2/n on
// the rest of a real one.
template <typename T> void scaleValues(T *data, int64_t count, int lg, bool complex) noexcept
{
    const T one = T(1) / static_cast<T>(int64_t{1} << lg);
    const T rest = complex ? one : 2 * one;
    for (int64_t i = 0; i < count; ++i)
        data[i] *= i < 2 ? one : rest;
}

template <typename T> void runKernel(const Engine<T> &e, Kind kind, T *data, int lg) noexcept
{
    const Kernels<T> &k = *e.kernels;
    typename Kernels<T>::Fn fn = kind == Kind::ComplexForward   ? k.complexForward[lg]
                                 : kind == Kind::ComplexInverse ? k.complexInverse[lg]
                                 : kind == Kind::RealForward    ? k.realForward[lg]
                                                                : k.realInverse[lg];
    fn(data, e.table->cc, e.table->sn);
}

// Forward or inverse transform of size elements, with optional scaling
// before the inverse.  Sizes that are not a power of two run on a
// zero-padded copy from the memory pool.
template <typename T>
void transform(const Engine<T> &e, T *buffer, int32_t size, Kind kind, bool scale) noexcept
{
    if (!checkArgs(buffer, buffer, size))
        return;
    const bool complex = kind == Kind::ComplexForward || kind == Kind::ComplexInverse;
    const int lg = log2Length(size);
    const int64_t per = complex ? 2 : 1;
    const int64_t have = size * per, need = (int64_t{1} << lg) * per;
    T *data = buffer;
    if (have != need) {
        data = static_cast<T *>(qxAlloc(need * static_cast<int64_t>(sizeof(T))));
        if (!data) {
            qxeSetLastError(QX_ERR_NO_MEMORY);
            return;
        }
        std::memcpy(data, buffer, static_cast<size_t>(have) * sizeof(T));
        std::memset(data + have, 0, static_cast<size_t>(need - have) * sizeof(T));
    }
    if (scale)
        scaleValues(data, need, lg, complex);
    runKernel(e, kind, data, lg);
    if (data != buffer) {
        std::memcpy(buffer, data, static_cast<size_t>(have) * sizeof(T));
        qxFree(data);
    }
}

// Scaling on its own.  It is element by element, so the padded values
// (zero) need no copy.
template <typename T> void scale(T *buffer, int32_t size, bool complex) noexcept
{
    if (!checkArgs(buffer, buffer, size))
        return;
    scaleValues(buffer, complex ? 2 * int64_t{size} : size, log2Length(size), complex);
}

// Element-wise product of two spectra.  For a real spectrum of odd size the
// last value's partner lies in the padding, where both spectra are zero, so
// it is multiplied as a real number.
template <typename T> void multiply(T *a, const T *b, int32_t size, bool complex) noexcept
{
    if (!checkArgs(a, b, size))
        return;
    int64_t count = complex ? 2 * int64_t{size} : size, i = 0;
    if (!complex)
        for (; i < 2 && i < count; ++i)
            a[i] *= b[i];
    for (; i + 1 < count; i += 2) {
        T re = a[i] * b[i] - a[i + 1] * b[i + 1];
        T im = a[i] * b[i + 1] + a[i + 1] * b[i];
        a[i] = re;
        a[i + 1] = im;
    }
    if (i < count)
        a[i] *= b[i];
}

} // namespace qx::fft

#endif // QX_GEON_FFT_API_H

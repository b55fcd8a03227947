// fft_reference.h - the spectrum layouts built from their recursive
// definitions, and a long double transform in natural order, to check the
// library's transforms against.
#ifndef QX_TEST_FFT_REFERENCE_H
#define QX_TEST_FFT_REFERENCE_H

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace fftref {

using Cx = std::complex<long double>;

// The order s(N): position j of a complex spectrum holds Z(s(j)).
inline std::vector<int> order(int n)
{
    if (n == 1)
        return {0};
    if (n == 2)
        return {0, 1};
    std::vector<int> half = order(n / 2), quarter = order(n / 4), s;
    for (int v : half)
        s.push_back(2 * v);
    for (int v : quarter)
        s.push_back((4 * v + 1) % n);
    for (int v : quarter)
        s.push_back(((4 * v - 1) % n + n) % n);
    return s;
}

// The real layout L(N): slot j names the frequency and whether it is the
// real (false) or imaginary (true) part.
struct Slot {
    int freq;
    bool imag;
};

inline std::vector<Slot> realLayout(int n)
{
    if (n == 2)
        return {{0, false}, {1, false}};
    std::vector<Slot> l = realLayout(n / 2);
    for (Slot &s : l)
        s.freq *= 2;
    for (int v : order(n / 4)) {
        int f = (1 + 4 * v) % n;
        l.push_back({f, false});
        l.push_back({f, true});
    }
    return l;
}

// Z(k) = sum z(n) exp(+2 pi i n k / N) in natural order, radix 2.
inline std::vector<Cx> dft(const std::vector<Cx> &z)
{
    size_t n = z.size();
    if (n == 1)
        return z;
    std::vector<Cx> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i) {
        even[i] = z[2 * i];
        odd[i] = z[2 * i + 1];
    }
    std::vector<Cx> e = dft(even), o = dft(odd), out(n);
    const long double twoPi = 6.283185307179586476925286766559L;
    for (size_t k = 0; k < n / 2; ++k) {
        Cx w = std::polar(1.0L, twoPi * static_cast<long double>(k) / static_cast<long double>(n));
        out[k] = e[k] + w * o[k];
        out[k + n / 2] = e[k] - w * o[k];
    }
    return out;
}

// The expected complex spectrum buffer (re, im pairs) of interleaved input.
template <typename T> std::vector<long double> complexSpectrum(const std::vector<T> &buf)
{
    int n = static_cast<int>(buf.size() / 2);
    std::vector<Cx> z(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        z[static_cast<size_t>(i)] =
            Cx(buf[2 * static_cast<size_t>(i)], buf[2 * static_cast<size_t>(i) + 1]);
    std::vector<Cx> spec = dft(z);
    std::vector<int> s = order(n);
    std::vector<long double> out;
    for (int j = 0; j < n; ++j) {
        out.push_back(spec[static_cast<size_t>(s[static_cast<size_t>(j)])].real());
        out.push_back(spec[static_cast<size_t>(s[static_cast<size_t>(j)])].imag());
    }
    return out;
}

// The expected real spectrum buffer: the spectrum of u (even samples first)
// in the layout L(N).
template <typename T> std::vector<long double> realSpectrum(const std::vector<T> &x)
{
    size_t n = x.size();
    std::vector<Cx> u(n);
    for (size_t i = 0; i < n / 2; ++i) {
        u[i] = x[2 * i];
        u[n / 2 + i] = x[2 * i + 1];
    }
    std::vector<Cx> spec = dft(u);
    std::vector<long double> out;
    for (Slot s : realLayout(static_cast<int>(n))) {
        Cx v = spec[static_cast<size_t>(s.freq)];
        out.push_back(s.imag ? v.imag() : v.real());
    }
    return out;
}

template <typename T> std::vector<T> randomValues(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<T> v(n);
    for (T &x : v)
        x = static_cast<T>(dist(gen));
    return v;
}

// Largest difference relative to the largest reference magnitude.
template <typename A, typename B>
double relativeError(const std::vector<A> &got, const std::vector<B> &want)
{
    long double worst = 0, scale = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        worst = std::max(
            worst, std::fabs(static_cast<long double>(got[i]) - static_cast<long double>(want[i])));
        scale = std::max(scale, std::fabs(static_cast<long double>(want[i])));
    }
    return static_cast<double>(scale > 0 ? worst / scale : worst);
}

} // namespace fftref

#endif

// fft_simd.h - vectors of interleaved complex numbers for the transform
// kernels; never installed.
//
// Included only by the kernel sources, each compiled for one instruction
// set (SSE2, the x86-64 baseline, or AVX2 with FMA).  Everything here has
// internal linkage so the two builds of the kernels never share a symbol.
//
// A traits struct S describes V complex numbers of type T held in one
// register R as (re, im, re, im, ...):
//   load, store        unaligned V complex numbers
//   add, sub, mul      lane by lane
//   fma(a, b, c)       a * b + c;   fnma(a, b, c)  c - a * b
//   swap               (re, im) -> (im, re) in every complex number
//   pair(x, y)         the lanes (x, y, x, y, ...)
//   split(P, Q, L, H)  pairs P = (p0, p1), Q = (q0, q1) per complex slot
//                      into L = (p0, q0) and H = (p1, q1)
//   join(X, Y, P, Q)   the inverse of split
#ifndef QX_GEON_FFT_SIMD_H
#define QX_GEON_FFT_SIMD_H

#include <immintrin.h>

namespace {

// One complex double in an SSE register.
struct D1 {
    using T = double;
    using R = __m128d;
    static constexpr int V = 1;
    static R load(const T *p) { return _mm_loadu_pd(p); }
    static void store(T *p, R a) { _mm_storeu_pd(p, a); }
    static R add(R a, R b) { return _mm_add_pd(a, b); }
    static R sub(R a, R b) { return _mm_sub_pd(a, b); }
    static R mul(R a, R b) { return _mm_mul_pd(a, b); }
#if defined(__FMA__)
    static R fma(R a, R b, R c)
    {
        return _mm_fmadd_pd(a, b, c);
    }
    static R fnma(R a, R b, R c)
    {
        return _mm_fnmadd_pd(a, b, c);
    }
#else
    static R fma(R a, R b, R c)
    {
        return _mm_add_pd(_mm_mul_pd(a, b), c);
    }
    static R fnma(R a, R b, R c)
    {
        return _mm_sub_pd(c, _mm_mul_pd(a, b));
    }
#endif
    static R swap(R a)
    {
        return _mm_shuffle_pd(a, a, 1);
    }
    static R pair(T x, T y)
    {
        return _mm_set_pd(y, x);
    }
    static void split(R p, R q, R &l, R &h)
    {
        l = _mm_unpacklo_pd(p, q);
        h = _mm_unpackhi_pd(p, q);
    }
    static void join(R x, R y, R &p, R &q)
    {
        split(x, y, p, q);
    }
};

// Two complex floats in an SSE register.
struct F2 {
    using T = float;
    using R = __m128;
    static constexpr int V = 2;
    static R load(const T *p) { return _mm_loadu_ps(p); }
    static void store(T *p, R a) { _mm_storeu_ps(p, a); }
    static R add(R a, R b) { return _mm_add_ps(a, b); }
    static R sub(R a, R b) { return _mm_sub_ps(a, b); }
    static R mul(R a, R b) { return _mm_mul_ps(a, b); }
#if defined(__FMA__)
    static R fma(R a, R b, R c)
    {
        return _mm_fmadd_ps(a, b, c);
    }
    static R fnma(R a, R b, R c)
    {
        return _mm_fnmadd_ps(a, b, c);
    }
#else
    static R fma(R a, R b, R c)
    {
        return _mm_add_ps(_mm_mul_ps(a, b), c);
    }
    static R fnma(R a, R b, R c)
    {
        return _mm_sub_ps(c, _mm_mul_ps(a, b));
    }
#endif
    static R swap(R a)
    {
        return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
    }
    static R pair(T x, T y)
    {
        return _mm_set_ps(y, x, y, x);
    }
    static void split(R p, R q, R &l, R &h)
    {
        R lo = _mm_unpacklo_ps(p, q), hi = _mm_unpackhi_ps(p, q);
        l = _mm_movelh_ps(lo, hi);
        h = _mm_movehl_ps(hi, lo);
    }
    static void join(R x, R y, R &p, R &q)
    {
        R lo = _mm_unpacklo_ps(x, y), hi = _mm_unpackhi_ps(x, y);
        p = _mm_movelh_ps(lo, hi);
        q = _mm_movehl_ps(hi, lo);
    }
};

// One complex float in the low half of an SSE register.
struct F1 : F2 {
    static constexpr int V = 1;
    static R load(const T *p)
    {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(p));
    }
    static void store(T *p, R a) { _mm_storel_pi(reinterpret_cast<__m64 *>(p), a); }
    static void split(R p, R q, R &l, R &h)
    {
        l = _mm_unpacklo_ps(p, q);
        h = _mm_movehl_ps(l, l);
    }
    static void join(R x, R y, R &p, R &q) { split(x, y, p, q); }
};

#if defined(__AVX2__) && defined(__FMA__)
constexpr bool kWide = true;

// Two complex doubles in an AVX register.
struct D2 {
    using T = double;
    using R = __m256d;
    static constexpr int V = 2;
    static R load(const T *p) { return _mm256_loadu_pd(p); }
    static void store(T *p, R a) { _mm256_storeu_pd(p, a); }
    static R add(R a, R b) { return _mm256_add_pd(a, b); }
    static R sub(R a, R b) { return _mm256_sub_pd(a, b); }
    static R mul(R a, R b) { return _mm256_mul_pd(a, b); }
    static R fma(R a, R b, R c) { return _mm256_fmadd_pd(a, b, c); }
    static R fnma(R a, R b, R c) { return _mm256_fnmadd_pd(a, b, c); }
    static R swap(R a) { return _mm256_permute_pd(a, 0x5); }
    static R pair(T x, T y) { return _mm256_set_pd(y, x, y, x); }
    static void split(R p, R q, R &l, R &h)
    {
        l = _mm256_unpacklo_pd(p, q);
        h = _mm256_unpackhi_pd(p, q);
    }
    static void join(R x, R y, R &p, R &q) { split(x, y, p, q); }
};

// Four complex floats in an AVX register.
struct F4 {
    using T = float;
    using R = __m256;
    static constexpr int V = 4;
    static R load(const T *p) { return _mm256_loadu_ps(p); }
    static void store(T *p, R a) { _mm256_storeu_ps(p, a); }
    static R add(R a, R b) { return _mm256_add_ps(a, b); }
    static R sub(R a, R b) { return _mm256_sub_ps(a, b); }
    static R mul(R a, R b) { return _mm256_mul_ps(a, b); }
    static R fma(R a, R b, R c) { return _mm256_fmadd_ps(a, b, c); }
    static R fnma(R a, R b, R c) { return _mm256_fnmadd_ps(a, b, c); }
    static R swap(R a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static R pair(T x, T y) { return _mm256_set_ps(y, x, y, x, y, x, y, x); }
    static void split(R p, R q, R &l, R &h)
    {
        R lo = _mm256_unpacklo_ps(p, q), hi = _mm256_unpackhi_ps(p, q);
        l = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(1, 0, 1, 0));
        h = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 2, 3, 2));
    }
    static void join(R x, R y, R &p, R &q) { split(x, y, p, q); }
};
#else
constexpr bool kWide = false;
#endif

// The traits for V complex numbers of type T, and the widest V there is.
template <typename T, int V> struct SimdFor;
template <> struct SimdFor<double, 1> {
    using type = D1;
};
template <> struct SimdFor<float, 1> {
    using type = F1;
};
template <> struct SimdFor<float, 2> {
    using type = F2;
};
#if defined(__AVX2__) && defined(__FMA__)
template <> struct SimdFor<double, 2> {
    using type = D2;
};
template <> struct SimdFor<float, 4> {
    using type = F4;
};
#endif

template <typename T> constexpr int maxLanes()
{
    if constexpr (sizeof(T) == 8)
        return kWide ? 2 : 1;
    else
        return kWide ? 4 : 2;
}

// Lanes for a loop of q complex numbers: the widest vector that fits.
template <typename T> constexpr int lanesFor(int q)
{
    int v = maxLanes<T>();
    while (v > q)
        v /= 2;
    return v;
}

} // namespace

#endif // QX_GEON_FFT_SIMD_H

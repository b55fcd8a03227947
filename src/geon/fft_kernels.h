// fft_kernels.h - the transform kernels, one fully resolved function per
// length 2 .. 8192, built on the vectors of fft_simd.h; never installed.
//
// Included by one source per precision and instruction set, which calls
// makeKernels<T>().  Everything has internal linkage.
#ifndef QX_GEON_FFT_KERNELS_H
#define QX_GEON_FFT_KERNELS_H

#include "fft.h"
#include "fft_simd.h"

namespace {

using qx::fft::Kernels;

// Offset of the twiddle entries of length m (in T values).
constexpr int twiddleAt(int m)
{
    return 2 * (m / 4 - 1);
}

// (x, y) times W, and times the conjugate of W, with cc = (cos, cos) and
// sn = (-sin, sin).
template <class S> inline typename S::R mulW(typename S::R x, typename S::R cc, typename S::R sn)
{
    return S::fma(S::swap(x), sn, S::mul(x, cc));
}

template <class S> inline typename S::R mulWc(typename S::R x, typename S::R cc, typename S::R sn)
{
    return S::fnma(S::swap(x), sn, S::mul(x, cc));
}

// The L-step of a complex block of m numbers, m >= 8.
template <typename T, int M> inline void lstepForward(T *z, const T *cc, const T *sn)
{
    constexpr int q = M / 4;
    using S = typename SimdFor<T, lanesFor<T>(q)>::type;
    using R = typename S::R;
    const R sign = S::pair(-1, 1); // i x = swap(x) * (-1, 1)
    cc += twiddleAt(M);
    sn += twiddleAt(M);
    for (int k = 0; k < q; k += S::V) {
        T *pa = z + 2 * k, *pb = pa + 2 * q, *pc = pb + 2 * q, *pd = pc + 2 * q;
        R a = S::load(pa), b = S::load(pb), c = S::load(pc), d = S::load(pd);
        S::store(pa, S::add(a, c));
        S::store(pb, S::add(b, d));
        R alpha = S::sub(a, c), beta = S::swap(S::sub(b, d));
        R w = S::load(cc + 2 * k), s = S::load(sn + 2 * k);
        S::store(pc, mulW<S>(S::fma(beta, sign, alpha), w, s));
        S::store(pd, mulWc<S>(S::fnma(beta, sign, alpha), w, s));
    }
}

// The transposed L-step: the sub-blocks are already inverted.
template <typename T, int M> inline void lstepInverse(T *z, const T *cc, const T *sn)
{
    constexpr int q = M / 4;
    using S = typename SimdFor<T, lanesFor<T>(q)>::type;
    using R = typename S::R;
    const R sign = S::pair(-1, 1);
    cc += twiddleAt(M);
    sn += twiddleAt(M);
    for (int k = 0; k < q; k += S::V) {
        T *pa = z + 2 * k, *pb = pa + 2 * q, *pc = pb + 2 * q, *pd = pc + 2 * q;
        R w = S::load(cc + 2 * k), s = S::load(sn + 2 * k);
        R p = mulWc<S>(S::load(pc), w, s), r = mulW<S>(S::load(pd), w, s);
        R e0 = S::load(pa), e1 = S::load(pb);
        R sum = S::add(p, r), diff = S::swap(S::sub(p, r));
        S::store(pa, S::add(e0, sum));
        S::store(pc, S::sub(e0, sum));
        S::store(pb, S::fnma(diff, sign, e1));
        S::store(pd, S::fma(diff, sign, e1));
    }
}

// Length 2: (a, b) -> (a + b, a - b), its own inverse.
template <typename T> inline void butterfly2(T *z)
{
    using S = typename SimdFor<T, 1>::type;
    typename S::R a = S::load(z), b = S::load(z + 2);
    S::store(z, S::add(a, b));
    S::store(z + 2, S::sub(a, b));
}

// Length 4 complete: the L-step with W(0) = 1, then length 2 on the half.
template <typename T> inline void forward4(T *z)
{
    using S = typename SimdFor<T, 1>::type;
    using R = typename S::R;
    R a = S::load(z), b = S::load(z + 2), c = S::load(z + 4), d = S::load(z + 6);
    R s0 = S::add(a, c), s1 = S::add(b, d);
    R alpha = S::sub(a, c), beta = S::swap(S::sub(b, d)), sign = S::pair(-1, 1);
    S::store(z, S::add(s0, s1));
    S::store(z + 2, S::sub(s0, s1));
    S::store(z + 4, S::fma(beta, sign, alpha));
    S::store(z + 6, S::fnma(beta, sign, alpha));
}

template <typename T> inline void inverse4(T *z)
{
    using S = typename SimdFor<T, 1>::type;
    using R = typename S::R;
    R y0 = S::load(z), y1 = S::load(z + 2), p = S::load(z + 4), r = S::load(z + 6);
    R e0 = S::add(y0, y1), e1 = S::sub(y0, y1);
    R sum = S::add(p, r), diff = S::swap(S::sub(p, r)), sign = S::pair(-1, 1);
    S::store(z, S::add(e0, sum));
    S::store(z + 4, S::sub(e0, sum));
    S::store(z + 2, S::fnma(diff, sign, e1));
    S::store(z + 6, S::fma(diff, sign, e1));
}

// Whole blocks of 4 and 8 complex numbers held in AVX registers, for the
// AVX build; elsewhere the generic steps above run.
template <typename T> struct Blocks {
    static constexpr bool has = false;
    static void forward4(T *) {}
    static void forward8(T *) {}
    static void inverse4(T *) {}
    static void inverse8(T *) {}
};

#if defined(__AVX2__) && defined(__FMA__)
template <> struct Blocks<float> {
    static constexpr bool has = true;
    using R = __m256;

    // Lanes listed in memory order (the reverse of _mm256_set_ps).
    static R lanes(float a, float b, float c, float d, float e, float f, float g, float h)
    {
        return _mm256_setr_ps(a, b, c, d, e, f, g, h);
    }
    static R dupLow(R x) { return _mm256_permute2f128_ps(x, x, 0x00); }
    static R dupHigh(R x) { return _mm256_permute2f128_ps(x, x, 0x11); }
    // In each half: the first and the second complex number twice.
    static R firstTwice(R x) { return _mm256_permute_ps(x, _MM_SHUFFLE(1, 0, 1, 0)); }
    static R secondTwice(R x) { return _mm256_permute_ps(x, _MM_SHUFFLE(3, 2, 3, 2)); }

    // Length 4 on (y0, y1, y2, y3): (s0, s1 | t0, t1) = (y0 + y2, y1 + y3 |
    // y0 - y2, y1 - y3), then (s0 + s1, s0 - s1 | t0 + i t1, t0 - i t1).
    static R four(R y)
    {
        R st = _mm256_fmadd_ps(dupHigh(y), lanes(1, 1, 1, 1, -1, -1, -1, -1), dupLow(y));
        R f = _mm256_permutevar_ps(st, _mm256_setr_epi32(2, 3, 2, 3, 3, 2, 3, 2));
        return _mm256_fmadd_ps(f, lanes(1, 1, -1, -1, -1, 1, 1, -1), firstTwice(st));
    }

    // Length 2 on each half: (c0 + c1, c0 - c1 | d0 + d1, d0 - d1).
    static R pairs(R c)
    {
        return _mm256_fmadd_ps(secondTwice(c), lanes(1, 1, -1, -1, 1, 1, -1, -1), firstTwice(c));
    }

    static void forward4(float *z) { _mm256_storeu_ps(z, four(_mm256_loadu_ps(z))); }

    // The L-step of length 8 with both k at once: (a + c, b + d) is the
    // first half; (alpha + i beta | alpha - i beta) times (W(0), W(1) |
    // conj W(0), conj W(1)) the two quarters.
    static void forward8(float *z)
    {
        const float r = 0.70710678118654752440f;
        R a = _mm256_loadu_ps(z), b = _mm256_loadu_ps(z + 8);
        R d = _mm256_sub_ps(a, b);
        R pq = _mm256_fmadd_ps(_mm256_permute_ps(dupHigh(d), _MM_SHUFFLE(2, 3, 0, 1)),
                               lanes(-1, 1, -1, 1, 1, -1, 1, -1), dupLow(d));
        R w = _mm256_fmadd_ps(_mm256_permute_ps(pq, _MM_SHUFFLE(2, 3, 0, 1)),
                              lanes(-0.0f, 0, -r, r, 0, -0.0f, r, -r),
                              _mm256_mul_ps(pq, lanes(1, 1, r, r, 1, 1, r, r)));
        _mm256_storeu_ps(z, four(_mm256_add_ps(a, b)));
        _mm256_storeu_ps(z + 8, pairs(w));
    }

    // Inverse of length 4 on (Y0, Y1 | P, Q): first (Y0 + Y1, Y0 - Y1 |
    // P + Q, i (P - Q)), then the two halves added and subtracted.
    static R fourInverse(R y)
    {
        R e = _mm256_permutevar_ps(y, _mm256_setr_epi32(0, 1, 0, 1, 0, 1, 1, 0));
        R f = _mm256_permutevar_ps(y, _mm256_setr_epi32(2, 3, 2, 3, 2, 3, 3, 2));
        R u = _mm256_fmadd_ps(f, lanes(1, 1, -1, -1, 1, 1, 1, -1),
                              _mm256_mul_ps(e, lanes(1, 1, 1, 1, 1, 1, -1, 1)));
        return _mm256_fmadd_ps(dupHigh(u), lanes(1, 1, -1, -1, -1, -1, 1, 1), dupLow(u));
    }

    static void inverse4(float *z) { _mm256_storeu_ps(z, fourInverse(_mm256_loadu_ps(z))); }

    // Inverse of length 8: the half and the two quarters first, then the
    // transposed L-step with P = g conj W(k), Q = h W(k).
    static void inverse8(float *z)
    {
        const float r = 0.70710678118654752440f;
        R e = fourInverse(_mm256_loadu_ps(z));
        R gh = pairs(_mm256_loadu_ps(z + 8));
        R pq = _mm256_fmadd_ps(_mm256_permute_ps(gh, _MM_SHUFFLE(2, 3, 0, 1)),
                               lanes(0, -0.0f, r, -r, -0.0f, 0, -r, r),
                               _mm256_mul_ps(gh, lanes(1, 1, r, r, 1, 1, r, r)));
        // (S | -D) with S = P + Q, D = P - Q; then v = (S | -i D).
        R sd = _mm256_fmadd_ps(_mm256_permute2f128_ps(pq, pq, 0x01),
                               lanes(1, 1, 1, 1, -1, -1, -1, -1), pq);
        R v = _mm256_mul_ps(_mm256_permutevar_ps(sd, _mm256_setr_epi32(0, 1, 2, 3, 1, 0, 3, 2)),
                            lanes(1, 1, 1, 1, -1, 1, -1, 1));
        _mm256_storeu_ps(z, _mm256_add_ps(e, v));
        _mm256_storeu_ps(z + 8, _mm256_sub_ps(e, v));
    }
};

// The same blocks for doubles, two complex numbers per AVX register.
template <> struct Blocks<double> {
    static constexpr bool has = true;
    using R = __m256d;

    static R lanes(double a, double b, double c, double d) { return _mm256_setr_pd(a, b, c, d); }
    static R dupLow(R x) { return _mm256_permute2f128_pd(x, x, 0x00); }
    static R dupHigh(R x) { return _mm256_permute2f128_pd(x, x, 0x11); }
    static R swap(R x) { return _mm256_permute_pd(x, 0x5); }
    static R load(const double *p) { return _mm256_loadu_pd(p); }
    static void store(double *p, R x) { _mm256_storeu_pd(p, x); }

    // Length 2 on (c0, c1): (c0 + c1, c0 - c1).
    static R pair(R c) { return _mm256_fmadd_pd(dupHigh(c), lanes(1, 1, -1, -1), dupLow(c)); }

    // Length 4 on (y0, y1), (y2, y3).
    static void four(R a, R b, R &lo, R &hi)
    {
        R s = _mm256_add_pd(a, b), t = _mm256_sub_pd(a, b);
        lo = pair(s);
        hi = _mm256_fmadd_pd(swap(dupHigh(t)), lanes(-1, 1, 1, -1), dupLow(t));
    }

    // Inverse of length 4 on (Y0, Y1), (P, Q).
    static void fourInverse(R a, R b, R &lo, R &hi)
    {
        R e = pair(a);
        R sd = _mm256_fmadd_pd(_mm256_permute2f128_pd(b, b, 0x01), lanes(1, 1, -1, -1), b);
        R v = _mm256_mul_pd(_mm256_permute_pd(sd, 0x6), lanes(1, 1, -1, 1)); // (S | -i D)
        lo = _mm256_add_pd(e, v);
        hi = _mm256_sub_pd(e, v);
    }

    static void forward4(double *z)
    {
        R lo, hi;
        four(load(z), load(z + 4), lo, hi);
        store(z, lo);
        store(z + 4, hi);
    }

    static void inverse4(double *z)
    {
        R lo, hi;
        fourInverse(load(z), load(z + 4), lo, hi);
        store(z, lo);
        store(z + 4, hi);
    }

    static void forward8(double *z)
    {
        const double r = 0.70710678118654752440;
        const R sign = lanes(-1, 1, -1, 1), w = lanes(1, 1, r, r), s = lanes(-0.0, 0, -r, r);
        R a = load(z), b = load(z + 4), c = load(z + 8), d = load(z + 12);
        R alpha = _mm256_sub_pd(a, c), beta = swap(_mm256_sub_pd(b, d));
        R p = _mm256_fmadd_pd(beta, sign, alpha), q = _mm256_fnmadd_pd(beta, sign, alpha);
        p = _mm256_fmadd_pd(swap(p), s, _mm256_mul_pd(p, w));
        q = _mm256_fnmadd_pd(swap(q), s, _mm256_mul_pd(q, w));
        R lo, hi;
        four(_mm256_add_pd(a, c), _mm256_add_pd(b, d), lo, hi);
        store(z, lo);
        store(z + 4, hi);
        store(z + 8, pair(p));
        store(z + 12, pair(q));
    }

    static void inverse8(double *z)
    {
        const double r = 0.70710678118654752440;
        const R sign = lanes(-1, 1, -1, 1), w = lanes(1, 1, r, r), s = lanes(-0.0, 0, -r, r);
        R e0, e1;
        fourInverse(load(z), load(z + 4), e0, e1);
        R g = pair(load(z + 8)), h = pair(load(z + 12));
        R p = _mm256_fnmadd_pd(swap(g), s, _mm256_mul_pd(g, w));
        R q = _mm256_fmadd_pd(swap(h), s, _mm256_mul_pd(h, w));
        R sum = _mm256_add_pd(p, q), diff = swap(_mm256_sub_pd(p, q));
        store(z, _mm256_add_pd(e0, sum));
        store(z + 8, _mm256_sub_pd(e0, sum));
        store(z + 4, _mm256_fnmadd_pd(diff, sign, e1));
        store(z + 12, _mm256_fmadd_pd(diff, sign, e1));
    }
};
#endif

template <typename T, int M> void complexForward(T *z, const T *cc, const T *sn)
{
    if constexpr (M == 2)
        butterfly2(z);
    else if constexpr (M == 4 && Blocks<T>::has)
        Blocks<T>::forward4(z);
    else if constexpr (M == 8 && Blocks<T>::has)
        Blocks<T>::forward8(z);
    else if constexpr (M == 4)
        forward4(z);
    else if constexpr (M >= 8) {
        lstepForward<T, M>(z, cc, sn);
        complexForward<T, M / 2>(z, cc, sn);
        complexForward<T, M / 4>(z + M, cc, sn);
        complexForward<T, M / 4>(z + M + M / 2, cc, sn);
    }
}

template <typename T, int M> void complexInverse(T *z, const T *cc, const T *sn)
{
    if constexpr (M == 2)
        butterfly2(z);
    else if constexpr (M == 4 && Blocks<T>::has)
        Blocks<T>::inverse4(z);
    else if constexpr (M == 8 && Blocks<T>::has)
        Blocks<T>::inverse8(z);
    else if constexpr (M == 4)
        inverse4(z);
    else if constexpr (M >= 8) {
        complexInverse<T, M / 2>(z, cc, sn);
        complexInverse<T, M / 4>(z + M, cc, sn);
        complexInverse<T, M / 4>(z + M + M / 2, cc, sn);
        lstepInverse<T, M>(z, cc, sn);
    }
}

// The R-step of a real block of m values, m >= 4: with pair k = (p0, p1)
// at 2k and pair k + m/4 = (q0, q1) at m/2 + 2k, pair k becomes
// (p0 + p1, q0 + q1) and pair k + m/4 the complex ((p0 - p1) + i (q0 - q1)) W(k).
template <typename T, int M> inline void rstepForward(T *x, const T *cc, const T *sn)
{
    constexpr int q = M / 4;
    using S = typename SimdFor<T, lanesFor<T>(q)>::type;
    using R = typename S::R;
    cc += twiddleAt(M);
    sn += twiddleAt(M);
    for (int k = 0; k < q; k += S::V) {
        T *pp = x + 2 * k, *pq = x + M / 2 + 2 * k;
        R lo, hi;
        S::split(S::load(pp), S::load(pq), lo, hi);
        S::store(pp, S::add(lo, hi));
        S::store(pq, mulW<S>(S::sub(lo, hi), S::load(cc + 2 * k), S::load(sn + 2 * k)));
    }
}

template <typename T, int M> inline void rstepInverse(T *x, const T *cc, const T *sn)
{
    constexpr int q = M / 4;
    using S = typename SimdFor<T, lanesFor<T>(q)>::type;
    using R = typename S::R;
    cc += twiddleAt(M);
    sn += twiddleAt(M);
    for (int k = 0; k < q; k += S::V) {
        T *pp = x + 2 * k, *pq = x + M / 2 + 2 * k;
        R e = S::load(pp), p = mulWc<S>(S::load(pq), S::load(cc + 2 * k), S::load(sn + 2 * k));
        R outP, outQ;
        S::join(S::add(e, p), S::sub(e, p), outP, outQ);
        S::store(pp, outP);
        S::store(pq, outQ);
    }
}

template <typename T> inline void realButterfly2(T *x)
{
    T a = x[0], b = x[1];
    x[0] = a + b;
    x[1] = a - b;
}

template <typename T, int M> void realForward(T *x, const T *cc, const T *sn)
{
    if constexpr (M == 2)
        realButterfly2(x);
    else {
        rstepForward<T, M>(x, cc, sn);
        realForward<T, M / 2>(x, cc, sn);
        if constexpr (M / 4 >= 2)
            complexForward<T, M / 4>(x + M / 2, cc, sn);
    }
}

template <typename T, int M> void realInverse(T *x, const T *cc, const T *sn)
{
    if constexpr (M == 2)
        realButterfly2(x);
    else {
        realInverse<T, M / 2>(x, cc, sn);
        if constexpr (M / 4 >= 2)
            complexInverse<T, M / 4>(x + M / 2, cc, sn);
        rstepInverse<T, M>(x, cc, sn);
    }
}

// The table's entry points.  The AVX build leaves the upper halves of the
// vector registers clear on return, so that the caller's SSE code does not
// pay for a state transition.
template <typename T, void (*Run)(T *, const T *, const T *)>
void entry(T *data, const T *cc, const T *sn)
{
    Run(data, cc, sn);
#if defined(__AVX__)
    _mm256_zeroupper();
#endif
}

template <typename T, int Lg> constexpr void fillKernels(Kernels<T> &k)
{
    if constexpr (Lg >= 1) {
        constexpr int m = 1 << Lg;
        k.complexForward[Lg] = &entry<T, &complexForward<T, m>>;
        k.complexInverse[Lg] = &entry<T, &complexInverse<T, m>>;
        k.realForward[Lg] = &entry<T, &realForward<T, m>>;
        k.realInverse[Lg] = &entry<T, &realInverse<T, m>>;
        fillKernels<T, Lg - 1>(k);
    }
}

template <typename T> constexpr Kernels<T> makeKernels()
{
    Kernels<T> k{};
    fillKernels<T, qx::fft::kMaxLog>(k);
    return k;
}

} // namespace

#endif // QX_GEON_FFT_KERNELS_H

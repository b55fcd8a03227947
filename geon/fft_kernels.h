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

template <typename T, int M> void complexForward(T *z, const T *cc, const T *sn)
{
    if constexpr (M == 2)
        butterfly2(z);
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

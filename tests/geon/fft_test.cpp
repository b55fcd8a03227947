// The Fourier transform: layout, accuracy of both kernel builds against a
// long double reference, round trips, padding, scaling, product, errors.
#include "fft_reference.h"

#include "fft_api.h"

#include <qx/envo.h>
#include <qx/geon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fftref;

namespace {

// Bounds on the error of a forward transform relative to the largest
// spectrum value, per precision.
template <typename T> double forwardBound();
// The bounds are relative to the largest reference magnitude, because relativeError divides by it,
// so they hold at any input scale. checkKernels uses the same bound for the forward check and for
// the inverse round trip, and it applies to every length up to 2^kMaxLog.
template <> double forwardBound<float>()
{
    return 2e-6;
}
template <> double forwardBound<double>()
{
    return 4e-15;
}

// Pairs a label, which goes into SCOPED_TRACE so a failure names its build, with the kernel table
// of that build; each table is indexed by log2 of the length.
template <typename T> struct KernelSet {
    const char *name;
    const qx::fft::Kernels<T> *kernels;
};

template <typename T> std::vector<KernelSet<T>> kernelSets();
// The base build is always listed. The avx2 build is added only when cpuHasAvx2Fma reports
// support, so on other machines only the base kernels are exercised.
template <> std::vector<KernelSet<float>> kernelSets<float>()
{
    std::vector<KernelSet<float>> sets{{"base", &qx::fft::baseKernels4()}};
    if (qx::cpuHasAvx2Fma())
        sets.push_back({"avx2", &qx::fft::avx2Kernels4()});
    return sets;
}
template <> std::vector<KernelSet<double>> kernelSets<double>()
{
    std::vector<KernelSet<double>> sets{{"base", &qx::fft::baseKernels8()}};
    if (qx::cpuHasAvx2Fma())
        sets.push_back({"avx2", &qx::fft::avx2Kernels8()});
    return sets;
}

// Every kernel of every build: forward against the reference, and the
// inverse of the scaled spectrum back to the input.
template <typename T> void checkKernels()
{
    // One twiddle table serves both builds; its cc and sn arrays are passed to every kernel call
    // below.
    const qx::fft::Twiddles<T> *tw = qx::fft::twiddles<T>();
    for (const KernelSet<T> &set : kernelSets<T>())
        for (int lg = 1; lg <= qx::fft::kMaxLog; ++lg) {
            const int n = 1 << lg;
            SCOPED_TRACE(std::string(set.name) + " N=" + std::to_string(n));
            // A complex buffer of length n holds 2n values as (re, im) pairs. The seed lg makes
            // each length reproducible, and the real case below seeds with 100 + lg so its data
            // differs.
            std::vector<T> z =
                randomValues<T>(2 * static_cast<size_t>(n), static_cast<unsigned>(lg));
            std::vector<T> buf = z;
            set.kernels->complexForward[lg](buf.data(), tw->cc, tw->sn);
            EXPECT_LT(relativeError(buf, complexSpectrum(z)), forwardBound<T>());
            // The inverse kernel is expected to return the input only after the spectrum is
            // scaled. The complex call passes 2n values and true; the real call below passes n
            // values and false.
            qx::fft::scaleValues(buf.data(), 2 * n, lg, true);
            set.kernels->complexInverse[lg](buf.data(), tw->cc, tw->sn);
            EXPECT_LT(relativeError(buf, z), forwardBound<T>());

            std::vector<T> x =
                randomValues<T>(static_cast<size_t>(n), static_cast<unsigned>(100 + lg));
            std::vector<T> r = x;
            // The real kernel is checked against realSpectrum, the transform of u (even samples
            // first) laid out as L(N).
            set.kernels->realForward[lg](r.data(), tw->cc, tw->sn);
            EXPECT_LT(relativeError(r, realSpectrum(x)), forwardBound<T>());
            qx::fft::scaleValues(r.data(), n, lg, false);
            set.kernels->realInverse[lg](r.data(), tw->cc, tw->sn);
            EXPECT_LT(relativeError(r, x), forwardBound<T>());
        }
}

} // namespace

// For order(8), half = order(4) = {0, 2, 1, 3} doubles to {0, 4, 2, 6}, and quarter = order(2) =
// {0, 1} gives (4v + 1) % 8 = 1, 5 and (4v - 1) mod 8 = 7, 3.
TEST(FftLayout, OrderAndRealLayoutOfTheDefinition)
{
    EXPECT_EQ(order(4), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(order(8), (std::vector<int>{0, 4, 2, 6, 1, 5, 7, 3}));
    EXPECT_EQ(order(16), (std::vector<int>{0, 8, 4, 12, 2, 10, 14, 6, 1, 9, 5, 13, 15, 7, 3, 11}));
    // realLayout(4) is {0, 2, 1, 1}; doubled this gives {0, 4, 2, 2}, and order(2) then adds
    // frequencies 1 and 5, each as a real and an imaginary slot.
    std::vector<Slot> l8 = realLayout(8);
    std::vector<int> freqs;
    for (Slot s : l8)
        freqs.push_back(s.freq);
    EXPECT_EQ(freqs, (std::vector<int>{0, 4, 2, 2, 1, 1, 5, 5}));
}

TEST(FftLayout, SmallExamplesAreExact)
{
    float a[] = {1, 0, 0, 0};
    qxFft(a, 4);
    EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{1, 1, 1, 0}));
    // x = (0, 1, 0, 0) gives u = (0, 0, 1, 0), so Z(k) = (-1)^k. L(4) reads Z(0), Z(2) and then
    // the real and imaginary parts of Z(1), giving (1, 1, -1, 0).
    float b[] = {0, 1, 0, 0};
    qxFft(b, 4);
    EXPECT_EQ(std::vector<float>(b, b + 4), (std::vector<float>{1, 1, -1, 0}));
    double bd[] = {0, 1, 0, 0};
    qxFftE1(bd, 4);
    EXPECT_EQ(std::vector<double>(bd, bd + 4), (std::vector<double>{1, 1, -1, 0}));

    // (0, 1, 0, 0) complex gives (1, -1, i, -i).
    float c[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    // In natural order Z(k) = i^k is (1, i, -1, -i), because the exponent is positive; order(4) =
    // {0, 2, 1, 3} stores it as Z0, Z2, Z1, Z3.
    qxFftE2(c, 4);
    EXPECT_EQ(std::vector<float>(c, c + 8), (std::vector<float>{1, 0, -1, 0, 0, 1, 0, -1}));
    double cd[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    qxFftE3(cd, 4);
    EXPECT_EQ(std::vector<double>(cd, cd + 8), (std::vector<double>{1, 0, -1, 0, 0, 1, 0, -1}));
}

TEST(FftKernels, EveryLengthOfEveryBuildMatchesTheReferenceFloat)
{
    checkKernels<float>();
}

TEST(FftKernels, EveryLengthOfEveryBuildMatchesTheReferenceDouble)
{
    checkKernels<double>();
}

// Passing 1 as the last argument of each inverse is expected to return the input with no separate
// scaling call, for all four precision and layout variants and every length up to 8192.
TEST(FftRoundTrip, ScaledInverseGivesTheInputBackForEveryLength)
{
    for (int n = 2; n <= 8192; n *= 2) {
        SCOPED_TRACE(n);
        auto xd = randomValues<double>(2 * static_cast<size_t>(n), static_cast<unsigned>(n));
        auto xf = randomValues<float>(2 * static_cast<size_t>(n), static_cast<unsigned>(n));
        auto d = xd;
        qxFftE1(d.data(), n);
        qxUnfftE1(d.data(), n, 1);
        EXPECT_LT(relativeError(d, xd), 1e-12);
        d = xd;
        qxFftE3(d.data(), n);
        qxUnfftE3(d.data(), n, 1);
        EXPECT_LT(relativeError(d, xd), 1e-12);
        auto f = xf;
        qxFft(f.data(), n);
        qxUnfft(f.data(), n, 1);
        EXPECT_LT(relativeError(f, xf), 1e-4);
        f = xf;
        qxFftE2(f.data(), n);
        qxUnfftE2(f.data(), n, 1);
        EXPECT_LT(relativeError(f, xf), 1e-4);
        // 8192 must still be accepted without error; FftErrors expects 8193 to be rejected.
        EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    }
}

TEST(FftPadding, OtherSizesTransformTheZeroPaddedLength)
{
    // Size 3 runs at length 4 and returns the first three values.
    float a[] = {1, 2, 3};
    // Size 3 runs at length 4 with a zero appended, and only three values come back into a.
    qxFft(a, 3);
    auto want = realSpectrum(std::vector<float>{1, 2, 3, 0});
    EXPECT_EQ(std::vector<float>(a, a + 3),
              (std::vector<float>{static_cast<float>(want[0]), static_cast<float>(want[1]),
                                  static_cast<float>(want[2])}));
    // Size 1 runs at length 2: (x, 0) -> (x, x), so x comes back unchanged.
    double one = 7.5;
    // Size 1 runs at length 2: u = (7.5, 0) has Z(0) = Z(1) = 7.5, and L(2) puts Z(0) first.
    qxFftE1(&one, 1);
    EXPECT_EQ(one, 7.5);

    for (int size : {5, 100, 1000, 5000, 8191}) {
        SCOPED_TRACE(size);
        int n = 1;
        // n is the smallest power of two not below size: 5 gives 8, 1000 gives 1024, and both 5000
        // and 8191 give 8192.
        while (n < size)
            n *= 2;
        auto x = randomValues<double>(2 * static_cast<size_t>(size), static_cast<unsigned>(size));
        auto padded = x;
        padded.resize(2 * static_cast<size_t>(n), 0.0);
        // The check is for exact equality, so transforming at the odd size must match, bit for
        // bit, the explicitly zero-padded buffer cut back to the size.
        qxFftE3(x.data(), size);
        qxFftE3(padded.data(), n);
        padded.resize(x.size());
        EXPECT_EQ(x, padded);
        auto r = randomValues<float>(static_cast<size_t>(size), static_cast<unsigned>(size));
        auto rp = r;
        rp.resize(static_cast<size_t>(n), 0.0f);
        // The real inverse pads the same way.
        qxUnfft(r.data(), size, 1);
        qxUnfft(rp.data(), n, 1);
        rp.resize(r.size());
        EXPECT_EQ(r, rp);
    }
}

TEST(FftScale, RealAndComplexFactors)
{
    std::vector<double> r(8, 1.0);
    // Slots 0 and 1 of L(N) hold Z(0) and Z(N/2), which are real only, and are scaled by 1/N. The
    // remaining (re, im) pairs are scaled by 2/N, so for N = 8 that is 0.125 and 0.25.
    qxFftScaleE1(r.data(), 8);
    EXPECT_EQ(r, (std::vector<double>{0.125, 0.125, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}));
    std::vector<float> c(16, 1.0f);
    // In the complex layout every value is scaled by 1/N.
    qxFftScaleE2(c.data(), 8);
    EXPECT_EQ(c, std::vector<float>(16, 0.125f));
    // A padded size scales by its transform length: size 5 runs at 8.
    std::vector<float> p(5, 1.0f);
    qxFftScale(p.data(), 5);
    EXPECT_EQ(p, (std::vector<float>{0.125f, 0.125f, 0.25f, 0.25f, 0.25f}));
}

TEST(FftProduct, ForwardProductInverseIsCircularConvolution)
{
    const int n = 64;
    auto a = randomValues<double>(2 * n, 1), b = randomValues<double>(2 * n, 2);
    // want is the direct O(n^2) circular convolution of the complex inputs, with index (i + j) %
    // n.
    std::vector<double> want(2 * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int k = (i + j) % n;
            want[2 * k] += a[2 * i] * b[2 * j] - a[2 * i + 1] * b[2 * j + 1];
            want[2 * k + 1] += a[2 * i] * b[2 * j + 1] + a[2 * i + 1] * b[2 * j];
        }
    auto b0 = b;
    qxFftE3(a.data(), n);
    qxFftE3(b.data(), n);
    auto spectrumB = b;
    // The product is pointwise, so both spectra sharing the permuted order s(N) does not change
    // the result. a is overwritten and b is only read.
    qxFftMulE3(a.data(), b.data(), n);
    EXPECT_EQ(b, spectrumB); // buffer1 is left alone
    qxUnfftE3(a.data(), n, 1);
    EXPECT_LT(relativeError(a, want), 1e-13);

    // Real data: the convolution of the de-interleaved sequences u,
    // re-interleaved the way x is built from u.
    auto x = randomValues<float>(n, 3), y = randomValues<float>(n, 4);
    // The real spectrum is that of u, not x, so the expected result is the circular convolution of
    // the de-interleaved sequences, interleaved again with wantX[2m] = conv[m] and wantX[2m + 1] =
    // conv[n/2 + m].
    auto deinterleave = [](const std::vector<float> &v) {
        std::vector<double> u(v.size());
        for (size_t i = 0; i < v.size() / 2; ++i) {
            u[i] = v[2 * i];
            u[v.size() / 2 + i] = v[2 * i + 1];
        }
        return u;
    };
    auto ux = deinterleave(x), uy = deinterleave(y);
    std::vector<double> conv(n, 0.0), wantX(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            conv[(i + j) % n] += ux[i] * uy[j];
    for (int m = 0; m < n / 2; ++m) {
        wantX[2 * m] = conv[m];
        wantX[2 * m + 1] = conv[n / 2 + m];
    }
    qxFft(x.data(), n);
    qxFft(y.data(), n);
    qxFftMul(x.data(), y.data(), n);
    qxUnfft(x.data(), n, 1);
    EXPECT_LT(relativeError(x, wantX), 1e-5);
}

TEST(FftProduct, RealPositionsAndOddSizes)
{
    // Positions 0 and 1 multiply as reals, then pairs as complex numbers; a
    // last value without partner multiplies as a real.
    float a[] = {2, 3, 1, 2, 5}, b[] = {4, 5, 3, 4, 6};
    // Here (1 + 2i)(3 + 4i) = -5 + 10i, so slots 2 and 3 are -5 and 10, and the fifth value
    // multiplies alone: 5 * 6 = 30.
    qxFftMul(a, b, 5);
    EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{8, 15, 3 - 8, 4 + 6, 30}));
    double c[] = {1, 2, 3, 4}, d[] = {0, 1, 1, -1};
    qxFftMulE3(c, d, 2); // (1 + 2i) i and (3 + 4i)(1 - i)
    EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{-2, 1, 7, 1}));
}

TEST(FftErrors, BadArgumentsLeaveTheBufferAlone)
{
    std::vector<float> buf(16, 3.0f);
    const std::vector<float> orig = buf;
    struct Case {
        int32_t size;
        int32_t err;
    } cases[] = {{0, QX_ERR_BAD_SIZE}, {-4, QX_ERR_BAD_SIZE}, {8193, QX_ERR_BAD_SIZE}};
    // Each size is rejected by every entry point with QX_ERR_BAD_SIZE, and the buffer must stay
    // unchanged. Resetting the error first keeps a code left from an earlier case from satisfying
    // the check.
    for (Case c : cases) {
        SCOPED_TRACE(c.size);
        qxeSetLastError(0);
        qxFft(buf.data(), c.size);
        EXPECT_EQ(qxGetLastError(), c.err);
        qxUnfftE2(buf.data(), c.size, 1);
        EXPECT_EQ(qxGetLastError(), c.err);
        qxFftMul(buf.data(), orig.data(), c.size);
        EXPECT_EQ(qxGetLastError(), c.err);
        qxFftScaleE2(buf.data(), c.size);
        EXPECT_EQ(qxGetLastError(), c.err);
        EXPECT_EQ(buf, orig);
    }
    // The null check comes before the size check.
    qxFftE1(nullptr, 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxFftE3(nullptr, 8);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxUnfftE1(nullptr, 8, 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxFftMulE2(buf.data(), nullptr, 4);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxFftMulE1(nullptr, nullptr, 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxFftScaleE3(nullptr, 4);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(buf, orig);
    // A good call clears an earlier error.
    qxFftScale(buf.data(), 4);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
}

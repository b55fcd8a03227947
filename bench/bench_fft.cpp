// bench_fft - complex forward transforms of 1024 and 8192 points, single
// and double precision, against FFTW with a plan made by FFTW_MEASURE
// outside the timed loop.  Both run in place on the same input in buffers
// aligned alike; the input is restored every 8 transforms (for both sides
// alike) so that repeated transforms never reach overflowing values.
#include "ratio_main.h"

#include <qx/geon.h>

#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <typename T> std::vector<T> input(int n)
{
    std::vector<T> v(2 * static_cast<size_t>(n));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<T>((i * 37 % 101) / 101.0 - 0.5);
    return v;
}

// For the registered sizes the byte count is a multiple of the 64-byte alignment, as aligned_alloc
// expects: 2 * 8 * 1024 = 16384 for doubles. The caller releases it with std::free.
template <typename T> T *alignedBuffer(int n)
{
    return static_cast<T *>(std::aligned_alloc(64, 2 * sizeof(T) * static_cast<size_t>(n)));
}

// Both sides pass through here, so the copy cost and the 8-transform cycle are the same for ours
// and FFTW; each iteration counts n points.
template <typename T, typename F> void timeTransform(benchmark::State &state, T *data, F run)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<T> src = input<T>(n);
    int64_t i = 0;
    for (auto _ : state) {
        // True at i = 0, 8, 16 and so on, so the first transform always sees fresh input, whatever
        // planning left in the buffer.
        if ((i++ & 7) == 0)
            std::memcpy(data, src.data(), src.size() * sizeof(T));
        run(data, n);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QxFftComplexDouble(benchmark::State &state)
{
    double *buf = alignedBuffer<double>(static_cast<int>(state.range(0)));
    // The buffer holds n interleaved complex points and is transformed in place.
    timeTransform(state, buf, [](double *d, int n) { qxFftE3(d, n); });
    std::free(buf);
}

void BM_QxFftComplexFloat(benchmark::State &state)
{
    float *buf = alignedBuffer<float>(static_cast<int>(state.range(0)));
    timeTransform(state, buf, [](float *d, int n) { qxFftE2(d, n); });
    std::free(buf);
}

void BM_FftwComplexDouble(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    auto *buf = static_cast<double *>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n)));
    auto *c = reinterpret_cast<fftw_complex *>(buf);
    // FFTW_MEASURE overwrites the array while it plans, so the plan is made before timeTransform
    // copies the input in.
    fftw_plan plan = fftw_plan_dft_1d(n, c, c, FFTW_FORWARD, FFTW_MEASURE);
    // The plan is bound to buf, so the lambda ignores its arguments.
    timeTransform(state, buf, [plan](double *, int) { fftw_execute(plan); });
    fftw_destroy_plan(plan);
    fftw_free(buf);
}

void BM_FftwComplexFloat(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    auto *buf = static_cast<float *>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n)));
    auto *c = reinterpret_cast<fftwf_complex *>(buf);
    fftwf_plan plan = fftwf_plan_dft_1d(n, c, c, FFTW_FORWARD, FFTW_MEASURE);
    timeTransform(state, buf, [plan](float *, int) { fftwf_execute(plan); });
    fftwf_destroy_plan(plan);
    fftwf_free(buf);
}

} // namespace

// No Unit is set here, so these report in the library's default time unit.
BENCHMARK(BM_QxFftComplexDouble)->Arg(1024)->Arg(8192);
BENCHMARK(BM_FftwComplexDouble)->Arg(1024)->Arg(8192);
BENCHMARK(BM_QxFftComplexFloat)->Arg(1024)->Arg(8192);
BENCHMARK(BM_FftwComplexFloat)->Arg(1024)->Arg(8192);

static const qxbench::Pair kPairs[] = {{"BM_QxFftComplexDouble", "BM_FftwComplexDouble"},
                                       {"BM_QxFftComplexFloat", "BM_FftwComplexFloat"}};
QX_BENCH_MAIN(kPairs)

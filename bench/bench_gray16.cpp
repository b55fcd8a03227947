// bench_gray16 - 16-bit gray images, 4000 x 3000 (24 MB): the conversions
// to and from 8-bit gray against memcpy of the 16-bit bytes (the memory
// floor), and the 65 536-level histogram against OpenCV's calcHist with
// 65 536 bins on the same pixels, single-threaded, where OpenCV is
// installed.
#include "ratio_main.h"

#include <qx/pixo.h>
#include <qx/survo.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// With 2 bytes per pixel these give 4000 x 3000 x 2 = 24 000 000 bytes per image, the figure
// setBytes reports for every benchmark here.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A 12-bit camera's picture: shaded parts on a dark belt with sensor noise.
struct Picture {
    QxImage *image = qxCreateImage(QIT_GRAY16, kWidth, kHeight);
    QxImage *gray = nullptr;
    // Each pixel lies in an 800 x 750 tile, 5 across and 4 down. Within radius 300 of the tile
    // centre the value is 2400 + 900 cos(r / 90) + 0.2 x, and outside it the value is 300. Noise
    // of -20 to +20 is added and the result is clamped to 0..4095; for example, a centre at x =
    // 400 gives 3380 plus noise. The fixed seed makes every run see the same pixels.
    Picture()
    {
        std::mt19937 rng(1612u);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<uint16_t *>(image->data.ptr +
                                                     static_cast<int64_t>(y) * image->pitch);
            for (int x = 0; x < kWidth; ++x) {
                const double cx = (x % 800) - 400.0, cy = (y % 750) - 375.0;
                const double r = std::sqrt(cx * cx + cy * cy);
                double v = r < 300 ? 2400 + 900 * std::cos(r / 90.0) + 0.2 * x : 300;
                v += static_cast<int>(rng() % 41) - 20;
                row[x] = static_cast<uint16_t>(std::fmin(4095.0, std::fmax(0.0, v)));
            }
        }
        // The returned image is owned by Picture and destroyed in its destructor; it is the input
        // of the 8-to-16 conversion.
        gray = qxiConvert16To8(image, 4, nullptr);
    }
    ~Picture()
    {
        qxDestroyImage(image);
        qxDestroyImage(gray);
    }
};

const Picture &picture()
{
    // The picture is built on the first call and then shared by every benchmark, so later calls
    // only return it.
    static Picture p;
    return p;
}

void setBytes(benchmark::State &state)
{
    // int64_t{kWidth} makes the whole product 64-bit, so iterations times 24 000 000 cannot
    // overflow int.
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 2);
}

void BM_Memcpy16(benchmark::State &state)
{
    const QxImage *img = picture().image;
    // The buffer holds img->size bytes, so the copy includes any row padding in the pitch.
    std::vector<uint8_t> dst(static_cast<size_t>(img->size));
    for (auto _ : state) {
        std::memcpy(dst.data(), img->data.ptr, dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

// Kind selects the conversion at compile time. The output is made once before the loop, so
// allocation is not timed, and it is 16-bit only for Kind 3. Every variant reports the 16-bit
// image's 24 MB, so its rate lines up with BM_Memcpy16.
template <int Kind> void BM_Convert(benchmark::State &state)
{
    const Picture &p = picture();
    QxImage *out = qxCreateImage(Kind == 3 ? QIT_GRAY16 : QIT_GRAY, kWidth, kHeight);
    for (auto _ : state) {
        switch (Kind) {
        case 0: benchmark::DoNotOptimize(qxiConvert16To8(p.image, 4, out)); break;
        case 1: benchmark::DoNotOptimize(qxiConvert16To8Window(p.image, 200, 3800, out)); break;
        case 2: benchmark::DoNotOptimize(qxiConvert16To8Range(p.image, out)); break;
        case 3: benchmark::DoNotOptimize(qxiConvert8To16(p.gray, 4, out)); break;
        }
        benchmark::ClobberMemory();
    }
    qxDestroyImage(out);
    setBytes(state);
}

void BM_Histogram16(benchmark::State &state)
{
    // The table has one bin for each of the 65 536 values a uint16_t pixel can take.
    std::vector<int32_t> hist(65536);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qxHistogram(picture().image, nullptr, hist.data(), 65536));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

#if defined(QX_BENCH_OPENCV)
void BM_CvCalcHist16(benchmark::State &state)
{
    cv::setNumThreads(1);
    const QxImage *img = picture().image;
    // The Mat wraps the image's pixels and pitch without copying, so OpenCV reads the same memory.
    cv::Mat m(img->height, img->width, CV_16UC1, img->data.ptr, static_cast<size_t>(img->pitch));
    cv::Mat hist;
    const int channels[] = {0}, size[] = {65536};
    // The upper bound is exclusive, so each of the 65 536 bins covers exactly one level, as
    // BM_Histogram16's table does.
    const float range[] = {0, 65536};
    const float *ranges[] = {range};
    for (auto _ : state) {
        cv::calcHist(&m, 1, channels, cv::Mat(), hist, 1, size, ranges);
        benchmark::DoNotOptimize(hist.data);
    }
    setBytes(state);
}
BENCHMARK(BM_CvCalcHist16)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Memcpy16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<0>)->Name("BM_Shift16To8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<1>)->Name("BM_Window16To8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<2>)->Name("BM_Range16To8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<3>)->Name("BM_Shift8To16")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram16)->Unit(benchmark::kMillisecond);

// BM_CvCalcHist16 is registered only when QX_BENCH_OPENCV is defined. Every conversion is set
// against the same memcpy.
const qxbench::Pair kPairs[] = {{"BM_Shift16To8", "BM_Memcpy16"},
                                {"BM_Window16To8", "BM_Memcpy16"},
                                {"BM_Range16To8", "BM_Memcpy16"},
                                {"BM_Shift8To16", "BM_Memcpy16"},
                                {"BM_Histogram16", "BM_CvCalcHist16"}};

} // namespace

QX_BENCH_MAIN(kPairs)

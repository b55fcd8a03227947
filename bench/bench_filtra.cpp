// bench_filtra - filters and transforms on a 4000 x 3000 gray picture,
// single-threaded, side by side with OpenCV:
//   median 3 x 3, 15 x 15   qxfMedian        vs cv::medianBlur
//   Sobel dx, 3 x 3         qxfSobel (int16) vs cv::Sobel CV_16S, replicated edges
//   resize to half, to 1.5  qxfResize linear vs cv::resize INTER_LINEAR
//   rotation by 17 degrees  qxfRotate linear vs cv::warpAffine, same size
// Both sides write into outputs made before the timing.
#include "ratio_main.h"

#include <qx/filtra.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <random>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A smooth picture with noise and edges.
QxImage *frame()
{
    // Built once, on the first call, and shared by every benchmark in this file; it is never
    // destroyed.
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_GRAY, kWidth, kHeight);
        std::mt19937 rng(42);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = f->data.ptr + int64_t{y} * f->pitch;
            for (int x = 0; x < kWidth; ++x)
                row[x] = static_cast<uint8_t>((x + y) / 28 + ((x / 200 + y / 150) % 2) * 90 +
                                              rng() % 48);
        }
        return f;
    }();
    return img;
}

// Counts source pixels, 12 million per iteration, whatever the output size, so both resize cases
// report the same item count.
void pixels(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_QxMedian(benchmark::State &state)
{
    // Both registered sizes, 3 and 15, are odd, as cv::medianBlur needs.
    const int k = static_cast<int>(state.range(0));
    QxImage *out = qxCreateImage(QIT_GRAY, kWidth, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxfMedian(frame(), k, out));
    qxDestroyImage(out);
    pixels(state);
}
BENCHMARK(BM_QxMedian)->Arg(3)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_QxSobel(benchmark::State &state)
{
    // Rows come first here, kHeight then kWidth, unlike qxCreateImage's width-then-height order.
    QxMatrix *out = qxCreateMatrix(QX_MAKETYPE(QX_DEPTH_S16, 1), kHeight, kWidth);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxfSobel(frame(), 1, 0, 3, out));
    qxDestroyMatrix(out);
    pixels(state);
}
BENCHMARK(BM_QxSobel)->Unit(benchmark::kMillisecond);

// range(0): destination size in tenths of the source's (5 half, 15 1.5x).
void BM_QxResize(benchmark::State &state)
{
    // Multiplying before dividing keeps the size exact: 4000 * 5 / 10 = 2000 by 1500, and 4000 *
    // 15 / 10 = 6000 by 4500.
    const int w = kWidth * static_cast<int>(state.range(0)) / 10;
    const int h = kHeight * static_cast<int>(state.range(0)) / 10;
    QxImage *out = qxCreateImage(QIT_GRAY, w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxfResize(frame(), w, h, QXF_LINEAR, out));
    qxDestroyImage(out);
    pixels(state);
}
BENCHMARK(BM_QxResize)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_QxRotate(benchmark::State &state)
{
    QxImage *out = qxCreateImage(QIT_GRAY, kWidth, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qxfRotate(frame(), 17, (kWidth - 1) / 2.0, (kHeight - 1) / 2.0, 0, QXF_LINEAR, 0, out));
    qxDestroyImage(out);
    pixels(state);
}
BENCHMARK(BM_QxRotate)->Unit(benchmark::kMillisecond);

#if defined(QX_BENCH_OPENCV)
// Wraps the frame's pixels without copying and passes its pitch as the row step, so padded rows
// are read correctly.
cv::Mat frameMat()
{
    QxImage *f = frame();
    return cv::Mat(kHeight, kWidth, CV_8UC1, f->data.ptr, static_cast<size_t>(f->pitch));
}

void BM_CvMedian(benchmark::State &state)
{
    cv::setNumThreads(1);
    const int k = static_cast<int>(state.range(0));
    // The output is allocated before timing so that each call writes into an existing buffer of
    // the right size and type.
    cv::Mat in = frameMat(), out(kHeight, kWidth, CV_8UC1);
    for (auto _ : state)
        cv::medianBlur(in, out, k);
    pixels(state);
}
BENCHMARK(BM_CvMedian)->Arg(3)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_CvSobel(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat in = frameMat(), out(kHeight, kWidth, CV_16SC1);
    for (auto _ : state)
        cv::Sobel(in, out, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    pixels(state);
}
BENCHMARK(BM_CvSobel)->Unit(benchmark::kMillisecond);

void BM_CvResize(benchmark::State &state)
{
    cv::setNumThreads(1);
    const int w = kWidth * static_cast<int>(state.range(0)) / 10;
    const int h = kHeight * static_cast<int>(state.range(0)) / 10;
    cv::Mat in = frameMat(), out(h, w, CV_8UC1);
    for (auto _ : state)
        cv::resize(in, out, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
    pixels(state);
}
BENCHMARK(BM_CvResize)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_CvRotate(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat in = frameMat(), out(kHeight, kWidth, CV_8UC1);
    // Scale 1 about the same centre as qxfRotate; OpenCV treats a positive angle as
    // counter-clockwise.
    const cv::Mat m =
        cv::getRotationMatrix2D(cv::Point2f((kWidth - 1) / 2.f, (kHeight - 1) / 2.f), 17, 1);
    for (auto _ : state)
        cv::warpAffine(in, out, m, in.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    pixels(state);
}
BENCHMARK(BM_CvRotate)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Each pair names a Qx benchmark with its OpenCV counterpart; the OpenCV benchmarks are registered
// only when QX_BENCH_OPENCV is defined.
static const qxbench::Pair kPairs[] = {{"BM_QxMedian", "BM_CvMedian"},
                                       {"BM_QxSobel", "BM_CvSobel"},
                                       {"BM_QxResize", "BM_CvResize"},
                                       {"BM_QxRotate", "BM_CvRotate"}};
QX_BENCH_MAIN(kPairs)

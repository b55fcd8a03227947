// bench_colour - the per-frame colour conversions on a 4000 x 3000 image:
// RGB to gray (rule 0), gray to binary, RGB to HSV, RGB to YCbCr and the
// channel split, against OpenCV (single-threaded, on the same pixels) and
// against memcpy of the bytes the conversion moves as the floor.
//
// OpenCV's results differ in form (8-bit HSV and YCrCb, 0..180 hue): the
// times are compared, not the numbers.  Where the output is float (HSV,
// YCbCr: 12 bytes per pixel) OpenCV is timed both on the 8-bit image and
// on the same image as 32-bit floats.
#include "ratio_main.h"

#include <qx/pixo.h>

#include <cstring>
#include <random>
#include <vector>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// One random RGB frame shared by every benchmark.
QxImage *frame()
{
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_RGB, kWidth, kHeight);
        std::mt19937 rng(42);
        for (int64_t i = 0; i < f->size; ++i)
            f->data.ptr[i] = static_cast<uint8_t>(rng());
        return f;
    }();
    return img;
}

QxImage *grayFrame()
{
    static QxImage *img = [] {
        QxImage *g = qxCreateImage(QIT_GRAY, kWidth, kHeight);
        qxiCvt24To8Ex(frame(), g, 0);
        return g;
    }();
    return img;
}

void finish(benchmark::State &state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_QxGray(benchmark::State &state)
{
    QxImage *dst = qxCreateImage(QIT_GRAY, kWidth, kHeight);
    for (auto _ : state) {
        qxiCvt24To8Ex(frame(), dst, 0);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
    qxDestroyImage(dst);
}

void BM_QxBinary(benchmark::State &state)
{
    QxImage *dst = qxCreateImage(QIT_BIN, kWidth, kHeight);
    for (auto _ : state) {
        qxiConvert(grayFrame(), 2, dst);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels);
    qxDestroyImage(dst);
}

void BM_QxHsv(benchmark::State &state)
{
    QxImage *dst = qxCreateImageE3(QIT_HSV, kWidth, kHeight);
    for (auto _ : state) {
        qxiConvertRgbToHsv(frame(), dst);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
    qxDestroyImage(dst);
}

void BM_QxYCbCr(benchmark::State &state)
{
    QxImage *dst = qxCreateImageE3(QIT_YCBCR, kWidth, kHeight);
    for (auto _ : state) {
        qxiConvertRgbToYCbCr(frame(), dst);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
    qxDestroyImage(dst);
}

// The three colour channels as gray images (one getter each).
void BM_QxSplit(benchmark::State &state)
{
    QxImage *planes[3] = {qxCreateImage(QIT_GRAY, kWidth, kHeight),
                          qxCreateImage(QIT_GRAY, kWidth, kHeight),
                          qxCreateImage(QIT_GRAY, kWidth, kHeight)};
    for (auto _ : state) {
        qxiGetBlueChannel(frame(), planes[0]);
        qxiGetGreenChannel(frame(), planes[1]);
        qxiGetRedChannel(frame(), planes[2]);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
    for (QxImage *p : planes)
        qxDestroyImage(p);
}

// memcpy of `bytes`, the floor of a conversion that moves that many.
void copyFloor(benchmark::State &state, size_t bytes)
{
    std::vector<uint8_t> src(bytes, 7), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
    }
    finish(state, bytes);
}

void BM_CopyRgb(benchmark::State &state)
{
    copyFloor(state, kPixels * 3); // the colour frame (gray, split)
}

void BM_CopyGray(benchmark::State &state)
{
    copyFloor(state, kPixels); // the gray frame (binary)
}

void BM_CopyFloat(benchmark::State &state)
{
    copyFloor(state, kPixels * 12); // a float frame (HSV, YCbCr output)
}

#if defined(QX_BENCH_OPENCV)

cv::Mat cvFrame()
{
    return cv::Mat(kHeight, kWidth, CV_8UC3, frame()->data.ptr, frame()->pitch);
}

cv::Mat cvFloatFrame()
{
    static cv::Mat f = [] {
        cv::Mat m;
        cvFrame().convertTo(m, CV_32FC3, 1.0 / 255.0);
        return m;
    }();
    return f;
}

template <class Op> void timeCv(benchmark::State &state, Op op)
{
    cv::setNumThreads(1);
    cv::Mat out;
    op(out); // allocate the output outside the timing
    for (auto _ : state) {
        op(out);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
}

void BM_CvGray(benchmark::State &state)
{
    timeCv(state, [](cv::Mat &out) { cv::cvtColor(cvFrame(), out, cv::COLOR_BGR2GRAY); });
}

void BM_CvBinary(benchmark::State &state)
{
    cv::Mat gray(kHeight, kWidth, CV_8UC1, grayFrame()->data.ptr, grayFrame()->pitch);
    timeCv(state, [&](cv::Mat &out) { cv::threshold(gray, out, 254, 1, cv::THRESH_BINARY); });
}

void BM_CvHsv(benchmark::State &state)
{
    timeCv(state, [](cv::Mat &out) { cv::cvtColor(cvFrame(), out, cv::COLOR_BGR2HSV); });
}

void BM_CvHsvFloat(benchmark::State &state)
{
    cv::Mat in = cvFloatFrame();
    timeCv(state, [&](cv::Mat &out) { cv::cvtColor(in, out, cv::COLOR_BGR2HSV); });
}

void BM_CvYCbCr(benchmark::State &state)
{
    timeCv(state, [](cv::Mat &out) { cv::cvtColor(cvFrame(), out, cv::COLOR_BGR2YCrCb); });
}

void BM_CvYCbCrFloat(benchmark::State &state)
{
    cv::Mat in = cvFloatFrame();
    timeCv(state, [&](cv::Mat &out) { cv::cvtColor(in, out, cv::COLOR_BGR2YCrCb); });
}

void BM_CvSplit(benchmark::State &state)
{
    cv::setNumThreads(1);
    std::vector<cv::Mat> planes;
    cv::split(cvFrame(), planes);
    for (auto _ : state) {
        cv::split(cvFrame(), planes);
        benchmark::ClobberMemory();
    }
    finish(state, kPixels * 3);
}

#endif

} // namespace

BENCHMARK(BM_QxGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxHsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxYCbCr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QxSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloat)->Unit(benchmark::kMillisecond);
#if defined(QX_BENCH_OPENCV)
BENCHMARK(BM_CvGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvHsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvHsvFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvYCbCr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvYCbCrFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvSplit)->Unit(benchmark::kMillisecond);
#endif

static const qxbench::Pair kPairs[] = {
    {"BM_QxGray", "BM_CvGray"},     {"BM_QxGray", "BM_CopyRgb"},  {"BM_QxBinary", "BM_CvBinary"},
    {"BM_QxBinary", "BM_CopyGray"}, {"BM_QxHsv", "BM_CvHsv"},     {"BM_QxHsv", "BM_CvHsvFloat"},
    {"BM_QxHsv", "BM_CopyFloat"},   {"BM_QxYCbCr", "BM_CvYCbCr"}, {"BM_QxYCbCr", "BM_CvYCbCrFloat"},
    {"BM_QxYCbCr", "BM_CopyFloat"}, {"BM_QxSplit", "BM_CvSplit"}, {"BM_QxSplit", "BM_CopyRgb"},
};
QX_BENCH_MAIN(kPairs)

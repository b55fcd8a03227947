// bench_enhance - Gaussian blur, unsharp-mask sharpen and ordered dither on
// a 4000 x 3000 RGB image, single-threaded, side by side with their peers:
//   blur     qxBlurGs(n)      vs cv::GaussianBlur, sigma n / 10, replicated edges
//   sharpen  qxSharpenGs(n)   vs cv::GaussianBlur + cv::addWeighted(2, -1)
//   dither   qxColorDither    vs a plain per-pixel loop over the threshold
//                                matrix (the rule evaluated for every pixel)
// Ours work in place on the image; OpenCV writes into a preallocated
// output.  Ours and the peer alternate per strength so drift in the shared
// machine's load hits both alike.
#include "ratio_main.h"

#include <qx/halvo.h>
#include <qx/lumo.h>
#include <qx/pixo.h>

#include <random>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int64_t kBytes = int64_t{kWidth} * kHeight * 3;

// A smooth picture with noise, so neither blur nor dither sees a flat field.
QxImage *frame()
{
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_RGB, kWidth, kHeight);
        std::mt19937 rng(42);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = f->data.ptr + int64_t{y} * f->pitch;
            for (int x = 0; x < kWidth * 3; ++x)
                row[x] = static_cast<uint8_t>((x / 3 + y) / 28 + rng() % 64);
        }
        return f;
    }();
    return img;
}

// A fresh working copy of the frame for benchmarks that change it in place.
QxImage *workCopy()
{
    static QxImage *work = qxCreateImage(QIT_RGB, kWidth, kHeight);
    qxiDuplicate(frame(), work);
    return work;
}

void finish(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_QxBlur(benchmark::State &state)
{
    QxImage *img = workCopy();
    for (auto _ : state) {
        if (qxBlurGs(img, static_cast<int32_t>(state.range(0))) != 1)
            state.SkipWithError("blur refused");
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_QxSharpen(benchmark::State &state)
{
    QxImage *img = workCopy();
    for (auto _ : state) {
        if (qxSharpenGs(img, static_cast<int32_t>(state.range(0))) != 1)
            state.SkipWithError("sharpen refused");
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_QxDither(benchmark::State &state)
{
    QxImage *img = workCopy();
    for (auto _ : state) {
        state.PauseTiming();
        qxiDuplicate(frame(), img); // dithering twice would see only a few levels
        state.ResumeTiming();
        qxColorDither(img, 0, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
    finish(state);
}

// The 8 x 8 matrix of type 0 (entries / 65).
constexpr int kMatrix[64] = {8,  56, 11, 59, 7,  55, 10, 58, 40, 24, 43, 27, 39, 23, 42, 26,
                             15, 63, 1,  49, 16, 64, 4,  52, 47, 31, 33, 17, 48, 32, 36, 20,
                             6,  54, 9,  57, 5,  53, 12, 60, 38, 22, 41, 25, 37, 21, 44, 28,
                             13, 61, 3,  51, 14, 62, 2,  50, 45, 29, 35, 19, 46, 30, 34, 18};

// The dither rule evaluated pixel by pixel: normalise, count the steps the
// pixel rises above under its matrix entry, write the level back.
void plainDither(QxImage *img, int levels)
{
    const double steps = levels - 1;
    for (int y = 0; y < img->height; ++y) {
        uint8_t *row = img->data.ptr + int64_t{y} * img->pitch;
        for (int x = 0; x < img->width; ++x) {
            const double tone = kMatrix[(y % 8) * 8 + x % 8] / 65.0;
            for (int c = 0; c < 3; ++c) {
                const double n = row[3 * x + c] / 255.0;
                int t = 0;
                for (int k = 0; k <= levels - 2; ++k)
                    t += n > k / steps + tone / steps;
                row[3 * x + c] = static_cast<uint8_t>(t * 255.0 / steps);
            }
        }
    }
}

void BM_PlainDither(benchmark::State &state)
{
    QxImage *img = workCopy();
    for (auto _ : state) {
        state.PauseTiming();
        qxiDuplicate(frame(), img);
        state.ResumeTiming();
        plainDither(img, static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
    finish(state);
}

#if defined(QX_BENCH_OPENCV)

cv::Mat cvFrame()
{
    return cv::Mat(kHeight, kWidth, CV_8UC3, frame()->data.ptr, frame()->pitch);
}

void BM_CvBlur(benchmark::State &state)
{
    cv::setNumThreads(1);
    const double sigma = state.range(0) / 10.0;
    cv::Mat out(kHeight, kWidth, CV_8UC3);
    for (auto _ : state) {
        cv::GaussianBlur(cvFrame(), out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_CvSharpen(benchmark::State &state)
{
    cv::setNumThreads(1);
    const double sigma = state.range(0) / 10.0;
    cv::Mat blurred(kHeight, kWidth, CV_8UC3), out(kHeight, kWidth, CV_8UC3);
    for (auto _ : state) {
        cv::GaussianBlur(cvFrame(), blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        cv::addWeighted(cvFrame(), 2.0, blurred, -1.0, 0.0, out);
        benchmark::ClobberMemory();
    }
    finish(state);
}

#endif

void registerAll()
{
    for (int strength : {10, 20, 50}) {
        benchmark::RegisterBenchmark("BM_QxBlur", BM_QxBlur)
            ->Arg(strength)
            ->Unit(benchmark::kMillisecond);
#if defined(QX_BENCH_OPENCV)
        benchmark::RegisterBenchmark("BM_CvBlur", BM_CvBlur)
            ->Arg(strength)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    for (int strength : {10, 20, 50}) {
        benchmark::RegisterBenchmark("BM_QxSharpen", BM_QxSharpen)
            ->Arg(strength)
            ->Unit(benchmark::kMillisecond);
#if defined(QX_BENCH_OPENCV)
        benchmark::RegisterBenchmark("BM_CvSharpen", BM_CvSharpen)
            ->Arg(strength)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    for (int levels : {2, 4}) {
        benchmark::RegisterBenchmark("BM_QxDither", BM_QxDither)
            ->Arg(levels)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PlainDither", BM_PlainDither)
            ->Arg(levels)
            ->Unit(benchmark::kMillisecond);
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace

static const qxbench::Pair kPairs[] = {
    {"BM_QxBlur", "BM_CvBlur"},
    {"BM_QxSharpen", "BM_CvSharpen"},
    {"BM_QxDither", "BM_PlainDither"},
};
QX_BENCH_MAIN(kPairs)

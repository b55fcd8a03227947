// bench_stats - qxHistogram, qxProject and qxCountPixels on a 4000 x 3000
// gray image, against memcpy of the same 12 MB (the memory floor) and, where
// installed, OpenCV single-threaded on the same pixels.
//
// The argument picks the picture: 0 a camera-like scene (smooth shading,
// sensor noise and flat dark background), 1 uniform random noise (the worst
// case for a histogram: no two neighbours alike), 2 the mean of two uniform
// bytes (noise with a triangle-shaped histogram; histograms only).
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

// Builds three 4000 x 3000 gray pictures once, then times each statistic over one whole picture
// per iteration. Bytes are reported as width times height, so throughput lines up with the memcpy
// floor. The picture accessor builds all three pictures on its first call, and that call comes
// before any timing loop. The range argument picks the picture. The ratio pairs match our run to
// the peer run with the same argument suffix, so every argument we register needs a peer
// registered with that argument.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Owns one QIT_GRAY image filled row by row through its pitch. The seed adds the kind, so each
// kind has its own fixed stream and every run sees the same pixels.
struct Picture {
    QxImage *image = nullptr;
    explicit Picture(int kind)
    {
        image = qxCreateImage(QIT_GRAY, kWidth, kHeight);
        std::mt19937 rng(20240611u + static_cast<unsigned>(kind));
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = image->data.ptr + static_cast<int64_t>(y) * image->pitch;
            for (int x = 0; x < kWidth; ++x) {
                if (kind == 1) {
                    row[x] = static_cast<uint8_t>(rng());
                    continue;
                }
                if (kind == 2) {
                    row[x] = static_cast<uint8_t>(((rng() & 255) + (rng() & 255)) / 2);
                    continue;
                }
                // Parts on a belt: bright discs with shading on a dark
                // background, plus a little sensor noise.
                const double cx = (x % 800) - 400.0, cy = (y % 750) - 375.0;
                const double r = std::sqrt(cx * cx + cy * cy);
                // Discs of radius 300 repeat on an 800 x 750 tile. At a tile centre with x = 400
                // the value is 150 + 60 + 8 = 218, and outside a disc it is 18. Each value then
                // shifts by -2 to +2 and is clamped to 0..255.
                double v = r < 300 ? 150 + 60 * std::cos(r / 90.0) + 0.02 * x : 18;
                v += static_cast<int>(rng() % 5) - 2;
                row[x] = static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, v)));
            }
        }
    }
    ~Picture() { qxDestroyImage(image); }
};

const Picture &picture(int kind)
{
    // All three pictures are built on the first call, whichever kind is asked for, about 36 MB in
    // all, and they live until the program exits. Any kind other than 0 or 1 gives the triangle
    // picture.
    static Picture scene(0), noise(1), triangle(2);
    return kind == 0 ? scene : kind == 1 ? noise : triangle;
}

void setBytes(benchmark::State &state)
{
    // The int64_t factor keeps iterations times 12,000,000 pixels from overflowing int.
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_Memcpy(benchmark::State &state)
{
    const QxImage *img = picture(static_cast<int>(state.range(0))).image;
    // The destination is sized from the image's size field, so the copy covers the buffer as the
    // library laid it out.
    std::vector<uint8_t> dst(static_cast<size_t>(img->size));
    for (auto _ : state) {
        std::memcpy(dst.data(), img->data.ptr, dst.size());
        // DoNotOptimize and ClobberMemory make the copy observable, so the compiler cannot drop it
        // or hoist it out of the loop.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_Histogram(benchmark::State &state)
{
    const QxImage *img = picture(static_cast<int>(state.range(0))).image;
    // One bin per gray level.
    std::vector<int32_t> hist(256);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qxHistogram(img, nullptr, hist.data(), 256));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

template <int Dir> void BM_Project(benchmark::State &state)
{
    const QxImage *img = picture(static_cast<int>(state.range(0))).image;
    // The 7000 entries hold a sum for each of the 4000 columns and each of the 3000 rows, so one
    // buffer serves every direction. Its length is passed as the capacity.
    std::vector<int32_t> values(kWidth + kHeight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qxProject(img, nullptr, Dir, values.data(), static_cast<int32_t>(values.size())));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_CountPixels(benchmark::State &state)
{
    const QxImage *img = picture(static_cast<int>(state.range(0))).image;
    for (auto _ : state)
        benchmark::DoNotOptimize(qxCountPixels(img, nullptr));
    setBytes(state);
}

#if defined(QX_BENCH_OPENCV)
cv::Mat wrap(const QxImage *img)
{
    // A header over the library's pixels, with the pitch as its row step. Nothing is copied, so
    // the header is valid only while the static picture lives.
    return cv::Mat(img->height, img->width, CV_8UC1, img->data.ptr,
                   static_cast<size_t>(img->pitch));
}

void BM_CvCalcHist(benchmark::State &state)
{
    // OpenCV is held to one thread in every comparison in this file.
    cv::setNumThreads(1);
    cv::Mat m = wrap(picture(static_cast<int>(state.range(0))).image);
    cv::Mat hist;
    const int channels[] = {0};
    const int size[] = {256};
    // The upper bound is exclusive, so 0..256 gives 256 bins of one level each, the same count
    // qxHistogram is given.
    const float range[] = {0, 256};
    const float *ranges[] = {range};
    for (auto _ : state) {
        cv::calcHist(&m, 1, channels, cv::Mat(), hist, 1, size, ranges);
        benchmark::DoNotOptimize(hist.data);
    }
    setBytes(state);
}

template <int Dim> void BM_CvReduce(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat m = wrap(picture(static_cast<int>(state.range(0))).image);
    cv::Mat sums;
    for (auto _ : state) {
        // Dim 0 collapses the rows into one row of column sums, and Dim 1 collapses the columns
        // into one column of row sums. CV_32S holds the largest sum, 4000 x 255 = 1,020,000.
        cv::reduce(m, sums, Dim, cv::REDUCE_SUM, CV_32S);
        benchmark::DoNotOptimize(sums.data);
    }
    setBytes(state);
}

void BM_CvCountNonZero(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat m = wrap(picture(static_cast<int>(state.range(0))).image);
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::countNonZero(m));
    setBytes(state);
}
#endif

} // namespace

// Memcpy runs on every picture, so each histogram argument, 2 included, finds a peer with the same
// suffix.
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// The template argument picks the direction: 1 for columns, 2 for rows, 0 for both, as the names
// given here state.
BENCHMARK(BM_Project<1>)->Name("BM_ProjectColumns")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Project<2>)->Name("BM_ProjectRows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Project<0>)->Name("BM_ProjectBoth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#if defined(QX_BENCH_OPENCV)
BENCHMARK(BM_CvCalcHist)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReduce<0>)
    ->Name("BM_CvReduceColumns")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvReduce<1>)->Name("BM_CvReduceRows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvCountNonZero)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

// Without OpenCV, only the pairs against memcpy remain.
static const qxbench::Pair kPairs[] = {
    {"BM_Histogram", "BM_Memcpy"},         {"BM_ProjectColumns", "BM_Memcpy"},
    {"BM_ProjectRows", "BM_Memcpy"},       {"BM_ProjectBoth", "BM_Memcpy"},
    {"BM_CountPixels", "BM_Memcpy"},
#if defined(QX_BENCH_OPENCV)
    {"BM_Histogram", "BM_CvCalcHist"},     {"BM_ProjectColumns", "BM_CvReduceColumns"},
    {"BM_ProjectRows", "BM_CvReduceRows"}, {"BM_CountPixels", "BM_CvCountNonZero"},
#endif
};
QX_BENCH_MAIN(kPairs)

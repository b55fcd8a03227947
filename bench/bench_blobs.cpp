// bench_blobs - qxTransToRawList (8-connected, minimum area 0) and
// qxTransToClusterList (8-connected, full scan) on a 4000 x 3000 binary
// scene of about 5000 blobs, against OpenCV's connectedComponentsWithStats
// (8-connected, one thread) on the same pixels.  Our calls also build every
// blob's own image or point list; releasing the list is not timed.
#include "ratio_main.h"

#include <qx/blob.h>
#include <qx/pixo.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kShapes = 6500; // overlaps merge them into about 5000 blobs

// Filled ellipses, rectangles and rings of random size and angle; fixed
// seed, so every run and every program sees the same scene.
QxImage *makeScene()
{
    QxImage *img = qxCreateImage(QIT_BIN, kWidth, kHeight);
    std::memset(img->data.ptr, 0, static_cast<size_t>(img->size));
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int s = 0; s < kShapes; ++s) {
        const double cx = u(rng) * kWidth, cy = u(rng) * kHeight;
        const double a = 2 + u(rng) * 12, b = 2 + u(rng) * 12, t = u(rng) * std::numbers::pi;
        const int kind = static_cast<int>(rng() % 3);
        const double ca = std::cos(t), sa = std::sin(t);
        const int r = static_cast<int>(std::max(a, b)) + 1;
        for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
            for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                const double dx = x - cx, dy = y - cy;
                const double p = dx * ca + dy * sa, q = -dx * sa + dy * ca;
                bool in;
                if (kind == 0) {
                    in = p * p / (a * a) + q * q / (b * b) <= 1.0;
                } else if (kind == 1) {
                    in = std::abs(p) <= a && std::abs(q) <= b * 0.5;
                } else {
                    const double d = (p * p + q * q) / (a * a);
                    in = d <= 1.0 && d >= 0.4;
                }
                if (in)
                    img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] = 1;
            }
    }
    return img;
}

const QxImage *scene()
{
    static QxImage *img = makeScene();
    return img;
}

void BM_RawList(benchmark::State &state)
{
    const QxImage *img = scene();
    int64_t blobs = 0;
    for (auto _ : state) {
        QxSequence *list = qxTransToRawList(img, 1, 0);
        state.PauseTiming();
        blobs = qsqGetCount(list);
        qxReleaseBlobList(&list);
        state.ResumeTiming();
    }
    state.counters["blobs"] = static_cast<double>(blobs);
}

void BM_ClusterList(benchmark::State &state)
{
    const QxImage *img = scene();
    int64_t blobs = 0;
    for (auto _ : state) {
        QxSequence *list = qxTransToClusterList(img, 1, 0);
        state.PauseTiming();
        blobs = qsqGetCount(list);
        qxReleaseBlobList(&list);
        state.ResumeTiming();
    }
    state.counters["blobs"] = static_cast<double>(blobs);
}

#if defined(QX_BENCH_OPENCV)
void BM_CvComponentsWithStats(benchmark::State &state)
{
    const QxImage *img = scene();
    cv::setNumThreads(1);
    cv::Mat src(kHeight, kWidth, CV_8U, img->data.ptr, static_cast<size_t>(img->pitch));
    cv::Mat labels, stats, centroids;
    int blobs = 0;
    for (auto _ : state) {
        blobs = cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S) - 1;
        benchmark::DoNotOptimize(labels.data);
    }
    state.counters["blobs"] = blobs;
}
BENCHMARK(BM_CvComponentsWithStats)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_RawList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterList)->Unit(benchmark::kMillisecond);

static const qxbench::Pair kPairs[] = {{"BM_RawList", "BM_CvComponentsWithStats"},
                                       {"BM_ClusterList", "BM_CvComponentsWithStats"}};
QX_BENCH_MAIN(kPairs)

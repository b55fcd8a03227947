// bench_blobs - qxTransToRawList (8-connected, minimum area 0) and
// qxTransToClusterList (8-connected, full scan) on a 4000 x 3000 binary
// scene of about 5000 blobs, against OpenCV's connectedComponentsWithStats
// (8-connected, one thread) on the same pixels.  Our calls also build every
// blob's own image or point list; releasing the list is not timed.
#include "blob_scene.h"
#include "ratio_main.h"

#include <qx/blob.h>
#include <qx/pixo.h>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = qxbench::kSceneWidth;
constexpr int kHeight = qxbench::kSceneHeight;
using qxbench::scene;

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

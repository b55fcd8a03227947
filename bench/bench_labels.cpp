// bench_labels - survo's label matrix by flood fill (qxConvertBinToLabelE2),
// its label list (qxConvertBinToLabelE1) and its two-pass label matrix
// (qxConvertBinToLabel), all 8-connected where there is a choice, on the
// labelling scene, against OpenCV's connectedComponents (8-connected, 32-bit
// labels, one thread) on the same pixels.  Releasing results is not timed.
#include "blob_scene.h"
#include "ratio_main.h"

#include <qx/survo.h>
#include <qx/tablo.h>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = qxbench::kSceneWidth;
constexpr int kHeight = qxbench::kSceneHeight;
using qxbench::scene;

void BM_LabelMatrixFill(benchmark::State &state)
{
    int32_t count = 0;
    for (auto _ : state) {
        QxMatrix *m = qxConvertBinToLabelE2(scene(), 1, &count);
        state.PauseTiming();
        qxDestroyMatrix(m);
        state.ResumeTiming();
    }
    state.counters["components"] = count;
}

void BM_LabelList(benchmark::State &state)
{
    int32_t count = 0;
    for (auto _ : state) {
        QxLabelNode *head = qxConvertBinToLabelE1(scene(), 1, &count);
        state.PauseTiming();
        qxDestroyLabelList(head);
        state.ResumeTiming();
    }
    state.counters["components"] = count;
}

void BM_LabelMatrixTwoPass(benchmark::State &state)
{
    int32_t largest = 0;
    for (auto _ : state) {
        QxMatrix *m = qxConvertBinToLabel(scene(), &largest);
        state.PauseTiming();
        qxDestroyMatrix(m);
        state.ResumeTiming();
    }
    state.counters["largest"] = largest;
}

#if defined(QX_BENCH_OPENCV)
void BM_CvComponents(benchmark::State &state)
{
    const QxImage *img = scene();
    cv::setNumThreads(1);
    cv::Mat src(kHeight, kWidth, CV_8U, img->data.ptr, static_cast<size_t>(img->pitch));
    cv::Mat labels;
    int count = 0;
    for (auto _ : state) {
        count = cv::connectedComponents(src, labels, 8, CV_32S) - 1;
        benchmark::DoNotOptimize(labels.data);
    }
    state.counters["components"] = count;
}
BENCHMARK(BM_CvComponents)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_LabelMatrixFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelMatrixTwoPass)->Unit(benchmark::kMillisecond);

static const qxbench::Pair kPairs[] = {{"BM_LabelMatrixFill", "BM_CvComponents"},
                                       {"BM_LabelList", "BM_CvComponents"},
                                       {"BM_LabelMatrixTwoPass", "BM_CvComponents"}};
QX_BENCH_MAIN(kPairs)

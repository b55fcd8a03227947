// bench_wide - the 16-bit gray paths of the new libraries on a 2000 x 1500
// picture of 12-bit levels, single-threaded, side by side with OpenCV on
// CV_16U:
//   morph 0..3   erode 3 x 3 and 31 x 31 rectangles, dilate 7 x 7 ellipse,
//                open 5 x 5 rectangle          vs cv::erode / dilate / morphologyEx
//   filter 0..4  median 5, median 15 (against a 5 x 5 median: OpenCV has no
//                larger one on CV_16U), box 7 x 7, Gaussian sigma 2,
//                Sobel dx 3 x 3                vs medianBlur, boxFilter,
//                                              GaussianBlur, Sobel (CV_32F)
//   resize 0..2  bilinear to 0.7, bicubic to 1.3, area to 0.45 vs cv::resize
// Every output is made before the timing.
#include "ratio_main.h"

#include <qx/filtra.h>
#include <qx/morfo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <cmath>
#include <random>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Builds one 2000 x 1500 16-bit picture on first use and times library and OpenCV calls on it.
// Each benchmark's range argument picks the operation from parallel tables, so argument n does the
// same work on both sides. Outputs and elements are made before the loop and freed after it, so
// only the call itself is timed. Ratios pair runs by their shared suffix, "BM_QxMorph16/2" with
// "BM_CvMorph16/2". Without OpenCV the peers are never registered and no ratio line is printed.
constexpr int kWidth = 2000, kHeight = 1500;

// Shading, discs and sensor noise in 12-bit levels.
QxImage *picture()
{
    // Built once and never destroyed. Values stay within 12 bits: the largest is 600 + (1999 +
    // 1499) / 2 + 1300 + 299 = 3948, and the smallest is 600.
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_GRAY16, kWidth, kHeight);
        std::mt19937 rng(16);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<uint16_t *>(f->data.ptr + int64_t{y} * f->pitch);
            for (int x = 0; x < kWidth; ++x) {
                const int cx = x % 500 - 250, cy = y % 400 - 200;
                // Discs of radius 150 repeat on a 500 x 400 tile and lift the level by 1300.
                const int disc = cx * cx + cy * cy < 150 * 150 ? 1300 : 0;
                row[x] = static_cast<uint16_t>(600 + (x + y) / 2 + disc + rng() % 300);
            }
        }
        return f;
    }();
    return img;
}

// Each index matches the operation with the same index in kMorphOps, and any index above 2 gives
// the 5 x 5 rectangle. The caller destroys the element with qmfDestroyElement.
QxElement *elementOf(int which)
{
    switch (which) {
    case 0: return qmfCreateElement(QMF_RECT, 3, 3);
    case 1: return qmfCreateElement(QMF_RECT, 31, 31);
    case 2: return qmfCreateElement(QMF_ELLIPSE, 7, 7);
    default: return qmfCreateElement(QMF_RECT, 5, 5);
    }
}

const int kMorphOps[] = {QMF_ERODE, QMF_ERODE, QMF_DILATE, QMF_OPEN};

void BM_QxMorph16(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    QxElement *e = elementOf(which);
    // Same size and type as the source, allocated once so the loop does no allocation.
    QxImage *out = qxCreateImage(QIT_GRAY16, kWidth, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(qmfMorphology(picture(), out, e, kMorphOps[which]));
    qxDestroyImage(out);
    qmfDestroyElement(e);
}
BENCHMARK(BM_QxMorph16)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_QxFilter16(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    QxImage *out = qxCreateImage(QIT_GRAY16, kWidth, kHeight);
    // Sobel writes 32-bit signed gradients into this matrix, rows first; the other filters write
    // to out. Both buffers exist for every argument.
    QxMatrix *grad = qxCreateMatrix(QX_32SC1, kHeight, kWidth);
    for (auto _ : state) {
        switch (which) {
        case 0: benchmark::DoNotOptimize(qxfMedian(picture(), 5, out)); break;
        case 1: benchmark::DoNotOptimize(qxfMedian(picture(), 15, out)); break;
        case 2: benchmark::DoNotOptimize(qxfBox(picture(), 7, 7, out)); break;
        // The 13 is the figure the OpenCV side passes to GaussianBlur as its kernel size.
        case 3: benchmark::DoNotOptimize(qxfGaussian(picture(), 2.0, 13, out)); break;
        default: benchmark::DoNotOptimize(qxfSobel(picture(), 1, 0, 3, grad)); break;
        }
    }
    qxDestroyMatrix(grad);
    qxDestroyImage(out);
}
BENCHMARK(BM_QxFilter16)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

const double kScales[] = {0.7, 1.3, 0.45};
const int kKinds[] = {QXF_LINEAR, QXF_CUBIC, QXF_AREA};

void BM_QxResize16(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    // Truncation gives 1400 x 1050, 2600 x 1950 and 900 x 675. The OpenCV side uses the same
    // expression, so both sides produce equal sizes.
    const int w = static_cast<int>(kWidth * kScales[which]);
    const int h = static_cast<int>(kHeight * kScales[which]);
    QxImage *out = qxCreateImage(QIT_GRAY16, w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxfResize(picture(), w, h, kKinds[which], out));
    qxDestroyImage(out);
}
BENCHMARK(BM_QxResize16)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#if defined(QX_BENCH_OPENCV)
cv::Mat matOf(const QxImage *img)
{
    return cv::Mat(img->height, img->width, CV_16UC1, img->data.ptr,
                   static_cast<size_t>(img->pitch));
}

void BM_CvMorph16(benchmark::State &state)
{
    cv::setNumThreads(1);
    const int which = static_cast<int>(state.range(0));
    QxElement *e = elementOf(which);
    // Wraps the element's cells without copying, so the element is destroyed only after the loop.
    const cv::Mat kernel(e->height, e->width, CV_8UC1, e->cells);
    // Same order as kMorphOps. morphologyEx with MORPH_ERODE or MORPH_DILATE does a plain erosion
    // or dilation.
    const int ops[] = {cv::MORPH_ERODE, cv::MORPH_ERODE, cv::MORPH_DILATE, cv::MORPH_OPEN};
    cv::Mat src = matOf(picture()), out(kHeight, kWidth, CV_16UC1);
    for (auto _ : state)
        cv::morphologyEx(src, out, ops[which], kernel);
    qmfDestroyElement(e);
}
BENCHMARK(BM_CvMorph16)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CvFilter16(benchmark::State &state)
{
    cv::setNumThreads(1);
    const int which = static_cast<int>(state.range(0));
    cv::Mat src = matOf(picture()), out(kHeight, kWidth, CV_16UC1), grad(kHeight, kWidth, CV_32F);
    for (auto _ : state) {
        switch (which) {
        case 0:
        // Cases 0 and 1 both run the 5 x 5 median.
        case 1: cv::medianBlur(src, out, 5); break;
        case 2:
            cv::boxFilter(src, out, CV_16U, cv::Size(7, 7), cv::Point(-1, -1), true,
                          cv::BORDER_REPLICATE);
            break;
        case 3: cv::GaussianBlur(src, out, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); break;
        default: cv::Sobel(src, grad, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE); break;
        }
        // Keeps the writes to out and grad from being dropped, since the loop has no
        // DoNotOptimize.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CvFilter16)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CvResize16(benchmark::State &state)
{
    cv::setNumThreads(1);
    const int which = static_cast<int>(state.range(0));
    const int w = static_cast<int>(kWidth * kScales[which]);
    const int h = static_cast<int>(kHeight * kScales[which]);
    const int kinds[] = {cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_AREA};
    // out is preallocated at the target size and type, so resize reuses it rather than allocating
    // inside the loop.
    cv::Mat src = matOf(picture()), out(h, w, CV_16UC1);
    for (auto _ : state)
        cv::resize(src, out, cv::Size(w, h), 0, 0, kinds[which]);
}
BENCHMARK(BM_CvResize16)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

const qxbench::Pair kPairs[] = {{"BM_QxMorph16", "BM_CvMorph16"},
                                {"BM_QxFilter16", "BM_CvFilter16"},
                                {"BM_QxResize16", "BM_CvResize16"}};

} // namespace

QX_BENCH_MAIN(kPairs)

// bench_morfo - thresholds, morphology and the distance transform on 4000 x
// 3000 pictures, single-threaded, side by side with OpenCV:
//   case 0..3  erode, dilate of the gray picture, 3 x 3 and 31 x 31 rectangles
//   case 4, 5  open, close of the binary blob scene (blob_scene.h), 5 x 5 rectangle
//   case 6, 7  open, close of the blob scene, 7 x 7 ellipse
//   adaptive   block 31, mean (0) and Gaussian (1)   vs cv::adaptiveThreshold
//   distance   the blob scene (0) and its inverse (1) vs cv::distanceTransform
//              DIST_L2, DIST_MASK_PRECISE
// Both sides write into outputs made before the timing, and each of our
// benchmarks first checks that its result equals OpenCV's (an error row
// says when it does not).
#include "blob_scene.h"
#include "ratio_main.h"

#include <qx/morfo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <cstring>
#include <random>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// inverseScene's loops and pixels() assume the blob scene from blob_scene.h has these same
// dimensions.
constexpr int kWidth = 4000, kHeight = 3000;

// Shading, discs and sensor noise.
QxImage *gray()
{
    // The picture is built once, on the first call. Each 500 x 400 tile holds a disc of radius 150
    // raised by 80, over a ramp of (x + y) / 60 and noise of 0 to 39. For example, (250, 200) is a
    // disc centre giving 40 + 7 + 80 = 127 plus noise, while (0, 0) lies outside any disc at 40
    // plus noise.
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_GRAY, kWidth, kHeight);
        std::mt19937 rng(7);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = f->data.ptr + int64_t{y} * f->pitch;
            for (int x = 0; x < kWidth; ++x) {
                const int cx = x % 500 - 250, cy = y % 400 - 200;
                const int disc = cx * cx + cy * cy < 150 * 150 ? 80 : 0;
                row[x] = static_cast<uint8_t>(40 + (x + y) / 60 + disc + rng() % 40);
            }
        }
        return f;
    }();
    return img;
}

const QxImage *inverseScene()
{
    // This copies the blob scene and swaps it, nonzero pixels to 0 and zero to 1, so the distance
    // transform's second case measures the complementary foreground.
    static QxImage *img = [] {
        QxImage *f = qxiDuplicate(qxbench::scene(), nullptr);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = f->data.ptr + int64_t{y} * f->pitch;
            for (int x = 0; x < kWidth; ++x)
                row[x] = row[x] ? 0 : 1;
        }
        return f;
    }();
    return img;
}

// op and shape are passed unchanged both to qmf and to OpenCV's getStructuringElement and
// morphologyEx. binary picks the blob scene instead of the gray picture as the source.
struct MorphCase {
    int op, shape, side;
    bool binary;
};
// The table is indexed by the benchmark argument; DenseRange(0, 7) on both BM_QxMorph and
// BM_CvMorph covers all eight entries.
const MorphCase kCases[] = {
    {QMF_ERODE, QMF_RECT, 3, false},  {QMF_DILATE, QMF_RECT, 3, false},
    {QMF_ERODE, QMF_RECT, 31, false}, {QMF_DILATE, QMF_RECT, 31, false},
    {QMF_OPEN, QMF_RECT, 5, true},    {QMF_CLOSE, QMF_RECT, 5, true},
    {QMF_OPEN, QMF_ELLIPSE, 7, true}, {QMF_CLOSE, QMF_ELLIPSE, 7, true},
};

const QxImage *sourceOf(const MorphCase &c)
{
    return c.binary ? qxbench::scene() : gray();
}

void pixels(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

#if defined(QX_BENCH_OPENCV)
cv::Mat matOf(const QxImage *img)
{
    // The Mat wraps the pixels with the image's pitch as its row step, without copying.
    return cv::Mat(img->height, img->width, CV_8UC1, img->data.ptr, img->pitch);
}

bool sameAs(const QxImage *ours, const cv::Mat &theirs)
{
    // Only width bytes of each row are compared, so padding past the width in either layout is
    // ignored.
    for (int y = 0; y < ours->height; ++y)
        if (std::memcmp(ours->data.ptr + int64_t{y} * ours->pitch, theirs.ptr(y),
                        static_cast<size_t>(ours->width)) != 0)
            return false;
    return true;
}

void cvMorph(const MorphCase &c, const cv::Mat &src, cv::Mat &dst)
{
    // The element is rebuilt inside each call, so on the OpenCV side its construction is part of
    // the timed work, while BM_QxMorph builds its element once.
    const cv::Mat k = cv::getStructuringElement(c.shape, cv::Size(c.side, c.side));
    cv::morphologyEx(src, dst, c.op, k);
}
#endif

void BM_QxMorph(benchmark::State &state)
{
    const MorphCase &c = kCases[state.range(0)];
    QxElement *e = qmfCreateElement(c.shape, c.side, c.side);
    const QxImage *src = sourceOf(c);
    QxImage *out = qxCreateImage(src->imageType, kWidth, kHeight);
    // This untimed call produces the result that is compared with OpenCV's before timing begins.
    qmfMorphology(src, out, e, c.op);
#if defined(QX_BENCH_OPENCV)
    cv::Mat want;
    cvMorph(c, matOf(src), want);
    // Calling SkipWithError before the loop makes the loop run no iterations, so a mismatching
    // case reports an error row instead of a time.
    if (!sameAs(out, want))
        state.SkipWithError("the result differs from OpenCV's");
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(qmfMorphology(src, out, e, c.op));
    qxDestroyImage(out);
    qmfDestroyElement(e);
    pixels(state);
}
BENCHMARK(BM_QxMorph)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_QxAdaptive(benchmark::State &state)
{
    const int method = static_cast<int>(state.range(0));
    QxImage *out = qxCreateImage(QIT_BIN, kWidth, kHeight);
    qmfAdaptiveThreshold(gray(), out, method, 31, 5, QMF_ABOVE);
#if defined(QX_BENCH_OPENCV)
    cv::Mat want;
    // A maximum value of 1 makes OpenCV write 0 and 1, so equality needs the binary output to hold
    // 1 for pixels above the threshold. Block 31 and constant 5 match the qmf call.
    cv::adaptiveThreshold(matOf(gray()), want, 1,
                          method == QMF_ADAPTIVE_MEAN ? cv::ADAPTIVE_THRESH_MEAN_C
                                                      : cv::ADAPTIVE_THRESH_GAUSSIAN_C,
                          cv::THRESH_BINARY, 31, 5);
    if (!sameAs(out, want))
        state.SkipWithError("the result differs from OpenCV's");
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(qmfAdaptiveThreshold(gray(), out, method, 31, 5, QMF_ABOVE));
    qxDestroyImage(out);
    pixels(state);
}
BENCHMARK(BM_QxAdaptive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QxDistance(benchmark::State &state)
{
    const QxImage *src = state.range(0) == 0 ? qxbench::scene() : inverseScene();
    // The output is a 32-bit float matrix, the same element type OpenCV is asked for with CV_32F.
    QxMatrix *out = qxCreateMatrix(QX_32FC1, kHeight, kWidth);
    qmfDistanceTransform(src, out);
#if defined(QX_BENCH_OPENCV)
    cv::Mat want;
    cv::distanceTransform(matOf(src), want, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    // Rows are compared as raw bytes, 4 x 4000 = 16 000 per row, so the floats must agree bit for
    // bit. The loop stops at the first mismatch, so the error is set only once.
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(out->data.ptr + int64_t{y} * out->pitch, want.ptr(y),
                        sizeof(float) * kWidth) != 0) {
            state.SkipWithError("the result differs from OpenCV's");
            break;
        }
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(qmfDistanceTransform(src, out));
    qxDestroyMatrix(out);
    pixels(state);
}
BENCHMARK(BM_QxDistance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#if defined(QX_BENCH_OPENCV)
void BM_CvMorph(benchmark::State &state)
{
    cv::setNumThreads(1);
    const MorphCase &c = kCases[state.range(0)];
    const cv::Mat src = matOf(sourceOf(c));
    // dst already has the size and type OpenCV writes, so the timed calls reuse it rather than
    // allocating.
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    for (auto _ : state) {
        cvMorph(c, src, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    pixels(state);
}
BENCHMARK(BM_CvMorph)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_CvAdaptive(benchmark::State &state)
{
    cv::setNumThreads(1);
    const cv::Mat src = matOf(gray());
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    // Argument 0 selects the mean and 1 the Gaussian, the same mapping BM_QxAdaptive uses.
    const int method =
        state.range(0) == 0 ? cv::ADAPTIVE_THRESH_MEAN_C : cv::ADAPTIVE_THRESH_GAUSSIAN_C;
    for (auto _ : state) {
        cv::adaptiveThreshold(src, dst, 1, method, cv::THRESH_BINARY, 31, 5);
        benchmark::DoNotOptimize(dst.data);
    }
    pixels(state);
}
BENCHMARK(BM_CvAdaptive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CvDistance(benchmark::State &state)
{
    cv::setNumThreads(1);
    const cv::Mat src = matOf(state.range(0) == 0 ? qxbench::scene() : inverseScene());
    cv::Mat dst(kHeight, kWidth, CV_32FC1);
    for (auto _ : state) {
        cv::distanceTransform(src, dst, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        benchmark::DoNotOptimize(dst.data);
    }
    pixels(state);
}
BENCHMARK(BM_CvDistance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Each qx benchmark is paired with its OpenCV counterpart, which is registered with the same
// arguments.
static const qxbench::Pair kPairs[] = {{"BM_QxMorph", "BM_CvMorph"},
                                       {"BM_QxAdaptive", "BM_CvAdaptive"},
                                       {"BM_QxDistance", "BM_CvDistance"}};
QX_BENCH_MAIN(kPairs)

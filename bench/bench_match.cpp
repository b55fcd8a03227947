// bench_match - template matching on a 1024 x 1024 gray scene (blurred
// random texture with noise, fixed seed) and a 64 x 64 template cut from it
// at (397, 611):
//   - qxMatchPatternE1, method -5, step ratio 0.25 and 0 (the finest grid,
//     every placement within reach of a walk), against OpenCV's
//     matchTemplate TM_CCOEFF_NORMED + minMaxLoc;
//   - qxMatchPattern, method -4, capacity 1, against TM_CCORR_NORMED;
//   - qxMatchSingle, method 2, per placement, against a plain loop over the
//     4096 pixels.
// Every run checks that the placement found is the one the template was cut
// from (OpenCV's too); a run that finds another is reported as an error.
// OpenCV runs on one thread, as the SDK starts none.
#include "ratio_main.h"

#include <qx/fynd.h>
#include <qx/pixo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSize = 1024;
constexpr int kT = 64;
constexpr int kX = 397, kY = 611; // where the template is cut

// One pass of a (2r+1)-wide running box along rows (or columns).
void boxBlur(std::vector<float> &v, int r, bool across)
{
    std::vector<float> out(v.size());
    for (int line = 0; line < kSize; ++line) {
        auto idx = [&](int i) { return across ? line * kSize + i : i * kSize + line; };
        double sum = 0;
        int n = 0;
        for (int i = 0; i < r && i < kSize; ++i, ++n)
            sum += v[idx(i)];
        for (int i = 0; i < kSize; ++i) {
            if (i + r < kSize) {
                sum += v[idx(i + r)];
                ++n;
            }
            if (i - r - 1 >= 0) {
                sum -= v[idx(i - r - 1)];
                --n;
            }
            out[idx(i)] = static_cast<float>(sum / n);
        }
    }
    v.swap(out);
}

QxImage *makeScene()
{
    std::mt19937 rng(20241213);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(kSize) * kSize);
    for (float &p : v)
        p = u(rng);
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(v, 5, true);
        boxBlur(v, 5, false);
    }
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const float a = *lo, b = *hi;
    QxImage *img = qxCreateImage(QIT_GRAY, kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float g = 20 + 215 * (v[y * kSize + x] - a) / (b - a) + 16 * (u(rng) - 0.5f);
            img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] =
                static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f) + 0.5f);
        }
    return img;
}

const QxImage *scene()
{
    static QxImage *img = makeScene();
    return img;
}

const QxImage *templ()
{
    static QxImage *t = [] {
        QxImage *img = qxCreateImage(QIT_GRAY, kT, kT);
        for (int y = 0; y < kT; ++y)
            std::memcpy(img->data.ptr + static_cast<int64_t>(y) * img->pitch,
                        scene()->data.ptr + static_cast<int64_t>(kY + y) * scene()->pitch + kX, kT);
        return img;
    }();
    return t;
}

// The argument is the step ratio in hundredths.
void BM_PatternE1(benchmark::State &state)
{
    const float ratio = static_cast<float>(state.range(0)) / 100.0f;
    QxMatchResult r[1] = {};
    for (auto _ : state) {
        int n = qxMatchPatternE1(scene(), nullptr, templ(), nullptr, -5, 0, ratio, 0.5, 0, r, 1);
        benchmark::DoNotOptimize(n);
    }
    if (r[0].x != kX + kT / 2 || r[0].y != kY + kT / 2)
        state.SkipWithError("qxMatchPatternE1 found another placement");
    state.counters["score"] = r[0].score;
}

// Steps of 8 (ratio 0.125); placements of a correlation of 0.985 or more
// are expanded.
void BM_Pattern(benchmark::State &state)
{
    QxMatchResult r[1] = {};
    for (auto _ : state) {
        int n = qxMatchPattern(scene(), templ(), nullptr, -4, 0, 0.125f, 0.985, 0.99, r, 1);
        benchmark::DoNotOptimize(n);
    }
    if (r[0].x != kX || r[0].y != kY)
        state.SkipWithError("qxMatchPattern found another placement");
    state.counters["score"] = r[0].score;
}

// Placements on a diagonal band, the same for both sides.
constexpr int kPlacements = 256;

void BM_SingleSAD(benchmark::State &state)
{
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPlacements; ++i)
            sum += qxMatchSingle(scene(), 3 * i + kT / 2, 2 * i + kT / 2, templ(), nullptr, 2);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
}

uint32_t plainSAD(const QxImage *s, int px, int py, const QxImage *t)
{
    uint32_t sum = 0;
    for (int y = 0; y < kT; ++y) {
        const uint8_t *a = t->data.ptr + static_cast<int64_t>(y) * t->pitch;
        const uint8_t *b = s->data.ptr + static_cast<int64_t>(py + y) * s->pitch + px;
        for (int x = 0; x < kT; ++x)
            sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
    }
    return sum;
}

void BM_PlainSAD(benchmark::State &state)
{
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPlacements; ++i)
            sum += plainSAD(scene(), 3 * i, 2 * i, templ());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
}

#if defined(QX_BENCH_OPENCV)
void cvMatch(benchmark::State &state, int method)
{
    cv::setNumThreads(1);
    const QxImage *s = scene(), *t = templ();
    cv::Mat src(kSize, kSize, CV_8U, s->data.ptr, static_cast<size_t>(s->pitch));
    cv::Mat tpl(kT, kT, CV_8U, t->data.ptr, static_cast<size_t>(t->pitch));
    cv::Mat result;
    cv::Point best;
    double value = 0;
    for (auto _ : state) {
        cv::matchTemplate(src, tpl, result, method);
        cv::minMaxLoc(result, nullptr, &value, nullptr, &best);
        benchmark::DoNotOptimize(best);
    }
    if (best.x != kX || best.y != kY)
        state.SkipWithError("OpenCV found another placement");
    state.counters["score"] = value;
}

// The argument only pairs the figure with each of BM_PatternE1's.
void BM_CvCCoeffNormed(benchmark::State &state)
{
    cvMatch(state, cv::TM_CCOEFF_NORMED);
}

void BM_CvCCorrNormed(benchmark::State &state)
{
    cvMatch(state, cv::TM_CCORR_NORMED);
}
BENCHMARK(BM_CvCCoeffNormed)->Arg(25)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvCCorrNormed)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_PatternE1)->Arg(25)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleSAD)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSAD)->Unit(benchmark::kMicrosecond);

static const qxbench::Pair kPairs[] = {{"BM_PatternE1", "BM_CvCCoeffNormed"},
                                       {"BM_Pattern", "BM_CvCCorrNormed"},
                                       {"BM_SingleSAD", "BM_PlainSAD"}};
QX_BENCH_MAIN(kPairs)

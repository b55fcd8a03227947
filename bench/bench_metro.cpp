// bench_metro - gauging hot paths.
//
//   BM_EdgesSubpix     sub-pixel edge chains of a 4000 x 3000 scene
//                      (sigma 1, thresholds 10 and 20 grey levels per pixel)
//   BM_CvGaussCanny    OpenCV's GaussianBlur (7 x 7, sigma 1) then Canny
//                      (3 x 3 Sobel, L2 magnitude, the same thresholds times
//                      8, the Sobel's gain) on the same scene, one thread:
//                      pixel-accurate edges with the same smoothing
//   BM_CvCanny         Canny alone, for information
//   BM_FitCircle       the geometric circle fit (algebraic start, then
//                      Levenberg-Marquardt) of 10 000 noisy points
#include <qx/metro.h>
#include <qx/pixo.h>

#include "ratio_main.h"

#include <cmath>
#include <random>
#include <vector>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kW = 4000, kH = 3000;

// A scene of blurred discs and bars on a shaded ground with noise: edges of
// every direction and contrast, and flat areas between them.
const std::vector<uint8_t> &scene()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<float> v(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                v[static_cast<size_t>(y) * kW + x] = 60.0f + 30.0f * x / kW + 20.0f * y / kH;
        std::mt19937 rng(12);
        std::uniform_real_distribution<float> ux(0, kW), uy(0, kH), ur(8, 90), uc(-80, 110);
        for (int k = 0; k < 600; ++k) {
            const float cx = ux(rng), cy = uy(rng), r = ur(rng), c = uc(rng);
            const bool bar = k % 3 == 0;
            const int x0 = std::max(0, static_cast<int>(cx - r - 3)),
                      x1 = std::min(kW - 1, static_cast<int>(cx + r + 3));
            const int y0 = std::max(0, static_cast<int>(cy - r - 3)),
                      y1 = std::min(kH - 1, static_cast<int>(cy + r + 3));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float d = bar ? std::max(std::fabs(x - cx), std::fabs(y - cy) * 2.0f) - r
                                        : std::hypot(x - cx, y - cy) - r;
                    v[static_cast<size_t>(y) * kW + x] += c * 0.5f * (1 - std::erf(d / 1.414f));
                }
        }
        std::normal_distribution<float> noise(0, 2);
        std::vector<uint8_t> out(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            out[i] = static_cast<uint8_t>(std::clamp(std::round(v[i] + noise(rng)), 0.0f, 255.0f));
        return out;
    }();
    return pixels;
}

void BM_EdgesSubpix(benchmark::State &state)
{
    const auto &px = scene();
    QxImage *img = qxCreateImage(QIT_GRAY, kW, kH);
    for (int y = 0; y < kH; ++y)
        std::copy_n(px.data() + static_cast<size_t>(y) * kW, kW, img->data.ptr + y * img->pitch);
    int64_t points = 0;
    for (auto _ : state) {
        QxEdgeChains *c = qxmEdgesSubpix(img, 1.0, 10, 20);
        points = c ? c->pointCount : -1;
        qxmDestroyEdgeChains(c);
    }
    state.counters["points"] = static_cast<double>(points);
    qxDestroyImage(img);
}
BENCHMARK(BM_EdgesSubpix)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#if defined(QX_BENCH_OPENCV)
void BM_CvGaussCanny(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat src(kH, kW, CV_8UC1, const_cast<uint8_t *>(scene().data())), blurred, edges;
    for (auto _ : state) {
        cv::GaussianBlur(src, blurred, cv::Size(7, 7), 1.0, 1.0, cv::BORDER_REPLICATE);
        cv::Canny(blurred, edges, 80, 160, 3, true);
    }
    state.counters["points"] = cv::countNonZero(edges);
}
BENCHMARK(BM_CvGaussCanny)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CvCanny(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat src(kH, kW, CV_8UC1, const_cast<uint8_t *>(scene().data())), edges;
    for (auto _ : state)
        cv::Canny(src, edges, 80, 160, 3, true);
}
BENCHMARK(BM_CvCanny)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

void BM_FitCircle(benchmark::State &state)
{
    std::mt19937 rng(2);
    std::normal_distribution<double> g(0, 0.5);
    std::vector<__qx_point_f64_> pts(10000);
    for (size_t i = 0; i < pts.size(); ++i) {
        const double a = 2 * 3.14159265358979 * i / pts.size();
        pts[i] = {1200.5 + 300 * std::cos(a) + g(rng), 900.25 + 300 * std::sin(a) + g(rng)};
    }
    QxCircleFit c{};
    for (auto _ : state)
        benchmark::DoNotOptimize(qxmFitCircle(pts.data(), 10000, QXM_FIT_LSQ, &c));
    state.counters["radius"] = c.radius;
}
BENCHMARK(BM_FitCircle)->Unit(benchmark::kMicrosecond);

} // namespace

static const qxbench::Pair kPairs[] = {{"BM_EdgesSubpix", "BM_CvGaussCanny"},
                                       {"BM_EdgesSubpix", "BM_CvCanny"}};
QX_BENCH_MAIN(kPairs)

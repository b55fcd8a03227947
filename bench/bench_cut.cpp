// bench_cut - the per-frame shot of the path cut tool: a bull's-eye of 20
// rings and a rake of 200 teeth laid over a 4000 x 3000 RGB frame, sampled
// bilinearly, against OpenCV's remap with INTER_LINEAR taking the same
// samples (float maps holding the same positions, one output pixel per
// sample, constant 0 border), single-threaded.
//
// Our shot writes three doubles per sample into the path items; remap
// writes three bytes.  OpenCV interpolates in fixed point with 1/32-pixel
// steps; the shot keeps the exact bilinear value.
#include "ratio_main.h"

#include <qx/pixo.h>
#include <qx/trax.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

QxImage *frame()
{
    static QxImage *img = [] {
        QxImage *f = qxCreateImage(QIT_RGB, kWidth, kHeight);
        std::mt19937 rng(7);
        for (int64_t i = 0; i < f->size; ++i)
            f->data.ptr[i] = static_cast<uint8_t>(rng());
        return f;
    }();
    return img;
}

QxCut *bullsEye()
{
    static QxCut *cut = [] {
        QxCut *c = qxCreateCut(QCT_BULLSEYE);
        const double g[] = {2000, 1500, 100, 1400, 20};
        for (int i = 0; i < 5; ++i)
            qctSetGeometry(c, i, g[i]);
        qctUpdateMap(c);
        return c;
    }();
    return cut;
}

QxCut *rake()
{
    static QxCut *cut = [] {
        QxCut *c = qxCreateCut(QCT_RAKE);
        const double g[] = {100, 100, 3900, 2900, 0, 200};
        for (int i = 0; i < 6; ++i)
            qctSetGeometry(c, i, g[i]);
        qctUpdateMap(c);
        return c;
    }();
    return cut;
}

// The cut's sample positions as remap's float maps, in rows of 1000 (remap
// takes sizes below 32767); the last row is padded with the last position.
struct Maps {
    cv::Mat x, y;
};

Maps mapsOf(const QxCut *cut)
{
    std::vector<float> xs, ys;
    for (int32_t p = 0; p < qctGetCount(cut); ++p) {
        const QxPath *path = qctGetAt(cut, p);
        for (int32_t i = 0; i < path->length; ++i) {
            xs.push_back(static_cast<float>(path->pItemArray[i].x));
            ys.push_back(static_cast<float>(path->pItemArray[i].y));
        }
    }
    const size_t w = 1000, rows = (xs.size() + w - 1) / w;
    xs.resize(rows * w, xs.back());
    ys.resize(rows * w, ys.back());
    Maps m;
    m.x = cv::Mat(static_cast<int>(rows), static_cast<int>(w), CV_32F, xs.data()).clone();
    m.y = cv::Mat(static_cast<int>(rows), static_cast<int>(w), CV_32F, ys.data()).clone();
    return m;
}

int64_t samples(const QxCut *cut)
{
    int64_t n = 0;
    for (int32_t p = 0; p < qctGetCount(cut); ++p)
        n += qctGetAt(cut, p)->length;
    return n;
}

void shot(benchmark::State &state, QxCut *cut)
{
    QxImage *img = frame();
    for (auto _ : state) {
        qctShot(cut, img, 0, 0);
        benchmark::DoNotOptimize(qctGetAt(cut, 0)->pItemArray[1].value[0]);
    }
    state.SetItemsProcessed(state.iterations() * samples(cut));
}

void remap(benchmark::State &state, QxCut *cut)
{
    cv::setNumThreads(1);
    QxImage *img = frame();
    cv::Mat src(kHeight, kWidth, CV_8UC3, img->data.ptr, img->pitch);
    Maps m = mapsOf(cut);
    cv::Mat dst;
    for (auto _ : state) {
        cv::remap(src, dst, m.x, m.y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations() * samples(cut));
}

void BM_ShotBullsEye(benchmark::State &s)
{
    shot(s, bullsEye());
}
void BM_RemapBullsEye(benchmark::State &s)
{
    remap(s, bullsEye());
}
void BM_ShotRake(benchmark::State &s)
{
    shot(s, rake());
}
void BM_RemapRake(benchmark::State &s)
{
    remap(s, rake());
}

// Both cuts in one frame, as an inspection shoots them.
void BM_ShotBoth(benchmark::State &s)
{
    QxImage *img = frame();
    for (auto _ : s) {
        qctShot(bullsEye(), img, 0, 0);
        qctShot(rake(), img, 0, 0);
    }
    s.SetItemsProcessed(s.iterations() * (samples(bullsEye()) + samples(rake())));
}

void BM_RemapBoth(benchmark::State &s)
{
    cv::setNumThreads(1);
    QxImage *img = frame();
    cv::Mat src(kHeight, kWidth, CV_8UC3, img->data.ptr, img->pitch);
    Maps a = mapsOf(bullsEye()), b = mapsOf(rake());
    cv::Mat da, db;
    for (auto _ : s) {
        cv::remap(src, da, a.x, a.y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        cv::remap(src, db, b.x, b.y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    }
    s.SetItemsProcessed(s.iterations() * (samples(bullsEye()) + samples(rake())));
}

BENCHMARK(BM_ShotBullsEye)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapBullsEye)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotRake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapRake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotBoth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapBoth)->Unit(benchmark::kMillisecond);

const qxbench::Pair kPairs[] = {{"BM_ShotBullsEye", "BM_RemapBullsEye"},
                                {"BM_ShotRake", "BM_RemapRake"},
                                {"BM_ShotBoth", "BM_RemapBoth"}};

} // namespace

QX_BENCH_MAIN(kPairs)

// bench_contours - every outline of a 4000 x 3000 binary scene, of two
// kinds (the argument): 0 about 5000 shapes (ellipses, rings, turned bars,
// crosses, discs with two holes and specks), 1 5000 filled ellipses of
// varied size and turn, a quarter of them with an off-centre hole (about
// 375 000 outline points), both from a fixed seed: qxFindContours and the
// bare chain kernel
// against OpenCV's findContours with RETR_LIST and CHAIN_APPROX_NONE, which
// traces the same borders (8-connected objects, holes included, every
// border pixel).  OpenCV runs on one thread, as the SDK does.
#include "ratio_main.h"

#include <qx/colx.h>
#include <qx/kernx.h>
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

// Both scenes and the OpenCV matrix wrapping them use these dimensions, so the image pitch is read
// from the image rather than assumed.
constexpr int kWidth = 4000, kHeight = 3000;

// Owns one binary image whose pixels are 0 (background) or 1 (object), built once from a fixed
// seed so every run and every library sees the same pixels.
class Scene {
public:
    // Any kind other than 1 gets the shape grid; the whole buffer is zeroed first because painting
    // only ever sets pixels to 1.
    explicit Scene(int kind) : img_(qxCreateImage(QIT_BIN, kWidth, kHeight))
    {
        std::memset(img_->data.ptr, 0, static_cast<size_t>(img_->size));
        if (kind == 1) {
            blobs();
            return;
        }
        std::mt19937 rng(20261213);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A jittered grid of 80 x 60 shapes, then specks anywhere.
        for (int gy = 0; gy < 60; ++gy)
            for (int gx = 0; gx < 80; ++gx) {
                double cx = gx * 50 + 25 + (unit(rng) - 0.5) * 16;
                double cy = gy * 50 + 25 + (unit(rng) - 0.5) * 16;
                // Semi-axes: a lies in [6, 20) and b in [4, a), so b never exceeds a.
                double a = 6 + unit(rng) * 14, b = 4 + unit(rng) * (a - 4);
                double t = unit(rng) * M_PI, c = std::cos(t), s = std::sin(t);
                // Picks one of five shapes per cell; inside the loop this name hides the
                // constructor's argument, and the lambda's switch sees this one.
                int kind = static_cast<int>(unit(rng) * 5);
                // The box radius a + 2 covers every shape, since none reaches farther than a from
                // the centre along either axis.
                paint(cx, cy, a + 2, [&](double dx, double dy) {
                    // Rotates the offset into the shape's own axes, so one test serves every turn
                    // t.
                    double u = dx * c + dy * s, v = -dx * s + dy * c;
                    double e = (u * u) / (a * a) + (v * v) / (b * b);
                    switch (kind) {
                    case 0: // ellipse
                        return e <= 1;
                    case 1: // ring
                        // Only the band 0.3 < e <= 1 is filled, leaving an elliptic hole.
                        return e <= 1 && e > 0.3;
                    case 2: // turned bar
                        return std::fabs(u) <= a && std::fabs(v) <= b / 2;
                    case 3: // cross
                        return (std::fabs(u) <= a && std::fabs(v) <= 2.5) ||
                               (std::fabs(v) <= a && std::fabs(u) <= 2.5);
                    default: { // disc with two holes
                        // Each hole has radius h / 2 = a / 5 and sits at u = ±a/2; for a = 10 that
                        // gives two holes of radius 2 centred 5 pixels either side.
                        double r2 = dx * dx + dy * dy, h = a / 2.5;
                        double p = (u - a / 2) * (u - a / 2) + v * v,
                               q = (u + a / 2) * (u + a / 2) + v * v;
                        return r2 <= a * a && p > h * h / 4 && q > h * h / 4;
                    }
                    }
                });
            }
        // x and y stop at the size minus 3, so the largest 3 x 3 speck still ends on the last row
        // and column.
        std::uniform_int_distribution<int> px(0, kWidth - 3), py(0, kHeight - 3), sz(1, 3);
        for (int i = 0; i < 200; ++i) {
            int x = px(rng), y = py(rng), n = sz(rng);
            for (int yy = y; yy < y + n; ++yy)
                std::memset(img_->data.ptr + static_cast<int64_t>(yy) * img_->pitch + x, 1, n);
        }
    }
    ~Scene() { qxDestroyImage(img_); }
    const QxImage *image() const { return img_; }

private:
    // A jittered grid of 100 x 50 cells (40 x 60 pixels), one filled ellipse
    // in each; every fourth or so has a hole of about half its size, off
    // centre.
    void blobs()
    {
        // A different seed from the shape grid, so the two scenes are unrelated.
        std::mt19937 rng(20261214);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int gy = 0; gy < 50; ++gy)
            for (int gx = 0; gx < 100; ++gx) {
                double a = 6.5 + unit(rng) * 13, b = a * (0.65 + 0.35 * unit(rng));
                // The jitter shrinks as the ellipse grows, keeping it inside its 40-pixel-wide
                // cell: a = 10 allows ±9 pixels, and a = 19 allows none.
                double cx = gx * 40 + 20 + (unit(rng) - 0.5) * std::max(0.0, 38 - 2 * a);
                double cy = gy * 60 + 30 + (unit(rng) - 0.5) * (58 - 2 * a);
                double t = unit(rng) * M_PI, c = std::cos(t), s = std::sin(t);
                bool hole = unit(rng) < 0.25;
                paint(cx, cy, a + 2, [&](double dx, double dy) {
                    double u = dx * c + dy * s, v = -dx * s + dy * c;
                    if ((u * u) / (a * a) + (v * v) / (b * b) > 1)
                        return false;
                    // The hole is centred a / 5 along the major axis, with semi-axes about 0.55 of
                    // the outer ones, so it always stays inside the ellipse.
                    double hu = u - a / 5;
                    return !hole || (hu * hu) / (a * a * 0.3) + (v * v) / (b * b * 0.3) > 1;
                });
            }
    }

    // Clamps the bounding box to the image and sets to 1 every pixel whose offset from the centre
    // passes the test; r must cover the whole shape.
    template <typename Inside> void paint(double cx, double cy, double r, Inside inside)
    {
        int x0 = std::max(0, static_cast<int>(cx - r)),
            x1 = std::min(kWidth - 1, static_cast<int>(cx + r));
        int y0 = std::max(0, static_cast<int>(cy - r)),
            y1 = std::min(kHeight - 1, static_cast<int>(cy + r));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (inside(x - cx, y - cy))
                    img_->data.ptr[static_cast<int64_t>(y) * img_->pitch + x] = 1;
    }
    QxImage *img_;
};

const Scene &scene(int kind)
{
    // Both scenes are built together on the first call, before any timed loop begins, so scene
    // building is never timed.
    static Scene shapes(0), blobs(1);
    return kind == 0 ? shapes : blobs;
}

void BM_QxFindContours(benchmark::State &state)
{
    const QxImage *img = scene(static_cast<int>(state.range(0))).image();
    int64_t contours = 0, points = 0;
    // Counting the points and releasing the contours both happen inside the timed loop, so the
    // OpenCV side is timed with its own result building and counting.
    for (auto _ : state) {
        QxSequence *seq = qxFindContours(img, 0, 0x10000, 7, 0);
        contours = qsqGetCount(seq);
        points = 0;
        // Guards a null result before the points are summed from each contour's arrSize.
        for (QxSequenceNode *n = seq ? seq->first : nullptr; n; n = n->next)
            points += static_cast<QxContour *>(n->value)->arrSize;
        qxReleaseContours(&seq);
    }
    state.counters["contours"] = static_cast<double>(contours);
    state.counters["points"] = static_cast<double>(points);
}

void BM_KernelChains(benchmark::State &state)
{
    const QxImage *img = scene(static_cast<int>(state.range(0))).image();
    int64_t contours = 0;
    for (auto _ : state) {
        QxSequence *seq = qxCreateSequence(nullptr);
        // The count comes from the kernel's return value, while its descriptors are freed one by
        // one before the sequence itself, all still timed.
        contours = iqxGetContourChain(img, 1, 1, 7, seq);
        for (QxSequenceNode *n = seq->first; n; n = n->next)
            iqxReleaseGccDescriptor(static_cast<QxGccDescriptor *>(n->value));
        qxDestroySequence(seq);
    }
    state.counters["contours"] = static_cast<double>(contours);
}

#if defined(QX_BENCH_OPENCV)
void BM_CvFindContours(benchmark::State &state)
{
    cv::setNumThreads(1);
    const QxImage *img = scene(static_cast<int>(state.range(0))).image();
    // Wraps the scene bytes with their pitch; any pixel of value 1 counts as object for
    // findContours.
    cv::Mat mat(kHeight, kWidth, CV_8UC1, img->data.ptr, static_cast<size_t>(img->pitch));
    int64_t contours = 0, points = 0;
    for (auto _ : state) {
        // A fresh vector each round, so its allocation is timed just as the library's sequence
        // creation is.
        std::vector<std::vector<cv::Point>> found;
        cv::findContours(mat, found, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        contours = static_cast<int64_t>(found.size());
        points = 0;
        for (const auto &c : found)
            points += static_cast<int64_t>(c.size());
    }
    state.counters["contours"] = static_cast<double>(contours);
    state.counters["points"] = static_cast<double>(points);
}
// Arg 0 and 1 pick the two scenes; UseRealTime reports wall-clock time.
BENCHMARK(BM_CvFindContours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_QxFindContours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KernelChains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each pair names two benchmarks whose times QX_BENCH_MAIN compares.
const qxbench::Pair kPairs[] = {{"BM_QxFindContours", "BM_CvFindContours"},
                                {"BM_KernelChains", "BM_CvFindContours"}};

} // namespace

QX_BENCH_MAIN(kPairs)

// blob_scene.h - the 4000 x 3000 binary scene of the labelling benchmarks:
// about 5000 blobs made of filled ellipses, rectangles and rings of random
// size and angle, with a fixed seed, so every run and every program sees the
// same pixels.
#ifndef QX_BENCH_BLOB_SCENE_H
#define QX_BENCH_BLOB_SCENE_H

#include <qx/pixo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace qxbench {

constexpr int kSceneWidth = 4000;
constexpr int kSceneHeight = 3000;

// A new QIT_BIN image of the scene (null when memory runs out).
inline QxImage *makeBlobScene()
{
    constexpr int kShapes = 6500; // overlaps merge them into about 5000 blobs
    const int kWidth = kSceneWidth, kHeight = kSceneHeight;
    QxImage *img = qxCreateImage(QIT_BIN, kWidth, kHeight);
    if (!img)
        return nullptr;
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

// The scene made once per program and kept for every benchmark of it.
inline const QxImage *scene()
{
    static QxImage *img = makeBlobScene();
    return img;
}

} // namespace qxbench

#endif

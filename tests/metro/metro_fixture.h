// metro_fixture.h - pictures rendered at known sub-pixel geometry for the
// gauging tests: blurred steps along a line, blurred discs, with optional
// noise, rounded to bytes as a camera would give them.
#ifndef QX_TEST_METRO_FIXTURE_H
#define QX_TEST_METRO_FIXTURE_H

#include <qx/metro.h>
#include <qx/pixo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace metrotest {

constexpr double kPi = 3.14159265358979323846;

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using ImagePtr = std::unique_ptr<QxImage, ImageDeleter>;

// A gray picture whose pixel (x, y) is value(x, y) plus Gaussian noise of
// sigma noise, rounded and clamped to a byte.
inline ImagePtr render(int32_t w, int32_t h, const std::function<double(double, double)> &value,
                       double noise = 0, uint32_t seed = 7)
{
    ImagePtr img(qxCreateImage(QIT_GRAY, w, h));
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, noise > 0 ? noise : 1.0);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t *row = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        for (int32_t x = 0; x < w; ++x) {
            double v = value(x, y) + (noise > 0 ? n(rng) : 0.0);
            v = std::round(v);
            row[x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    return img;
}

// An ideal step blurred by a Gaussian of sigma blur: dark + contrast * Phi(d
// / blur), d the signed distance past the edge.
inline double blurredStep(double d, double dark = 60, double contrast = 100, double blur = 1.0)
{
    return dark + contrast * 0.5 * (1 + std::erf(d / (blur * std::sqrt(2.0))));
}

// Bright past the line through (px, py) whose normal points at angle
// degrees.
inline ImagePtr stepImage(int32_t w, int32_t h, double px, double py, double angle,
                          double noise = 0, uint32_t seed = 7)
{
    const double nx = std::cos(angle * kPi / 180), ny = std::sin(angle * kPi / 180);
    return render(
        w, h, [=](double x, double y) { return blurredStep((x - px) * nx + (y - py) * ny); }, noise,
        seed);
}

// A bright disc on a dark ground, its rim blurred.
inline ImagePtr discImage(int32_t w, int32_t h, double cx, double cy, double r, double noise = 0,
                          uint32_t seed = 7)
{
    return render(
        w, h, [=](double x, double y) { return blurredStep(r - std::hypot(x - cx, y - cy)); },
        noise, seed);
}

inline QxEdgeParams edgeParams(double sigma = 1.0, double threshold = 10,
                               int32_t polarity = QXM_POLARITY_ALL, int32_t select = QXM_SELECT_ALL)
{
    QxEdgeParams p;
    p.sigma = sigma;
    p.threshold = threshold;
    p.polarity = polarity;
    p.select = select;
    return p;
}

} // namespace metrotest

#endif // QX_TEST_METRO_FIXTURE_H

// shapo_fixture.h - scenes for the shape model tests: the sample picture in
// gray, parts of it rendered at a known pose by bilinear sampling, and gray
// images made from plain pixel arrays.
#ifndef QX_TESTS_SHAPO_FIXTURE_H
#define QX_TESTS_SHAPO_FIXTURE_H

#include <qx/qx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace shapotest {

struct Gray {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> px;
    uint8_t at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * width + x]; }
    uint8_t &at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * width + x]; }
};

// The sample picture (blue-first colour) in gray; empty when it cannot be
// read.
inline Gray samplePicture()
{
    Gray g;
    QxImage *img = qxLoadImage(QX_SAMPLE_IMAGE, nullptr, 0);
    if (!img)
        return g;
    if (qxiCvt24To8(img, 0) == 1) {
        g.width = img->width;
        g.height = img->height;
        g.px.resize(static_cast<size_t>(g.width) * g.height);
        for (int32_t y = 0; y < g.height; ++y)
            std::memcpy(&g.at(0, y), img->data.ptr + static_cast<int64_t>(y) * img->pitch,
                        static_cast<size_t>(g.width));
    }
    qxDestroyImage(img);
    return g;
}

inline Gray crop(const Gray &src, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    Gray g;
    g.width = w;
    g.height = h;
    g.px.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            g.at(x, y) = src.at(x0 + x, y0 + y);
    return g;
}

// A gray image holding the pixels; destroyed by the caller.
inline QxImage *toImage(const Gray &g)
{
    QxImage *img = qxCreateImage(QIT_GRAY, g.width, g.height);
    if (!img)
        return nullptr;
    for (int32_t y = 0; y < g.height; ++y)
        std::memcpy(img->data.ptr + static_cast<int64_t>(y) * img->pitch,
                    &g.px[static_cast<size_t>(y) * g.width], static_cast<size_t>(g.width));
    return img;
}

struct ImageHolder {
    QxImage *img;
    explicit ImageHolder(QxImage *i) : img(i) {}
    ~ImageHolder() { qxDestroyImage(img); }
    ImageHolder(const ImageHolder &) = delete;
    ImageHolder &operator=(const ImageHolder &) = delete;
};

inline double bilinear(const Gray &src, double x, double y, double outside)
{
    if (!(x >= 0 && y >= 0 && x <= src.width - 1 && y <= src.height - 1))
        return outside;
    int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    x0 = std::min(x0, src.width - 2);
    y0 = std::min(y0, src.height - 2);
    const double fx = x - x0, fy = y - y0;
    const double a = src.at(x0, y0) + (src.at(x0 + 1, y0) - src.at(x0, y0)) * fx;
    const double b = src.at(x0, y0 + 1) + (src.at(x0 + 1, y0 + 1) - src.at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// The picture rendered into dst so that the template cut at (ox, oy) with
// size tw x th lands at pose (x, y, angle, scale): every scene point q
// samples the picture at c + R(angle)^T (q - (x, y)) / scale + (ox, oy).
// Only pixels within the disc of radius `reach` around (x, y) are written
// when reach > 0 (to paste a part with its surroundings onto another
// scene), and only those brighter than `above` (to paste the part alone).
inline void render(const Gray &src, int32_t ox, int32_t oy, int32_t tw, int32_t th, double x,
                   double y, double angleDeg, double scale, Gray &dst, double reach = 0,
                   double above = -1)
{
    const double a = angleDeg * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = (tw - 1) * 0.5 + ox, cy = (th - 1) * 0.5 + oy;
    for (int32_t v = 0; v < dst.height; ++v)
        for (int32_t u = 0; u < dst.width; ++u) {
            const double dx = u - x, dy = v - y;
            if (reach > 0 && dx * dx + dy * dy > reach * reach)
                continue;
            const double px = cx + (c * dx - s * dy) / scale;
            const double py = cy + (s * dx + c * dy) / scale;
            const double val = bilinear(src, px, py, -1);
            if (val >= 0 && val > above)
                dst.at(u, v) = static_cast<uint8_t>(std::lround(val));
        }
}

// A plain scene: the picture's belt colour with a faint grid, as a
// background to render parts onto.
inline Gray belt(int32_t w, int32_t h, uint8_t level = 45)
{
    Gray g;
    g.width = w;
    g.height = h;
    g.px.assign(static_cast<size_t>(w) * h, level);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x % 20 == 0 || y % 20 == 0)
                g.at(x, y) = static_cast<uint8_t>(level + 6);
    return g;
}

inline void addNoise(Gray &g, double sigma, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, sigma);
    for (uint8_t &p : g.px)
        p = static_cast<uint8_t>(std::clamp(std::lround(p + n(rng)), 0L, 255L));
}

inline void applyGamma(Gray &g, double gamma)
{
    for (uint8_t &p : g.px)
        p = static_cast<uint8_t>(std::lround(255.0 * std::pow(p / 255.0, gamma)));
}

// Covers the part with a grey sheet from the side the direction dir
// (radians) points to, up to the line that hides share of the model's edge
// points placed at the true pose.
inline void cover(Gray &scene, const QxShapeModel *model, double x, double y, double angle,
                  double scale, double share, double dir)
{
    const QxShapeMatch pose{x, y, angle, scale, 0};
    std::vector<__qx_point_f64_> pts(
        static_cast<size_t>(qxGetShapeModelPoints(model, &pose, nullptr, 0)));
    qxGetShapeModelPoints(model, &pose, pts.data(), static_cast<int32_t>(pts.size()));
    const double ux = std::cos(dir), uy = std::sin(dir);
    std::vector<double> along;
    for (const __qx_point_f64_ &p : pts)
        along.push_back(p.x * ux + p.y * uy);
    if (along.empty())
        return;
    std::sort(along.begin(), along.end());
    const double cut = along[static_cast<size_t>((1 - share) * (along.size() - 1))];
    for (int32_t v = 0; v < scene.height; ++v)
        for (int32_t u = 0; u < scene.width; ++u)
            if (u * ux + v * uy >= cut)
                scene.at(u, v) = 90;
}

// Angle difference folded into (-180, 180].
inline double angleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

} // namespace shapotest

#endif // QX_TESTS_SHAPO_FIXTURE_H

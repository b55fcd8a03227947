// Helpers for the matching tests: owning images, fixtures, and scores
// computed the slow way from the difference, product and square tables.
#ifndef QX_TEST_MATCH_HELPERS_H
#define QX_TEST_MATCH_HELPERS_H

#include <qx/fynd.h>
#include <qx/pixo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

inline uint8_t *at(QxImage *img, int x, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch + x;
}

inline uint8_t valueAt(const QxImage *img, int x, int y)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x];
}

// An image of the given rows of values (all rows the same length).
inline Image imageOf(const std::vector<std::vector<int>> &rows, int type = QIT_GRAY)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    Image img(qxCreateImage(type, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *at(img.get(), x, y) = static_cast<uint8_t>(rows[y][x]);
    return img;
}

inline Image filled(int w, int h, int value, int type = QIT_GRAY)
{
    Image img(qxCreateImage(type, w, h));
    for (int y = 0; y < h; ++y)
        std::memset(at(img.get(), 0, y), value, static_cast<size_t>(w));
    return img;
}

inline Image noise(int w, int h, int lo, int hi, uint32_t seed, int type = QIT_GRAY)
{
    Image img(qxCreateImage(type, w, h));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *at(img.get(), x, y) = static_cast<uint8_t>(d(rng));
    return img;
}

// A smooth texture: random values blurred twice by a (2r+1)-wide box,
// stretched over the gray range, with a little noise on top; fixed by the
// seed.  Its correlation peak is round and a few pixels wide.
inline Image texture(int w, int h, uint32_t seed, int r = 3)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> v(static_cast<size_t>(w) * h), tmp(v.size());
    for (double &p : v)
        p = u(rng);
    for (int pass = 0; pass < 4; ++pass) { // x, y, x, y
        const bool across = pass % 2 == 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double sum = 0;
                int n = 0;
                for (int k = -r; k <= r; ++k) {
                    const int xx = across ? x + k : x, yy = across ? y : y + k;
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h) {
                        sum += v[static_cast<size_t>(yy) * w + xx];
                        ++n;
                    }
                }
                tmp[static_cast<size_t>(y) * w + x] = sum / n;
            }
        v.swap(tmp);
    }
    double lo = 1, hi = 0;
    for (double p : v) {
        lo = std::fmin(lo, p);
        hi = std::fmax(hi, p);
    }
    Image img(qxCreateImage(QIT_GRAY, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double g = 20 + 215 * (v[static_cast<size_t>(y) * w + x] - lo) / (hi - lo);
            *at(img.get(), x, y) = static_cast<uint8_t>(std::lround(g + 8 * (u(rng) - 0.5)));
        }
    return img;
}

// A copy of the w x h part of src at (x, y).
inline Image cut(const QxImage *src, int x, int y, int w, int h, int type = QIT_GRAY)
{
    Image img(qxCreateImage(type, w, h));
    for (int j = 0; j < h; ++j)
        std::memcpy(at(img.get(), 0, j),
                    src->data.ptr + static_cast<int64_t>(y + j) * src->pitch + x,
                    static_cast<size_t>(w));
    return img;
}

inline void paste(QxImage *dst, const QxImage *src, int x, int y)
{
    for (int j = 0; j < src->height; ++j)
        std::memcpy(at(dst, x, y + j), src->data.ptr + static_cast<int64_t>(j) * src->pitch,
                    static_cast<size_t>(src->width));
}

// The three tables every score is defined by: 8-bit differences, 16-bit
// products and 16-bit squares.
struct RuleTables {
    uint8_t diff[256][256];
    uint16_t prod[256][256];
    uint16_t sq[256];
    RuleTables()
    {
        for (int a = 0; a < 256; ++a) {
            sq[a] = static_cast<uint16_t>(a * a);
            for (int b = 0; b < 256; ++b) {
                diff[a][b] = static_cast<uint8_t>(a > b ? a - b : b - a);
                prod[a][b] = static_cast<uint16_t>(a * b);
            }
        }
    }
};

// The score of placement (px, py) by the rule, summed pixel by pixel (long
// double for the centred methods), normalised as qxMatchSingle normalises.
inline double ruleScore(const QxImage *scene, int px, int py, const QxImage *templ,
                        const QxImage *mask, int method)
{
    static const RuleTables tab;
    const int tw = templ->width, th = templ->height;
    const long double n = static_cast<long double>(tw) * th;
    long double st = 0, ss = 0;
    uint64_t differ = 0, sad = 0, ssd = 0, sts = 0, stt = 0, sss = 0, area = 0;
    auto in = [&](int x, int y) { return !mask || valueAt(mask, x, y) != 0; };
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            if (!in(x, y))
                continue;
            const int t = valueAt(templ, x, y), s = valueAt(scene, px + x, py + y);
            ++area;
            differ += (t ^ s) != 0;
            sad += tab.diff[t][s];
            ssd += tab.sq[tab.diff[t][s]];
            sts += tab.prod[t][s];
            stt += tab.sq[t];
            sss += tab.sq[s];
            st += t;
            ss += s;
        }
    const long double mt = st / n, ms = ss / n;
    long double cov = 0, vt = 0, vs = 0;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            if (!in(x, y))
                continue;
            const long double t = valueAt(templ, x, y) - mt;
            const long double s = valueAt(scene, px + x, py + y) - ms;
            cov += t * s;
            vt += t * t;
            vs += s * s;
        }
    const double areaP = area < 2 ? 1.0 : static_cast<double>(area);
    switch (method) {
    case 1: return static_cast<double>(differ);
    case 2: return static_cast<double>(sad);
    case 3: return static_cast<double>(ssd);
    case 4: return static_cast<double>(sts);
    case 5: return static_cast<double>(cov);
    case -1: return differ / areaP;
    case -2: return sad / (areaP * 255.0);
    case -3: return ssd / (areaP * 65025.0);
    case -4: {
        const long double root = std::sqrt(static_cast<long double>(stt) * sss);
        return root <= 1e-11L ? -1.0 : static_cast<double>(sts / root);
    }
    case -5: {
        const long double root = std::sqrt(vt * vs);
        return root <= 1e-9L ? 0.0 : static_cast<double>(cov / root);
    }
    default: return 0.0;
    }
}

#endif

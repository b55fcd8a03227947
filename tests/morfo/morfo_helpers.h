// Helpers of the morfo tests: owning handles, the three layouts a source
// can come in (padded, unpadded, a view into a wider block), scenes that
// break symmetry, and conversion to OpenCV matrices where OpenCV is there.
#ifndef QX_TEST_MORFO_HELPERS_H
#define QX_TEST_MORFO_HELPERS_H

#include <qx/envo.h>
#include <qx/morfo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#if defined(QX_TEST_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define QX_NEED_OPENCV() (void)0
#else
#define QX_NEED_OPENCV() GTEST_SKIP() << "OpenCV is not installed: no reference to compare with"
#endif

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

struct ElementDeleter {
    void operator()(QxElement *e) const { qmfDestroyElement(e); }
};
using Element = std::unique_ptr<QxElement, ElementDeleter>;

struct MatrixDeleter {
    void operator()(QxMatrix *m) const { qxDestroyMatrix(m); }
};
using Matrix = std::unique_ptr<QxMatrix, MatrixDeleter>;

inline uint8_t *rowOf(const QxImage *img, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch;
}

// Pixels as width * height bytes, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> v;
    uint8_t &at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
    const uint8_t &at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Pixels &o) const
    {
        return width == o.width && height == o.height && v == o.v;
    }
};

inline Pixels blank(int width, int height)
{
    return Pixels{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
}

inline Pixels pixelsOf(const QxImage *img)
{
    Pixels p = blank(img->width, img->height);
    for (int y = 0; y < img->height; ++y)
        std::memcpy(&p.at(0, y), rowOf(img, y), static_cast<size_t>(img->width));
    return p;
}

// How a source image is laid out.
enum class Layout { Padded, Unpadded, View };

// An image holding the pixels in the given layout.  A view looks at the
// middle of a wider, higher block (kept alive in *block) whose margins hold
// 0xEE, so a kernel that reads past the view's rows shows.
inline Image imageOf(const Pixels &p, int type, Layout layout = Layout::Padded,
                     std::vector<uint8_t> *block = nullptr)
{
    QxImage *img = nullptr;
    if (layout == Layout::Padded)
        img = qxCreateImage(type, p.width, p.height);
    else if (layout == Layout::Unpadded)
        img = qxCreateImageE1(type, p.width, p.height, 0);
    else {
        const int pitch = p.width + 13;
        block->assign(static_cast<size_t>(pitch) * (p.height + 2), 0xEE);
        img = qxCreateImageE1(type, p.width, p.height, 1);
        img->data.ptr = block->data() + pitch + 5;
        img->pitch = pitch;
        img->size = static_cast<int64_t>(pitch) * (p.height - 1) + p.width;
    }
    for (int y = 0; y < p.height; ++y)
        std::memcpy(rowOf(img, y), &p.at(0, y), static_cast<size_t>(p.width));
    return Image(img);
}

// Gray picture with shading, discs off centre and noise; not square.
inline Pixels grayScene(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    Pixels p = blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 60 + 0.6 * x - 0.3 * y;
            const double dx = x - width * 0.37, dy = y - height * 0.61;
            if (dx * dx + dy * dy < width * width / 16.0)
                v += 90;
            v += static_cast<int>(rng() % 41) - 20;
            p.at(x, y) = static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, v)));
        }
    return p;
}

// Binary scene of discs, rectangles and a ring that touches all four
// borders, with some single-pixel specks.
inline Pixels binaryScene(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    Pixels p = blank(width, height);
    const double cx = width / 2.0 - 0.5, cy = height / 2.0 - 0.5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double ex = (x - cx) / (width / 2.0), ey = (y - cy) / (height / 2.0);
            const double r = ex * ex + ey * ey;
            if (r >= 0.8 && r <= 1.0)
                p.at(x, y) = 1;
        }
    for (int k = 0; k < 12; ++k) {
        const int ox = static_cast<int>(rng() % width), oy = static_cast<int>(rng() % height);
        const int rad = 2 + static_cast<int>(rng() % 7);
        for (int y = oy - rad; y <= oy + rad; ++y)
            for (int x = ox - rad; x <= ox + rad; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height &&
                    (k % 3 == 0 || (x - ox) * (x - ox) + (y - oy) * (y - oy) <= rad * rad))
                    p.at(x, y) = 1;
    }
    for (int k = 0; k < 25; ++k)
        p.at(static_cast<int>(rng() % width), static_cast<int>(rng() % height)) = 1;
    return p;
}

#if defined(QX_TEST_OPENCV)
inline cv::Mat matOf(const Pixels &p)
{
    cv::Mat m(p.height, p.width, CV_8UC1);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(m.ptr(y), &p.at(0, y), static_cast<size_t>(p.width));
    return m;
}

inline Pixels pixelsOf(const cv::Mat &m)
{
    Pixels p = blank(m.cols, m.rows);
    for (int y = 0; y < m.rows; ++y)
        std::memcpy(&p.at(0, y), m.ptr(y), static_cast<size_t>(m.cols));
    return p;
}
#endif

// Number of pixels where two equal-size pictures differ.
inline int differences(const Pixels &a, const Pixels &b)
{
    int n = 0;
    for (size_t i = 0; i < a.v.size() && i < b.v.size(); ++i)
        n += a.v[i] != b.v[i];
    return n + static_cast<int>(a.v.size() > b.v.size() ? a.v.size() - b.v.size()
                                                        : b.v.size() - a.v.size());
}

#endif // QX_TEST_MORFO_HELPERS_H

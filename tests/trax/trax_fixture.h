// Helpers of the cut tool tests: owned cuts, path reads, small images.
#ifndef QX_TEST_TRAX_FIXTURE_H
#define QX_TEST_TRAX_FIXTURE_H

#include <qx/pixo.h>
#include <qx/trax.h>

#include <cstring>
#include <memory>
#include <vector>

struct CutDeleter {
    void operator()(QxCut *c) const { qxDestroyCut(c); }
};
using Cut = std::unique_ptr<QxCut, CutDeleter>;

struct ImgDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Img = std::unique_ptr<QxImage, ImgDeleter>;

inline Cut makeCut(int32_t type)
{
    return Cut(qxCreateCut(type));
}

// Number of items of each path, in map order.
inline std::vector<int32_t> lengths(const QxCut *cut)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < qctGetCount(cut); ++i)
        out.push_back(qctGetPathLength(qctGetAt(cut, i)));
    return out;
}

inline const QxPathItem &item(const QxCut *cut, int32_t path, int32_t i)
{
    return qctGetPathArray(qctGetAt(cut, path))[i];
}

inline const QxPathItem &lastItem(const QxCut *cut, int32_t path)
{
    const QxPath *p = qctGetAt(cut, path);
    return qctGetPathArray(p)[qctGetPathLength(p) - 1];
}

// An image of the type whose byte of channel k at (x, y) is f(x, y, k).
template <typename F> Img patternImage(int32_t type, int w, int h, F f)
{
    Img img(qxCreateImage(type, w, h));
    int n = type == QIT_RGB ? 3 : type == QIT_RGBA ? 4 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < n; ++k)
                img->data.ptr[y * img->pitch + x * n + k] = static_cast<uint8_t>(f(x, y, k));
    return img;
}

#endif

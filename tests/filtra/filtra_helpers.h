// Scenes, views and owners for the filter and transform tests.
#ifndef QX_TEST_FILTRA_HELPERS_H
#define QX_TEST_FILTRA_HELPERS_H

#include "pixo/image_helpers.h"

#include <qx/envo.h>
#include <qx/filtra.h>
#include <qx/tablo.h>

#include <cmath>
#include <cstdint>
#include <random>

struct MatrixDeleter {
    void operator()(QxMatrix *m) const { qxDestroyMatrix(m); }
};
using Matrix = std::unique_ptr<QxMatrix, MatrixDeleter>;

inline int bytesOf(int32_t type)
{
    return type == QIT_RGBA ? 4 : type == QIT_RGB ? 3 : 1;
}

// An asymmetric scene: a diagonal ramp, a bright disc off the centre, a
// dark bar near the left edge, a ring that touches all four borders, and
// noise; each channel a little different.
inline Image scene(int32_t type, int width, int height, unsigned seed = 7, bool unpadded = false)
{
    Image img(unpadded ? qxCreateImageE1(type, width, height, 0)
                       : qxCreateImage(type, width, height));
    std::mt19937 rng(seed);
    const int cn = bytesOf(type);
    const double cx = width * 0.5, cy = height * 0.5;
    const double ring = std::min(width, height) * 0.5 - 0.5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < cn; ++c) {
                double v = 40 + 120.0 * (x + 2 * y) / (width + 2 * height) + 20 * c;
                if (std::hypot(x - width * 0.68, y - height * 0.3) < height * 0.18)
                    v = 230 - 10 * c;
                if (x > width / 8 && x < width / 8 + 4 && y > height / 5)
                    v = 10;
                if (std::fabs(std::hypot(x - cx + 0.5, y - cy + 0.5) - ring) < 1.2)
                    v = 200;
                v += static_cast<int>(rng() % 31) - 15;
                pixelRow(img.get(), y)[x * cn + c] = static_cast<uint8_t>(v < 0     ? 0
                                                                          : v > 255 ? 255
                                                                                    : v);
            }
    return img;
}

// A view of the w x h rectangle at (x0, y0) of parent: the parent's pitch,
// so its rows are padded by the rest of the parent's row.
inline Image viewOf(QxImage *parent, int x0, int y0, int w, int h)
{
    Image v(qxCreateImageE1(parent->imageType, w, h, 1));
    const int cn = bytesOf(parent->imageType);
    v->data.ptr = pixelRow(parent, y0) + x0 * cn;
    v->pitch = parent->pitch;
    v->size = static_cast<int64_t>(h - 1) * parent->pitch + static_cast<int64_t>(w) * cn;
    return v;
}

#endif

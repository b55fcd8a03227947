// Helpers of the drawing tests: a context, an image to render onto, and
// pixel reads in colour order.
#ifndef QX_TEST_CANVO_FIXTURE_H
#define QX_TEST_CANVO_FIXTURE_H

#include <qx/canvo.h>
#include <qx/pixo.h>

#include <cstring>
#include <memory>

struct ContextDeleter {
    void operator()(QxgContext *c) const { qxgDestroyContext(c); }
};
using Context = std::unique_ptr<QxgContext, ContextDeleter>;

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

inline Image filledImage(int32_t type, int w, int h, uint8_t fill)
{
    Image img(qxCreateImage(type, w, h));
    if (img)
        std::memset(img->data.ptr, fill, static_cast<size_t>(img->size));
    return img;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Pixel of a QIT_RGB / QIT_RGBA image as (r, g, b); bytes are blue first.
inline Rgb rgbAt(const QxImage *img, int x, int y)
{
    int bpp = img->imageType == QIT_RGBA ? 4 : 3;
    const uint8_t *p = img->data.ptr + y * img->pitch + x * bpp;
    return {p[2], p[1], p[0]};
}

inline bool isWhite(const QxImage *img, int x, int y)
{
    return rgbAt(img, x, y) == Rgb{255, 255, 255};
}

#endif

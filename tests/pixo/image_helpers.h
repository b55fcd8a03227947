// Small helpers for image tests.
#ifndef QX_TEST_IMAGE_HELPERS_H
#define QX_TEST_IMAGE_HELPERS_H

#include <qx/pixo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

inline uint8_t *pixelRow(QxImage *img, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch;
}

// Fills every pixel byte (not the padding) with a pattern of its position.
inline void fillPattern(QxImage *img, int bpp)
{
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width * bpp; ++x)
            pixelRow(img, y)[x] = static_cast<uint8_t>(y * 31 + x * 7 + 1);
}

// The pixel bytes of every row, padding left out.
inline std::vector<uint8_t> pixelBytes(QxImage *img, int bpp)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < img->height; ++y)
        out.insert(out.end(), pixelRow(img, y), pixelRow(img, y) + img->width * bpp);
    return out;
}

#endif

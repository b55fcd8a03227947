// Images for the enhancement kernel tests.
#ifndef QX_TEST_KERNX_ENHANCE_HELPERS_H
#define QX_TEST_KERNX_ENHANCE_HELPERS_H

#include "pixo/image_helpers.h"

#include <random>

inline int bytesOf(int32_t type)
{
    return type == QIT_RGBA ? 4 : type == QIT_RGB ? 3 : 1;
}

// Random bytes in every pixel (not the padding).
inline Image noiseImage(int32_t type, int width, int height, unsigned seed, bool unpadded = false)
{
    Image img(unpadded ? qxCreateImageE1(type, width, height, 0)
                       : qxCreateImage(type, width, height));
    std::mt19937 rng(seed);
    const int bpp = bytesOf(type);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bpp; ++x)
            pixelRow(img.get(), y)[x] = static_cast<uint8_t>(rng());
    return img;
}

// Byte c of pixel (x, y).
inline uint8_t &at(QxImage *img, int x, int y, int c = 0)
{
    return pixelRow(img, y)[x * bytesOf(img->imageType) + c];
}

#endif

// Binary test images drawn as text: '#' (or any character but '.' and ' ')
// is a set pixel, '.' a clear one.  Shared by the kernel, pixel-operation
// and contour tests.
#ifndef QX_TEST_BIN_IMAGE_H
#define QX_TEST_BIN_IMAGE_H

#include <qx/pixo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Lets BinImage own a QxImage and release it through qxDestroyImage when it goes out of scope.
struct BinImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using BinImage = std::unique_ptr<QxImage, BinImageDeleter>;

inline BinImage blankImage(int32_t type, int w, int h, uint8_t fill = 0)
{
    BinImage img(qxCreateImage(type, w, h));
    // Filling img->size bytes covers the row padding too; a failed create is returned as null
    // without touching memory.
    if (img)
        std::memset(img->data.ptr, fill, static_cast<size_t>(img->size));
    return img;
}

inline BinImage binFromText(const std::vector<std::string> &rows)
{
    // Width comes from the first row: shorter rows leave their remaining pixels clear, longer ones
    // are cut, and an empty list asks for a 0 x 0 image. Set pixels are stored as byte 1.
    int h = static_cast<int>(rows.size());
    int w = h ? static_cast<int>(rows[0].size()) : 0;
    BinImage img = blankImage(QIT_BIN, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && x < static_cast<int>(rows[y].size()); ++x)
            img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] =
                rows[y][x] != '.' && rows[y][x] != ' ';
    return img;
}

inline std::vector<std::string> textFromBin(const QxImage *img)
{
    std::vector<std::string> rows;
    for (int y = 0; y < img->height; ++y) {
        std::string r;
        for (int x = 0; x < img->width; ++x)
            r += img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

inline uint8_t pixelAt(const QxImage *img, int x, int y)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x];
}

#endif

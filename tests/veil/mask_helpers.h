// Small helpers for mask tests.
#ifndef QX_TEST_MASK_HELPERS_H
#define QX_TEST_MASK_HELPERS_H

#include <qx/pixo.h>
#include <qx/veil.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MaskDeleter {
    void operator()(QxMask *m) const { qxDestroyMask(m); }
};
using Mask = std::unique_ptr<QxMask, MaskDeleter>;

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

// The mask's rows as text, one digit per byte ("0110/1001"), padding left out.
inline std::string maskText(const QxMask *m)
{
    std::string out;
    for (int y = 0; y < m->height; ++y) {
        if (y)
            out += '/';
        for (int x = 0; x < m->width; ++x)
            out += static_cast<char>('0' + m->data.ptr[y * m->pitch + x] % 10);
    }
    return out;
}

// Writes rows given as text ("0110/1001") into a mask of that size.
inline void setMaskText(QxMask *m, const std::string &text)
{
    int x = 0, y = 0;
    for (char c : text) {
        if (c == '/') {
            ++y;
            x = 0;
        } else {
            m->data.ptr[y * m->pitch + x++] = static_cast<uint8_t>(c - '0');
        }
    }
}

#endif

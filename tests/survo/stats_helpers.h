// Helpers shared by the label and statistics tests: small images built from
// lists of bytes, masks, and owning handles for matrices, lists and banks.
#ifndef QX_TESTS_SURVO_STATS_HELPERS_H
#define QX_TESTS_SURVO_STATS_HELPERS_H

#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/survo.h>
#include <qx/tablo.h>
#include <qx/tally.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

struct MatrixDeleter {
    void operator()(QxMatrix *m) const { qxDestroyMatrix(m); }
};
using Matrix = std::unique_ptr<QxMatrix, MatrixDeleter>;

struct LabelListDeleter {
    void operator()(QxLabelNode *n) const { qxDestroyLabelList(n); }
};
using LabelList = std::unique_ptr<QxLabelNode, LabelListDeleter>;

struct BankDeleter {
    void operator()(QxReadingBank *b) const { qxDestroyReadingBank(b); }
};
using Bank = std::unique_ptr<QxReadingBank, BankDeleter>;

inline uint8_t *rowOf(const QxImage *img, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch;
}

// An image of the given type whose pixel bytes, row by row (channels
// interleaved), are `bytes`; row padding is filled with 0xEE so that a walk
// over the padding shows in every sum.
inline Image makeImage(int type, int width, int height, const std::vector<int> &bytes)
{
    Image img(qxCreateImage(type, width, height));
    std::memset(img->data.ptr, 0xEE, static_cast<size_t>(img->size));
    const int rowBytes = width * qxiBytesPerPixel(img.get());
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < rowBytes; ++i)
            rowOf(img.get(), y)[i] =
                static_cast<uint8_t>(bytes[static_cast<size_t>(y) * rowBytes + i]);
    return img;
}

// An image of one value everywhere (padding 0xEE).
inline Image filledImage(int type, int width, int height, int value)
{
    Image img(qxCreateImage(type, width, height));
    std::memset(img->data.ptr, 0xEE, static_cast<size_t>(img->size));
    const int rowBytes = width * qxiBytesPerPixel(img.get());
    for (int y = 0; y < height; ++y)
        std::memset(rowOf(img.get(), y), value, static_cast<size_t>(rowBytes));
    return img;
}

// Random bytes below `limit`, from a fixed seed.
inline Image randomImage(int type, int width, int height, int limit, uint32_t seed)
{
    Image img = filledImage(type, width, height, 0);
    std::mt19937 rng(seed);
    const int rowBytes = width * qxiBytesPerPixel(img.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowBytes; ++x)
            rowOf(img.get(), y)[x] = static_cast<uint8_t>(rng() % static_cast<uint32_t>(limit));
    return img;
}

// A mask is read through its matrix head.
inline const QxMatrix *asMask(const Image &img)
{
    return reinterpret_cast<const QxMatrix *>(img.get());
}

inline int32_t labelAt(const QxMatrix *m, int x, int y)
{
    int32_t v;
    std::memcpy(&v, m->data.ptr + static_cast<int64_t>(y) * m->pitch + 4 * x, 4);
    return v;
}

inline std::vector<double> decimals(const QxReadingBank *bank)
{
    std::vector<double> out;
    for (int i = 0; i < qrdGetCount(bank); ++i) {
        double v = -1;
        qrdGetDecimal(bank, &v, i);
        out.push_back(v);
    }
    return out;
}

inline std::vector<int32_t> integers(const QxReadingBank *bank)
{
    std::vector<int32_t> out;
    for (int i = 0; i < qrdGetCount(bank); ++i) {
        int32_t v = -1;
        qrdGetInteger(bank, &v, i);
        out.push_back(v);
    }
    return out;
}

#endif

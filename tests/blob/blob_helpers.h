// Helpers for the blob tests: images drawn from text, owning handles, and
// walking blob lists.
#ifndef QX_TEST_BLOB_HELPERS_H
#define QX_TEST_BLOB_HELPERS_H

#include <qx/blob.h>
#include <qx/pixo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

struct BlobDeleter {
    void operator()(QxBlob *blob) const { qxDestroyBlob(blob); }
};
using Blob = std::unique_ptr<QxBlob, BlobDeleter>;

struct ListDeleter {
    void operator()(QxSequence *list) const { qxReleaseBlobList(&list); }
};
using BlobList = std::unique_ptr<QxSequence, ListDeleter>;

inline uint8_t *pixelAt(QxImage *img, int x, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch + x;
}

inline uint8_t pixelValue(const QxImage *img, int x, int y)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x];
}

// An image of the given type drawn from rows of text: '.' is 0, '#' is 1,
// a digit d is d, 'X' is 255.
inline Image imageFrom(const std::vector<std::string> &rows, int type = QIT_BIN)
{
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows[0].size());
    Image img(qxCreateImage(type, w, h));
    qxiClear(img.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char c = rows[y][x];
            uint8_t v = c == '#' ? 1 : c == 'X' ? 255 : (c >= '0' && c <= '9') ? c - '0' : 0;
            *pixelAt(img.get(), x, y) = v;
        }
    return img;
}

inline Image blankImage(int w, int h, int type = QIT_BIN)
{
    Image img(qxCreateImage(type, w, h));
    qxiClear(img.get());
    return img;
}

// The blobs of a list, front to back, read through a reader.
inline std::vector<QxBlob *> blobsOf(QxSequence *list)
{
    std::vector<QxBlob *> out;
    if (!list)
        return out;
    QxSequenceReader reader;
    qxdBeginRead_(list, &reader, 0);
    void *value = nullptr;
    while (qsqReadNext_(&reader, &value))
        out.push_back(static_cast<QxBlob *>(value));
    qxdEndRead_(list, &reader);
    return out;
}

inline const QxBlobRawData *rawOf(const QxBlob *blob)
{
    return static_cast<const QxBlobRawData *>(blob->pDataHandler);
}

// The text picture of a raw blob's image, rows joined by '|'.
inline std::string rawPicture(const QxBlob *blob)
{
    const QxImage *img = &rawOf(blob)->image;
    std::string s;
    for (int y = 0; y < img->height; ++y) {
        if (y)
            s += '|';
        for (int x = 0; x < img->width; ++x)
            s += pixelValue(img, x, y) ? '#' : '.';
    }
    return s;
}

#endif

// Helpers for the image file tests: images with known pixels, comparisons,
// a scratch folder and encoded bytes.
#ifndef QX_TEST_PORTA_HELPERS_H
#define QX_TEST_PORTA_HELPERS_H

#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct ImageDeleter {
    void operator()(QxImage *img) const { qxDestroyImage(img); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

struct PageCloser {
    void operator()(QxImagePage *page) const { qxCloseImagePage(page); }
};
using Page = std::unique_ptr<QxImagePage, PageCloser>;

struct BitmapUnloader {
    void operator()(FIBITMAP *b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// Turns the trusted-only formats given on for the life of the object (the
// tests that read FreeImage's own JPEG 2000 and EXR files).
class TrustedFormats {
public:
    explicit TrustedFormats(std::initializer_list<int32_t> formats) : formats_(formats)
    {
        for (int32_t f : formats_)
            qxSetTrustedLoadFormat(f, 1);
    }
    ~TrustedFormats()
    {
        for (int32_t f : formats_)
            qxSetTrustedLoadFormat(f, 0);
    }
    TrustedFormats(const TrustedFormats &) = delete;
    TrustedFormats &operator=(const TrustedFormats &) = delete;

private:
    std::vector<int32_t> formats_;
};

inline int bytesPerPixel(int32_t type)
{
    return type == QIT_RGBA ? 4 : type == QIT_RGB ? 3 : 1;
}

inline uint8_t *row(const QxImage *img, int y)
{
    return img->data.ptr + static_cast<int64_t>(y) * img->pitch;
}

// An image whose every pixel byte depends on its position.  Binary images
// hold 0 and 1; gray values stay within 20 .. 219 so they never look binary.
inline Image patternImage(int32_t type, int w, int h, int seed = 0)
{
    Image img(qxCreateImage(type, w, h));
    if (!img)
        return img;
    std::memset(img->data.ptr, 0, static_cast<size_t>(img->size));
    int bpp = bytesPerPixel(type);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * bpp; ++x) {
            int v = x * 37 + y * 11 + seed * 5;
            row(img.get(), y)[x] = static_cast<uint8_t>(type == QIT_BIN    ? (v / 3 + y) % 2
                                                        : type == QIT_GRAY ? 20 + v % 200
                                                                           : v % 256);
        }
    return img;
}

// A smooth picture for lossy formats.
inline Image gradientImage(int32_t type, int w, int h)
{
    Image img(qxCreateImage(type, w, h));
    int bpp = bytesPerPixel(type);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                row(img.get(), y)[x * bpp + c] =
                    static_cast<uint8_t>(c == 3 ? 255 : 20 + x + y + c * 30);
    return img;
}

// The pixel bytes of every row, padding left out.
inline std::vector<uint8_t> pixels(const QxImage *img)
{
    std::vector<uint8_t> out;
    int64_t n = static_cast<int64_t>(img->width) * bytesPerPixel(img->imageType);
    for (int y = 0; y < img->height; ++y)
        out.insert(out.end(), row(img, y), row(img, y) + n);
    return out;
}

inline int maxDifference(const QxImage *a, const QxImage *b)
{
    std::vector<uint8_t> pa = pixels(a), pb = pixels(b);
    if (pa.size() != pb.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        worst = std::max(worst, std::abs(pa[i] - pb[i]));
    return worst;
}

// Encodes an image with qxExportImageToMemory into a vector of exactly the
// encoded size (empty on failure).
inline std::vector<uint8_t> encode(const QxImage *img, int32_t format, int32_t flags = 0)
{
    std::vector<uint8_t> buf(static_cast<size_t>(img->width) * img->height * 8 + 65536);
    int32_t n =
        qxExportImageToMemory(img, format, buf.data(), static_cast<uint32_t>(buf.size()), flags);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

inline std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for the files a test writes, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        char name[] = "/tmp/qx_porta_XXXXXX";
        dir_ = mkdtemp(name) ? name : "";
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

#endif

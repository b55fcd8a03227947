// 16-bit gray files: PNG written by libpng, and PNG, TIFF and PGM saved and
// loaded back, value for value; formats without a 16-bit gray form refuse.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <gtest/gtest.h>

#include "codec_writers.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lets std::unique_ptr free images through qxDestroyImage, so an image is released even when an
// ASSERT returns from a test early.
struct Destroy {
    void operator()(QxImage *i) const { qxDestroyImage(i); }
};
using Image = std::unique_ptr<QxImage, Destroy>;

// Reads the 16-bit sample at (x, y) in host byte order: the row starts y * pitch bytes in and each
// sample takes 2 bytes, so x 3 on row 2 with pitch 40 sits at byte 86.
uint16_t value16(const QxImage *img, int x, int y)
{
    uint16_t v;
    std::memcpy(&v, img->data.ptr + static_cast<int64_t>(y) * img->pitch + 2 * x, 2);
    return v;
}

// The process id in the name keeps separate runs of the test binary from sharing a scratch file.
std::string tempPath(const std::string &name)
{
    return ::testing::TempDir() + "qx_gray16_" + std::to_string(getpid()) + "_" + name;
}

// Every value equal, padding aside.
void expectSameValues(const QxImage *a, const QxImage *b, const std::string &what)
{
    // A failed ASSERT here returns only from this helper, so callers go on to their next steps.
    ASSERT_EQ(a->imageType, QIT_GRAY16) << what;
    ASSERT_EQ(b->imageType, QIT_GRAY16) << what;
    ASSERT_EQ(a->width, b->width) << what;
    ASSERT_EQ(a->height, b->height) << what;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            ASSERT_EQ(value16(a, x, y), value16(b, x, y)) << what << " at " << x << "," << y;
}

} // namespace

TEST(Gray16Files, SixteenBitPngLoadsValueForValue)
{
    PngSpec spec;
    spec.width = 19; // odd: rows of 38 bytes padded to 40
    spec.height = 7;
    spec.bitDepth = 16;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    const std::vector<uint8_t> png = writePng(spec);
    ASSERT_FALSE(png.empty());
    Image img(qxLoadImageInMemory(png.data(), static_cast<int32_t>(png.size()), -1, 0));
    ASSERT_NE(img, nullptr) << qxGetLastError();
    EXPECT_EQ(img->imageType, QIT_GRAY16);
    EXPECT_EQ(img->pitch, 40);
    // The expected sample is the writer's pattern value times 257 plus x; a pattern value of 10 at
    // x 2 gives 2572.
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            ASSERT_EQ(value16(img.get(), x, y),
                      static_cast<uint16_t>(samplePattern(x, y, 0, spec.seed) * 257 + x))
                << x << "," << y;
    // qxLoadImageEx retypes an existing image into 16-bit gray.
    Image into(qxCreateImage(QIT_RGB, 3, 3));
    const std::string file = tempPath("in.png");
    // qxLoadImageEx takes a path, so the same PNG bytes go through a scratch file first.
    FILE *f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    ASSERT_EQ(qxLoadImageEx(into.get(), file.c_str(), nullptr, 0), 1);
    expectSameValues(into.get(), img.get(), "qxLoadImageEx");
    std::remove(file.c_str());
}

TEST(Gray16Files, SavedAndLoadedBackBitForBit)
{
    // Values over the whole 16-bit range, both bytes varying.
    Image img(qxCreateImageE1(QIT_GRAY16, 23, 11, 0));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x) {
            // The product wraps on the cast: x 22, y 10 gives 62722 + 60070 + 3 = 122795, stored
            // as 57259.
            const uint16_t v = static_cast<uint16_t>(x * 2851 + y * 6007 + (x * y) % 7);
            std::memcpy(img->data.ptr + y * img->pitch + 2 * x, &v, 2);
        }
    for (const char *ext : {"png", "tif", "pgm"}) {
        const std::string file = tempPath(std::string("out.") + ext);
        ASSERT_EQ(qxSaveImage(img.get(), file.c_str(), nullptr, 0), 1) << ext;
        Image back(qxLoadImage(file.c_str(), nullptr, 0));
        ASSERT_NE(back, nullptr) << ext << " " << qxGetLastError();
        expectSameValues(back.get(), img.get(), ext);
        std::remove(file.c_str());
    }
    // Encoded into memory and decoded again.
    std::vector<uint8_t> buffer(1 << 16);
    // n is the count of encoded bytes, which must fit in the 64 KiB buffer; only those n bytes are
    // decoded again.
    const int32_t n = qxExportImageToMemory(img.get(), 13 /* png */, buffer.data(),
                                            static_cast<uint32_t>(buffer.size()), 0);
    ASSERT_GT(n, 0);
    Image decoded(qxLoadImageInMemory(buffer.data(), n, 13, 0));
    ASSERT_NE(decoded, nullptr);
    expectSameValues(decoded.get(), img.get(), "memory");

    // Formats without a 16-bit gray form refuse it, leaving no file.
    for (const char *ext : {"jpg", "bmp", "gif"}) {
        const std::string file = tempPath(std::string("refused.") + ext);
        // A refused save answers 0 with QX_ERR_BAD_TYPE, and access() then fails, showing no file
        // was created.
        EXPECT_EQ(qxSaveImage(img.get(), file.c_str(), nullptr, 0), 0) << ext;
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE) << ext;
        EXPECT_NE(access(file.c_str(), F_OK), 0) << ext;
    }
    // The in-memory export refuses JPEG the same way, returning 0 rather than a byte count.
    EXPECT_EQ(qxExportImageToMemory(img.get(), 2 /* jpeg */, buffer.data(),
                                    static_cast<uint32_t>(buffer.size()), 0),
              0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

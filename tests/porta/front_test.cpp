// The load front through the public API: every path (file, memory, into an
// existing image, pages) gives the same image or the same refusal; files
// without image data and JPEGs of endless scans are refused; palettes of
// colours load as colour.
#include <gtest/gtest.h>

#include "format_writers.h"
#include "porta_helpers.h"

#include <chrono>

namespace {

struct Named {
    std::string name;
    const char *extension;
    std::vector<uint8_t> bytes;
};

std::vector<Named> oneOfEach()
{
    PngSpec p;
    p.width = 23;
    p.height = 9;
    JpegSpec j;
    j.width = 31;
    j.height = 17;
    TiffSpec t;
    t.width = 19;
    t.height = 13;
    t.samples = 3;
    t.photometric = PHOTOMETRIC_RGB;
    t.compression = COMPRESSION_ADOBE_DEFLATE;
    GifSpec g;
    BmpSpec b;
    b.bits = 8;
    return {{"png", "png", writePng(p)},
            {"jpeg", "jpg", writeJpeg(j)},
            {"tiff", "tif", writeTiff(t)},
            {"gif", "gif", writeGif(g)},
            {"bmp", "bmp", writeBmp(b)},
            {"pgm", "pgm", writePnm(5, 21, 8, 255)},
            {"ppm", "ppm", writePnm(3, 7, 6, 200)},
            {"webp", "webp", writeWebp(29, 11, true, false)}};
}

bool sameImage(const QxImage *a, const QxImage *b)
{
    if (a->imageType != b->imageType || a->width != b->width || a->height != b->height)
        return false;
    const int64_t rowBytes = a->pitch < b->pitch ? a->pitch : b->pitch;
    for (int y = 0; y < a->height; ++y)
        if (std::memcmp(row(a, y), row(b, y), static_cast<size_t>(rowBytes)) != 0)
            return false;
    return true;
}

TEST(LoadFront, EveryPathGivesTheSameImage)
{
    ScratchDir dir;
    for (const Named &f : oneOfEach()) {
        SCOPED_TRACE(f.name);
        const int32_t n = static_cast<int32_t>(f.bytes.size());
        Image memory(qxLoadImageInMemory(f.bytes.data(), n, -1, 0));
        ASSERT_TRUE(memory) << qxGetLastError();
        const std::string path = dir.path(std::string("picture.") + f.extension);
        writeFile(path, f.bytes);
        Image file(qxLoadImage(path.c_str(), nullptr, 0));
        ASSERT_TRUE(file);
        EXPECT_TRUE(sameImage(memory.get(), file.get()));
        // Into an owning image of another type and size, and from a file.
        Image into = patternImage(QIT_RGBA, 3, 2);
        ASSERT_EQ(1, qxLoadImageEx(into.get(), path.c_str(), nullptr, 0));
        EXPECT_TRUE(sameImage(memory.get(), into.get()));
        Image intoMemory = patternImage(QIT_GRAY, 5, 5);
        ASSERT_EQ(1, qxLoadImageInMemoryEx(intoMemory.get(), f.bytes.data(), n, -1, 0));
        EXPECT_TRUE(sameImage(memory.get(), intoMemory.get()));
        // A page keeps FreeImage's bitmap; its image is the same.
        Page page(qxOpenImagePage(path.c_str(), nullptr, 0));
        ASSERT_TRUE(page);
        Image fromPage(qxLoadFromImagePage(page.get()));
        ASSERT_TRUE(fromPage);
        EXPECT_TRUE(sameImage(memory.get(), fromPage.get()));
    }
}

TEST(LoadFront, MissingFilesAndDirectories)
{
    ScratchDir dir;
    EXPECT_FALSE(Image(qxLoadImage(dir.path("missing.png").c_str(), nullptr, 0)));
    EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
    EXPECT_FALSE(Image(qxLoadImage(dir.path("missing").c_str(), nullptr, 0)));
    EXPECT_EQ(QX_ERR_BAD_TYPE, qxGetLastError());
    EXPECT_FALSE(Image(qxLoadImage(dir.path("").c_str(), "png", 0)));
    EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
    const std::string empty = dir.path("empty.bmp");
    writeFile(empty, {});
    EXPECT_FALSE(Image(qxLoadImage(empty.c_str(), nullptr, 0)));
    EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
    // A device that never ends is read no further than the byte limit
    // allows, and a directory named like a picture is no file.
    ASSERT_EQ(1, qxSetLoadLimits(0, 1 << 20));
    EXPECT_FALSE(Image(qxLoadImage("/dev/zero", "pgm", 0)));
    EXPECT_EQ(QX_ERR_BAD_SIZE, qxGetLastError());
    ASSERT_EQ(1, qxSetLoadLimits(0, 0));
    const std::string folder = dir.path("folder.png");
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(Image(qxLoadImage(folder.c_str(), nullptr, 0)));
    EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
}

// Files whose headers are sound but that hold no picture.
TEST(LoadFront, FilesWithoutImageDataAreRefused)
{
    // A GIF screen with a colour table and no frame.
    GifSpec g;
    std::vector<uint8_t> gif = writeGif(g);
    const size_t header = 13 + 3 * 256;
    std::vector<uint8_t> noFrame(gif.begin(), gif.begin() + static_cast<ptrdiff_t>(header));
    noFrame.push_back(0x3B);
    // A JPEG with its tables and frame header, and no scan.
    JpegSpec j;
    std::vector<uint8_t> jpg = writeJpeg(j);
    size_t sos = 2;
    while (sos + 4 < jpg.size() && jpg[sos + 1] != 0xDA)
        sos += 2 + (static_cast<size_t>(jpg[sos + 2]) << 8 | jpg[sos + 3]);
    std::vector<uint8_t> noScan(jpg.begin(), jpg.begin() + static_cast<ptrdiff_t>(sos));
    noScan.push_back(0xFF);
    noScan.push_back(0xD9);
    // A PNG of IHDR and IEND.
    PngSpec p;
    std::vector<uint8_t> png = writePng(p);
    std::vector<uint8_t> noData(png.begin(), png.begin() + 33);
    const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    noData.insert(noData.end(), iend, iend + sizeof iend);
    ScratchDir dir;
    for (const auto &[name, bytes, format] :
         {std::tuple{"gif", noFrame, FIF_GIF}, std::tuple{"jpg", noScan, FIF_JPEG},
          std::tuple{"png", noData, FIF_PNG}}) {
        SCOPED_TRACE(name);
        const int32_t n = static_cast<int32_t>(bytes.size());
        for (int32_t flags : {0, format == FIF_GIF ? GIF_PLAYBACK : 0}) {
            EXPECT_FALSE(Image(qxLoadImageInMemory(bytes.data(), n, format, flags)));
            EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
        }
        EXPECT_FALSE(Page(qxOpenImagePageInMemory(bytes.data(), n, format, 0)));
        EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
        const std::string path = dir.path(std::string("nothing.") + name);
        writeFile(path, bytes);
        EXPECT_FALSE(Image(qxLoadImage(path.c_str(), nullptr, 0)));
        EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
        EXPECT_FALSE(Page(qxOpenImagePage(path.c_str(), nullptr, 0)));
        EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError());
    }
}

// A progressive JPEG whose last scan is repeated: each repeat is one more
// pass over the picture.  Past the bound the file is refused at once, on
// the direct road and on FreeImage's (Exif keeps it there).
TEST(LoadFront, JpegScansAreBounded)
{
    for (bool exif : {false, true}) {
        JpegSpec j;
        j.width = 640;
        j.height = 480;
        j.progressive = true;
        j.exif = exif;
        const std::vector<uint8_t> jpg = writeJpeg(j);
        // The last scan: from its SOS to the end marker.
        size_t last = 0;
        for (size_t at = 2; at + 4 < jpg.size();) {
            if (jpg[at] != 0xFF)
                break;
            const size_t len = static_cast<size_t>(jpg[at + 2]) << 8 | jpg[at + 3];
            if (jpg[at + 1] == 0xDA) {
                last = at;
                // Past the entropy-coded data to the next marker.
                at += 2 + len;
                while (at + 1 < jpg.size() && !(jpg[at] == 0xFF && jpg[at + 1] != 0 &&
                                                (jpg[at + 1] < 0xD0 || jpg[at + 1] > 0xD7)))
                    ++at;
                continue;
            }
            at += 2 + len;
        }
        ASSERT_GT(last, 0u);
        const std::vector<uint8_t> scan(jpg.begin() + static_cast<ptrdiff_t>(last), jpg.end() - 2);
        for (int repeats : {0, 200}) {
            std::vector<uint8_t> bytes(jpg.begin(), jpg.end() - 2);
            for (int r = 0; r < repeats; ++r)
                bytes.insert(bytes.end(), scan.begin(), scan.end());
            bytes.push_back(0xFF);
            bytes.push_back(0xD9);
            const auto start = std::chrono::steady_clock::now();
            Image img(
                qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), FIF_JPEG, 0));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (repeats == 0) {
                EXPECT_TRUE(img) << "exif " << exif << " error " << qxGetLastError();
            } else {
                EXPECT_FALSE(img);
                EXPECT_EQ(QX_ERR_BAD_SIZE, qxGetLastError());
                EXPECT_LT(ms, 200.0);
            }
        }
    }
}

// Palette files with colour entries load as colour, each pixel its entry;
// gray palettes stay gray.
TEST(LoadFront, ColourPalettesLoadAsColour)
{
    GifSpec g;
    g.colours = 16;
    const std::vector<uint8_t> gif = writeGif(g);
    Image img(qxLoadImageInMemory(gif.data(), static_cast<int32_t>(gif.size()), FIF_GIF, 0));
    ASSERT_TRUE(img);
    ASSERT_EQ(QIT_RGB, img->imageType);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{18, 3}, std::pair{5, 10}}) {
        const unsigned index = samplePattern(x, y, 0, g.seed) % 16;
        const unsigned v = samplePattern(static_cast<int>(index), 0, 0, g.seed);
        const uint8_t *px = row(img.get(), y) + 3 * x;
        EXPECT_EQ(static_cast<uint8_t>(v * 13), px[0]) << x << "," << y; // blue
        EXPECT_EQ(static_cast<uint8_t>(v * 7), px[1]);
        EXPECT_EQ(static_cast<uint8_t>(v), px[2]);
    }
    g.grayTable = true;
    const std::vector<uint8_t> grayGif = writeGif(g);
    Image gray(
        qxLoadImageInMemory(grayGif.data(), static_cast<int32_t>(grayGif.size()), FIF_GIF, 0));
    ASSERT_TRUE(gray);
    EXPECT_EQ(QIT_GRAY, gray->imageType);
    EXPECT_EQ((samplePattern(4, 2, 0, g.seed) % 16) * 17, row(gray.get(), 2)[4]);

    // A colour palette PNG the same way, on FreeImage's road.
    PngSpec p;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.bitDepth = 8;
    const std::vector<uint8_t> png = writePng(p);
    Image fromPng(qxLoadImageInMemory(png.data(), static_cast<int32_t>(png.size()), FIF_PNG, 0));
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(QIT_RGB, fromPng->imageType);
}

// Top-down rows and the larger info headers (FreeImage's road refuses both
// kinds of file): the same picture as the plain bottom-up file.
TEST(LoadFront, BmpRowOrderAndHeadersGiveTheSamePicture)
{
    BmpSpec plain;
    plain.width = 11;
    plain.height = 6;
    for (int bits : {8, 24, 32}) {
        plain.bits = bits;
        plain.grayPalette = bits == 8;
        const std::vector<uint8_t> up = writeBmp(plain);
        Image reference(
            qxLoadImageInMemory(up.data(), static_cast<int32_t>(up.size()), FIF_BMP, 0));
        ASSERT_TRUE(reference) << bits;
        // Top-down: the same file rows, listed first to last; the picture
        // is the bottom-up one turned upside down.
        BmpSpec down = plain;
        down.topDown = true;
        const std::vector<uint8_t> flipped = writeBmp(down);
        Image img(
            qxLoadImageInMemory(flipped.data(), static_cast<int32_t>(flipped.size()), FIF_BMP, 0));
        ASSERT_TRUE(img) << bits << " error " << qxGetLastError();
        ASSERT_EQ(reference->imageType, img->imageType);
        const int64_t rowBytes = static_cast<int64_t>(img->width) * bytesPerPixel(img->imageType);
        for (int y = 0; y < img->height; ++y)
            EXPECT_EQ(0, std::memcmp(row(img.get(), y), row(reference.get(), img->height - 1 - y),
                                     static_cast<size_t>(rowBytes)))
                << bits << " bits, row " << y;
        // A 124-byte header (masks inside it) reads as the 40-byte one.
        BmpSpec v5 = plain;
        v5.infoSize = 124;
        const std::vector<uint8_t> large = writeBmp(v5);
        Image fromLarge(
            qxLoadImageInMemory(large.data(), static_cast<int32_t>(large.size()), FIF_BMP, 0));
        ASSERT_TRUE(fromLarge) << bits;
        EXPECT_TRUE(sameImage(reference.get(), fromLarge.get())) << bits;
    }
}

} // namespace

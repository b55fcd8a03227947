// Loads that must fail honestly: files cut short or damaged in every format
// the library reads, headers claiming pictures far beyond their bytes, and
// the load limits that bound every decode.
#include "porta/hostile_files.h"
#include "porta_helpers.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Sets the load limits for one test and puts the defaults back after it.
class Limits {
public:
    Limits(int64_t pixels, int64_t bytes) { EXPECT_EQ(qxSetLoadLimits(pixels, bytes), 1); }
    ~Limits() { qxSetLoadLimits(0, 0); }
};

// A gradient both ways, so a cut anywhere drops real content.
Image fixture(int32_t type)
{
    return gradientImage(type, 67, 41);
}

// Encoded with FreeImage itself, for the depths qxExportImageToMemory does
// not write (float, 1-bit).
std::vector<uint8_t> encodeBitmap(FIBITMAP *bitmap, int32_t format, int32_t flags = 0)
{
    std::vector<uint8_t> out;
    FIMEMORY *mem = FreeImage_OpenMemory();
    BYTE *data = nullptr;
    DWORD size = 0;
    if (bitmap &&
        FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), bitmap, mem, flags) &&
        FreeImage_AcquireMemory(mem, &data, &size))
        out.assign(data, data + size);
    FreeImage_CloseMemory(mem);
    return out;
}

struct Sample {
    const char *name;
    int32_t format;
    std::vector<uint8_t> bytes;
};

// FreeImage's PSD writer leaks a small block on every save (a fault of
// FreeImage, not of the reader under test); the leak check looks away.
std::vector<uint8_t> encodePsd(const QxImage *img)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler leaksOfTheWriter;
#endif
    return encode(img, FIF_PSD);
}

// One sound file per format the library reads and FreeImage can write.
std::vector<Sample> soundFiles()
{
    Image gray = fixture(QIT_GRAY), rgb = fixture(QIT_RGB), rgba = fixture(QIT_RGBA);
    std::vector<Sample> out = {
        {"bmp 8-bit", FIF_BMP, encode(gray.get(), FIF_BMP)},
        {"bmp 24-bit", FIF_BMP, encode(rgb.get(), FIF_BMP)},
        {"bmp 32-bit", FIF_BMP, encode(rgba.get(), FIF_BMP)},
        {"jpeg", FIF_JPEG, encode(rgb.get(), FIF_JPEG)},
        {"png", FIF_PNG, encode(rgba.get(), FIF_PNG)},
        {"tiff", FIF_TIFF, encode(rgb.get(), FIF_TIFF)},
        {"tiff uncompressed", FIF_TIFF, encode(gray.get(), FIF_TIFF, TIFF_NONE)},
        {"pgm", FIF_PGMRAW, encode(gray.get(), FIF_PGMRAW)},
        {"ppm", FIF_PPMRAW, encode(rgb.get(), FIF_PPMRAW)},
        {"pgm text", FIF_PGM, encode(gray.get(), FIF_PGM, PNM_SAVE_ASCII)},
        // (Run-length TARGA is not in the table: its reader takes the rest
        // of the data in one block read and decodes the missing part of a
        // cut file as black without reading again, so the cut shows in no
        // read count and no message.)
        {"targa", FIF_TARGA, encode(rgb.get(), FIF_TARGA)},
        {"gif", FIF_GIF, encode(gray.get(), FIF_GIF)},
        {"psd", FIF_PSD, encodePsd(rgb.get())},
        {"xpm", FIF_XPM, encode(rgb.get(), FIF_XPM)},
        {"j2k", FIF_J2K, encode(rgb.get(), FIF_J2K)},
        {"jp2", FIF_JP2, encode(rgb.get(), FIF_JP2)},
        {"webp", FIF_WEBP, encode(rgb.get(), FIF_WEBP)},
    };
    Bitmap bits(FreeImage_Allocate(67, 41, 24));
    for (unsigned y = 0; y < 41; ++y) {
        BYTE *line = FreeImage_GetScanLine(bits.get(), y);
        for (unsigned x = 0; x < 67 * 3; ++x)
            line[x] = static_cast<BYTE>(x * 3 + y * 5);
    }
    Bitmap floats(FreeImage_ConvertToRGBF(bits.get()));
    Bitmap gray8(FreeImage_ConvertToGreyscale(bits.get()));
    Bitmap oneBit(FreeImage_Threshold(gray8.get(), 128));
    // DDS and SGI, which FreeImage cannot write: made by hand, uncompressed.
    hostile::Bytes dds;
    dds.text("DDS ").le32(124).le32(0x100F).le32(41).le32(67).le32(67 * 4).le32(0).le32(0);
    dds.zeros(44).le32(32).le32(0x41).le32(0).le32(32);
    dds.le32(0x00ff0000).le32(0x0000ff00).le32(0x000000ff).le32(0xff000000);
    dds.le32(0x1000).zeros(16);
    for (unsigned i = 0; i < 67 * 41 * 4; ++i)
        dds.u8(i * 7 + i / 268);
    out.push_back({"dds", FIF_DDS, dds.done()});
    hostile::Bytes sgi;
    sgi.be16(474).u8(0).u8(1).be16(3).be16(67).be16(41).be16(3).be32(0).be32(255).zeros(4);
    sgi.zeros(80).be32(0).zeros(404);
    for (unsigned i = 0; i < 67 * 41 * 3; ++i)
        sgi.u8(i * 5 + i / 67);
    out.push_back({"sgi", FIF_SGI, sgi.done()});
    out.push_back({"hdr", FIF_HDR, encodeBitmap(floats.get(), FIF_HDR)});
    out.push_back({"pfm", FIF_PFM, encodeBitmap(floats.get(), FIF_PFM)});
    out.push_back({"exr", FIF_EXR, encodeBitmap(floats.get(), FIF_EXR)});
    out.push_back({"wbmp", FIF_WBMP, encodeBitmap(oneBit.get(), FIF_WBMP)});
    return out;
}

std::vector<uint8_t> cut(const std::vector<uint8_t> &file, int percent)
{
    return std::vector<uint8_t>(file.begin(),
                                file.begin() + static_cast<long>(file.size() * percent / 100));
}

} // namespace

// Each sound file opens; cut to 90, 50 or 10 % of its bytes it fails with
// QX_ERR_LOAD_FAILED, never a full-size picture with made-up rows.  Pages
// take every bitmap type (the float formats too); the whole-image loader
// runs the same decode.
TEST(HonestLoads, CutFilesFailInEveryFormat)
{
    TrustedFormats trusted{FIF_J2K, FIF_JP2, FIF_EXR};
    for (const Sample &s : soundFiles()) {
        ASSERT_GT(s.bytes.size(), 64u) << s.name;
        Page whole(qxOpenImagePageInMemory(s.bytes.data(), static_cast<int32_t>(s.bytes.size()),
                                           s.format, 0));
        EXPECT_TRUE(whole) << s.name << ": error " << qxGetLastError();
        for (int percent : {90, 50, 10}) {
            std::vector<uint8_t> part = cut(s.bytes, percent);
            const int32_t n = static_cast<int32_t>(part.size());
            Page page(qxOpenImagePageInMemory(part.data(), n, s.format, 0));
            EXPECT_FALSE(page) << s.name << " cut to " << percent << "%";
            EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED) << s.name << " " << percent << "%";
            Image img(qxLoadImageInMemory(part.data(), n, s.format, 0));
            EXPECT_FALSE(img) << s.name << " cut to " << percent << "%: " << img->width << " x "
                              << img->height;
        }
    }
}

// The same cut file through every other load path: detection, a file, the
// Ex forms and pages.
TEST(HonestLoads, EveryLoadPathSeesTheCut)
{
    Image rgb = fixture(QIT_RGB);
    ScratchDir dir;
    const int32_t formats[] = {FIF_JPEG, FIF_BMP, FIF_PPMRAW};
    const char *names[] = {"jpg", "bmp", "ppm"};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> part = cut(encode(rgb.get(), formats[i]), 50);
        const int32_t n = static_cast<int32_t>(part.size());
        std::string file = dir.path(std::string("cut.") + names[i]);
        writeFile(file, part);
        Image into = patternImage(QIT_GRAY, 3, 2);
        QxImagePage *page = nullptr;
        struct Path {
            const char *name;
            bool failed;
        } paths[] = {
            {"memory, detected", !Image(qxLoadImageInMemory(part.data(), n, -1, 0))},
            {"file, detected", !Image(qxLoadImage(file.c_str(), nullptr, 0))},
            {"file, named", !Image(qxLoadImage(file.c_str(), names[i], 0))},
            {"file, Ex", !qxLoadImageEx(into.get(), file.c_str(), nullptr, 0)},
            {"memory, Ex", !qxLoadImageInMemoryEx(into.get(), part.data(), n, formats[i], 0)},
            {"page from memory", !(page = qxOpenImagePageInMemory(part.data(), n, formats[i], 0))},
            {"page from file", !Page(qxOpenImagePage(file.c_str(), nullptr, 0))},
        };
        int32_t lastError = qxGetLastError();
        qxCloseImagePage(page);
        for (const Path &p : paths)
            EXPECT_TRUE(p.failed) << names[i] << ": " << p.name;
        EXPECT_EQ(lastError, QX_ERR_LOAD_FAILED) << names[i];
        EXPECT_EQ(into->width, 3) << names[i] << ": the Ex destination is left as it was";
    }
}

// Data the decoder calls corrupt fails too, though the file is whole:
// bytes that do not belong before a JPEG's end marker.
TEST(HonestLoads, DataTheDecoderCallsCorruptFails)
{
    Image rgb = fixture(QIT_RGB);
    std::vector<uint8_t> jpeg = encode(rgb.get(), FIF_JPEG);
    ASSERT_GE(jpeg.size(), 4u);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    jpeg.insert(jpeg.end() - 2, {0x12, 0x34, 0x56});
    EXPECT_FALSE(Image(qxLoadImageInMemory(jpeg.data(), static_cast<int32_t>(jpeg.size()), -1, 0)));
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
}

// A page of a multi-page document is decoded when it is locked; a page
// whose compressed data is damaged fails there, the sound one before it
// still opens.
TEST(HonestLoads, CutPageOfADocumentFails)
{
    ScratchDir dir;
    std::string whole = dir.path("two.tif");
    QxMultiImagePage *made = qxOpenMultiImagePage(whole.c_str(), nullptr, 2, 0);
    ASSERT_NE(made, nullptr);
    for (int seed : {0, 1}) {
        Image frame = gradientImage(QIT_RGB, 67 + seed, 41);
        Page page(qxExportToImagePage(frame.get()));
        ASSERT_EQ(qxAppendImagePage(made, page.get()), 1);
    }
    ASSERT_EQ(qxCloseMultiImagePage(made), 1);
    // The second page's compressed strips lie between the first directory
    // and the second: overwrite the middle of them.
    std::vector<uint8_t> tif = readFile(whole);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &tif[at], 4);
        return v;
    };
    uint32_t first = u32(4);
    uint16_t entries;
    std::memcpy(&entries, &tif[first], 2);
    uint32_t second = u32(first + 2 + entries * 12u);
    size_t from = first + 2 + entries * 12u + 4;
    ASSERT_GT(second, from + 64) << "second page's data not between the directories";
    std::fill(tif.begin() + static_cast<long>(from + (second - from) / 4),
              tif.begin() + static_cast<long>(from + (second - from) * 3 / 4), 0xA5);
    std::string file = dir.path("damaged.tif");
    writeFile(file, tif);

    QxMultiImagePage *multi = qxOpenMultiImagePage(file.c_str(), nullptr, 1, 0);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(qxGetMultiImagePageCount(multi), 2);
    QxImagePage *sound = qxLockMultiImagePage(multi, 0);
    EXPECT_NE(sound, nullptr);
    QxImagePage *damaged = qxLockMultiImagePage(multi, 1);
    EXPECT_EQ(damaged, nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    EXPECT_EQ(qxLockMultiImagePage(multi, 2), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_OUT_OF_RANGE);
    qxUnlockMultiImagePage(multi, damaged, 0);
    qxUnlockMultiImagePage(multi, sound, 0);
    qxCloseMultiImagePage(multi);
}

// Headers that claim pictures of gigabytes are refused before any pixel is
// allocated, through every path, and the runaway WBMP header ends.
TEST(BoundedLoads, BombHeadersAreRefused)
{
    ScratchDir dir;
    for (const hostile::File &f : hostile::files()) {
        std::unique_ptr<Limits> limits;
        if (f.reducedLimits)
            limits = std::make_unique<Limits>(hostile::kPixels, hostile::kBytes);
        const int32_t n = static_cast<int32_t>(f.bytes.size());
        EXPECT_FALSE(Image(qxLoadImageInMemory(f.bytes.data(), n, f.format, 0))) << f.name;
        EXPECT_EQ(qxGetLastError(), f.error) << f.name;
        Image into = patternImage(QIT_GRAY, 3, 2);
        EXPECT_EQ(qxLoadImageInMemoryEx(into.get(), f.bytes.data(), n, f.format, 0), 0) << f.name;
        EXPECT_EQ(qxGetLastError(), f.error) << f.name << " (Ex)";
        EXPECT_FALSE(Page(qxOpenImagePageInMemory(f.bytes.data(), n, f.format, 0))) << f.name;
        EXPECT_EQ(qxGetLastError(), f.error) << f.name << " (page)";
        std::string file = dir.path(f.name);
        writeFile(file, f.bytes);
        EXPECT_FALSE(Image(qxLoadImage(file.c_str(), f.formatName, 0))) << f.name;
        EXPECT_EQ(qxGetLastError(), f.error) << f.name << " (file)";
    }
}

TEST(BoundedLoads, LimitsAreExactAndCanBeSet)
{
    int64_t pixels = 0, bytes = 0;
    qxGetLoadLimits(&pixels, &bytes);
    EXPECT_EQ(pixels, int64_t{1} << 28);
    EXPECT_EQ(bytes, int64_t{1} << 30);
    EXPECT_EQ(qxSetLoadLimits(-1, 5), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxGetLoadLimits(&pixels, nullptr);
    EXPECT_EQ(pixels, int64_t{1} << 28);

    // 67 x 41 pixels; 24-bit rows of 204 bytes.  Header-only formats (PNG,
    // BMP) and ones FreeImage reads whole (GIF, checked at its allocation).
    Image rgb = fixture(QIT_RGB), gray = fixture(QIT_GRAY);
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        int64_t rowBytes;
    } cases[] = {{"png", encode(rgb.get(), FIF_PNG), 204},
                 {"bmp", encode(rgb.get(), FIF_BMP), 204},
                 {"gif", encode(gray.get(), FIF_GIF), 68}};
    const int64_t area = 67 * 41;
    for (const Case &c : cases) {
        const int32_t n = static_cast<int32_t>(c.file.size());
        struct Limit {
            int64_t pixels, bytes;
            bool loads;
        } limits[] = {
            {area, c.rowBytes * 41, true}, {area - 1, 0, false}, {0, c.rowBytes * 41 - 1, false}};
        for (const Limit &l : limits) {
            Limits set(l.pixels, l.bytes);
            Image img(qxLoadImageInMemory(c.file.data(), n, -1, 0));
            EXPECT_EQ(static_cast<bool>(img), l.loads)
                << c.name << " " << l.pixels << " " << l.bytes;
            if (!l.loads) {
                EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE) << c.name;
            }
        }
    }
    qxGetLoadLimits(&pixels, &bytes);
    EXPECT_EQ(pixels, int64_t{1} << 28);
    EXPECT_EQ(bytes, int64_t{1} << 30);
}

// Round trips through files and memory, the type mapping, binary detection,
// row order, the format table and GIF palettes.
#include "porta_helpers.h"

#include <gtest/gtest.h>

namespace {

const int32_t kTypes[] = {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA};

struct Lossless {
    const char *ext;
    int32_t code;
};
const Lossless kLossless[] = {{"png", FIF_PNG}, {"bmp", FIF_BMP}, {"tif", FIF_TIFF}};

TEST(RoundTrip, EveryTypeThroughLosslessFilesAndMemory)
{
    ScratchDir dir;
    for (int32_t type : kTypes)
        for (const Lossless &f : kLossless) {
            SCOPED_TRACE(std::string(f.ext) + " type " + std::to_string(type));
            // Widths 5 and 7 leave padding at the end of every row.
            for (int w : {5, 7, 16}) {
                Image src = patternImage(type, w, 3 + w % 4);
                std::string file = dir.path("rt." + std::string(f.ext));
                ASSERT_EQ(qxSaveImage(src.get(), file.c_str(), nullptr, 0), 1);
                EXPECT_EQ(qxGetLastError(), 0);
                Image back(qxLoadImage(file.c_str(), nullptr, 0));
                ASSERT_TRUE(back);
                EXPECT_EQ(back->imageType, type);
                EXPECT_EQ(back->width, src->width);
                EXPECT_EQ(back->height, src->height);
                EXPECT_EQ(back->alignBytes, 4u);
                EXPECT_EQ(pixels(back.get()), pixels(src.get()));

                std::vector<uint8_t> bytes = encode(src.get(), f.code);
                ASSERT_FALSE(bytes.empty());
                if (f.code != FIF_TIFF) { // TIFF encodings may differ in their tags
                    EXPECT_EQ(bytes, readFile(file)) << "memory and file encodings agree";
                }
                for (int32_t code : {f.code, -1}) {
                    Image mem(qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                  code, 0));
                    ASSERT_TRUE(mem);
                    EXPECT_EQ(mem->imageType, type);
                    EXPECT_EQ(pixels(mem.get()), pixels(src.get()));
                }
            }
        }
}

TEST(RoundTrip, JpegWithinTolerance)
{
    ScratchDir dir;
    for (int32_t type : {QIT_GRAY, QIT_RGB}) {
        Image src = gradientImage(type, 40, 24);
        std::string file = dir.path("rt.JPG");
        ASSERT_EQ(qxSaveImage(src.get(), file.c_str(), nullptr, JPEG_QUALITYSUPERB), 1);
        for (int32_t flags : {0, JPEG_ACCURATE}) {
            Image back(qxLoadImage(file.c_str(), nullptr, flags));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->imageType, type);
            EXPECT_LE(maxDifference(back.get(), src.get()), 6) << "type " << type;
        }
    }
    // A binary picture comes back as a gray one close to 0 and 255.
    Image bin(qxCreateImage(QIT_BIN, 32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            row(bin.get(), y)[x] = x >= 16;
    std::vector<uint8_t> bytes = encode(bin.get(), FIF_JPEG, JPEG_QUALITYSUPERB);
    Image back(qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), -1, 0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->imageType == QIT_GRAY || back->imageType == QIT_BIN);
    for (int y = 0; y < 16; ++y) {
        EXPECT_LT(row(back.get(), y)[2], 40);
        EXPECT_GT(row(back.get(), y)[29], back->imageType == QIT_BIN ? 0 : 215);
    }
}

// A two-level gray picture is taken for binary; one mid-gray pixel keeps it
// gray.  A 1-bit file is always binary.
TEST(TypeMapping, BinaryDetection)
{
    Image gray(qxCreateImage(QIT_GRAY, 9, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            row(gray.get(), y)[x] = (x + y) % 3 ? 255 : 0;
    std::vector<uint8_t> png = encode(gray.get(), FIF_PNG);
    Image bin(qxLoadImageInMemory(png.data(), static_cast<int32_t>(png.size()), -1, 0));
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->imageType, QIT_BIN);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(row(bin.get(), y)[x], (x + y) % 3 ? 1 : 0);

    row(gray.get(), 2)[5] = 128;
    png = encode(gray.get(), FIF_PNG);
    Image stays(qxLoadImageInMemory(png.data(), static_cast<int32_t>(png.size()), -1, 0));
    ASSERT_TRUE(stays);
    EXPECT_EQ(stays->imageType, QIT_GRAY);
    EXPECT_EQ(pixels(stays.get()), pixels(gray.get()));

    // 1-bit bitmap whose palette is two grays: every set index reads 1.
    for (BYTE light : {255, 90}) {
        Bitmap one(FreeImage_Allocate(10, 3, 1));
        RGBQUAD *pal = FreeImage_GetPalette(one.get());
        pal[0] = {0, 0, 0, 0};
        pal[1] = {light, light, light, 0};
        for (unsigned y = 0; y < 3; ++y)
            FreeImage_GetScanLine(one.get(), y)[0] = 0xA0; // x 0 and 2 set
        FIMEMORY *mem = FreeImage_OpenMemory();
        ASSERT_TRUE(FreeImage_SaveToMemory(FIF_BMP, one.get(), mem));
        BYTE *data;
        DWORD size;
        FreeImage_AcquireMemory(mem, &data, &size);
        Image img(qxLoadImageInMemory(data, static_cast<int32_t>(size), FIF_BMP, 0));
        FreeImage_CloseMemory(mem);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->imageType, QIT_BIN);
        EXPECT_EQ(row(img.get(), 1)[0], 1);
        EXPECT_EQ(row(img.get(), 1)[1], 0);
        EXPECT_EQ(row(img.get(), 1)[2], 1);
    }
}

TEST(TypeMapping, PaletteAnd16BitBitmapsConvert)
{
    // 8-bit with a colour palette: colour, each pixel its entry.  A gray
    // palette stays gray.
    Bitmap pal8(FreeImage_Allocate(4, 2, 8));
    RGBQUAD *pal = FreeImage_GetPalette(pal8.get());
    for (int i = 0; i < 256; ++i)
        pal[i] = {static_cast<BYTE>(i), 0, 0, 0}; // blue ramp
    std::memset(FreeImage_GetBits(pal8.get()), 200, FreeImage_GetPitch(pal8.get()) * 2);
    FIMEMORY *mem = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_PNG, pal8.get(), mem));
    BYTE *data;
    DWORD size;
    FreeImage_AcquireMemory(mem, &data, &size);
    Image img(qxLoadImageInMemory(data, static_cast<int32_t>(size), -1, 0));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->imageType, QIT_RGB);
    EXPECT_EQ(row(img.get(), 1)[3 * 3], 200); // blue
    EXPECT_EQ(row(img.get(), 1)[3 * 3 + 1], 0);
    EXPECT_EQ(row(img.get(), 1)[3 * 3 + 2], 0);
    FreeImage_CloseMemory(mem);

    // 16-bit 565 colour: through FreeImage's 24-bit conversion.
    Bitmap c16(
        FreeImage_Allocate(3, 2, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK));
    for (unsigned y = 0; y < 2; ++y) {
        auto *line = reinterpret_cast<WORD *>(FreeImage_GetScanLine(c16.get(), y));
        for (int x = 0; x < 3; ++x)
            line[x] = static_cast<WORD>(0x1F << 11); // pure red
    }
    mem = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_BMP, c16.get(), mem));
    FreeImage_AcquireMemory(mem, &data, &size);
    Image rgb(qxLoadImageInMemory(data, static_cast<int32_t>(size), FIF_BMP, 0));
    FreeImage_CloseMemory(mem);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->imageType, QIT_RGB);
    EXPECT_GT(row(rgb.get(), 1)[2], 240); // red
    EXPECT_EQ(row(rgb.get(), 1)[0], 0);   // blue
}

// The first row of an image is the top row of the picture: the bitmap's
// last scan line.
TEST(RowOrder, TopRowFirstBothWays)
{
    Image img = patternImage(QIT_RGB, 6, 5);
    std::memset(row(img.get(), 0), 0xEE, 18);
    std::vector<uint8_t> png = encode(img.get(), FIF_PNG);
    FIMEMORY *mem = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
    Bitmap bmp(FreeImage_LoadFromMemory(FIF_PNG, mem));
    FreeImage_CloseMemory(mem);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(FreeImage_GetScanLine(bmp.get(), 4)[0], 0xEE);
    EXPECT_NE(FreeImage_GetScanLine(bmp.get(), 0)[0], 0xEE);

    Image back(qxLoadImageInMemory(png.data(), static_cast<int32_t>(png.size()), FIF_PNG, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(row(back.get(), 0)[17], 0xEE);
    EXPECT_EQ(pixels(back.get()), pixels(img.get()));
}

TEST(Formats, NamesAndExtensionsIgnoreCase)
{
    TrustedFormats trusted{FIF_J2K, FIF_JP2};
    ScratchDir dir;
    // JPEG 2000 needs a few resolution levels' worth of pixels.
    Image rgb = patternImage(QIT_RGB, 64, 40);
    Image gray = patternImage(QIT_GRAY, 64, 40);
    struct Case {
        const char *file;
        const char *name;
        const QxImage *img;
        FREE_IMAGE_FORMAT expect;
    } cases[] = {
        {"a.JPG", nullptr, rgb.get(), FIF_JPEG},  {"b.x", "jpeg", rgb.get(), FIF_JPEG},
        {"c.TIFF", nullptr, rgb.get(), FIF_TIFF}, {"d.x", "Tif", rgb.get(), FIF_TIFF},
        {"e.tga", nullptr, rgb.get(), FIF_TARGA}, {"f.x", "TARGA", rgb.get(), FIF_TARGA},
        {"g.bmp", nullptr, rgb.get(), FIF_BMP},   {"h.Png", nullptr, rgb.get(), FIF_PNG},
        {"i.ppm", nullptr, rgb.get(), FIF_PPM},   {"j.pgm", nullptr, gray.get(), FIF_PGM},
        {"k.gif", nullptr, rgb.get(), FIF_GIF},   {"l.x", "PPM", rgb.get(), FIF_PPM},
        {"m.tiff", "TIFF", gray.get(), FIF_TIFF}, {"n.jp2", nullptr, rgb.get(), FIF_JP2},
        {"o.j2k", nullptr, rgb.get(), FIF_J2K},   {"p.dir/q.x", "xpm", rgb.get(), FIF_XPM},
    };
    // (PSD is left out: FreeImage's PSD writer leaks a block on every save.)
    std::filesystem::create_directory(dir.path("p.dir"));
    for (const Case &c : cases) {
        std::string file = dir.path(c.file);
        ASSERT_EQ(qxSaveImage(c.img, file.c_str(), c.name, 0), 1) << c.file;
        // FreeImage detects every portable anymap as PBM: check the magic
        // (binary pixmap and graymap with the default flags).
        std::vector<uint8_t> head = readFile(file);
        ASSERT_GE(head.size(), 2u);
        if (c.expect == FIF_PPM || c.expect == FIF_PGM)
            EXPECT_EQ(head[1], c.expect == FIF_PPM ? '6' : '5') << c.file;
        else
            EXPECT_EQ(FreeImage_GetFileType(file.c_str(), 0), c.expect) << c.file;
        Image back(qxLoadImage(file.c_str(), nullptr, 0));
        ASSERT_TRUE(back) << c.file;
        EXPECT_EQ(back->width, 64);
        // A name given for loading wins over the file's extension.
        if (c.expect != FIF_XPM) {
            Image named(
                qxLoadImage(file.c_str(), c.name ? c.name : std::strrchr(c.file, '.') + 1, 0));
            EXPECT_TRUE(named) << c.file;
        }
    }
}

// A 32-bit image exported as GIF: fully transparent pixels land on palette
// entries marked transparent, the others on opaque ones.
TEST(Gif, TransparentPixelsBecomeTransparentEntries)
{
    Image img = gradientImage(QIT_RGBA, 12, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            row(img.get(), y)[4 * x + 3] = 0;
    std::vector<uint8_t> gif = encode(img.get(), FIF_GIF);
    ASSERT_FALSE(gif.empty());
    FIMEMORY *mem = FreeImage_OpenMemory(gif.data(), static_cast<DWORD>(gif.size()));
    Bitmap bmp(FreeImage_LoadFromMemory(FIF_GIF, mem));
    FreeImage_CloseMemory(mem);
    ASSERT_TRUE(bmp);
    ASSERT_EQ(FreeImage_GetBPP(bmp.get()), 8u);
    ASSERT_TRUE(FreeImage_IsTransparent(bmp.get()));
    const BYTE *table = FreeImage_GetTransparencyTable(bmp.get());
    ASSERT_NE(table, nullptr);
    int count = static_cast<int>(FreeImage_GetTransparencyCount(bmp.get()));
    auto alphaOf = [&](int x, int y) {
        int index = FreeImage_GetScanLine(bmp.get(), 5 - y)[x];
        return index < count ? table[index] : 255;
    };
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(alphaOf(1, y), 0);
        EXPECT_EQ(alphaOf(3, y), 0);
        EXPECT_EQ(alphaOf(8, y), 255);
    }

    // Gray and binary images are 8-bit already and go out as they are.
    ScratchDir dir;
    Image gray = patternImage(QIT_GRAY, 7, 5);
    ASSERT_EQ(qxSaveImage(gray.get(), dir.path("g.gif").c_str(), nullptr, 0), 1);
    Image back(qxLoadImage(dir.path("g.gif").c_str(), "GIF", 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(pixels(back.get()), pixels(gray.get()));
}

} // namespace

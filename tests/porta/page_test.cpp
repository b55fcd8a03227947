// Image pages: opening, conversions both ways, quantizing, raw properties
// and metadata tags.
#include "porta_helpers.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Writes a 10x6 PNG and opens it by path and from memory, each with a named and with a detected
// format. Then it checks each failure's code.
TEST(Page, OpenWithAndWithoutFormatName)
{
    ScratchDir dir;
    Image src = patternImage(QIT_RGB, 10, 6);
    std::string file = dir.path("p.png");
    ASSERT_EQ(qxSaveImage(src.get(), file.c_str(), nullptr, 0), 1);

    // The header-only flag shows whether the flags were used.
    Page named(qxOpenImagePage(file.c_str(), "PNG", FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(named);
    // A page opened from a file belongs to no document and is not marked as in memory.
    EXPECT_EQ(named->bGroup, 0);
    EXPECT_EQ(named->bInMemory, 0);
    EXPECT_EQ(qxGetImagePageWidth(named.get()), 10u);
    // With the format named, FIF_LOAD_NOPIXELS took effect. There are no bits, and loading a
    // QxImage from the page fails with QX_ERR_LOAD_FAILED.
    EXPECT_EQ(qxGetImagePageBits(named.get()), nullptr);
    EXPECT_EQ(qxLoadFromImagePage(named.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);

    Page detected(qxOpenImagePage(file.c_str(), nullptr, FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(detected);
    // With the format detected, the bits are present, so the given flags were not applied on that
    // path.
    EXPECT_NE(qxGetImagePageBits(detected.get()), nullptr);

    std::vector<uint8_t> bytes = readFile(file);
    const int32_t n = static_cast<int32_t>(bytes.size());
    // Memory follows the same split: FIF_PNG takes the flags, while -1 detects the format and
    // loads the pixels.
    Page memNamed(qxOpenImagePageInMemory(bytes.data(), n, FIF_PNG, FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(memNamed);
    // bInMemory is 1 for a page opened from bytes, and 0 for one opened from a path.
    EXPECT_EQ(memNamed->bInMemory, 1);
    EXPECT_EQ(qxGetImagePageBits(memNamed.get()), nullptr);
    Page memDetected(qxOpenImagePageInMemory(bytes.data(), n, -1, FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(memDetected);
    EXPECT_NE(qxGetImagePageBits(memDetected.get()), nullptr);

    // The detected page loads back to exactly the source pixels.
    Image img(qxLoadFromImagePage(memDetected.get()));
    ASSERT_TRUE(img);
    EXPECT_EQ(pixels(img.get()), pixels(src.get()));

    // Failures give null with the whole-image loaders' codes.
    std::filesystem::create_directory(dir.path("d.png"));
    // Each case holds a label, the expected page and the expected code. got[] fills the same
    // struct with the real results, and it leaves the label empty.
    struct Case {
        const char *name;
        QxImagePage *page;
        int32_t error;
    };
    // Braced initializers are evaluated in order, so each code is read right after its own open
    // and before the next call can change it.
    auto opened = [](QxImagePage *page) { return Case{"", page, qxGetLastError()}; };
    // The directory d.png fails like a missing file. noext has neither an extension nor a format,
    // so no type can be chosen.
    Case cases[] = {
        {"missing file", nullptr, QX_ERR_LOAD_FAILED},
        {"directory", nullptr, QX_ERR_LOAD_FAILED},
        {"no extension, no format", nullptr, QX_ERR_BAD_TYPE},
        {"unknown format name", nullptr, QX_ERR_BAD_TYPE},
        {"null file", nullptr, QX_ERR_BAD_ARGUMENT},
        {"count 0", nullptr, QX_ERR_BAD_ARGUMENT},
        {"count -4", nullptr, QX_ERR_BAD_ARGUMENT},
        {"null data", nullptr, QX_ERR_BAD_ARGUMENT},
        {"null data, count 0", nullptr, QX_ERR_BAD_ARGUMENT},
        {"half the bytes", nullptr, QX_ERR_LOAD_FAILED},
        {"unknown format code", nullptr, QX_ERR_BAD_TYPE},
    };
    // n / 2 passes half of the PNG's bytes, and 1000 is taken as an unknown format code.
    Case got[] = {
        opened(qxOpenImagePage(dir.path("missing.png").c_str(), nullptr, 0)),
        opened(qxOpenImagePage(dir.path("d.png").c_str(), nullptr, 0)),
        opened(qxOpenImagePage(dir.path("noext").c_str(), nullptr, 0)),
        opened(qxOpenImagePage(file.c_str(), "nosuch", 0)),
        opened(qxOpenImagePage(nullptr, "png", 0)),
        opened(qxOpenImagePageInMemory(bytes.data(), 0, -1, 0)),
        opened(qxOpenImagePageInMemory(bytes.data(), -4, FIF_PNG, 0)),
        opened(qxOpenImagePageInMemory(nullptr, n, -1, 0)),
        opened(qxOpenImagePageInMemory(nullptr, 0, -1, 0)),
        opened(qxOpenImagePageInMemory(bytes.data(), n / 2, FIF_PNG, 0)),
        opened(qxOpenImagePageInMemory(bytes.data(), n, 1000, 0)),
    };
    // got and cases line up by index, and the name labels any failing check.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].page, nullptr) << cases[i].name;
        EXPECT_EQ(got[i].error, cases[i].error) << cases[i].name;
    }
    // Closing a null page is accepted and returns nothing.
    qxCloseImagePage(nullptr);
}

// A 7x3 gray page's properties must equal FreeImage's own getters on pFiBitmap.
TEST(Page, RawPropertiesAreFreeImages)
{
    Image src = patternImage(QIT_GRAY, 7, 3);
    Page page(qxExportToImagePage(src.get()));
    ASSERT_TRUE(page);
    FIBITMAP *b = page->pFiBitmap;
    EXPECT_EQ(qxGetImagePageBPP(page.get()), 8u);
    EXPECT_EQ(qxGetImagePageWidth(page.get()), 7u);
    EXPECT_EQ(qxGetImagePageHeight(page.get()), 3u);
    // The line is the 7 pixel bytes of a row. Pitch 8 is that length rounded up to a multiple of
    // 4, the DIB row alignment.
    EXPECT_EQ(qxGetImagePageLine(page.get()), 7u);
    EXPECT_EQ(qxGetImagePagePitch(page.get()), 8u);
    EXPECT_EQ(qxGetImagePageSize(page.get()), FreeImage_GetDIBSize(b));
    EXPECT_EQ(qxGetImagePageBits(page.get()), FreeImage_GetBits(b));
    EXPECT_EQ(qxGetImagePagePalette(page.get()), FreeImage_GetPalette(b));
    // An 8-bit gray page carries a full 256-entry palette.
    EXPECT_EQ(qxGetImagePageColorsUsed(page.get()), 256u);
    EXPECT_EQ(qxGetImagePageInfoHeader(page.get()), FreeImage_GetInfoHeader(b));
    EXPECT_EQ(qxGetImagePageInfo(page.get()), FreeImage_GetInfo(b));
    EXPECT_EQ(qxGetImagePagePalette(page.get())[200].rgbGreen, 200); // gray palette
    // The image's top row is the bitmap's last scan line.
    EXPECT_EQ(0, std::memcmp(qxGetImagePageBits(page.get()) + 2 * 8, row(src.get(), 0), 7));

    // Every getter returns 0 or null for a null page.
    EXPECT_EQ(qxGetImagePageBits(nullptr), nullptr);
    EXPECT_EQ(qxGetImagePageBPP(nullptr), 0u);
    EXPECT_EQ(qxGetImagePageWidth(nullptr), 0u);
    EXPECT_EQ(qxGetImagePageHeight(nullptr), 0u);
    EXPECT_EQ(qxGetImagePageLine(nullptr), 0u);
    EXPECT_EQ(qxGetImagePagePitch(nullptr), 0u);
    EXPECT_EQ(qxGetImagePageSize(nullptr), 0u);
    EXPECT_EQ(qxGetImagePagePalette(nullptr), nullptr);
    EXPECT_EQ(qxGetImagePageColorsUsed(nullptr), 0u);
    EXPECT_EQ(qxGetImagePageInfoHeader(nullptr), nullptr);
    EXPECT_EQ(qxGetImagePageInfo(nullptr), nullptr);
}

// For each of the four types, the test exports, checks the depth and loads back. It then reuses
// the same page through both Ex forms.
TEST(Page, ExportAndLoadBack)
{
    for (int32_t type : {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA}) {
        Image src = patternImage(type, 6, 4);
        Page page(qxExportToImagePage(src.get()));
        ASSERT_TRUE(page);
        // QIT_BIN exports at 8 bits like gray, since bytesPerPixel gives it 1.
        EXPECT_EQ(qxGetImagePageBPP(page.get()), static_cast<unsigned>(bytesPerPixel(type) * 8));
        if (type == QIT_BIN) { // set pixels are written as 255
            EXPECT_EQ(FreeImage_GetScanLine(page->pFiBitmap, 3)[1], row(src.get(), 0)[1] ? 255 : 0);
        }
        Image back(qxLoadFromImagePage(page.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->imageType, type);
        EXPECT_EQ(pixels(back.get()), pixels(src.get()));

        // The Ex form writes into the page's bitmap of the same layout.
        Image other = patternImage(type, 6, 4, 3);
        // Seed 3 makes other's bytes differ from src, so the check below shows that the write took
        // place.
        ASSERT_EQ(qxExportToImagePageEx(other.get(), page.get()), 1);
        // into starts as a 1x1 gray image, and the Ex load must give it the page's type and
        // pixels.
        Image into(qxCreateImage(QIT_GRAY, 1, 1));
        ASSERT_EQ(qxLoadFromImagePageEx(page.get(), into.get()), 1);
        EXPECT_EQ(into->imageType, type);
        EXPECT_EQ(pixels(into.get()), pixels(other.get()));
    }
    // The Ex export keeps the page's depth, width and pitch, and it refuses an image that differs
    // in any of them.
    Image rgb = patternImage(QIT_RGB, 6, 4);
    Page page(qxExportToImagePage(rgb.get()));
    Image gray = patternImage(QIT_GRAY, 6, 4);
    Image wide = patternImage(QIT_RGB, 7, 4);
    // The page's rows are 6*3=18 bytes, padded to 20. This image is made with E1 and flag 0, and
    // its pitch differs from the page's, so Ex refuses it.
    Image packed(qxCreateImageE1(QIT_RGB, 6, 4, 0));
    Image hsv(qxCreateImageE3(QIT_HSV, 6, 4));
    EXPECT_EQ(qxExportToImagePageEx(gray.get(), page.get()), 0); // depth differs
    EXPECT_EQ(qxExportToImagePageEx(wide.get(), page.get()), 0);
    EXPECT_EQ(qxExportToImagePageEx(packed.get(), page.get()), 0); // pitch differs
    // A layout mismatch returns 0 and leaves the error code at 0. An HSV image sets
    // QX_ERR_BAD_TYPE.
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(qxExportToImagePageEx(hsv.get(), page.get()), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxExportToImagePageEx(rgb.get(), nullptr), 0);
    // A new export of the HSV image fails with QX_ERR_NO_MEMORY.
    EXPECT_EQ(qxExportToImagePage(hsv.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NO_MEMORY);
    EXPECT_EQ(qxExportToImagePage(nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxLoadFromImagePage(nullptr), nullptr);
    // The Ex load needs a target image, and a null one is refused as a bad argument.
    EXPECT_EQ(qxLoadFromImagePageEx(page.get(), nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

// Quantizers 0 and 1 turn an RGB page into a palette page. Other values give a gray 8-bit page,
// and 32-bit input gets a transparent key colour.
TEST(Page, Quantize)
{
    Image rgb = gradientImage(QIT_RGB, 20, 10);
    for (int32_t q : {0, 1}) {
        Page page(qxExportToImagePage(rgb.get()));
        // When a conversion happens, the result is the page pointer cast to an integer.
        EXPECT_EQ(qxQuantizeImagePageColor(page.get(), q), reinterpret_cast<intptr_t>(page.get()));
        EXPECT_EQ(qxGetImagePageBPP(page.get()), 8u);
        EXPECT_EQ(FreeImage_GetColorType(page->pFiBitmap), FIC_PALETTE);
        // Quantized colours stay near the originals.
        Bitmap back(FreeImage_ConvertTo24Bits(page->pFiBitmap));
        // Bitmap row 9 is image row 0. The third byte of pixel 5 must stay within 12 of the
        // original.
        EXPECT_NEAR(FreeImage_GetScanLine(back.get(), 9)[5 * 3 + 2], row(rgb.get(), 0)[5 * 3 + 2],
                    12);
        // Already 8 bits: left as it is.
        FIBITMAP *before = page->pFiBitmap;
        // A page already at 8 bits returns 8 and keeps the same bitmap.
        EXPECT_EQ(qxQuantizeImagePageColor(page.get(), q), 8);
        EXPECT_EQ(page->pFiBitmap, before);
    }
    // Other quantizer values take FreeImage's plain 8-bit (gray) conversion.
    Page plain(qxExportToImagePage(rgb.get()));
    // Quantizer 7 is neither 0 nor 1, and the result only has to be nonzero.
    EXPECT_NE(qxQuantizeImagePageColor(plain.get(), 7), 0);
    EXPECT_EQ(qxGetImagePageBPP(plain.get()), 8u);
    EXPECT_EQ(FreeImage_GetColorType(plain->pFiBitmap), FIC_MINISBLACK);

    // 32 bits: transparent pixels keyed to a colour and marked transparent.
    Image rgba = gradientImage(QIT_RGBA, 16, 8);
    // Alpha 0 makes pixel 0 of each row transparent. gradientImage set every other alpha to 255.
    for (int y = 0; y < 8; ++y)
        row(rgba.get(), y)[3] = 0; // pixel 0 of every row
    // Red sits in the key's lowest byte: a red key shows a red/blue swap
    // that a magenta one would hide.
    const struct {
        // Gives each key and which of its channels must show as on, judged by the near lambda
        // below.
        uint32_t key;
        bool red, green, blue;
    } keys[] = {{0x000000FF, true, false, false},
                {0x00FF0000, false, false, true},
                {0x00FF00FF, true, false, true}};
    for (const auto &k : keys) {
        Page keyed(qxExportToImagePage(rgba.get()));
        // The Ex form takes the key colour as its third argument.
        ASSERT_NE(qxQuantizeImagePageColorEx(keyed.get(), 0, k.key), 0);
        ASSERT_EQ(qxGetImagePageBPP(keyed.get()), 8u);
        ASSERT_TRUE(FreeImage_IsTransparent(keyed->pFiBitmap));
        BYTE index = FreeImage_GetScanLine(keyed->pFiBitmap, 4)[0];
        EXPECT_EQ(FreeImage_GetTransparencyTable(keyed->pFiBitmap)[index], 0);
        RGBQUAD key = qxGetImagePagePalette(keyed.get())[index];
        // The key may shift a little in the palette: a channel that is on must exceed 200, and one
        // that is off must stay under 60.
        auto near = [](BYTE v, bool on) { return on ? v > 200 : v < 60; };
        EXPECT_TRUE(near(key.rgbRed, k.red)) << std::hex << k.key << " red " << int(key.rgbRed);
        EXPECT_TRUE(near(key.rgbGreen, k.green)) << std::hex << k.key;
        EXPECT_TRUE(near(key.rgbBlue, k.blue)) << std::hex << k.key << " blue " << int(key.rgbBlue);
        // Pixel 9 keeps alpha 255, so its index is fully opaque in the table.
        BYTE opaque = FreeImage_GetScanLine(keyed->pFiBitmap, 4)[9];
        EXPECT_EQ(FreeImage_GetTransparencyTable(keyed->pFiBitmap)[opaque], 255);
    }

    // A null page gives 0.
    EXPECT_EQ(qxQuantizeImagePageColor(nullptr, 0), 0);
}

// Each test gets a 4x4 RGB page, and its tags go into the FIMD_CUSTOM model of the page's bitmap.
class Metadata : public ::testing::Test {
protected:
    void SetUp() override
    {
        img_ = patternImage(QIT_RGB, 4, 4);
        page_.reset(qxExportToImagePage(img_.get()));
        ASSERT_TRUE(page_);
    }
    // Puts a tag of any type on the page directly.
    void putTag(const char *key, FREE_IMAGE_MDTYPE type, const void *value, DWORD count,
                DWORD length)
    {
        FITAG *tag = FreeImage_CreateTag();
        FreeImage_SetTagKey(tag, key);
        FreeImage_SetTagType(tag, type);
        FreeImage_SetTagCount(tag, count);
        FreeImage_SetTagLength(tag, length);
        // A zero length skips the value, which gives a tag with no data, such as emptyshort.
        if (length)
            FreeImage_SetTagValue(tag, value);
        FreeImage_SetMetadata(FIMD_CUSTOM, page_->pFiBitmap, key, tag);
        FreeImage_DeleteTag(tag);
    }
    Image img_;
    Page page_;
};

// Each reader accepts only certain FreeImage tag types, and it leaves its output untouched when it
// refuses.
TEST_F(Metadata, ReadersTakeTheirTypes)
{
    const int16_t minus5 = -5;
    const uint16_t u16 = 65000;
    const int8_t s8 = -100;
    const int32_t s32 = -70000;
    const uint32_t u32 = 4000000000u;
    const float f = 2.5f;
    const double d = 1.25;
    const char text[] = "hello world";
    // Each count and length match the type's size, and text's count includes its terminating NUL.
    putTag("sshort", FIDT_SSHORT, &minus5, 1, 2);
    putTag("short", FIDT_SHORT, &u16, 1, 2);
    putTag("sbyte", FIDT_SBYTE, &s8, 1, 1);
    putTag("slong", FIDT_SLONG, &s32, 1, 4);
    putTag("long", FIDT_LONG, &u32, 1, 4);
    putTag("ifd", FIDT_IFD, &u32, 1, 4);
    putTag("float", FIDT_FLOAT, &f, 1, 4);
    putTag("double", FIDT_DOUBLE, &d, 1, 8);
    putTag("text", FIDT_ASCII, text, sizeof text, sizeof text);
    // Only 3 of the 6 characters are stored, with no terminator, to test the string reader's
    // bounds.
    putTag("unterminated", FIDT_ASCII, "abcdef", 3, 3);
    putTag("emptyshort", FIDT_SHORT, nullptr, 0, 0);

    struct IntCase {
        const char *key;
        int32_t ok, value;
    } ints[] = {{"sshort", 1, -5},    {"short", 1, 65000}, {"sbyte", 1, -100},
                {"slong", 1, -70000}, {"long", 0, 0},      {"float", 0, 0},
                {"text", 0, 0},       {"missing", 0, 0},   {"emptyshort", 0, 0}};
    // v starts at 12345, so a refusal that wrote it would show. A null output pointer must give
    // the same result.
    for (const IntCase &c : ints) {
        int32_t v = 12345;
        EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_CUSTOM, c.key, &v), c.ok) << c.key;
        EXPECT_EQ(v, c.ok ? c.value : 12345) << c.key;
        EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_CUSTOM, c.key, nullptr), c.ok);
    }
    uint32_t u = 0;
    // The Uint reader accepts LONG and IFD but refuses any signed type.
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "long", &u), 1);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "ifd", &u), 1);
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "sshort", &u), 0);
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "slong", nullptr), 0);
    double dv = 0;
    // The Double reader widens a FLOAT tag but refuses a DOUBLE one.
    EXPECT_EQ(qxReadImagePagePropertyDouble(page_.get(), FIMD_CUSTOM, "float", &dv), 1);
    EXPECT_EQ(dv, 2.5);
    EXPECT_EQ(qxReadImagePagePropertyDouble(page_.get(), FIMD_CUSTOM, "double", &dv), 0);

    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // The size 6 counts the terminator, so the reader writes 5 characters and a NUL, and byte 6
    // stays 'x'.
    EXPECT_EQ(qxReadImagePagePropertyString(page_.get(), FIMD_CUSTOM, "text", buf, 6), 1);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(buf[6], 'x');
    // The copy stops at the tag's 3-byte count, and a terminator is added.
    EXPECT_EQ(qxReadImagePagePropertyString(page_.get(), FIMD_CUSTOM, "unterminated", buf, 8), 1);
    EXPECT_STREQ(buf, "abc");
    std::memset(buf, 'x', sizeof buf);
    // Size 0 or a null buffer writes nothing but still reports the tag found. A SHORT tag is
    // refused.
    EXPECT_EQ(qxReadImagePagePropertyString(page_.get(), FIMD_CUSTOM, "text", buf, 0), 1);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(qxReadImagePagePropertyString(page_.get(), FIMD_CUSTOM, "text", nullptr, 8), 1);
    EXPECT_EQ(qxReadImagePagePropertyString(page_.get(), FIMD_CUSTOM, "short", buf, 8), 0);

    // Wrong model, unknown model, null page or key.
    EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_COMMENTS, "sshort", nullptr), 0);
    // 1000 names no metadata model, so the read fails.
    EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), 1000, "sshort", nullptr), 0);
    EXPECT_EQ(qxReadImagePagePropertyInt(nullptr, FIMD_CUSTOM, "sshort", nullptr), 0);
    EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_CUSTOM, nullptr, nullptr), 0);
}

TEST_F(Metadata, WriteByteAndLongTags)
{
    // Type 4 stores a LONG, which the Uint reader accepts and the Int reader refuses.
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), FIMD_CUSTOM, 4, "answer", 42), 1);
    uint32_t u = 0;
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "answer", &u), 1);
    EXPECT_EQ(u, 42u);
    EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_CUSTOM, "answer", nullptr), 0);

    // Type 1 stores a BYTE, so 300 keeps only its low byte, 44.
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), FIMD_CUSTOM, 1, "small", 300), 1);
    int32_t v = 0;
    EXPECT_EQ(qxReadImagePagePropertyInt(page_.get(), FIMD_CUSTOM, "small", &v), 1);
    EXPECT_EQ(v, 300 & 0xFF);

    // Writing the same key again replaces the tag, so -1 stored as a LONG reads back as
    // 0xFFFFFFFF.
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), FIMD_CUSTOM, 4, "answer", -1), 1);
    EXPECT_EQ(qxReadImagePagePropertyUint(page_.get(), FIMD_CUSTOM, "answer", &u), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);

    // Type 3, a null key, a null page and model -7 are all refused, and none of them adds a tag.
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), FIMD_CUSTOM, 3, "short", 1), 0);
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), FIMD_CUSTOM, 4, nullptr, 1), 0);
    EXPECT_EQ(qxWriteImagePagePropertyInt(nullptr, FIMD_CUSTOM, 4, "x", 1), 0);
    EXPECT_EQ(qxWriteImagePagePropertyInt(page_.get(), -7, 4, "x", 1), 0);
    // Only answer and small remain, so the count is 2.
    EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_CUSTOM, page_->pFiBitmap), 2u);
}

} // namespace

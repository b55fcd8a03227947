// Raw device-independent bitmaps: the layouts taken, their row orders, the
// YUY2 conversion and the refusals.
#include "porta_helpers.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kYuy2 = 0x32595559;

// The 40-byte info header followed by `colors` palette entries, in a buffer
// of exactly that size so that any read beyond it is caught.
std::vector<uint8_t> header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                            uint32_t clrUsed = 0, size_t colors = 0, bool gray = true)
{
    std::vector<uint8_t> b(40 + 4 * colors, 0);
    uint32_t size = 40;
    uint16_t planes = 1;
    std::memcpy(&b[0], &size, 4);
    std::memcpy(&b[4], &w, 4);
    std::memcpy(&b[8], &h, 4);
    std::memcpy(&b[12], &planes, 2);
    std::memcpy(&b[14], &bits, 2);
    std::memcpy(&b[16], &compression, 4);
    std::memcpy(&b[32], &clrUsed, 4);
    for (size_t i = 0; i < colors; ++i) {
        uint8_t v = static_cast<uint8_t>(i);
        b[40 + 4 * i] = v;
        b[41 + 4 * i] = gray ? v : static_cast<uint8_t>(v ^ 1);
        b[42 + 4 * i] = v;
    }
    return b;
}

const tagBITMAPINFO *info(const std::vector<uint8_t> &h)
{
    return reinterpret_cast<const tagBITMAPINFO *>(h.data());
}

std::vector<uint8_t> ramp(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

TEST(RawBitmap, GrayAnd24BitKeepRowOrder32BitReverses)
{
    struct Case {
        uint16_t bits;
        int32_t type;
        int rowLength;
        bool reversed;
    } cases[] = {{8, QIT_GRAY, 8, false}, {24, QIT_RGB, 16, false}, {32, QIT_RGBA, 20, true}};
    for (const Case &c : cases) {
        const int w = 5, h = 3;
        std::vector<uint8_t> hdr =
            header(w, h, c.bits, 0, c.bits == 8 ? 0 : 0, c.bits == 8 ? 256 : 0);
        std::vector<uint8_t> data = ramp(static_cast<size_t>(c.rowLength) * h);
        Image img(qxLoadBitmapInMemory(info(hdr), data.data(), static_cast<int32_t>(data.size())));
        ASSERT_TRUE(img) << c.bits;
        EXPECT_EQ(qxGetLastError(), 0);
        EXPECT_EQ(img->imageType, c.type);
        int bpp = bytesPerPixel(c.type);
        for (int y = 0; y < h; ++y) {
            int src = c.reversed ? h - 1 - y : y;
            EXPECT_EQ(0,
                      std::memcmp(row(img.get(), y), &data[static_cast<size_t>(src) * c.rowLength],
                                  static_cast<size_t>(w * bpp)))
                << c.bits << " row " << y;
        }
    }
}

// The palette is read only as far as the header's colour count, which is
// capped at the 256 entries 8 bits can index.
TEST(RawBitmap, PaletteCounts)
{
    std::vector<uint8_t> data = ramp(4 * 2);
    for (uint32_t clrUsed : {16u, 256u, 1000u, 0xFFFFFFFFu}) {
        size_t colors = clrUsed < 256 ? clrUsed : 256;
        std::vector<uint8_t> hdr = header(4, 2, 8, 0, clrUsed, colors);
        Image img(qxLoadBitmapInMemory(info(hdr), data.data(), 8));
        ASSERT_TRUE(img) << clrUsed;
        EXPECT_EQ(img->imageType, QIT_GRAY);
        EXPECT_EQ(row(img.get(), 1)[3], data[7]);
    }
    // A colour palette is not taken.
    std::vector<uint8_t> colour = header(4, 2, 8, 0, 16, 16, false);
    EXPECT_EQ(qxLoadBitmapInMemory(info(colour), data.data(), 8), nullptr);
    EXPECT_EQ(qxGetLastError(), 0);
}

TEST(RawBitmap, Yuy2)
{
    // Black, white and BT.601 red.  Width 5 makes rows of 12 bytes: the
    // last group's second pixel lies beyond the width and is not written.
    std::vector<uint8_t> data = {16,  128, 235, 128,  // black, white
                                 81,  90,  81,  240,  // red, red
                                 235, 128, 16,  128}; // white, (beyond the width)
    std::vector<uint8_t> hdr = header(5, 1, 16, kYuy2);
    Image img(qxLoadBitmapInMemory(info(hdr), data.data(), 12));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->imageType, QIT_RGB);
    const uint8_t expect[] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(row(img.get(), 0), expect, sizeof expect));
    // Two rows of an even width, each read from its own row of the data.
    std::vector<uint8_t> hdr2 = header(2, 2, 16, kYuy2);
    std::vector<uint8_t> two = {16, 128, 16, 128, 235, 128, 235, 128};
    Image img2(qxLoadBitmapInMemory(info(hdr2), two.data(), 8));
    ASSERT_TRUE(img2);
    EXPECT_EQ(row(img2.get(), 0)[3], 0);
    EXPECT_EQ(row(img2.get(), 1)[0], 255);
    // 16-bit data of any other kind is not taken.
    std::vector<uint8_t> plain = header(2, 2, 16, 0);
    EXPECT_EQ(qxLoadBitmapInMemory(info(plain), two.data(), 8), nullptr);
}

TEST(RawBitmap, Refusals)
{
    std::vector<uint8_t> data = ramp(4096);
    struct Case {
        std::vector<uint8_t> hdr;
        int32_t count;
        bool nullPixels;
    } cases[] = {
        {header(5, 3, 24), 47, false}, // one byte short
        {header(5, 3, 24), 49, false}, // one byte too many
        {header(5, 3, 24), 0, false},
        {header(5, 3, 24), -48, false},
        {header(5, 3, 24), 48, true},
        {header(0, 3, 24), 0, false},
        {header(5, -3, 24), 48, false}, // top-down data is not taken
        {header(-5, 3, 24), 48, false},
        {header(8, 2, 1, 0, 0, 2), 8, false},  // 1-bit
        {header(8, 2, 4, 0, 0, 16), 8, false}, // 4-bit
        {header(4, 2, 0), 8, false},           // compressed (bit count 0)
        {header(1, 2, 64), 16, false},
        {header(65536, 65536, 32), 1024, false}, // far more than the bytes given
        {header(0x7FFFFFFF, 0x7FFFFFFF, 32), 4096, false},
    };
    for (const Case &c : cases) {
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(qxLoadBitmapInMemory(info(c.hdr), c.nullPixels ? nullptr : data.data(), c.count),
                  nullptr);
        EXPECT_EQ(qxGetLastError(), 0) << "layout refusals set no code";
        Image into = patternImage(QIT_RGB, 5, 3);
        EXPECT_EQ(qxLoadBitmapInMemoryEx(into.get(), info(c.hdr),
                                         c.nullPixels ? nullptr : data.data(), c.count),
                  0);
        EXPECT_EQ(into->imageType, QIT_RGB);
    }
    EXPECT_EQ(qxLoadBitmapInMemory(nullptr, data.data(), 48), nullptr);
}

TEST(RawBitmap, ExDestinations)
{
    std::vector<uint8_t> hdr = header(5, 3, 32);
    std::vector<uint8_t> data = ramp(60);
    Image expect(qxLoadBitmapInMemory(info(hdr), data.data(), 60));
    ASSERT_TRUE(expect);

    // Owning images of other types and sizes are cast and resized.
    for (int32_t type : {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA}) {
        Image img = patternImage(type, 2, 7);
        ASSERT_EQ(qxLoadBitmapInMemoryEx(img.get(), info(hdr), data.data(), 60), 1) << type;
        EXPECT_EQ(img->imageType, QIT_RGBA);
        EXPECT_EQ(pixels(img.get()), pixels(expect.get()));
    }
    // An unpadded destination of the same type and size keeps its pitch.
    Image packed(qxCreateImageE1(QIT_RGBA, 5, 3, 0));
    ASSERT_EQ(qxLoadBitmapInMemoryEx(packed.get(), info(hdr), data.data(), 60), 1);
    EXPECT_EQ(pixels(packed.get()), pixels(expect.get()));
    // A matching view is filled in place; any other view is refused as it is.
    std::vector<uint8_t> block(60, 0);
    Image view(qxCreateImageEx(QIT_RGBA, 5, 3, 1, block.data(), block.size()));
    ASSERT_EQ(qxLoadBitmapInMemoryEx(view.get(), info(hdr), data.data(), 60), 1);
    EXPECT_EQ(pixels(view.get()), pixels(expect.get()));
    Image wrong(qxCreateImageEx(QIT_RGB, 5, 3, 1, block.data(), 48));
    EXPECT_EQ(qxLoadBitmapInMemoryEx(wrong.get(), info(hdr), data.data(), 60), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(wrong->data.ptr, block.data());
    // Float images cannot be cast to a byte type.
    Image hsv(qxCreateImageE3(QIT_HSV, 5, 3));
    EXPECT_EQ(qxLoadBitmapInMemoryEx(hsv.get(), info(hdr), data.data(), 60), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxLoadBitmapInMemoryEx(nullptr, info(hdr), data.data(), 60), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

} // namespace

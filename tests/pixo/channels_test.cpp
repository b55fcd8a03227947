// Alpha conversions, channel getters and RGB / RGBA merges.
#include "image_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// bytes holds tightly packed rows of width times bytes-per-pixel; each row is copied to its place
// through pixelRow, so any padding at the row ends is skipped.
Image imageOf(int32_t type, int32_t width, int32_t height, std::vector<uint8_t> bytes)
{
    Image img(qxCreateImage(type, width, height));
    int bpp = qxiBytesPerPixel(img.get());
    for (int y = 0; y < height; ++y)
        std::memcpy(pixelRow(img.get(), y), bytes.data() + y * width * bpp,
                    static_cast<size_t>(width * bpp));
    return img;
}

// Fills the whole buffer, size bytes, from a seeded generator, so each seed gives the same image
// on every run.
Image randomImage(int32_t type, int32_t width, int32_t height, unsigned seed)
{
    Image img(qxCreateImage(type, width, height));
    std::mt19937 rng(seed);
    for (int64_t i = 0; i < img->size; ++i)
        img->data.ptr[i] = static_cast<uint8_t>(rng());
    return img;
}

} // namespace

TEST(Alpha, BlendOntoBackground)
{
    // Pixels (B, G, R, A); background red 0x30, green 0x20, blue 0x10.
    Image img =
        imageOf(QIT_RGBA, 4, 1, {100, 100, 100, 128, 1, 2, 3, 255, 1, 2, 3, 0, 200, 100, 50, 1});
    // The copy keeps the four-byte original for the Ex and E1 variants after img is converted in
    // place.
    Image copy(qxiDuplicate(img.get(), nullptr));
    ASSERT_EQ(qxiCvt32To24(img.get(), 0x302010, 1), 1);
    EXPECT_EQ(img->imageType, QIT_RGB);
    // 100 * 128/255 + background * 127/255, truncated.
    std::vector<uint8_t> expect = {58, 66, 74, 1, 2, 3, 0x10, 0x20, 0x30, 16, 32, 48};
    // Alpha 255 keeps (1, 2, 3), alpha 0 gives the background as blue 0x10, green 0x20, red 0x30,
    // and alpha 1 gives nearly the background: 200/255 + 16*254/255 = 16.7, truncated to 16.
    EXPECT_EQ(pixelBytes(img.get(), 3), expect);

    Image dst(qxCreateImage(QIT_RGB, 4, 1));
    ASSERT_EQ(qxiCvt32To24Ex(copy.get(), dst.get(), 0, 1), 1);
    EXPECT_EQ(pixelRow(dst.get(), 0)[0], 50); // 100 * 128/255 over black
    // With the last argument 0 the colour bytes are copied unchanged and alpha is ignored.
    ASSERT_EQ(qxiCvt32To24Ex(copy.get(), dst.get(), 0x302010, 0), 1);
    EXPECT_EQ(pixelBytes(dst.get(), 3),
              (std::vector<uint8_t>{100, 100, 100, 1, 2, 3, 0x10, 0x20, 0x30, 200, 100, 50}));

    // A destination of another width is refused, and the in-place form refuses an image that is
    // already three bytes per pixel.
    Image small(qxCreateImage(QIT_RGB, 3, 1));
    EXPECT_EQ(qxiCvt32To24Ex(copy.get(), small.get(), 0, 1), 0);
    EXPECT_EQ(qxiCvt32To24(small.get(), 0, 1), 0);

    // E1 blends over black: 100 at alpha 128 gives 50, while alpha 0 and alpha 1 both give 0 since
    // 200/255 is below 1.
    ASSERT_EQ(qxiCvt32To24E1(copy.get()), 1);
    EXPECT_EQ(pixelBytes(copy.get(), 3),
              (std::vector<uint8_t>{50, 50, 50, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(Alpha, OpaqueFromRgb)
{
    Image img = imageOf(QIT_RGB, 2, 1, {1, 2, 3, 4, 5, 6});
    // Each pixel gains the given alpha byte after its three colour bytes; converting the now
    // four-byte image again fails, and qxGetLastError reports a bad type.
    ASSERT_EQ(qxiCvt24To32(img.get(), 77), 1);
    EXPECT_EQ(pixelBytes(img.get(), 4), (std::vector<uint8_t>{1, 2, 3, 77, 4, 5, 6, 77}));
    EXPECT_EQ(qxiCvt24To32(img.get(), 1), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);

    Image src = imageOf(QIT_RGB, 2, 1, {1, 2, 3, 4, 5, 6});
    Image dst(qxCreateImage(QIT_RGBA, 2, 1));
    ASSERT_EQ(qxiCvt24To32Ex(src.get(), dst.get(), 9), 1);
    EXPECT_EQ(pixelBytes(dst.get(), 4), (std::vector<uint8_t>{1, 2, 3, 9, 4, 5, 6, 9}));
    Image wide(qxCreateImage(QIT_RGBA, 3, 1));
    // Width 3 against 2 is a mismatch, swapped types a bad type, and an image without a buffer a
    // bad argument, for both forms.
    EXPECT_EQ(qxiCvt24To32Ex(src.get(), wide.get(), 9), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    EXPECT_EQ(qxiCvt24To32Ex(dst.get(), src.get(), 9), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    Image empty(qxCreateImageEx(QIT_RGB, 2, 1, 1, nullptr, 0));
    EXPECT_EQ(qxiCvt24To32Ex(empty.get(), dst.get(), 9), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxiCvt24To32(empty.get(), 9), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

TEST(Alpha, KeyColourBecomesTransparent)
{
    // A key-coloured frame around a key-coloured centre, separated by a ring
    // of other pixels.
    const char *rows[] = {"KKKKK", "KoooK", "KoKoK", "KoooK", "KKKKK"};
    auto build = [&] {
        Image img(qxCreateImage(QIT_RGB, 5, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                uint8_t *p = pixelRow(img.get(), y) + 3 * x;
                bool key = rows[y][x] == 'K';
                p[0] = key ? 3 : 0;   // blue
                p[1] = key ? 2 : 0;   // green
                p[2] = key ? 1 : 200; // red
            }
        return img;
    };
    auto alphaText = [](QxImage *img) {
        std::string s;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                s += pixelRow(img, y)[4 * x + 3] == 0 ? 'T' : '.';
        return s;
    };
    Image border = build();
    // The key 0xFF010203 matches blue 3, green 2, red 1. With last argument 1 only key pixels
    // reached from the image border turn transparent; the centre key pixel, cut off by the ring,
    // stays opaque.
    ASSERT_EQ(qxiCvt24To32E1(border.get(), 0xFF010203u, 1), 1);
    EXPECT_EQ(border->imageType, QIT_RGBA);
    EXPECT_EQ(alphaText(border.get()), "TTTTTT...TT...TT...TTTTTT");
    EXPECT_EQ(pixelRow(border.get(), 1)[6], 200); // colour kept

    Image all = build();
    // With 0 every key-coloured pixel, the centre included, turns transparent.
    ASSERT_EQ(qxiCvt24To32E1(all.get(), 0xFF010203u, 0), 1);
    EXPECT_EQ(alphaText(all.get()), "TTTTTT...TT.T.TT...TTTTTT");

    Image none = build(); // the key needs its top byte set
    ASSERT_EQ(qxiCvt24To32E1(none.get(), 0x00010203u, 0), 1);
    EXPECT_EQ(alphaText(none.get()), std::string(25, '.'));
    // none is already four bytes per pixel, so converting it again fails with a bad type.
    EXPECT_EQ(qxiCvt24To32E1(none.get(), 0, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

TEST(Channels, GettersPickTheirByte)
{
    // Widths from 1 to 67 give rows of several lengths, each with its own seed.
    for (int32_t width : {1, 7, 32, 67}) {
        for (int32_t type : {QIT_RGB, QIT_RGBA}) {
            Image src = randomImage(type, width, 3, static_cast<unsigned>(width + type));
            int bpp = type == QIT_RGB ? 3 : 4;
            // The getters are ordered by byte position in a pixel (blue 0, green 1, red 2, alpha
            // 3), so index picks both the getter and the byte it must return; RGB runs only the
            // first three.
            QxImage *(*getters[4])(const QxImage *, QxImage *) = {
                qxiGetBlueChannel, qxiGetGreenChannel, qxiGetRedChannel, qxiGetAlphaChannel};
            for (int index = 0; index < bpp; ++index) {
                Image gray(getters[index](src.get(), nullptr));
                ASSERT_TRUE(gray);
                EXPECT_EQ(gray->imageType, QIT_GRAY);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(pixelRow(gray.get(), y)[x],
                                  pixelRow(src.get(), y)[bpp * x + index])
                            << width << " " << type << " " << index;
            }
        }
    }
}

TEST(Channels, GetterDestinations)
{
    Image src = randomImage(QIT_RGBA, 6, 2, 9);
    Image owned(qxCreateImage(QIT_RGB, 20, 20)); // retyped and resized
    // A given destination of another type and size is turned into a 6 x 2 gray image and returned.
    ASSERT_EQ(qxiGetRedChannel(src.get(), owned.get()), owned.get());
    EXPECT_EQ(owned->imageType, QIT_GRAY);
    EXPECT_EQ(owned->width, 6);
    EXPECT_EQ(pixelRow(owned.get(), 1)[5], pixelRow(src.get(), 1)[4 * 5 + 2]);

    uint8_t bytes[16] = {};
    // A view on the caller's 16 bytes is not resized, so with width 8 against the source's 6 it
    // comes back untouched: same width, same buffer, byte 0 still 0. The returned pointer alone
    // does not signal success.
    Image view(qxCreateImageEx(QIT_GRAY, 8, 2, 1, bytes, 16));
    EXPECT_EQ(qxiGetAlphaChannel(src.get(), view.get()), view.get()); // wrong size: untouched
    EXPECT_EQ(view->width, 8);
    EXPECT_EQ(view->data.ptr, bytes);
    EXPECT_EQ(bytes[0], 0);
    uint8_t fit[16] = {};
    Image fitting(qxCreateImageEx(QIT_GRAY, 6, 2, 1, fit, 16));
    ASSERT_EQ(qxiGetAlphaChannel(src.get(), fitting.get()), fitting.get());
    // In the 6 x 2 view row 1 starts at byte 8, so fit[13] is pixel (5, 1).
    EXPECT_EQ(fit[8 + 5], pixelRow(src.get(), 1)[4 * 5 + 3]);

    Image rgb = randomImage(QIT_RGB, 3, 3, 4);
    // An RGB source has no alpha, so with no destination nullptr is returned.
    EXPECT_EQ(qxiGetAlphaChannel(rgb.get(), nullptr), nullptr);
    Image gray(qxCreateImage(QIT_GRAY, 3, 3));
    // A gray source, or an image given as its own destination, is not converted either, yet the
    // destination pointer comes back unchanged.
    EXPECT_EQ(qxiGetRedChannel(gray.get(), owned.get()), owned.get());
    EXPECT_EQ(owned->width, 6);
    EXPECT_EQ(qxiGetRedChannel(rgb.get(), rgb.get()), rgb.get());
    EXPECT_EQ(rgb->imageType, QIT_RGB);
}

TEST(Channels, MergeRgbFromChannelsOfDifferentSizes)
{
    Image red = imageOf(QIT_GRAY, 3, 1, {10, 11, 12});
    Image blue = imageOf(QIT_GRAY, 1, 2, {30, 31});
    // The result takes the largest width and height of the supplied channels, 3 x 2; bytes run
    // blue, green, red, so red 10..12 land at offsets 2, 5, 8 of row 0 and blue 30, 31 at column 0
    // of both rows.
    Image merged(qxiMergeRGB(red.get(), nullptr, blue.get(), nullptr));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->imageType, QIT_RGB);
    EXPECT_EQ(merged->width, 3);
    EXPECT_EQ(merged->height, 2);
    // Bytes no channel supplies are 0 in a new image.
    EXPECT_EQ(pixelBytes(merged.get(), 3),
              (std::vector<uint8_t>{30, 0, 10, 0, 0, 11, 0, 0, 12, 31, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Into an existing RGB image of the same size: unsupplied bytes kept.
    Image green = imageOf(QIT_GRAY, 3, 2, {20, 21, 22, 23, 24, 25});
    // Merging green only into an image of the right size writes byte 1 of each pixel; red 10
    // stays, and row 1 byte 7 is the green of pixel 2, which is 25.
    ASSERT_EQ(qxiMergeRGB(nullptr, green.get(), nullptr, merged.get()), merged.get());
    EXPECT_EQ(pixelRow(merged.get(), 0)[1], 20);
    EXPECT_EQ(pixelRow(merged.get(), 0)[2], 10);
    EXPECT_EQ(pixelRow(merged.get(), 1)[7], 25);

    Image grayDst(qxCreateImage(QIT_GRAY, 3, 2));
    // A gray destination is not converted and comes back as it was; with no channel and no
    // destination the result is nullptr.
    EXPECT_EQ(qxiMergeRGB(red.get(), green.get(), blue.get(), grayDst.get()), grayDst.get());
    EXPECT_EQ(grayDst->imageType, QIT_GRAY);
    EXPECT_EQ(qxiMergeRGB(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Channels, MergeRgbaWithGrayOrBinaryAlpha)
{
    Image r = imageOf(QIT_GRAY, 2, 1, {1, 2}), g = imageOf(QIT_GRAY, 2, 1, {3, 4});
    Image b = imageOf(QIT_GRAY, 2, 1, {5, 6});
    Image bin = imageOf(QIT_BIN, 2, 1, {1, 0});
    Image gray = imageOf(QIT_GRAY, 2, 1, {7, 8});
    Image out(qxiMergeRGBA(r.get(), g.get(), b.get(), bin.get(), nullptr));
    ASSERT_TRUE(out);
    // A binary alpha of 1 becomes 255 and 0 stays 0; a gray alpha is copied as it is.
    EXPECT_EQ(pixelBytes(out.get(), 4), (std::vector<uint8_t>{5, 3, 1, 255, 6, 4, 2, 0}));
    ASSERT_EQ(qxiMergeRGBA(r.get(), g.get(), b.get(), gray.get(), out.get()), out.get());
    EXPECT_EQ(pixelBytes(out.get(), 4), (std::vector<uint8_t>{5, 3, 1, 7, 6, 4, 2, 8}));

    Image wide = imageOf(QIT_GRAY, 3, 1, {1, 2, 3});
    // Unlike the RGB merge, all four planes must be present and of one size.
    EXPECT_EQ(qxiMergeRGBA(r.get(), g.get(), wide.get(), gray.get(), nullptr), nullptr);
    EXPECT_EQ(qxiMergeRGBA(r.get(), g.get(), nullptr, gray.get(), nullptr), nullptr);

    Image rgb = imageOf(QIT_RGB, 2, 1, {1, 2, 3, 4, 5, 6});
    // The Ex form takes the colour bytes from an RGB image and appends the alpha plane with the
    // same binary-to-255 rule; a plane of another width gives nullptr.
    Image ex(qxiMergeRGBAEx(rgb.get(), bin.get(), nullptr));
    ASSERT_TRUE(ex);
    EXPECT_EQ(pixelBytes(ex.get(), 4), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 0}));
    EXPECT_EQ(qxiMergeRGBAEx(rgb.get(), wide.get(), nullptr), nullptr);
}

// CMYK conversions of single colours, the four separations and the merge.
#include "pixo/image_helpers.h"

#include <qx/envo.h>
#include <qx/halvo.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using Cmyk = std::array<int, 4>;

// The outputs are preset to 1, so a component that qxRgb2Cmyk skipped would show up as 1, not 0.
// The results are percentages, with full black equal to 100.
Cmyk toCmyk(uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t c = 1, m = 1, y = 1, k = 1;
    qxRgb2Cmyk(r, g, b, &c, &m, &y, &k);
    return {c, m, y, k};
}

// A colour image whose pixels are given as (r, g, b) triples.
Image colourImage(int32_t type, int32_t width, int32_t height,
                  const std::vector<std::array<uint8_t, 3>> &rgb)
{
    // Pixels are stored blue, green, red. RGBA adds an alpha byte of 7 * x + y that the
    // separations must ignore. rgb is read row by row, so it needs width * height triples.
    Image img(qxCreateImage(type, width, height));
    const int bpp = type == QIT_RGBA ? 4 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = pixelRow(img.get(), y) + x * bpp;
            const auto &c = rgb[y * width + x];
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            if (bpp == 4)
                p[3] = static_cast<uint8_t>(7 * x + y);
        }
    return img;
}

// These six colours fill a 3 x 2 image. Row 0 is red, white and black, and row 1 is (100,150,200),
// magenta and (10,200,30).
const std::vector<std::array<uint8_t, 3>> kColours = {
    {255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {100, 150, 200}, {255, 0, 255}, {10, 200, 30}};

} // namespace

// Take (100,150,200). Black is 1 - 200/255, which rounds to 22%. Cyan is (155 - 55)/200 = 50%,
// magenta is (105 - 55)/200 = 25%, and yellow is 0. Mid gray 128 gives black 1 - 128/255, which
// rounds to 50%.
TEST(Cmyk, SingleColours)
{
    struct Case {
        uint8_t r, g, b;
        Cmyk cmyk;
    } cases[] = {
        {255, 255, 255, {0, 0, 0, 0}}, {0, 0, 0, {0, 0, 0, 100}},
        {255, 0, 0, {0, 100, 100, 0}}, {100, 150, 200, {50, 25, 0, 22}},
        {0, 255, 255, {100, 0, 0, 0}}, {128, 128, 128, {0, 0, 0, 50}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toCmyk(c.r, c.g, c.b), c.cmyk) << int(c.r) << "," << int(c.g) << "," << int(c.b);

    // Components here run 0..255, not percent. For (128,64,0,51), red is 127 * (1 - 51/255) =
    // 101.6, which rounds to 102. Green is 191 * 0.8, which rounds to 153, and blue is 255 * 0.8 =
    // 204.
    struct Back {
        uint8_t c, m, y, k;
        int r, g, b;
    } backs[] = {
        {0, 0, 0, 0, 255, 255, 255},     {0, 0, 0, 255, 0, 0, 0},     {255, 0, 0, 0, 0, 255, 255},
        {128, 64, 0, 51, 102, 153, 204}, {0, 255, 0, 0, 255, 0, 255},
    };
    for (const Back &b : backs) {
        __qx_rgb_ rgb = qxCmyk2Rgb(b.c, b.m, b.y, b.k);
        EXPECT_EQ((std::array<int, 3>{rgb.r, rgb.g, rgb.b}), (std::array<int, 3>{b.r, b.g, b.b}));
    }
    // Null outputs are skipped.
    uint8_t k = 0;
    qxRgb2Cmyk(0, 0, 0, nullptr, nullptr, nullptr, &k);
    EXPECT_EQ(k, 100);
}

TEST(Cmyk, SeparationsOfRgbAndRgba)
{
    // Both colour types must give the same separations. This shows that the alpha byte has no
    // effect.
    for (int32_t type : {QIT_RGB, QIT_RGBA}) {
        Image img = colourImage(type, 3, 2, kColours);
        Image c(qxGetCyanChannel(img.get(), nullptr));
        Image m(qxGetMagentaChannel(img.get(), nullptr));
        Image y(qxGetYellowChannel(img.get(), nullptr));
        Image k(qxGetBlackChannel(img.get(), nullptr));
        ASSERT_TRUE(c && m && y && k);
        EXPECT_EQ(c->imageType, QIT_GRAY);
        EXPECT_EQ(c->width, 3);
        EXPECT_EQ(c->height, 2);
        for (int i = 0; i < 6; ++i) {
            const auto &rgb = kColours[i];
            Cmyk want = toCmyk(rgb[0], rgb[1], rgb[2]);
            // Pixel i of kColours sits at row i / 3 and column i % 3 of each separation.
            Cmyk got = {pixelRow(c.get(), i / 3)[i % 3], pixelRow(m.get(), i / 3)[i % 3],
                        pixelRow(y.get(), i / 3)[i % 3], pixelRow(k.get(), i / 3)[i % 3]};
            EXPECT_EQ(got, want) << "type " << type << " pixel " << i;
        }
        // Red, white and black carry no cyan; black is all black ink.
        EXPECT_EQ(pixelRow(c.get(), 0)[0], 0);
        EXPECT_EQ(pixelRow(c.get(), 0)[1], 0);
        EXPECT_EQ(pixelRow(c.get(), 0)[2], 0);
        EXPECT_EQ(pixelRow(k.get(), 0)[2], 100);
        EXPECT_EQ(pixelRow(m.get(), 1)[1], 100); // magenta
    }
}

TEST(Cmyk, SeparationDestinations)
{
    Image img = colourImage(QIT_RGB, 3, 2, kColours);
    // An RGB owning dest of another size is retyped and resized.
    Image dest(qxCreateImage(QIT_RGB, 9, 9));
    // The destination pointer is returned as it came in, with its type changed to gray and its
    // size changed to 3 x 2.
    EXPECT_EQ(qxGetBlackChannel(img.get(), dest.get()), dest.get());
    EXPECT_EQ(dest->imageType, QIT_GRAY);
    EXPECT_EQ(dest->width, 3);
    // Row 1, column 0 is (100,150,200), whose black is 22%.
    EXPECT_EQ(pixelRow(dest.get(), 1)[0], 22);

    // A view is filled only when it already fits; otherwise it comes back as it was.
    std::vector<uint8_t> bytes(8, 77); // two rows padded to 4 bytes
    // The view wraps the caller's 8 bytes: two rows of 3 pixels, each padded by 1 byte.
    Image view(qxCreateImageEx(QIT_GRAY, 3, 2, 1, bytes.data(), bytes.size()));
    ASSERT_TRUE(view);
    EXPECT_EQ(qxGetCyanChannel(img.get(), view.get()), view.get());
    // Row 0 holds cyan for red, white and black, which is 0 for each. Row 1 holds 50, then 0 for
    // magenta, then 95 for (10,200,30), since black is 55/255 and cyan is (245 - 55)/200. Each
    // padding byte keeps its 77.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 77, 50, 0, 95, 77}));
    std::vector<uint8_t> wide(24, 77);
    // A 4 x 6 view does not match the 3 x 2 source, so it comes back with its width and its bytes
    // unchanged.
    Image wrong(qxCreateImageEx(QIT_GRAY, 4, 6, 1, wide.data(), wide.size()));
    EXPECT_EQ(qxGetCyanChannel(img.get(), wrong.get()), wrong.get());
    EXPECT_EQ(wrong->width, 4);
    EXPECT_EQ(wide, std::vector<uint8_t>(24, 77));

    // Wrong inputs give dest back untouched, null included; the last error stays.
    Image gray(qxCreateImage(QIT_GRAY, 3, 2));
    Image empty(qxCreateImageEx(QIT_RGB, 3, 2, 1, nullptr, 0));
    // QX_ERR_MISMATCH is set first. Neither the refusals below nor the successful call at the end
    // replace it.
    qxeSetLastError(QX_ERR_MISMATCH);
    EXPECT_EQ(qxGetCyanChannel(gray.get(), nullptr), nullptr);
    EXPECT_EQ(qxGetCyanChannel(gray.get(), dest.get()), dest.get());
    // Passing the source as its own destination is refused, and the source stays RGB.
    EXPECT_EQ(qxGetCyanChannel(img.get(), img.get()), img.get());
    EXPECT_EQ(img->imageType, QIT_RGB);
    // An RGB image with no pixel buffer is refused like a wrong type.
    EXPECT_EQ(qxGetCyanChannel(empty.get(), nullptr), nullptr);
    Image made(qxGetCyanChannel(img.get(), nullptr));
    EXPECT_TRUE(made);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
}

TEST(Cmyk, MergeHandComputedPixels)
{
    // Separations of different row padding: 5 x 1 padded and unpadded rows.
    const uint8_t cv[5] = {0, 0, 255, 128, 0}, mv[5] = {0, 0, 0, 64, 255};
    const uint8_t yv[5] = {0, 0, 0, 0, 0}, kv[5] = {0, 255, 0, 51, 0};
    Image c(qxCreateImageE1(QIT_GRAY, 5, 2, 0)), m(qxCreateImage(QIT_GRAY, 5, 2));
    Image y(qxCreateImageE1(QIT_GRAY, 5, 2, 0)), k(qxCreateImage(QIT_GRAY, 5, 2));
    for (int row = 0; row < 2; ++row) {
        std::memcpy(pixelRow(c.get(), row), cv, 5);
        std::memcpy(pixelRow(m.get(), row), mv, 5);
        std::memcpy(pixelRow(y.get(), row), yv, 5);
        std::memcpy(pixelRow(k.get(), row), kv, 5);
    }
    // The merge reads components on a 0..255 scale. The stride differs between the padded and
    // unpadded separations, so the merge has to address each input by its own pitch.
    Image rgb(qxCmykMergeRgb(c.get(), m.get(), y.get(), k.get(), nullptr));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->imageType, QIT_RGB);
    // Blue, green, red per pixel.
    const std::vector<uint8_t> want = {255, 255, 255, 0,   0,   0, 255, 255,
                                       0,   204, 153, 102, 255, 0, 255};
    // The pixels come out as follows. The first is white, and k = 255 gives black. Full cyan gives
    // blue 255, green 255, red 0. (128,64,0,51) gives 204,153,102. Full magenta gives 255,0,255.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::vector<uint8_t>(pixelRow(rgb.get(), row), pixelRow(rgb.get(), row) + 15),
                  want);

    // An RGBA dest keeps its type and its alpha bytes.
    Image rgba(qxCreateImage(QIT_RGBA, 5, 2));
    // Filling with 9 makes every byte the merge leaves alone visible afterward.
    std::memset(rgba->data.ptr, 9, static_cast<size_t>(rgba->size));
    EXPECT_EQ(qxCmykMergeRgb(c.get(), m.get(), y.get(), k.get(), rgba.get()), rgba.get());
    EXPECT_EQ(rgba->imageType, QIT_RGBA);
    // The pointer reaches byte 12 of row 1, which is pixel 3. The eight bytes cover pixels 3 and 4
    // together with their alpha bytes.
    const uint8_t *p = pixelRow(rgba.get(), 1) + 3 * 4;
    EXPECT_EQ((std::vector<uint8_t>(p, p + 8)),
              (std::vector<uint8_t>{204, 153, 102, 9, 255, 0, 255, 9}));
}

TEST(Cmyk, MergeRefusals)
{
    Image c(qxCreateImage(QIT_GRAY, 4, 3)), m(qxCreateImage(QIT_GRAY, 4, 3));
    Image y(qxCreateImage(QIT_GRAY, 4, 3)), k(qxCreateImage(QIT_GRAY, 4, 3));
    Image small(qxCreateImage(QIT_GRAY, 4, 2)), rgb(qxCreateImage(QIT_RGB, 4, 3));
    // Flooding with 0 gives every input defined pixel values.
    for (QxImage *img : {c.get(), m.get(), y.get(), k.get(), small.get()})
        qxiFlood(img, 0);
    Image dest(qxCreateImage(QIT_GRAY, 2, 2));
    // The first two calls are refused for a separation of the wrong height and for one of RGB
    // type. The third is refused because it uses the input k as its destination. Each call returns
    // its destination untouched.
    EXPECT_EQ(qxCmykMergeRgb(c.get(), m.get(), small.get(), k.get(), dest.get()), dest.get());
    EXPECT_EQ(qxCmykMergeRgb(c.get(), rgb.get(), y.get(), k.get(), dest.get()), dest.get());
    EXPECT_EQ(qxCmykMergeRgb(c.get(), m.get(), y.get(), k.get(), k.get()), k.get());
    EXPECT_EQ(dest->imageType, QIT_GRAY);
    EXPECT_EQ(dest->width, 2);
    EXPECT_EQ(k->imageType, QIT_GRAY);
    // A size mismatch with no destination gives null.
    EXPECT_EQ(qxCmykMergeRgb(c.get(), m.get(), small.get(), k.get(), nullptr), nullptr);
    // A gray owning dest is cast to RGB and resized.
    EXPECT_EQ(qxCmykMergeRgb(c.get(), m.get(), y.get(), k.get(), dest.get()), dest.get());
    EXPECT_EQ(dest->imageType, QIT_RGB);
    EXPECT_EQ(dest->width, 4);
    // Byte 11 of row 2 is pixel 3's red. All-zero separations make that pixel white.
    EXPECT_EQ(pixelRow(dest.get(), 2)[11], 255);
}

TEST(Cmyk, RoundTripThroughSeparations)
{
    // Separations in percent, scaled to the merge's 0..255 scale, give the
    // colour back to within the rounding of whole percentages.
    std::vector<std::array<uint8_t, 3>> colours;
    for (int i = 0; i < 64; ++i)
        colours.push_back({static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(i * 91 % 256),
                           static_cast<uint8_t>(255 - i * 4)});
    Image img = colourImage(QIT_RGB, 16, 4, colours);
    Image sep[4] = {Image(qxGetCyanChannel(img.get(), nullptr)),
                    Image(qxGetMagentaChannel(img.get(), nullptr)),
                    Image(qxGetYellowChannel(img.get(), nullptr)),
                    Image(qxGetBlackChannel(img.get(), nullptr))};
    for (auto &s : sep)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t &v = pixelRow(s.get(), y)[x];
                // Percent is converted to 0..255 with rounding. For example, 22 becomes (5610 +
                // 50) / 100 = 56.
                v = static_cast<uint8_t>((v * 255 + 50) / 100);
            }
    Image back(qxCmykMergeRgb(sep[0].get(), sep[1].get(), sep[2].get(), sep[3].get(), nullptr));
    ASSERT_TRUE(back);
    for (int i = 0; i < 64; ++i) {
        // The merged bytes are blue, green, red, so channel ch of the colour is read at p[2 - ch].
        const uint8_t *p = pixelRow(back.get(), i / 16) + (i % 16) * 3;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LE(std::abs(p[2 - ch] - colours[i][ch]), 4)
                << "colour " << i << " channel " << ch;
    }
}

// With QX_DIAGNOSTIC defined, a null input aborts with a message containing "precondition".
// Without it, the call returns its destination as it was.
TEST(CmykDeathTest, NullInputsAreABrokenPrecondition)
{
    Image c(qxCreateImage(QIT_GRAY, 4, 3));
    qxiFlood(c.get(), 0);
    Image dest(qxCreateImage(QIT_GRAY, 2, 2));
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxCmykMergeRgb(c.get(), nullptr, c.get(), c.get(), dest.get()), "precondition");
    EXPECT_DEATH(qxGetCyanChannel(nullptr, dest.get()), "precondition");
#else
    EXPECT_EQ(qxCmykMergeRgb(c.get(), nullptr, c.get(), c.get(), dest.get()), dest.get());
    EXPECT_EQ(qxGetCyanChannel(nullptr, dest.get()), dest.get());
    EXPECT_EQ(dest->imageType, QIT_GRAY);
#endif
}

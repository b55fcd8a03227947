/*
 * Checks qxWarp, which fills the destination quadrilateral of one image by sampling the matching
 * source quadrilateral, corner paired with corner in order. A linear gradient source makes
 * interpolated values predictable, and prefilled destinations reveal which pixels were written.
 * The tests cover exact identity and scaling, writes confined to the destination shape, nearest
 * sampling with zero outside the source for binary images, and refusal of degenerate, non-finite,
 * mismatched or null input.
 */
#include "kernx/bin_image.h"

#include <qx/pelo.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Values 7x + 3y are linear, so sampling halfway between two pixels gives their mean; for 8 x 8
// the largest is 7*7 + 3*7 = 70, well within a byte.
BinImage gradient(int w, int h)
{
    BinImage img = blankImage(QIT_GRAY, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->data.ptr[y * img->pitch + x] = static_cast<uint8_t>(7 * x + 3 * y);
    return img;
}

struct Quad {
    __qx_point_f_ p[4];
};

// Corners run top-left, top-right, bottom-right, bottom-left and sit on pixel centres, so
// (0,0)-(7,5) spans an 8 x 6 image.
Quad rectQuad(float x0, float y0, float x1, float y1)
{
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

} // namespace

TEST(PeloWarp, IdentityAndScaleSampleExactly)
{
    BinImage src = gradient(8, 6);
    BinImage dst = blankImage(QIT_GRAY, 8, 6, 200);
    Quad q = rectQuad(0, 0, 7, 5);
    EXPECT_EQ(qxWarp(src.get(), q.p, q.p, dst.get()), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixelAt(dst.get(), x, y), pixelAt(src.get(), x, y));

    // Twice the size: even pixels hit source centres, odd ones lie halfway.
    BinImage big = blankImage(QIT_GRAY, 15, 11);
    Quad to = rectQuad(0, 0, 14, 10);
    EXPECT_EQ(qxWarp(src.get(), q.p, to.p, big.get()), 1);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x) {
            // Destination 0..14 maps onto source 0..7, so pixel (3, 1) samples (1.5, 0.5) and
            // expects 7*1.5 + 3*0.5 = 12; the 0.51 margin allows for rounding.
            double want = 7 * (x / 2.0) + 3 * (y / 2.0);
            EXPECT_NEAR(pixelAt(big.get(), x, y), want, 0.51) << x << "," << y;
        }
}

TEST(PeloWarp, OnlyTheDestinationQuadIsWritten)
{
    BinImage src = gradient(8, 8);
    BinImage dst = blankImage(QIT_GRAY, 10, 10, 99);
    // A diamond in the destination, taken from the source square (1,1)-(5,5).
    Quad from = rectQuad(1, 1, 5, 5);
    // Corners match in order, so (5,1) takes source (1,1), (9,5) takes (5,1) and the centre (5,5)
    // takes (3,3). (2,5) lies inside the diamond since |2-5| + |5-5| = 3 is at most 4, while (2,2)
    // gives 6 and keeps its 99.
    Quad to = {{{5, 1}, {9, 5}, {5, 9}, {1, 5}}};
    EXPECT_EQ(qxWarp(src.get(), from.p, to.p, dst.get()), 1);
    EXPECT_EQ(pixelAt(dst.get(), 0, 0), 99);
    EXPECT_EQ(pixelAt(dst.get(), 9, 9), 99);
    EXPECT_EQ(pixelAt(dst.get(), 5, 1), pixelAt(src.get(), 1, 1));
    EXPECT_EQ(pixelAt(dst.get(), 9, 5), pixelAt(src.get(), 5, 1));
    EXPECT_EQ(pixelAt(dst.get(), 5, 5), pixelAt(src.get(), 3, 3));
    EXPECT_NE(pixelAt(dst.get(), 2, 5), 99);
    EXPECT_EQ(pixelAt(dst.get(), 2, 2), 99);
}

TEST(PeloWarp, BinaryUsesNearestAndOutsideSourceGivesZero)
{
    BinImage src = binFromText({"##..", "##..", "....", "...."});
    BinImage dst = blankImage(QIT_BIN, 8, 8, 5);
    // Same scale shifted by 2: destination (x, y) reads source (x - 2, y - 2), and positions off
    // the source give 0, not the prefilled 5.
    Quad from = rectQuad(-2, -2, 5, 5); // reaches beyond the source
    Quad to = rectQuad(0, 0, 7, 7);
    EXPECT_EQ(qxWarp(src.get(), from.p, to.p, dst.get()), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int sx = x - 2, sy = y - 2;
            int want = sx >= 0 && sy >= 0 && sx < 4 && sy < 4 ? pixelAt(src.get(), sx, sy) : 0;
            EXPECT_EQ(pixelAt(dst.get(), x, y), want) << x << "," << y;
        }
}

TEST(PeloWarp, DegenerateOrMismatchedInput)
{
    BinImage src = gradient(4, 4);
    BinImage dst = blankImage(QIT_GRAY, 4, 4, 9);
    Quad ok = rectQuad(0, 0, 3, 3);
    Quad flat = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
    Quad nan = {{{NAN, 0}, {3, 0}, {3, 3}, {0, 3}}};
    Quad huge = rectQuad(-1e30f, -1e30f, 1e30f, 1e30f);
    // Collinear corners and a NaN corner are refused with 0 and leave the destination's 9 in
    // place; a huge destination quad still succeeds.
    EXPECT_EQ(qxWarp(src.get(), ok.p, flat.p, dst.get()), 0);
    EXPECT_EQ(qxWarp(src.get(), nan.p, ok.p, dst.get()), 0);
    EXPECT_EQ(pixelAt(dst.get(), 1, 1), 9);
    EXPECT_EQ(qxWarp(src.get(), ok.p, huge.p, dst.get()), 1); // every pixel inside, finite work
    BinImage rgb = blankImage(QIT_RGB, 4, 4);
    // A gray source into an RGB destination, an image warped onto itself, or a null corner array
    // gives -1.
    EXPECT_EQ(qxWarp(src.get(), ok.p, ok.p, rgb.get()), -1);
    EXPECT_EQ(qxWarp(src.get(), ok.p, ok.p, src.get()), -1);
    EXPECT_EQ(qxWarp(src.get(), nullptr, ok.p, dst.get()), -1);
}

/*
 * Checks the pixel-level pelo routines on small images: reading and writing single pixels in each
 * storage type, clipping of single points, point arrays and line segments, rewriting pixel values
 * in binary images, and clearing objects that touch the border. Each test builds its inputs with
 * the shared helpers, calls one routine, then compares both the return value and the resulting
 * pixels, often through a text picture where '#' marks a set pixel. Return values separate three
 * outcomes: -1 for an unusable image, 0 for nothing done, and otherwise a success flag or a count
 * of pixels changed.
 */
#include "kernx/bin_image.h"

#include <qx/pelo.h>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

TEST(PeloPixel, ValuesFollowTheByteOrderOfEachType)
{
    BinImage gray = blankImage(QIT_GRAY, 5, 4);
    // A gray pixel holds one byte, so only the low byte 0x34 of 0x1234 is stored and read back.
    EXPECT_EQ(qxSetPixel(gray.get(), 2, 3, 0x1234), 1);
    EXPECT_EQ(qxGetPixel(gray.get(), 2, 3), 0x34);

    BinImage rgb = blankImage(QIT_RGB, 3, 2);
    EXPECT_EQ(qxSetPixel(rgb.get(), 1, 1, 0x00AABBCC), 1);
    // Pixel (1, 1) of a three-byte-per-pixel image starts one pitch down and 3 bytes in; the
    // value's low byte lands first.
    const uint8_t *p = rgb->data.ptr + rgb->pitch + 3;
    EXPECT_EQ(p[0], 0xCC); // blue first
    EXPECT_EQ(p[2], 0xAA);
    EXPECT_EQ(qxGetPixel(rgb.get(), 1, 1), 0x00AABBCC);

    BinImage rgba = blankImage(QIT_RGBA, 3, 2);
    // The top byte 0x7F survives the round trip in a four-byte pixel.
    qxSetPixel(rgba.get(), 2, 0, 0x7F010203);
    EXPECT_EQ(qxGetPixel(rgba.get(), 2, 0), 0x7F010203);
}

TEST(PeloPixel, OutsideAndUnusableImages)
{
    BinImage bin = blankImage(QIT_BIN, 4, 4, 1);
    // Each point lies just outside the 4 x 4 image or at the integer extremes; reading answers -1
    // but writing answers 0, so an outside write counts as nothing done rather than as an error.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {INT_MIN, INT_MAX}}) {
        EXPECT_EQ(qxGetPixel(bin.get(), x, y), -1);
        EXPECT_EQ(qxSetPixel(bin.get(), x, y, 0), 0);
    }
    EXPECT_EQ(qxGetPixel(nullptr, 0, 0), -1);
    EXPECT_EQ(qxSetPixel(nullptr, 0, 0, 1), -1);
    // An HSV image is refused for reading.
    BinImage hsv(qxCreateImageE3(QIT_HSV, 4, 4));
    EXPECT_EQ(qxGetPixel(hsv.get(), 0, 0), -1);
    // The image exists but has no pixel buffer, so writing must report -1 instead of writing.
    BinImage view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, nullptr, 0));
    ASSERT_TRUE(view);
    EXPECT_EQ(qxSetPixel(view.get(), 0, 0, 1), -1);
}

TEST(PeloPixel, PointArraysAreShiftedAndClipped)
{
    BinImage bin = blankImage(QIT_BIN, 4, 3);
    __qx_point_ pts[] = {{0, 0}, {1, 1}, {3, 2}, {-1, 0}, {INT_MAX, 0}, {1, 1}};
    // Shifted by (1, 0): (1,0), (2,1), (4,2) out, (0,0), INT_MAX + 1 out
    // (no wrap-around), (2,1) again.
    EXPECT_EQ(qxSetPixelE1(bin.get(), pts, 6, 1, 0, 1), 4);
    // The count 4 is (1,0), (2,1), (0,0) and (2,1) again: a repeated point is counted each time it
    // is written.
    EXPECT_EQ(textFromBin(bin.get()), (std::vector<std::string>{"##..", "..#.", "...."}));
    // A null array is an error only when points are claimed; with a count of 0 nothing is read and
    // 0 is returned.
    EXPECT_EQ(qxSetPixelE1(bin.get(), nullptr, 3, 0, 0, 1), -1);
    EXPECT_EQ(qxSetPixelE1(bin.get(), nullptr, 0, 0, 0, 1), 0);
}

// The pixels qxSetLine sets on a large canvas, as (x, y) pairs.
static std::set<std::pair<int, int>> linePixels(__qx_point_ a, __qx_point_ b, int w = 40,
                                                int h = 40)
{
    // Draws on a 40 x 40 canvas so the small test segments never clip, and returns the set of lit
    // pixels so the drawing order does not matter.
    BinImage img = blankImage(QIT_BIN, w, h);
    qxSetLine(img.get(), a, b, 1);
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixelAt(img.get(), x, y))
                out.insert({x, y});
    return out;
}

TEST(PeloLine, SegmentsIncludeBothEndsWithOnePixelPerStep)
{
    struct Case {
        __qx_point_ a, b;
        std::set<std::pair<int, int>> want;
    } cases[] = {
        {{2, 3}, {2, 3}, {{2, 3}}},
        {{1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 4}, {5, 1}, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // slope 1/4: the half step at x = 2 rounds away from the start
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {{4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
    };
    // The reversed slope-1/4 case shows direction matters: from (0,0) the half step at x = 2 gives
    // y = 1, from (4,1) it gives y = 0, each rounding away from its own start.
    for (const Case &c : cases)
        EXPECT_EQ(linePixels(c.a, c.b), c.want)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
}

TEST(PeloLine, FarEndsOnlyCostTheVisiblePart)
{
    // A segment across the whole coordinate range: only the pixels inside
    // are set, and they are those of the same line restricted to the image.
    BinImage img = blankImage(QIT_BIN, 16, 16);
    // The diagonal from INT_MIN to INT_MAX passes through every (i, i); the return value counts
    // only the 16 pixels inside, so the 16 x 16 image gets exactly its main diagonal.
    EXPECT_EQ(qxSetLine(img.get(), {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixelAt(img.get(), i, i), 1);
    // Row 50 is below the 16-row image, so nothing is set; from x = -5 to 100 on row 3 only x =
    // 0..15 land, giving 16.
    EXPECT_EQ(qxSetLine(img.get(), {-100, 50}, {100, 50}, 1), 0);
    EXPECT_EQ(qxSetLine(img.get(), {-5, 3}, {100, 3}, 1), 16);
    EXPECT_EQ(qxSetLine(nullptr, {0, 0}, {1, 1}, 1), -1);
}

TEST(PeloSetPixelEx, SetPixelsTakeTheValueAndKeepTheirNumber)
{
    BinImage bin = binFromText({"#..#", ".##.", "...."});
    // With level 0 and last argument 1 the four set pixels are rewritten to 7 while the zero
    // pixels stay, and the image keeps its binary type.
    EXPECT_EQ(qxSetPixelEx(bin.get(), 0, 7, 1), 4);
    int seven = 0, zero = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            (pixelAt(bin.get(), x, y) == 7 ? seven : zero) += 1;
    EXPECT_EQ(seven, 4);
    EXPECT_EQ(zero, 8);
    EXPECT_EQ(bin->imageType, QIT_BIN);
    // at most the level, value clamped
    EXPECT_EQ(qxSetPixelEx(bin.get(), 0, 300, 0), 8);
    EXPECT_EQ(pixelAt(bin.get(), 1, 0), 255);
    EXPECT_EQ(qxSetPixelEx(bin.get(), 6, -4, 0), 0);

    BinImage rgb = blankImage(QIT_RGB, 2, 2);
    // Only single-byte images are accepted; RGB and null both give -1.
    EXPECT_EQ(qxSetPixelEx(rgb.get(), 0, 1, 1), -1);
    EXPECT_EQ(qxSetPixelEx(nullptr, 0, 1, 1), -1);
}

TEST(PeloRemoveBorder, ClearsFrameObjectsThroughDiagonalsAndKeepsInnerOnes)
{
    BinImage bin = binFromText({
        "#......#....",
        ".#...#####..",
        "..#..#...#..",
        ".....#.#.#..", // the island in the hole of a frame object stays
        ".....#...#..",
        ".....#####..",
        "...........#",
        "..##.......#",
        "..##......#.",
        ".........#..",
    });
    // 3 is the top-left diagonal, 17 the frame reaching the top edge at (7, 0), 4 the bottom-right
    // chain joined only by corners; the island in the frame's hole and the 2 x 2 block touch
    // neither the border nor a removed pixel, so they stay.
    EXPECT_EQ(qxRemoveBorder(bin.get()), 3 + 17 + 4);
    EXPECT_EQ(textFromBin(bin.get()), (std::vector<std::string>{
                                          "............",
                                          "............",
                                          "............",
                                          ".......#....",
                                          "............",
                                          "............",
                                          "............",
                                          "..##........",
                                          "..##........",
                                          "............",
                                      }));
    // A fully set image is one border object, so all 5 x 4 = 20 pixels are cleared; a gray image
    // is refused and left unchanged.
    BinImage full = blankImage(QIT_BIN, 5, 4, 1);
    EXPECT_EQ(qxRemoveBorder(full.get()), 20);
    BinImage gray = blankImage(QIT_GRAY, 3, 3, 1);
    EXPECT_EQ(qxRemoveBorder(gray.get()), -1);
    EXPECT_EQ(pixelAt(gray.get(), 0, 0), 1);
}

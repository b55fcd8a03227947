#include "kernx/bin_image.h"

#include <qx/pelo.h>

#include <gtest/gtest.h>

namespace {

// A gray image whose pixel (x, y) holds 10 * y + x + 1.
BinImage numbered(int w, int h)
{
    BinImage img = blankImage(QIT_GRAY, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->data.ptr[y * img->pitch + x] = static_cast<uint8_t>(10 * y + x + 1);
    return img;
}

} // namespace

TEST(PeloCopy, BlocksAreClippedToBothImages)
{
    struct Case {
        int x, y, w, h, dx, dy, dw, dh;
        int result;
        // expected destination pixels (0 = untouched)
        std::vector<std::vector<int>> want;
    } cases[] = {
        // as much as fits from (1, 1)
        {1, 1, -1, -1, 0, 0, -1, -1, 1, {{12, 13, 14}, {22, 23, 24}, {0, 0, 0}}},
        // a 2 x 1 block placed at (1, 2)
        {0, 0, 2, 1, 1, 2, -1, -1, 1, {{0, 0, 0}, {0, 0, 0}, {0, 1, 2}}},
        // the destination limit is narrower than the block
        {0, 0, -1, -1, 0, 0, 1, 2, 1, {{1, 0, 0}, {11, 0, 0}, {0, 0, 0}}},
        // a negative source start keeps the correspondence: src (0,0) -> dst (2,1)
        {-2, -1, -1, -1, 0, 0, -1, -1, 1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 11}}},
        // a negative destination start
        {0, 0, -1, -1, -1, -2, -1, -1, 1, {{22, 23, 24}, {0, 0, 0}, {0, 0, 0}}},
        // nothing left
        {4, 0, -1, -1, 0, 0, -1, -1, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {0, 0, 0, 5, 0, 0, -1, -1, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    BinImage src = numbered(4, 3);
    for (const Case &c : cases) {
        BinImage dst = blankImage(QIT_GRAY, 3, 3);
        EXPECT_EQ(qxCopyPixels(src.get(), c.x, c.y, c.w, c.h, dst.get(), c.dx, c.dy, c.dw, c.dh),
                  c.result);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixelAt(dst.get(), x, y), c.want[y][x])
                    << "case " << c.x << "," << c.y << " -> " << c.dx << "," << c.dy << " at " << x
                    << "," << y;
    }
}

TEST(PeloCopy, ColourPixelsAndOverlapInOneImage)
{
    BinImage rgb = blankImage(QIT_RGB, 3, 2);
    for (int i = 0; i < 9; ++i)
        rgb->data.ptr[i] = static_cast<uint8_t>(i + 1);
    BinImage out = blankImage(QIT_RGB, 2, 2);
    EXPECT_EQ(qxCopyPixels(rgb.get(), 1, 0, -1, 1, out.get(), 0, 1, -1, -1), 1);
    EXPECT_EQ(out->data.ptr[out->pitch + 0], 4);
    EXPECT_EQ(out->data.ptr[out->pitch + 5], 9);

    // Moving a block down and right inside one image behaves as if copied
    // through a temporary.
    BinImage img = numbered(5, 5);
    BinImage ref = numbered(5, 5);
    EXPECT_EQ(qxCopyPixels(img.get(), 0, 0, 4, 4, img.get(), 1, 1, -1, -1), 1);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(pixelAt(img.get(), x, y), pixelAt(ref.get(), x - 1, y - 1));
    EXPECT_EQ(qxCopyPixels(img.get(), 1, 1, -1, -1, img.get(), 0, 0, -1, -1), 1);
    EXPECT_EQ(pixelAt(img.get(), 0, 0), pixelAt(ref.get(), 0, 0));
    EXPECT_EQ(pixelAt(img.get(), 3, 3), pixelAt(ref.get(), 3, 3));
}

TEST(PeloCopy, RefusesMismatchedOrUnusableImages)
{
    BinImage gray = numbered(3, 3);
    BinImage bin = blankImage(QIT_BIN, 3, 3);
    BinImage rgb = blankImage(QIT_RGB, 3, 3);
    EXPECT_EQ(qxCopyPixels(gray.get(), 0, 0, -1, -1, bin.get(), 0, 0, -1, -1), -1);
    EXPECT_EQ(qxCopyPixels(gray.get(), 0, 0, -1, -1, rgb.get(), 0, 0, -1, -1), -1);
    EXPECT_EQ(qxCopyPixels(nullptr, 0, 0, -1, -1, gray.get(), 0, 0, -1, -1), -1);
    EXPECT_EQ(qxCopyPixels(gray.get(), 0, 0, -1, -1, nullptr, 0, 0, -1, -1), -1);
    EXPECT_EQ(pixelAt(bin.get(), 1, 1), 0);
}

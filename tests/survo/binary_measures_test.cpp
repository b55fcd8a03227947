// Area, perimeter pixels, density of parts, bounding rectangle and set-pixel
// positions of binary images.
#include "stats_helpers.h"

#include <gtest/gtest.h>

namespace {

// A size x size binary image with a side x side square of 1s whose top-left pixel is (left, top).
Image squareIn(int size, int left, int top, int side)
{
    Image img = filledImage(QIT_BIN, size, size, 0);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            rowOf(img.get(), y)[x] = 1;
    return img;
}

} // namespace

TEST(BinaryMeasures, AreaWithAndWithoutMask)
{
    Image img = makeImage(QIT_BIN, 3, 2, {1, 0, 2, 1, 1, 0});
    // Values are summed rather than counted: 1 + 2 + 1 + 1 = 5.
    EXPECT_EQ(qxArea(img.get(), nullptr), 5); // the sum of the values
    Image mask = makeImage(QIT_GRAY, 2, 2, {1, 1, 0, 1});
    // Over the 2 x 2 overlap, masked-in pixels hold 1, 0 and 1, which gives 2. The 1 at row 1,
    // column 0 is masked out.
    EXPECT_EQ(qxArea(img.get(), asMask(mask)), 2); // set pixels in the overlap
    Image gray = filledImage(QIT_GRAY, 3, 2, 1);
    // Only binary images are measured; a gray image gives 0.
    EXPECT_EQ(qxArea(gray.get(), nullptr), 0);
    EXPECT_EQ(qxArea(nullptr, nullptr), 0);
}

TEST(BinaryMeasures, PerimeterCountsFramePixelsAndNonInterior)
{
    Image square = squareIn(9, 2, 2, 5);
    // The 5 x 5 square has 25 pixels minus a 3 x 3 interior of 9, leaving 16.
    EXPECT_EQ(qxPerimeter(square.get(), nullptr), 16);
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {2, 5}, {7, 4}, {10, 10}};
    for (const Size &s : sizes) {
        Image full = filledImage(QIT_BIN, s.w, s.h, 1);
        // Pixels on the image frame always count. For example, 7 x 4 gives 14 + 8 - 4 = 18, and a
        // 1-wide image counts every pixel.
        const int frame = s.w == 1 || s.h == 1 ? s.w * s.h : 2 * s.w + 2 * s.h - 4;
        EXPECT_EQ(qxPerimeter(full.get(), nullptr), frame) << s.w << "x" << s.h;
    }
    // A mask removes pixels from the count, not from the neighbourhoods.
    Image mask = filledImage(QIT_GRAY, 9, 4, 1);
    // The mask keeps rows 0..3, so only square rows 2 and 3 count. Row 2 is the top edge with 5
    // pixels. In row 3 only the two side pixels count, because row 4 still makes the middle three
    // interior.
    EXPECT_EQ(qxPerimeter(square.get(), asMask(mask)), 5 + 2);
    Image gray = filledImage(QIT_GRAY, 3, 3, 1);
    EXPECT_EQ(qxPerimeter(gray.get(), nullptr), 0);
}

TEST(BinaryMeasures, DensityOfParts)
{
    // 10 x 10, set pixels only in row 5 (the middle row, shared by the top
    // and bottom halves) and column 0.
    Image img = filledImage(QIT_BIN, 10, 10, 0);
    for (int x = 0; x < 10; ++x)
        rowOf(img.get(), 5)[x] = 1;
    for (int y = 0; y < 10; ++y)
        rowOf(img.get(), y)[0] = 1;
    // Part codes: 1 is rows 0..5, 4 is rows 5..9, 2 is columns 5..9 and 8 is columns 0..5. Sums
    // combine them. Any other code, such as 0 or 77, means the whole image, which holds 10 + 9 =
    // 19 set pixels.
    struct Case {
        int part;
        double density;
    } cases[] = {
        {1, (10 + 5) / 60.0}, // rows 0..5
        {4, (10 + 4) / 50.0}, // rows 5..9
        {2, 5 / 50.0},        // columns 5..9
        {8, (10 + 5) / 60.0}, // columns 0..5
        {3, 5 / 30.0},        // columns 5..9, rows 0..5
        {6, 5 / 25.0},        // columns 5..9, rows 5..9
        {9, (6 + 5) / 36.0},  // columns 0..5, rows 0..5
        {12, (5 + 5) / 30.0}, // columns 0..5, rows 5..9
        {0, 19 / 100.0},      {77, 19 / 100.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(qxDensity(img.get(), nullptr, c.part), c.density) << "part " << c.part;

    // Under a mask: included pixels of the part are the divisor.
    Image mask = filledImage(QIT_GRAY, 10, 10, 0);
    for (int y = 0; y < 10; ++y)
        rowOf(mask.get(), y)[0] = 1;
    // Part 1 under a column-0 mask leaves 6 included pixels, all of them set, so the density is
    // 1.0.
    EXPECT_DOUBLE_EQ(qxDensity(img.get(), asMask(mask), 1), 1.0);
    Image nothing = filledImage(QIT_GRAY, 10, 10, 0);
    // No included pixels gives 0 rather than a division by zero.
    EXPECT_EQ(qxDensity(img.get(), asMask(nothing), 1), 0.0);
    Image empty = filledImage(QIT_BIN, 4, 4, 0);
    EXPECT_EQ(qxDensity(empty.get(), nullptr, 0), 0.0);
}

TEST(BinaryMeasures, BoundRectOfPixelsEqualToOne)
{
    Image img = makeImage(QIT_BIN, 6, 5, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                          0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    // Value-1 pixels sit at (2, 1), (1, 2) and (3, 3), so the rectangle's bounds are inclusive.
    __qx_rect r = qxGetBoundRect(img.get(), nullptr);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 3); // the 2 at column 4 does not count
    EXPECT_EQ(r.bottom, 3);

    Image mask = makeImage(QIT_GRAY, 6, 3, std::vector<int>(18, 1));
    // With rows 0..2 kept, only (2, 1) and (1, 2) remain.
    r = qxGetBoundRect(img.get(), asMask(mask)); // rows 0..2 only
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(r.right, 2);

    Image empty = filledImage(QIT_BIN, 4, 4, 0);
    Image corner = filledImage(QIT_BIN, 4, 4, 0);
    rowOf(corner.get(), 0)[0] = 1;
    // An empty image, a single pixel at the origin and a null image all give an all-zero
    // rectangle, so these three cases cannot be told apart.
    for (const QxImage *i : {empty.get(), corner.get(), static_cast<QxImage *>(nullptr)}) {
        r = qxGetBoundRect(i, nullptr);
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    }
}

TEST(BinaryMeasures, PositionsOfSetPixelsInRowOrder)
{
    Image img = makeImage(QIT_BIN, 3, 3, {0, 1, 0, 2, 0, 1, 0, 0, 1});
    __qx_point_ out[8];
    // Every nonzero pixel counts here, including the 2 at (0, 1), unlike the bounding rectangle.
    ASSERT_EQ(qxRetrievePosArray(img.get(), out, 8), 4);
    const __qx_point_ expect[4] = {{1, 0}, {0, 1}, {2, 1}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, expect[i].x);
        EXPECT_EQ(out[i].y, expect[i].y);
    }
    out[2] = {-1, -1};
    // With capacity 2, two positions are written and returned, and out[2] keeps its -1.
    EXPECT_EQ(qxRetrievePosArray(img.get(), out, 2), 2);
    EXPECT_EQ(out[2].x, -1);
    // A null array or capacity 0 returns the total of 4 instead.
    EXPECT_EQ(qxRetrievePosArray(img.get(), nullptr, 8), 4);
    EXPECT_EQ(qxRetrievePosArray(img.get(), out, 0), 4);
    Image gray = filledImage(QIT_GRAY, 3, 3, 1);
    EXPECT_EQ(qxRetrievePosArray(gray.get(), out, 8), 0);
}

TEST(BinaryMeasures, HoughEntriesDoNothing)
{
    Image img = filledImage(QIT_BIN, 4, 4, 1);
    // The Hough entries return 0 or null even for a fully set binary image.
    EXPECT_EQ(qxHoughLine(img.get(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(qxHoughCircle(img.get(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(qxHoughLineEx(img.get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(qxHoughCircleEx(img.get(), nullptr, nullptr), nullptr);
}

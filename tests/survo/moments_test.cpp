#include "kernx/bin_image.h"

#include <qx/envo.h>
#include <qx/kernx.h>
#include <qx/survo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

BinImage disc(int size, double radius)
{
    BinImage img = blankImage(QIT_BIN, size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img->data.ptr[y * img->pitch + x] =
                (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius;
    return img;
}

// The 8-connected digital line over (dx, dy) in an image with a margin of 2.
BinImage line(int dx, int dy)
{
    BinImage img = blankImage(QIT_BIN, std::abs(dx) + 5, std::abs(dy) + 5);
    int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i <= n; ++i) {
        int x = 2 + (dx < 0 ? -dx : 0) + static_cast<int>(std::lround(double(dx) * i / n));
        int y = 2 + (dy < 0 ? -dy : 0) + static_cast<int>(std::lround(double(dy) * i / n));
        img->data.ptr[y * img->pitch + x] = 1;
    }
    return img;
}

} // namespace

TEST(SurvoMoments, Centroid)
{
    BinImage two = binFromText({"......", "......", "......", "..#.#.", "......"});
    __qx_point_f_ c = qxCentroid(two.get(), 0);
    EXPECT_FLOAT_EQ(c.x, 3);
    EXPECT_FLOAT_EQ(c.y, 3);
    qxeSetLastError(-5);
    c = qxCentroid(two.get(), 9); // measured on a copy whose set pixels hold 9
    EXPECT_FLOAT_EQ(c.x, 3);
    EXPECT_EQ(qxGetLastError(), -5);        // copying left the last error alone
    EXPECT_EQ(pixelAt(two.get(), 2, 3), 1); // the caller's image is unchanged
    BinImage empty = blankImage(QIT_BIN, 4, 4);
    c = qxCentroid(empty.get(), 0);
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(c.y, -1);
    BinImage gray = blankImage(QIT_GRAY, 4, 4, 1);
    EXPECT_EQ(qxCentroid(gray.get(), 0).x, -1);
}

TEST(SurvoMoments, SlopeFollowsTheAngleConvention)
{
    BinImage bar = binFromText({"........", ".######.", ".######.", "........"});
    EXPECT_EQ(qxSlope(bar.get(), 0), 0.0);
    // the diagonal (i, i): mu20 equals mu02, so 0 as for a horizontal bar
    BinImage diag = line(10, 10);
    EXPECT_EQ(qxSlope(diag.get(), 0), 0.0);
    // a line going right and down turns from +x towards +y: positive
    EXPECT_NEAR(qxSlope(line(40, 20).get(), 0), std::atan(0.5) * 180 / M_PI, 1.0);
    EXPECT_NEAR(qxSlope(line(40, -20).get(), 0), -std::atan(0.5) * 180 / M_PI, 1.0);
    EXPECT_NEAR(qxSlope(line(40, -20).get(), 3), -std::atan(0.5) * 180 / M_PI, 1.0);
    BinImage empty = blankImage(QIT_BIN, 4, 4);
    EXPECT_EQ(qxSlope(empty.get(), 0), 0.0);
    BinImage rgb = blankImage(QIT_RGB, 4, 4, 1);
    EXPECT_EQ(qxSlope(rgb.get(), 0), 0.0);
}

TEST(SurvoMoments, Circularity)
{
    EXPECT_GT(qxCircular(disc(61, 25).get(), 0), 0.99);
    EXPECT_LE(qxCircular(disc(61, 25).get(), 0), 1.0);
    BinImage hline = binFromText({"........", ".######.", "........"});
    EXPECT_EQ(qxCircular(hline.get(), 0), 0.0);
    BinImage rect = binFromText(
        {"..........", ".########.", ".########.", ".########.", ".########.", ".........."});
    EXPECT_NEAR(qxCircular(rect.get(), 0), 0.5, 0.02); // 8 x 4: axes in the ratio 1/2
    BinImage dot = binFromText({"...", ".#.", "..."});
    EXPECT_TRUE(std::isnan(qxCircular(dot.get(), 0)));
    BinImage empty = blankImage(QIT_BIN, 4, 4);
    EXPECT_EQ(qxCircular(empty.get(), 0), -1.0);
    BinImage gray = blankImage(QIT_GRAY, 4, 4, 1);
    EXPECT_EQ(qxCircular(gray.get(), 0), -1.0);
}

TEST(SurvoBoxes, BoxOfAllSetPixels)
{
    BinImage img = binFromText({
        "..........",
        ".###......",
        ".###....#.",
        "..........",
    });
    __qx_box2d_ b = qxGetBoundBox(img.get(), 0);
    std::vector<__qx_point_> pts = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {8, 2}};
    __qx_box2d_ want = iqxGetBoundBoxE2(pts.data(), 7);
    EXPECT_DOUBLE_EQ(b.cx, want.cx);
    EXPECT_DOUBLE_EQ(b.width, want.width);
    EXPECT_DOUBLE_EQ(b.angle, want.angle);
    EXPECT_NEAR(b.width * b.height, want.width * want.height, 1e-9);
    __qx_box2d_ v = qxGetBoundBox(img.get(), 200);
    EXPECT_DOUBLE_EQ(v.cy, b.cy);
    EXPECT_DOUBLE_EQ(v.height, b.height);
    BinImage empty = blankImage(QIT_BIN, 4, 4);
    __qx_box2d_ z = qxGetBoundBox(empty.get(), 0);
    EXPECT_EQ(z.cx, 0);
    EXPECT_EQ(z.width, 0);
    BinImage gray = blankImage(QIT_GRAY, 4, 4, 1);
    EXPECT_EQ(qxGetBoundBox(gray.get(), 0).width, 0);
}

TEST(SurvoBoxes, BoxOfTheLargestOutline)
{
    // a 6 x 2 bar (area 5 by pixel centres, perimeter 12) and a 3 x 3
    // square (area 4, perimeter 8), plus an object on the frame
    const std::vector<std::string> text = {
        "#.........", "#.######..", "..######..", "..........",
        "..###.....", "..###.....", "..###.....", "..........",
    };
    BinImage img = binFromText(text);
    __qx_box2d_ byArea = qxGetBoundBoxE1(img.get(), 1, 1);
    EXPECT_DOUBLE_EQ(byArea.cx, 4.5);
    EXPECT_DOUBLE_EQ(byArea.width, 5);
    EXPECT_DOUBLE_EQ(byArea.height, 1);
    EXPECT_EQ(pixelAt(img.get(), 0, 0), 1); // keepBorder: the image is untouched

    // Two objects where the larger area has the shorter outline: a 4 x 4
    // square (area 9, perimeter 12) and a 9-pixel line (area 0, perimeter 16).
    BinImage pair = binFromText({
        "..................",
        ".####.............",
        ".####..#########..",
        ".####.............",
        ".####.............",
        "..................",
    });
    __qx_box2d_ a = qxGetBoundBoxE1(pair.get(), 1, 1);
    EXPECT_DOUBLE_EQ(a.cx, 2.5);
    EXPECT_DOUBLE_EQ(a.width, 3);
    EXPECT_DOUBLE_EQ(a.height, 3);
    __qx_box2d_ p = qxGetBoundBoxE1(pair.get(), 2, 1);
    EXPECT_DOUBLE_EQ(p.cx, 11);
    EXPECT_DOUBLE_EQ(p.width, 8);
    EXPECT_DOUBLE_EQ(p.height, 0);

    // Without keepBorder the frame object is cleared from the caller's image.
    BinImage edge = binFromText({
        "###.......",
        "###.......",
        "###.......",
        "......##..",
        "......##..",
        "..........",
    });
    __qx_box2d_ e = qxGetBoundBoxE1(edge.get(), 1, 0);
    EXPECT_DOUBLE_EQ(e.cx, 6.5);
    EXPECT_DOUBLE_EQ(e.cy, 3.5);
    EXPECT_EQ(pixelAt(edge.get(), 0, 0), 0);
    EXPECT_EQ(pixelAt(edge.get(), 6, 3), 1);

    __qx_box2d_ none = qxGetBoundBoxE1(nullptr, 1, 0);
    EXPECT_EQ(none.width, 0);
    BinImage gray = blankImage(QIT_GRAY, 5, 5, 1);
    EXPECT_EQ(qxGetBoundBoxE1(gray.get(), 1, 0).width, 0);
    EXPECT_EQ(pixelAt(gray.get(), 0, 0), 1);
    BinImage onlyDots = binFromText({".....", ".#...", "...#.", "....."});
    EXPECT_EQ(qxGetBoundBoxE1(onlyDots.get(), 1, 0).width, 0); // single pixels do not count
}

TEST(SurvoBoxes, EllipseOfTheLongestOutline)
{
    // A filled ellipse, semi-axes 40 and 20, turned by 30 degrees, and a
    // small square; the outline runs through pixel centres, half a pixel
    // inside the drawn boundary.
    BinImage img = blankImage(QIT_BIN, 160, 120);
    const double r = 30 * M_PI / 180;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            double dx = x - 80, dy = y - 60;
            double u = dx * std::cos(r) + dy * std::sin(r),
                   v = -dx * std::sin(r) + dy * std::cos(r);
            img->data.ptr[y * img->pitch + x] = u * u / 1600 + v * v / 400 <= 1;
        }
    for (int y = 5; y < 9; ++y)
        for (int x = 5; x < 9; ++x)
            img->data.ptr[y * img->pitch + x] = 1;
    __qx_box2d_ e;
    double mean = -1, hi = -1, lo = -1;
    ASSERT_NE(qxFitEllipse(img.get(), &e, &mean, &hi, &lo), 0);
    EXPECT_NEAR(e.cx, 80, 0.5);
    EXPECT_NEAR(e.cy, 60, 0.5);
    EXPECT_NEAR(e.width, 79, 2);
    EXPECT_NEAR(e.height, 39, 2);
    EXPECT_NEAR(e.angle, 30, 1);
    EXPECT_GE(mean, 0);
    EXPECT_LT(mean, 0.1);
    EXPECT_GE(hi, 0);
    EXPECT_LE(lo, hi);

    // The only object touches the frame: cleared from the image, no fit.
    BinImage edge = blankImage(QIT_BIN, 30, 30);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            edge->data.ptr[y * edge->pitch + x] = 1;
    EXPECT_EQ(qxFitEllipse(edge.get(), &e, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(pixelAt(edge.get(), 5, 5), 0);
    BinImage gray = blankImage(QIT_GRAY, 30, 30, 1);
    EXPECT_EQ(qxFitEllipse(gray.get(), &e, nullptr, nullptr, nullptr), 0);
    // Too few outline points (a 2 x 2 square has 4): no fit.
    BinImage tiny = binFromText({"......", "..##..", "..##..", "......"});
    EXPECT_EQ(qxFitEllipse(tiny.get(), &e, &mean, nullptr, nullptr), 0);
}

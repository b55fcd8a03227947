// Blob features: area, centroid, boxes, circularity, perimeter, slope,
// density, gray measures, distances, hit test, and the way back to pixels.
#include "blob_helpers.h"

#include <qx/veil.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A filled w x h rectangle of set pixels at (x, y) in an otherwise empty
// image of size iw x ih.
Image rectImage(int iw, int ih, int x, int y, int w, int h)
{
    // No bounds check: the rectangle must fit in iw x ih.
    Image img = blankImage(iw, ih);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            *pixelAt(img.get(), i, j) = 1;
    return img;
}

Blob rawRect(int iw, int ih, int x, int y, int w, int h)
{
    // The source image is a temporary destroyed when this statement ends, so later checks read
    // only what the blob kept.
    return Blob(qxTransToRawBlob(rectImage(iw, ih, x, y, w, h).get(), nullptr));
}

TEST(Features, EmptyAndNullBlobsAnswerDefaults)
{
    // A blob from qxCreateBlob carries no data and answers the same defaults as a null pointer.
    Blob empty(qxCreateBlob());
    for (const QxBlob *b : std::initializer_list<const QxBlob *>{nullptr, empty.get()}) {
        EXPECT_EQ(qxbGetArea(b), 0u);
        EXPECT_EQ(qxbGetPerimeter(b), 0);
        EXPECT_EQ(qxbGetDensity(b, 0, nullptr), 0.0);
        EXPECT_EQ(qxbGetCircular(b), 0.0);
        EXPECT_EQ(qxbHitTest(b, 0, 0), 0);
        EXPECT_EQ(qxbGetCentroid(b).x, 0.0f);
        EXPECT_EQ(qxbGetCentroid(b).y, 0.0f);
        __qx_rect r = qxbGetRect(b);
        EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
        __qx_box2d_ box = qxbGetBoundBox(b);
        // An unset bound box is marked by -1 in every field, not by zeros as the other measures
        // use.
        EXPECT_TRUE(box.cx == -1.0 && box.cy == -1.0 && box.width == -1.0 && box.height == -1.0 &&
                    box.angle == -1.0);
        EXPECT_EQ(qxbGetStrength(b, nullptr), 0.0);
    }
    EXPECT_EQ(qxbGetSlope(nullptr), 0.0);
    // Slope differs between the two: null gives 0, but an empty blob gives -1, the angle of its
    // unset box.
    EXPECT_EQ(qxbGetSlope(empty.get()), -1.0);
}

TEST(Features, AreaOfEachKind)
{
    // Kind 0 builds a raw blob and kind 3 a cluster blob; both count the diagonal pixel, giving 4.
    Image img = imageFrom({"##.", ".#.", "..#"});
    Blob raw(qxCreateBlobEx(img.get(), 0));
    Blob cluster(qxCreateBlobEx(img.get(), 3));
    EXPECT_EQ(qxbGetArea(raw.get()), 4u);
    EXPECT_EQ(qxbGetArea(cluster.get()), 4u);
}

TEST(Features, RawCentroidAndBoxAreInImageCoordinates)
{
    // A 5 x 7 rectangle at (10, 20): its own centroid is (2, 3).
    Blob blob = rawRect(30, 40, 10, 20, 5, 7);
    // The centroid is offset by the blob's position: 10 + 2 and 20 + 3.
    __qx_point_f_ c = qxbGetCentroid(blob.get());
    EXPECT_FLOAT_EQ(c.x, 12.0f);
    EXPECT_FLOAT_EQ(c.y, 23.0f);
    __qx_box2d_ box = qxbGetBoundBox(blob.get());
    EXPECT_NEAR(box.cx, 12.0, 1e-9);
    EXPECT_NEAR(box.cy, 23.0, 1e-9);
    // Pixel centres: a 5 x 7 rectangle spans 4 x 6.
    EXPECT_NEAR(std::min(box.width, box.height), 4.0, 1e-9);
    EXPECT_NEAR(std::max(box.width, box.height), 6.0, 1e-9);
    // The slope is the bound box's angle.
    EXPECT_DOUBLE_EQ(qxbGetSlope(blob.get()), box.angle);
}

TEST(Features, ClusterCentroidIsTheCentreOfItsBox)
{
    Image img = rectImage(30, 40, 10, 20, 5, 7);
    Blob blob(qxTransToClusterBlob(img.get(), nullptr));
    __qx_point_f_ c = qxbGetCentroid(blob.get());
    // The cluster centroid is the float centre of the box, so it is compared with a tolerance.
    EXPECT_NEAR(c.x, 12.0f, 1e-5);
    EXPECT_NEAR(c.y, 23.0f, 1e-5);
    // Cluster blobs answer 0 for circularity, even for a filled rectangle.
    EXPECT_EQ(qxbGetCircular(blob.get()), 0.0);
}

TEST(Features, RectIsOnePastTheLastPixel)
{
    Blob dot = rawRect(10, 10, 5, 7, 1, 1);
    // Unlike the contour rectangle, right and bottom lie one past the last pixel: 5 + 1 and 7 + 1.
    __qx_rect r = qxbGetRect(dot.get());
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 8);
}

TEST(Features, CircularityOfDiscAndLine)
{
    // A disc of radius 18 centred at (20, 20) fits the 41 x 41 image with a margin.
    Image disc = blankImage(41, 41);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 18 * 18)
                *pixelAt(disc.get(), x, y) = 1;
    Blob round(qxTransToRawBlob(disc.get(), nullptr));
    EXPECT_NEAR(qxbGetCircular(round.get()), 1.0, 0.01);
    Blob line = rawRect(20, 5, 2, 2, 12, 1);
    EXPECT_NEAR(qxbGetCircular(line.get()), 0.0, 1e-12);
}

TEST(Features, PerimeterCountsPixelsThatAreNotInterior)
{
    // A 5 x 5 square has 25 pixels, of which the inner 3 x 3 = 9 are interior, leaving 16.
    EXPECT_EQ(qxbGetPerimeter(rawRect(9, 9, 2, 2, 5, 5).get()), 16);
    // A cluster blob is measured on its rebuilt image.
    Image img = rectImage(9, 9, 2, 2, 5, 5);
    Blob cluster(qxTransToClusterBlob(img.get(), nullptr));
    // The cluster form gives the same 16.
    EXPECT_EQ(qxbGetPerimeter(cluster.get()), 16);
}

TEST(Features, DensityByPart)
{
    Blob square = rawRect(5, 5, 1, 1, 3, 3);
    EXPECT_DOUBLE_EQ(qxbGetDensity(square.get(), 0, nullptr), 1.0);
    // Part 1 counts rows 0 to h / 2 over the whole box: for h = 3 that is rows 0 and 1, 6 of 9
    // pixels.
    EXPECT_DOUBLE_EQ(qxbGetDensity(square.get(), 1, nullptr), 6.0 / 9.0);
    // The halves share the middle row and column.
    EXPECT_DOUBLE_EQ(qxbGetDensity(square.get(), 8, nullptr), 6.0 / 9.0);
    // Part 9 counts a 2 x 2 corner block that includes the middle row and column, 4 of 9 pixels.
    EXPECT_DOUBLE_EQ(qxbGetDensity(square.get(), 9, nullptr), 4.0 / 9.0);
    // 1 x 4: part 1 counts rows 0 to 2, part 4 rows 2 to 3.
    Blob bar = rawRect(3, 6, 1, 1, 1, 4);
    EXPECT_DOUBLE_EQ(qxbGetDensity(bar.get(), 1, nullptr), 3.0 / 4.0);
    EXPECT_DOUBLE_EQ(qxbGetDensity(bar.get(), 4, nullptr), 2.0 / 4.0);
    // Any other part: pixels over box area.
    Image ell = imageFrom({"#.", "##"});
    Blob l(qxTransToRawBlob(ell.get(), nullptr));
    EXPECT_DOUBLE_EQ(qxbGetDensity(l.get(), 5, nullptr), 3.0 / 4.0);
    EXPECT_DOUBLE_EQ(qxbGetDensity(l.get(), 2, nullptr), 1.0 / 3.0);
}

// Gray values 10 * x + y over a 6 x 5 image.
Image grayRamp()
{
    // Values run up to 10 * 5 + 4 = 54, well inside a byte.
    Image g = blankImage(6, 5, QIT_GRAY);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            *pixelAt(g.get(), x, y) = static_cast<uint8_t>(10 * x + y);
    return g;
}

TEST(GrayMeasures, SummaryAverageAndSpreadUnderTheBlob)
{
    Image gray = grayRamp();
    // Pixels (2, 1), (3, 1), (3, 2): values 21, 31, 32.
    Image shape = imageFrom({"......", "..##..", "...#..", "......", "......"});
    // Raw and cluster blobs must give the same gray measures.
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        Blob blob(qxCreateBlobEx(shape.get(), kind));
        double avg = -1, var = -1;
        // The sum is 21 + 31 + 32 = 84 and the mean 28; deviations -7, 3 and 4 square to 49, 9 and
        // 16, and the variance output holds the root of their mean over 3, a standard deviation.
        EXPECT_DOUBLE_EQ(qxbGetSummaryF64(blob.get(), gray.get(), &avg, &var), 84.0);
        EXPECT_DOUBLE_EQ(avg, 28.0);
        const double spread = std::sqrt((49.0 + 9.0 + 16.0) / 3.0);
        EXPECT_NEAR(var, spread, 1e-9);
        // The integer form returns the same sum and accepts null outputs.
        EXPECT_EQ(qxbGetSummary(blob.get(), gray.get(), nullptr, nullptr), 84u);
        EXPECT_DOUBLE_EQ(qxbGetAverage(blob.get(), gray.get(), nullptr), 28.0);
        // qxbGetVariance returns that same root value.
        EXPECT_NEAR(qxbGetVariance(blob.get(), gray.get()), spread, 1e-9);
    }
}

TEST(GrayMeasures, RefusedImagesAnswerZeroAndClearTheOutputs)
{
    Image shape = imageFrom({"##", "#."});
    Blob blob(qxCreateBlobEx(shape.get(), 0));
    double avg = 5, var = 5;
    // A binary image is refused: the result is 0 and both outputs are set to 0.
    EXPECT_EQ(qxbGetSummaryF64(blob.get(), shape.get(), &avg, &var), 0.0); // binary, not gray
    EXPECT_EQ(avg, 0.0);
    EXPECT_EQ(var, 0.0);
    avg = var = 5;
    EXPECT_EQ(qxbGetSummaryF64(blob.get(), nullptr, &avg, &var), 0.0);
    EXPECT_EQ(avg, 0.0);
    // A blob without data leaves the outputs alone.
    Blob empty(qxCreateBlob());
    avg = var = 5;
    // The result 0.0 is the same as for a refused image, so only the untouched outputs tell the
    // two cases apart.
    EXPECT_EQ(qxbGetSummaryF64(empty.get(), grayRamp().get(), &avg, &var), 0.0);
    EXPECT_EQ(avg, 5.0);
    EXPECT_EQ(var, 5.0);
}

TEST(GrayMeasures, StrengthIsInsideMinusOutsideMean)
{
    Image gray = grayRamp();
    Image shape = imageFrom({"......", "..##..", "...#..", "......", "......"});
    Blob blob(qxCreateBlobEx(shape.get(), 0));
    // Box (2..3, 1..2): inside 21, 31, 32; outside 22.
    EXPECT_DOUBLE_EQ(qxbGetStrength(blob.get(), gray.get()), 28.0 - 22.0);
    // A blob that fills its box: the inside mean, truncated.
    Image full = imageFrom({"......", "..##..", "..##..", "......", "......"});
    // With no box pixel outside the blob, there is no outside mean to subtract.
    Blob filled(qxCreateBlobEx(full.get(), 0));
    EXPECT_DOUBLE_EQ(qxbGetStrength(filled.get(), gray.get()), 26.0); // (21+31+22+32)/4 = 26.5
    // A box outside the image is never read.
    Image small = blankImage(2, 2, QIT_GRAY);
    // The blob's box reaches column 3 and row 2, which does not fit a 2 x 2 image, so the answer
    // is 0.
    EXPECT_EQ(qxbGetStrength(blob.get(), small.get()), 0.0);
    Image rgb = blankImage(6, 5, QIT_RGB);
    // A colour image is refused in the same way.
    EXPECT_EQ(qxbGetStrength(blob.get(), rgb.get()), 0.0);
}

TEST(Distance, CentroidsAndCornerPolygons)
{
    Blob a = rawRect(40, 40, 0, 0, 4, 4);  // rect (0, 0, 4, 4)
    Blob b = rawRect(40, 40, 10, 0, 4, 4); // rect (10, 0, 14, 4)
    Blob c = rawRect(40, 40, 2, 2, 4, 4);  // overlaps a: corners inside
    // Mode 0 measures between centroids, (1.5, 1.5) and (11.5, 1.5); mode 1 between corner
    // rectangles, 10 - 4 = 6; mode 2 between pixel-centre boxes, columns 0 to 3 and 10 to 13,
    // giving 7.
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), b.get(), 0), 10.0f);
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), b.get(), 1), 6.0f);
    // Overlapping rectangles give 0 in mode 1.
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), c.get(), 1), 0.0f);
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), b.get(), 2), 7.0f); // boxes of pixel centres
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), b.get(), 3), 0.0f);
    Blob empty(qxCreateBlob());
    // An empty blob gives 0 against any blob.
    EXPECT_FLOAT_EQ(qxbDistance(a.get(), empty.get(), 0), 0.0f);
}

TEST(HitTest, RawAndClusterPixelsOnly)
{
    Image img = imageFrom({".....", ".##..", "..#..", "....."});
    Blob raw(qxCreateBlobEx(img.get(), 0));
    Blob cluster(qxCreateBlobEx(img.get(), 3));
    for (const QxBlob *b : std::initializer_list<const QxBlob *>{raw.get(), cluster.get()}) {
        // The set pixels are (1, 1), (2, 1) and (2, 2).
        EXPECT_EQ(qxbHitTest(b, 1, 1), 1);
        EXPECT_EQ(qxbHitTest(b, 2, 2), 1);
        EXPECT_EQ(qxbHitTest(b, 1, 2), 0); // inside the box, not a pixel
        EXPECT_EQ(qxbHitTest(b, 4, 3), 0); // outside the box
        // Coordinates far outside the image, up to INT32_MAX, still answer 0.
        EXPECT_EQ(qxbHitTest(b, -100000, INT32_MAX), 0);
    }
}

TEST(Merge, ChangesNothing)
{
    Image img = imageFrom({"#.#"});
    Blob a(qxCreateBlobEx(img.get(), 0));
    Blob b(qxCreateBlobEx(img.get(), 3));
    // Merging returns its second argument and changes neither area; a null second argument gives
    // null, as does the tree merge.
    EXPECT_EQ(qxbMerge(a.get(), b.get()), b.get());
    EXPECT_EQ(qxbGetArea(a.get()), 2u);
    EXPECT_EQ(qxbGetArea(b.get()), 2u);
    EXPECT_EQ(qxbMerge(a.get(), nullptr), nullptr);
    EXPECT_EQ(qxbMergeTree(a.get(), 1, b.get()), nullptr);
}

TEST(ToImage, EachKindGivesItsBoxImage)
{
    // The set pixels span columns 1 to 3 and rows 1 to 2, so the output image is 3 x 2 with pixels
    // relative to that box.
    Image img = imageFrom({"......", ".#.#..", "..##..", "......"});
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        Blob blob(qxCreateBlobEx(img.get(), kind));
        Image out(qxTransformToImage(blob.get(), nullptr));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->imageType, QIT_BIN);
        EXPECT_EQ(out->width, 3);
        EXPECT_EQ(out->height, 2);
        std::string s;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                s += pixelValue(out.get(), x, y) ? '#' : '.';
        EXPECT_EQ(s, "#.#.##");
    }
}

TEST(ToImage, GivenDestinationIsRetypedAndResized)
{
    Image img = imageFrom({"##", "#."});
    Blob blob(qxCreateBlobEx(img.get(), 3));
    Image dst = blankImage(7, 9, QIT_RGB);
    // Filling with 0x55 lets any stale byte show; pixel (1, 1) reading 0 proves the destination
    // was redrawn.
    std::memset(dst->data.ptr, 0x55, static_cast<size_t>(dst->size));
    EXPECT_EQ(qxTransformToImage(blob.get(), dst.get()), dst.get());
    // The destination takes the binary type and the blob's 2 x 2 box size.
    EXPECT_EQ(dst->imageType, QIT_BIN);
    EXPECT_EQ(dst->width, 2);
    EXPECT_EQ(dst->height, 2);
    EXPECT_EQ(pixelValue(dst.get(), 1, 1), 0);
    EXPECT_EQ(pixelValue(dst.get(), 0, 1), 1);
    // A blob without data gives the destination back as it was.
    Blob empty(qxCreateBlob());
    // A blob without data leaves the destination at its earlier 2 x 2 size.
    EXPECT_EQ(qxTransformToImage(empty.get(), dst.get()), dst.get());
    EXPECT_EQ(dst->width, 2);
    EXPECT_EQ(qxTransformToImage(empty.get(), nullptr), nullptr);
}

TEST(ToMask, NewAndGivenMasks)
{
    Image img = imageFrom({"....", ".##.", ".#..", "...."});
    Blob blob(qxCreateBlobEx(img.get(), 0));
    // A new mask takes the blob's 2 x 2 box, with its 3 set pixels as the area.
    QxMask *made = qxTransformToMask(blob.get(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(qmkGetWidth(made), 2);
    EXPECT_EQ(qmkGetHeight(made), 2);
    EXPECT_EQ(qmkGetArea(made), 3);
    QxMask *given = qxCreateMask(1, 6, 5);
    ASSERT_NE(given, nullptr);
    // A given mask is resized to the blob's box and returned.
    EXPECT_EQ(qxTransformToMask(blob.get(), given), given);
    EXPECT_EQ(qmkGetWidth(given), 2);
    EXPECT_EQ(qmkGetHeight(given), 2);
    EXPECT_EQ(qmkGetArea(given), 3);
    Blob empty(qxCreateBlob());
    EXPECT_EQ(qxTransformToMask(empty.get(), given), given);
    // Masks have no owning wrapper here, so both are destroyed by hand.
    qxDestroyMask(given);
    qxDestroyMask(made);
}

TEST(ToMask, ViewDestinationIsLeftAsItWas)
{
    // A view cannot be resized: it comes back unchanged, also when it has
    // the blob's size already.
    Image img = imageFrom({"....", ".##.", ".#..", "...."});
    Blob blob(qxCreateBlobEx(img.get(), 0));
    for (int side : {2, 3}) {
        uint8_t bytes[9];
        std::memset(bytes, 7, sizeof bytes);
        // The view wraps the stack bytes with side * side bytes and a stride of side; 9 bytes
        // cover the 3 x 3 case.
        QxMask *view = qxCreateMaskEx(side, side, bytes, side * side, side);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(qxTransformToMask(blob.get(), view), view);
        EXPECT_EQ(qmkGetWidth(view), side);
        EXPECT_EQ(qmkGetHeight(view), side);
        // No byte is written, also for side 2, where the view already has the blob's size.
        for (uint8_t b : bytes)
            EXPECT_EQ(b, 7);
        qxDestroyMask(view);
    }
}

} // namespace

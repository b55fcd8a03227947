// Contour blobs: conversions from traced outlines, the largest-first E1
// forms, edge points, and the measures that go through the contour.
#include "blob_helpers.h"

#include <qx/heapo.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets every pixel in columns x to x + w - 1 and rows y to y + h - 1 to 1, with no bounds check,
// so the rectangle must fit inside the image; a width or height of zero writes nothing.
void fillRect(QxImage *img, int x, int y, int w, int h)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            *pixelAt(img, i, j) = 1;
}

// Reads the blob's data handler as a contour, which the tests do only for blobs built as
// BLOB_CONTOUR.
const QxContour *contourOf(const QxBlob *blob)
{
    return static_cast<const QxContour *>(blob->pDataHandler);
}

// Three separate squares of 3, 7 and 5 pixels a side, in this raster order.
Image threeSquares()
{
    // The squares are kept apart by empty columns, so each one traces as its own outline.
    Image img = blankImage(40, 20);
    fillRect(img.get(), 2, 2, 3, 3);
    fillRect(img.get(), 10, 3, 7, 7);
    fillRect(img.get(), 25, 4, 5, 5);
    return img;
}

TEST(ContourBlob, OneShapeMakesOneBlob)
{
    Image img = blankImage(20, 20);
    fillRect(img.get(), 4, 5, 6, 3);
    Blob blob(qxTransToContourBlob(img.get(), 0, nullptr));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->encoder, BLOB_CONTOUR);
    // The contour rectangle includes both end pixels, so the blob's size adds one: the 6 x 3 fill
    // at (4, 5) gives right 9 and bottom 7, and a width of 9 - 4 + 1 = 6.
    const __qx_rect r = qxGetContourRect(contourOf(blob.get()));
    EXPECT_EQ(blob->leftTop.x, r.left);
    EXPECT_EQ(blob->leftTop.y, r.top);
    EXPECT_EQ(blob->width, r.right - r.left + 1);
    EXPECT_EQ(blob->height, r.bottom - r.top + 1);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 7);
}

TEST(ContourBlob, RefusesTwoShapesNoShapeAndOtherTypes)
{
    // More than one outline is refused outright rather than one of them being picked.
    EXPECT_EQ(qxTransToContourBlob(threeSquares().get(), 0, nullptr), nullptr);
    EXPECT_EQ(qxTransToContourBlob(blankImage(10, 10).get(), 0, nullptr), nullptr);
    EXPECT_EQ(qxTransToContourBlob(nullptr, 0, nullptr), nullptr);
    Image gray = blankImage(10, 10, QIT_GRAY);
    fillRect(gray.get(), 2, 2, 3, 3);
    EXPECT_EQ(qxTransToContourBlob(gray.get(), 0, nullptr), nullptr);
}

TEST(ContourList, OneBlobPerContourInTheOrderFound)
{
    Image img = threeSquares();
    // The reference contours are traced with the same first three settings later passed to
    // qxTransToContourList, so the two sequences line up item by item.
    QxSequence *found = qxFindContours(img.get(), 0, 0, 5, 0);
    ASSERT_NE(found, nullptr);
    std::vector<__qx_rect> want;
    for (int i = 0; i < qsqGetCount(found); ++i)
        want.push_back(qxGetContourRect(static_cast<QxContour *>(qsqGetItemValue_(found, i))));
    // Only the rectangles are kept, so the reference contours can be released before the blob list
    // is built.
    qxReleaseContours(&found);

    BlobList list(qxTransToContourList(img.get(), 0, 0, 5));
    std::vector<QxBlob *> blobs = blobsOf(list.get());
    ASSERT_EQ(blobs.size(), want.size());
    for (size_t i = 0; i < blobs.size(); ++i) {
        EXPECT_EQ(blobs[i]->encoder, BLOB_CONTOUR);
        // Blob i matches contour i, so the list keeps the tracing order.
        EXPECT_EQ(blobs[i]->leftTop.x, want[i].left);
        EXPECT_EQ(blobs[i]->leftTop.y, want[i].top);
        EXPECT_EQ(blobs[i]->width, want[i].right - want[i].left + 1);
    }
    // No contour: an empty list; a wrong type: null.
    BlobList none(qxTransToContourList(blankImage(10, 10).get(), 0, 0, 5));
    // An empty list, not null, tells a shape-free image apart from a refused one.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(qsqGetCount(none.get()), 0);
    EXPECT_EQ(qxTransToContourList(blankImage(10, 10, QIT_GRAY).get(), 0, 0, 5), nullptr);
}

TEST(ContourList, E1KeepsTheLargestAreasLargestFirst)
{
    Image img = threeSquares();
    // The last argument caps how many are kept: 2 keeps the 7- and 5-pixel squares and drops the
    // 3-pixel one.
    BlobList two(qxTransToContourListE1(img.get(), 0, 0, 2));
    std::vector<QxBlob *> blobs = blobsOf(two.get());
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0]->width, 7);
    EXPECT_EQ(blobs[1]->width, 5);
    EXPECT_GT(qxGetContourArea(contourOf(blobs[0])), qxGetContourArea(contourOf(blobs[1])));
    BlobList none(qxTransToContourListE1(img.get(), 0, 0, 0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(qsqGetCount(none.get()), 0);
    // Unlike qxTransToContourList, the E1 form answers null for an image with no outline.
    EXPECT_EQ(qxTransToContourListE1(blankImage(10, 10).get(), 0, 0, 2), nullptr);
}

TEST(ContourList, BlobE1SelectsRecordHolders)
{
    Image img = threeSquares(); // areas grow, then shrink: 3, 7, 5 a side
    BlobList out(qxCreateSequence(nullptr));
    // A contour is kept only when its area beats every one before it: 3 is kept first, 7 beats it,
    // 5 does not; the latest holder comes first in the output, and the return is the number
    // appended.
    EXPECT_EQ(qxTransToContourBlobE1(img.get(), 5, 0, 0, out.get()), 2);
    std::vector<QxBlob *> kept = blobsOf(out.get());
    EXPECT_EQ(kept[0]->width, 7);
    EXPECT_EQ(kept[1]->width, 3);
    // Without an output sequence nothing is kept and the count is 0.
    EXPECT_EQ(qxTransToContourBlobE1(img.get(), 5, 0, 0, nullptr), 0);
}

TEST(ContourBlob, EdgesAreTheOutlinePoints)
{
    Image img = blankImage(20, 20);
    fillRect(img.get(), 4, 4, 5, 5);
    Blob blob(qxTransToContourBlob(img.get(), 0, nullptr));
    ASSERT_NE(blob, nullptr);
    // A null buffer with capacity 0 asks only for the count, which equals the point count of the
    // first outline.
    const int32_t n = qxbGetEdges(blob.get(), nullptr, 0);
    ASSERT_EQ(n, qxGetContourCountAt(contourOf(blob.get()), 0));
    // More than 5 points are needed so the 5-slot read below is really cut short.
    ASSERT_GT(n, 5);
    __qx_point_ few[5];
    // The capacity caps both the copy and the returned count.
    EXPECT_EQ(qxbGetEdges(blob.get(), few, 5), 5);
    const __qx_point_ *pts = qxGetContourDataAt(contourOf(blob.get()), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(few[i].x == pts[i].x && few[i].y == pts[i].y);
    std::vector<__qx_point_> all(static_cast<size_t>(n) + 3);
    // A buffer larger than needed still returns the true point count, not the capacity.
    EXPECT_EQ(qxbGetEdges(blob.get(), all.data(), n + 3), n);
    Blob raw(qxCreateBlobEx(img.get(), 0));
    // A raw blob has no outline points, so it answers 0 like a null blob.
    EXPECT_EQ(qxbGetEdges(raw.get(), all.data(), n), 0);
    EXPECT_EQ(qxbGetEdges(nullptr, all.data(), n), 0);
}

TEST(ContourBlob, MeasuresGoThroughTheContour)
{
    Image img = blankImage(20, 20);
    fillRect(img.get(), 4, 4, 6, 4);
    Blob blob(qxTransToContourBlob(img.get(), 0, nullptr));
    ASSERT_NE(blob, nullptr);
    const QxContour *c = contourOf(blob.get());
    EXPECT_EQ(qxbGetArea(blob.get()), static_cast<uint32_t>(qxGetContourArea(c)));
    const __qx_box2d_ box = qxGetContourBoundBox(c);
    // The centroid is the centre of the contour's bound box narrowed to float, not a mean over the
    // pixels.
    EXPECT_FLOAT_EQ(qxbGetCentroid(blob.get()).x, static_cast<float>(box.cx));
    EXPECT_FLOAT_EQ(qxbGetCentroid(blob.get()).y, static_cast<float>(box.cy));
    EXPECT_DOUBLE_EQ(qxbGetBoundBox(blob.get()).width, box.width);
    EXPECT_DOUBLE_EQ(qxbGetCircular(blob.get()), qxGetContourCircular(c));
    // Hit testing answers 0 for contour blobs even at (5, 5), which lies inside the filled
    // rectangle.
    EXPECT_EQ(qxbHitTest(blob.get(), 5, 5), 0);
    // Gray measures do not take contour blobs.
    Image gray = blankImage(20, 20, QIT_GRAY);
    double avg = 3;
    // The gray summary answers 0 and clears the average output instead of leaving the 3 in place.
    EXPECT_EQ(qxbGetSummaryF64(blob.get(), gray.get(), &avg, nullptr), 0.0);
    EXPECT_EQ(avg, 0.0);
    // A copy owns a copy of the contour.
    Blob copy(qxbClone(blob.get(), nullptr));
    ASSERT_NE(copy, nullptr);
    // A different handler pointer shows the contour was duplicated, and the equal edge counts show
    // the copy holds the same outline.
    EXPECT_NE(copy->pDataHandler, blob->pDataHandler);
    EXPECT_EQ(qxbGetEdges(copy.get(), nullptr, 0), qxbGetEdges(blob.get(), nullptr, 0));
}

// A contour blob built by hand around a polygon: the image shows only its
// closed outline.
TEST(ContourBlob, PolygonContourDrawsItsClosedOutline)
{
    QxContour *c = qxCreateContour(1);
    ASSERT_NE(c, nullptr);
    const __qx_point_ corners[3] = {{10, 10}, {14, 10}, {10, 14}};
    // The blob's size below gives a 5 x 5 box from (10, 10) to (14, 14), the extent of the three
    // corners.
    c->coder = 1;
    c->arrSize = 3;
    c->pPtArr = static_cast<__qx_point_ *>(qxAlloc(sizeof corners));
    std::memcpy(c->pPtArr, corners, sizeof corners);
    Blob blob(qxCreateBlob());
    blob->encoder = BLOB_CONTOUR;
    blob->leftTop = {10, 10};
    blob->width = 5;
    blob->height = 5;
    blob->pDataHandler = c;
    Image out(qxTransformToImage(blob.get(), nullptr));
    ASSERT_NE(out, nullptr);
    std::string s;
    for (int y = 0; y < 5; ++y) {
        if (y)
            s += '|';
        for (int x = 0; x < 5; ++x)
            s += pixelValue(out.get(), x, y) ? '#' : '.';
    }
    // Output pixels are relative to the box: the top row is the edge from (10, 10) to (14, 10),
    // the left column the edge back from (10, 14), and the diagonal between them puts the second
    // row's mark at column 3.
    EXPECT_EQ(s, "#####|#..#.|#.#..|##...|#....");
}

} // namespace

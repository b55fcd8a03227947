/*
 * Tests the contour records: making, cloning and destroying single contours, tracing them from
 * binary images with qxFindContours, keeping the longest or largest with qxChooseContours, and
 * reading their measures. makeContour builds a contour by hand and contourSequence puts contours
 * in a contour-kind sequence. The Contours alias hands a traced sequence to qxReleaseContours when
 * a test ends. Traced points are checked against the tracer's own chains from iqxGetContourChain.
 * Each test frees what it builds, so a sanitizer run catches any second free.
 */
#include "kernx/bin_image.h"

#include <qx/envo.h>
#include <qx/kernx.h>
#include <qx/survo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

// Pins the record to 32 bytes with fixed field offsets, so moving or resizing a field fails the
// build. The int32_t arrSize at 16 and the pointer at 24 leave four bytes unused between them.
static_assert(offsetof(QxContour, kind) == 0);
static_assert(offsetof(QxContour, type) == 4);
static_assert(offsetof(QxContour, coder) == 8);
static_assert(offsetof(QxContour, reserved) == 12);
static_assert(offsetof(QxContour, arrSize) == 16);
static_assert(offsetof(QxContour, pPtArr) == 24);
static_assert(sizeof(QxContour) == 32);

namespace {

// qxReleaseContours takes the pointer's address; a later test shows it sets the caller's pointer
// to null.
struct SeqDeleter {
    void operator()(QxSequence *s) const { qxReleaseContours(&s); }
};
using Contours = std::unique_ptr<QxSequence, SeqDeleter>;

// qsqGetItemValue_ takes a non-const sequence, so the const is cast away; the item is only read.
const QxContour *contourAt(const QxSequence *seq, int i)
{
    return static_cast<const QxContour *>(qsqGetItemValue_(const_cast<QxSequence *>(seq), i));
}

// A contour of the given type holding the given points.
QxContour *makeContour(int type, std::vector<__qx_point_> pts)
{
    QxContour *c = qxCreateContour(type);
    // Reserves 8 bytes per point; three points take 24. Both arrSize and the point buffer are set
    // here, as a traced contour would have them.
    c->pPtArr = static_cast<__qx_point_ *>(qxAlloc(static_cast<int64_t>(pts.size()) * 8));
    for (size_t i = 0; i < pts.size(); ++i)
        c->pPtArr[i] = pts[i];
    c->arrSize = static_cast<int32_t>(pts.size());
    return c;
}

// The contour kind lets qxChooseContours accept the sequence, since a plain sequence is refused. A
// recycler, when given, receives the contours the sequence drops.
QxSequence *contourSequence(std::vector<QxContour *> items, QxRecycler recycler = nullptr)
{
    QxSequence *seq = qxCreateSequenceEx(QX_KIND_CONTOUR, recycler);
    for (QxContour *c : items)
        qsqAddLast_(seq, c);
    return seq;
}

} // namespace

TEST(SurvoContour, LifeCycleAndClone)
{
    // A fresh contour has kind 261, coder 0 and no points.
    QxContour *c = qxCreateContour(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, 261);
    EXPECT_EQ(qxGetContourType(c), 1);
    EXPECT_EQ(qxGetContourCoder(c), 0);
    EXPECT_EQ(qxGetContourSize(c), 0);
    EXPECT_EQ(qxGetContourData(c), nullptr);
    qxDestroyContour(c);
    // Destroying null must be harmless.
    qxDestroyContour(nullptr);

    QxContour *src = makeContour(2, {{1, 2}, {3, 4}, {5, 6}});
    // Sets reserved only to show that the clone copies it.
    src->reserved = 77;
    QxContour *copy = qxCloneContour(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, 2);
    EXPECT_EQ(copy->reserved, 77);
    ASSERT_EQ(copy->arrSize, 3);
    // The clone owns its own point buffer rather than sharing the source's.
    EXPECT_NE(copy->pPtArr, src->pPtArr);
    EXPECT_EQ(copy->pPtArr[2].y, 6);
    src->coder = 1; // not a point form: the copy gets no points
    QxContour *bare = qxCloneContour(src);
    EXPECT_EQ(bare->coder, 1);
    EXPECT_EQ(bare->arrSize, 0);
    EXPECT_EQ(bare->pPtArr, nullptr);
    EXPECT_EQ(qxCloneContour(nullptr), nullptr);
    // bare has no points; qxContourRecycler frees it as a sequence's recycler would.
    qxContourRecycler(bare);
    qxDestroyContour(copy);
    qxDestroyContour(src);
}

TEST(SurvoFind, HandMadeShapesComeBackWithTheirMeasures)
{
    BinImage img = binFromText({
        "...........",
        ".#####.....",
        ".#####..#..",
        ".#####.#.#.",
        ".#####..#..",
        ".#####.....",
        "...........",
    });
    // Method 0, flag 0 (no holes), keep 0 (every outline).
    Contours seq(qxFindContours(img.get(), 0, 0, 7, 0));
    ASSERT_TRUE(seq);
    // The sequence's flags carry the same kind, 261, as each contour.
    EXPECT_EQ(seq->flags, 261);
    ASSERT_EQ(qsqGetCount(seq.get()), 2);
    const QxContour *sq = contourAt(seq.get(), 0);
    EXPECT_EQ(sq->kind, 261);
    EXPECT_EQ(qxGetContourType(sq), 2);
    // The 5 x 5 block has 25 - 9 = 16 edge pixels, one point each.
    EXPECT_EQ(qxGetContourSize(sq), 16);
    // Right and bottom are inclusive: columns and rows 1 to 5.
    __qx_rect r = qxGetContourRect(sq);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_DOUBLE_EQ(qxGetContourArea(sq), 16.0); // pixel centres: 4 x 4
    // Feature 2 is the perimeter, which on a 4 x 4 outline through pixel centres also comes to 16.
    EXPECT_DOUBLE_EQ(qxGetContourFeature(sq, 2), 16.0);
    __qx_box2d_ box = qxGetContourBoundBox(sq);
    EXPECT_DOUBLE_EQ(box.cx, 3);
    EXPECT_DOUBLE_EQ(box.cy, 3);
    EXPECT_DOUBLE_EQ(box.width, 4);
    EXPECT_DOUBLE_EQ(box.height, 4);
    EXPECT_DOUBLE_EQ(box.angle, 0);
    // the diamond: four diagonal steps, a box turned by 45 degrees
    const QxContour *diamond = contourAt(seq.get(), 1);
    // The diamond's pixels are (8,2), (7,3), (9,3) and (8,4). Its diagonals of 2 give area 2 and
    // sides of sqrt(2).
    EXPECT_EQ(qxGetContourSize(diamond), 4);
    EXPECT_DOUBLE_EQ(qxGetContourArea(diamond), 2.0);
    __qx_box2d_ db = qxGetContourBoundBox(diamond);
    EXPECT_NEAR(db.angle, 45, 1e-9);
    EXPECT_NEAR(db.width, std::sqrt(2.0), 1e-9);

    // With holes: the diamond's clear centre is a hole.
    Contours all(qxFindContours(img.get(), 0, 0x10000, 7, 0));
    ASSERT_TRUE(all);
    // The square, the diamond and the diamond's hole.
    EXPECT_EQ(qsqGetCount(all.get()), 3);
}

// Found contours hold their points in the block of their record: each one
// is destroyed on its own, a clone owns a separate copy that outlives the
// original, and the points are the tracer's own chains.
TEST(SurvoFind, FoundContoursLiveAndDieOneByOne)
{
    BinImage img = binFromText({
        "..........",
        ".#####....",
        ".#...#..#.",
        ".#####....",
        "..........",
    });
    QxSequence *chains = qxCreateSequence(nullptr);
    // The outer ring, its hole and the lone dot.
    ASSERT_EQ(iqxGetContourChain(img.get(), 1, 1, 7, chains), 3);
    QxSequence *seq = qxFindContours(img.get(), 0, 0x10000, 7, 0);
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(qsqGetCount(seq), 3);
    for (int i = 0; i < 3; ++i) {
        const auto *d = static_cast<const QxGccDescriptor *>(qsqGetItemValue_(chains, i));
        const QxContour *c = contourAt(seq, i);
        // Each found contour holds the same points, in the same order, as the matching chain.
        ASSERT_EQ(c->arrSize, d->count) << i;
        for (int k = 0; k < d->count; ++k) {
            EXPECT_EQ(c->pPtArr[k].x, d->pPoints[k].x) << i << " " << k;
            EXPECT_EQ(c->pPtArr[k].y, d->pPoints[k].y) << i << " " << k;
        }
        // Each descriptor is released before the chain sequence itself is destroyed.
        iqxReleaseGccDescriptor(static_cast<QxGccDescriptor *>(qsqGetItemValue_(chains, i)));
    }
    qxDestroySequence(chains);

    QxContour *copy = qxCloneContour(contourAt(seq, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pPtArr, contourAt(seq, 0)->pPtArr);
    // The last contour is destroyed on its own before the rest are released; the others' points
    // must not go with it.
    qxDestroyContour(static_cast<QxContour *>(qsqRemoveLast_(seq)));
    qxReleaseContours(&seq);
    // The clone is still readable after the whole sequence is gone. The 5 x 3 ring has 15 - 3 = 12
    // edge pixels.
    ASSERT_EQ(copy->arrSize, 12);
    EXPECT_EQ(copy->pPtArr[0].x, 1);
    EXPECT_EQ(copy->pPtArr[0].y, 1);
    qxDestroyContour(copy);
}

TEST(SurvoFind, MethodsChooseTheTracingMode)
{
    BinImage img = binFromText({
        "........",
        ".###....",
        ".###.#..",
        ".###..#.",
        "........",
    });
    // For each method: the contour count, plus the point count and area of the first contour,
    // which is the 3 x 3 block.
    struct Case {
        int method, contours, firstPoints;
        double firstArea;
    } cases[] = {
        {0, 2, 8, 4.0},  // 8-connected pixel chains
        {7, 2, 8, 4.0},  // any other method: the same
        {1, 3, 8, 4.0},  // 4-connected: the diagonal pair splits
        {3, 2, 4, 4.0},  // run end points
        {10, 3, 4, 4.0}, // 4-connected run end points
        {2, 3, 12, 9.0}, // 4-connected crack outlines: exact pixel area
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        Contours seq(qxFindContours(img.get(), c.method, 0, 7, 0));
        ASSERT_TRUE(seq);
        EXPECT_EQ(qsqGetCount(seq.get()), c.contours);
        EXPECT_EQ(qxGetContourSize(contourAt(seq.get(), 0)), c.firstPoints);
        EXPECT_DOUBLE_EQ(qxGetContourArea(contourAt(seq.get(), 0)), c.firstArea);
    }
}

TEST(SurvoFind, RefusalsEdgesAndKeep)
{
    BinImage narrow = blankImage(QIT_BIN, 2, 100, 1);
    BinImage gray = blankImage(QIT_GRAY, 10, 10, 1);
    BinImage empty = blankImage(QIT_BIN, 10, 10);
    BinImage tiny = blankImage(QIT_BIN, 3, 3, 1);
    // Sets a known error first, so the check at the end shows that neither the refusals nor the
    // successful trace touch it.
    qxeSetLastError(-5);
    // Refused: a 2-wide image, a gray image, an image with no set pixel, and null.
    EXPECT_EQ(qxFindContours(narrow.get(), 0, 0, 7, 0), nullptr);
    EXPECT_EQ(qxFindContours(gray.get(), 0, 0, 7, 0), nullptr);
    EXPECT_EQ(qxFindContours(empty.get(), 0, 0, 7, 0), nullptr);
    EXPECT_EQ(qxFindContours(nullptr, 0, 0, 7, 0), nullptr);

    // the smallest image, all set: one outline along the frame
    Contours one(qxFindContours(tiny.get(), 0, 0, 7, 0));
    ASSERT_TRUE(one);
    // All eight frame pixels of the 3 x 3 image are on the outline.
    EXPECT_EQ(qxGetContourSize(contourAt(one.get(), 0)), 8);
    __qx_rect r = qxGetContourRect(contourAt(one.get(), 0));
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(qxGetLastError(), -5); // the last error is left alone

    // keep 1: only the longest outline
    BinImage three = binFromText({
        "..........",
        ".#...####.",
        ".#...####.",
        "..........",
        ".##.......",
        "..........",
    });
    // The 4 x 2 block has the longest outline and starts at column 5; the two small bars are
    // dropped.
    Contours longest(qxFindContours(three.get(), 0, 0, 7, 1));
    ASSERT_TRUE(longest);
    ASSERT_EQ(qsqGetCount(longest.get()), 1);
    EXPECT_EQ(qxGetContourRect(contourAt(longest.get(), 0)).left, 5);
    Contours everything(qxFindContours(three.get(), 0, 0, 7, 0));
    EXPECT_EQ(qsqGetCount(everything.get()), 3);
}

TEST(SurvoChoose, OrderTiesAndRefusals)
{
    // A two-point bar of length len counts both ways, so its perimeter is 2 * len.
    auto bar = [](int len, int y) { return makeContour(2, {{0, y}, {len, y}}); };
    // perimeters 4, 8, 8, 2 (closed two-point chains count both ways)
    QxContour *a = bar(2, 0), *b = bar(4, 1), *c = bar(4, 2), *d = bar(1, 3);
    QxSequence *seq = contourSequence({a, b, c, d});
    // With keep 4 and four contours, the order stays as built.
    EXPECT_EQ(qxChooseContours(seq, 4, 2), 4); // keep >= count: unchanged
    EXPECT_EQ(qsqGetItemValue_(seq, 0), a);
    // Keep 0 also keeps everything.
    EXPECT_EQ(qxChooseContours(seq, 0, 2), 4);
    // Method 2 keeps the longest perimeters in descending order (8, 8, 4) and drops d. The tie
    // keeps b before c, as in the sequence.
    EXPECT_EQ(qxChooseContours(seq, 3, 2), 3);
    EXPECT_EQ(qsqGetItemValue_(seq, 0), b); // the earlier of the two longest
    EXPECT_EQ(qsqGetItemValue_(seq, 1), c);
    EXPECT_EQ(qsqGetItemValue_(seq, 2), a);
    EXPECT_EQ(qxChooseContours(seq, 1, 2), 1);
    EXPECT_EQ(qsqGetItemValue_(seq, 0), b);
    qxReleaseContours(&seq);
    // Releasing sets the caller's pointer to null.
    EXPECT_EQ(seq, nullptr);

    // by area, and by anything else (sequence order)
    QxContour *small = makeContour(2, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    QxContour *big = makeContour(2, {{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    QxContour *mid = makeContour(2, {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    seq = contourSequence({small, big, mid});
    // Method 1 ranks by area: 25, 9, 4.
    EXPECT_EQ(qxChooseContours(seq, 2, 1), 2);
    EXPECT_EQ(qsqGetItemValue_(seq, 0), big);
    EXPECT_EQ(qsqGetItemValue_(seq, 1), mid);
    // An unknown method keeps the first contours in the current order.
    EXPECT_EQ(qxChooseContours(seq, 1, 9), 1);
    EXPECT_EQ(qsqGetItemValue_(seq, 0), big);
    qxReleaseContours(&seq);

    EXPECT_EQ(qxChooseContours(nullptr, 1, 1), 0);
    QxSequence *plain = qxCreateSequence(nullptr);
    // The items are not contour pointers, so nothing here may free them.
    qsqAddLast_(plain, reinterpret_cast<void *>(1));
    qsqAddLast_(plain, reinterpret_cast<void *>(2));
    EXPECT_EQ(qxChooseContours(plain, 1, 1), 0); // not a contour sequence
    // A sequence that is not of the contour kind is neither cleared nor freed.
    qxClearContours(plain);                      // left alone
    EXPECT_EQ(qsqGetCount(plain), 2);
    qxDestroySequence(plain);
}

TEST(SurvoChoose, SequencesWithARecyclerLoseNothingTwice)
{
    // The recycler takes the dropped contours and, on clearing, the rest;
    // the sanitizer run would catch a second free.
    QxSequence *seq =
        contourSequence({makeContour(2, {{0, 0}, {9, 0}}), makeContour(2, {{0, 0}, {1, 0}}),
                         makeContour(2, {{0, 0}, {5, 0}})},
                        qxContourRecycler);
    // Perimeters 18, 2 and 10: only the 9-long bar stays, and the other two go to the recycler.
    EXPECT_EQ(qxChooseContours(seq, 1, 2), 1);
    EXPECT_EQ(qxGetContourRect(static_cast<QxContour *>(qsqGetFirst_(seq))).right, 9);
    // Releasing hands the kept contour to the recycler too.
    qxReleaseContours(&seq);
}

TEST(SurvoFeatures, TableOfMeasures)
{
    // An open square of side 10 has no area, and its perimeter leaves out the closing side: 30.
    QxContour *open = makeContour(0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(qxGetContourFeature(open, 1), 0.0);
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 2), 30.0);
    open->type = 1;
    // Closed, the same points give area 100 and perimeter 40.
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 1), 100.0);
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 2), 40.0);
    // Feature 16 is the point count.
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 16), 4.0);
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 32), 4.0); // coder 0: points
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 64), 0.0);
    // 4 * pi * area / perimeter^2 = 4 * pi * 100 / 1600 = pi / 4.
    EXPECT_NEAR(qxGetContourCircular(open), M_PI / 4, 1e-9);
    open->coder = 3;
    EXPECT_DOUBLE_EQ(qxGetContourFeature(open, 32), 40.0); // coder 3: perimeter
    // A negative type makes every feature, the box and the circularity zero.
    open->type = -1;
    for (int f : {1, 2, 4, 8, 16, 32})
        EXPECT_EQ(qxGetContourFeature(open, f), 0.0);
    EXPECT_EQ(qxGetContourBoundBox(open).width, 0.0);
    EXPECT_EQ(qxGetContourCircular(open), 0.0);
    qxDestroyContour(open);

    QxContour *point = makeContour(2, {{4, 4}});
    // A single point counts as perimeter 1 with no area.
    EXPECT_DOUBLE_EQ(qxGetContourFeature(point, 2), 1.0);
    EXPECT_EQ(qxGetContourFeature(point, 1), 0.0);
    qxDestroyContour(point);

    QxContour *tall = makeContour(2, {{0, 0}, {10, 0}, {10, 20}, {0, 20}});
    // Feature 8 is height over width: 20 / 10 = 2.
    EXPECT_DOUBLE_EQ(qxGetContourFeature(tall, 8), 2.0);
    EXPECT_DOUBLE_EQ(qxGetContourFeature(tall, 4), 0.0);
    qxDestroyContour(tall);
    QxContour *line = makeContour(2, {{3, 0}, {3, 7}}); // box width 0: divided by 1
    EXPECT_DOUBLE_EQ(qxGetContourFeature(line, 8), 7.0);
    qxDestroyContour(line);

    // With null, the type and coder read -1 and every other reader gives 0 or null.
    EXPECT_EQ(qxGetContourType(nullptr), -1);
    EXPECT_EQ(qxGetContourCoder(nullptr), -1);
    EXPECT_EQ(qxGetContourSize(nullptr), 0);
    EXPECT_EQ(qxGetContourData(nullptr), nullptr);
    EXPECT_EQ(qxGetContourFeature(nullptr, 1), 0.0);
    EXPECT_EQ(qxGetContourRect(nullptr).right, 0);
    EXPECT_EQ(qxGetContourBoundBox(nullptr).cx, 0.0);
    EXPECT_EQ(qxGetContourCircular(nullptr), 0.0);
}

TEST(SurvoFeatures, ComponentsCircularityAndBoxCorners)
{
    QxContour *c = makeContour(2, {{0, 0}, {1, 0}});
    // Component 0 is the whole point array, and index 1 holds nothing.
    EXPECT_EQ(qxGetContourCountAt(c, 0), 2);
    EXPECT_EQ(qxGetContourDataAt(c, 0), c->pPtArr);
    EXPECT_EQ(qxGetContourCountAt(c, 1), 0);
    EXPECT_EQ(qxGetContourDataAt(c, 1), nullptr);
    EXPECT_EQ(qxGetContourCountAt(nullptr, 0), 0);
    EXPECT_EQ(qxGetContourDataAt(nullptr, 0), nullptr);
    qxDestroyContour(c);

    // A traced disc is nearly round; a long bar is not.
    BinImage disc = blankImage(QIT_BIN, 41, 41);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            disc->data.ptr[y * disc->pitch + x] =
                (x - 20) * (x - 20) + (y - 20) * (y - 20) <= 18 * 18;
    Contours round(qxFindContours(disc.get(), 0, 0, 7, 0));
    ASSERT_TRUE(round);
    double circ = qxGetContourCircular(contourAt(round.get(), 0));
    EXPECT_GT(circ, 0.85);
    EXPECT_LE(circ, 1.0);

    // Centre (10, 20), width 4, height 2, angle 0.
    __qx_box2d_ box{10, 20, 4, 2, 0};
    __qx_point_f_ out[4];
    qxBoxVertex(&box, out);
    // Corner 0 is (cx - w/2, cy - h/2) = (8, 19), and corner 2 is the opposite corner (12, 21).
    EXPECT_FLOAT_EQ(out[0].x, 8);
    EXPECT_FLOAT_EQ(out[0].y, 19);
    EXPECT_FLOAT_EQ(out[2].x, 12);
    EXPECT_FLOAT_EQ(out[2].y, 21);
    box.angle = 90; // turning +x towards +y: (12, 19) goes to (11, 22)
    qxBoxVertex(&box, out);
    EXPECT_NEAR(out[1].x, 11, 1e-4);
    EXPECT_NEAR(out[1].y, 22, 1e-4);
    out[0].x = 123;
    // A null box leaves the output array untouched.
    qxBoxVertex(nullptr, out);
    EXPECT_EQ(out[0].x, 123);
}

TEST(SurvoContour, OperationsNotBuilt)
{
    // A sequence of the contour kind, 261, with no items.
    QxSequence *seq = qxCreateSequenceEx(261, nullptr);
    QxSequence *dst = qxCreateSequence(nullptr);
    // The filter returns 0, and the approximation and arrangement return dst with nothing added.
    EXPECT_EQ(qxFilterContours(seq, 1, 0, 10), 0);
    EXPECT_EQ(qxApproxContours(seq, 1, dst), dst);
    EXPECT_EQ(qxArrangeContours(seq, 1, dst), dst);
    EXPECT_EQ(qsqGetCount(dst), 0);
    qxDestroySequence(dst);
    qxReleaseContours(&seq);
}

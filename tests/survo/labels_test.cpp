// Label images: flood-fill labels and lists, two-pass labels, picking.
#include "label_reference.h"
#include "stats_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>

// These asserts fix the layout that the C side must match: a 4-byte label, a 4-byte count, then
// two 8-byte pointers at offsets 8 and 16, which makes 24 bytes.
static_assert(offsetof(QxLabelNode, label) == 0);
static_assert(offsetof(QxLabelNode, count) == 4);
static_assert(offsetof(QxLabelNode, pPtArr) == 8);
static_assert(offsetof(QxLabelNode, next) == 16);
static_assert(sizeof(QxLabelNode) == 24);

// Defined in the C-compiled file; extern "C" keeps the name unmangled so the C++ test links to it.
extern "C" size_t labelNodeLayoutFromC(int field);

// Field 0 asks the C side for the node size, 1 for the offset of pPtArr, 2 for that of next, and
// each answer is compared with the C++ view.
TEST(LabelLayout, SameInC)
{
    EXPECT_EQ(labelNodeLayoutFromC(0), sizeof(QxLabelNode));
    EXPECT_EQ(labelNodeLayoutFromC(1), offsetof(QxLabelNode, pPtArr));
    EXPECT_EQ(labelNodeLayoutFromC(2), offsetof(QxLabelNode, next));
}

namespace {

// Two squares: a 2 x 2 one at columns 5..6, rows 1..2 and a 3 x 3 one at
// columns 0..2, rows 2..4; the right one's top row comes first.
Image twoSquares()
{
    // In a row-major scan the first set pixel is (5, 1) of the right square, so a scan-order
    // labelling gives it 1 and the left square 2.
    Image img = filledImage(QIT_BIN, 8, 6, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 5; x <= 6; ++x)
            rowOf(img.get(), y)[x] = 1;
    for (int y = 2; y <= 4; ++y)
        for (int x = 0; x <= 2; ++x)
            rowOf(img.get(), y)[x] = 1;
    return img;
}

// Labels of the same partition: same zeros, and a one-to-one map between
// the labels of a and those of b.
void expectSamePartition(const QxMatrix *a, const QxMatrix *b)
{
    // ab maps each label of a to the label of b first seen with it, and ba does the reverse.
    // emplace keeps an existing entry, so a later pixel with another partner fails. With a single
    // map, two labels of a that become one label of b would pass.
    std::map<int32_t, int32_t> ab, ba;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) {
            int32_t la = labelAt(a, x, y), lb = labelAt(b, x, y);
            // Background must coincide exactly; only nonzero labels go through the mapping.
            ASSERT_EQ(la == 0, lb == 0) << x << "," << y;
            if (!la)
                continue;
            auto [i, newA] = ab.emplace(la, lb);
            auto [j, newB] = ba.emplace(lb, la);
            ASSERT_EQ(i->second, lb) << x << "," << y;
            ASSERT_EQ(j->second, la) << x << "," << y;
        }
}

} // namespace

// With eight set to 0 (4-connectivity) the two squares stay apart, and labels follow the scan
// order of each component's first pixel.
TEST(LabelFill, TwoSquaresNumberedInScanOrder)
{
    Image img = twoSquares();
    int32_t count = -1;
    Matrix m(qxConvertBinToLabelE2(img.get(), 0, &count));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dataType, QX_32SC1);
    EXPECT_EQ(m->width, 8);
    EXPECT_EQ(m->height, 6);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(labelAt(m.get(), 5, 1), 1);
    EXPECT_EQ(labelAt(m.get(), 6, 2), 1);
    EXPECT_EQ(labelAt(m.get(), 0, 2), 2);
    EXPECT_EQ(labelAt(m.get(), 2, 4), 2);
    EXPECT_EQ(labelAt(m.get(), 3, 3), 0);
    // Image untouched.
    EXPECT_EQ(rowOf(img.get(), 1)[5], 1);

    // Same start row: the left one comes first.
    Image row = makeImage(QIT_BIN, 5, 1, {0, 1, 0, 1, 1});
    // Column 2 is zero, so even with 8-connectivity x = 1 and x = 3..4 are separate; the pixel at
    // x = 1 is scanned first and gets 1.
    Matrix r(qxConvertBinToLabelE2(row.get(), 1, &count));
    ASSERT_TRUE(r);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(labelAt(r.get(), 1, 0), 1);
    EXPECT_EQ(labelAt(r.get(), 4, 0), 2);
}

// The set pixels are (0,0), (3,0), (1,1) and (2,1). With 8-connectivity the two corner touches
// join all four into one component; with 4-connectivity only (1,1) and (2,1) join, which gives 3.
TEST(LabelFill, ConnectivityDecidesDiagonalTouches)
{
    // Two pixels touching at a corner, and an anti-diagonal pair.
    Image img = makeImage(QIT_BIN, 4, 3, {1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0});
    struct Case {
        int eight;
        int components;
    } cases[] = {{1, 1}, {0, 3}};
    for (const Case &c : cases) {
        int32_t count = -1;
        Matrix m(qxConvertBinToLabelE2(img.get(), c.eight, &count));
        ASSERT_TRUE(m);
        EXPECT_EQ(count, c.components) << "eight " << c.eight;
        // The list variant must give one node per component, labelled 1, 2, … in order, and each
        // listed point must hold the same label in the matrix from the E2 call; the point counts
        // must add up to the 4 set pixels.
        LabelList list(qxConvertBinToLabelE1(img.get(), c.eight, &count));
        ASSERT_TRUE(list);
        EXPECT_EQ(count, c.components);
        int nodes = 0, pixels = 0;
        for (QxLabelNode *n = list.get(); n; n = n->next) {
            EXPECT_EQ(n->label, ++nodes);
            pixels += n->count;
            for (int i = 0; i < n->count; ++i)
                EXPECT_EQ(labelAt(m.get(), n->pPtArr[i].x, n->pPtArr[i].y), n->label);
        }
        EXPECT_EQ(nodes, c.components);
        EXPECT_EQ(pixels, 4);
    }
}

// Successful calls, with null count pointers allowed, must leave an error the caller set earlier
// in place. The reset at the end keeps later tests from seeing it.
TEST(LabelFill, CallersLastErrorIsKept)
{
    Image img = twoSquares();
    qxeSetLastError(QX_ERR_MISMATCH);
    Matrix a(qxConvertBinToLabelE2(img.get(), 0, nullptr));
    LabelList b(qxConvertBinToLabelE1(img.get(), 0, nullptr));
    Matrix c(qxConvertBinToLabel(img.get(), nullptr));
    EXPECT_TRUE(a && b && c);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    qxeSetLastError(QX_ERR_NONE);
}

// Tracing the fill from (0,0): it queues (1,0) and (0,1); (1,0) queues (2,0) and (1,1); (0,1)
// queues (0,2); (2,0) queues (2,1); (1,1) queues (1,2); (2,1) queues (2,2). A pixel is never
// queued twice, which gives the order below.
TEST(LabelFill, ListHoldsPositionsInFillOrder)
{
    Image img = filledImage(QIT_BIN, 3, 3, 1);
    int32_t count = 0;
    LabelList list(qxConvertBinToLabelE1(img.get(), 0, &count));
    ASSERT_TRUE(list);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(list->count, 9);
    EXPECT_EQ(list->next, nullptr);
    // Breadth first, neighbours right, left, up, down.
    const __qx_point_ order[9] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1},
                                  {0, 2}, {2, 1}, {1, 2}, {2, 2}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(list->pPtArr[i].x, order[i].x) << i;
        EXPECT_EQ(list->pPtArr[i].y, order[i].y) << i;
    }
}

TEST(LabelFill, NeighboursJoinOnlyWhenExactlyOne)
{
    // The fill from (0, 0) stops at the 2; the 2 then starts a component of
    // its own, whose fill takes in the 1 beyond it.
    Image img = makeImage(QIT_BIN, 3, 1, {1, 2, 1});
    int32_t count = 0;
    Matrix m(qxConvertBinToLabelE2(img.get(), 1, &count));
    ASSERT_TRUE(m);
    // A nonzero pixel of any value can seed a component, but only neighbours equal to 1 join a
    // fill, so (0,0) alone is label 1.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(labelAt(m.get(), 0, 0), 1);
    EXPECT_EQ(labelAt(m.get(), 1, 0), 2);
    EXPECT_EQ(labelAt(m.get(), 2, 0), 2);
}

TEST(LabelFill, EmptyAndRefusedImages)
{
    Image empty = filledImage(QIT_BIN, 4, 3, 0);
    int32_t count = -1;
    // An all-zero image still gives an all-zero matrix with count 0, while the list variant
    // returns null because there is no node to return.
    Matrix m(qxConvertBinToLabelE2(empty.get(), 0, &count));
    ASSERT_TRUE(m);
    EXPECT_EQ(count, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(labelAt(m.get(), x, y), 0);
    count = -1;
    EXPECT_EQ(qxConvertBinToLabelE1(empty.get(), 0, &count), nullptr);
    EXPECT_EQ(count, 0);

    Image gray = filledImage(QIT_GRAY, 4, 3, 1);
    Image single = filledImage(QIT_BIN, 1, 1, 1);
    // A null image, a non-binary type and a 1 x 1 image are refused by both variants, and count is
    // still written as 0 on refusal.
    for (const QxImage *bad : {static_cast<QxImage *>(nullptr), gray.get(), single.get()}) {
        count = -1;
        EXPECT_EQ(qxConvertBinToLabelE2(bad, 1, &count), nullptr);
        EXPECT_EQ(count, 0);
        count = -1;
        EXPECT_EQ(qxConvertBinToLabelE1(bad, 1, &count), nullptr);
        EXPECT_EQ(count, 0);
    }
    // A 1-pixel-high row is fine.
    Image line = filledImage(QIT_BIN, 5, 1, 1);
    Matrix l(qxConvertBinToLabelE2(line.get(), 0, nullptr));
    EXPECT_TRUE(l);
    EXPECT_EQ(qxConvertBinToLabelE3(line.get(), 0, &count), nullptr);
    // Destroying a null list must simply return.
    qxDestroyLabelList(nullptr);
}

// The label matrix and the label list against the plain reference on random
// scenes, strays (2, 255) included, thin and wide shapes among them: the
// same labels in every element, the same points in the same order.
TEST(LabelFill, MatrixAndListMatchTheReferenceOnRandomScenes)
{
    // density and strays are passed to labelref::fillRandom, which draws the set pixels and, when
    // strays is true, the values 2 and 255.
    struct Scene {
        int width, height;
        double density;
        bool strays;
    };
    const Scene scenes[] = {{40, 30, 0.3, false},
                            {40, 30, 0.59, false},
                            {40, 30, 0.9, true},
                            {1, 50, 0.7, true},
                            {50, 1, 0.7, false},
                            {37, 23, 0.5, true},
                            {2, 1, 1.0, false},
                            {64, 48, 0.55, true},
                            // rows of more than one 64-pixel block
                            {131, 15, 0.6, false},
                            {200, 8, 0.97, false},
                            {129, 10, 0.5, true}};
    // The fixed seed makes every round repeatable, so a failing scene can be rerun as it was.
    std::mt19937 rng(5);
    for (const Scene &s : scenes)
        for (int round = 0; round < 3; ++round) {
            Image img = filledImage(QIT_BIN, s.width, s.height, 0);
            labelref::fillRandom(img.get(), rng, s.density, s.strays);
            for (bool eight : {false, true}) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " density "
                                                << s.density << " eight " << eight);
                // The reference gives maxlab, each pixel's label and, for each component, its
                // points in fill order, which the list must reproduce exactly.
                const labelref::Labelling want = labelref::referenceLabels(img.get(), eight);
                int32_t count = -1;
                Matrix m(qxConvertBinToLabelE2(img.get(), eight, &count));
                ASSERT_TRUE(m);
                ASSERT_EQ(count, want.maxlab);
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x)
                        ASSERT_EQ(labelAt(m.get(), x, y), want.at(x, y)) << x << "," << y;
                count = -1;
                LabelList list(qxConvertBinToLabelE1(img.get(), eight, &count));
                ASSERT_EQ(count, want.maxlab);
                const QxLabelNode *node = list.get();
                for (int k = 0; k < want.maxlab; ++k, node = node->next) {
                    ASSERT_NE(node, nullptr);
                    ASSERT_EQ(node->label, k + 1);
                    const auto &pts = want.components[static_cast<size_t>(k)];
                    ASSERT_EQ(node->count, static_cast<int32_t>(pts.size()));
                    for (size_t i = 0; i < pts.size(); ++i) {
                        ASSERT_EQ(node->pPtArr[i].x, pts[i].x) << "label " << k + 1;
                        ASSERT_EQ(node->pPtArr[i].y, pts[i].y) << "label " << k + 1;
                    }
                }
                EXPECT_EQ(node, nullptr);
            }
        }
}

// In the step-by-step definition below, the bars get provisional labels 1 and 2. At (3,2) the pair
// (1, 2) is recorded, and it rewrites 1 to 2. The diagonal pixel (4,3) gets 3, because the raster
// labelling is 4-connected. Labels are not renumbered, so maxLabel is the largest label and not a
// count.
TEST(LabelRaster, UShapeEndsWithOneLabel)
{
    // Two bars joined at the bottom: the first pass gives them two labels.
    Image img =
        makeImage(QIT_BIN, 5, 4, {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1});
    int32_t maxLabel = -1;
    Matrix m(qxConvertBinToLabel(img.get(), &maxLabel));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dataType, QX_32SC1);
    const int32_t u = labelAt(m.get(), 0, 0);
    EXPECT_GT(u, 0);
    for (auto [x, y] : {std::pair{0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}})
        EXPECT_EQ(labelAt(m.get(), x, y), u) << x << "," << y;
    const int32_t lone = labelAt(m.get(), 4, 3);
    EXPECT_GT(lone, 0);
    EXPECT_NE(lone, u);
    EXPECT_EQ(maxLabel, std::max(u, lone));
    EXPECT_EQ(labelAt(m.get(), 1, 0), 0);
}

TEST(LabelRaster, AgreesWithFourConnectedFill)
{
    // Random images grow tangled shapes (spirals of merges included); both
    // labellings must split them the same way.
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (int limit : {2, 3}) {
            // Pixels are forced to 0 or 1 so that both labellings see the same foreground
            // regardless of the values randomImage draws.
            Image img = randomImage(QIT_BIN, 61, 47, limit, seed);
            for (int y = 0; y < 47; ++y)
                for (int x = 0; x < 61; ++x)
                    rowOf(img.get(), y)[x] = rowOf(img.get(), y)[x] != 0;
            int32_t maxLabel = 0, count = 0;
            Matrix raster(qxConvertBinToLabel(img.get(), &maxLabel));
            Matrix fill(qxConvertBinToLabelE2(img.get(), 0, &count));
            ASSERT_TRUE(raster);
            ASSERT_TRUE(fill);
            expectSamePartition(raster.get(), fill.get());
            int32_t largest = 0;
            for (int y = 0; y < 47; ++y)
                for (int x = 0; x < 61; ++x)
                    largest = std::max(largest, labelAt(raster.get(), x, y));
            EXPECT_EQ(maxLabel, largest);
            // Raster labels leave gaps where merged labels vanished, so the largest label can
            // exceed the number of components, but it can never be smaller.
            EXPECT_GE(maxLabel, count);
        }
    }
}

// The two-pass labelling followed step by step: provisional labels, then
// for each recorded pair in order a rewrite of the whole matrix, then
// rescans until no neighbours differ.  Slow, but it is the definition the
// labels must match exactly (not only as a partition).
std::vector<int32_t> literalRasterLabels(const QxImage *img)
{
    const int w = img->width, h = img->height;
    std::vector<int32_t> m(static_cast<size_t>(w) * h);
    // Row-major access into the flat vector m.
    auto at = [&](int x, int y) -> int32_t & { return m[static_cast<size_t>(y) * w + x]; };
    // A pair is kept only the first time it is seen, and insertion order is preserved, because
    // merge applies the pairs in sequence.
    auto record = [](std::vector<std::pair<int32_t, int32_t>> &t, int32_t a, int32_t b) {
        if (std::find(t.begin(), t.end(), std::pair{a, b}) == t.end())
            t.push_back({a, b});
    };
    // Each pair rewrites every from to to before the next pair runs, so chains follow on: (1,2)
    // then (2,3) leaves 3.
    auto merge = [&](const std::vector<std::pair<int32_t, int32_t>> &t) {
        for (auto [from, to] : t)
            for (int32_t &v : m)
                if (v == from)
                    v = to;
    };
    std::vector<std::pair<int32_t, int32_t>> table;
    int32_t next = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!rowOf(img, y)[x])
                continue;
            // l is the left neighbour's label and u the upper one's; 0 stands for background or a
            // neighbour off the image.
            const int32_t l = x > 0 ? at(x - 1, y) : 0, u = y > 0 ? at(x, y - 1) : 0;
            // The upper label wins, then the left one; only when both are 0 is a new label opened.
            at(x, y) = u ? u : (l ? l : ++next);
            // The pair records that the left label must become the upper one.
            if (l && u && l != u)
                record(table, l, u);
        }
    merge(table);
    // One merge can leave neighbours differing. With pairs (1,2) and (3,1), the 1s become 2, then
    // the 3s become 1, which now sits next to 2. So the scan repeats until it is stable.
    for (;;) {
        std::vector<std::pair<int32_t, int32_t>> again;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int32_t c = at(x, y);
                if (!c)
                    continue;
                // The same direction as in the first pass: the left label is rewritten to the
                // current one, and the current label to the upper one.
                if (x > 0 && at(x - 1, y) && at(x - 1, y) != c)
                    record(again, at(x - 1, y), c);
                if (y > 0 && at(x, y - 1) && at(x, y - 1) != c)
                    record(again, c, at(x, y - 1));
            }
        if (again.empty())
            return m;
        merge(again);
    }
}

TEST(LabelRaster, MatchesTheStepByStepDefinition)
{
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        // Odd seeds draw values up to 2 and even seeds up to 3, giving two densities of
        // foreground.
        Image img = randomImage(QIT_BIN, 37, 29, seed % 2 ? 2 : 3, seed);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                rowOf(img.get(), y)[x] = rowOf(img.get(), y)[x] != 0;
        const std::vector<int32_t> expect = literalRasterLabels(img.get());
        int32_t maxLabel = 0;
        Matrix m(qxConvertBinToLabel(img.get(), &maxLabel));
        ASSERT_TRUE(m);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(labelAt(m.get(), x, y), expect[static_cast<size_t>(y) * 37 + x])
                    << "seed " << seed << " at " << x << "," << y;
        EXPECT_EQ(maxLabel, *std::max_element(expect.begin(), expect.end()));
    }
}

TEST(LabelRaster, RefusesSmallEmptyAndOtherTypes)
{
    // A width of 2 is refused, and so is an all-zero image, unlike the E2 fill. maxLabel is set to
    // 0 on each refusal.
    Image narrow = filledImage(QIT_BIN, 2, 100, 1);
    Image empty = filledImage(QIT_BIN, 3, 3, 0);
    Image gray = filledImage(QIT_GRAY, 3, 3, 1);
    for (const QxImage *bad :
         {static_cast<QxImage *>(nullptr), narrow.get(), empty.get(), gray.get()}) {
        int32_t maxLabel = -1;
        EXPECT_EQ(qxConvertBinToLabel(bad, &maxLabel), nullptr);
        EXPECT_EQ(maxLabel, 0);
    }
    // A 3 x 3 image with every pixel set is accepted and gives the single label 1.
    Image small = filledImage(QIT_BIN, 3, 3, 1);
    int32_t maxLabel = 0;
    Matrix m(qxConvertBinToLabel(small.get(), &maxLabel));
    ASSERT_TRUE(m);
    EXPECT_EQ(maxLabel, 1);
}

TEST(LabelPick, TakesOneComponentAndClearsIt)
{
    Image img = twoSquares();
    Matrix m(qxConvertBinToLabelE2(img.get(), 0, nullptr));
    ASSERT_TRUE(m);
    __qx_point_ out[16];
    // In the fill-labelled matrix the left square carries label 2. Picking from (1,3) with key 2
    // writes the start first and then its 8 neighbours, 9 in all, and clears each one to 0.
    int32_t n = qxPickLabels(m.get(), 1, 3, 2, out, 16);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(out[0].x, 1);
    EXPECT_EQ(out[0].y, 3);
    std::set<std::pair<int, int>> picked;
    for (int i = 0; i < n; ++i)
        picked.insert({out[i].x, out[i].y});
    EXPECT_EQ(picked.size(), 9u);
    for (int y = 2; y <= 4; ++y)
        for (int x = 0; x <= 2; ++x) {
            EXPECT_TRUE(picked.count({x, y}));
            EXPECT_EQ(labelAt(m.get(), x, y), 0);
        }
    EXPECT_EQ(labelAt(m.get(), 5, 1), 1); // the other component stays

    // A start whose value is not the key is still written and cleared.
    n = qxPickLabels(m.get(), 7, 5, 1, out, 16);
    EXPECT_EQ(n, 1);
    // Key 0: only the start, even among zeros.
    EXPECT_EQ(qxPickLabels(m.get(), 3, 3, 0, out, 16), 1);
    // Outside the matrix, or not a label matrix: nothing.
    EXPECT_EQ(qxPickLabels(m.get(), 8, 0, 1, out, 16), 0);
    EXPECT_EQ(qxPickLabels(m.get(), 0, -1, 1, out, 16), 0);
    // An 8-bit matrix is not a 32-bit label matrix, so it is refused.
    Matrix bytes(qxCreateMatrix(QX_8UC1, 4, 4));
    EXPECT_EQ(qxPickLabels(bytes.get(), 0, 0, 1, out, 16), 0);
}

// A component larger than out stops a diagnostic build; any build stops the
// fill at size positions rather than write past out.
TEST(LabelPickDeathTest, ComponentLargerThanOutIsABrokenPrecondition)
{
    // The left square has 9 pixels but only 4 slots are offered. out[4] holds a sentinel, so a
    // write beyond the limit would show.
    Image img = twoSquares();
    Matrix m(qxConvertBinToLabelE2(img.get(), 0, nullptr));
    __qx_point_ out[5] = {};
    out[4] = {-7, -7};
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxPickLabels(m.get(), 0, 2, 2, out, 4), "precondition");
    EXPECT_DEATH(qxPickLabels(nullptr, 0, 0, 1, out, 4), "precondition");
#else
    EXPECT_EQ(qxPickLabels(m.get(), 0, 2, 2, out, 4), 4);
    EXPECT_EQ(out[4].x, -7);
    EXPECT_EQ(qxPickLabels(nullptr, 0, 0, 1, out, 4), 0);
#endif
}

#include "bin_image.h"
#include "trace_helpers.h"

#include <gtest/gtest.h>

using Pts = std::vector<__qx_point_>;

static ::testing::AssertionResult samePoints(const Pts &got, const Pts &want)
{
    if (got.size() == want.size()) {
        bool same = true;
        for (size_t i = 0; i < got.size(); ++i)
            same = same && got[i] == want[i];
        if (same)
            return ::testing::AssertionSuccess();
    }
    auto text = [](const Pts &p) {
        std::string s;
        for (auto q : p)
            s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
        return s;
    };
    return ::testing::AssertionFailure() << "got " << text(got) << " want " << text(want);
}

TEST(KernxTrace, SquareIsWalkedCounterclockwiseFromItsFirstPixel)
{
    BinImage img = binFromText({".....", ".###.", ".###.", ".###.", "....."});
    TraceResult r = traceImage(img.get(), 1, 1, 7);
    ASSERT_EQ(r.answer, 1);
    ASSERT_EQ(r.chains.size(), 1u);
    EXPECT_FALSE(r.chains[0].hole);
    EXPECT_TRUE(samePoints(r.chains[0].pts,
                           {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}}));
    // param bit 1 clear: the same chain the other way round, same start
    TraceResult cw = traceImage(img.get(), 1, 1, 6);
    EXPECT_TRUE(samePoints(cw.chains[0].pts,
                           {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}));
    // compressed: the corners
    TraceResult runs = traceImage(img.get(), 1, 2, 7);
    EXPECT_TRUE(samePoints(runs.chains[0].pts, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}));
    // crack outline: 12 unit edges round 9 pixels
    TraceResult crack = traceImage(img.get(), 1, 4, 7);
    ASSERT_EQ(crack.chains[0].pts.size(), 12u);
    EXPECT_EQ(twiceArea(crack.chains[0].pts), 18);
}

TEST(KernxTrace, RingGivesOuterAndHoleBorders)
{
    BinImage img = binFromText({
        "......",
        ".####.",
        ".#..#.",
        ".#..#.",
        ".####.",
        "......",
    });
    TraceResult outer = traceImage(img.get(), 0, 1, 7);
    ASSERT_EQ(outer.answer, 1);
    EXPECT_EQ(outer.chains[0].pts.size(), 12u);

    TraceResult all = traceImage(img.get(), 1, 1, 7);
    ASSERT_EQ(all.answer, 2);
    EXPECT_FALSE(all.chains[0].hole);
    EXPECT_TRUE(all.chains[1].hole);
    // The hole border starts at the ring pixel left of the hole and runs
    // clockwise on the screen: up and over the top first.
    EXPECT_TRUE(samePoints(all.chains[1].pts,
                           {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 4}, {1, 3}}));
    // With 4-connected objects the hole border may not cut the corners.
    TraceResult four = traceImage(img.get(), 1, 0, 7);
    ASSERT_EQ(four.answer, 2);
    EXPECT_EQ(four.chains[1].pts.size(), 12u);
    // Crack outlines: 16 outer pixels minus a 4-pixel hole.
    TraceResult crack = traceImage(img.get(), 1, 4, 7);
    ASSERT_EQ(crack.answer, 2);
    EXPECT_EQ(twiceArea(crack.chains[0].pts), 2 * 16);
    EXPECT_EQ(twiceArea(crack.chains[1].pts), -2 * 4);
}

// Objects taller than the rows the scan has prepared: a ring round a long
// hole with a line standing in it, each walked down hundreds of rows from
// its first pixel.
TEST(KernxTrace, TallObjectsReachFarBelowTheScan)
{
    BinImage img = blankImage(QIT_BIN, 9, 300);
    for (int y = 1; y <= 298; ++y)
        for (int x = 1; x <= 7; ++x)
            img->data.ptr[y * img->pitch + x] = y == 1 || y == 298 || x == 1 || x == 7;
    for (int y = 3; y <= 296; ++y)
        img->data.ptr[y * img->pitch + 4] = 1;
    TraceResult all = traceImage(img.get(), 1, 1, 7);
    ASSERT_EQ(all.answer, 3);
    EXPECT_FALSE(all.chains[0].hole);
    EXPECT_TRUE(all.chains[1].hole);
    EXPECT_FALSE(all.chains[2].hole);
    EXPECT_EQ(all.chains[0].pts.size(), 2u * (7 + 298) - 4);
    EXPECT_EQ(all.chains[1].pts.size(), 2u * (5 + 296));
    EXPECT_EQ(all.chains[2].pts.size(), 2u * 294 - 2);
    TraceResult crack = traceImage(img.get(), 1, 4, 7);
    ASSERT_EQ(crack.answer, 3);
    long long twice = 0;
    for (const Chain &c : crack.chains)
        twice += twiceArea(c.pts);
    EXPECT_EQ(twice, 2 * (2 * (7 + 298) - 4 + 294));
}

TEST(KernxTrace, DiagonalTouchesFollowTheConnectivity)
{
    BinImage img = binFromText({
        ".....",
        ".#...",
        "..#..",
        "...#.",
        ".....",
    });
    TraceResult eight = traceImage(img.get(), 1, 1, 7);
    ASSERT_EQ(eight.answer, 1);
    // A one-pixel-wide diagonal: walked down and back, the middle twice.
    EXPECT_TRUE(samePoints(eight.chains[0].pts, {{1, 1}, {2, 2}, {3, 3}, {2, 2}}));
    TraceResult four = traceImage(img.get(), 1, 0, 7);
    EXPECT_EQ(four.answer, 3);
    TraceResult crack = traceImage(img.get(), 1, 4, 7);
    ASSERT_EQ(crack.answer, 1);
    EXPECT_EQ(crack.chains[0].pts.size(), 12u); // passes each shared corner twice
    EXPECT_EQ(twiceArea(crack.chains[0].pts), 2 * 3);

    // Four pixels round a clear centre: an 8-connected ring whose hole is
    // the centre pixel, but four separate 4-connected objects.
    BinImage diamond = binFromText({".....", "..#..", ".#.#.", "..#..", "....."});
    TraceResult d8 = traceImage(diamond.get(), 1, 1, 7);
    ASSERT_EQ(d8.answer, 2);
    EXPECT_TRUE(d8.chains[1].hole);
    EXPECT_EQ(traceImage(diamond.get(), 1, 0, 7).answer, 4);
}

TEST(KernxTrace, ObjectsOnTheImageFrame)
{
    BinImage full = blankImage(QIT_BIN, 4, 3, 1);
    TraceResult r = traceImage(full.get(), 1, 2, 7);
    ASSERT_EQ(r.answer, 1);
    EXPECT_TRUE(samePoints(r.chains[0].pts, {{0, 0}, {0, 2}, {3, 2}, {3, 0}}));
    // frame objects left out (bit 4 clear), with their holes; an object
    // inside the hole of a frame object stays
    BinImage img = binFromText({
        "#######",
        "#.....#",
        "#.##..#",
        "#.....#",
        "#######",
    });
    TraceResult kept = traceImage(img.get(), 1, 1, 7);
    EXPECT_EQ(kept.answer, 3);
    TraceResult dropped = traceImage(img.get(), 1, 1, 3);
    ASSERT_EQ(dropped.answer, 1);
    EXPECT_TRUE(samePoints(dropped.chains[0].pts, {{2, 2}, {3, 2}}));
}

TEST(KernxTrace, SinglePixelsAndSmallestImages)
{
    BinImage img = binFromText({"...", ".#.", "..."});
    TraceResult r = traceImage(img.get(), 0, 1, 7);
    ASSERT_EQ(r.answer, 1);
    EXPECT_TRUE(samePoints(r.chains[0].pts, {{1, 1}}));
    EXPECT_EQ(traceImage(img.get(), 0, 1, 5).answer, 0); // single pixels left out
    TraceResult crack = traceImage(img.get(), 0, 5, 7);
    EXPECT_TRUE(samePoints(crack.chains[0].pts, {{2, 2}, {2, 1}, {1, 1}, {1, 2}}));
    BinImage empty = blankImage(QIT_BIN, 3, 3);
    EXPECT_EQ(traceImage(empty.get(), 1, 1, 7).answer, 0);
}

TEST(KernxTrace, RefusalsLeaveTheSequenceAlone)
{
    BinImage ok = blankImage(QIT_BIN, 3, 3, 1);
    BinImage narrow = blankImage(QIT_BIN, 2, 100, 1);
    BinImage gray = blankImage(QIT_GRAY, 5, 5, 1);
    QxSequence *seq = qxCreateSequence(nullptr);
    qsqAddLast_(seq, reinterpret_cast<void *>(42));
    EXPECT_EQ(iqxGetContourChain(narrow.get(), 0, 1, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(gray.get(), 0, 1, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(nullptr, 0, 1, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(ok.get(), 2, 1, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(ok.get(), 0, 6, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(ok.get(), 0, -1, 7, seq), -1);
    EXPECT_EQ(iqxGetContourChain(ok.get(), 0, 1, 7, nullptr), -1);
    // A record whose rows do not fit its recorded block, or that records
    // no block at all, is not traced.
    BinImage shortBlock = blankImage(QIT_BIN, 5, 5, 1);
    const int64_t fullSize = shortBlock->size;
    for (int64_t size : {int64_t{0}, int64_t{-1}, int64_t{shortBlock->pitch} * 4 + 4}) {
        shortBlock->size = size;
        EXPECT_EQ(iqxGetContourChain(shortBlock.get(), 0, 1, 7, seq), -1) << size;
    }
    shortBlock->size = fullSize;
    EXPECT_EQ(qsqGetCount(seq), 1);
    // A sequence that already holds items gets the chains behind them.
    EXPECT_EQ(iqxGetContourChain(ok.get(), 0, 1, 7, seq), 1);
    ASSERT_EQ(qsqGetCount(seq), 2);
    EXPECT_EQ(qsqGetItemValue_(seq, 0), reinterpret_cast<void *>(42));
    auto *d = static_cast<QxGccDescriptor *>(qsqGetItemValue_(seq, 1));
    EXPECT_EQ(d->count, 8);
    EXPECT_EQ(d->mode, 1);
    iqxReleaseGccDescriptor(d);
    iqxReleaseGccDescriptor(nullptr);
    qxDestroySequence(seq);
}

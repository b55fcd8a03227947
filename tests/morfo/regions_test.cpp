// Region clean-up: holes, small objects, the largest objects, thinning.
#include "morfo_helpers.h"

#include <functional>
#include <thread>

#if defined(QX_TEST_XIMGPROC)
#include <opencv2/ximgproc.hpp>
#endif

namespace {

// Draws the outline of an inclusive box.
void outline(Pixels &p, int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; ++x)
        p.at(x, y0) = p.at(x, y1) = 1;
    for (int y = y0; y <= y1; ++y)
        p.at(x0, y) = p.at(x1, y) = 1;
}

int setCount(const Pixels &p)
{
    int n = 0;
    for (uint8_t v : p.v)
        n += v != 0;
    return n;
}

} // namespace

TEST(MorfoRegions, FillHolesFillsOnlyWhatTheBorderDoesNotReach)
{
    // 14 x 9: a box outline with a hole of 3 x 2 (left), a diamond whose
    // outline closes only diagonally (right), and a U open to the top
    // border (middle), whose inside reaches the border.
    Pixels p = blank(14, 9);
    outline(p, 0, 2, 4, 5); // touches the left border: still a hole inside
    const int diamond[][2] = {{10, 2}, {9, 3}, {11, 3}, {8, 4}, {12, 4}, {9, 5}, {11, 5}, {10, 6}};
    for (const auto &d : diamond)
        p.at(d[0], d[1]) = 1;
    for (int y = 0; y <= 3; ++y)
        p.at(5, y) = p.at(7, y) = 1;
    p.at(6, 3) = 1;
    const Image src = imageOf(p, QIT_BIN, Layout::Unpadded);
    Image eight(qmfFillHoles(src.get(), nullptr, 8));
    Image four(qmfFillHoles(src.get(), nullptr, 4));
    ASSERT_TRUE(eight && four);
    Pixels want8 = p;
    for (int y = 3; y <= 4; ++y)
        for (int x = 1; x <= 3; ++x)
            want8.at(x, y) = 1;
    Pixels want4 = want8;
    // Inside the diamond: 5 pixels, a hole only for 8-connected outlines.
    const int inside[][2] = {{10, 3}, {9, 4}, {10, 4}, {11, 4}, {10, 5}};
    for (const auto &d : inside)
        want8.at(d[0], d[1]) = 1;
    EXPECT_EQ(pixelsOf(eight.get()), want8);
    EXPECT_EQ(pixelsOf(four.get()), want4);
}

TEST(MorfoRegions, RemoveSmallAndKeepLargestCountObjectsByConnectivity)
{
    // Objects: a 4 x 3 block (12), a diagonal pair (1 + 1, or 2 joined
    // 8-wise), a 2 x 2 block (4), and an L of 5 whose last pixel is 255.
    Pixels p = blank(12, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.at(x, y) = 1;
    p.at(6, 1) = p.at(7, 2) = 1;
    p.at(10, 0) = p.at(11, 0) = p.at(10, 1) = p.at(11, 1) = 1;
    for (int y = 4; y < 8; ++y)
        p.at(1, y) = 1;
    p.at(2, 7) = 255;
    const Image src = imageOf(p, QIT_BIN);
    struct Case {
        int64_t minArea;
        int connectivity;
        int left; // set pixels after
    } cases[] = {{0, 8, 23}, {2, 8, 23}, {2, 4, 21}, {5, 4, 17}, {6, 8, 12}, {13, 8, 0}};
    for (const Case &c : cases) {
        Image out(qmfRemoveSmall(src.get(), nullptr, c.minArea, c.connectivity));
        ASSERT_TRUE(out);
        const Pixels got = pixelsOf(out.get());
        EXPECT_EQ(setCount(got), c.left) << c.minArea << " " << c.connectivity;
        for (uint8_t v : got.v)
            ASSERT_LE(v, 1);
    }
    struct Keep {
        int count, connectivity, left;
    } keeps[] = {{0, 8, 0}, {1, 8, 12}, {2, 4, 17}, {3, 4, 21}, {3, 8, 21}, {4, 8, 23}, {9, 4, 23}};
    for (const Keep &k : keeps) {
        Image out(qmfKeepLargest(src.get(), nullptr, k.count, k.connectivity));
        ASSERT_TRUE(out);
        EXPECT_EQ(setCount(pixelsOf(out.get())), k.left) << k.count << " " << k.connectivity;
    }
    // Equal areas: the first in raster order is kept (the diagonal pair
    // 4-wise: (6, 1) before (7, 2)).
    Image one(qmfKeepLargest(src.get(), nullptr, 4, 4));
    EXPECT_EQ(rowOf(one.get(), 1)[6], 1);
    EXPECT_EQ(rowOf(one.get(), 2)[7], 0);

    const Image gray = imageOf(p, QIT_GRAY);
    struct Bad {
        std::function<QxImage *()> run;
        int code;
    } bad[] = {{[&] { return qmfRemoveSmall(src.get(), nullptr, -1, 8); }, QX_ERR_BAD_ARGUMENT},
               {[&] { return qmfRemoveSmall(src.get(), nullptr, 3, 6); }, QX_ERR_BAD_ARGUMENT},
               {[&] { return qmfKeepLargest(src.get(), nullptr, -2, 8); }, QX_ERR_BAD_ARGUMENT},
               {[&] { return qmfFillHoles(src.get(), nullptr, 0); }, QX_ERR_BAD_ARGUMENT},
               {[&] { return qmfFillHoles(gray.get(), nullptr, 8); }, QX_ERR_BAD_TYPE},
               {[&] { return qmfThin(gray.get(), nullptr); }, QX_ERR_BAD_TYPE},
               {[] { return qmfThin(nullptr, nullptr); }, QX_ERR_BAD_ARGUMENT}};
    for (const Bad &b : bad) {
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_EQ(b.run(), nullptr);
        EXPECT_EQ(qxGetLastError(), b.code);
    }
}

TEST(MorfoRegions, ThinningLeavesAOnePixelSkeleton)
{
    // A 9 x 5 bar thins to a run along its middle row (Zhang-Suen also
    // shortens it); a plus sign one pixel wide and a picture of two rows
    // are already thin.
    Pixels bar = blank(15, 9);
    for (int y = 2; y <= 6; ++y)
        for (int x = 3; x <= 11; ++x)
            bar.at(x, y) = 1;
    Image thin(qmfThin(imageOf(bar, QIT_BIN).get(), nullptr));
    ASSERT_TRUE(thin);
    const Pixels got = pixelsOf(thin.get());
    int first = -1, last = -1;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 15; ++x)
            if (got.at(x, y)) {
                ASSERT_EQ(y, 4) << x;
                first = first < 0 ? x : first;
                last = x;
            }
    EXPECT_GE(last - first + 1, 3);
    EXPECT_EQ(setCount(got), last - first + 1); // one unbroken run
    Pixels plus = blank(7, 7);
    for (int i = 1; i < 6; ++i)
        plus.at(3, i) = plus.at(i, 3) = 1;
    Image same(qmfThin(imageOf(plus, QIT_BIN).get(), nullptr));
    EXPECT_EQ(pixelsOf(same.get()), plus);
    Pixels narrow = blank(5, 2);
    std::fill(narrow.v.begin(), narrow.v.end(), 1);
    Image kept(qmfThin(imageOf(narrow, QIT_BIN).get(), nullptr));
    EXPECT_EQ(pixelsOf(kept.get()), narrow);
}

TEST(MorfoRegions, ThinningEqualsOpenCVContrib)
{
#if !defined(QX_TEST_XIMGPROC)
    GTEST_SKIP() << "OpenCV's ximgproc (contrib) is not installed: no reference to compare with";
#else
    std::vector<uint8_t> block;
    for (unsigned seed : {1u, 2u, 3u}) {
        Pixels p = binaryScene(71 + seed * 10, 53, seed);
        const Image src = imageOf(p, QIT_BIN, seed == 2 ? Layout::View : Layout::Unpadded, &block);
        Image got(qmfThin(src.get(), nullptr));
        ASSERT_TRUE(got);
        cv::Mat want, m = matOf(p) * 255;
        cv::ximgproc::thinning(m, want, cv::ximgproc::THINNING_ZHANGSUEN);
        EXPECT_EQ(differences(pixelsOf(got.get()), pixelsOf(want / 255)), 0) << seed;
    }
#endif
}

TEST(MorfoRegions, CallsFromSeveralThreadsAgree)
{
    // The library keeps no state between calls: four threads thinning,
    // closing and splitting at once get what one thread gets.
    const Pixels p = binaryScene(90, 70, 8);
    const Image src = imageOf(p, QIT_BIN);
    Element e(qmfCreateElement(QMF_ELLIPSE, 7, 5));
    auto work = [&] {
        Image thin(qmfThin(src.get(), nullptr));
        Image closed(qmfMorphology(src.get(), nullptr, e.get(), QMF_CLOSE));
        Image split(qmfSplitTouching(src.get(), nullptr, 4));
        return std::vector<Pixels>{pixelsOf(thin.get()), pixelsOf(closed.get()),
                                   pixelsOf(split.get())};
    };
    const std::vector<Pixels> want = work();
    std::vector<std::vector<Pixels>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                got[t] = work();
        });
    for (std::thread &t : threads)
        t.join();
    for (const auto &g : got)
        EXPECT_EQ(g, want);
}

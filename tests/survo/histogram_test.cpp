// Histograms and projections, and the block loops under every sum, count
// and histogram checked against plain reference loops.
#include "stats_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Reference {
    std::vector<int64_t> hist = std::vector<int64_t>(256, 0);
    std::vector<int64_t> columns, rows;
    int64_t sum = 0;
    int64_t nonZero = 0;
};

// Plain loops over a one-byte image and an optional mask of the same size.
Reference referenceOf(const QxImage *img, const QxImage *mask)
{
    Reference r;
    r.columns.assign(img->width, 0);
    r.rows.assign(img->height, 0);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            if (mask && !rowOf(mask, y)[x])
                continue;
            const int v = rowOf(img, y)[x];
            ++r.hist[v];
            r.columns[x] += v;
            r.rows[y] += v;
            r.sum += v;
            r.nonZero += v != 0;
        }
    return r;
}

// Random bytes with long flat stretches, so that both the per-byte and the
// whole-run paths of the histogram are taken.
Image patchyImage(QxImage *img, uint32_t seed)
{
    std::mt19937 rng(seed);
    int value = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            if (rng() % 40 == 0)
                value = static_cast<int>(rng() % 256);
            rowOf(img, y)[x] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 256 : value);
        }
    return Image(img);
}

} // namespace

// Widths around the 64-byte blocks and the 255- and 257-block groups, padded
// and unpadded rows, with and without a mask.
TEST(StatsLoops, AgreeWithPlainLoops)
{
    struct Size {
        int width, height;
    } sizes[] = {{1, 1},   {3, 5},     {63, 3},    {64, 2},  {65, 4},
                 {129, 7}, {16327, 2}, {16455, 1}, {50, 600}};
    uint32_t seed = 7;
    for (const Size &s : sizes) {
        for (int unpadded = 0; unpadded < 2; ++unpadded) {
            QxImage *raw = unpadded ? qxCreateImageE1(QIT_GRAY, s.width, s.height, 0)
                                    : qxCreateImage(QIT_GRAY, s.width, s.height);
            ASSERT_NE(raw, nullptr);
            Image img = patchyImage(raw, ++seed);
            Image mask = randomImage(QIT_GRAY, s.width, s.height, 3, ++seed);
            for (const QxImage *m : {static_cast<const QxImage *>(nullptr),
                                     static_cast<const QxImage *>(mask.get())}) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " unpadded "
                                                << unpadded << " masked " << (m != nullptr));
                const Reference ref = referenceOf(img.get(), m);
                const QxMatrix *mm = reinterpret_cast<const QxMatrix *>(m);

                std::vector<int32_t> hist(256, -1);
                ASSERT_EQ(qxHistogram(img.get(), mm, hist.data(), 256), 256);
                for (int v = 0; v < 256; ++v)
                    ASSERT_EQ(hist[v], ref.hist[v]) << "value " << v;
                EXPECT_EQ(qxSummaryF64(img.get(), mm), static_cast<double>(ref.sum));
                EXPECT_EQ(qxCountPixels(img.get(), mm), ref.nonZero);

                std::vector<int32_t> cols(s.width, -1), rows(s.height, -1);
                ASSERT_EQ(qxProject(img.get(), mm, 1, cols.data(), s.width), s.width);
                ASSERT_EQ(qxProject(img.get(), mm, 2, rows.data(), s.height), s.height);
                for (int x = 0; x < s.width; ++x)
                    ASSERT_EQ(cols[x], ref.columns[x]) << "column " << x;
                for (int y = 0; y < s.height; ++y)
                    ASSERT_EQ(rows[y], ref.rows[y]) << "row " << y;
                std::vector<int32_t> both(s.width + s.height, -1);
                ASSERT_EQ(qxProject(img.get(), mm, 0, both.data(), s.width + s.height),
                          s.width + s.height);
                EXPECT_EQ(std::vector<int32_t>(both.begin(), both.begin() + s.width), cols);
                EXPECT_EQ(std::vector<int32_t>(both.begin() + s.width, both.end()), rows);
            }
        }
    }
}

// Flat stretches are counted 32 bytes at a time: one odd byte at every
// position of the first windows (and none) must still be counted exactly,
// whole-run and row by row.
TEST(StatsLoops, HistogramOfFlatRowsWithOneOddByte)
{
    for (int odd = -1; odd < 160; ++odd) {
        for (int height : {1, 3}) {
            Image img = filledImage(QIT_GRAY, 203, height, 7);
            if (odd >= 0)
                rowOf(img.get(), height - 1)[odd] = 200;
            std::vector<int32_t> hist(256, -1);
            ASSERT_EQ(qxHistogram(img.get(), nullptr, hist.data(), 256), 256);
            const int32_t oddCount = odd >= 0 ? 1 : 0;
            EXPECT_EQ(hist[7], 203 * height - oddCount) << odd;
            EXPECT_EQ(hist[200], oddCount) << odd;
            EXPECT_EQ(std::count(hist.begin(), hist.end(), 0), odd >= 0 ? 254 : 255) << odd;
        }
    }
}

// Large regions are counted two neighbours at a time with 8-bit pair
// counters.  Two values taking turns make one pair repeat far beyond 255
// (its counter wraps hundreds of times, never in a flat 32-byte window);
// noise fills the whole pair table.  Odd widths leave a byte without a
// partner at the end of each padded row and of the one-run walk.
TEST(StatsLoops, LargeHistogramsCountedByPairs)
{
    struct Case {
        const char *name;
        int width, height;
        bool unpadded;
        int pattern; // 0 two values taking turns, with a rare third; 1 noise
    } cases[] = {
        {"turns padded", 641, 411, false, 0},
        {"turns one run", 641, 411, true, 0},
        {"noise padded", 1023, 300, false, 1},
        {"noise one run", 1024, 257, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QxImage *raw = c.unpadded ? qxCreateImageE1(QIT_GRAY, c.width, c.height, 0)
                                  : qxCreateImage(QIT_GRAY, c.width, c.height);
        ASSERT_NE(raw, nullptr);
        Image img(raw);
        std::mt19937 rng(static_cast<uint32_t>(c.width * 7 + c.pattern));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t v = static_cast<uint8_t>(rng());
                if (c.pattern == 0)
                    v = rng() % 997 == 0 ? 250 : (x % 2 ? 3 : 200);
                rowOf(img.get(), y)[x] = v;
            }
        const Reference ref = referenceOf(img.get(), nullptr);
        std::vector<int32_t> hist(256, -1);
        ASSERT_EQ(qxHistogram(img.get(), nullptr, hist.data(), 256), 256);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(hist[v], ref.hist[v]) << "value " << v;
        if (c.pattern == 0) {
            EXPECT_GT(ref.hist[3], 256 * 256);
        }
    }
}

// 600 rows of 255 overflow a 16-bit column lane unless it is folded in time.
TEST(StatsLoops, ColumnSumsOfTallBrightImages)
{
    Image img = filledImage(QIT_GRAY, 70, 600, 255);
    std::vector<int32_t> cols(70);
    ASSERT_EQ(qxProject(img.get(), nullptr, 1, cols.data(), 70), 70);
    for (int x = 0; x < 70; ++x)
        ASSERT_EQ(cols[x], 600 * 255);
    Image bin = filledImage(QIT_BIN, 70, 600, 1);
    ASSERT_EQ(qxProject(bin.get(), nullptr, 1, cols.data(), 70), 70);
    EXPECT_EQ(cols[69], 600);
}

TEST(Histogram, ChannelsInMemoryOrderAndCapacity)
{
    // Two RGB pixels, blue first: (b 1, g 2, r 3) and (b 1, g 5, r 3).
    Image rgb = makeImage(QIT_RGB, 2, 1, {1, 2, 3, 1, 5, 3});
    std::vector<int32_t> hist(768, -1);
    ASSERT_EQ(qxHistogram(rgb.get(), nullptr, hist.data(), 768), 768);
    EXPECT_EQ(hist[1], 2);
    EXPECT_EQ(hist[256 + 2], 1);
    EXPECT_EQ(hist[256 + 5], 1);
    EXPECT_EQ(hist[512 + 3], 2);
    int64_t total = 0;
    for (int32_t h : hist)
        total += h;
    EXPECT_EQ(total, 6);

    std::vector<int32_t> small(767, -1);
    EXPECT_EQ(qxHistogram(rgb.get(), nullptr, small.data(), 767), 0);
    EXPECT_EQ(small[0], -1);
    EXPECT_EQ(qxHistogram(nullptr, nullptr, small.data(), 767), 0);

    // The mask's overlap: a 1 x 1 mask takes only pixel (0, 0).
    Image one = filledImage(QIT_GRAY, 1, 1, 1);
    ASSERT_EQ(qxHistogram(rgb.get(), asMask(one), hist.data(), 768), 768);
    EXPECT_EQ(hist[1], 1);
    EXPECT_EQ(hist[256 + 5], 0);
}

TEST(Project, BinaryShortcutWithoutMask)
{
    Image bin = makeImage(QIT_BIN, 4, 2, {1, 0, 1, 1, 1, 1, 0, 1});
    int32_t v[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(qxProject(bin.get(), nullptr, 1, v, 2), 2);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], -1);
    EXPECT_EQ(qxProject(bin.get(), nullptr, 2, v, 6), 2);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(qxProject(bin.get(), nullptr, 0, v, 6), 0);

    // With a mask the general path needs channels * width.
    Image all = filledImage(QIT_GRAY, 4, 2, 1);
    EXPECT_EQ(qxProject(bin.get(), asMask(all), 1, v, 2), 0);
    EXPECT_EQ(v[0], 0); // cleared before the capacity check
    EXPECT_EQ(qxProject(bin.get(), asMask(all), 1, v, 4), 4);
    EXPECT_EQ(v[3], 2);
}

TEST(Project, BothDirectionsAndChannels)
{
    Image gray = makeImage(QIT_GRAY, 3, 2, {1, 2, 3, 4, 5, 6});
    int32_t v[8];
    ASSERT_EQ(qxProject(gray.get(), nullptr, 0, v, 5), 5);
    const int32_t both[5] = {5, 7, 9, 6, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], both[i]) << i;
    EXPECT_EQ(qxProject(gray.get(), nullptr, 0, v, 4), 0);

    // RGB: channel c of column x at c * width + x.
    Image rgb = makeImage(QIT_RGB, 2, 2, {1, 10, 100, 2, 20, 200, 3, 30, 0, 4, 40, 50});
    int32_t c[6];
    ASSERT_EQ(qxProject(rgb.get(), nullptr, 1, c, 6), 6);
    const int32_t byColumn[6] = {4, 6, 40, 60, 100, 250};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c[i], byColumn[i]) << i;
    ASSERT_EQ(qxProject(rgb.get(), nullptr, 2, c, 6), 6);
    const int32_t byRow[6] = {3, 7, 30, 70, 300, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c[i], byRow[i]) << i;
    EXPECT_EQ(qxProject(rgb.get(), nullptr, 1, c, 5), 0);
    EXPECT_EQ(qxProject(nullptr, nullptr, 1, c, 6), 0);
}

// A mask narrower than a colour image: the column sums of both directions
// at once are packed by the region's width so the row sums follow them.
TEST(Project, NarrowMaskKeepsColumnSumsOfColourImages)
{
    Image rgb = makeImage(QIT_RGB, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    Image mask = filledImage(QIT_GRAY, 2, 2, 1);
    int32_t v[16];
    ASSERT_EQ(qxProject(rgb.get(), asMask(mask), 0, v, 16), 2 * 3 + 2 * 3);
    const int32_t expect[12] = {2, 5, 3, 6, 4, 7,  // columns, stride 2
                                5, 2, 7, 2, 9, 2}; // rows, stride 2 (the image height)
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v[i], expect[i]) << i;
}

TEST(Project, WeightedByPosition)
{
    Image gray = makeImage(QIT_GRAY, 2, 3, {0, 1, 2, 0, 0, 3});
    double v[5];
    ASSERT_EQ(qxProjectE1(gray.get(), nullptr, 0, v, 5), 5);
    EXPECT_EQ(v[0], 2.0 * 2);           // column 0: 2 at row 1
    EXPECT_EQ(v[1], 1.0 * 1 + 3.0 * 3); // column 1: 1 at row 0, 3 at row 2
    EXPECT_EQ(v[2], 1.0 * 2);           // row 0: 1 at column 1
    EXPECT_EQ(v[3], 2.0 * 1);
    EXPECT_EQ(v[4], 3.0 * 2);
    // No binary shortcut: a binary image without mask takes the general path.
    Image bin = makeImage(QIT_BIN, 2, 1, {1, 1});
    ASSERT_EQ(qxProjectE1(bin.get(), nullptr, 3, v, 3), 3);
    EXPECT_EQ(v[2], 3.0);
}

TEST(ProjectDeathTest, NullValuesIsABrokenPrecondition)
{
    Image gray = filledImage(QIT_GRAY, 3, 2, 1);
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxProject(gray.get(), nullptr, 1, nullptr, 3), "precondition");
    EXPECT_DEATH(qxHistogram(gray.get(), nullptr, nullptr, 256), "precondition");
#else
    EXPECT_EQ(qxProject(gray.get(), nullptr, 1, nullptr, 3), 0);
    EXPECT_EQ(qxHistogram(gray.get(), nullptr, nullptr, 256), 0);
#endif
}

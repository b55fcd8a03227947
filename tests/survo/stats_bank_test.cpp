// The statistics written into reading banks.
#include "stats_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 3 x 2 RGB, blue first; the mask (2 x 2) leaves column 2 out.
Image colourImage()
{
    // Row 0 holds pixels (1,10,0), (3,20,0), (9,9,9) and row 1 holds (5,30,0), (7,40,8), (9,9,9).
    // Under the mask, column 2 and its 9s drop out, which makes the channel sums 16, 100 and 8.
    return makeImage(QIT_RGB, 3, 2, {1, 10, 0, 3, 20, 0, 9, 9, 9, 5, 30, 0, 7, 40, 8, 9, 9, 9});
}

Image untypedImage()
{
    Image img = filledImage(QIT_GRAY, 2, 2, 1);
    // Clearing imageType leaves an image that is allocated but has no type, which each function
    // treats in its own way below.
    img->imageType = 0;
    return img;
}

} // namespace

TEST(StatsBank, OneReadingPerChannel)
{
    Image img = colourImage();
    Image mask = filledImage(QIT_GRAY, 2, 2, 1);
    const QxMatrix *m = asMask(mask);

    Bank sum(qxSummaryEx(img.get(), m, nullptr));
    ASSERT_TRUE(sum);
    EXPECT_EQ(decimals(sum.get()), (std::vector<double>{16, 100, 8}));
    EXPECT_EQ(qrdGetType(sum.get(), 0), ELEM_DECIMAL);

    Bank mean(qxAverageEx(img.get(), m, nullptr));
    ASSERT_TRUE(mean);
    EXPECT_EQ(decimals(mean.get()), (std::vector<double>{4, 25, 2}));

    // The deviation divides by the pixel count, not one less. Channel 0 has squared deviations 9,
    // 1, 1 and 9, and 20 / 4 = 5.
    Bank dev(qxVarianceEx(img.get(), m, nullptr));
    ASSERT_TRUE(dev);
    std::vector<double> d = decimals(dev.get());
    ASSERT_EQ(d.size(), 3u);
    EXPECT_DOUBLE_EQ(d[0], std::sqrt(5.0));   // 1, 3, 5, 7 about 4
    EXPECT_DOUBLE_EQ(d[1], std::sqrt(125.0)); // 10 .. 40 about 25
    EXPECT_DOUBLE_EQ(d[2], std::sqrt(12.0));  // 0, 0, 0, 8 about 2

    // Only nonzero values are counted, so channel 2, whose only nonzero value under the mask is 8,
    // counts 1.
    Bank count(qxCountPixelsEx(img.get(), m, nullptr));
    ASSERT_TRUE(count);
    EXPECT_EQ(integers(count.get()), (std::vector<int32_t>{4, 4, 1}));
    EXPECT_EQ(qrdGetType(count.get(), 0), ELEM_INTEGER);

    // 768 bins are 256 per channel, and channel c starts at 256 c. Value 9 in channel 1 appears
    // only in the masked-out column, so its bin holds 0.
    Bank hist(qxHistogramEx(img.get(), m, nullptr));
    ASSERT_TRUE(hist);
    ASSERT_EQ(qrdGetCount(hist.get()), 768);
    int64_t v = -1;
    ASSERT_EQ(qrdGetLarge(hist.get(), &v, 3), 1);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(qrdGetLarge(hist.get(), &v, 512 + 0), 1);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(qrdGetLarge(hist.get(), &v, 256 + 9), 1);
    EXPECT_EQ(v, 0);
}

TEST(StatsBank, GivenBankIsEmptiedAndHandedBack)
{
    Image img = colourImage();
    Bank bank(qxCreateReadingBank());
    for (int i = 0; i < 5; ++i)
        qrdSetInteger(bank.get(), 99, -1);
    // The five old readings are replaced. Without a mask, column 2 adds 9 twice to each channel:
    // 16 + 18 = 34, 100 + 18 = 118, 8 + 18 = 26.
    EXPECT_EQ(qxSummaryEx(img.get(), nullptr, bank.get()), bank.get());
    EXPECT_EQ(decimals(bank.get()), (std::vector<double>{34, 118, 26}));
    EXPECT_EQ(qxHistogramEx(img.get(), nullptr, bank.get()), bank.get());
    EXPECT_EQ(qrdGetCount(bank.get()), 768);
    EXPECT_EQ(qrdGetType(bank.get(), 0), ELEM_LARGE);

    Image nothing = filledImage(QIT_GRAY, 3, 2, 0);
    // A mask with nothing selected still gives one reading per channel, each 0.
    EXPECT_EQ(qxAverageEx(img.get(), asMask(nothing), bank.get()), bank.get());
    EXPECT_EQ(decimals(bank.get()), (std::vector<double>{0, 0, 0}));
}

TEST(StatsBank, UnusableImagesByFunction)
{
    Image untyped = untypedImage();
    Bank bank(qxCreateReadingBank());
    qrdSetInteger(bank.get(), 5, -1);

    // Checked before the bank is touched.
    EXPECT_EQ(qxSummaryEx(nullptr, nullptr, bank.get()), nullptr);
    EXPECT_EQ(qxSummaryEx(untyped.get(), nullptr, bank.get()), bank.get());
    EXPECT_EQ(qxProjectEx(untyped.get(), nullptr, 1, bank.get()), bank.get());
    EXPECT_EQ(qxAverageEx(untyped.get(), nullptr, bank.get()), nullptr);
    EXPECT_EQ(qxVarianceEx(nullptr, nullptr, bank.get()), nullptr);
    EXPECT_EQ(qxVarianceEx(untyped.get(), nullptr, bank.get()), nullptr);
    EXPECT_EQ(qxProjectEx(nullptr, nullptr, 1, bank.get()), nullptr);
    EXPECT_EQ(qrdGetCount(bank.get()), 1);

    // Prepared first.
    EXPECT_EQ(qxCountPixelsEx(untyped.get(), nullptr, bank.get()), bank.get());
    EXPECT_EQ(qrdGetCount(bank.get()), 0);
    qrdSetInteger(bank.get(), 5, -1);
    EXPECT_EQ(qxCountPixelsEx(nullptr, nullptr, bank.get()), nullptr);
    EXPECT_EQ(qrdGetCount(bank.get()), 0);
    // With no bank given, a refused histogram still makes and returns an empty bank.
    Bank made(qxHistogramEx(nullptr, nullptr, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(qrdGetCount(made.get()), 0);
    EXPECT_EQ(qxCountPixelsEx(nullptr, nullptr, nullptr), nullptr);

    // A caller-defined image has more than four channels: no histogram.
    QxImage *ext = qxCreateImageE2(2, 2, 200);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(qxHistogramEx(ext, nullptr, bank.get()), bank.get());
    EXPECT_EQ(qrdGetCount(bank.get()), 0);
    qxDestroyImage(ext);
}

TEST(StatsBank, ProfileReadings)
{
    Image img = makeImage(QIT_GRAY, 2, 2, {0, 0, 0, 255});
    Bank bank(qxProfileEx(img.get(), nullptr, nullptr));
    ASSERT_TRUE(bank);
    // Over values 0, 0, 0 and 255: the first reading is 255, the mean is 255 / 4 = 63.75, and the
    // variance is 65025 / 4 − 63.75² = 16256.25 − 4064.0625 = 12192.1875.
    EXPECT_EQ(decimals(bank.get()), (std::vector<double>{255, 63.75, 12192.1875}));

    // Reset first: the tag of the old reading is gone.
    qrdSetTag(bank.get(), 0, "old");
    Image nothing = filledImage(QIT_GRAY, 2, 2, 0);
    // The bank is reset before the mask is found empty, so it holds one 0 reading with an empty
    // tag, although null is returned.
    EXPECT_EQ(qxProfileEx(img.get(), asMask(nothing), bank.get()), nullptr);
    EXPECT_EQ(decimals(bank.get()), (std::vector<double>{0}));
    EXPECT_STREQ(qrdGetTag(bank.get(), 0), "");

    Image rgb = filledImage(QIT_RGB, 2, 2, 1);
    EXPECT_EQ(qxProfileEx(rgb.get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(qxProfileEx(nullptr, nullptr, nullptr), nullptr);
}

TEST(StatsBank, ProjectionReadings)
{
    // Direction 1 gives the column sums (1 + 4, 2 + 5, 3 + 6), direction 2 the row sums, and
    // direction 0 the columns followed by the rows.
    Image gray = makeImage(QIT_GRAY, 3, 2, {1, 2, 3, 4, 5, 6});
    struct Case {
        int dir;
        std::vector<int32_t> values;
    } cases[] = {
        {1, {5, 7, 9}},
        {2, {6, 15}},
        {0, {5, 7, 9, 6, 15}},
        {5, {}}, // a buffer of width values is too small for both directions
    };
    for (const Case &c : cases) {
        Bank bank(qxProjectEx(gray.get(), nullptr, c.dir, nullptr));
        ASSERT_TRUE(bank) << c.dir;
        EXPECT_EQ(integers(bank.get()), c.values) << "dir " << c.dir;
    }
    Image rgb = colourImage();
    Bank bank(qxProjectEx(rgb.get(), nullptr, 2, nullptr));
    // Readings go channel by channel, with the rows inside each channel: channel 0 gives 1 + 3 + 9
    // = 13 and 5 + 7 + 9 = 21, then channel 1 gives 39 and 79, and channel 2 gives 9 and 17.
    EXPECT_EQ(integers(bank.get()), (std::vector<int32_t>{13, 21, 39, 79, 9, 17}));
}

TEST(StatsBank, CallersLastErrorIsKept)
{
    Image img = colourImage();
    qxeSetLastError(QX_ERR_OUT_OF_RANGE);
    Bank a(qxSummaryEx(img.get(), nullptr, nullptr));
    Bank b(qxHistogramEx(img.get(), nullptr, nullptr));
    // The profile refuses RGB, and even that refusal must leave the caller's error in place.
    Bank c(qxProfileEx(img.get(), nullptr, nullptr)); // refused: RGB
    EXPECT_TRUE(a && b);
    EXPECT_FALSE(c);
    EXPECT_EQ(qxGetLastError(), QX_ERR_OUT_OF_RANGE);
    qxeSetLastError(QX_ERR_NONE);
}

TEST(StatsBankDeathTest, TooManyChannelsIsABrokenPrecondition)
{
    // Four channels exceed what projection accepts: a diagnostic build stops, and any other build
    // returns the bank.
    Image rgba = filledImage(QIT_RGBA, 2, 2, 1);
    Bank bank(qxCreateReadingBank());
#if defined(QX_DIAGNOSTIC)
    EXPECT_DEATH(qxProjectEx(rgba.get(), nullptr, 1, bank.get()), "precondition");
#else
    EXPECT_EQ(qxProjectEx(rgba.get(), nullptr, 1, bank.get()), bank.get());
#endif
    // Four channels are fine for the others.
    Bank sums(qxSummaryEx(rgba.get(), nullptr, nullptr));
    EXPECT_EQ(decimals(sums.get()), (std::vector<double>{4, 4, 4, 4}));
}

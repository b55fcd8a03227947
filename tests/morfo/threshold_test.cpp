// Fixed, Otsu, triangle and adaptive thresholds: the comparisons at their
// boundaries, and the levels and local means against OpenCV.
#include "morfo_helpers.h"

#include <limits>

namespace {

// Gray 0..255 along a row, 256 x 2.
Pixels ramp()
{
    // Row 0 holds x at column x and row 1 holds 255 - x, so each of the 256 levels occurs once per
    // row and the rows run in opposite directions.
    Pixels p = blank(256, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            p.at(x, y) = static_cast<uint8_t>(y == 0 ? x : 255 - x);
    return p;
}

} // namespace

TEST(MorfoThreshold, ComparisonsPutTheLevelOnTheStatedSide)
{
    const Image src = imageOf(ramp(), QIT_GRAY);
    // Fractional levels fall between integers: ABOVE 99.5 sets 100..255 and AT_OR_BELOW 99.5 sets
    // 0..99. BETWEEN with reversed bounds (20, 10), ABOVE -5 and AT_OR_ABOVE 256 check the empty
    // and the full result.
    struct Case {
        int compare;
        double level, level2;
        int first, last; // the values set, inclusive (first > last: none)
    } cases[] = {{QMF_ABOVE, 100, 0, 101, 255},      {QMF_AT_OR_ABOVE, 100, 0, 100, 255},
                 {QMF_BELOW, 100, 0, 0, 99},         {QMF_AT_OR_BELOW, 100, 0, 0, 100},
                 {QMF_ABOVE, 99.5, 0, 100, 255},     {QMF_AT_OR_BELOW, 99.5, 0, 0, 99},
                 {QMF_BETWEEN, 10, 20, 10, 20},      {QMF_BETWEEN, 20, 10, 1, 0},
                 {QMF_ABOVE, -5, 0, 0, 255},         {QMF_AT_OR_ABOVE, 256, 0, 1, 0},
                 {QMF_BETWEEN, -1e9, 1e9, 0, 255},   {QMF_BELOW, 0, 0, 1, 0},
                 {QMF_AT_OR_ABOVE, 255, 0, 255, 255}};
    for (const Case &c : cases) {
        Image out(qmfThreshold(src.get(), nullptr, c.compare, c.level, c.level2));
        ASSERT_TRUE(out) << c.compare << " " << c.level;
        EXPECT_EQ(out->imageType, QIT_BIN);
        for (int x = 0; x < 256; ++x) {
            // When first > last no x passes both tests, so the whole row is expected to be 0.
            const int want = x >= c.first && x <= c.last;
            ASSERT_EQ(rowOf(out.get(), 0)[x], want) << c.compare << " " << c.level << " at " << x;
            // In row 1 the value x sits at column 255 - x, so the same expectation there shows
            // that the result follows the pixel value, not its position.
            ASSERT_EQ(rowOf(out.get(), 1)[255 - x], want);
        }
    }
}

TEST(MorfoThreshold, BadInputFailsWithTheCode)
{
    const Image gray = imageOf(ramp(), QIT_GRAY);
    const Image rgb(qxCreateImage(QIT_RGB, 8, 4));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const QxImage *src;
        int compare;
        double level, level2;
        int code;
    } cases[] = {{nullptr, QMF_ABOVE, 10, 0, QX_ERR_BAD_ARGUMENT},
                 {rgb.get(), QMF_ABOVE, 10, 0, QX_ERR_BAD_TYPE},
                 {gray.get(), 9, 10, 0, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), QMF_ABOVE, nan, 0, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), QMF_BETWEEN, 3, nan, QX_ERR_BAD_ARGUMENT}};
    for (const Case &c : cases) {
        // The last error is cleared before each call so the code checked afterwards can only come
        // from this call.
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_EQ(qmfThreshold(c.src, nullptr, c.compare, c.level, c.level2), nullptr);
        EXPECT_EQ(qxGetLastError(), c.code);
    }
    // qmfThresholdLevel reports failure as -1 together with the last error; 7 is not one of the
    // level methods used elsewhere here.
    EXPECT_EQ(qmfThresholdLevel(rgb.get(), QMF_LEVEL_OTSU), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qmfThresholdLevel(gray.get(), 7), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

TEST(MorfoThreshold, InPlaceAndIntoAViewOfTheRightShape)
{
    const Pixels p = grayScene(53, 29, 3);
    Image img = imageOf(p, QIT_GRAY);
    QxImage *raw = img.get();
    // dst == src: the gray image becomes the binary result.
    ASSERT_EQ(qmfThreshold(raw, raw, QMF_ABOVE, 120, 0), raw);
    EXPECT_EQ(raw->imageType, QIT_BIN);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(rowOf(raw, y)[x], p.at(x, y) > 120);
    // A view of another shape is refused and left alone.
    std::vector<uint8_t> block;
    // A 10 x 10 destination does not match the 53 x 29 source, so the call must return null with
    // QX_ERR_BAD_ARGUMENT.
    Image view = imageOf(blank(10, 10), QIT_BIN, Layout::View, &block);
    const Image src = imageOf(p, QIT_GRAY, Layout::Unpadded);
    EXPECT_EQ(qmfThreshold(src.get(), view.get(), QMF_ABOVE, 1, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    Image fits = imageOf(blank(p.width, p.height), QIT_BIN, Layout::View, &block);
    ASSERT_EQ(qmfThreshold(src.get(), fits.get(), QMF_BELOW, 120, 0), fits.get());
    EXPECT_EQ(block[0], 0xEE); // the margin before the view is untouched
    EXPECT_EQ(rowOf(fits.get(), 3)[7], p.at(7, 3) < 120);
}

TEST(MorfoThreshold, OtsuAndTriangleLevelsEqualOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    std::vector<Pixels> pictures = {grayScene(97, 61, 1), grayScene(40, 300, 2)};
    // Skewed histograms: a dark background with a little bright, and the mirror.
    Pixels skew = blank(80, 50);
    // The fixed seed makes the picture the same on every run: about one pixel in ten lies in
    // 180..239 and the rest in 20..49.
    std::mt19937 rng(7);
    for (uint8_t &v : skew.v)
        v = static_cast<uint8_t>(rng() % 10 == 0 ? 180 + rng() % 60 : 20 + rng() % 30);
    pictures.push_back(skew);
    // The mirror 255 - v gives a bright background in 206..235 with dark pixels in 16..75; the
    // earlier picture was already copied into the vector.
    for (uint8_t &v : skew.v)
        v = static_cast<uint8_t>(255 - v);
    pictures.push_back(skew);
    // A single level of 77 checks both methods on a histogram with one occupied bin.
    Pixels flat = blank(9, 7);
    std::fill(flat.v.begin(), flat.v.end(), 77);
    pictures.push_back(flat);
    for (const Pixels &p : pictures) {
        const Image img = imageOf(p, QIT_GRAY, Layout::Unpadded);
        cv::Mat scratch;
        // With THRESH_OTSU or THRESH_TRIANGLE, cv::threshold returns the level it chose; scratch
        // and the maxval of 1 are not used further.
        const double otsu =
            cv::threshold(matOf(p), scratch, 0, 1, cv::THRESH_BINARY | cv::THRESH_OTSU);
        const double tri =
            cv::threshold(matOf(p), scratch, 0, 1, cv::THRESH_BINARY | cv::THRESH_TRIANGLE);
        EXPECT_EQ(qmfThresholdLevel(img.get(), QMF_LEVEL_OTSU), static_cast<int>(otsu))
            << p.width << "x" << p.height;
        EXPECT_EQ(qmfThresholdLevel(img.get(), QMF_LEVEL_TRIANGLE), static_cast<int>(tri))
            << p.width << "x" << p.height;
    }
#endif
}

TEST(MorfoThreshold, AdaptiveEqualsOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Pixels p = grayScene(131, 77, 5);
    std::vector<uint8_t> block;
    const Image sources[] = {imageOf(p, QIT_GRAY), imageOf(p, QIT_GRAY, Layout::Unpadded),
                             imageOf(p, QIT_GRAY, Layout::View, &block)};
    // 129 exceeds the image's height of 77, and 201 exceeds both sides of the 131 x 77 picture.
    const int blocks[] = {3, 5, 7, 11, 15, 31, 51, 127, 129, 201};
    const double offsets[] = {0, 2.5, -3, 7, -0.5};
    for (int method : {QMF_ADAPTIVE_MEAN, QMF_ADAPTIVE_GAUSSIAN})
        for (int b : blocks)
            for (double c : offsets)
                for (int compare : {QMF_ABOVE, QMF_BELOW}) {
                    cv::Mat want;
                    // A maxval of 1 makes OpenCV write 0 or 1 like a binary result;
                    // THRESH_BINARY_INV stands for QMF_BELOW.
                    cv::adaptiveThreshold(
                        matOf(p), want, 1,
                        method == QMF_ADAPTIVE_MEAN ? cv::ADAPTIVE_THRESH_MEAN_C
                                                    : cv::ADAPTIVE_THRESH_GAUSSIAN_C,
                        compare == QMF_ABOVE ? cv::THRESH_BINARY : cv::THRESH_BINARY_INV, b, c);
                    // (b + compare) % 3 moves between the padded, unpadded and view sources across
                    // the combinations, so each layout is tested without running every case three
                    // times.
                    const QxImage *src = sources[(b + compare) % 3].get();
                    Image got(qmfAdaptiveThreshold(src, nullptr, method, b, c, compare));
                    ASSERT_TRUE(got);
                    EXPECT_EQ(differences(pixelsOf(got.get()), pixelsOf(want)), 0)
                        << "method " << method << " block " << b << " offset " << c << " compare "
                        << compare;
                }
#endif
}

TEST(MorfoThreshold, AdaptiveRefusesBadBlocksAndOffsets)
{
    // The binary image supplies the QX_ERR_BAD_TYPE case; the other cases show that a block must
    // be odd and at least 3.
    const Image gray = imageOf(grayScene(20, 10, 1), QIT_GRAY);
    const Image bin = imageOf(blank(20, 10), QIT_BIN);
    struct Case {
        const QxImage *src;
        int method, block;
        double offset;
        int compare, code;
    } cases[] = {{gray.get(), QMF_ADAPTIVE_MEAN, 4, 0, QMF_ABOVE, QX_ERR_BAD_SIZE},
                 {gray.get(), QMF_ADAPTIVE_MEAN, 1, 0, QMF_ABOVE, QX_ERR_BAD_SIZE},
                 {gray.get(), QMF_ADAPTIVE_MEAN, -3, 0, QMF_ABOVE, QX_ERR_BAD_SIZE},
                 {gray.get(), QMF_ADAPTIVE_GAUSSIAN, 0, 0, QMF_ABOVE, QX_ERR_BAD_SIZE},
                 {gray.get(), 5, 3, 0, QMF_ABOVE, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), QMF_ADAPTIVE_MEAN, 3, 0, QMF_BETWEEN, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), QMF_ADAPTIVE_MEAN, 3, std::nan(""), QMF_ABOVE, QX_ERR_BAD_ARGUMENT},
                 {bin.get(), QMF_ADAPTIVE_MEAN, 3, 0, QMF_ABOVE, QX_ERR_BAD_TYPE},
                 {nullptr, QMF_ADAPTIVE_MEAN, 3, 0, QMF_ABOVE, QX_ERR_BAD_ARGUMENT}};
    for (const Case &c : cases) {
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_EQ(qmfAdaptiveThreshold(c.src, nullptr, c.method, c.block, c.offset, c.compare),
                  nullptr);
        EXPECT_EQ(qxGetLastError(), c.code) << c.block << " " << c.method;
    }
    // A block much larger than the image is fine: the border repeats.
    Image big(qmfAdaptiveThreshold(gray.get(), nullptr, QMF_ADAPTIVE_MEAN, 101, 0, QMF_ABOVE));
    EXPECT_TRUE(big);
}

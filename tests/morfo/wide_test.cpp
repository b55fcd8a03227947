// 16-bit gray images in the thresholds and the morphology: comparisons at
// their boundaries, Otsu and adaptive thresholds and every morphology
// operation against OpenCV on CV_16U, and the functions that refuse them.
#include "morfo_helpers.h"

#include <algorithm>
#include <functional>

namespace {

// 16-bit pixels, row by row.
struct Wide {
    int width = 0, height = 0;
    std::vector<uint16_t> v;
    // The row index is widened to size_t before it is multiplied, so y * width cannot overflow
    // int.
    uint16_t &at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
    const uint16_t &at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
};

Wide wideBlank(int width, int height)
{
    return Wide{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, 0)};
}

// Each row is read as 16-bit values, which requires the row to start on an even address.
const uint16_t *row16(const QxImage *img, int y)
{
    return reinterpret_cast<const uint16_t *>(rowOf(img, y));
}

// A QIT_GRAY16 image of the pixels: padded, unpadded, or a view into a
// wider block (kept in *block) whose margins hold 0xEEEE.
Image wideImage(const Wide &p, Layout layout = Layout::Padded,
                std::vector<uint16_t> *block = nullptr)
{
    QxImage *img = nullptr;
    if (layout == Layout::Padded) {
        img = qxCreateImage(QIT_GRAY16, p.width, p.height);
    } else if (layout == Layout::Unpadded) {
        img = qxCreateImageE1(QIT_GRAY16, p.width, p.height, 0);
    } else {
        // The view's block is width + 7 pixels wide and height + 2 rows tall, and the view starts
        // one row and 3 pixels in; for a width of 10 the pitch is 17 and the block holds 17 * 12 =
        // 204 values.
        const int pitch = p.width + 7; // in pixels
        block->assign(static_cast<size_t>(pitch) * (p.height + 2), 0xEEEE);
        img = qxCreateImageE1(QIT_GRAY16, p.width, p.height, 1);
        if (img) {
            img->data.ptr = reinterpret_cast<uint8_t *>(block->data() + pitch + 3);
            // The pitch is stored in bytes; size runs from the first pixel to the last pixel of
            // the last row. For a width of 10 and a height of 3: 34 * 2 + 10 * 2 = 88 bytes.
            img->pitch = pitch * 2;
            img->size = static_cast<int64_t>(pitch) * 2 * (p.height - 1) + p.width * 2;
        }
    }
    // A failed create gives an empty Image, which callers catch with ASSERT_TRUE.
    if (!img)
        return Image();
    // Only width * 2 bytes are copied per row, so the padding and the 0xEEEE margins keep their
    // values.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(rowOf(img, y), &p.at(0, y), static_cast<size_t>(p.width) * 2);
    return Image(img);
}

Wide wideOf(const QxImage *img)
{
    Wide p = wideBlank(img->width, img->height);
    for (int y = 0; y < img->height; ++y)
        std::memcpy(&p.at(0, y), row16(img, y), static_cast<size_t>(img->width) * 2);
    return p;
}

// A 12-bit camera's picture: shading, a bright disc off centre, noise; not
// square.
Wide wideScene(int width, int height, unsigned seed)
{
    // The value is 900 + 9x - 4y, plus 1800 inside a disc of radius width / 4 centred at (0.37 w,
    // 0.61 h), plus uniform noise in -150..150, then clamped to 0..4095.
    std::mt19937 rng(seed);
    Wide p = wideBlank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 900 + 9.0 * x - 4.0 * y;
            const double dx = x - width * 0.37, dy = y - height * 0.61;
            if (dx * dx + dy * dy < width * width / 16.0)
                v += 1800;
            v += static_cast<int>(rng() % 301) - 150;
            p.at(x, y) = static_cast<uint16_t>(std::fmin(4095.0, std::fmax(0.0, v)));
        }
    return p;
}

#if defined(QX_TEST_OPENCV)
cv::Mat matOf(const Wide &p)
{
    cv::Mat m(p.height, p.width, CV_16UC1);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(m.ptr(y), &p.at(0, y), static_cast<size_t>(p.width) * 2);
    return m;
}
#endif

} // namespace

TEST(MorfoWide, ComparisonsPutTheLevelOnTheStatedSide)
{
    // The levels cover both ends of the 16-bit range and the integers around 1000; row 1 holds
    // them in reverse order.
    const uint16_t levels[] = {0, 1, 999, 1000, 1001, 4095, 30000, 65534, 65535};
    const int n = static_cast<int>(sizeof(levels) / sizeof(levels[0]));
    Wide p = wideBlank(n, 2);
    for (int x = 0; x < n; ++x) {
        p.at(x, 0) = levels[x];
        p.at(n - 1 - x, 1) = levels[x];
    }
    std::vector<uint16_t> block;
    // Only the View layout uses the block, which is refilled each time it is used.
    for (Layout layout : {Layout::Padded, Layout::Unpadded, Layout::View}) {
        const Image src = wideImage(p, layout, &block);
        ASSERT_TRUE(src);
        // AT_OR_ABOVE 65536 and ABOVE 65535 set no pixel, BETWEEN 0.5 and 0.75 contains no integer
        // so it also sets none, and BELOW 1e300 sets every pixel.
        struct Case {
            int compare;
            double level, level2;
        } cases[] = {
            {QMF_ABOVE, 1000, 0},        {QMF_AT_OR_ABOVE, 1000, 0}, {QMF_BELOW, 1000, 0},
            {QMF_AT_OR_BELOW, 1000, 0},  {QMF_ABOVE, 999.5, 0},      {QMF_AT_OR_BELOW, 999.5, 0},
            {QMF_BETWEEN, 999, 4095},    {QMF_BETWEEN, 4095, 999},   {QMF_ABOVE, -5, 0},
            {QMF_AT_OR_ABOVE, 65536, 0}, {QMF_ABOVE, 65535, 0},      {QMF_AT_OR_ABOVE, 65535, 0},
            {QMF_BELOW, 0, 0},           {QMF_AT_OR_BELOW, 0, 0},    {QMF_BETWEEN, -1e12, 1e12},
            {QMF_BETWEEN, 0.5, 0.75},    {QMF_ABOVE, 255, 0},        {QMF_BELOW, 1e300, 0}};
        for (const Case &c : cases) {
            Image out(qmfThreshold(src.get(), nullptr, c.compare, c.level, c.level2));
            ASSERT_TRUE(out) << c.compare << " " << c.level;
            EXPECT_EQ(out->imageType, QIT_BIN);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < n; ++x) {
                    // The expected value is recomputed with the same comparisons in double;
                    // reversed BETWEEN bounds give false for every pixel.
                    const double v = p.at(x, y);
                    const bool want = c.compare == QMF_ABOVE         ? v > c.level
                                      : c.compare == QMF_AT_OR_ABOVE ? v >= c.level
                                      : c.compare == QMF_BELOW       ? v < c.level
                                      : c.compare == QMF_AT_OR_BELOW
                                          ? v <= c.level
                                          : v >= c.level && v <= c.level2;
                    ASSERT_EQ(rowOf(out.get(), y)[x], want ? 1 : 0)
                        << c.compare << " " << c.level << " at " << v;
                }
        }
    }
}

TEST(MorfoWide, OtsuEqualsOpenCVAndTriangleMatchesEightBits)
{
    // An image of 8-bit levels held in 16 bits has the same triangle and
    // Otsu level as its 8-bit twin (the empty bins above change nothing).
    const Pixels narrow = grayScene(97, 61, 11);
    // The 16-bit and 8-bit pictures are both clipped at 254, so they differ only in bit depth.
    Wide held = wideBlank(97, 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            held.at(x, y) = std::min<uint16_t>(narrow.at(x, y), 254);
    Pixels clipped = narrow;
    for (auto &v : clipped.v)
        v = std::min<uint8_t>(v, 254);
    const Image wide8 = wideImage(held), gray8 = imageOf(clipped, QIT_GRAY);
    for (int method : {QMF_LEVEL_OTSU, QMF_LEVEL_TRIANGLE})
        EXPECT_EQ(qmfThresholdLevel(wide8.get(), method), qmfThresholdLevel(gray8.get(), method))
            << method;
#if defined(QX_TEST_OPENCV)
    const Wide scenes[] = {wideScene(131, 77, 3), wideScene(64, 200, 4), held};
    for (const Wide &p : scenes) {
        const Image src = wideImage(p);
        cv::Mat scratch;
        const double want =
            cv::threshold(matOf(p), scratch, 0, 1, cv::THRESH_BINARY | cv::THRESH_OTSU);
        // OpenCV's level is a double and is truncated to int before it is compared.
        EXPECT_EQ(qmfThresholdLevel(src.get(), QMF_LEVEL_OTSU), static_cast<int>(want));
    }
    // Levels above 255 come back as they are.
    const Image bright = wideImage(scenes[0]);
    // scenes[0] has levels up to 4095, so a triangle level in 256..4095 shows the result is not
    // confined to 8 bits.
    const int triangle = qmfThresholdLevel(bright.get(), QMF_LEVEL_TRIANGLE);
    EXPECT_GT(triangle, 255);
    EXPECT_LT(triangle, 4096);
#else
    QX_NEED_OPENCV();
#endif
}

TEST(MorfoWide, AdaptiveAgainstOpenCVLocalMeans)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Wide p = wideScene(83, 57, 7);
    const cv::Mat m = matOf(p);
    std::vector<uint16_t> block;
    for (Layout layout : {Layout::Padded, Layout::View})
        for (int method : {QMF_ADAPTIVE_MEAN, QMF_ADAPTIVE_GAUSSIAN})
            for (int b : {3, 11, 41})
                for (double c : {0.0, 37.5, -120.0})
                    for (int compare : {QMF_ABOVE, QMF_BELOW}) {
                        // A fresh source is built for each combination so no call sees an earlier
                        // result.
                        const Image src = wideImage(p, layout, &block);
                        Image out(qmfAdaptiveThreshold(src.get(), nullptr, method, b, c, compare));
                        ASSERT_TRUE(out);
                        // The local mean as OpenCV computes it on CV_16U.
                        cv::Mat mean;
                        if (method == QMF_ADAPTIVE_MEAN)
                            cv::boxFilter(m, mean, CV_16U, cv::Size(b, b), cv::Point(-1, -1), true,
                                          cv::BORDER_REPLICATE);
                        else
                            cv::GaussianBlur(m, mean, cv::Size(b, b), 0, 0, cv::BORDER_REPLICATE);
                        // The offset is rounded up for ABOVE and down for BELOW before the integer
                        // comparison; for example, ABOVE with c = 37.5 gives delta 38, and a pixel
                        // of 1000 with a mean of 1040 gives d = -2, so it stays unset.
                        const int delta =
                            static_cast<int>(compare == QMF_ABOVE ? std::ceil(c) : std::floor(c));
                        int off = 0;
                        for (int y = 0; y < p.height; ++y)
                            for (int x = 0; x < p.width; ++x) {
                                const int d = p.at(x, y) - mean.at<uint16_t>(y, x) + delta;
                                const int want = compare == QMF_ABOVE ? d > 0 : d <= 0;
                                if (rowOf(out.get(), y)[x] == want)
                                    continue;
                                // The Gaussian mean is within a level of
                                // OpenCV's fixed-point one; the box mean is
                                // exact.
                                ASSERT_EQ(method, QMF_ADAPTIVE_GAUSSIAN)
                                    << b << " " << c << " at " << x << "," << y;
                                // A pixel may disagree only when d is -1, 0 or 1.
                                ASSERT_LE(std::abs(d), 1) << b << " " << c;
                                ++off;
                            }
                        // At most one pixel in a hundred may disagree: 47 of the 4731 pixels in 83
                        // x 57.
                        EXPECT_LE(off, p.width * p.height / 100) << b << " " << c;
                    }
#endif
}

TEST(MorfoWide, EveryMorphologyEqualsOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Wide p = wideScene(71, 45, 9);
    // Cells 0, 3, 6, 9, 12, 14, 17 and 19 of the 5 x 4 grid are set, a pattern that is not
    // symmetric, so a mirrored element would give different results.
    Pixels custom = blank(5, 4);
    for (int k : {0, 3, 6, 9, 12, 14, 17, 19})
        custom.v[static_cast<size_t>(k)] = 1;
    const Image customImage = imageOf(custom, QIT_GRAY);
    std::vector<Element> elements;
    elements.emplace_back(qmfCreateElement(QMF_RECT, 5, 3));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 1, 9));
    elements.emplace_back(qmfCreateElementEx(QMF_RECT, 11, 13, 2, 9));
    elements.emplace_back(qmfCreateElementEx(QMF_CROSS, 5, 5, 1, 3));
    elements.emplace_back(qmfCreateElement(QMF_ELLIPSE, 9, 7));
    elements.emplace_back(qmfCreateElementFromImage(customImage.get(), 0, 1));
    // The table is indexed by the op value itself, so it matches only while QMF_ERODE is 0 and the
    // operations follow this order up to QMF_BLACKHAT.
    const int cvOps[] = {cv::MORPH_ERODE,    cv::MORPH_DILATE, cv::MORPH_OPEN,    cv::MORPH_CLOSE,
                         cv::MORPH_GRADIENT, cv::MORPH_TOPHAT, cv::MORPH_BLACKHAT};
    std::vector<uint16_t> block;
    for (Layout layout : {Layout::Padded, Layout::Unpadded, Layout::View})
        for (const Element &e : elements) {
            ASSERT_TRUE(e);
            // The kernel uses the element's cells without copying them, and the anchor is passed
            // to OpenCV explicitly.
            cv::Mat kernel(e->height, e->width, CV_8UC1, e->cells);
            for (int op = QMF_ERODE; op <= QMF_BLACKHAT; ++op) {
                // A fresh source for each operation, because each result is compared with OpenCV's
                // result on the original pixels.
                const Image src = wideImage(p, layout, &block);
                Image out(qmfMorphology(src.get(), nullptr, e.get(), op));
                ASSERT_TRUE(out) << op;
                ASSERT_EQ(out->imageType, QIT_GRAY16);
                cv::Mat want;
                cv::morphologyEx(matOf(p), want, cvOps[op], kernel,
                                 cv::Point(e->anchorX, e->anchorY));
                const Wide got = wideOf(out.get());
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        ASSERT_EQ(got.at(x, y), want.at<uint16_t>(y, x))
                            << "op " << op << " element " << e->width << "x" << e->height << " at "
                            << x << "," << y;
            }
        }
    // In place: the result replaces the source's pixels.
    const Image src = wideImage(p);
    // elements[4] is the 9 x 7 ellipse; the in-place call must return the source pointer.
    ASSERT_EQ(qmfDilate(src.get(), src.get(), elements[4].get()), src.get());
    cv::Mat want;
    // cv::Mat(7, 9) gives 7 rows by 9 columns over the ellipse's cells, with OpenCV's default
    // centred anchor.
    cv::dilate(matOf(p), want, cv::Mat(7, 9, CV_8UC1, elements[4]->cells));
    EXPECT_EQ(wideOf(src.get()).at(40, 20), want.at<uint16_t>(20, 40));
    // An infinity norm of 0 means that no pixel differs from OpenCV's result.
    EXPECT_EQ(cv::norm(matOf(wideOf(src.get())), want, cv::NORM_INF), 0.0);
#endif
}

TEST(MorfoWide, FunctionsForBinaryImagesRefuseIt)
{
    const Image wide = wideImage(wideScene(20, 10, 1));
    const QxImage *w = wide.get();
    struct Case {
        const char *what;
        std::function<bool()> refused;
    } cases[] = {
        {"fill holes", [&] { return !qmfFillHoles(w, nullptr, 8); }},
        {"remove small", [&] { return !qmfRemoveSmall(w, nullptr, 3, 8); }},
        {"keep largest", [&] { return !qmfKeepLargest(w, nullptr, 1, 8); }},
        {"thin", [&] { return !qmfThin(w, nullptr); }},
        {"distance", [&] { return !qmfDistanceTransform(w, nullptr); }},
        {"split", [&] { return !qmfSplitTouching(w, nullptr, 3); }},
        {"element", [&] { return !qmfCreateElementFromImage(w, -1, -1); }},
    };
    for (const Case &c : cases) {
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_TRUE(c.refused()) << c.what;
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE) << c.what;
    }
    // A 16-bit view whose rows start on an odd byte is refused, not read
    // unaligned.
    std::vector<uint8_t> bytes(2 * 20 * 10 + 64, 0);
    // The pixels start one byte past the start of the allocation, so every row begins on an odd
    // address; thresholding must fail with QX_ERR_BAD_SIZE.
    Image odd(qxCreateImageEx(QIT_GRAY16, 20, 10, 1, bytes.data() + 1, 2 * 20 * 10));
    ASSERT_TRUE(odd);
    EXPECT_EQ(qmfThreshold(odd.get(), nullptr, QMF_ABOVE, 10, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
}

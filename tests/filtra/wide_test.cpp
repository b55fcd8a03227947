// 16-bit gray images through the filters and resizing, against OpenCV on
// CV_16U (and a plain median where OpenCV's medianBlur stops at size 5),
// derivatives into 32-bit matrices, and the transforms that refuse them.
#include "filtra_helpers.h"
#include "median_net16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#if defined(QX_TEST_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
// With OpenCV built in, the guard expands to nothing and the comparisons inside the #if blocks
// run.
#define QX_NEED_OPENCV() (void)0
#else
// GTEST_SKIP returns from the test body, so a test that calls the guard first ends as skipped; the
// #if blocks also keep the OpenCV calls out of the build, so the file still compiles without
// OpenCV.
#define QX_NEED_OPENCV() GTEST_SKIP() << "OpenCV is not installed: no reference to compare with"
#endif

namespace {

// Returns the first 16-bit pixel of row y, with pitch counted in bytes; the offset is computed in
// 64 bits so that y * pitch cannot overflow an int on a tall image.
uint16_t *row16(const QxImage *img, int y)
{
    return reinterpret_cast<uint16_t *>(img->data.ptr + static_cast<int64_t>(y) * img->pitch);
}

// A 12-bit camera's picture with its full range used at a few places: a
// ramp, a bright disc off centre, a dark bar near the left edge, a ring
// touching all four borders, noise, and a few pixels at 0 and 65535.
Image wideScene(int width, int height, bool unpadded = false, unsigned seed = 5)
{
    // The unpadded flag picks the other constructor, qxCreateImageE1, so that the same scene can
    // be run through the filters in both layouts.
    Image img(unpadded ? qxCreateImageE1(QIT_GRAY16, width, height, 0)
                       : qxCreateImage(QIT_GRAY16, width, height));
    // A fixed seed makes the scene identical on every run, so a failing pixel position can be
    // reproduced.
    std::mt19937 rng(seed);
    const double cx = width * 0.5, cy = height * 0.5;
    // For 53 x 38 the radius is 18.5 around (26, 18.5), so rows 0 and 37 meet the ring at x = 26.
    const double ring = std::min(width, height) * 0.5 - 0.5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ramp runs from 600 at (0, 0) to just under 3000, because (x + 2y) / (w + 2h)
            // stays below 1; for 53 x 38 the far corner gives 600 + 2400 * 126 / 129, about 2944.
            double v = 600 + 2400.0 * (x + 2 * y) / (width + 2 * height);
            // A disc of radius 0.18 * height, centred at (0.68 w, 0.3 h), at the flat level 3900.
            if (std::hypot(x - width * 0.68, y - height * 0.3) < height * 0.18)
                v = 3900;
            // The bar is three columns wide (x from w/8 + 1 to w/8 + 3, so 7 to 9 for width 53)
            // and runs from below the top fifth down to the last row.
            if (x > width / 8 && x < width / 8 + 4 && y > height / 5)
                v = 150;
            if (std::fabs(std::hypot(x - cx + 0.5, y - cy + 0.5) - ring) < 1.2)
                v = 3300;
            // Noise of up to ±150 is added after the shapes, so even the flat disc, bar and ring
            // differ from pixel to pixel and medians see few ties.
            v += static_cast<int>(rng() % 301) - 150;
            // About one pixel in 97 is forced to an extreme. The extra draw happens only on a hit,
            // so the random sequence depends on which pixels were hit.
            if (rng() % 97 == 0)
                v = rng() % 2 ? 65535 : 0;
            // The clamp keeps the conversion within uint16_t's range; the bar at 150 less up to
            // 150 of noise reaches 0.
            row16(img.get(), y)[x] = static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
        }
    return img;
}

#if defined(QX_TEST_OPENCV)
// Wraps the pixels with the image's pitch as the row step, then clones them, so the returned Mat
// owns its data and is independent of the image.
cv::Mat matOf(const QxImage *img)
{
    return cv::Mat(img->height, img->width, CV_16UC1, img->data.ptr,
                   static_cast<size_t>(img->pitch))
        .clone();
}

// The largest difference between a 16-bit result and OpenCV's, and where.
int worst(const QxImage *got, const cv::Mat &want, int *wx = nullptr, int *wy = nullptr)
{
    // Strict > keeps the first position at which the maximum occurs; wy is written whenever wx is
    // given, so callers pass both or neither.
    int most = 0;
    for (int y = 0; y < got->height; ++y)
        for (int x = 0; x < got->width; ++x) {
            // Both values promote to int before the subtraction, so a negative difference does not
            // wrap.
            const int d = std::abs(row16(got, y)[x] - want.at<uint16_t>(y, x));
            if (d > most) {
                most = d;
                if (wx)
                    *wx = x, *wy = y;
            }
        }
    return most;
}
#endif

// The median of the k x k window around (x, y), the border repeated.
uint16_t plainMedian(const QxImage *img, int x, int y, int k)
{
    // Coordinates are clamped into the image, which repeats the border pixels; for k = 41 on a
    // 38-row image most rows are repeats. Since k is odd, the k*k samples have one middle, which
    // nth_element puts at index size/2.
    std::vector<uint16_t> v;
    for (int j = -k / 2; j <= k / 2; ++j)
        for (int i = -k / 2; i <= k / 2; ++i) {
            const int sx = std::clamp(x + i, 0, img->width - 1);
            const int sy = std::clamp(y + j, 0, img->height - 1);
            v.push_back(row16(img, sy)[sx]);
        }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

// Every pixel is checked for each window size, in both layouts.
TEST(FiltraWide, MedianOfSixteenBitLevels)
{
    for (bool unpadded : {false, true}) {
        const Image src = wideScene(53, 38, unpadded);
        // The sizes 25 and 41 come close to or exceed the 38-pixel height, so whole windows are
        // mostly replicated border.
        for (int k : {1, 3, 5, 7, 9, 25, 41}) {
            // A null destination makes the filter return a new image, owned here by Image.
            Image out(qxfMedian(src.get(), k, nullptr));
            ASSERT_TRUE(out) << k;
            ASSERT_EQ(out->imageType, QIT_GRAY16);
#if defined(QX_TEST_OPENCV)
            // Only 3 and 5 go to OpenCV, since its 16-bit medianBlur stops at 5; every other size
            // is checked against plainMedian.
            if (k == 3 || k == 5) {
                cv::Mat want;
                cv::medianBlur(matOf(src.get()), want, k);
                EXPECT_EQ(worst(out.get(), want), 0) << k;
                // Skips the slow reference for sizes that OpenCV has already checked exactly.
                continue;
            }
#endif
            // ASSERT stops at the first wrong pixel and reports k and its position.
            for (int y = 0; y < src->height; ++y)
                for (int x = 0; x < src->width; ++x)
                    ASSERT_EQ(row16(out.get(), y)[x], plainMedian(src.get(), x, y, k))
                        << k << " at " << x << "," << y;
        }
    }
}

TEST(FiltraWide, BoxAndGaussianAgainstOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Image src = wideScene(61, 44);
    const cv::Mat m = matOf(src.get());
    // The boxes mix square, one-wide, even and large sizes; 31 x 17 still fits inside the 61 x 44
    // scene.
    const int boxes[][2] = {{3, 3}, {5, 1}, {1, 7}, {4, 6}, {31, 17}, {2, 2}};
    for (const auto &b : boxes) {
        Image out(qxfBox(src.get(), b[0], b[1], nullptr));
        ASSERT_TRUE(out);
        cv::Mat want;
        cv::boxFilter(m, want, CV_16U, cv::Size(b[0], b[1]), cv::Point(-1, -1), true,
                      cv::BORDER_REPLICATE);
        // Odd areas never meet a half: equal; even ones may round a half
        // the other way.
        const bool odd = b[0] * b[1] % 2 == 1;
        EXPECT_LE(worst(out.get(), want), odd ? 0 : 1) << b[0] << "x" << b[1];
    }
    const struct {
        double sigma;
        int ksize;
    } gaussians[] = {{0.8, 3}, {1.5, 0}, {3.0, 9}, {6.0, 0}};
    for (const auto &g : gaussians) {
        Image out(qxfGaussian(src.get(), g.sigma, g.ksize, nullptr));
        ASSERT_TRUE(out);
        // When ksize is 0, the size given to OpenCV is lround(6 sigma + 1) | 1: sigma 1.5 gives 10
        // | 1 = 11, and sigma 6 gives 37. The comparison passes only if qxfGaussian chooses that
        // same size.
        const int k = g.ksize ? g.ksize : static_cast<int>(std::lround(g.sigma * 6 + 1)) | 1;
        cv::Mat want;
        cv::GaussianBlur(m, want, cv::Size(k, k), g.sigma, g.sigma, cv::BORDER_REPLICATE);
        int x = 0, y = 0;
        // Every Gaussian may differ by 1 level, at the position reported on failure.
        EXPECT_LE(worst(out.get(), want, &x, &y), 1) << g.sigma << " at " << x << "," << y;
    }
#endif
}

TEST(FiltraWide, ResizeAgainstOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Image src = wideScene(64, 46);
    const cv::Mat m = matOf(src.get());
    // The targets cover halving, enlarging, odd ratios, enlarging one axis while shrinking the
    // other (64 x 46 to 128 x 50), and a tiny 7 x 5.
    const int sizes[][2] = {{32, 23}, {97, 71}, {41, 30}, {128, 50}, {7, 5}};
    // Each pair joins the library's interpolation kind with OpenCV's flag for the same kind.
    const int kinds[][2] = {{QXF_NEAREST, cv::INTER_NEAREST},
                            {QXF_LINEAR, cv::INTER_LINEAR},
                            {QXF_CUBIC, cv::INTER_CUBIC},
                            {QXF_AREA, cv::INTER_AREA}};
    for (const auto &sz : sizes)
        for (const auto &kind : kinds) {
            Image out(qxfResize(src.get(), sz[0], sz[1], kind[0], nullptr));
            ASSERT_TRUE(out);
            ASSERT_EQ(out->imageType, QIT_GRAY16);
            cv::Mat want;
            cv::resize(m, want, cv::Size(sz[0], sz[1]), 0, 0, kind[1]);
            int x = 0, y = 0;
            // Nearest-neighbour must match exactly; the interpolating kinds may differ by 1 level.
            EXPECT_LE(worst(out.get(), want, &x, &y), kind[0] == QXF_NEAREST ? 0 : 1)
                << "kind " << kind[0] << " to " << sz[0] << "x" << sz[1] << " at " << x << "," << y;
        }
#endif
}

TEST(FiltraWide, DerivativesAreExactInThirtyTwoBits)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    // Full-range steps: a 7 x 7 derivative reaches far past 16 bits.
    Image src = wideScene(40, 29);
    // Sets blocks of 5 x 4 pixels to 65535 wherever (x/5 + y/4) % 3 == 0, starting with the block
    // at x 0..4, y 0..3; these steps from 65535 to the scene's low values drive the large kernels
    // far beyond 16 bits.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x / 5 + y / 4) % 3 == 0)
                row16(src.get(), y)[x] = 65535;
    // Taken after the blocks are painted, so that OpenCV sees the same pixels.
    const cv::Mat m = matOf(src.get());
    // Each case pairs the library call, which returns a QxMatrix, with an OpenCV reference
    // computed in CV_64F, where these integer sums are exact.
    struct Case {
        const char *what;
        std::function<QxMatrix *()> ours;
        std::function<void(cv::Mat &)> theirs;
    } cases[] = {
        {"sobel x 3", [&] { return qxfSobel(src.get(), 1, 0, 3, nullptr); },
         [&](cv::Mat &w) { cv::Sobel(m, w, CV_64F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE); }},
        {"sobel y 7", [&] { return qxfSobel(src.get(), 0, 1, 7, nullptr); },
         [&](cv::Mat &w) { cv::Sobel(m, w, CV_64F, 0, 1, 7, 1, 0, cv::BORDER_REPLICATE); }},
        {"sobel xy 5", [&] { return qxfSobel(src.get(), 1, 1, 5, nullptr); },
         [&](cv::Mat &w) { cv::Sobel(m, w, CV_64F, 1, 1, 5, 1, 0, cv::BORDER_REPLICATE); }},
        {"sobel xx 1", [&] { return qxfSobel(src.get(), 2, 0, 1, nullptr); },
         [&](cv::Mat &w) { cv::Sobel(m, w, CV_64F, 2, 0, 1, 1, 0, cv::BORDER_REPLICATE); }},
        {"scharr y", [&] { return qxfScharr(src.get(), 0, 1, nullptr); },
         [&](cv::Mat &w) { cv::Scharr(m, w, CV_64F, 0, 1, 1, 0, cv::BORDER_REPLICATE); }},
        {"laplacian 1", [&] { return qxfLaplacian(src.get(), 1, nullptr); },
         [&](cv::Mat &w) { cv::Laplacian(m, w, CV_64F, 1, 1, 0, cv::BORDER_REPLICATE); }},
        {"laplacian 7", [&] { return qxfLaplacian(src.get(), 7, nullptr); },
         // OpenCV's own Laplacian of size 7 sums in floats and loses the
         // last bits of these sums; its two second derivatives are exact.
         [&](cv::Mat &w) {
             cv::Mat xx;
             cv::Sobel(m, xx, CV_64F, 2, 0, 7, 1, 0, cv::BORDER_REPLICATE);
             cv::Sobel(m, w, CV_64F, 0, 2, 7, 1, 0, cv::BORDER_REPLICATE);
             w += xx;
         }},
    };
    for (const Case &c : cases) {
        Matrix got(c.ours());
        ASSERT_TRUE(got) << c.what;
        // Every derivative must come back as 32-bit signed integers, one channel.
        ASSERT_EQ(got->dataType, QX_32SC1) << c.what;
        cv::Mat want;
        c.theirs(want);
        // most is the largest absolute difference from the reference; largest is the largest
        // reference magnitude, used only for the 7-tap check.
        double most = 0, largest = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 40; ++x) {
                const int32_t v = reinterpret_cast<const int32_t *>(
                    got->data.ptr + static_cast<int64_t>(y) * got->pitch)[x];
                most = std::max(most, std::fabs(v - want.at<double>(y, x)));
                largest = std::max(largest, std::fabs(want.at<double>(y, x)));
            }
        // Integer results must equal the reference exactly, not within a tolerance.
        EXPECT_EQ(most, 0.0) << c.what;
        if (std::string(c.what) == "sobel y 7") {
            // 32767 * 64 = 2,097,088, so the 7-tap y derivative must exceed two million, which a
            // 16-bit result cannot hold.
            EXPECT_GT(largest, 32767.0 * 64) << "the fixture should pass 16 bits by far";
        }
    }
    // Magnitude and direction of the 32-bit pair.
    Matrix gx(qxfSobel(src.get(), 1, 0, 3, nullptr)), gy(qxfSobel(src.get(), 0, 1, 3, nullptr));
    Matrix mag(qxfMagnitude(gx.get(), gy.get(), nullptr));
    Matrix dir(qxfDirection(gx.get(), gy.get(), nullptr));
    ASSERT_TRUE(mag && dir);
    cv::Mat wx, wy, wm, wa;
    cv::Sobel(m, wx, CV_64F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(m, wy, CV_64F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    // The final true asks for angles in degrees, from 0 up to 360.
    cv::cartToPolar(wx, wy, wm, wa, true);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 40; ++x) {
            const float gm = reinterpret_cast<const float *>(mag->data.ptr + y * mag->pitch)[x];
            const float ga = reinterpret_cast<const float *>(dir->data.ptr + y * dir->pitch)[x];
            // The float magnitude may differ by a relative 1e-6 plus an absolute 1e-3, which
            // covers the float rounding of values in the millions.
            ASSERT_NEAR(gm, wm.at<double>(y, x), 1e-6 * wm.at<double>(y, x) + 1e-3);
            // Directions are compared only where the gradient is nonzero, since a zero vector has
            // no angle.
            if (wm.at<double>(y, x) > 0) {
                // Tolerance of 0.05 degrees.
                ASSERT_NEAR(ga, wa.at<double>(y, x), 0.05) << x << "," << y;
            }
        }
#endif
}

TEST(FiltraWide, TransformsRefuseItAndDestinationsAreChecked)
{
    const Image src = wideScene(20, 12);
    // Identity plus a shift of (2, 1), as a 2 x 3 row-major matrix.
    const QxfAffine shift{{1, 0, 2, 0, 1, 1}};
    const QxfPerspective same{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // Each transform must refuse the 16-bit source: return null and set QX_ERR_BAD_TYPE, which is
    // read right after each call.
    EXPECT_EQ(qxfWarpAffine(src.get(), &shift, 20, 12, QXF_LINEAR, 0, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxfWarpPerspective(src.get(), &same, 20, 12, QXF_LINEAR, 0, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxfRotate(src.get(), 10, 10, 6, 0, QXF_LINEAR, 0, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    // A gray destination for a 16-bit result is the wrong type.
    Image gray(qxCreateImage(QIT_GRAY, 20, 12));
    EXPECT_EQ(qxfMedian(src.get(), 3, gray.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    // In place: the result computed apart and copied back.
    Image copy(qxiClone(src.get(), nullptr));
    Image want(qxfBox(src.get(), 3, 3, nullptr));
    ASSERT_EQ(qxfBox(copy.get(), 3, 3, copy.get()), copy.get());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(row16(copy.get(), y)[x], row16(want.get(), y)[x]);
    // Rows on odd addresses are not read as 16-bit values.
    std::vector<uint8_t> bytes(2 * 20 * 12 + 8);
    // The pixel pointer is bytes.data() + 1, an odd address, so no 16-bit pixel in it is aligned.
    Image odd(qxCreateImageEx(QIT_GRAY16, 20, 12, 1, bytes.data() + 1, 2 * 20 * 12));
    ASSERT_TRUE(odd);
    // The Gaussian must refuse the misaligned rows with QX_ERR_BAD_ARGUMENT rather than filter
    // them.
    EXPECT_EQ(qxfGaussian(odd.get(), 1.0, 3, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

// Both forms of the small medians' networks (compiled into this test), on
// every window size they serve, against a plain median; values cluster
// so ties are common.
TEST(FiltraWide, MedianNetworksOfBothFormsPickTheMiddle)
{
    std::mt19937 rng(31);
    // Forty-nine cells hold the largest window, 7 x 7; each cell has 16 lanes, one per output
    // pixel.
    qx::filtra::MedianLanes16 cells[49];
    for (int k : {3, 5, 7})
        for (bool avx2 : {false, true}) {
            // __builtin_cpu_supports checks the running processor; without AVX2 only the baseline
            // form is checked, and a note says so.
            if (avx2 && !__builtin_cpu_supports("avx2")) {
                std::printf("the processor lacks AVX2: only the baseline network is checked\n");
                continue;
            }
            const qx::filtra::MedianOfLanes median = qx::filtra::medianOfLanes16(k, avx2);
            for (int trial = 0; trial < 200; ++trial) {
                // Even trials draw from 0..6, so ties are everywhere; odd trials use the full
                // 16-bit range. The factor trial % 3 + 1 spreads the values: trial 2 gives 0, 3,
                // ..., 18. With the full range, doubling or tripling wraps modulo 65536 in the
                // cast.
                const int spread = trial % 2 ? 65536 : 7;
                for (int c = 0; c < k * k; ++c)
                    for (int l = 0; l < 16; ++l)
                        cells[c].v[l] = static_cast<uint16_t>(rng() % spread * (trial % 3 + 1));
                uint16_t got[16];
                // The network reads the first k*k cells and writes one median per lane.
                median(cells, got);
                // Each lane is checked on its own against the middle of its k*k values.
                for (int l = 0; l < 16; ++l) {
                    std::vector<uint16_t> v;
                    for (int c = 0; c < k * k; ++c)
                        v.push_back(cells[c].v[l]);
                    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                    ASSERT_EQ(got[l], v[v.size() / 2]) << k << (avx2 ? " avx2" : " sse2");
                }
            }
        }
}

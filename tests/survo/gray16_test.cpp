// The 65 536-level histogram and the Otsu level of 16-bit gray images.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/survo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Destroy {
    void operator()(QxImage *i) const { qxDestroyImage(i); }
};
using Image16 = std::unique_ptr<QxImage, Destroy>;

uint16_t *row16(QxImage *img, int y)
{
    return reinterpret_cast<uint16_t *>(img->data.ptr + static_cast<int64_t>(y) * img->pitch);
}

// Two populations, 12-bit dark around 900 and bright around 3100, over a
// 61 x 23 unpadded image (odd width: the two-table loop's last pixel).
Image16 twoLevels(uint32_t seed)
{
    Image16 img(qxCreateImageE1(QIT_GRAY16, 61, 23, 0));
    std::mt19937 rng(seed);
    std::normal_distribution<double> dark(900, 120), bright(3100, 150);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const double v = (x * 3 + y) % 5 < 2 ? bright(rng) : dark(rng);
            row16(img.get(), y)[x] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
        }
    return img;
}

} // namespace

TEST(Gray16Histogram, CountsEveryLevelWithAndWithoutMask)
{
    Image16 img = twoLevels(7);
    row16(img.get(), 0)[0] = 65535; // the top level has its bin too
    row16(img.get(), 22)[60] = 0;
    std::vector<int32_t> hist(65536, -1);
    ASSERT_EQ(qxHistogram(img.get(), nullptr, hist.data(), 65536), 65536);
    std::vector<int32_t> want(65536, 0);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            ++want[row16(img.get(), y)[x]];
    EXPECT_EQ(hist, want);
    EXPECT_EQ(hist[65535], 1);

    // A mask that keeps the left half only (its width smaller than the image:
    // the common part is counted).
    QxMatrix *mask = qxCreateMatrix(QX_8UC1, 23, 30);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 30; ++x)
            mask->data.ptr[y * mask->pitch + x] = x % 3 != 0;
    std::fill(want.begin(), want.end(), 0);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 30; ++x)
            want[row16(img.get(), y)[x]] += x % 3 != 0;
    ASSERT_EQ(qxHistogram(img.get(), mask, hist.data(), 65536), 65536);
    EXPECT_EQ(hist, want);
    qxDestroyMatrix(mask);

    // Too little room: 0, the counts untouched.
    std::vector<int32_t> small(256, -7);
    EXPECT_EQ(qxHistogram(img.get(), nullptr, small.data(), 65535), 0);
    EXPECT_EQ(small[0], -7);
}

TEST(Gray16Histogram, OtsuLevelSplitsTheTwoPopulations)
{
    Image16 img = twoLevels(11);
    const int32_t level = qxGetOtsuLevel16(img.get(), nullptr);
    // Between the populations (no level lies in the gap, so the first best
    // level is the top of the dark one).
    EXPECT_GT(level, 1200);
    EXPECT_LT(level, 2600);
    // The rule by brute force over the levels present: the first level with
    // the largest n0 n1 (m0 - m1)^2 for the classes v <= t and v > t.
    std::vector<double> n(65536, 0);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            n[row16(img.get(), y)[x]] += 1;
    double best = -1;
    int want = 0;
    for (int t = 0; t < 4096; ++t) { // every level present is below 4096
        double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
        for (int v = 0; v < 4096; ++v) {
            (v <= t ? n0 : n1) += n[v];
            (v <= t ? s0 : s1) += n[v] * v;
        }
        if (n0 == 0 || n1 == 0)
            continue;
        const double d = s0 / n0 - s1 / n1, score = n0 * n1 * d * d;
        if (score > best) {
            best = score;
            want = t;
        }
    }
    EXPECT_EQ(level, want);

    // A flat image answers 0; other types and null answer -1 with the error.
    Image16 flat(qxCreateImage(QIT_GRAY16, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            row16(flat.get(), y)[x] = 1234;
    EXPECT_EQ(qxGetOtsuLevel16(flat.get(), nullptr), 0);
    QxImage *gray = qxCreateImage(QIT_GRAY, 4, 4);
    EXPECT_EQ(qxGetOtsuLevel16(gray, nullptr), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxGetOtsuLevel16(nullptr, nullptr), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxDestroyImage(gray);
}

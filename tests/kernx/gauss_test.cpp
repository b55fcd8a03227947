// Gaussian blur and sharpen: against a double-precision Gaussian, flat
// images, mirror symmetry (which moves pixels between the vector body and
// the plain tail of each row), and the refused arguments.
#include "enhance_helpers.h"

#include <qx/kernx.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// The exact Gaussian of sigma strength / 10 over ceil(3 sigma) pixels each
// way, normalised, edges replicated, rows then columns, in doubles.
std::vector<double> referenceBlur(QxImage *img, int strength)
{
    const double sigma = strength / 10.0;
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> w(2 * r + 1);
    double total = 0;
    for (int i = -r; i <= r; ++i)
        total += w[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double &v : w)
        v /= total;
    const int W = img->width, H = img->height, cn = bytesOf(img->imageType);
    std::vector<double> rows(static_cast<size_t>(W) * H * cn), out(rows.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < cn; ++c) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += w[i + r] * at(img, std::clamp(x + i, 0, W - 1), y, c);
                rows[(static_cast<size_t>(y) * W + x) * cn + c] = s;
            }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < cn; ++c) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += w[i + r] *
                         rows[(static_cast<size_t>(std::clamp(y + i, 0, H - 1)) * W + x) * cn + c];
                out[(static_cast<size_t>(y) * W + x) * cn + c] = s;
            }
    return out;
}

// The image turned left to right, pixel by pixel.
Image mirrored(QxImage *img)
{
    const int cn = bytesOf(img->imageType);
    Image out(qxiDuplicate(img, nullptr));
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            for (int c = 0; c < cn; ++c)
                at(out.get(), img->width - 1 - x, y, c) = at(img, x, y, c);
    return out;
}

double variance(const std::vector<uint8_t> &v)
{
    double mean = 0, sq = 0;
    for (uint8_t b : v)
        mean += b;
    mean /= static_cast<double>(v.size());
    for (uint8_t b : v)
        sq += (b - mean) * (b - mean);
    return sq / static_cast<double>(v.size());
}

} // namespace

TEST(Blur, WithinOneLevelOfTheExactGaussian)
{
    // 37 pixels wide: each row has a vector body and a plain tail; strength
    // 200 reaches further than the image on both axes.
    for (int32_t type : {QIT_GRAY, QIT_RGB, QIT_RGBA})
        for (int strength : {3, 7, 15, 20, 55, 200, 1000}) {
            Image img = noiseImage(type, 37, 23, 5 + strength, type == QIT_RGB);
            Image before(qxiDuplicate(img.get(), nullptr));
            const std::vector<double> want = referenceBlur(img.get(), strength);
            ASSERT_EQ(iqxBlurGs(img.get(), strength), 1);
            const int cn = bytesOf(type);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    for (int c = 0; c < cn; ++c) {
                        if (c == 3) {
                            ASSERT_EQ(at(img.get(), x, y, c), at(before.get(), x, y, c));
                            continue;
                        }
                        const double exact = want[(static_cast<size_t>(y) * 37 + x) * cn + c];
                        ASSERT_LE(std::fabs(at(img.get(), x, y, c) - exact), 1.0)
                            << "type " << type << " strength " << strength << " at " << x << ","
                            << y << " c" << c;
                    }
        }
}

TEST(Blur, FlatStaysFlatAndNoiseCalms)
{
    for (int32_t type : {QIT_GRAY, QIT_RGB, QIT_RGBA}) {
        Image flat(qxCreateImage(type, 50, 30));
        qxiFlood(flat.get(), 173);
        for (int strength : {3, 10, 25, 100}) {
            ASSERT_EQ(iqxBlurGs(flat.get(), strength), 1);
            ASSERT_EQ(iqxSharpenGs(flat.get(), strength), 1);
        }
        EXPECT_EQ(pixelBytes(flat.get(), bytesOf(type)),
                  std::vector<uint8_t>(50 * 30 * bytesOf(type), 173));
    }
    Image noise = noiseImage(QIT_GRAY, 200, 100, 3);
    const std::vector<uint8_t> before = pixelBytes(noise.get(), 1);
    ASSERT_EQ(iqxBlurGs(noise.get(), 15), 1);
    const std::vector<uint8_t> after = pixelBytes(noise.get(), 1);
    EXPECT_LT(variance(after), variance(before) / 10);
    double meanBefore = 0, meanAfter = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        meanBefore += before[i];
        meanAfter += after[i];
    }
    EXPECT_NEAR(meanAfter / before.size(), meanBefore / before.size(), 0.5);
}

TEST(Blur, MirrorSymmetric)
{
    // Replicated edges and a symmetric kernel: blurring the mirror image
    // gives the mirror of the blur, to the byte.
    for (int32_t type : {QIT_GRAY, QIT_RGB, QIT_RGBA})
        for (int strength : {4, 20, 90})
            for (bool sharpen : {false, true}) {
                Image img = noiseImage(type, 53, 9, 11);
                Image flip = mirrored(img.get());
                auto run = sharpen ? iqxSharpenGs : iqxBlurGs;
                ASSERT_EQ(run(img.get(), strength), 1);
                ASSERT_EQ(run(flip.get(), strength), 1);
                Image back = mirrored(flip.get());
                ASSERT_EQ(pixelBytes(back.get(), bytesOf(type)),
                          pixelBytes(img.get(), bytesOf(type)))
                    << "type " << type << " strength " << strength << " sharpen " << sharpen;
            }
}

TEST(Sharpen, RaisesEdgeContrast)
{
    // A vertical step from 100 to 150: the dark side darkens and the
    // bright side brightens next to the edge; far from it nothing moves.
    Image img(qxCreateImage(QIT_RGB, 40, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                at(img.get(), x, y, c) = x < 20 ? 100 : 150;
    Image blurred(qxiDuplicate(img.get(), nullptr));
    ASSERT_EQ(iqxBlurGs(blurred.get(), 20), 1);
    Image sharp(qxiDuplicate(img.get(), nullptr));
    ASSERT_EQ(iqxSharpenGs(sharp.get(), 20), 1);
    EXPECT_LT(at(sharp.get(), 19, 3), 100);
    EXPECT_GT(at(sharp.get(), 20, 3), 150);
    EXPECT_GT(at(sharp.get(), 20, 3) - at(sharp.get(), 19, 3), 50);
    EXPECT_EQ(at(sharp.get(), 2, 3), 100);
    EXPECT_EQ(at(sharp.get(), 38, 3, 2), 150);
    // 2 p - blur, within the blur's own rounding.
    for (int x = 0; x < 40; ++x)
        for (int c = 0; c < 3; ++c) {
            const int want =
                std::clamp(2 * at(img.get(), x, 3, c) - at(blurred.get(), x, 3, c), 0, 255);
            ASSERT_LE(std::abs(at(sharp.get(), x, 3, c) - want), 1) << x;
        }
    // Saturation at the ends of the range.
    Image hard(qxCreateImage(QIT_GRAY, 20, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            at(hard.get(), x, y) = x < 10 ? 10 : 250;
    ASSERT_EQ(iqxSharpenGs(hard.get(), 15), 1);
    EXPECT_EQ(at(hard.get(), 9, 1), 0);
    EXPECT_EQ(at(hard.get(), 10, 1), 255);
}

TEST(Blur, RefusedArgumentsLeaveTheImageAlone)
{
    Image img = noiseImage(QIT_RGB, 10, 7, 1);
    const std::vector<uint8_t> before = pixelBytes(img.get(), 3);
    for (int strength : {0, -5, 1001, INT_MAX, INT_MIN}) {
        EXPECT_EQ(iqxBlurGs(img.get(), strength), QX_ERR_OUT_OF_RANGE) << strength;
        EXPECT_EQ(iqxSharpenGs(img.get(), strength), QX_ERR_OUT_OF_RANGE) << strength;
    }
    // Too small a sigma for any side weight: nothing to do.
    EXPECT_EQ(iqxBlurGs(img.get(), 1), 1);
    EXPECT_EQ(iqxSharpenGs(img.get(), 2), 1);
    EXPECT_EQ(pixelBytes(img.get(), 3), before);

    EXPECT_EQ(iqxBlurGs(nullptr, 10), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(iqxSharpenGs(nullptr, 10), QX_ERR_BAD_ARGUMENT);
    Image bin(qxCreateImage(QIT_BIN, 10, 7));
    qxiFlood(bin.get(), 1);
    EXPECT_EQ(iqxBlurGs(bin.get(), 10), QX_ERR_BAD_TYPE);
    Image hsv(qxCreateImageE3(QIT_HSV, 10, 7));
    EXPECT_EQ(iqxSharpenGs(hsv.get(), 10), QX_ERR_BAD_TYPE);
    Image empty(qxCreateImageEx(QIT_RGB, 10, 7, 1, nullptr, 0));
    EXPECT_EQ(iqxBlurGs(empty.get(), 10), QX_ERR_BAD_SIZE);
    // A record whose rows claim more than its block holds.
    Image liar(qxiDuplicate(img.get(), nullptr));
    liar->height += 1;
    EXPECT_EQ(iqxBlurGs(liar.get(), 10), QX_ERR_BAD_SIZE);
    liar->height -= 1;

    // One pixel, one row, one column.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 40}, std::pair{40, 1}}) {
        Image tiny = noiseImage(QIT_RGB, w, h, 9);
        EXPECT_EQ(iqxBlurGs(tiny.get(), 50), 1);
        EXPECT_EQ(iqxSharpenGs(tiny.get(), 50), 1);
    }
}

// Haze removal on a synthetic hazy picture made by the haze model.
#include "enhance_helpers.h"

#include <qx/kernx.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A scene of coloured tiles with fine detail, seen through haze that
// thickens from the bottom (t 0.7) to the top (t 0.3) towards a bright
// airlight: I = J t + A (1 - t).
void makeScene(Image *clear, Image *hazy, int32_t type, int w, int h)
{
    const int cn = bytesOf(type);
    clear->reset(qxCreateImage(type, w, h));
    hazy->reset(qxCreateImage(type, w, h));
    // A fixed seed keeps the 64 tile colours, each channel 0..199, the same on every run.
    std::mt19937 rng(4);
    std::vector<std::array<int, 3>> tiles(64);
    for (auto &t : tiles)
        t = {static_cast<int>(rng() % 200), static_cast<int>(rng() % 200),
             static_cast<int>(rng() % 200)};
    const double air[3] = {235, 232, 228};
    for (int y = 0; y < h; ++y) {
        // t runs from 0.3 on row 0 to 0.7 on the last row, so the top rows are the haziest.
        const double t = 0.3 + 0.4 * y / (h - 1);
        for (int x = 0; x < w; ++x) {
            // The picture is cut into an 8 x 8 grid of tiles; at 240 x 160, x 239 and y 159 both
            // give 7, which is tile 63.
            const auto &tile = tiles[(y * 8 / h) * 8 + x * 8 / w];
            for (int c = 0; c < cn; ++c) {
                // The fourth byte gets x + y, cut to a byte, in both images, so the defogged copy
                // can be checked for an untouched alpha.
                if (c == 3) {
                    at(clear->get(), x, y, c) = at(hazy->get(), x, y, c) =
                        static_cast<uint8_t>(x + y);
                    continue;
                }
                // A ±25 checkerboard of 3 x 3 cells adds fine detail for the haze to flatten.
                const int j = std::clamp(tile[c] + ((x / 3 + y / 3) % 2 ? 25 : -25), 0, 255);
                at(clear->get(), x, y, c) = static_cast<uint8_t>(j);
                // For a red of 100 + 25 = 125 at t 0.3: 125 * 0.3 + 235 * 0.7 + 0.5 = 202.5,
                // stored as 202.
                at(hazy->get(), x, y, c) = static_cast<uint8_t>(j * t + air[c] * (1 - t) + 0.5);
            }
        }
    }
}

// Population standard deviation of channel c over every pixel, used as a measure of contrast.
double spread(QxImage *img, int c)
{
    double sum = 0, sq = 0;
    const double n = static_cast<double>(img->width) * img->height;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            sum += at(img, x, y, c);
    const double mean = sum / n;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            sq += (at(img, x, y, c) - mean) * (at(img, x, y, c) - mean);
    return std::sqrt(sq / n);
}

// Mean absolute difference of channel c between two images of equal size.
double distance(QxImage *a, QxImage *b, int c)
{
    double d = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            d += std::abs(at(a, x, y, c) - at(b, x, y, c));
    return d / (static_cast<double>(a->width) * a->height);
}

} // namespace

TEST(Defog, ClearsASyntheticHazyPicture)
{
    for (int32_t type : {QIT_RGB, QIT_RGBA, QIT_GRAY}) {
        Image clear, hazy;
        makeScene(&clear, &hazy, type, 240, 160);
        // alpha holds the hazy picture before defogging, the baseline for both checks and for the
        // fourth byte.
        Image alpha(qxiDuplicate(hazy.get(), nullptr));
        ASSERT_EQ(iqxDefog(hazy.get()), 1);
        // Gray images have one channel and colour ones are checked on three: contrast must rise by
        // half again and the distance to the clear scene must at least halve.
        for (int c = 0; c < std::min(bytesOf(type), 3); ++c) {
            EXPECT_GT(spread(hazy.get(), c), 1.5 * spread(alpha.get(), c))
                << "type " << type << " c" << c;
            EXPECT_LT(distance(hazy.get(), clear.get(), c),
                      0.5 * distance(alpha.get(), clear.get(), c))
                << "type " << type << " c" << c;
        }
        if (type != QIT_RGBA)
            continue;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                ASSERT_EQ(at(hazy.get(), x, y, 3), at(alpha.get(), x, y, 3));
    }
}

TEST(Defog, LargePicturesAreReducedFirst)
{
    // Shorter side above 512: the estimates run on a reduced copy and the
    // coefficients come back by interpolation; the haze still goes.
    Image clear, hazy;
    makeScene(&clear, &hazy, QIT_RGB, 1100, 700);
    Image before(qxiDuplicate(hazy.get(), nullptr));
    ASSERT_EQ(iqxDefog(hazy.get()), 1);
    EXPECT_LT(distance(hazy.get(), clear.get(), 1), 0.5 * distance(before.get(), clear.get(), 1));
}

TEST(Defog, SmallAndRefused)
{
    // Single pixels, single rows or columns, and unpadded rows must still succeed.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 30}, std::pair{30, 1}, std::pair{3, 2}}) {
        Image img = noiseImage(QIT_RGB, w, h, 6, true);
        EXPECT_EQ(iqxDefog(img.get()), 1);
    }
    EXPECT_EQ(iqxDefog(nullptr), QX_ERR_BAD_ARGUMENT);
    Image bin(qxCreateImage(QIT_BIN, 5, 5));
    EXPECT_EQ(iqxDefog(bin.get()), QX_ERR_BAD_TYPE);
    // A record with no pixel block is refused by size.
    Image empty(qxCreateImageEx(QIT_GRAY, 5, 5, 1, nullptr, 0));
    EXPECT_EQ(iqxDefog(empty.get()), QX_ERR_BAD_SIZE);
}

// The filters and transforms on their own: record layouts, the conventions
// the header states, destinations, and bad input.
#include "filtra_helpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

// These sizes and offsets fix the records as plain row-major arrays of doubles: six (48 bytes) for
// the affine map and nine (72 bytes) for the perspective one, starting at offset zero. The OpenCV
// comparisons rely on this when they wrap `m` directly in a cv::Mat.
static_assert(sizeof(QxfAffine) == 48);
static_assert(offsetof(QxfAffine, m) == 0);
static_assert(sizeof(QxfPerspective) == 72);
static_assert(offsetof(QxfPerspective, m) == 0);
// The mode and flag values equal OpenCV's INTER_NEAREST, INTER_LINEAR, INTER_CUBIC, INTER_AREA and
// WARP_INVERSE_MAP. That is why the OpenCV comparisons can pass the same integers straight to
// cv::resize and cv::warpAffine.
static_assert(QXF_NEAREST == 0 && QXF_LINEAR == 1 && QXF_CUBIC == 2 && QXF_AREA == 3);
static_assert(QXF_WARP_INVERSE == 16);

namespace {

// Non-finite values feed the bad-input cases for sigmas, angles, rotation centres, matrix entries
// and point coordinates.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reads channel c of element (x, y) of a 16-bit signed matrix. The row start comes from the byte
// pitch, widened to 64 bits before the multiply, and the column is then indexed in int16 units as
// x * channels + c.
int16_t s16(const QxMatrix *m, int x, int y, int c = 0)
{
    const int cn = QX_TYPE_CHANNELS(m->dataType);
    return reinterpret_cast<const int16_t *>(m->data.ptr +
                                             static_cast<int64_t>(y) * m->pitch)[x * cn + c];
}

// Reads one byte through the pitch, so it is correct for padded images and for views whose pitch
// is the parent's. Any type other than RGBA or RGB counts as one byte per pixel here.
uint8_t px(const QxImage *img, int x, int y, int c = 0)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x * bytesOf(img->imageType) + c];
}

} // namespace

// Any odd window centred at x holds at least (k + 1) / 2 columns on the centre's side of the
// vertical step, so that side's level is the median. No window holds two specks, so one speck
// cannot shift it. For k 3 at (19, 7) the sorted window is five 50s, three 180s and one 255, and
// the fifth value is 50.
TEST(Filtra, MedianRemovesSpecklesAndKeepsEdges)
{
    // A step at x = 20 with isolated bright and dark specks; every channel
    // of an RGBA image the same way.
    Image img(qxCreateImage(QIT_RGBA, 37, 23));
    // Each channel is offset by c, so a filter that mixed channels would show up as a wrong value.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            for (int c = 0; c < 4; ++c)
                pixelRow(img.get(), y)[x * 4 + c] = x < 20 ? 50 + c : 180 + c;
    // Specks sit in two corners, inside each half, and at (19, 7) right beside the step. Each
    // takes the value farthest from its own side's level: 255 on the 50 side and 0 on the 180
    // side.
    for (auto [x, y] : {std::pair{3, 4}, {30, 11}, {0, 0}, {36, 22}, {19, 7}})
        for (int c = 0; c < 4; ++c)
            pixelRow(img.get(), y)[x * 4 + c] = x < 20 ? 255 : 0;
    // Window sizes 3, 5 and 9 are all checked against the same exact image: the specks vanish and
    // the step stays at x = 20.
    for (int k : {3, 5, 9}) {
        Image out(qxfMedian(img.get(), k, nullptr));
        ASSERT_TRUE(out);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(px(out.get(), x, y, c), x < 20 ? 50 + c : 180 + c)
                        << "k " << k << " at " << x << "," << y << " c " << c;
    }
}

// Weights that sum to one must return a constant exactly, for box, Gaussian and every resampling
// mode. The extremes 7 and 255 catch rounding drift and overflow at the top of the range. Cubic
// weights have negative lobes, but on flat input they still sum to one.
TEST(Filtra, FlatImagesStayFlat)
{
    Image img(qxCreateImage(QIT_RGB, 29, 17));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x) {
            pixelRow(img.get(), y)[3 * x] = 7;
            pixelRow(img.get(), y)[3 * x + 1] = 128;
            pixelRow(img.get(), y)[3 * x + 2] = 255;
        }
    // Under inverse mapping, output (x, y) reads source (x + 0.3, y + 0.6). Over a 20 x 10 output
    // that reaches at most (19.3, 9.6), and the linear neighbours at most column 20 and row 10.
    // All of these lie inside the 29 x 17 source, so no output pixel takes the fill of 0.
    const QxfAffine shift{{1, 0, 0.3, 0, 1, 0.6}};
    // Each result is paired with a name so that a failing assertion says which operation broke.
    std::vector<std::pair<std::string, Image>> outs;
    outs.emplace_back("box", qxfBox(img.get(), 6, 5, nullptr));
    outs.emplace_back("gauss", qxfGaussian(img.get(), 4.5, 0, nullptr));
    outs.emplace_back("cubic up", qxfResize(img.get(), 70, 40, QXF_CUBIC, nullptr));
    outs.emplace_back("area down", qxfResize(img.get(), 11, 6, QXF_AREA, nullptr));
    // Area resampling is tested both downwards and upwards, because the two directions take
    // different paths through the weights.
    outs.emplace_back("area up", qxfResize(img.get(), 50, 31, QXF_AREA, nullptr));
    outs.emplace_back("linear", qxfResize(img.get(), 13, 40, QXF_LINEAR, nullptr));
    outs.emplace_back("warp inside", qxfWarpAffine(img.get(), &shift, 20, 10,
                                                   QXF_LINEAR | QXF_WARP_INVERSE, 0, nullptr));
    for (auto &[name, out] : outs) {
        ASSERT_TRUE(out) << name;
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x)
                ASSERT_TRUE(px(out.get(), x, y, 0) == 7 && px(out.get(), x, y, 1) == 128 &&
                            px(out.get(), x, y, 2) == 255)
                    << name << " at " << x << "," << y;
    }
    // The 5 x 5 x-derivative gives one 16-bit value per channel, three here, and each must be 0 on
    // a flat image.
    Matrix gx(qxfSobel(img.get(), 1, 0, 5, nullptr));
    ASSERT_TRUE(gx);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(s16(gx.get(), x, y, c), 0);
}

// The largest value is 10 + 2 * 14 + 5 * 10 = 88, so the ramp never clips and the derivatives are
// exact integers.
TEST(Filtra, DerivativeSignsAndMagnitude)
{
    // Brightens to the right by 2 per pixel and downwards by 5 per row.
    Image img(qxCreateImageE1(QIT_GRAY, 15, 11, 0));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x)
            pixelRow(img.get(), y)[x] = static_cast<uint8_t>(10 + 2 * x + 5 * y);
    // With the 3 x 3 Sobel kernel, the central difference spans two pixels and the perpendicular
    // smoothing weights sum to 4. The inside x-derivative is therefore 2 * 2 * 4 = 16 and the
    // y-derivative 2 * 5 * 4 = 40.
    Matrix gx(qxfSobel(img.get(), 1, 0, 3, nullptr)), gy(qxfSobel(img.get(), 0, 1, 3, nullptr));
    ASSERT_TRUE(gx && gy);
    // A one-channel byte image gives a one-channel signed 16-bit derivative.
    EXPECT_EQ(gx->dataType, QX_MAKETYPE(QX_DEPTH_S16, 1));
    // Inside: 8 times the slope; on the replicated border half of that.
    EXPECT_EQ(s16(gx.get(), 7, 5), 16);
    EXPECT_EQ(s16(gy.get(), 7, 5), 40);
    // At x = 0 the replicated left neighbour equals the pixel itself, so the difference spans one
    // pixel: 2 * 4 = 8. Likewise, at the bottom row the y-derivative is 5 * 4 = 20.
    EXPECT_EQ(s16(gx.get(), 0, 5), 8);
    EXPECT_EQ(s16(gy.get(), 7, 10), 20);
    Matrix mag(qxfMagnitude(gx.get(), gy.get(), nullptr));
    Matrix dir(qxfDirection(gx.get(), gy.get(), nullptr));
    ASSERT_TRUE(mag && dir);
    // Magnitude and direction are float matrices. The row at y = 5 is found through the byte pitch
    // before the pointer is cast to float.
    const float *m = reinterpret_cast<const float *>(mag->data.ptr + 5 * mag->pitch);
    const float *d = reinterpret_cast<const float *>(dir->data.ptr + 5 * dir->pitch);
    // sqrt(16^2 + 40^2) = sqrt(1856), about 43.08.
    EXPECT_NEAR(m[7], std::hypot(16.0, 40.0), 1e-4);
    // atan2(40, 16): below the x axis on the screen means y grows, so the
    // angle turns from +x towards +y.
    EXPECT_NEAR(d[7], std::atan2(40.0, 16.0) * 180 / 3.14159265358979323846, 1e-4);
    // Scharr and the Laplacian of a plane: 32 times the slope and 0.
    Matrix sx(qxfScharr(img.get(), 1, 0, nullptr));
    // Scharr weights 3, 10, 3 sum to 16, so the x-derivative is 2 * 2 * 16 = 64. A plane has no
    // second derivative, so the Laplacian is 0.
    Matrix lap(qxfLaplacian(img.get(), 3, nullptr));
    ASSERT_TRUE(sx && lap);
    EXPECT_EQ(s16(sx.get(), 7, 5), 64);
    EXPECT_EQ(s16(lap.get(), 7, 5), 0);
}

// The column is constant in y, so the 7 x 7 smoothing along y sums to a constant 64, and the
// Laplacian's y part vanishes. This makes the Laplacian equal the x second derivative, and one set
// of expectations serves both.
TEST(Filtra, DerivativesSaturate)
{
    // A bright column on black: the 7 x 7 second derivative across it is
    // -4 * 64 * 255, beyond 16 bits, and 2 * 64 * 255 two pixels away.
    Image img(qxCreateImage(QIT_GRAY, 16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixelRow(img.get(), y)[x] = x == 8 ? 255 : 0;
    Matrix lap(qxfLaplacian(img.get(), 7, nullptr));
    Matrix d2x(qxfSobel(img.get(), 2, 0, 7, nullptr));
    ASSERT_TRUE(lap && d2x);
    // Both results are checked at the same three points, because the Laplacian and the x second
    // derivative must agree here.
    for (const QxMatrix *m : {lap.get(), d2x.get()}) {
        // -4 * 64 * 255 = -65280 must clamp to -32768. Wrapping in 16 bits would give 256 instead.
        EXPECT_EQ(s16(m, 8, 5), -32768);
        // 2 * 64 * 255 = 32640 fits just under 32767 and must come through unchanged.
        EXPECT_EQ(s16(m, 6, 5), 32640);
        // At x = 0 the column is outside the 7-wide window, so the result is exactly 0.
        EXPECT_EQ(s16(m, 0, 5), 0);
    }
}

// Nearest resizing reads source x * 10 / 23 and y * 7 / 3, floored by integer division. For
// example, output x = 22 reads 220 / 23 = 9, and output y = 2 reads 14 / 3 = 4.
TEST(Filtra, ResizeNearestPicksFlooredSource)
{
    Image img = scene(QIT_RGB, 10, 7);
    Image out(qxfResize(img.get(), 23, 3, QXF_NEAREST, nullptr));
    ASSERT_TRUE(out);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 23; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(px(out.get(), x, y, c), px(img.get(), x * 10 / 23, y * 7 / 3, c));
}

TEST(Filtra, RotationConventions)
{
    // An L shape in a 9 x 5 image: a quarter turn about the centre with
    // expand gives a 5 x 9 image; counter-clockwise on the screen sends the
    // top-right corner to the top-left.
    Image img(qxCreateImage(QIT_GRAY, 9, 5));
    // The value 10 * x + y differs at every pixel of the 9 x 5 image, so each equality below pins
    // exactly which source pixel landed where.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            pixelRow(img.get(), y)[x] = static_cast<uint8_t>(10 * x + y);
    // A turn of +90 with expand reads out(x, y) = in(8 - y, x). Out (0, 0) therefore comes from
    // the top-right pixel (8, 0), as the comment above states.
    Image out(qxfRotate(img.get(), 90, 4, 2, 1, QXF_NEAREST, 0, nullptr));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 5);
    ASSERT_EQ(out->height, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(px(out.get(), x, y), px(img.get(), 8 - y, x)) << x << "," << y;
    // Bilinear at a whole quarter turn moves pixels exactly.
    Image lin(qxfRotate(img.get(), -90, 4, 2, 1, QXF_LINEAR, 0, nullptr));
    ASSERT_TRUE(lin);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(px(lin.get(), x, y), px(img.get(), y, 4 - x)) << x << "," << y;
    // Kept size: the centre stays, corners fall outside and take the fill.
    Image kept(qxfRotate(img.get(), 45, 4, 2, 0, QXF_LINEAR, 0x99, nullptr));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 9);
    EXPECT_EQ(px(kept.get(), 4, 2), px(img.get(), 4, 2));
    EXPECT_EQ(px(kept.get(), 0, 0), 0x99);
}

TEST(Filtra, MatricesRoundTrip)
{
    // The first three points are not collinear, so both an affine and a perspective map are
    // determined.
    const __qx_point_f64_ src[4] = {{1, 2}, {50, 5}, {45, 40}, {-3, 33}};
    const __qx_point_f64_ dst[4] = {{10, 12}, {70, 8}, {66, 61}, {5, 50}};
    QxfPerspective p, inv;
    // Both the forward map and its inverse must succeed, each returning 1.
    ASSERT_EQ(qxfPerspectiveFromPoints(src, dst, &p), 1);
    ASSERT_EQ(qxfInvertPerspective(&p, &inv), 1);
    for (int i = 0; i < 4; ++i) {
        const double *m = p.m;
        // The homogeneous weight w divides both coordinates; inverse points are checked on x only.
        const double w = m[6] * src[i].x + m[7] * src[i].y + m[8];
        EXPECT_NEAR((m[0] * src[i].x + m[1] * src[i].y + m[2]) / w, dst[i].x, 1e-9);
        EXPECT_NEAR((m[3] * src[i].x + m[4] * src[i].y + m[5]) / w, dst[i].y, 1e-9);
        const double *n = inv.m;
        const double v = n[6] * dst[i].x + n[7] * dst[i].y + n[8];
        EXPECT_NEAR((n[0] * dst[i].x + n[1] * dst[i].y + n[2]) / v, src[i].x, 1e-9);
    }
    QxfAffine a, ai;
    ASSERT_EQ(qxfAffineFromPoints(src, dst, &a), 1);
    ASSERT_EQ(qxfInvertAffine(&a, &ai), 1);
    // Only the first three pairs are checked, because an affine map is fixed by three. The OpenCV
    // comparison confirms the result equals the three-point solution.
    for (int i = 0; i < 3; ++i) {
        const double x = a.m[0] * src[i].x + a.m[1] * src[i].y + a.m[2];
        const double y = a.m[3] * src[i].x + a.m[4] * src[i].y + a.m[5];
        EXPECT_NEAR(x, dst[i].x, 1e-9);
        EXPECT_NEAR(y, dst[i].y, 1e-9);
        EXPECT_NEAR(ai.m[0] * x + ai.m[1] * y + ai.m[2], src[i].x, 1e-9);
    }
    // In place.
    ASSERT_EQ(qxfInvertAffine(&a, &a), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(a.m[i], ai.m[i]);
}

TEST(Filtra, DestinationsViewsAndAliasing)
{
    // The reference result is computed into a fresh image.
    Image img = scene(QIT_GRAY, 40, 30);
    Image expected(qxfMedian(img.get(), 5, nullptr));
    ASSERT_TRUE(expected);
    // The source as its own destination: computed apart, then copied in.
    Image same = scene(QIT_GRAY, 40, 30);
    // With the source as its destination, the call returns that destination, and the result must
    // still equal the fresh computation. This shows that no output row was written over input that
    // a later row still reads.
    EXPECT_EQ(qxfMedian(same.get(), 5, same.get()), same.get());
    EXPECT_EQ(pixelBytes(same.get(), 1), pixelBytes(expected.get(), 1));
    // A view destination inside a larger image: its padding untouched.
    Image parent(qxCreateImage(QIT_GRAY, 50, 34));
    // The whole parent is filled with 0xAB, so any write outside the view is visible afterwards.
    std::memset(parent->data.ptr, 0xAB, static_cast<size_t>(parent->size));
    // The view covers x 5 to 44 and y 2 to 31 of the 50 x 34 parent. Its rows are padded by the
    // remaining ten columns of each parent row.
    Image view = viewOf(parent.get(), 5, 2, 40, 30);
    EXPECT_EQ(qxfMedian(img.get(), 5, view.get()), view.get());
    EXPECT_EQ(pixelBytes(view.get(), 1), pixelBytes(expected.get(), 1));
    // These four probes sit just left of, right of, above and below the view.
    EXPECT_EQ(px(parent.get(), 4, 2), 0xAB);
    EXPECT_EQ(px(parent.get(), 45, 2), 0xAB);
    EXPECT_EQ(px(parent.get(), 5, 1), 0xAB);
    EXPECT_EQ(px(parent.get(), 5, 32), 0xAB);
    // A matrix destination of the derivative's type.
    Matrix gx(qxCreateMatrix(QX_MAKETYPE(QX_DEPTH_S16, 1), 30, 40));
    EXPECT_EQ(qxfSobel(img.get(), 1, 0, 3, gx.get()), gx.get());
}

// Every bad argument fails with its own code, leaves a given destination
// untouched and returns null (or 0).
TEST(Filtra, BadInputFailsCleanly)
{
    // Each of these objects triggers one specific failure, and the cases below share them.
    Image gray = scene(QIT_GRAY, 20, 12);
    Image rgb = scene(QIT_RGB, 20, 12);
    Image bin(qxCreateImage(QIT_BIN, 20, 12));
    // The last argument 1 gives a record with no pixel block. viewOf uses the same call and then
    // points it at a parent.
    Image empty(qxCreateImageE1(QIT_GRAY, 20, 12, 1)); // a view without pixels
    Image wrongDst(qxCreateImage(QIT_GRAY, 21, 12));
    Image rgbDst(qxCreateImage(QIT_RGB, 20, 12));
    // The matrix has 11 rows against the image's 12, so the Sobel destination size mismatches. The
    // float matrix has the right size but the wrong depth for magnitude.
    Matrix s16Dst(qxCreateMatrix(QX_MAKETYPE(QX_DEPTH_S16, 1), 11, 20));
    Matrix f32(qxCreateMatrix(QX_32FC1, 12, 20));
    Matrix gx(qxfSobel(gray.get(), 1, 0, 3, nullptr));
    Matrix gxRgb(qxfSobel(rgb.get(), 1, 0, 3, nullptr));
    // A record whose rows run past its block.
    Image lying(qxCreateImage(QIT_GRAY, 20, 12));
    // Only the height field is raised, so height times pitch now exceeds the allocated size. The
    // filter must check this against size rather than read past the block.
    lying->height = 400;
    // In `singular`, row (2, 4) is twice row (1, 2), so the determinant is 0. In `singularP`, the
    // second row is twice the first.
    const QxfAffine ok{{1, 0, 0, 0, 1, 0}}, singular{{1, 2, 0, 2, 4, 0}},
        nanM{{1, 0, kNaN, 0, 1, 0}}, infM{{1, 0, 0, kInf, 1, 0}};
    const QxfPerspective singularP{{1, 2, 3, 2, 4, 6, 0, 0, 1}},
        infP{{1, 0, 0, 0, 1, 0, 0, 0, kInf}};
    // The first three points lie on y = x, so no affine map through them exists. A four-point map
    // with three collinear points is degenerate as well.
    const __qx_point_f64_ line[4] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}};
    const __qx_point_f64_ good[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const __qx_point_f64_ nanPts[4] = {{0, 0}, {kNaN, 0}, {10, 10}, {0, 10}};
    // `outA` is preset to 9s, so the final check can show that the failing affine, inverse and
    // rotation-matrix calls left it unwritten.
    QxfAffine outA{{9, 9, 9, 9, 9, 9}};
    QxfPerspective outP{};

    struct Case {
        const char *what;
        int32_t code;
        std::function<bool()> call; // true when the call answered failure
    };
    // These helpers turn a returned pointer into the "call answered failure" boolean.
    auto nullImage = [](QxImage *r) { return r == nullptr; };
    auto nullMatrix = [](QxMatrix *r) { return r == nullptr; };
    // The cases cover null and pixel-less inputs, rows past the block, even, zero, negative and
    // oversized windows, binary and float types, and destination mismatches. They also cover
    // non-finite parameters, singular matrices and unsupported modes. Warps reject cubic, and the
    // NaN and infinity matrices must fail even with the inverse flag, where no inversion is
    // needed.
    const Case cases[] = {
        {"median null", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfMedian(nullptr, 3, nullptr)); }},
        {"median even", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfMedian(gray.get(), 4, nullptr)); }},
        {"median zero", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfMedian(gray.get(), 0, nullptr)); }},
        {"median negative", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfMedian(gray.get(), -3, nullptr)); }},
        {"median too big", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfMedian(gray.get(), 257, nullptr)); }},
        {"median binary", QX_ERR_BAD_TYPE,
         [&] { return nullImage(qxfMedian(bin.get(), 3, nullptr)); }},
        {"median no pixels", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfMedian(empty.get(), 3, nullptr)); }},
        {"median rows past block", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfMedian(lying.get(), 3, nullptr)); }},
        {"median dst size", QX_ERR_MISMATCH,
         [&] { return nullImage(qxfMedian(gray.get(), 3, wrongDst.get())); }},
        {"median dst type", QX_ERR_MISMATCH,
         [&] { return nullImage(qxfMedian(gray.get(), 3, rgbDst.get())); }},
        {"box zero", QX_ERR_BAD_SIZE, [&] { return nullImage(qxfBox(gray.get(), 0, 3, nullptr)); }},
        {"box huge", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfBox(gray.get(), 3, 5000, nullptr)); }},
        {"gauss nan sigma", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfGaussian(gray.get(), kNaN, 0, nullptr)); }},
        {"gauss inf sigma", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfGaussian(gray.get(), kInf, 0, nullptr)); }},
        {"gauss zero sigma", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfGaussian(gray.get(), 0, 3, nullptr)); }},
        {"gauss even size", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfGaussian(gray.get(), 1, 4, nullptr)); }},
        {"sobel order 0", QX_ERR_BAD_ARGUMENT,
         [&] { return nullMatrix(qxfSobel(gray.get(), 0, 0, 3, nullptr)); }},
        {"sobel order 3", QX_ERR_BAD_ARGUMENT,
         [&] { return nullMatrix(qxfSobel(gray.get(), 3, 0, 7, nullptr)); }},
        {"sobel size 4", QX_ERR_BAD_SIZE,
         [&] { return nullMatrix(qxfSobel(gray.get(), 1, 0, 4, nullptr)); }},
        {"sobel dst size", QX_ERR_MISMATCH,
         [&] { return nullMatrix(qxfSobel(gray.get(), 1, 0, 3, s16Dst.get())); }},
        {"sobel binary", QX_ERR_BAD_TYPE,
         [&] { return nullMatrix(qxfSobel(bin.get(), 1, 0, 3, nullptr)); }},
        {"scharr both", QX_ERR_BAD_ARGUMENT,
         [&] { return nullMatrix(qxfScharr(gray.get(), 1, 1, nullptr)); }},
        {"laplacian size 2", QX_ERR_BAD_SIZE,
         [&] { return nullMatrix(qxfLaplacian(gray.get(), 2, nullptr)); }},
        {"magnitude float", QX_ERR_BAD_TYPE,
         [&] { return nullMatrix(qxfMagnitude(f32.get(), f32.get(), nullptr)); }},
        {"magnitude channels", QX_ERR_MISMATCH,
         [&] { return nullMatrix(qxfMagnitude(gx.get(), gxRgb.get(), nullptr)); }},
        {"direction null", QX_ERR_BAD_ARGUMENT,
         [&] { return nullMatrix(qxfDirection(gx.get(), nullptr, nullptr)); }},
        {"resize zero", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfResize(gray.get(), 0, 5, QXF_LINEAR, nullptr)); }},
        {"resize negative", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfResize(gray.get(), 5, -5, QXF_LINEAR, nullptr)); }},
        {"resize over side", QX_ERR_BAD_SIZE,
         [&] {
             // Only the width exceeds the side limit; the height is 1.
             return nullImage(qxfResize(gray.get(), QXF_MAX_SIDE + 1, 1, QXF_NEAREST, nullptr));
         }},
        {"resize over pixels", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfResize(gray.get(), 1 << 20, 1 << 20, QXF_NEAREST, nullptr)); }},
        {"resize mode", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfResize(gray.get(), 5, 5, 7, nullptr)); }},
        {"warp null matrix", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(qxfWarpAffine(gray.get(), nullptr, 5, 5, QXF_LINEAR, 0, nullptr));
         }},
        {"warp singular", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(qxfWarpAffine(gray.get(), &singular, 5, 5, QXF_LINEAR, 0, nullptr));
         }},
        {"warp nan", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(
                 qxfWarpAffine(gray.get(), &nanM, 5, 5, QXF_LINEAR | QXF_WARP_INVERSE, 0, nullptr));
         }},
        {"warp inf", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(qxfWarpAffine(gray.get(), &infM, 5, 5, QXF_NEAREST, 0, nullptr));
         }},
        {"warp cubic", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfWarpAffine(gray.get(), &ok, 5, 5, QXF_CUBIC, 0, nullptr)); }},
        {"warp zero size", QX_ERR_BAD_SIZE,
         [&] { return nullImage(qxfWarpAffine(gray.get(), &ok, 0, 5, QXF_LINEAR, 0, nullptr)); }},
        {"warp binary", QX_ERR_BAD_TYPE,
         [&] { return nullImage(qxfWarpAffine(bin.get(), &ok, 5, 5, QXF_LINEAR, 0, nullptr)); }},
        {"perspective singular", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(
                 qxfWarpPerspective(gray.get(), &singularP, 5, 5, QXF_LINEAR, 0, nullptr));
         }},
        {"perspective inf", QX_ERR_BAD_ARGUMENT,
         [&] {
             return nullImage(qxfWarpPerspective(gray.get(), &infP, 5, 5,
                                                 QXF_LINEAR | QXF_WARP_INVERSE, 0, nullptr));
         }},
        {"rotate nan angle", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfRotate(gray.get(), kNaN, 1, 1, 0, QXF_LINEAR, 0, nullptr)); }},
        {"rotate inf angle", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfRotate(gray.get(), kInf, 1, 1, 1, QXF_LINEAR, 0, nullptr)); }},
        {"rotate inf centre", QX_ERR_BAD_ARGUMENT,
         [&] { return nullImage(qxfRotate(gray.get(), 5, kInf, 1, 1, QXF_LINEAR, 0, nullptr)); }},
        {"affine collinear", QX_ERR_BAD_ARGUMENT,
         [&] { return qxfAffineFromPoints(line, good, &outA) == 0; }},
        {"affine nan", QX_ERR_BAD_ARGUMENT,
         [&] { return qxfAffineFromPoints(good, nanPts, &outA) == 0; }},
        {"perspective collinear", QX_ERR_BAD_ARGUMENT,
         [&] { return qxfPerspectiveFromPoints(good, line, &outP) == 0; }},
        {"invert singular", QX_ERR_BAD_ARGUMENT,
         [&] { return qxfInvertAffine(&singular, &outA) == 0; }},
        {"rotation matrix nan", QX_ERR_BAD_ARGUMENT,
         [&] { return qxfRotationMatrix(kNaN, 0, 0, 1, &outA) == 0; }},
    };
    // This snapshot lets the end check show that the mismatching median call wrote nothing into
    // the wrong-sized destination.
    const std::vector<uint8_t> wrongBefore = pixelBytes(wrongDst.get(), 1);
    for (const Case &c : cases) {
        // The error is reset before each call, so the code read afterwards can only have come from
        // that call.
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(qxGetLastError(), c.code) << c.what;
    }
    EXPECT_EQ(pixelBytes(wrongDst.get(), 1), wrongBefore);
    // The four failing calls that write through `outA` must all have left its first entry at 9.
    EXPECT_EQ(outA.m[0], 9);
}

// Gray images take the vector rows where the processor has them, colour
// images the plain ones: a colour image with the gray image in every
// channel must come out with the gray result in every channel, exactly.
TEST(Filtra, GrayRowsAgreeWithColourRows)
{
    // At 202 pixels wide, each row is long enough for whole vector blocks plus a tail.
    Image gray = scene(QIT_GRAY, 202, 76);
    Image rgb(qxCreateImage(QIT_RGB, 202, 76));
    for (int y = 0; y < 76; ++y)
        for (int x = 0; x < 202; ++x)
            for (int c = 0; c < 3; ++c)
                pixelRow(rgb.get(), y)[3 * x + c] = px(gray.get(), x, y);
    // The shear moves output pixels off the source, so part of the 230 x 90 output takes the fill.
    const QxfAffine shear{{0.93, 0.31, -12.4, -0.27, 1.08, 9.7}};
    using Make = std::function<QxImage *(QxImage *)>;
    // Every fill has three equal bytes, so pixels outside the source also agree between the gray
    // image and each colour channel.
    const std::pair<const char *, Make> cases[] = {
        {"rotate 17",
         [](QxImage *i) { return qxfRotate(i, 17, 101, 38, 0, QXF_LINEAR, 0x555555, nullptr); }},
        {"rotate -61 expand",
         [](QxImage *i) { return qxfRotate(i, -61, 40, 20, 1, QXF_LINEAR, 0x070707, nullptr); }},
        {"shear",
         [&](QxImage *i) {
             return qxfWarpAffine(i, &shear, 230, 90, QXF_LINEAR, 0xC8C8C8, nullptr);
         }},
        {"grow 1.5", [](QxImage *i) { return qxfResize(i, 304, 115, QXF_LINEAR, nullptr); }},
        {"shrink 0.7", [](QxImage *i) { return qxfResize(i, 142, 54, QXF_LINEAR, nullptr); }},
        {"shrink 0.3", [](QxImage *i) { return qxfResize(i, 61, 23, QXF_LINEAR, nullptr); }},
        {"half", [](QxImage *i) { return qxfResize(i, 101, 38, QXF_LINEAR, nullptr); }},
        {"grow area", [](QxImage *i) { return qxfResize(i, 500, 80, QXF_AREA, nullptr); }},
        {"median 15", [](QxImage *i) { return qxfMedian(i, 15, nullptr); }},
    };
    // Each operation runs on both images, and every colour channel must equal the gray pixel at
    // the same place.
    for (const auto &[name, make] : cases) {
        Image g(make(gray.get())), c(make(rgb.get()));
        ASSERT_TRUE(g && c) << name;
        ASSERT_EQ(g->width, c->width);
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(px(g.get(), x, y), px(c.get(), x, y, ch))
                        << name << " at " << x << "," << y;
    }
}

// The filters and transforms side by side with OpenCV on asymmetric
// scenes, in every image type and layout (padded, unpadded, a view into a
// larger image).
#include "filtra_helpers.h"

#include <gtest/gtest.h>

#include <string>

#if QX_TEST_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Any type other than RGBA or RGB maps to one byte channel.
int cvType(int32_t type)
{
    return type == QIT_RGBA ? CV_8UC4 : type == QIT_RGB ? CV_8UC3 : CV_8UC1;
}

// The Mat wraps the image's pixels without copying and uses the pitch as its step. It reads padded
// rows and views correctly, but it is valid only while the image lives.
cv::Mat asMat(const QxImage *img)
{
    return cv::Mat(img->height, img->width, cvType(img->imageType), img->data.ptr,
                   static_cast<size_t>(img->pitch));
}

// A signed 16-bit depth maps to CV_16S and any other depth to CV_32F, with the channel count kept.
cv::Mat asMat(const QxMatrix *m)
{
    return cv::Mat(m->height, m->width,
                   CV_MAKETYPE(QX_TYPE_DEPTH(m->dataType) == QX_DEPTH_S16 ? CV_16S : CV_32F,
                               QX_TYPE_CHANNELS(m->dataType)),
                   m->data.ptr, static_cast<size_t>(m->pitch));
}

// Largest difference between two arrays of one size and type.
double maxDiff(const cv::Mat &a, const cv::Mat &b)
{
    // On a size or type mismatch, the function records the failure and returns 1e9, so the
    // caller's tolerance check fails too. cv::norm itself throws on such inputs.
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.type(), b.type());
    if (a.size() != b.size() || a.type() != b.type())
        return 1e9;
    // The infinity norm is the largest absolute difference over all elements and channels.
    return cv::norm(a, b, cv::NORM_INF);
}

// One source in each type and layout: the images are owned by the case.
struct Source {
    std::string name;
    // It is declared before `image`, so it is destroyed after the view that points into its
    // pixels.
    Image parent; // the larger image a view looks into
    Image image;
};

// There are nine sources: gray, RGB and RGBA, each padded, unpadded and as a view. Each layout
// uses its own noise seed, 3, 4 or 5.
std::vector<Source> sources(int width, int height)
{
    std::vector<Source> out;
    for (int32_t type : {QIT_GRAY, QIT_RGB, QIT_RGBA}) {
        const std::string t = type == QIT_GRAY ? "gray" : type == QIT_RGB ? "rgb" : "rgba";
        out.push_back({t + " padded", nullptr, scene(type, width, height, 3)});
        out.push_back({t + " unpadded", nullptr, scene(type, width, height, 4, true)});
        // The parent is 9 columns wider and 5 rows taller. The view at (6, 3) therefore leaves 3
        // columns to its right and 2 rows below it.
        Source v{t + " view", scene(type, width + 9, height + 5, 5), nullptr};
        // The view is made once the parent exists. Moving the Source moves only the owning
        // pointers, so the view's pixel pointer into the parent's block stays valid.
        v.image = viewOf(v.parent.get(), 6, 3, width, height);
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace

TEST(FiltraVsOpenCV, MedianEqualsMedianBlur)
{
    for (Source &s : sources(83, 57))
        for (int k : {1, 3, 5, 7, 15, 31}) {
            SCOPED_TRACE(s.name + " k " + std::to_string(k));
            Image ours(qxfMedian(s.image.get(), k, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::medianBlur(asMat(s.image.get()), ref, k);
            // Exact equality is required for every type and layout.
            EXPECT_EQ(maxDiff(asMat(ours.get()), ref), 0);
        }
    // Windows larger than the image, and a one-row image.
    Image thin = scene(QIT_GRAY, 40, 1);
    Image small = scene(QIT_RGB, 6, 9);
    for (QxImage *img : {thin.get(), small.get()})
        for (int k : {3, 5, 21}) {
            Image ours(qxfMedian(img, k, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::medianBlur(asMat(img), ref, k);
            EXPECT_EQ(maxDiff(asMat(ours.get()), ref), 0) << "k " << k;
        }
}

TEST(FiltraVsOpenCV, BoxAndGaussianWithinOneLevel)
{
    for (Source &s : sources(71, 46)) {
        SCOPED_TRACE(s.name);
        // The even box sizes 12 x 7 and 5 x 2 test where the kernel is anchored; OpenCV's anchor
        // (-1, -1) is the centre.
        for (auto [kw, kh] : {std::pair{3, 3}, {5, 2}, {1, 9}, {12, 7}}) {
            Image ours(qxfBox(s.image.get(), kw, kh, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::blur(asMat(s.image.get()), ref, cv::Size(kw, kh), cv::Point(-1, -1),
                     cv::BORDER_REPLICATE);
            EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << kw << " x " << kh;
        }
        for (auto [sigma, k] : {std::pair{0.8, 0}, {1.5, 0}, {3.0, 0}, {2.0, 5}, {1.0, 11}}) {
            Image ours(qxfGaussian(s.image.get(), sigma, k, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            // With k of 0, the reference size is round(6 * sigma + 1) made odd. Sigma 0.8 gives
            // 5.8, rounded to 6, then 7; sigma 1.5 gives 11; sigma 3.0 gives 19.
            const int cvk = k ? k : (static_cast<int>(std::lround(sigma * 6 + 1)) | 1);
            cv::GaussianBlur(asMat(s.image.get()), ref, cv::Size(cvk, cvk), sigma, sigma,
                             cv::BORDER_REPLICATE);
            EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << "sigma " << sigma << " k " << k;
        }
    }
}

TEST(FiltraVsOpenCV, DerivativesEqualSobelScharrLaplacian)
{
    for (Source &s : sources(64, 41)) {
        SCOPED_TRACE(s.name);
        const cv::Mat in = asMat(s.image.get());
        struct D {
            int dx, dy, k;
        };
        // These orders and apertures include mixed (1, 1), second order, aperture 1 (no smoothing
        // across the derivative) and the 7 x 7 kernel. All must equal OpenCV's exactly, with a
        // replicated border, scale 1 and offset 0.
        for (D d : {D{1, 0, 3}, D{0, 1, 3}, D{1, 1, 3}, D{2, 0, 5}, D{0, 2, 1}, D{1, 0, 1},
                    D{1, 2, 7}, D{0, 1, 5}}) {
            Matrix ours(qxfSobel(s.image.get(), d.dx, d.dy, d.k, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::Sobel(in, ref, CV_16S, d.dx, d.dy, d.k, 1, 0, cv::BORDER_REPLICATE);
            EXPECT_EQ(maxDiff(asMat(ours.get()), ref), 0) << d.dx << d.dy << " k " << d.k;
        }
        // Scharr takes exactly one first-order direction, so dx and 1 - dx cover both directions.
        for (int dx : {0, 1}) {
            Matrix ours(qxfScharr(s.image.get(), dx, 1 - dx, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::Scharr(in, ref, CV_16S, dx, 1 - dx, 1, 0, cv::BORDER_REPLICATE);
            EXPECT_EQ(maxDiff(asMat(ours.get()), ref), 0) << "scharr dx " << dx;
        }
        // Laplacian apertures 1, 3, 5 and 7 all must match exactly.
        for (int k : {1, 3, 5, 7}) {
            Matrix ours(qxfLaplacian(s.image.get(), k, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::Laplacian(in, ref, CV_16S, k, 1, 0, cv::BORDER_REPLICATE);
            EXPECT_EQ(maxDiff(asMat(ours.get()), ref), 0) << "laplacian k " << k;
        }
    }
}

TEST(FiltraVsOpenCV, MagnitudeAndDirection)
{
    Image img = scene(QIT_RGB, 50, 33);
    Matrix gx(qxfSobel(img.get(), 1, 0, 3, nullptr)), gy(qxfSobel(img.get(), 0, 1, 3, nullptr));
    Matrix mag(qxfMagnitude(gx.get(), gy.get(), nullptr));
    Matrix dir(qxfDirection(gx.get(), gy.get(), nullptr));
    ASSERT_TRUE(mag && dir);
    cv::Mat fx, fy, refMag, refDir;
    // The reference works on float copies of the same 16-bit derivatives. reshape(1) folds the
    // three channels into one, so the comparison is element by element.
    asMat(gx.get()).convertTo(fx, CV_32F);
    asMat(gy.get()).convertTo(fy, CV_32F);
    cv::magnitude(fx.reshape(1), fy.reshape(1), refMag);
    // The final true asks cv::phase for degrees, matching the direction's unit.
    cv::phase(fx.reshape(1), fy.reshape(1), refDir, true);
    EXPECT_LE(maxDiff(asMat(mag.get()).reshape(1), refMag), 1e-3);
    // cv::phase is an approximation good to about 0.3 degrees; compare the
    // angles round the circle.
    cv::Mat ours = asMat(dir.get()).reshape(1);
    double worst = 0;
    for (int y = 0; y < ours.rows; ++y)
        for (int x = 0; x < ours.cols; ++x) {
            // Angles are compared round the circle: 359.9 against 0.1 gives d = 359.8, counted as
            // 0.2.
            double d = std::fabs(ours.at<float>(y, x) - refDir.at<float>(y, x));
            worst = std::max(worst, std::min(d, 360 - d));
        }
    EXPECT_LE(worst, 0.5);
}

TEST(FiltraVsOpenCV, ResizeNearestExactOthersWithinOneLevel)
{
    // The targets include shrinking, exact doubling (166 x 114), a 1 x 1 output and a 200 x 3
    // strip.
    const std::pair<int, int> targets[] = {{41, 28}, {166, 114}, {124, 86}, {30, 71},
                                           {83, 19}, {1, 1},     {200, 3}};
    for (Source &s : sources(83, 57))
        for (auto [w, h] : targets) {
            SCOPED_TRACE(s.name + " to " + std::to_string(w) + " x " + std::to_string(h));
            const cv::Mat in = asMat(s.image.get());
            for (int mode : {QXF_NEAREST, QXF_LINEAR, QXF_CUBIC, QXF_AREA}) {
                Image ours(qxfResize(s.image.get(), w, h, mode, nullptr));
                ASSERT_TRUE(ours);
                cv::Mat ref;
                // The mode is passed unchanged to cv::resize, since the constants equal OpenCV's
                // interpolation values.
                cv::resize(in, ref, cv::Size(w, h), 0, 0, mode);
                // Nearest must match exactly; the other modes may differ by one level from
                // rounding.
                EXPECT_LE(maxDiff(asMat(ours.get()), ref), mode == QXF_NEAREST ? 0 : 1)
                    << "mode " << mode;
            }
        }
    // Exact halves, wide enough for the vector rows and their tails.
    for (Source &s : sources(150, 62))
        for (int mode : {QXF_LINEAR, QXF_AREA}) {
            Image ours(qxfResize(s.image.get(), 75, 31, mode, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::resize(asMat(s.image.get()), ref, cv::Size(75, 31), 0, 0, mode);
            EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << s.name << " half, mode " << mode;
        }
}

TEST(FiltraVsOpenCV, WarpsWithinOneLevel)
{
    for (Source &s : sources(77, 52)) {
        SCOPED_TRACE(s.name);
        const cv::Mat in = asMat(s.image.get());
        // The fill's lowest byte is the first channel, as the matching Scalar (0x10, 0x20, 0x30,
        // 0x40) shows. The gray sources compare only the first value, 0x10.
        const uint32_t fill = 0x40302010u;
        const cv::Scalar cvFill(0x10, 0x20, 0x30, 0x40);
        const QxfAffine affines[] = {{{0.9, 0.2, 5.5, -0.15, 1.1, -3.25}},
                                     {{1.7, -0.4, -20, 0.3, 0.6, 8}},
                                     {{1, 0, 0.5, 0, 1, -0.25}}};
        for (const QxfAffine &a : affines)
            for (int flags : {QXF_LINEAR, QXF_NEAREST, QXF_LINEAR | QXF_WARP_INVERSE,
                              QXF_NEAREST | QXF_WARP_INVERSE}) {
                Image ours(qxfWarpAffine(s.image.get(), &a, 90, 47, flags, fill, nullptr));
                ASSERT_TRUE(ours);
                cv::Mat ref;
                // The Mat wraps the six coefficients as a 2 x 3 matrix without copying. The
                // const_cast only satisfies the constructor; warpAffine only reads them.
                cv::Mat m(2, 3, CV_64F, const_cast<double *>(a.m));
                // The flags pass straight through, because the inverse flag equals
                // WARP_INVERSE_MAP.
                cv::warpAffine(in, ref, m, cv::Size(90, 47), flags, cv::BORDER_CONSTANT, cvFill);
                EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << "flags " << flags;
            }
        // The small non-zero bottom-row terms make the map truly projective rather than affine.
        const QxfPerspective p{{0.95, 0.1, 3, -0.05, 1.05, -2, 0.0012, -0.0009, 1}};
        for (int flags : {QXF_LINEAR, QXF_NEAREST, QXF_LINEAR | QXF_WARP_INVERSE}) {
            Image ours(qxfWarpPerspective(s.image.get(), &p, 70, 66, flags, fill, nullptr));
            ASSERT_TRUE(ours);
            cv::Mat ref;
            cv::Mat m(3, 3, CV_64F, const_cast<double *>(p.m));
            cv::warpPerspective(in, ref, m, cv::Size(70, 66), flags, cv::BORDER_CONSTANT, cvFill);
            EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << "perspective flags " << flags;
        }
        // Rotation about an off-centre point, keeping the size.
        Image ours(qxfRotate(s.image.get(), 17, 30.5, 20, 0, QXF_LINEAR, fill, nullptr));
        ASSERT_TRUE(ours);
        cv::Mat ref;
        cv::warpAffine(in, ref, cv::getRotationMatrix2D(cv::Point2f(30.5f, 20.f), 17, 1), in.size(),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cvFill);
        EXPECT_LE(maxDiff(asMat(ours.get()), ref), 1) << "rotation";
    }
}

TEST(FiltraVsOpenCV, MatricesFromPoints)
{
    // All coordinates are small integers, so the float copies OpenCV takes are exact and a 1e-9
    // tolerance holds.
    const __qx_point_f64_ src[4] = {{3, 4}, {90, 10}, {85, 60}, {7, 70}};
    const __qx_point_f64_ dst[4] = {{0, 0}, {100, 3}, {97, 80}, {-4, 77}};
    QxfAffine a;
    ASSERT_EQ(qxfAffineFromPoints(src, dst, &a), 1);
    cv::Point2f cs[4], cd[4];
    for (int i = 0; i < 4; ++i) {
        cs[i] = cv::Point2f(static_cast<float>(src[i].x), static_cast<float>(src[i].y));
        cd[i] = cv::Point2f(static_cast<float>(dst[i].x), static_cast<float>(dst[i].y));
    }
    // cv::getAffineTransform uses the first three pairs, so the affine result must be that
    // three-point solution.
    cv::Mat ra = cv::getAffineTransform(cs, cd);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a.m[i], ra.at<double>(i / 3, i % 3), 1e-9);
    QxfPerspective p;
    ASSERT_EQ(qxfPerspectiveFromPoints(src, dst, &p), 1);
    cv::Mat rp = cv::getPerspectiveTransform(cs, cd);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p.m[i], rp.at<double>(i / 3, i % 3), 1e-9);
}

#else

TEST(FiltraVsOpenCV, Skipped)
{
    // Without OpenCV, this single test reports itself as skipped rather than leaving the suite
    // empty.
    GTEST_SKIP() << "OpenCV was not found when the tests were built; the comparisons with it "
                    "are left out";
}

#endif

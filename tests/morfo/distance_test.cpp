// The Euclidean distance transform against OpenCV and by hand, and the
// split of touching discs.
#include "morfo_helpers.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Reads one float of a 32FC1 matrix: the row start comes from the byte pitch, then the row is
// indexed as floats.
float valueAt(const QxMatrix *m, int x, int y)
{
    return reinterpret_cast<const float *>(m->data.ptr + static_cast<int64_t>(y) * m->pitch)[x];
}

// Components of a binary picture, 8-connected (small flood fill).
int components(const Pixels &p)
{
    // Counts 8-connected components with an explicit stack. Each set pixel not yet seen starts a
    // new component, and its whole component is then marked.
    Pixels seen = blank(p.width, p.height);
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!p.at(x, y) || seen.at(x, y))
                continue;
            ++count;
            std::vector<std::pair<int, int>> stack{{x, y}};
            // A pixel is marked when it is pushed, not when it is popped, so no pixel enters the
            // stack twice.
            seen.at(x, y) = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && p.at(nx, ny) &&
                            !seen.at(nx, ny)) {
                            seen.at(nx, ny) = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
        }
    return count;
}

// Sets every pixel whose centre lies within distance r, boundary included; parts of the disc
// outside the picture are simply dropped, as in the case cut by the border.
void disc(Pixels &p, double cx, double cy, double r)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                p.at(x, y) = 1;
}

} // namespace

TEST(MorfoDistance, SmallCaseByHandAndNoBackground)
{
    // 5 x 3 all set but (1, 1): distances are Euclidean to that pixel;
    // the image border is not background.
    Pixels p = blank(5, 3);
    // All 15 pixels are set except (1, 1), so that one pixel is the only background; e.g. (4, 2)
    // must be sqrt(9 + 1).
    std::fill(p.v.begin(), p.v.end(), 1);
    p.at(1, 1) = 0;
    Matrix d(qmfDistanceTransform(imageOf(p, QIT_BIN).get(), nullptr));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dataType, QX_32FC1);
    ASSERT_EQ(d->width, 5);
    ASSERT_EQ(d->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_FLOAT_EQ(valueAt(d.get(), x, y),
                            std::sqrt(float((x - 1) * (x - 1) + (y - 1) * (y - 1))))
                << x << "," << y;
    // With (1, 1) set there is no background left. Passing d as the destination must return d
    // itself, and since the border does not count as background, every distance is infinite.
    p.at(1, 1) = 1;
    Matrix far(qmfDistanceTransform(imageOf(p, QIT_BIN).get(), d.get()));
    ASSERT_EQ(far.get(), d.get());
    (void)far.release();
    EXPECT_EQ(valueAt(d.get(), 4, 2), std::numeric_limits<float>::infinity());
    // Into an owning matrix of another shape: reshaped.
    Matrix other(qxCreateMatrix(QX_8UC1, 2, 2));
    // The 8UC1 2 x 2 destination is retyped to 32FC1 and resized to the 5 x 3 source.
    ASSERT_EQ(qmfDistanceTransform(imageOf(p, QIT_BIN).get(), other.get()), other.get());
    EXPECT_EQ(other->dataType, QX_32FC1);
    EXPECT_EQ(other->width, 5);
    const Image gray = imageOf(p, QIT_GRAY);
    // Only binary sources are taken; a gray one fails with BAD_TYPE.
    EXPECT_EQ(qmfDistanceTransform(gray.get(), nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
}

TEST(MorfoDistance, EqualsOpenCVPrecise)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    std::vector<uint8_t> block;
    for (unsigned seed : {4u, 5u}) {
        // Mostly set, so distances grow: the inverse of a sparse scene.
        Pixels p = binaryScene(157, 96 + seed, seed);
        // Inverting the sparse scene leaves large set regions, so distances grow well past 1.
        for (uint8_t &v : p.v)
            v = v ? 0 : 1;
        // Seed 4 reads through a view into a wider block and seed 5 through a padded image, so
        // both pitch handlings are compared; block keeps the view's pixels alive.
        const Image src = imageOf(p, QIT_BIN, seed == 4 ? Layout::View : Layout::Padded, &block);
        Matrix got(qmfDistanceTransform(src.get(), nullptr));
        ASSERT_TRUE(got);
        cv::Mat want;
        cv::distanceTransform(matOf(p), want, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        // Counts pixels whose float differs at all from OpenCV's precise L2 result: equality is
        // exact, with no tolerance.
        int off = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                off += valueAt(got.get(), x, y) != want.at<float>(y, x);
        EXPECT_EQ(off, 0) << seed;
    }
#endif
}

TEST(MorfoDistance, SplitSeparatesTouchingDiscsOnly)
{
    struct Case {
        int width, height;
        std::vector<std::array<double, 3>> discs;
        // Component counts of the drawn picture before and after the split.
        int before, after;
    } cases[] = {
        {90, 50, {{25, 25, 14}, {48, 27, 13}}, 1, 2},                // two overlapping
        {120, 50, {{20, 25, 12}, {41, 23, 12}, {62, 26, 12}}, 1, 3}, // a chain of three
        {60, 60, {{30, 31, 20}}, 1, 1},                              // one disc stays whole
        {100, 40, {{20, 20, 12}, {70, 20, 12}}, 2, 2},               // apart already
        {70, 45, {{0, 20, 15}, {24, 22, 12}}, 1, 2},                 // one cut by the border
    };
    for (const Case &c : cases) {
        Pixels p = blank(c.width, c.height);
        for (const auto &d : c.discs)
            disc(p, d[0], d[1], d[2]);
        ASSERT_EQ(components(p), c.before);
        // The source is unpadded so rows run back to back.
        Image out(qmfSplitTouching(imageOf(p, QIT_BIN, Layout::Unpadded).get(), nullptr, 8));
        ASSERT_TRUE(out);
        const Pixels got = pixelsOf(out.get());
        EXPECT_EQ(components(got), c.after) << c.width << "x" << c.height;
        // Only dividing pixels are cleared, and few of them.
        int cleared = 0;
        for (size_t i = 0; i < p.v.size(); ++i) {
            // The split may only clear pixels, never set one; each cleared pixel adds 1.
            ASSERT_LE(got.v[i], p.v[i]);
            cleared += p.v[i] - got.v[i];
        }
        // The cut is bounded by three pixels per row of height, e.g. at most 150 for the 90 x 50
        // case.
        EXPECT_LE(cleared, 3 * c.height) << c.width << "x" << c.height;
    }
    const Image src = imageOf(blank(5, 5), QIT_BIN);
    // A parameter of 0.5 and a NaN parameter are both refused with BAD_ARGUMENT.
    EXPECT_EQ(qmfSplitTouching(src.get(), nullptr, 0.5), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmfSplitTouching(src.get(), nullptr, std::nan("")), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

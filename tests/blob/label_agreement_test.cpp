// The labelling pass against a plain reference (label_reference.h), then
// one scan of the whole matrix per label for its count, box and image.  The
// library must give exactly the same blobs in the same order.
#include "blob_helpers.h"
#include "label_reference.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using labelref::kDx;
using labelref::kDy;
using labelref::Labelling;
using labelref::Pixel;
using labelref::referenceLabels;

// Reference result for one label: its pixel count, its inclusive bounding box, and a picture of
// that box with rows joined by '|', '#' for the label's own pixels and '.' for everything else,
// including other labels.
struct RefBlob {
    int count;
    __qx_rect box;
    std::string picture;
};

// Scans the whole matrix once per label from 1 to maxlab, so the output follows label order, which
// is the order the library's list must match. Labels with fewer than minArea pixels are dropped
// before their picture is built.
std::vector<RefBlob> referenceRawBlobs(const Labelling &l, uint32_t minArea)
{
    std::vector<RefBlob> out;
    for (int j = 1; j <= l.maxlab; ++j) {
        // The box starts inverted, with left and top at the far edge and right and bottom at 0, so
        // the first pixel found sets all four sides.
        RefBlob b{0, {l.width - 1, l.height - 1, 0, 0}, ""};
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                if (l.at(x, y) == j) {
                    ++b.count;
                    b.box.left = std::min(b.box.left, x);
                    b.box.top = std::min(b.box.top, y);
                    b.box.right = std::max(b.box.right, x);
                    b.box.bottom = std::max(b.box.bottom, y);
                }
        // The comparison is unsigned, like the library's minimum area. A count equal to the
        // minimum is kept: with minArea 3, components of 1 and 2 pixels are dropped and a 3-pixel
        // one stays.
        if (static_cast<uint32_t>(b.count) < minArea)
            continue;
        // A diagonal pair in a 2x2 box gives "#.|.#"; a pixel of another label inside the box
        // shows as '.'.
        for (int y = b.box.top; y <= b.box.bottom; ++y) {
            if (y > b.box.top)
                b.picture += '|';
            for (int x = b.box.left; x <= b.box.right; ++x)
                b.picture += l.at(x, y) == j ? '#' : '.';
        }
        out.push_back(b);
    }
    return out;
}

// Random scene (see labelref::fillRandom).
Image randomImage(std::mt19937 &rng, int w, int h, double density, bool strays)
{
    Image img = blankImage(w, h);
    labelref::fillRandom(img.get(), rng, density, strays);
    return img;
}

// Compares the library's raw list with the reference blob by blob, in order. The blob's leftTop is
// the box's top-left corner, its width and height come from the inclusive box (right - left + 1),
// its raw rect equals the box, and its picture must match. The size assertion stops the loop
// before it indexes past either vector.
void expectSameRawBlobs(const QxImage *img, bool eight, uint32_t minArea)
{
    const std::vector<RefBlob> want = referenceRawBlobs(referenceLabels(img, eight), minArea);
    BlobList list(qxTransToRawList(img, eight, minArea));
    ASSERT_NE(list, nullptr);
    const std::vector<QxBlob *> got = blobsOf(list.get());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const QxBlob *b = got[i];
        ASSERT_EQ(b->encoder, BLOB_RAW);
        EXPECT_EQ(b->leftTop.x, want[i].box.left);
        EXPECT_EQ(b->leftTop.y, want[i].box.top);
        EXPECT_EQ(b->width, want[i].box.right - want[i].box.left + 1);
        EXPECT_EQ(b->height, want[i].box.bottom - want[i].box.top + 1);
        const __qx_rect r = rawOf(b)->rect;
        EXPECT_EQ(r.left, want[i].box.left);
        EXPECT_EQ(r.top, want[i].box.top);
        EXPECT_EQ(r.right, want[i].box.right);
        EXPECT_EQ(r.bottom, want[i].box.bottom);
        EXPECT_EQ(rawPicture(b), want[i].picture);
        ASSERT_EQ(rawOf(b)->image.imageType, QIT_BIN);
    }
}

// Cluster collection read literally: every pixel of value exactly 1 seeds
// (full scan) and its points are listed breadth first.
std::vector<std::vector<Pixel>> referenceClusters(const QxImage *img, bool eight,
                                                  const std::vector<Pixel> &seeds)
{
    // A working copy of the pixel values; pixels are zeroed as they are taken, so each pixel joins
    // at most one cluster and the source image is not changed.
    std::vector<uint8_t> work(static_cast<size_t>(img->width) * img->height);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            work[y * img->width + x] = pixelValue(img, x, y);
    std::vector<std::vector<Pixel>> out;
    // Seeds are tried in the order given. A seed whose value is not exactly 1, or that an earlier
    // cluster already took, starts nothing.
    for (Pixel s : seeds) {
        if (work[s.y * img->width + s.x] != 1)
            continue;
        std::vector<Pixel> pts{s};
        std::deque<Pixel> queue{s};
        work[s.y * img->width + s.x] = 0;
        while (!queue.empty()) {
            Pixel p = queue.front();
            queue.pop_front();
            // Neighbours are visited in kDx/kDy order, which fixes the breadth-first point order
            // the library must reproduce. Four connectivity uses only the first four offsets.
            for (int n = 0; n < (eight ? 8 : 4); ++n) {
                int nx = p.x + kDx[n], ny = p.y + kDy[n];
                if (nx < 0 || ny < 0 || nx >= img->width || ny >= img->height ||
                    work[ny * img->width + nx] != 1)
                    continue;
                work[ny * img->width + nx] = 0;
                pts.push_back({nx, ny});
                queue.push_back({nx, ny});
            }
        }
        // Only clusters of at least two points are kept; a lone seed pixel gives no cluster.
        if (pts.size() > 1)
            out.push_back(pts);
    }
    return out;
}

void expectSameClusters(const QxImage *img, bool eight, int level)
{
    std::vector<Pixel> seeds;
    // Seeds are sampled on a grid of step 2^level, capped at 2^10. Level 0 or below gives step 1;
    // level 2 gives step 4, so only pixels at x and y multiples of 4 seed. Any nonzero pixel
    // becomes a seed here, but referenceClusters starts only from value 1.
    const int step = level > 0 ? 1 << std::min(level, 10) : 1;
    for (int y = 0; y < img->height; y += step)
        for (int x = 0; x < img->width; x += step)
            if (pixelValue(img, x, y))
                seeds.push_back({x, y});
    const auto want = referenceClusters(img, eight, seeds);
    BlobList list(qxTransToClusterList(img, eight, level));
    const std::vector<QxBlob *> got = blobsOf(list.get());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts at -1, so the count assertion fails if the call does not write it.
        int32_t count = -1;
        const __qx_point_ *pts = qxbGetClusterData(got[i], &count);
        ASSERT_NE(pts, nullptr);
        ASSERT_EQ(count, static_cast<int32_t>(want[i].size()));
        for (int32_t k = 0; k < count; ++k) {
            ASSERT_EQ(pts[k].x, want[i][k].x) << "point " << k;
            ASSERT_EQ(pts[k].y, want[i][k].y) << "point " << k;
        }
    }
}

// Size, fill density and the strays flag passed to labelref::fillRandom.
struct Scene {
    int width, height;
    double density;
    bool strays;
};

// Covers sparse to nearly full fills, one-column and one-row images, a full 2x2 image, and widths
// over 64.
const Scene kScenes[] = {
    {40, 30, 0.05, false},
    {40, 30, 0.3, false},
    {40, 30, 0.5, false},
    {40, 30, 0.59, false},
    {40, 30, 0.75, false},
    {40, 30, 0.95, false},
    {1, 60, 0.6, false},
    {60, 1, 0.6, false},
    {37, 23, 0.45, true},
    {37, 23, 0.7, true},
    {64, 64, 0.55, true},
    {2, 2, 1.0, false},
    // Rows longer than one 64-pixel block, runs crossing block edges.
    {131, 17, 0.6, false},
    {200, 9, 0.97, false},
    {129, 12, 0.5, true},
};

TEST(LabelAgreement, RawListsMatchTheReferenceOnRandomScenes)
{
    // A fixed seed makes every run draw the same scenes.
    std::mt19937 rng(7);
    for (const Scene &s : kScenes)
        for (int round = 0; round < 4; ++round) {
            Image img = randomImage(rng, s.width, s.height, s.density, s.strays);
            for (bool eight : {false, true}) {
                SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " density "
                                                << s.density << " eight " << eight);
                expectSameRawBlobs(img.get(), eight, 0);
                // A minimum area of 3 also checks that the filtered list keeps the reference's
                // order.
                expectSameRawBlobs(img.get(), eight, 3);
            }
        }
}

TEST(LabelAgreement, ClusterListsMatchTheReferenceOrderOnRandomScenes)
{
    std::mt19937 rng(11);
    for (const Scene &s : kScenes)
        for (int round = 0; round < 3; ++round) {
            Image img = randomImage(rng, s.width, s.height, s.density, s.strays);
            for (bool eight : {false, true})
                for (int level : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message()
                                 << s.width << "x" << s.height << " density " << s.density
                                 << " eight " << eight << " level " << level);
                    expectSameClusters(img.get(), eight, level);
                }
        }
}

// Columns beyond 65535 take the wide pixel form of the fill: the same
// labels and points, with their true coordinates.
TEST(LabelAgreement, ImagesWiderThan65535Columns)
{
    Image img = blankImage(70000, 3);
    // This run crosses column 65535, and the pixel at (65540, 0) above it joins it under either
    // connectivity.
    for (int x = 65530; x <= 65545; ++x)
        *pixelAt(img.get(), x, 1) = 1;
    for (int x = 69990; x < 70000; ++x)
        *pixelAt(img.get(), x, 2) = 1;
    *pixelAt(img.get(), 65540, 0) = 1;
    *pixelAt(img.get(), 69989, 1) = 1;
    for (int x = 10; x <= 20; ++x)
        *pixelAt(img.get(), x, 2) = 1;
    for (bool eight : {false, true}) {
        SCOPED_TRACE(eight);
        expectSameRawBlobs(img.get(), eight, 0);
        expectSameClusters(img.get(), eight, 0);
        expectSameClusters(img.get(), eight, 1);
    }
    // Four connectivity: (69989, 1) touches (69990, 2) only at a corner, so there are four blobs.
    // The first pixel in raster order is (65540, 0), so blob 0 is the run below it: columns 65530
    // to 65545 give width 16, and rows 0 and 1 give height 2.
    BlobList list(qxTransToRawList(img.get(), 0, 0));
    std::vector<QxBlob *> blobs = blobsOf(list.get());
    ASSERT_EQ(blobs.size(), 4u);
    EXPECT_EQ(blobs[0]->leftTop.x, 65530);
    EXPECT_EQ(blobs[0]->width, 16);
    EXPECT_EQ(blobs[0]->height, 2);
}

// Tens of thousands of components: a pass that scanned the whole image once
// per label would need billions of steps here; the linear one takes a
// moment.  Every blob is a single pixel, in raster order.
TEST(LabelAgreement, ManyComponentsInOnePass)
{
    const int side = 600;
    Image img = blankImage(side, side);
    // Pixels on every second row and column never touch, even diagonally, so the 600x600 image has
    // 300 * 300 = 90000 single-pixel components.
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            *pixelAt(img.get(), x, y) = 1;
    BlobList list(qxTransToRawList(img.get(), 1, 0));
    std::vector<QxBlob *> blobs = blobsOf(list.get());
    ASSERT_EQ(blobs.size(), static_cast<size_t>(side / 2 * side / 2));
    // Checks every 997th blob against raster order: blob 997 sits at column (997 % 300) * 2 = 194
    // and row (997 / 300) * 2 = 6.
    for (size_t i = 0; i < blobs.size(); i += 997) {
        EXPECT_EQ(blobs[i]->leftTop.x, static_cast<int>(i % (side / 2)) * 2);
        EXPECT_EQ(blobs[i]->leftTop.y, static_cast<int>(i / (side / 2)) * 2);
        EXPECT_EQ(blobs[i]->width, 1);
    }
}

// Images of 0 and 1 label by runs, others by the fill: one pixel above 1,
// wherever it lies (first or last row, inside a 64-pixel block or in the
// short block at the row's end), gives the fill's blobs, not the runs'.
TEST(LabelAgreement, OnePixelAboveOneAnywhereGivesTheFillsBlobs)
{
    std::mt19937 rng(19);
    Image base = randomImage(rng, 150, 7, 0.62, false);
    // Spots on the first and last rows, at both sides of the 63/64 block edge, and at 130 and 149,
    // inside the short block that starts at column 128 of a 150-pixel row.
    const Pixel spots[] = {{0, 0}, {63, 0}, {64, 3}, {130, 4}, {149, 6}, {70, 6}};
    for (Pixel p : spots)
        for (uint8_t value : {2, 255}) {
            // Each spot and value gets a fresh copy of the base scene, so exactly one pixel is
            // above 1.
            Image img = blankImage(150, 7);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 150; ++x)
                    *pixelAt(img.get(), x, y) = pixelValue(base.get(), x, y);
            *pixelAt(img.get(), p.x, p.y) = value;
            for (bool eight : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << p.x << "," << p.y << " = " << int(value) << " eight " << eight);
                expectSameRawBlobs(img.get(), eight, 0);
            }
        }
}

// An unpadded source (rows one byte apart from the next) labels the same.
TEST(LabelAgreement, UnpaddedSourceLabelsTheSame)
{
    std::mt19937 rng(3);
    Image padded = randomImage(rng, 13, 9, 0.5, false);
    Image packed(qxCreateImageE1(QIT_BIN, 13, 9, 0));
    ASSERT_NE(packed, nullptr);
    // The copy is made pixel by pixel, so the two images differ only in their row layout.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            *pixelAt(packed.get(), x, y) = pixelValue(padded.get(), x, y);
    expectSameRawBlobs(packed.get(), true, 0);
}

} // namespace

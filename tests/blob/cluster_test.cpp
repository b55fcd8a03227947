// Cluster blobs: points in breadth-first order, the sampled seed grid, and
// the accessors.
#include "blob_helpers.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int, int>> pointsOf(const QxBlob *blob)
{
    int32_t n = 0;
    const __qx_point_ *pts = qxbGetClusterData(blob, &n);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; pts && i < n; ++i)
        out.emplace_back(pts[i].x, pts[i].y);
    return out;
}

using Points = std::vector<std::pair<int, int>>;

TEST(ClusterList, SinglePixelsMakeNoBlob)
{
    Image lone = imageFrom({"....", ".#..", "...."});
    EXPECT_EQ(qxTransToClusterList(lone.get(), 1, 0), nullptr);
    Image pair = imageFrom({"....", ".##.", "...."});
    BlobList list(qxTransToClusterList(pair.get(), 0, 0));
    ASSERT_EQ(qsqGetCount(list.get()), 1);
    const QxBlob *b = blobsOf(list.get())[0];
    EXPECT_EQ(b->encoder, BLOB_CLUSTER);
    EXPECT_EQ(qxbGetClusterSize(b), 2);
    EXPECT_EQ(b->leftTop.x, 1);
    EXPECT_EQ(b->leftTop.y, 1);
    EXPECT_EQ(b->width, 2);
    EXPECT_EQ(b->height, 1);
}

TEST(ClusterList, PointsComeBreadthFirstFromTheSeed)
{
    BlobList run(qxTransToClusterList(imageFrom({"###"}).get(), 0, 0));
    EXPECT_EQ(pointsOf(blobsOf(run.get())[0]), (Points{{0, 0}, {1, 0}, {2, 0}}));
    // The pixel below the seed follows the seed's right neighbour.
    BlobList ell(qxTransToClusterList(imageFrom({"###", "#.."}).get(), 0, 0));
    EXPECT_EQ(pointsOf(blobsOf(ell.get())[0]), (Points{{0, 0}, {1, 0}, {0, 1}, {2, 0}}));
    // 8-connected: the diagonals come after the four direct neighbours, in
    // the order lower left, upper left, upper right, lower right.
    BlobList star(qxTransToClusterList(imageFrom({"#.#", ".#.", "#.#"}).get(), 1, 0));
    ASSERT_EQ(qsqGetCount(star.get()), 1);
    EXPECT_EQ(pointsOf(blobsOf(star.get())[0]), (Points{{0, 0}, {1, 1}, {0, 2}, {2, 0}, {2, 2}}));
}

TEST(ClusterList, SampledSeedsSkipComponentsOffTheGrid)
{
    // level 2: seeds on columns and rows that are multiples of 4.
    Image off = blankImage(12, 12);
    for (int y = 5; y <= 7; ++y)
        for (int x = 5; x <= 7; ++x)
            *pixelAt(off.get(), x, y) = 1;
    EXPECT_EQ(qxTransToClusterList(off.get(), 0, 2), nullptr); // no seed at all
    *pixelAt(off.get(), 4, 4) = 1;                             // now (4, 4) seeds: 8-connected
    BlobList found(qxTransToClusterList(off.get(), 1, 2));
    ASSERT_EQ(qsqGetCount(found.get()), 1);
    EXPECT_EQ(qxbGetClusterSize(blobsOf(found.get())[0]), 10);
    // A full scan finds it without the grid.
    BlobList full(qxTransToClusterList(off.get(), 1, 0));
    EXPECT_EQ(qsqGetCount(full.get()), 1);
}

TEST(ClusterList, EmptyResultDependsOnTheScan)
{
    Image singles = imageFrom({"#...#", ".....", "..#.."});
    // Full scan: no blob means null.
    EXPECT_EQ(qxTransToClusterList(singles.get(), 0, 0), nullptr);
    // Sampled: seeds were found, so an empty list.
    BlobList sampled(qxTransToClusterList(singles.get(), 0, 1));
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(qsqGetCount(sampled.get()), 0);
    // Levels above 10 use a step of 1024: only (0, 0) can seed here.
    BlobList coarse(qxTransToClusterList(singles.get(), 0, 40));
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(qsqGetCount(coarse.get()), 0);
}

TEST(ClusterList, RefusesNonBinaryImages)
{
    EXPECT_EQ(qxTransToClusterList(nullptr, 0, 0), nullptr);
    EXPECT_EQ(qxTransToClusterList(imageFrom({"##"}, QIT_GRAY).get(), 0, 0), nullptr);
}

TEST(ClusterBlob, EveryPixelInRasterOrder)
{
    Image img = imageFrom({"..#", "#..", ".2."});
    Blob blob(qxTransToClusterBlob(img.get(), nullptr));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(pointsOf(blob.get()), (Points{{2, 0}, {0, 1}, {1, 2}}));
    const auto *data = static_cast<const QxBlobClusterData *>(blob->pDataHandler);
    EXPECT_EQ(data->rect.left, 0);
    EXPECT_EQ(data->rect.top, 0);
    EXPECT_EQ(data->rect.right, 2);
    EXPECT_EQ(data->rect.bottom, 2);
    EXPECT_EQ(blob->width, 3);

    // Destination rules.
    EXPECT_EQ(qxTransToClusterBlob(blankImage(2, 2).get(), blob.get()), blob.get());
    EXPECT_EQ(qxbGetClusterSize(blob.get()), 3);
    EXPECT_EQ(qxTransToClusterBlob(blankImage(2, 2).get(), nullptr), nullptr);
    EXPECT_EQ(qxTransToClusterBlob(imageFrom({"#"}, QIT_GRAY).get(), blob.get()), nullptr);
    EXPECT_EQ(qxbGetClusterSize(blob.get()), 3);
    EXPECT_EQ(qxTransToClusterBlob(imageFrom({"#"}).get(), blob.get()), blob.get());
    EXPECT_EQ(qxbGetClusterSize(blob.get()), 1);
}

TEST(ClusterBlob, AccessorsRefuseOtherBlobs)
{
    Image img = imageFrom({"##"});
    Blob raw(qxCreateBlobEx(img.get(), 0));
    int32_t count = -7;
    EXPECT_EQ(qxbGetClusterData(raw.get(), &count), nullptr);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(qxbGetClusterSize(raw.get()), 0);
    EXPECT_EQ(qxbGetClusterData(nullptr, &count), nullptr);
    EXPECT_EQ(qxbGetClusterSize(nullptr), 0);
    Blob cluster(qxCreateBlobEx(img.get(), 3));
    EXPECT_NE(qxbGetClusterData(cluster.get(), nullptr), nullptr);
}

TEST(ClusterE1, UsesFourConnectivityAndStepFour)
{
    // Components of 4 pixels at (0, 0) and of 6 pixels at (4, 0) seed on
    // the grid; the 9-pixel one at (10, 1) does not, and it touches the
    // 6-pixel one only at a corner.
    Image img = imageFrom({"##..######...", "##........###", "..........###", "..........###"});
    BlobList out(qxCreateSequence(nullptr));
    EXPECT_EQ(qxTransToClusterBlobE1(img.get(), 5, out.get()), 2);
    std::vector<QxBlob *> kept = blobsOf(out.get());
    EXPECT_EQ(qxbGetArea(kept[0]), 6u);
    EXPECT_EQ(qxbGetArea(kept[1]), 4u);
    EXPECT_EQ(qxTransToClusterBlobE1(img.get(), 5, nullptr), 0);
}

} // namespace

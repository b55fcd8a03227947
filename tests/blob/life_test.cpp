// The blob record: layout, life cycle, copies, accessors and list release.
#include "blob_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The records are read field by field by other libraries.
static_assert(offsetof(QxBlob, objKind) == 0);
static_assert(offsetof(QxBlob, tag) == 4);
static_assert(offsetof(QxBlob, encoder) == 8);
static_assert(offsetof(QxBlob, leftTop) == 12);
static_assert(offsetof(QxBlob, width) == 20);
static_assert(offsetof(QxBlob, height) == 24);
// These offsets are checked at compile time, so a change to the record layout fails the build.
static_assert(offsetof(QxBlob, pDataHandler) == 32);
static_assert(sizeof(QxBlob) == 40);
// Both data records start with their rect. The raw image and the cluster count both sit at 16, and
// the cluster points at 24.
static_assert(offsetof(QxBlobRawData, rect) == 0);
static_assert(offsetof(QxBlobRawData, image) == 16);
static_assert(offsetof(QxBlobClusterData, rect) == 0);
static_assert(offsetof(QxBlobClusterData, count) == 16);
static_assert(offsetof(QxBlobClusterData, pts) == 24);

// A fresh blob has the blob kind, tag 0, no encoder and zero size and offset. It counts as empty
// and not normal. qxbSetTag returns the blob itself, so calls can be chained.
TEST(BlobLife, NewBlobIsEmptyAndAccessorsAnswerItsFields)
{
    Blob blob(qxCreateBlob());
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->objKind, QX_KIND_BLOB);
    EXPECT_EQ(qxbGetTag(blob.get()), 0);
    EXPECT_EQ(qxbGetEncoder(blob.get()), BLOB_NONE);
    EXPECT_EQ(qxbIsEmpty(blob.get()), 1);
    EXPECT_EQ(qxbIsNormal(blob.get()), 0);
    EXPECT_EQ(qxbGetWidth(blob.get()), 0);
    EXPECT_EQ(qxbGetHeight(blob.get()), 0);
    __qx_point_ at = qxbGetOffset(blob.get());
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(qxbSetTag(blob.get(), 42), blob.get());
    EXPECT_EQ(qxbGetTag(blob.get()), 42);
}

// Getters on null answer -1, with -1 for both offset coordinates. qxbIsEmpty answers 1 and
// qxbIsNormal 0, mutators return null, and the destroy and release calls return without effect.
TEST(BlobLife, NullBlobAnswersDefaults)
{
    EXPECT_EQ(qxbGetEncoder(nullptr), -1);
    EXPECT_EQ(qxbGetTag(nullptr), -1);
    EXPECT_EQ(qxbGetWidth(nullptr), -1);
    EXPECT_EQ(qxbGetHeight(nullptr), -1);
    EXPECT_EQ(qxbGetOffset(nullptr).x, -1);
    EXPECT_EQ(qxbGetOffset(nullptr).y, -1);
    EXPECT_EQ(qxbIsNormal(nullptr), 0);
    EXPECT_EQ(qxbIsEmpty(nullptr), 1);
    EXPECT_EQ(qxbSetTag(nullptr, 3), nullptr);
    EXPECT_EQ(qxbClear(nullptr), nullptr);
    EXPECT_EQ(qxbClone(nullptr, nullptr), nullptr);
    qxDestroyBlob(nullptr);
    qxbReleaseBlobList(nullptr);
    qxReleaseBlobList(nullptr);
    // qxReleaseBlobList takes the address of the list pointer and accepts one that already holds
    // null.
    QxSequence *none = nullptr;
    qxReleaseBlobList(&none);
}

// Clearing resets the encoder, the data handler, the size and the offset, but the tag survives.
TEST(BlobLife, ClearKeepsTheTagAndDropsTheData)
{
    Image img = imageFrom({"....", ".##.", "..#."});
    Blob blob(qxCreateBlobEx(img.get(), 0));
    ASSERT_NE(blob, nullptr);
    qxbSetTag(blob.get(), 9);
    ASSERT_EQ(qxbGetEncoder(blob.get()), BLOB_RAW);
    EXPECT_EQ(qxbClear(blob.get()), blob.get());
    EXPECT_EQ(qxbGetEncoder(blob.get()), BLOB_NONE);
    EXPECT_EQ(blob->pDataHandler, nullptr);
    EXPECT_EQ(qxbGetWidth(blob.get()), 0);
    EXPECT_EQ(qxbGetOffset(blob.get()).x, 0);
    EXPECT_EQ(qxbGetTag(blob.get()), 9);
}

// Kind 0 gives a raw blob and kind 3 a cluster blob. Kind 2, or a null image, still returns a
// blob, but with no encoder.
TEST(BlobLife, CreateExFillsByKind)
{
    Image img = imageFrom({"....", ".##.", "..#."});
    Blob raw(qxCreateBlobEx(img.get(), 0));
    Blob cluster(qxCreateBlobEx(img.get(), 3));
    Blob other(qxCreateBlobEx(img.get(), 2));
    Blob noImage(qxCreateBlobEx(nullptr, 3));
    EXPECT_EQ(qxbGetEncoder(raw.get()), BLOB_RAW);
    EXPECT_EQ(qxbGetEncoder(cluster.get()), BLOB_CLUSTER);
    // The image has three foreground pixels, so the cluster holds three points.
    EXPECT_EQ(qxbGetClusterSize(cluster.get()), 3);
    EXPECT_EQ(qxbGetEncoder(other.get()), BLOB_NONE);
    EXPECT_EQ(qxbGetEncoder(noImage.get()), BLOB_NONE);
    // A cluster conversion refuses a gray image: no blob at all.
    Image gray = imageFrom({"#"}, QIT_GRAY);
    EXPECT_EQ(qxCreateBlobEx(gray.get(), 3), nullptr);
    // The raw conversion gives the empty blob back for it.
    Blob rawOfGray(qxCreateBlobEx(gray.get(), 0));
    ASSERT_NE(rawOfGray, nullptr);
    EXPECT_EQ(qxbIsEmpty(rawOfGray.get()), 1);
}

// Runs for a raw blob and a cluster blob. The tag and geometry are copied, and the copy gets its
// own data handler.
TEST(BlobLife, CloneCopiesDeeplyForEachKind)
{
    Image img = imageFrom({".#..", ".##.", "...#"});
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        Blob src(qxCreateBlobEx(img.get(), kind));
        qxbSetTag(src.get(), 5);
        Blob copy(qxbClone(src.get(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->encoder, src->encoder);
        EXPECT_EQ(copy->tag, 5);
        EXPECT_EQ(copy->leftTop.x, src->leftTop.x);
        EXPECT_EQ(copy->width, src->width);
        EXPECT_EQ(copy->height, src->height);
        EXPECT_NE(copy->pDataHandler, src->pDataHandler);
        if (kind == 0) {
            EXPECT_EQ(rawPicture(copy.get()), rawPicture(src.get()));
            // Changing one image leaves the other alone.
            *pixelAt(&static_cast<QxBlobRawData *>(copy->pDataHandler)->image, 1, 0) = 1;
            EXPECT_NE(rawPicture(copy.get()), rawPicture(src.get()));
        } else {
            int32_t n = 0, m = 0;
            const __qx_point_ *a = qxbGetClusterData(src.get(), &n);
            const __qx_point_ *b = qxbGetClusterData(copy.get(), &m);
            ASSERT_EQ(n, m);
            EXPECT_NE(a, b);
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y);
        }
    }
}

// Cloning a 2x2 cluster onto a raw blob replaces its data, so the destination becomes a cluster of
// 4 points.
TEST(BlobLife, CloneIntoAFilledDestinationReplacesItsData)
{
    Image small = imageFrom({"#"});
    Image big = imageFrom({"##", "##"});
    Blob src(qxCreateBlobEx(big.get(), 3));
    Blob dst(qxCreateBlobEx(small.get(), 0));
    EXPECT_EQ(qxbClone(src.get(), dst.get()), dst.get());
    EXPECT_EQ(qxbGetEncoder(dst.get()), BLOB_CLUSTER);
    EXPECT_EQ(qxbGetClusterSize(dst.get()), 4);
    // The same blob as source and destination is left alone.
    EXPECT_EQ(qxbClone(src.get(), src.get()), src.get());
    EXPECT_EQ(qxbGetClusterSize(src.get()), 4);
    // An empty source clears the destination.
    Blob empty(qxCreateBlob());
    EXPECT_EQ(qxbClone(empty.get(), dst.get()), dst.get());
    EXPECT_EQ(qxbIsEmpty(dst.get()), 1);
}

// Six isolated pixels under four connectivity with minimum area 0 give six blobs.
// qxbReleaseBlobList empties the sequence but leaves it usable; qxReleaseBlobList frees the
// sequence and sets the caller's pointer to null.
TEST(BlobLife, ReleaseDestroysTheBlobsAndTheSequence)
{
    Image img = imageFrom({"#.#.#", ".....", "#.#.#"});
    QxSequence *list = qxTransToRawList(img.get(), 0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(qsqGetCount(list), 6);
    qxbReleaseBlobList(list);
    EXPECT_EQ(qsqGetCount(list), 0);
    qxReleaseBlobList(&list);
    EXPECT_EQ(list, nullptr);
}

// The library leaves the caller's last error as it was.
TEST(BlobLife, LastErrorIsLeftAlone)
{
    Image img = imageFrom({"##.", "..#"});
    // The error is set before the calls, and both a successful call and a failing one (null image)
    // must leave it unchanged. It is reset at the end so later tests start from QX_ERR_NONE.
    qxeSetLastError(QX_ERR_BAD_SIZE);
    BlobList list(qxTransToRawList(img.get(), 1, 0));
    Blob blob(qxCreateBlobEx(img.get(), 3));
    EXPECT_EQ(qxTransToRawList(nullptr, 0, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    qxeSetLastError(QX_ERR_NONE);
}

} // namespace

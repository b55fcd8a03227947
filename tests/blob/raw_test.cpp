// Raw blobs: the whole foreground as one blob, one blob per component, and
// the record-holder selection of the E1 form.
#include "blob_helpers.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> pictures(QxSequence *list)
{
    std::vector<std::string> out;
    for (QxBlob *b : blobsOf(list))
        out.push_back(rawPicture(b));
    return out;
}

TEST(RawList, TinyImages)
{
    EXPECT_EQ(qxTransToRawList(imageFrom({"#"}).get(), 1, 0), nullptr);
    EXPECT_EQ(qxTransToRawList(imageFrom({"."}).get(), 1, 0), nullptr);
    BlobList pair(qxTransToRawList(imageFrom({"##"}).get(), 0, 0));
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(qsqGetCount(pair.get()), 1);
    EXPECT_EQ(rawPicture(blobsOf(pair.get())[0]), "##");
    BlobList column(qxTransToRawList(imageFrom({"#", "#"}).get(), 0, 0));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(qsqGetCount(column.get()), 1);
}

TEST(RawList, RefusesWhatIsNotABinaryImageWithComponents)
{
    EXPECT_EQ(qxTransToRawList(nullptr, 0, 0), nullptr);
    EXPECT_EQ(qxTransToRawList(imageFrom({"##", "##"}, QIT_GRAY).get(), 0, 0), nullptr);
    EXPECT_EQ(qxTransToRawList(blankImage(5, 4).get(), 1, 0), nullptr);
    Image view(qxCreateImageEx(QIT_BIN, 4, 4, 1, nullptr, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(qxTransToRawList(view.get(), 1, 0), nullptr);
}

TEST(RawList, CornerTouchDependsOnConnectivity)
{
    Image img = imageFrom({"#.", ".#"});
    BlobList four(qxTransToRawList(img.get(), 0, 0));
    BlobList eight(qxTransToRawList(img.get(), 1, 0));
    EXPECT_EQ(qsqGetCount(four.get()), 2);
    ASSERT_EQ(qsqGetCount(eight.get()), 1);
    EXPECT_EQ(rawPicture(blobsOf(eight.get())[0]), "#.|.#");
}

TEST(RawList, MinimumAreaIsInclusive)
{
    // Components of 3, 2 and 1 pixels.
    Image img = imageFrom({"###.##.#"});
    EXPECT_EQ(qsqGetCount(BlobList(qxTransToRawList(img.get(), 0, 0)).get()), 3);
    EXPECT_EQ(qsqGetCount(BlobList(qxTransToRawList(img.get(), 0, 2)).get()), 2);
    EXPECT_EQ(qsqGetCount(BlobList(qxTransToRawList(img.get(), 0, 3)).get()), 1);
    // Every component too small: an empty list, not null.
    BlobList none(qxTransToRawList(img.get(), 0, 4));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(qsqGetCount(none.get()), 0);
    // The area is compared unsigned: a huge minimum keeps nothing.
    BlobList huge(qxTransToRawList(img.get(), 0, 0x80000000u));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(qsqGetCount(huge.get()), 0);
}

TEST(RawList, LabelsFollowTheFirstPixelInRasterOrder)
{
    Image img = imageFrom({"....#", "....#", "#....", "#...."});
    BlobList list(qxTransToRawList(img.get(), 1, 0));
    std::vector<QxBlob *> blobs = blobsOf(list.get());
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0]->leftTop.x, 4);
    EXPECT_EQ(blobs[1]->leftTop.x, 0);
    EXPECT_EQ(blobs[1]->leftTop.y, 2);
}

TEST(RawList, UShapeIsOneComponentWithItsBoxAndImage)
{
    Image img = imageFrom({"......", ".#..#.", ".#..#.", ".####.", "......"});
    BlobList list(qxTransToRawList(img.get(), 0, 0));
    std::vector<QxBlob *> blobs = blobsOf(list.get());
    ASSERT_EQ(blobs.size(), 1u);
    const QxBlob *b = blobs[0];
    EXPECT_EQ(b->encoder, BLOB_RAW);
    EXPECT_EQ(b->leftTop.x, 1);
    EXPECT_EQ(b->leftTop.y, 1);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->height, 3);
    EXPECT_EQ(rawOf(b)->rect.right, 4);
    EXPECT_EQ(rawOf(b)->rect.bottom, 3);
    EXPECT_EQ(rawPicture(b), "#..#|#..#|####");
}

TEST(RawList, SourceImageIsNotChanged)
{
    Image img = imageFrom({"#.#", "###"});
    std::string before = "#.#|###";
    BlobList list(qxTransToRawList(img.get(), 1, 0));
    std::string after;
    for (int y = 0; y < 2; ++y) {
        if (y)
            after += '|';
        for (int x = 0; x < 3; ++x)
            after += pixelValue(img.get(), x, y) ? '#' : '.';
    }
    EXPECT_EQ(after, before);
}

// A value other than 1 starts a component but never joins one: the 2 seeds
// first here and takes the 1s right of it; the 1s left of it come first.
TEST(RawList, OnlyExactOnesJoin)
{
    Image img = imageFrom({"#2##"});
    BlobList list(qxTransToRawList(img.get(), 0, 0));
    EXPECT_EQ(pictures(list.get()), (std::vector<std::string>{"#", "###"}));
    Image later = imageFrom({"##2#"});
    BlobList second(qxTransToRawList(later.get(), 0, 0));
    EXPECT_EQ(pictures(second.get()), (std::vector<std::string>{"##", "##"}));
}

TEST(RawBlob, WholeForegroundKeepsValues)
{
    Image img = imageFrom({".....", "..#..", ".2..#", "....."});
    Blob blob(qxTransToRawBlob(img.get(), nullptr));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->encoder, BLOB_RAW);
    EXPECT_EQ(blob->leftTop.x, 1);
    EXPECT_EQ(blob->leftTop.y, 1);
    EXPECT_EQ(blob->width, 4);
    EXPECT_EQ(blob->height, 2);
    const QxBlobRawData *raw = rawOf(blob.get());
    EXPECT_EQ(raw->rect.left, 1);
    EXPECT_EQ(raw->rect.right, 4);
    EXPECT_EQ(raw->rect.bottom, 2);
    EXPECT_EQ(raw->image.imageType, QIT_BIN);
    EXPECT_EQ(pixelValue(&raw->image, 1, 0), 1);
    EXPECT_EQ(pixelValue(&raw->image, 0, 1), 2);
    EXPECT_EQ(pixelValue(&raw->image, 3, 1), 1);
    EXPECT_EQ(pixelValue(&raw->image, 0, 0), 0);
}

TEST(RawBlob, DestinationRules)
{
    Image some = imageFrom({"#.", ".#"});
    Blob dst(qxTransToRawBlob(some.get(), nullptr));
    void *old = dst->pDataHandler;
    // No foreground, wrong type, null image: the destination as it was.
    EXPECT_EQ(qxTransToRawBlob(blankImage(3, 3).get(), dst.get()), dst.get());
    EXPECT_EQ(qxTransToRawBlob(imageFrom({"#"}, QIT_GRAY).get(), dst.get()), dst.get());
    EXPECT_EQ(qxTransToRawBlob(nullptr, dst.get()), dst.get());
    EXPECT_EQ(dst->pDataHandler, old);
    EXPECT_EQ(qxTransToRawBlob(blankImage(3, 3).get(), nullptr), nullptr);
    // A filled destination is cleared and refilled.
    Image other = imageFrom({"...", ".##"});
    EXPECT_EQ(qxTransToRawBlob(other.get(), dst.get()), dst.get());
    EXPECT_EQ(rawPicture(dst.get()), "##");
    EXPECT_EQ(dst->leftTop.y, 1);
}

// Components of 5, 10, 3 and 8 pixels, in this label order, plus single
// pixels that the E1 form never keeps.
Image selectionScene()
{
    return imageFrom({"#####.##########.###.########.#", "..............................."});
}

TEST(RawE1, KeepsTheRecordHoldersLargestFirst)
{
    Image img = selectionScene();
    BlobList out(qxCreateSequence(nullptr));
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 2, out.get()), 2);
    std::vector<QxBlob *> kept = blobsOf(out.get());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(qxbGetArea(kept[0]), 10u);
    EXPECT_EQ(qxbGetArea(kept[1]), 5u);

    BlobList one(qxCreateSequence(nullptr));
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 1, one.get()), 1);
    EXPECT_EQ(qxbGetArea(blobsOf(one.get())[0]), 10u);

    // A limit below 1 counts as 1.
    BlobList zero(qxCreateSequence(nullptr));
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 0, zero.get()), 1);

    // Blobs already held count towards the limit: a second run puts its
    // first blob (5) in front of them unconditionally, then its 10 pushes
    // the old 5 off the back: 10, 5, 10.
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 2, out.get()), 3);
    kept = blobsOf(out.get());
    EXPECT_EQ(qxbGetArea(kept[0]), 10u);
    EXPECT_EQ(qxbGetArea(kept[1]), 5u);
    EXPECT_EQ(qxbGetArea(kept[2]), 10u);
}

int recycledBlobs = 0;
void destroyRecycled(void *blob)
{
    ++recycledBlobs;
    qxDestroyBlob(static_cast<QxBlob *>(blob));
}

// An output list whose recycler destroys the blobs: the ones the selection
// drops and the ones left at release each reach it once, and nothing is
// destroyed twice.
TEST(RawE1, OutputWithARecyclerReleasesEachBlobOnce)
{
    Image img = selectionScene();
    recycledBlobs = 0;
    QxSequence *out = qxCreateSequence(destroyRecycled);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 2, out), 2);
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 2, out), 3);
    EXPECT_EQ(recycledBlobs, 1); // the old 5 pushed off the back
    qxReleaseBlobList(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(recycledBlobs, 4);
}

TEST(RawE1, NullOutputOrNoComponents)
{
    Image img = selectionScene();
    EXPECT_EQ(qxTransToRawBlobE1(img.get(), 2, nullptr), 0);
    BlobList out(qxCreateSequence(nullptr));
    EXPECT_EQ(qxTransToRawBlobE1(blankImage(4, 4).get(), 2, out.get()), 0);
    EXPECT_EQ(qxTransToRawBlobE1(imageFrom({"#.#"}).get(), 2, out.get()), 0);
}

} // namespace

// A record whose last row runs past its recorded block is refused by every
// transform and measure that reads pixels, rather than read past the block.
TEST(RecordChecks, RowsPastTheBlockAreRefused)
{
    Image img = imageFrom({"##..", "##..", "...#"});
    Image gray = imageFrom({"1234", "5678", "9123"}, QIT_GRAY);
    img->size = static_cast<int64_t>(img->pitch) * 2 + 3; // one byte short
    gray->size = static_cast<int64_t>(gray->pitch) * 2 + 3;
    EXPECT_EQ(qxTransToRawList(img.get(), 1, 0), nullptr);
    EXPECT_EQ(qxTransToClusterList(img.get(), 1, 0), nullptr);
    EXPECT_EQ(qxTransToRawBlob(img.get(), nullptr), nullptr);
    EXPECT_EQ(qxTransToClusterBlob(img.get(), nullptr), nullptr);
    img->size += 1; // now it fits
    BlobList list(qxTransToRawList(img.get(), 1, 0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(qsqGetCount(list.get()), 2);
    QxBlob *square = blobsOf(list.get())[0];
    EXPECT_NE(qxbGetStrength(square, imageFrom({"1234", "5678", "9123"}, QIT_GRAY).get()), 0.0);
    EXPECT_EQ(qxbGetStrength(square, gray.get()), 0.0);
    gray->size += 1;
    EXPECT_NE(qxbGetStrength(square, gray.get()), 0.0);
}

// Matrix operations on records whose rows are not what the element type
// says (image records cast to matrices), on a matrix given as its own
// destination, and on views asked to take a larger shape.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct MatrixDeleter {
    void operator()(QxMatrix *m) const { qxDestroyMatrix(m); }
};
using Matrix = std::unique_ptr<QxMatrix, MatrixDeleter>;
struct ImageDeleter {
    void operator()(QxImage *i) const { qxDestroyImage(i); }
};
using Image = std::unique_ptr<QxImage, ImageDeleter>;

QxMatrix *asMatrix(QxImage *i)
{
    return reinterpret_cast<QxMatrix *>(i);
}

std::vector<uint8_t> bytesOf(const QxImage *i)
{
    return {i->data.ptr, i->data.ptr + i->size};
}

// QIT_EXT and QIT_HSV images carry type -1, whose element size (256 bytes)
// is far wider than their rows: walking them as matrices would run past
// their blocks, so flips, sub-copies and row copies leave them alone.
TEST(MatrixRecords, ImagesWithoutMatrixRowsAreLeftAlone)
{
    Image ext(qxCreateImageE2(5, 2, 20));
    Image hsv(qxCreateImageE3(QIT_HSV, 3, 2));
    for (QxImage *img : {ext.get(), hsv.get()}) {
        ASSERT_NE(img, nullptr);
        for (int64_t k = 0; k < img->size; ++k)
            img->data.ptr[k] = static_cast<uint8_t>(k);
        std::vector<uint8_t> before = bytesOf(img);
        for (int mode : {0, 1, 2})
            qxmFlip(asMatrix(img), mode);
        EXPECT_EQ(bytesOf(img), before);

        __qx_rect all{0, 0, 100, 100};
        EXPECT_EQ(qxmGetSub(asMatrix(img), nullptr, &all), nullptr);
        Matrix wide(qxCreateMatrix(-1, 2, 2));
        ASSERT_NE(wide, nullptr);
        __qx_rect again{0, 0, 100, 100};
        EXPECT_EQ(qxmGetSub(asMatrix(img), wide.get(), &again), wide.get());

        Image twin(img->imageType == QIT_EXT ? qxCreateImageE2(5, 2, 20)
                                             : qxCreateImageE3(QIT_HSV, 3, 2));
        ASSERT_NE(twin, nullptr);
        twin->pitch = img->pitch + 12; // differs: no whole-block copy
        std::vector<uint8_t> twinBefore = bytesOf(twin.get());
        qxmCopy(asMatrix(img), asMatrix(twin.get()), nullptr);
        EXPECT_EQ(bytesOf(twin.get()), twinBefore);
        twin->pitch = img->pitch;
    }
}

TEST(MatrixRecords, SubMatrixIntoItselfActsThroughATemporary)
{
    Matrix m(qxCreateMatrix(QX_8UC1, 4, 6));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            m->data.ptr[y * m->pitch + x] = static_cast<uint8_t>(10 * y + x);
    // 5 x 3 from (1, 1); then 5 x 4 from (1, 0), where each row overlaps
    // itself.
    __qx_rect rect{1, 1, 5, 3};
    ASSERT_EQ(qxmGetSub(m.get(), m.get(), &rect), m.get());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m->data.ptr[y * m->pitch + x], 10 * (y + 1) + x + 1) << y << "," << x;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            m->data.ptr[y * m->pitch + x] = static_cast<uint8_t>(10 * y + x);
    __qx_rect inRow{1, 0, 5, 3};
    ASSERT_EQ(qxmGetSub(m.get(), m.get(), &inRow), m.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m->data.ptr[y * m->pitch + x], 10 * y + x + 1) << y << "," << x;
}

// A view looks at someone else's bytes: it may take a shape that fits them
// but not one that needs more, which would let every later operation run
// past the caller's buffer.
TEST(MatrixRecords, ViewsDoNotGrowPastTheirBlock)
{
    std::vector<uint8_t> buffer(16, 9);
    Matrix view(qxCreateMatrixEx(QX_8UC1, 4, 4, buffer.data(), 16, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(qxmReshapeEx(view.get(), QX_8UC1, 40, 40), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(view->width, 4);
    EXPECT_EQ(view->height, 4);
    EXPECT_EQ(view->size, 16);
    EXPECT_EQ(qxmReshapeEx(view.get(), QX_32SC1, 2, 2), 1);
    EXPECT_EQ(view->size, 16);
    EXPECT_EQ(view->data.ptr, buffer.data());

    // Unpadded rows: 2 rows of 3 bytes are 6 bytes, though the recorded
    // size counts padded rows (8); a shape needing 8 bytes does not fit.
    std::vector<uint8_t> six(6, 5);
    Matrix unpadded(qxCreateMatrixEx(QX_8UC1, 2, 3, six.data(), 6, 0));
    ASSERT_NE(unpadded, nullptr);
    EXPECT_EQ(qxmReshapeEx(unpadded.get(), QX_8UC1, 2, 4), 0);
    EXPECT_EQ(qxmReshapeEx(unpadded.get(), QX_8UC1, 1, 4), 1);
    // The new shape counts by the bytes it touches, not by its padded size:
    // one row of 6 fits the 6 bytes.  It records size = pitch * height (8),
    // as every matrix does, and zeroing the reshaped view still stays inside
    // the 6 bytes (the sanitizer sees any byte beyond).
    Matrix twoByThree(qxCreateMatrixEx(QX_8UC1, 2, 3, six.data(), 6, 0));
    EXPECT_EQ(qxmReshapeEx(twoByThree.get(), QX_8UC1, 1, 7), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    ASSERT_EQ(qxmReshapeEx(twoByThree.get(), QX_8UC1, 1, 6), 1);
    EXPECT_EQ(twoByThree->width, 6);
    EXPECT_EQ(twoByThree->pitch, 8);
    EXPECT_EQ(twoByThree->size, 8);
    qxmZero(twoByThree.get());
    EXPECT_EQ(six, std::vector<uint8_t>(6, 0));

    // A view without elements may still be re-described freely, and a
    // small view dst still takes the shape and block of a larger view.
    qxmDetachBuffer(view.get());
    EXPECT_EQ(qxmReshapeEx(view.get(), QX_8UC1, 40, 40), 1);
    std::vector<uint8_t> large(8 * 8, 3);
    Matrix big(qxCreateMatrixEx(QX_8UC1, 8, 8, large.data(), 64, 0));
    std::vector<uint8_t> small(4, 1);
    Matrix dst(qxCreateMatrixEx(QX_8UC1, 2, 2, small.data(), 4, 0));
    ASSERT_EQ(qxCloneMatrix(big.get(), dst.get()), dst.get());
    EXPECT_EQ(dst->data.ptr, large.data());
    EXPECT_EQ(dst->width, 8);
    EXPECT_EQ(dst->size, 64);
}

// Unpadded, QIT_EXT and float images keep their pixels in a pool block at
// data.ptr (pHeap null).  Matrix operations that replace or release the
// block give that block back (the sanitizer's leak check sees any loss) and
// leave nothing for qxDestroyImage to free twice.
TEST(MatrixRecords, PoolBlocksOfImagesAreGivenBack)
{
    QxImage *made[] = {qxCreateImageE1(QIT_RGB, 5, 3, 0), qxCreateImageE2(4, 3, 9),
                       qxCreateImageE3(QIT_YCBCR, 3, 2)};
    for (QxImage *img : made) {
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->pHeap, nullptr);
        ASSERT_EQ(qxmReshapeEx(asMatrix(img), QX_8UC1, 7, 9), 1);
        EXPECT_NE(img->data.ptr, nullptr);
        std::memset(img->data.ptr, 1, static_cast<size_t>(img->size));
        qxDestroyImage(img);
    }

    Image unpadded(qxCreateImageE1(QIT_GRAY, 5, 3, 0));
    Image other(qxCreateImageE1(QIT_GRAY, 2, 2, 0));
    ASSERT_EQ(qxCloneMatrix(asMatrix(unpadded.get()), asMatrix(other.get())),
              asMatrix(other.get()));
    EXPECT_EQ(other->size, unpadded->size);

    // Attaching outside bytes would drop the pool block and have the image
    // free the caller's bytes later: refused.  A padded image keeps its heap
    // block at pHeap and may attach.
    Image pooled(qxCreateImageE1(QIT_GRAY, 6, 2, 0));
    std::vector<uint8_t> outside(static_cast<size_t>(pooled->size), 2);
    uint8_t *own = pooled->data.ptr;
    EXPECT_EQ(qxmAttachBuffer(asMatrix(pooled.get()), outside.data(),
                              static_cast<uint32_t>(outside.size())),
              0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    Image twin(qxCreateImageE1(QIT_GRAY, 6, 2, 0));
    EXPECT_EQ(qxmAttachBufferEx(asMatrix(pooled.get()), asMatrix(twin.get())), 0);
    EXPECT_EQ(pooled->data.ptr, own);
    Image padded(qxCreateImage(QIT_GRAY, 8, 2));
    std::vector<uint8_t> sixteen(16, 2);
    EXPECT_EQ(qxmAttachBuffer(asMatrix(padded.get()), sixteen.data(), 16), 1);

    qxFinalizeMatrix(asMatrix(unpadded.get()));
    EXPECT_EQ(unpadded->data.ptr, nullptr);
    // Emptied, it still has the pool layout: attaching is still refused.
    std::vector<uint8_t> fifteen(15, 2);
    EXPECT_EQ(qxmAttachBuffer(asMatrix(unpadded.get()), fifteen.data(), 15), 0);
    qxFinalizeMatrix(asMatrix(unpadded.get()));
}

// A record emptied by qxFinalizeMatrix no longer points into the freed
// block, so later calls on it find no elements instead of freed memory.
TEST(MatrixRecords, FinalizedRecordsHaveNoElements)
{
    QxMatrix m{};
    ASSERT_EQ(qxInitializeMatrix(&m, QX_8UC1, 3, 5, nullptr, 0, 0), 1);
    qxFinalizeMatrix(&m);
    EXPECT_EQ(m.pHeap, nullptr);
    EXPECT_EQ(m.data.ptr, nullptr);
    qxmZero(&m);
    qxmFlip(&m, 0);
    __qx_rect all{0, 0, 4, 2};
    EXPECT_EQ(qxmGetSub(&m, nullptr, &all), nullptr);

    // An attached outside buffer is let go too (not freed): an image that
    // attached one and was finalised twice, or then destroyed, must not
    // free the caller's bytes.
    std::vector<uint8_t> outside(32, 4);
    ASSERT_EQ(qxInitializeMatrix(&m, QX_8UC1, 4, 5, nullptr, 0, 0), 1);
    ASSERT_EQ(qxmAttachBuffer(&m, outside.data(), 24), 0); // the size is 4 x 8
    ASSERT_EQ(qxmAttachBuffer(&m, outside.data(), static_cast<uint32_t>(m.size)), 1);
    qxFinalizeMatrix(&m);
    EXPECT_EQ(m.data.ptr, nullptr);

    std::vector<uint8_t> rows(18, 4);
    QxImage *img = qxCreateImageE1(QIT_GRAY, 3, 5, 0);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(qxmReshapeEx(asMatrix(img), QX_8UC1, 3, 6), 1); // now a heap block, size 24
    ASSERT_EQ(qxmAttachBuffer(asMatrix(img), rows.data(), 18), 0);
    std::vector<uint8_t> rows24(24, 4);
    ASSERT_EQ(qxmAttachBuffer(asMatrix(img), rows24.data(), 24), 1);
    qxFinalizeMatrix(asMatrix(img));
    qxFinalizeMatrix(asMatrix(img));
    qxDestroyImage(img);
    EXPECT_EQ(rows24[0], 4);
}

} // namespace

// A record whose recorded size is negative (never made by the library, but
// a caller may hand one in) has no bytes to clear or copy as a block.
TEST(MatrixRecords, NegativeSizeRecordsAreNotClearedOrCopied)
{
    std::vector<uint8_t> bytes(20, 7), other(20, 9);
    QxMatrix view{};
    ASSERT_EQ(qxInitializeMatrix(&view, QX_8UC1, 4, 5, bytes.data(), 20, 5), 1);
    QxMatrix dst{};
    ASSERT_EQ(qxInitializeMatrix(&dst, QX_8UC1, 4, 5, other.data(), 20, 5), 1);
    view.size = -1;
    qxmZero(&view);
    qxmCopy(&view, &dst, nullptr);
    EXPECT_EQ(bytes, std::vector<uint8_t>(20, 7));
    EXPECT_EQ(other, std::vector<uint8_t>(20, 9));
    view.size = 20;
    qxmZero(&view);
    EXPECT_EQ(bytes, std::vector<uint8_t>(20, 0));
}

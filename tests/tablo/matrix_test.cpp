/*
 * Tests the matrix record's life: owned and view matrices, embedded records, raw heap blocks,
 * clones, attached buffers, sub-matrices, reshapes, flips and copies. Matrices are filled by
 * counting or from outside buffers and read back through at, which steps by pitch, so row padding
 * never enters a comparison. Owned matrices sit in the Matrix handle so qxDestroyMatrix runs even
 * when an ASSERT leaves early. Views and embedded records are released by hand. Each failure is
 * checked through qxGetLastError after the call.
 */
#include <qx/envo.h>
#include <qx/heapo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Lets std::unique_ptr release a matrix through qxDestroyMatrix instead of delete.
struct MatrixDeleter {
    void operator()(QxMatrix *m) const { qxDestroyMatrix(m); }
};
using Matrix = std::unique_ptr<QxMatrix, MatrixDeleter>;

// The row start is data.ptr plus y times pitch in bytes, and x then counts whole T elements, so T
// must be the element type. The 64-bit cast keeps y * pitch from overflowing int.
template <typename T> T &at(QxMatrix *m, int y, int x)
{
    return reinterpret_cast<T *>(m->data.ptr + static_cast<int64_t>(y) * m->pitch)[x];
}

// A matrix of 32-bit values 1, 2, 3, ... row by row.
Matrix counting(int h, int w)
{
    // Filled through at<int32_t>, so for 3 x 4 the values run 1 to 12 and row 1 holds 5, 6, 7, 8.
    Matrix m(qxCreateMatrix(QX_32SC1, h, w));
    int v = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at<int32_t>(m.get(), y, x) = v++;
    return m;
}

// Reads only width elements per row, so two matrices with different pitches compare equal when
// their elements agree.
std::vector<int32_t> values(QxMatrix *m)
{
    std::vector<int32_t> out;
    for (int y = 0; y < m->height; ++y)
        for (int x = 0; x < m->width; ++x)
            out.push_back(at<int32_t>(m, y, x));
    return out;
}

} // namespace

TEST(MatrixCreate, DefaultLayouts)
{
    // Each case is type, h, w, then the expected pitch and size. Pitch is the row bytes rounded up
    // to a multiple of 4, and size is pitch times h. Type 0 with w = 5 gives 5 bytes, then pitch 8
    // and size 24. Type 16 with w = 3 gives 9 bytes, then pitch 12.
    struct Case {
        int32_t type, h, w, pitch, size;
    } cases[] = {{0, 3, 5, 8, 24}, {16, 2, 3, 12, 24}, {4, 2, 3, 12, 24}, {6, 1, 1, 8, 8}};
    for (auto c : cases) {
        Matrix m(qxCreateMatrix(c.type, c.h, c.w));
        ASSERT_TRUE(m) << "type " << c.type;
        EXPECT_EQ(qxGetLastError(), 0);
        EXPECT_EQ(m->objKind, 1);
        EXPECT_EQ(m->bVirtual, 0);
        EXPECT_EQ(m->pitch, c.pitch);
        EXPECT_EQ(m->size, c.size);
        EXPECT_EQ(qxmGetSize(m.get()), c.size);
        // The element block starts on a 16-byte boundary, although the pitch only rounds to 4.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m->data.ptr) % 16, 0u);
        EXPECT_NE(m->pHeap, nullptr);
        _qx_size_ dims = qxmGetDims(m.get());
        EXPECT_EQ(dims.width, c.w);
        EXPECT_EQ(dims.height, c.h);
    }
}

TEST(MatrixCreate, BadSizesAndOverflowFailCleanly)
{
    // Zero or negative sides give QX_ERR_BAD_SIZE. A total that cannot be allocated gives
    // QX_ERR_NO_MEMORY. A single row too wide for the 32-bit pitch, such as 2^30 elements of 8
    // bytes, is a size error.
    struct Case {
        int32_t h, w, type, err;
    } cases[] = {{0, 5, 0, QX_ERR_BAD_SIZE},
                 {3, 0, 0, QX_ERR_BAD_SIZE},
                 {-1, -1, 0, QX_ERR_BAD_SIZE},
                 {1 << 30, 1 << 30, 0, QX_ERR_NO_MEMORY},        // 2^60 bytes
                 {2, 1 << 30, QX_64FC1, QX_ERR_BAD_SIZE},        // row of 2^33 bytes
                 {1 << 30, 1 << 28, QX_8UC4, QX_ERR_NO_MEMORY}}; // row of 2^30, 2^60 in all
    for (auto c : cases) {
        // Clears the error first so that a code left by an earlier case cannot pass the check.
        qxeSetLastError(0);
        QxMatrix *m = qxCreateMatrix(c.type, c.h, c.w);
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(qxGetLastError(), c.err) << c.h << " x " << c.w;
        // The null result still goes to qxDestroyMatrix, so the test also requires that call to
        // accept null.
        qxDestroyMatrix(m);
    }
}

TEST(MatrixCreate, ViewOfOutsideBufferIsNeverFreed)
{
    int32_t buffer[6] = {1, 2, 3, 4, 5, 6};
    // With these arguments the view takes the packed row of 3 x 4 = 12 bytes as its pitch and 24
    // as its size, and it owns no heap block.
    QxMatrix *m = qxCreateMatrixEx(QX_32SC1, 2, 3, buffer, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->bVirtual, 0);
    EXPECT_EQ(m->pitch, 12);
    EXPECT_EQ(m->size, 24);
    EXPECT_EQ(m->pHeap, nullptr);
    EXPECT_EQ(at<int32_t>(m, 1, 2), 6);
    qxDestroyMatrix(m); // would be a bad free under the sanitizer otherwise
    // The buffer still holds its values, so destroying the view left the caller's bytes as they
    // were.
    EXPECT_EQ(buffer[5], 6);

    // An unpadded outside row keeps its pitch.
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // These 3-byte rows stay packed at pitch 3 instead of rounding to 4, so row 1 starts at byte 3
    // and reads 4.
    Matrix v(qxCreateMatrixEx(0, 2, 3, bytes, 6, 0));
    EXPECT_EQ(v->pitch, 3);
    EXPECT_EQ(at<uint8_t>(v.get(), 1, 0), 4);
}

TEST(MatrixInitialize, EmbeddedRecordOwnsAndFinalizes)
{
    QxMatrix m{};
    // With a null buffer the record gets its own heap block. A pitch argument of -1 yields the
    // default 4 x 8 = 32.
    ASSERT_EQ(qxInitializeMatrix(&m, QX_64FC1, 4, 4, nullptr, 0, -1), 1);
    EXPECT_EQ(m.pitch, 32);
    EXPECT_NE(m.pHeap, nullptr);
    // A pitch wider than the padded row still gets a block for every row.
    QxMatrix wide{};
    ASSERT_EQ(qxInitializeMatrix(&wide, 0, 3, 4, nullptr, 0, 100), 1);
    EXPECT_EQ(wide.pitch, 100);
    EXPECT_GE(wide.size, 300);
    // Writing all 300 bytes lets the sanitizer catch a block sized from padded rows rather than
    // from the pitch.
    std::memset(wide.data.ptr, 1, 300);
    // Finalize frees the block but not the record, which lives on the stack. Both records must be
    // finalized or their blocks leak.
    qxFinalizeMatrix(&wide);
    qxFinalizeMatrix(&m);
    EXPECT_EQ(m.pHeap, nullptr);
    // A null record is refused: it returns 0 and sets QX_ERR_BAD_ARGUMENT.
    EXPECT_EQ(qxInitializeMatrix(nullptr, 0, 1, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

TEST(MatrixHeap, AlignsAndKeepsOtherFields)
{
    // Size and pitch get odd values so that any rewrite of them by the heap helpers shows.
    QxMatrix m{};
    m.size = 77;
    m.pitch = 9;
    void *p = qxMallocMatrixHeap(&m, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, m.data.ptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_GE(static_cast<uint8_t *>(p), static_cast<uint8_t *>(m.pHeap));
    // The aligned pointer plus the 1000 requested bytes must end within 1020 bytes of the raw
    // block start, which allows up to 20 bytes of alignment slack.
    EXPECT_LE(static_cast<uint8_t *>(p) + 1000, static_cast<uint8_t *>(m.pHeap) + 1020);
    EXPECT_EQ(m.size, 77);
    EXPECT_EQ(m.pitch, 9);
    // qxFreeMatrixHeap returns its argument and clears pHeap. Given null, it returns null.
    EXPECT_EQ(qxFreeMatrixHeap(&m), &m);
    EXPECT_EQ(m.pHeap, nullptr);
    EXPECT_EQ(qxFreeMatrixHeap(nullptr), nullptr);
    // An INT64_MAX request returns null and leaves data.ptr null. The earlier block was already
    // freed, so nothing is held.
    EXPECT_EQ(qxMallocMatrixHeap(&m, INT64_MAX), nullptr);
    EXPECT_EQ(m.data.ptr, nullptr);
}

TEST(MatrixClone, OwningCopiesAndViewsShare)
{
    Matrix src = counting(3, 4);
    // A null destination yields a fresh owner with its own block: data.ptr differs while the
    // elements match.
    Matrix copy(qxCloneMatrix(src.get(), nullptr));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->data.ptr, src->data.ptr);
    EXPECT_EQ(values(copy.get()), values(src.get()));

    // Into an existing owner of another shape: reshaped, then filled.
    Matrix dst(qxCreateMatrix(QX_8UC1, 1, 1));
    // Cloning into a destination returns that destination, now of type QX_32SC1 and holding all 12
    // values.
    ASSERT_EQ(qxCloneMatrix(src.get(), dst.get()), dst.get());
    EXPECT_EQ(dst->dataType, QX_32SC1);
    EXPECT_EQ(values(dst.get()), values(src.get()));

    int32_t buffer[4] = {9, 8, 7, 6};
    Matrix view(qxCreateMatrixEx(QX_32SC1, 2, 2, buffer, 16, 0));
    // Cloning a view yields another view over the same buffer, not a copy of its bytes.
    Matrix view2(qxCloneMatrix(view.get(), nullptr));
    ASSERT_TRUE(view2);
    EXPECT_NE(view2->bVirtual, 0);
    EXPECT_EQ(view2->data.ptr, reinterpret_cast<uint8_t *>(buffer));

    // Owner into view (and view into owner) is refused, dst untouched.
    EXPECT_EQ(qxCloneMatrix(src.get(), view2.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    // The reverse direction, a view into an owner, is refused the same way.
    EXPECT_EQ(qxCloneMatrix(view.get(), dst.get()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    EXPECT_EQ(view2->data.ptr, reinterpret_cast<uint8_t *>(buffer));
}

TEST(MatrixBuffers, AttachAndDetach)
{
    Matrix m(qxCreateMatrix(QX_32SC1, 2, 2));
    int32_t buffer[4] = {1, 2, 3, 4};
    // The length must equal the matrix size: 15 bytes against the 16 of a 2 x 2 int32 matrix is a
    // mismatch.
    EXPECT_EQ(qxmAttachBuffer(m.get(), buffer, 15), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    ASSERT_EQ(qxmAttachBuffer(m.get(), buffer, 16), 1);
    EXPECT_EQ(at<int32_t>(m.get(), 1, 1), 4);
    EXPECT_NE(m->pHeap, nullptr); // still owns (and later frees) its block

    Matrix floats(qxCreateMatrix(QX_32FC1, 2, 2));
    // A float source of the same shape fails with QX_ERR_BAD_TYPE. A same-typed 1 x 2 source fails
    // with QX_ERR_MISMATCH.
    EXPECT_EQ(qxmAttachBufferEx(m.get(), floats.get()), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    Matrix small(qxCreateMatrix(QX_32SC1, 1, 2));
    EXPECT_EQ(qxmAttachBufferEx(m.get(), small.get()), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    Matrix other = counting(2, 2);
    ASSERT_EQ(qxmAttachBufferEx(m.get(), other.get()), 1);
    // After the attach, m reads the elements of other in place.
    EXPECT_EQ(qxmGetPtr(m.get()), other->data.ptr);

    Matrix view(qxCreateMatrixEx(QX_32SC1, 2, 2, buffer, 16, 0));
    // A view refuses to attach even a buffer of the right size.
    EXPECT_EQ(qxmAttachBuffer(view.get(), buffer, 16), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    // Detaching a view empties it: size 0 and data.ptr null. On the owner other, detach leaves
    // data.ptr where it was.
    qxmDetachBuffer(view.get());
    EXPECT_EQ(view->size, 0);
    EXPECT_EQ(view->data.ptr, nullptr);
    uint8_t *before = other->data.ptr;
    qxmDetachBuffer(other.get());
    EXPECT_EQ(other->data.ptr, before);
}

TEST(MatrixSub, ClampsWritesBackAndCuts)
{
    Matrix src = counting(3, 4);
    __qx_rect all{-5, -5, 100, 100};
    // The rectangle is clamped and written back through the pointer, here to 0, 0, 3, 2. Right and
    // bottom are inclusive, so this covers the whole 4 x 3.
    Matrix whole(qxmGetSub(src.get(), nullptr, &all));
    ASSERT_TRUE(whole);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 3);
    EXPECT_EQ(all.bottom, 2);
    EXPECT_EQ(values(whole.get()), values(src.get()));

    __qx_rect inner{1, 1, 2, 2};
    Matrix part(qxmGetSub(src.get(), nullptr, &inner));
    // Inclusive corners (1, 1) and (2, 2) select 2 x 2 elements. Row 1 starts at 5, so they are 6,
    // 7, 10, 11.
    EXPECT_EQ(values(part.get()), (std::vector<int32_t>{6, 7, 10, 11}));

    // A smaller destination takes only what fits.
    Matrix one(qxCreateMatrix(QX_32SC1, 1, 1));
    __qx_rect r{1, 1, 3, 2};
    // The 1 x 1 destination keeps its shape and takes only the first element of the 3 x 2 region,
    // which is 6.
    EXPECT_EQ(qxmGetSub(src.get(), one.get(), &r), one.get());
    EXPECT_EQ(at<int32_t>(one.get(), 0, 0), 6);

    __qx_rect inverted{3, 0, 1, 2};
    // An inverted rectangle makes no new matrix. Given a destination, the call returns it.
    EXPECT_EQ(qxmGetSub(src.get(), nullptr, &inverted), nullptr);
    EXPECT_EQ(qxmGetSub(src.get(), one.get(), &inverted), one.get());
    Matrix bytes(qxCreateMatrix(QX_8UC1, 2, 2));
    __qx_rect ok{0, 0, 1, 1};
    at<uint8_t>(bytes.get(), 0, 0) = 42;
    // An 8-bit destination for a 32-bit source is returned but not written, so the 42 stays.
    EXPECT_EQ(qxmGetSub(src.get(), bytes.get(), &ok), bytes.get());
    EXPECT_EQ(at<uint8_t>(bytes.get(), 0, 0), 42);
}

TEST(MatrixReshape, OwnersReallocateViewsAreRefused)
{
    Matrix m(qxCreateMatrix(QX_8UC1, 3, 5));
    // Its own shape succeeds. Then 10 x 10 bytes gets pitch 12 and size 120.
    ASSERT_EQ(qxmReshape(m.get(), 3, 5), 1);
    ASSERT_EQ(qxmReshape(m.get(), 10, 10), 1);
    EXPECT_EQ(m->pitch, 12);
    EXPECT_EQ(m->size, 120);
    std::memset(m->data.ptr, 7, 120);
    // Changing the type as well gives rows of 3 doubles, 24 bytes each, and 48 bytes for 2 rows.
    ASSERT_EQ(qxmReshapeEx(m.get(), QX_64FC1, 2, 3), 1);
    EXPECT_EQ(m->pitch, 24);
    EXPECT_EQ(m->size, 48);
    EXPECT_EQ(m->dataType, QX_64FC1);
    // A shape whose byte count does not fit is refused; m is unchanged.
    EXPECT_EQ(qxmReshapeEx(m.get(), QX_64FC1, 1 << 30, 1 << 30), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(m->size, 48);
    // A zero side is refused with 0.
    EXPECT_EQ(qxmReshape(m.get(), 0, 3), 0);

    uint8_t buffer[16];
    Matrix view(qxCreateMatrixEx(0, 4, 4, buffer, 16, 0));
    EXPECT_EQ(qxmReshape(view.get(), 2, 8), 0);
    EXPECT_EQ(qxmReshape(view.get(), 4, 4), 1);
    EXPECT_EQ(qxmReshapeEx(view.get(), 0, 2, 8), 1);
    // The view still points at the caller's buffer after the typed reshape.
    EXPECT_EQ(view->data.ptr, buffer);
}

TEST(MatrixFlip, ModesOnSmallMatrices)
{
    // Mode 1 reverses each row, mode 2 reverses the order of the rows, and mode 0 does both. Mode
    // 7 leaves the matrix as it was. In mode 2 the 3 x 2 rows (1,2), (3,4), (5,6) become (5,6),
    // (3,4), (1,2).
    struct Case {
        int h, w, mode;
        std::vector<int32_t> expect;
    } cases[] = {
        {1, 3, 1, {3, 2, 1}},          {3, 1, 2, {3, 2, 1}},
        {2, 2, 0, {4, 3, 2, 1}},       {2, 3, 1, {3, 2, 1, 6, 5, 4}},
        {3, 2, 2, {5, 6, 3, 4, 1, 2}}, {3, 3, 0, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {2, 2, 7, {1, 2, 3, 4}},
    };
    for (auto &c : cases) {
        Matrix m = counting(c.h, c.w);
        qxmFlip(m.get(), c.mode);
        EXPECT_EQ(values(m.get()), c.expect) << c.h << "x" << c.w << " mode " << c.mode;
    }
    // A null matrix sets QX_ERR_BAD_ARGUMENT.
    qxmFlip(nullptr, 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);

    // Multi-byte elements move whole: 3-channel bytes.
    Matrix rgb(qxCreateMatrix(QX_8UC3, 1, 2));
    uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(rgb->data.ptr, px, 6);
    qxmFlip(rgb.get(), 1);
    EXPECT_EQ(std::vector<uint8_t>(rgb->data.ptr, rgb->data.ptr + 6),
              (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

TEST(MatrixCopy, WholeRowwiseAndMasked)
{
    Matrix src = counting(2, 3);
    Matrix dst(qxCreateMatrix(QX_32SC1, 2, 3));
    qxmZero(dst.get());
    qxmCopy(src.get(), dst.get(), nullptr);
    EXPECT_EQ(values(dst.get()), values(src.get()));

    // Different pitches: element-wise rows.
    QxMatrix wide{};
    // Pitch 64 against the source's 12 puts the rows at different offsets, so the copy has to
    // follow rows.
    ASSERT_EQ(qxInitializeMatrix(&wide, QX_32SC1, 2, 3, nullptr, 0, 64), 1);
    qxmCopy(src.get(), &wide, nullptr);
    EXPECT_EQ(values(&wide), values(src.get()));
    qxFinalizeMatrix(&wide);

    // Any nonzero mask byte, 1 or 255, selects a position. That copies (1, 0) and (2, 1), which
    // hold 2 and 6, and leaves the rest zero.
    Matrix mask(qxCreateMatrix(QX_8UC1, 2, 3));
    qxmZero(mask.get());
    at<uint8_t>(mask.get(), 0, 1) = 1;
    at<uint8_t>(mask.get(), 1, 2) = 255;
    Matrix masked(qxCreateMatrix(QX_32SC1, 2, 3));
    qxmZero(masked.get());
    qxmCopy(src.get(), masked.get(), mask.get());
    EXPECT_EQ(values(masked.get()), (std::vector<int32_t>{0, 2, 0, 0, 0, 6}));

    // A mask that is not one 8-bit channel, or a mismatched dst, copies nothing.
    Matrix intMask = counting(2, 3);
    Matrix untouched(qxCreateMatrix(QX_32SC1, 2, 3));
    qxmZero(untouched.get());
    // A 32-bit mask, and below it a 3 x 2 destination for a 2 x 3 source, each leave the
    // destination all zero.
    qxmCopy(src.get(), untouched.get(), intMask.get());
    Matrix other(qxCreateMatrix(QX_32SC1, 3, 2));
    qxmZero(other.get());
    qxmCopy(src.get(), other.get(), nullptr);
    EXPECT_EQ(values(untouched.get()), std::vector<int32_t>(6, 0));
    EXPECT_EQ(values(other.get()), std::vector<int32_t>(6, 0));
}

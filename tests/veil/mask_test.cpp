// Masks: record layout, shapes, views of outside bytes, resizing, scaling,
// cloning and the getters.
#include "mask_helpers.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

// The mask record is read field by field by the blob and matching
// libraries: its layout is pinned here.
static_assert(offsetof(QxMask, objKind) == offsetof(QxMatrix, objKind));
static_assert(offsetof(QxMask, data) == offsetof(QxMatrix, data));
static_assert(offsetof(QxMask, bVirtual) == offsetof(QxMatrix, bVirtual));
static_assert(offsetof(QxMask, referPos) == 56);
static_assert(offsetof(QxMask, grayLevels) == 64);
static_assert(sizeof(QxMask) == 72);

// Shape 1 on 5 x 3 gives a pitch of 8, 5 rounded up to a multiple of 4, and a size of 8·3 = 24.
// All 24 bytes are set, padding included, yet the area counts only the 15 pixels inside the width.
// The reference position is (5/2, 3/2) = (2, 1), and the block starts on a 16-byte boundary.
TEST(MaskCreate, FullRectangleFillsPaddingToo)
{
    Mask m(qxCreateMask(1, 5, 3));
    ASSERT_TRUE(m);
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(m->objKind, 3);
    EXPECT_EQ(m->dataType, 0);
    EXPECT_EQ(m->bVirtual, 0);
    EXPECT_EQ(qmkGetPitch(m.get()), 8);
    EXPECT_EQ(qmkGetSize(m.get()), 24);
    EXPECT_EQ(std::vector<uint8_t>(m->data.ptr, m->data.ptr + 24), std::vector<uint8_t>(24, 1));
    EXPECT_EQ(qmkGetArea(m.get()), 15);
    EXPECT_EQ(qmkGetReferPos(m.get()).x, 2);
    EXPECT_EQ(qmkGetReferPos(m.get()).y, 1);
    EXPECT_EQ(m->grayLevels, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(qmkGetMatrix(m.get())) % 16, 0u);
}

// The table shows shape 0 as empty, 2 as full, 3 as a diamond, 4 as a cross and 50 to 51 as
// triangles. The unknown code 77 yields an all-zero mask rather than a failure.
TEST(MaskCreate, Shapes)
{
    struct Case {
        int32_t shape, w, h;
        const char *rows;
    } cases[] = {
        {0, 3, 2, "000/000"},
        {2, 2, 2, "11/11"},
        {3, 5, 5, "00100/01110/11111/01110/00100"},
        {4, 5, 5, "00100/00100/11111/00100/00100"},
        // Triangles by the crossing rule, corners on pixel edges.
        {50, 4, 4, "0000/1100/1111/1100"},
        {51, 4, 4, "1111/0111/0110/0010"},
        {77, 4, 2, "0000/0000"},
    };
    for (auto c : cases) {
        Mask m(qxCreateMask(c.shape, c.w, c.h));
        ASSERT_TRUE(m);
        EXPECT_EQ(maskText(m.get()), c.rows) << "shape " << c.shape;
    }
    Mask cross(qxCreateMask(4, 5, 5));
    // A cross has a full row of 5 and a full column of 5 sharing one pixel: 5 + 5 - 1 = 9.
    EXPECT_EQ(qmkGetArea(cross.get()), 9);
    // The mirrored triangles cover as much as their partners.
    Mask right(qxCreateMask(50, 9, 7)), left(qxCreateMask(52, 9, 7));
    Mask down(qxCreateMask(51, 9, 7)), up(qxCreateMask(53, 9, 7));
    EXPECT_GT(qmkGetArea(left.get()), 0);
    EXPECT_GT(qmkGetArea(up.get()), 0);
    // Shape 52 is paired with 50 and 53 with 51. Each pair's areas may differ by up to 9 pixels.
    EXPECT_NEAR(qmkGetArea(left.get()), qmkGetArea(right.get()), 9);
    EXPECT_NEAR(qmkGetArea(up.get()), qmkGetArea(down.get()), 9);
}

TEST(MaskCreate, SizeBelowTwoIsRefused)
{
    for (auto wh : {std::pair{1, 5}, std::pair{5, 1}, std::pair{0, 0}, std::pair{-3, 4}}) {
        // The error is cleared first, so each check sees only this call's QX_ERR_BAD_SIZE.
        qxeSetLastError(0);
        EXPECT_EQ(qxCreateMask(1, wh.first, wh.second), nullptr);
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    }
    // 2^30 by 2^30 is refused, with some nonzero error.
    EXPECT_EQ(qxCreateMask(1, 1 << 30, 1 << 30), nullptr);
    EXPECT_NE(qxGetLastError(), 0);
}

TEST(MaskView, WrapsExactlyTheBytesGiven)
{
    uint8_t buffer[16];
    std::memset(buffer, 7, sizeof buffer);
    qxeSetLastError(-1);
    // A buffer of 15 bytes is one short of 4·4 and is refused, with the last error set back to 0.
    EXPECT_EQ(qxCreateMaskEx(4, 4, buffer, 15, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), 0);
    // Rows further apart than the width would run past the bytes given.
    EXPECT_EQ(qxCreateMaskEx(4, 4, buffer, 16, 5), nullptr);

    Mask view(qxCreateMaskEx(4, 4, buffer, 16, 0));
    ASSERT_TRUE(view);
    EXPECT_NE(view->bVirtual, 0);
    EXPECT_EQ(view->pitch, 4);
    EXPECT_EQ(view->size, 16);
    EXPECT_EQ(qmkGetMatrix(view.get()), buffer);
    EXPECT_EQ(qmkGetReferPos(view.get()).x, 2);
    EXPECT_EQ(buffer[0], 7);
    // A view cannot be resized or scaled, but qmkSetOne writes through to the buffer, which
    // outlives the view.
    EXPECT_EQ(qmkResize(view.get(), 8, 8), 0);
    EXPECT_EQ(qmkScale(view.get(), 2.0f), 0);
    qmkSetOne(view.get());
    view.reset(); // frees only the record
    EXPECT_EQ(buffer[15], 1);
}

TEST(MaskResize, GivesAZeroedBlockAndCentre)
{
    Mask m(qxCreateMask(1, 4, 4));
    qmkSetReferPos(m.get(), 0, 0);
    // Resizing 4 x 4 to 7 x 3 gives pitch 8 and size 24. The content is cleared and the reference
    // resets to the centre (3, 1).
    ASSERT_EQ(qmkResize(m.get(), 7, 3), 1);
    EXPECT_EQ(m->pitch, 8);
    EXPECT_EQ(m->size, 24);
    EXPECT_EQ(qmkGetArea(m.get()), 0);
    EXPECT_EQ(qmkGetReferPos(m.get()).x, 3);
    EXPECT_EQ(qmkGetReferPos(m.get()).y, 1);

    // A null mask, a side below 2 and an oversized request are each refused, and each leaves the
    // mask's fields untouched.
    EXPECT_EQ(qmkResize(nullptr, 4, 4), 0);
    EXPECT_EQ(qmkResize(m.get(), 1, 4), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qmkResize(m.get(), 1 << 30, 1 << 30), 0);
    EXPECT_NE(qxGetLastError(), 0);
    EXPECT_EQ(m->width, 7); // a refused resize leaves the mask as it was
}

TEST(MaskResize, KeepingContentRescalesByNearestPixel)
{
    Mask m(qxCreateMask(0, 2, 2));
    setMaskText(m.get(), "10/01");
    // Passing 1 as the last argument keeps the content, resampled 2 x 2 to 4 x 4 by nearest pixel.
    ASSERT_EQ(qmkResizeE1(m.get(), 4, 4, 1), 1);
    // The last column and row map just outside the source: left at 0.
    EXPECT_EQ(maskText(m.get()), "1000/0110/0110/0000");
    EXPECT_EQ(qmkGetReferPos(m.get()).x, 2);

    // Halving the 4 x 4 gives back "10/01". Another halving would give 1 x 1, below the minimum of
    // 2, so it is refused. A NaN or huge factor is refused too.
    ASSERT_EQ(qmkScale(m.get(), 0.5f), 1);
    EXPECT_EQ(maskText(m.get()), "10/01");
    EXPECT_EQ(qmkScale(m.get(), 0.5f), 0); // 1 x 1 is too small
    EXPECT_EQ(qmkScale(m.get(), NAN), 0);
    EXPECT_EQ(qmkScale(m.get(), 1e30f), 0);
    EXPECT_EQ(qmkScale(nullptr, 2.0f), 0);
    EXPECT_EQ(m->width, 2);
}

// The view has pitch 3, grayLevels 1 and reference (0, 0). The clone owns its block (bVirtual 0)
// with pitch 3 rounded to 4, copies the bytes, resets grayLevels to 0 and recentres the reference
// to (1, 1).
TEST(MaskClone, CopiesBytesButNotPlacement)
{
    uint8_t buffer[6] = {1, 0, 2, 0, 3, 0};
    Mask view(qxCreateMaskEx(3, 2, buffer, 6, 3));
    view->grayLevels = 1;
    qmkSetReferPos(view.get(), 0, 0);
    Mask copy(qmkClone(view.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bVirtual, 0);
    EXPECT_EQ(copy->pitch, 4);
    EXPECT_EQ(maskText(copy.get()), "102/030");
    EXPECT_EQ(copy->grayLevels, 0);
    EXPECT_EQ(qmkGetReferPos(copy.get()).x, 1);
    EXPECT_EQ(qmkGetReferPos(copy.get()).y, 1);
    EXPECT_EQ(qmkClone(nullptr), nullptr);
}

TEST(MaskQueries, NullMasks)
{
    // On null, width and height read -1, the matrix reads null, size and area read 0, and
    // qmkIsEmpty reports 1. qxDestroyMask(nullptr) returns without effect.
    EXPECT_EQ(qmkGetWidth(nullptr), -1);
    EXPECT_EQ(qmkGetHeight(nullptr), -1);
    EXPECT_EQ(qmkGetMatrix(nullptr), nullptr);
    EXPECT_EQ(qmkGetSize(nullptr), 0);
    EXPECT_EQ(qmkGetArea(nullptr), 0);
    EXPECT_EQ(qmkIsEmpty(nullptr), 1);
    qxDestroyMask(nullptr);
    // The shape-3 diamond on 6 x 4 has set pixels, so it is not empty.
    Mask m(qxCreateMask(3, 6, 4));
    EXPECT_EQ(qmkGetWidth(m.get()), 6);
    EXPECT_EQ(qmkGetHeight(m.get()), 4);
    EXPECT_EQ(qmkIsEmpty(m.get()), 0);
}

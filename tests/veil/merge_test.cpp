// Combining masks: the merge operations, placement with offsets, toggling.
#include "mask_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MaskMerge, EveryOperationByteByByte)
{
    // Destination and source bytes cover 0, 1 and a gray level on each side.
    const char *dest = "0001112/2", *src = "0120120/1";
    struct Case {
        int32_t op;
        const char *merged, *mergedEx;
    } cases[] = {
        {17, "0001002/0", "0001002/0"},
        {18, "0110002/1", "0110000/0"}, // Ex counts any non-zero byte as set
        {19, "0000110/1", "0000110/1"},
        {20, "0111112/1", "0111112/1"},
        {21, "0121032/3", "0121032/3"},
        {22, "0120120/1", "0120120/1"},
        {5, "0001112/2", "0001112/2"},
    };
    for (auto c : cases) {
        Mask d(qxCreateMask(0, 7, 2)), s(qxCreateMask(0, 7, 2));
        setMaskText(d.get(), dest);
        setMaskText(s.get(), src);
        qmkMerge(d.get(), s.get(), c.op);
        EXPECT_EQ(maskText(d.get()).substr(0, 9), c.merged) << "op " << c.op;
        setMaskText(d.get(), dest);
        qmkMergeEx(d.get(), s.get(), 0, 0, 0, 0, c.op);
        EXPECT_EQ(maskText(d.get()).substr(0, 9), c.mergedEx) << "op " << c.op;
    }
}

TEST(MaskMerge, FullAndEmpty)
{
    Mask full(qxCreateMask(1, 5, 3)), empty(qxCreateMask(0, 5, 3));
    Mask d(qmkClone(full.get()));
    qmkMerge(d.get(), empty.get(), 19);
    EXPECT_EQ(qmkIsEmpty(d.get()), 1);
    qmkMerge(d.get(), full.get(), 20);
    EXPECT_EQ(qmkGetArea(d.get()), 15);

    Mask other(qxCreateMask(0, 5, 4)); // another size: nothing happens
    qmkMerge(d.get(), other.get(), 22);
    EXPECT_EQ(qmkGetArea(d.get()), 15);
}

TEST(MaskMerge, ViewOverUnpaddedRowsMergesRowByRow)
{
    uint8_t bytes[10] = {1, 0, 1, 0, 1, /**/ 0, 1, 0, 1, 0};
    Mask view(qxCreateMaskEx(5, 2, bytes, 10, 0));
    Mask d(qxCreateMask(0, 5, 2));
    qmkMerge(d.get(), view.get(), 22);
    EXPECT_EQ(maskText(d.get()), "10101/01010");
    qmkMerge(view.get(), d.get(), 21);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), std::vector<uint8_t>(10, 0));
}

TEST(MaskMerge, PlacementSkipsWhatFallsOutside)
{
    struct Case {
        int32_t destX, destY, srcX, srcY;
        const char *rows;
    } cases[] = {
        {2, 2, 0, 0, "0000/0000/0011/0011"},   // partly beyond the right and bottom
        {-1, -1, 0, 0, "1100/1100/0000/0000"}, // partly before the left and top
        {0, 0, 1, 2, "1100/0000/0000/0000"},   // from source pixel (1, 2) onwards
        {1, 0, -2, 0, "0001/0001/0001/0000"},  // source columns below 0 skipped
        {3, 0, -1, 0, "0000/0000/0000/0000"},  {9, 9, 0, 0, "0000/0000/0000/0000"},
    };
    for (auto c : cases) {
        Mask d(qxCreateMask(0, 4, 4)), s(qxCreateMask(1, 3, 3));
        qmkMergeEx(d.get(), s.get(), c.destX, c.destY, c.srcX, c.srcY, 20);
        EXPECT_EQ(maskText(d.get()), c.rows) << c.destX << "," << c.destY;
    }
    // Source column 0 of a placement at srcX -2 lands on column 3.
    Mask d(qxCreateMask(0, 4, 4)), s(qxCreateMask(0, 2, 2));
    setMaskText(s.get(), "10/10");
    qmkMergeEx(d.get(), s.get(), 1, 0, -2, 0, 20);
    EXPECT_EQ(maskText(d.get()), "0001/0001/0000/0000");
}

TEST(MaskMerge, ToggleSetAndArea)
{
    Mask m(qxCreateMask(3, 7, 5));
    std::string before = maskText(m.get());
    int64_t ellipse = qmkGetArea(m.get());
    qmkToggle(m.get());
    EXPECT_EQ(qmkGetArea(m.get()), 35 - ellipse);
    qmkToggle(m.get());
    EXPECT_EQ(maskText(m.get()), before);
    qmkSetOne(m.get());
    EXPECT_EQ(qmkGetArea(m.get()), 35); // padding not counted
    EXPECT_EQ(m->data.ptr[m->size - 1], 1);
    qmkSetZero(m.get());
    EXPECT_EQ(qmkIsEmpty(m.get()), 1);
}

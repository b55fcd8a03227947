// The element record is read field by field by callers: its size and
// offsets are pinned here, for C++ and for C.
#include <qx/morfo.h>

#include <gtest/gtest.h>

#include <cstddef>

static_assert(sizeof(QxElement) == 32);
static_assert(offsetof(QxElement, shape) == 0 && offsetof(QxElement, width) == 4 &&
              offsetof(QxElement, height) == 8 && offsetof(QxElement, anchorX) == 12 &&
              offsetof(QxElement, anchorY) == 16 && offsetof(QxElement, count) == 20 &&
              offsetof(QxElement, cells) == 24);

extern "C" size_t morfoElementLayoutFromC(int field);

TEST(MorfoLayout, CSeesTheElementAsCxxDoes)
{
    EXPECT_EQ(morfoElementLayoutFromC(0), sizeof(QxElement));
    EXPECT_EQ(morfoElementLayoutFromC(1), offsetof(QxElement, anchorX));
    EXPECT_EQ(morfoElementLayoutFromC(2), offsetof(QxElement, count));
    EXPECT_EQ(morfoElementLayoutFromC(3), offsetof(QxElement, cells));
}

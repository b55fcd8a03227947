// The bank and reading records are read field by field by other
// libraries: their layout is pinned here, for C and C++ alike.
#include <qx/tally.h>

#include <gtest/gtest.h>

#include <cstddef>

// A layout change fails the build here rather than a test run. The 33-byte tag at offset 4 ends at
// 37, and nArraySize starts at 40, so bytes 37 to 39 are padding.
static_assert(sizeof(QxReading) == 72);
static_assert(offsetof(QxReading, type) == 0);
static_assert(offsetof(QxReading, tag) == 4 && sizeof(QxReading::tag) == 33);
static_assert(offsetof(QxReading, nArraySize) == 40);
static_assert(offsetof(QxReading, nUsed) == 44);
// pElemArray, attachData and attachRelease are 8 bytes apart from 48, and the record ends at 72.
static_assert(offsetof(QxReading, pElemArray) == 48);
static_assert(offsetof(QxReading, attachData) == 56);
static_assert(offsetof(QxReading, attachRelease) == 64);

// The count at 8 is followed by padding, so pTallyArray lands on the 8-byte boundary 16 and the
// record is 24 bytes.
static_assert(sizeof(QxReadingBank) == 24);
static_assert(offsetof(QxReadingBank, objKind) == 0);
static_assert(offsetof(QxReadingBank, size) == 4);
static_assert(offsetof(QxReadingBank, count) == 8);
static_assert(offsetof(QxReadingBank, pTallyArray) == 16);

// Only these four element type codes are pinned.
static_assert(ELEM_INTEGER == 0 && ELEM_STRING == 3 && ELEM_ELLIPSE == 9 && ELEM_OFFSET == 12);

// Defined in layout_c.c and compiled as C. extern "C" keeps the symbol unmangled so the two link.
extern "C" size_t tallyLayoutFromC(int field);

TEST(TallyLayout, CSeesTheSameRecords)
{
    // The indices follow the switch in tallyLayoutFromC, where any index outside 0 to 5 returns 0.
    EXPECT_EQ(tallyLayoutFromC(0), sizeof(QxReading));
    EXPECT_EQ(tallyLayoutFromC(1), offsetof(QxReading, nArraySize));
    EXPECT_EQ(tallyLayoutFromC(2), offsetof(QxReading, pElemArray));
    EXPECT_EQ(tallyLayoutFromC(3), offsetof(QxReading, attachRelease));
    EXPECT_EQ(tallyLayoutFromC(4), sizeof(QxReadingBank));
    EXPECT_EQ(tallyLayoutFromC(5), offsetof(QxReadingBank, pTallyArray));
}

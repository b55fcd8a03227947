// The page records' layout, the same from C and C++.
#include <qx/porta.h>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstddef>

// Defined in layout_c.c and compiled as C, it returns the size or offset chosen by field 0 to 3,
// and 0 for any other value.
extern "C" size_t portaLayoutFromC(int field);

// Two four-byte fields come first, and the bitmap pointer sits at byte 8, which makes the page
// record 16 bytes.
static_assert(offsetof(QxImagePage, bGroup) == 0);
static_assert(offsetof(QxImagePage, bInMemory) == 4);
static_assert(offsetof(QxImagePage, pFiBitmap) == 8);
static_assert(sizeof(QxImagePage) == 16);
static_assert(offsetof(QxMultiImagePage, pFiMultiBitmap) == 0);
static_assert(sizeof(QxMultiImagePage) == sizeof(void *));

TEST(Layout, CAndCppAgree)
{
    // The C translation unit must report the same numbers, so both languages lay the records out
    // alike.
    EXPECT_EQ(portaLayoutFromC(0), sizeof(QxImagePage));
    EXPECT_EQ(portaLayoutFromC(1), offsetof(QxImagePage, bInMemory));
    EXPECT_EQ(portaLayoutFromC(2), offsetof(QxImagePage, pFiBitmap));
    EXPECT_EQ(portaLayoutFromC(3), sizeof(QxMultiImagePage));
}

// CUtString: value semantics over UTF-8 text.
#include <qx/textel.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(UtString, EmptyAndNullReadAsEmptyText)
{
    CUtString a;
    CUtString b(nullptr);
    EXPECT_STREQ(static_cast<const char *>(a), "");
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "");
    // A null pointer compares equal to empty text, so null and "" behave as one value.
    EXPECT_TRUE(a == nullptr);
    b = "x";
    // Assigning null after text must drop the old text, which GetLength then shows as 0.
    b = nullptr;
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(UtString, CopiesAreDeepAndIndependent)
{
    // Eight plain bytes plus six escaped bytes give 14, because GetLength counts bytes.
    CUtString a("Caliber \xE5\x8D\xA1\xE5\xB0\xBA"); // UTF-8 bytes, counted as bytes
    EXPECT_EQ(a.GetLength(), 14);
    CUtString b(a);
    CUtString c;
    c = a;
    a = "changed";
    EXPECT_STREQ(b, "Caliber \xE5\x8D\xA1\xE5\xB0\xBA");
    EXPECT_TRUE(b == c);
    // Different pointers show that the copy and the assigned string each hold their own buffer.
    EXPECT_NE(static_cast<const char *>(b), static_cast<const char *>(c));
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.GetLength(), 7);
}

TEST(UtString, SelfAssignmentAndAssignmentFromOwnBufferKeepTheText)
{
    CUtString a("abcdef");
    CUtString &same = a;
    a = same;
    EXPECT_STREQ(a, "abcdef");
    // The source starts two bytes into a's own buffer, and the result "cdef" shows it is read
    // before that buffer is replaced.
    a = static_cast<const char *>(a) + 2; // from inside its own buffer
    EXPECT_STREQ(a, "cdef");
    EXPECT_EQ(a.GetLength(), 4);
}

TEST(UtString, MoveLeavesTheSourceEmpty)
{
    CUtString a("moved");
    CUtString b(std::move(a));
    EXPECT_STREQ(b, "moved");
    EXPECT_EQ(a.GetLength(), 0);
    CUtString c("old");
    c = std::move(b);
    EXPECT_STREQ(c, "moved");
    // A move-assigned source reads as empty text, not as a dangling pointer.
    EXPECT_STREQ(b, "");
}

TEST(UtString, AssignTakesALengthAndHasNoFixedCapacity)
{
    CUtString a;
    // Only the first 5 bytes are copied, and the call answers 1.
    EXPECT_EQ(a.Assign("hello world", 5), 1);
    EXPECT_STREQ(a, "hello");
    // 100000 bytes would be cut short by any fixed capacity.
    std::string big(100000, 'q');
    a = big.c_str();
    EXPECT_EQ(a.GetLength(), 100000);
    EXPECT_EQ(std::string(a), big);
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
}

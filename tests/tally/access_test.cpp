// Typed writers and readers, their last-error rules, string readers and
// element-wise access with its growth rule.
#include "tally/bank_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Setter = intptr_t (*)(QxReadingBank *, const void *, int32_t);
using Getter = int32_t (*)(const QxReadingBank *, void *, int32_t);

// Every fixed-size type through its writer and reader, with the bytes the
// element must hold.
struct TypedCase {
    // Label passed to every assertion message, so a failure names the case.
    const char *name;
    // Type code the reading must carry after this case's writer has run.
    int32_t type;
    // The writer and reader share one pointer-based shape, so a single loop can drive every type.
    Setter set;
    Getter get;
    // Raw bytes of one element, which are both the value handed to the writer and what the stored
    // element must equal. Their size is the element size the guard byte check relies on, for
    // example 3 for rgb and 16 for four floats.
    std::vector<uint8_t> bytes;
};

// Copies the object representation of v, so an array argument yields all of its bytes. For
// example, float[2] gives 8 bytes and int32_t gives 4.
template <typename T> std::vector<uint8_t> bytesOf(const T &v)
{
    std::vector<uint8_t> out(sizeof v);
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

// The order matters: the first loop of the test appends one reading per case in this order, so
// reading i holds case i's type, and the test uses i as both the case index and the reading index.
std::vector<TypedCase> typedCases()
{
    // Size, point and offset share the two-float value, and line, rect and ellipse share the
    // four-float value; only the type code tells them apart.
    const float two[2] = {1.5f, -3.25f};
    const float four[4] = {1.0f, -2.0f, 3.5f, 1e30f};
    const uint8_t rgb[3] = {1, 128, 255};
    return {
        {"integer", ELEM_INTEGER,
         [](QxReadingBank *b, const void *v, int32_t i) {
             // The scalar writers take their value by value, so these lambdas dereference the
             // untyped pointer to fit the common Setter shape.
             return qrdSetInteger(b, *static_cast<const int32_t *>(v), i);
         },
         [](const QxReadingBank *b, void *v, int32_t i) {
             return qrdGetInteger(b, static_cast<int32_t *>(v), i);
         },
         bytesOf(int32_t{-123456})},
        {"large", ELEM_LARGE,
         [](QxReadingBank *b, const void *v, int32_t i) {
             return qrdSetLarge(b, *static_cast<const int64_t *>(v), i);
         },
         [](const QxReadingBank *b, void *v, int32_t i) {
             return qrdGetLarge(b, static_cast<int64_t *>(v), i);
         },
         bytesOf(int64_t{-9000000000123LL})},
        {"decimal", ELEM_DECIMAL,
         [](QxReadingBank *b, const void *v, int32_t i) {
             return qrdSetDecimal(b, *static_cast<const double *>(v), i);
         },
         [](const QxReadingBank *b, void *v, int32_t i) {
             return qrdGetDecimal(b, static_cast<double *>(v), i);
         },
         bytesOf(2.718281828)},
        {"rgb", ELEM_RGB, qrdSetRgb, qrdGetRgb, bytesOf(rgb)},
        {"size", ELEM_SIZE, qrdSetSize, qrdGetSize, bytesOf(two)},
        {"point", ELEM_POINT, qrdSetPoint, qrdGetPoint, bytesOf(two)},
        {"offset", ELEM_OFFSET, qrdSetOffset, qrdGetOffset, bytesOf(two)},
        {"line", ELEM_LINE, qrdSetLine, qrdGetLine, bytesOf(four)},
        {"rect", ELEM_RECT, qrdSetRect, qrdGetRect, bytesOf(four)},
        {"ellipse", ELEM_ELLIPSE, qrdSetEllipse, qrdGetEllipse, bytesOf(four)},
    };
}

} // namespace

// Appends one reading per type, then reads every reading with every reader, so that 10 by 10 pairs
// show that only the matching reader succeeds.
TEST(TallyTyped, EveryTypeRoundTripsAndRefusesTheOthers)
{
    auto cases = typedCases();
    Bank b = newBank();
    for (const auto &c : cases) {
        // Index -1 appends a new reading, and the answer is the reading's address cast to an
        // integer.
        QxReading *r = handle(c.set(b.get(), c.bytes.data(), -1));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(qxGetLastError(), 0) << c.name;
        EXPECT_EQ(r->type, c.type) << c.name;
        // Compares the first element's raw bytes, so any conversion on store would show up here.
        EXPECT_EQ(0, std::memcmp(r->pElemArray, c.bytes.data(), c.bytes.size())) << c.name;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        for (size_t j = 0; j < cases.size(); ++j) {
            // Room for the largest element plus a guard that must stay.
            uint8_t out[20];
            // The 0xAB pattern reveals any byte a reader writes, whether it writes beyond the
            // element or writes at all after a failure.
            std::memset(out, 0xAB, sizeof out);
            // Reader j applied to reading i; only i == j may succeed.
            int32_t ok = cases[j].get(b.get(), out, static_cast<int32_t>(i));
            if (i == j) {
                EXPECT_EQ(ok, 1) << cases[i].name;
                EXPECT_EQ(0, std::memcmp(out, cases[i].bytes.data(), cases[i].bytes.size()));
                // The byte just past the element is untouched, so the reader writes exactly the
                // element size. For rgb that is out[3], for large out[8].
                EXPECT_EQ(out[cases[i].bytes.size()], 0xAB) << cases[i].name;
            } else {
                EXPECT_EQ(ok, 0);
                EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH) << cases[j].name;
                // A refused read leaves the output buffer as it was.
                EXPECT_EQ(out[0], 0xAB);
            }
        }
        // A null output pointer is refused even for the matching type.
        EXPECT_EQ(cases[i].get(b.get(), nullptr, static_cast<int32_t>(i)), 0);
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
        uint8_t out[20];
        // For readers -1 is not an append; it is an index out of range, like b->count, which is
        // one past the last reading (10 here).
        EXPECT_EQ(cases[i].get(b.get(), out, -1), 0);
        EXPECT_EQ(qxGetLastError(), QX_ERR_OUT_OF_RANGE);
        EXPECT_EQ(cases[i].get(b.get(), out, b->count), 0);
        EXPECT_EQ(qxGetLastError(), QX_ERR_OUT_OF_RANGE);
        if (cases[i].type >= ELEM_RGB) { // the writers that take a pointer
            // A null source pointer is refused with 0 and a bad-argument code.
            EXPECT_EQ(cases[i].set(b.get(), nullptr, 0), 0);
            EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
            EXPECT_EQ(qrdGetType(b.get(), static_cast<int32_t>(i)), cases[i].type);
        }
    }
}

// Reading 0 is a bool and reading 1 is a byte. Each gets one element, and each reader widens it
// into an int32_t.
TEST(TallyTyped, BoolAndByteStoreOneByteAndReadItWidened)
{
    Bank b = newBank();
    qrdSetBool(b.get(), 1, -1);
    qrdSetByte(b.get(), 0x1FF, -1); // only the low byte is kept
    // v starts at -1, so the widened read must overwrite all four bytes to give 1.
    int32_t v = -1;
    ASSERT_EQ(qrdGetBool(b.get(), &v, 0), 1);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(qrdGetByte(b.get(), &v, 1), 1);
    // 0x1FF is stored as 0xFF and read back as 255 rather than -1, so the widening does not carry
    // the sign.
    EXPECT_EQ(v, 255);
    // Bool and byte are distinct types even though both hold one byte.
    EXPECT_EQ(qrdGetByte(b.get(), &v, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    EXPECT_EQ(qrdGetBool(b.get(), nullptr, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // A single writer call gives the new reading a capacity of exactly one element.
    EXPECT_EQ(b->pTallyArray[0]->nArraySize, 1);
}

TEST(TallyTyped, WhichReadersClearTheLastError)
{
    // Builds six readings in order: integer, large, bool, byte, decimal, string. Their indices 0
    // to 5 are used below.
    Bank b = newBank();
    qrdSetInteger(b.get(), 1, -1);
    qrdSetLarge(b.get(), 2, -1);
    qrdSetBool(b.get(), 0, -1);
    qrdSetByte(b.get(), 3, -1);
    qrdSetDecimal(b.get(), 4.0, -1);
    qrdSetString(b.get(), "s", -1);
    double d;
    // Reading 0 is an integer, so this plants a mismatch code for the readers below to keep or
    // clear.
    EXPECT_EQ(qrdGetDecimal(b.get(), &d, 0), 0);
    ASSERT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    // Integer, large, bool and byte readers leave a previous failure's code.
    int32_t i;
    int64_t l;
    EXPECT_EQ(qrdGetInteger(b.get(), &i, 0), 1);
    EXPECT_EQ(qrdGetLarge(b.get(), &l, 1), 1);
    EXPECT_EQ(qrdGetBool(b.get(), &i, 2), 1);
    EXPECT_EQ(qrdGetByte(b.get(), &i, 3), 1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
    // The decimal reader, unlike the four above, resets the code on success.
    EXPECT_EQ(qrdGetDecimal(b.get(), &d, 4), 1);
    EXPECT_EQ(qxGetLastError(), 0);
    // A nonzero code is planted so that the clearing is visible.
    qxeSetLastError(-1);
    EXPECT_NE(qrdGetStringEx(b.get(), 5), nullptr);
    EXPECT_EQ(qxGetLastError(), 0);
    // Writers clear it on their way in.
    qxeSetLastError(-1);
    // Index 0 overwrites the existing integer reading, and a success answers a nonzero handle.
    EXPECT_NE(qrdSetInteger(b.get(), 5, 0), 0);
    EXPECT_EQ(qxGetLastError(), 0);
}

TEST(TallyTyped, StringsAreCopiedAndReadBackCut)
{
    Bank b = newBank();
    std::string text = "measurement";
    qrdSetString(b.get(), text.c_str(), -1);
    text[0] = 'X'; // the bank holds its own copy
    EXPECT_STREQ(qrdGetStringEx(b.get(), 0), "measurement");
    // A null source is stored as an empty string in reading 1 rather than refused.
    qrdSetString(b.get(), nullptr, -1);
    EXPECT_STREQ(qrdGetStringEx(b.get(), 1), "");

    char buf[8];
    // The '#' fill shows exactly which bytes a cut read writes.
    std::memset(buf, '#', sizeof buf);
    // The size counts the terminator: size 5 copies "meas" plus a NUL at buf[4], and buf[5] stays
    // '#', so nothing is padded.
    ASSERT_EQ(qrdGetString(b.get(), buf, 5, 0), 1);
    EXPECT_STREQ(buf, "meas");
    EXPECT_EQ(buf[5], '#');
    // Size 1 leaves room only for the terminator, which gives an empty string that still counts as
    // success.
    ASSERT_EQ(qrdGetString(b.get(), buf, 1, 0), 1);
    EXPECT_STREQ(buf, "");
    std::memset(buf, '#', sizeof buf);
    // Size 0 is refused with a bad-size code. The negative size below is refused too and writes
    // nothing.
    EXPECT_EQ(qrdGetString(b.get(), buf, 0, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qrdGetString(b.get(), buf, -4, 0), 0);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(qrdGetString(b.get(), nullptr, 8, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // Reading index 2 equals the count of two readings, so it is out of range.
    EXPECT_EQ(qrdGetString(b.get(), buf, 8, 2), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_OUT_OF_RANGE);

    // Overwriting element 0 releases the old copy (checked by the leak
    // detector) and keeps the second element.
    qrdSetElemValue(b.get(), 0, -1, "second", 0);
    // The same type at index 0 replaces only element 0, and the appended element 1 survives.
    qrdSetString(b.get(), "replaced", 0);
    EXPECT_STREQ(qrdGetStringEx(b.get(), 0), "replaced");
    // buf holds 8 bytes, which fits "second" and its terminator, so nothing is cut.
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "second");

    qrdSetInteger(b.get(), 1, -1);
    // Reading 2 is an integer, so the pointer-returning string reader answers null and records a
    // mismatch.
    EXPECT_EQ(qrdGetStringEx(b.get(), 2), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
}

// Capacity grows by four at a time. Starting from 1 element, the appends 11 to 19 grow it to 5 at
// the second element, to 9 at the sixth and to 13 at the tenth.
TEST(TallyElements, AppendGrowsByFourAndKeepsTheHandle)
{
    Bank b = newBank();
    QxReading *r = handle(qrdSetInteger(b.get(), 10, -1));
    for (int32_t v = 11; v < 20; ++v) {
        // The size 4 must equal the integer element size, or the append is refused.
        ASSERT_EQ(qrdSetElemValue(b.get(), 0, -1, &v, 4), 1);
        if (v == 11) {
            EXPECT_EQ(r->nArraySize, 5);
            EXPECT_EQ(r->nUsed, 2);
        }
    }
    // Growth enlarges only the element storage; the reading object keeps its address in the bank,
    // so earlier handles stay valid.
    EXPECT_EQ(b->pTallyArray[0], r);
    EXPECT_EQ(r->nUsed, 10);
    EXPECT_EQ(r->nArraySize, 13);
    for (int32_t e = 0; e < 10; ++e) {
        int32_t v = 0;
        ASSERT_EQ(qrdGetElemValue(b.get(), 0, e, &v, 4), 1);
        EXPECT_EQ(v, 10 + e);
    }
    // Elements between nUsed and the capacity read as zero bytes.
    int32_t v = -1;
    // Index 12 lies below the capacity of 13 though beyond nUsed 10, and reading it gives the zero
    // bytes of the grown part.
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 12, &v, 4), 1);
    EXPECT_EQ(v, 0);
    // Index 13 equals the capacity and is refused. For element reads, -1 is refused too rather
    // than meaning append.
    EXPECT_EQ(qrdGetElemValue(b.get(), 0, 13, &v, 4), 0);
    EXPECT_EQ(qrdGetElemValue(b.get(), 0, -1, &v, 4), 0);
}

TEST(TallyElements, TargetAndSizeRules)
{
    Bank b = newBank();
    // Reading 0 holds one decimal element, so nUsed is 1.
    qrdSetDecimal(b.get(), 1.0, -1);
    double d = 2.0;
    float f = 3.0f;
    EXPECT_EQ(qrdSetElemValue(b.get(), 0, -1, &f, 4), 0);     // wrong size
    EXPECT_EQ(qrdSetElemValue(b.get(), 0, 2, &d, 8), 0);      // beyond nUsed
    EXPECT_EQ(qrdSetElemValue(b.get(), 0, 0, nullptr, 8), 0); // no value
    // Reading 1 does not exist; the bank holds one reading.
    EXPECT_EQ(qrdSetElemValue(b.get(), 1, 0, &d, 8), 0);      // no reading
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 1);
    // Overwriting element 0 does not count; writing at nUsed stores the
    // element without counting it.
    EXPECT_EQ(qrdSetElemValue(b.get(), 0, 0, &d, 8), 1);
    // Index 1 equals nUsed 1, so the element is stored, yet the count stays 1 while the value
    // still reads back below.
    EXPECT_EQ(qrdSetElemValue(b.get(), 0, 1, &d, 8), 1);
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 1);
    double out = 0;
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 1, &out, 8), 1);
    EXPECT_EQ(out, 2.0);
    // A size that differs from the 8-byte element is refused on read as well as on write.
    EXPECT_EQ(qrdGetElemValue(b.get(), 0, 1, &out, 4), 0);
    EXPECT_EQ(qrdGetElemValue(b.get(), 0, 0, nullptr, 8), 0);
    EXPECT_EQ(qrdGetElemValue(b.get(), 0, 0, &out, 0), 0);
}

TEST(TallyElements, StringElementsAreCopiedAndCut)
{
    Bank b = newBank();
    qrdSetString(b.get(), "a", -1);
    // For strings the size argument is not used.
    ASSERT_EQ(qrdSetElemValue(b.get(), 0, -1, "bcdefgh", 0), 1);
    // The size 99 is ignored. "a" in element 0 is replaced by a copy of "zz".
    ASSERT_EQ(qrdSetElemValue(b.get(), 0, 0, "zz", 99), 1);
    // Stored past nUsed without being counted: still owned and released.
    ASSERT_EQ(qrdSetElemValue(b.get(), 0, 2, "uncounted", 0), 1);
    // Two counted elements, "zz" and "bcdefgh". The string at index 2 lies beyond nUsed.
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 2);
    char buf[4];
    // A 4-byte buffer cuts "bcdefgh" to three characters plus the terminator.
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "bcd");
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 0, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "zz");
    // A never-written string element reads as empty.
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 4, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    // Emptying releases the used strings; reading them gives "" rather
    // than freed memory.
    qrdResetElem(b.get(), 0);
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    // Element 2 was not counted, so emptying did not touch it; it still reads, cut to "unc".
    ASSERT_EQ(qrdGetElemValue(b.get(), 0, 2, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "unc");
}

// The text form of readings: every element type, the separators, and the
// bounds of the caller's buffer.
#include "tally/bank_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The reading's text in a generous buffer; "<0>" when the call answers 0.
std::string textOf(const QxReadingBank *b, int32_t index)
{
    char buf[4096];
    return qrdToString(b, index, buf, sizeof buf) ? std::string(buf) : "<0>";
}

// printf's "%f" in the C locale, the form the floats are expected in.
std::string printfF(double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

} // namespace

TEST(TallyText, EveryElementType)
{
    Bank b = newBank();
    const uint8_t rgb[3] = {10, 20, 30};
    const float two[2] = {1.5f, -2.0f};
    const float four[4] = {0.25f, 1.0f, -3.5f, 100.0f};
    qrdSetInteger(b.get(), -42, -1);
    qrdSetLarge(b.get(), INT64_MIN, -1);
    qrdSetDecimal(b.get(), 2.5, -1);
    qrdSetString(b.get(), "ab", -1);
    qrdSetRgb(b.get(), rgb, -1);
    qrdSetSize(b.get(), two, -1);
    qrdSetPoint(b.get(), two, -1);
    qrdSetLine(b.get(), four, -1);
    qrdSetRect(b.get(), four, -1);
    qrdSetEllipse(b.get(), four, -1);
    qrdSetBool(b.get(), 1, -1);
    qrdSetByte(b.get(), 255, -1);
    qrdSetOffset(b.get(), two, -1);
    qrdSetBool(b.get(), 2, -1); // only the byte 1 reads as true
    qrdSetLarge(b.get(), INT64_MAX, -1);
    const char *expected[] = {
        "-42, ",
        "-9223372036854775808, ",
        "2.500000, ",
        "\"ab\", ",
        "10,20,30, ",
        "1.500000,-2.000000, ",
        "1.500000,-2.000000, ",
        "0.250000,1.000000,-3.500000,100.000000, ",
        "0.250000,1.000000,-3.500000,100.000000, ",
        "0.250000,1.000000,-3.500000,100.000000, ",
        "true, ",
        "255, ",
        "1.500000,-2.000000, ",
        "false, ",
        "9223372036854775807, ",
    };
    ASSERT_EQ(b->count, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < b->count; ++i)
        EXPECT_EQ(textOf(b.get(), i), expected[i]) << "reading " << i;
}

TEST(TallyText, SeveralElementsEachFollowedBySeparator)
{
    Bank b = newBank();
    qrdSetInteger(b.get(), 1, -1);
    const int32_t two = 2;
    qrdSetElemValue(b.get(), 0, -1, &two, 4);
    EXPECT_EQ(textOf(b.get(), 0), "1, 2, ");
    qrdSetString(b.get(), "", -1);
    qrdSetElemValue(b.get(), 1, -1, "x y", 0);
    EXPECT_EQ(textOf(b.get(), 1), "\"\", \"x y\", ");
    // A reading without elements gives the empty text.
    qrdResetElem(b.get(), 0);
    EXPECT_EQ(textOf(b.get(), 0), "");
}

TEST(TallyText, FloatsMatchPrintfAndNeedNoLocale)
{
    const double values[] = {0.0,         -0.0,      1e-7,    5e-7,      0.1,
                             -123.456789, 1e15,      DBL_MAX, -DBL_MAX,  FLT_MAX,
                             INFINITY,    -INFINITY, NAN,     1234567.5, 0.0000015};
    Bank b = newBank();
    for (double v : values) {
        qrdSetDecimal(b.get(), v, -1);
        EXPECT_EQ(textOf(b.get(), b->count - 1), printfF(v) + ", ") << v;
        const float pair[2] = {static_cast<float>(v), 0.5f};
        qrdSetPoint(b.get(), pair, -1);
        EXPECT_EQ(textOf(b.get(), b->count - 1), printfF(pair[0]) + ",0.500000, ") << v;
    }
}

TEST(TallyText, TooSmallBufferAnswersZeroAndIsNeverOverrun)
{
    Bank b = newBank();
    qrdSetInteger(b.get(), 12345, -1);
    char small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(qrdToString(b.get(), 0, small, 4), 0);
    EXPECT_STREQ(small, "");

    // Exactly "12345, " needs 8 bytes; each length below keeps what fitted.
    // The buffers are exactly `length` bytes so the sanitizer sees overruns.
    const int32_t v = 6;
    qrdSetElemValue(b.get(), 0, -1, &v, 4);
    const std::string whole = "12345, 6, ";
    for (int32_t length = 1; length <= static_cast<int32_t>(whole.size()) + 1; ++length) {
        auto buf = std::make_unique<char[]>(static_cast<size_t>(length));
        int32_t ok = qrdToString(b.get(), 0, buf.get(), length);
        std::string got(buf.get());
        if (length == static_cast<int32_t>(whole.size()) + 1) {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(got, whole);
        } else {
            EXPECT_EQ(ok, 0) << length;
            // Whole pieces only: the number, or the number and separator.
            const char *allowed[] = {"", "12345", "12345, ", "12345, 6"};
            EXPECT_TRUE(std::find(std::begin(allowed), std::end(allowed), got) != std::end(allowed))
                << length << ": " << got;
            EXPECT_LT(got.size(), static_cast<size_t>(length));
        }
    }
    char buf[8] = "keep";
    EXPECT_EQ(qrdToString(b.get(), 0, buf, 0), 0);
    EXPECT_EQ(qrdToString(b.get(), 0, buf, -1), 0);
    EXPECT_EQ(qrdToString(b.get(), 0, nullptr, 8), 0);
    EXPECT_EQ(qrdToString(b.get(), 1, buf, 8), 0);
    EXPECT_EQ(qrdToString(b.get(), -1, buf, 8), 0);
    EXPECT_STREQ(buf, "keep");
}

TEST(TallyText, PiecesThatCannotBeWritten)
{
    Bank b = newBank();
    // A string element that was never written is null and has no text
    // form; the record is public, so a count that covers one can occur.
    qrdSetString(b.get(), "a", -1);
    qrdSetElemValue(b.get(), 0, -1, "b", 0);
    QxReading *r = b->pTallyArray[0];
    ASSERT_EQ(r->nArraySize, 5);
    r->nUsed = 3;
    char buf[64];
    EXPECT_EQ(qrdToString(b.get(), 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "\"a\", \"b\", ");
    r->nUsed = 2;

    // A piece of more than 1023 characters is refused, 1023 is written.
    const std::string fits(1021, 's'), tooLong(1022, 's');
    qrdSetString(b.get(), fits.c_str(), -1);
    qrdSetString(b.get(), tooLong.c_str(), -1);
    EXPECT_EQ(textOf(b.get(), 1), "\"" + fits + "\", ");
    EXPECT_EQ(textOf(b.get(), 2), "<0>");
}

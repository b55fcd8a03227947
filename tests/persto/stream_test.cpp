// CDiskHelper: tagged, versioned blocks of little-endian values, checked on
// every read.
#include <qx/persto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes written so far into a vector the test owns, checking that the query itself
// succeeds.
Bytes dataOf(void *s)
{
    const void *p = nullptr;
    int64_t n = 0;
    EXPECT_EQ(CDiskHelper::GetStreamData(s, &p, &n), 1);
    auto *b = static_cast<const uint8_t *>(p);
    return Bytes(b, b + n);
}

// One outer block (tag 5000) holding every kind of value and a nested block.
Bytes sampleStream()
{
    // Each BEGIN_OBJ_OUT_E1 hands back a mark, and the matching END_OBJ_OUT_E1 needs the same tag
    // and that mark; blocks close innermost first, so the inner block ends before the outer
    // block's remaining values are written.
    void *s = CDiskHelper::CreateMemoryStream();
    int64_t outer = -1, inner = -1;
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_OUT_E1(s, 5000, 0x10000, &outer), 1);
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_OUT_E1(s, -9999, 0x10002, &inner), 1);
    EXPECT_EQ(CDiskHelper::Write(s, -7), 1);
    EXPECT_EQ(CDiskHelper::END_OBJ_OUT_E1(s, -9999, inner), 1);
    EXPECT_EQ(CDiskHelper::Write(s, 0xFFFFFFF0u), 1);
    EXPECT_EQ(CDiskHelper::Write(s, -2.5), 1);
    EXPECT_EQ(CDiskHelper::Write(s, "h\xC3\xA9llo"), 1);
    const uint8_t raw[3] = {1, 2, 3};
    EXPECT_EQ(CDiskHelper::Write(s, raw, 3), 1);
    EXPECT_EQ(CDiskHelper::END_OBJ_OUT_E1(s, 5000, outer), 1);
    Bytes b = dataOf(s);
    EXPECT_EQ(CDiskHelper::CloseStream(s), 1);
    return b;
}

// Reads sampleStream's content back; 1 when every step succeeded.
int readSample(void *s, std::string *text = nullptr, int capacity = 64)
{
    // Steps are chained with &&, so reading stops at the first refusal, and the value checks run
    // only when the whole sequence, in the order sampleStream wrote it, succeeded. capacity limits
    // the text read without shrinking buf, for the truncation tests.
    int version = 0, inner = 0;
    unsigned u = 0;
    double d = 0;
    char buf[64] = {};
    uint8_t raw[3] = {};
    int ok = CDiskHelper::BEGIN_OBJ_IN_E1(s, 5000, &version, nullptr) &&
             CDiskHelper::BEGIN_OBJ_IN_E1(s, -9999, &version, nullptr) &&
             CDiskHelper::Read(s, &inner) && CDiskHelper::END_OBJ_IN_E1(s, -9999) &&
             CDiskHelper::Read(s, &u) && CDiskHelper::Read(s, &d) &&
             CDiskHelper::Read(s, buf, capacity) && CDiskHelper::Read(s, raw, 3) &&
             CDiskHelper::END_OBJ_IN_E1(s, 5000);
    if (ok) {
        EXPECT_EQ(inner, -7);
        EXPECT_EQ(u, 0xFFFFFFF0u);
        EXPECT_EQ(d, -2.5);
        EXPECT_EQ(raw[2], 3);
        if (text)
            *text = buf;
    }
    return ok;
}

} // namespace

TEST(DiskHelper, LayoutIsFixedWidthLittleEndian)
{
    void *s = CDiskHelper::CreateMemoryStream();
    int64_t mark = -1;
    ASSERT_EQ(CDiskHelper::BEGIN_OBJ_OUT_E1(s, -9999, 0x10000, &mark), 1);
    // The first block starts at offset 8, right after the 8-byte preamble of magic and format
    // number.
    EXPECT_EQ(mark, 8);
    ASSERT_EQ(CDiskHelper::Write(s, 0x01020304), 1);
    ASSERT_EQ(CDiskHelper::Write(s, 1.0), 1);
    ASSERT_EQ(CDiskHelper::Write(s, "ab"), 1);
    ASSERT_EQ(CDiskHelper::END_OBJ_OUT_E1(s, -9999, mark), 1);
    // The block header holds tag, version and body length as little-endian 32-bit values; 21 = 5
    // for the int (kind byte plus 4) + 9 for the double (kind byte plus 8) + 7 for the text (kind
    // byte, 4-byte count, 2 bytes, no terminator).
    const Bytes expect = {'Q',  'X',  'P',  'S',  1, 0,   0,  0, // preamble
                          0xF1, 0xD8, 0xFF, 0xFF, 0, 0,   1,  0,    21,
                          0,    0,    0,                                  // -9999, 0x10000, 21
                          'i',  4,    3,    2,    1,                      // int
                          'd',  0,    0,    0,    0, 0,   0,  0xF0, 0x3F, // 1.0
                          's',  2,    0,    0,    0, 'a', 'b'};           // text
    EXPECT_EQ(dataOf(s), expect);
    EXPECT_EQ(CDiskHelper::CloseStream(s), 1);
}

TEST(DiskHelper, NestedBlocksRoundTripEveryKind)
{
    Bytes b = sampleStream();
    void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(b.size()));
    ASSERT_NE(s, nullptr);
    std::string text;
    EXPECT_EQ(readSample(s, &text), 1);
    EXPECT_EQ(text, "h\xC3\xA9llo");
    // Nothing is left: a further block cannot be opened.
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(s, 5000, nullptr, nullptr), 0);
    EXPECT_EQ(CDiskHelper::CloseStream(s), 1);
}

TEST(DiskHelper, EveryTruncationFailsCleanly)
{
    Bytes b = sampleStream();
    // Every proper prefix is tried: opening may fail only while the 8-byte preamble is incomplete,
    // and otherwise some step of readSample must be refused because a length or value runs past
    // the cut.
    for (size_t n = 0; n < b.size(); ++n) {
        void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(n));
        if (!s) {
            EXPECT_LT(n, 8u);
            continue;
        }
        EXPECT_EQ(readSample(s), 0) << "cut at " << n;
        CDiskHelper::CloseStream(s);
    }
}

TEST(DiskHelper, CorruptionIsCaught)
{
    const Bytes good = sampleStream();
    // Offsets follow the layout: preamble 0..7, outer tag, version and length at 8, 12 and 16,
    // inner header at 20, 24 and 28, the int's kind byte at 32 followed by 4 bytes, so the
    // unsigned's kind byte is at 37. Byte 18 set to 0x10 pushes the outer length past the stream;
    // byte 30 set to 0x7F pushes the inner length past the outer block.
    struct Case {
        const char *what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"magic", 0, 'X'},
        {"format", 4, 2},
        {"outer tag", 8, 0x89},
        {"outer length beyond the stream", 18, 0x10},
        {"inner length beyond the outer block", 30, 0x7F},
        {"inner tag", 20, 0},
        {"kind of the int", 32, 'u'},
        {"kind of the unsigned", 37, 'i'},
    };
    for (const Case &c : cases) {
        Bytes b = good;
        b[c.at] = c.value;
        void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(b.size()));
        // Header damage may already stop the open; when it does not, the read sequence must fail.
        if (s) {
            EXPECT_EQ(readSample(s), 0) << c.what;
            CDiskHelper::CloseStream(s);
        }
    }
}

TEST(DiskHelper, ReadsStayInsideTheirBlockAndFailWithoutMoving)
{
    void *w = CDiskHelper::CreateMemoryStream();
    int64_t a, b;
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 1, 1, &a);
    CDiskHelper::Write(w, 11);
    CDiskHelper::END_OBJ_OUT_E1(w, 1, a);
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 2, 1, &b);
    CDiskHelper::Write(w, 22);
    CDiskHelper::END_OBJ_OUT_E1(w, 2, b);
    Bytes bytes = dataOf(w);
    CDiskHelper::CloseStream(w);

    void *r = CDiskHelper::OpenMemoryStream(bytes.data(), int64_t(bytes.size()));
    int v = 0;
    double d;
    // A refused open or read leaves the position where it was, so the next call with the right tag
    // or kind still finds its item.
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 2, nullptr, nullptr), 0); // wrong tag
    ASSERT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 1, nullptr, nullptr), 1);
    EXPECT_EQ(CDiskHelper::Read(r, &d), 0); // wrong kind leaves the int in place
    ASSERT_EQ(CDiskHelper::Read(r, &v), 1);
    EXPECT_EQ(v, 11);
    // Block 1 holds a single int, so a second read stops at its end instead of reaching block 2,
    // and ending with tag 2 is refused because block 1 is the open one.
    EXPECT_EQ(CDiskHelper::Read(r, &v), 0); // the next block's int is out of reach
    EXPECT_EQ(CDiskHelper::END_OBJ_IN_E1(r, 2), 0);
    ASSERT_EQ(CDiskHelper::END_OBJ_IN_E1(r, 1), 1);
    ASSERT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 2, nullptr, nullptr), 1);
    ASSERT_EQ(CDiskHelper::Read(r, &v), 1);
    EXPECT_EQ(v, 22);
    CDiskHelper::CloseStream(r);
}

// A counted item whose count claims even one byte past the end of its block
// is refused, whether the caller asks for the claimed count or the real one;
// the block after it is still read.
TEST(DiskHelper, ACountRunningIntoTheNextBlockIsRefused)
{
    void *w = CDiskHelper::CreateMemoryStream();
    int64_t a, b;
    const uint8_t raw[3] = {0xA1, 0xA2, 0xA3};
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 1, 1, &a);
    CDiskHelper::Write(w, raw, 3);
    CDiskHelper::END_OBJ_OUT_E1(w, 1, a);
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 2, 1, &b);
    CDiskHelper::Write(w, 22);
    CDiskHelper::END_OBJ_OUT_E1(w, 2, b);
    Bytes bytes = dataOf(w);
    CDiskHelper::CloseStream(w);

    // The payload's little-endian count (3) stands just before it.
    const auto at = std::search(bytes.begin(), bytes.end(), raw, raw + 3) - bytes.begin();
    // The 4-byte count before the payload is raised from 3 to 4, claiming one byte of the
    // following block.
    ASSERT_GE(at, 4);
    ASSERT_EQ(bytes[size_t(at) - 4], 3);
    bytes[size_t(at) - 4] = 4;

    void *r = CDiskHelper::OpenMemoryStream(bytes.data(), int64_t(bytes.size()));
    ASSERT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 1, nullptr, nullptr), 1);
    uint8_t out[4] = {};
    // Both the claimed count and the true one are refused and out stays zero; block 1 can still be
    // closed and block 2 read, so the refusal left the stream usable.
    EXPECT_EQ(CDiskHelper::Read(r, out, 4), 0);
    EXPECT_EQ(CDiskHelper::Read(r, out, 3), 0);
    EXPECT_EQ(out[0], 0);
    ASSERT_EQ(CDiskHelper::END_OBJ_IN_E1(r, 1), 1);
    int v = 0;
    ASSERT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 2, nullptr, nullptr), 1);
    ASSERT_EQ(CDiskHelper::Read(r, &v), 1);
    EXPECT_EQ(v, 22);
    CDiskHelper::CloseStream(r);
}

TEST(DiskHelper, ClosingABlockSkipsFieldsANewerWriterAdded)
{
    void *w = CDiskHelper::CreateMemoryStream();
    int64_t m;
    // Both blocks use tag 0 and version 0x10001; only the first carries the extra text item.
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 0, 0x10001, &m);
    CDiskHelper::Write(w, 5);
    CDiskHelper::Write(w, "added later");
    CDiskHelper::END_OBJ_OUT_E1(w, 0, m);
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 0, 0x10001, &m);
    CDiskHelper::Write(w, 6);
    CDiskHelper::END_OBJ_OUT_E1(w, 0, m);
    Bytes bytes = dataOf(w);
    CDiskHelper::CloseStream(w);

    void *r = CDiskHelper::OpenMemoryStream(bytes.data(), int64_t(bytes.size()));
    int v, version = 0;
    for (int expect : {5, 6}) {
        ASSERT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 0, &version, nullptr), 1);
        EXPECT_EQ(version, 0x10001);
        ASSERT_EQ(CDiskHelper::Read(r, &v), 1);
        EXPECT_EQ(v, expect);
        // Closing a block skips whatever its reader left unread, so the first block's text is
        // passed over and the second block's 6 is found.
        ASSERT_EQ(CDiskHelper::END_OBJ_IN_E1(r, 0), 1);
    }
    CDiskHelper::CloseStream(r);
}

TEST(DiskHelper, LongTextIsCutToTheBufferOnACharacterBoundary)
{
    Bytes b = sampleStream(); // the text is "h" U+00E9 "llo": 6 bytes
    struct {
        int capacity;
        const char *expect;
    } cases[] = {{64, "h\xC3\xA9llo"}, {4, "h\xC3\xA9"}, {3, "h"}, {2, "h"}, {1, ""}};
    // capacity counts a terminating zero byte: 4 fits "h" plus the two bytes of U+00E9, 3 and 2
    // fit only "h" because the two-byte character is never split, and 1 leaves the empty string.
    for (auto &c : cases) {
        void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(b.size()));
        std::string text;
        EXPECT_EQ(readSample(s, &text, c.capacity), 1) << c.capacity;
        EXPECT_EQ(text, c.expect) << c.capacity;
        CDiskHelper::CloseStream(s);
    }
    void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(b.size()));
    char buf[4];
    CDiskHelper::BEGIN_OBJ_IN_E1(s, 5000, nullptr, nullptr);
    // A zero capacity is refused.
    EXPECT_EQ(CDiskHelper::Read(s, buf, 0), 0);
    CDiskHelper::CloseStream(s);
}

TEST(DiskHelper, MisuseIsRefused)
{
    int v;
    int64_t m;
    // Null streams, and a pointer that is not a stream, are refused with 0 or nullptr.
    EXPECT_EQ(CDiskHelper::Write(nullptr, 1), 0);
    EXPECT_EQ(CDiskHelper::Read(nullptr, &v), 0);
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_OUT_E1(nullptr, 1, 1, &m), 0);
    EXPECT_EQ(CDiskHelper::CloseStream(nullptr), 0);
    EXPECT_EQ(CDiskHelper::OpenMemoryStream(nullptr, 100), nullptr);
    int junk[4] = {1, 2, 3, 4};
    EXPECT_EQ(CDiskHelper::Write(junk, 1), 0); // not a stream

    void *w = CDiskHelper::CreateMemoryStream();
    int64_t outer, inner;
    // A stream from CreateMemoryStream is a writer and cannot be read; a negative byte count is
    // refused.
    EXPECT_EQ(CDiskHelper::Read(w, &v), 0); // reading a writer
    uint8_t raw[2] = {};
    EXPECT_EQ(CDiskHelper::Write(w, raw, -1), 0);
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 1, 1, &outer);
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 2, 1, &inner);
    // Only the innermost open block may be ended, and only with its own mark.
    EXPECT_EQ(CDiskHelper::END_OBJ_OUT_E1(w, 1, outer), 0); // not the innermost
    EXPECT_EQ(CDiskHelper::END_OBJ_OUT_E1(w, 2, outer), 0); // wrong mark
    EXPECT_EQ(CDiskHelper::END_OBJ_OUT_E1(w, 2, inner), 1);
    // A block left open means the object was not finished.
    EXPECT_EQ(CDiskHelper::CloseStream(w), 0);

    w = CDiskHelper::CreateMemoryStream();
    CDiskHelper::Write(w, raw, 2);
    const void *p;
    int64_t n;
    CDiskHelper::GetStreamData(w, &p, &n);
    void *r = CDiskHelper::OpenMemoryStream(p, n);
    // A raw item, here written outside any block, must be read with exactly its stored count:
    // asking for 1 of 2 bytes is refused without consuming it, so reading 2 then succeeds.
    EXPECT_EQ(CDiskHelper::Read(r, raw, 1), 0); // the item holds 2 bytes
    EXPECT_EQ(CDiskHelper::Read(r, raw, 2), 1);
    CDiskHelper::CloseStream(r);
    CDiskHelper::CloseStream(w);
}

TEST(DiskHelper, FileStreamsReplaceTheFileOnlyWhenComplete)
{
    std::string path = ::testing::TempDir() + "persto_stream.bin";
    void *w = CDiskHelper::CreateFileStream(path.c_str());
    int64_t m;
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 7, 1, &m);
    CDiskHelper::Write(w, 42);
    CDiskHelper::END_OBJ_OUT_E1(w, 7, m);
    // A write with every block closed is committed and CloseStream returns 1.
    ASSERT_EQ(CDiskHelper::CloseStream(w), 1);

    // An unfinished save leaves the good file alone.
    w = CDiskHelper::CreateFileStream(path.c_str());
    CDiskHelper::BEGIN_OBJ_OUT_E1(w, 7, 1, &m);
    CDiskHelper::Write(w, 43);
    EXPECT_EQ(CDiskHelper::CloseStream(w), 0);

    // The file still holds the first save's 42, not the unfinished 43.
    void *r = CDiskHelper::OpenFileStream(path.c_str());
    ASSERT_NE(r, nullptr);
    int v = 0;
    EXPECT_EQ(CDiskHelper::BEGIN_OBJ_IN_E1(r, 7, nullptr, nullptr), 1);
    EXPECT_EQ(CDiskHelper::Read(r, &v), 1);
    EXPECT_EQ(v, 42);
    CDiskHelper::CloseStream(r);
    std::remove(path.c_str());

    // After removal the file cannot be opened; creating in a directory that does not exist still
    // returns a stream, and the failure shows only when CloseStream returns 0.
    EXPECT_EQ(CDiskHelper::OpenFileStream(path.c_str()), nullptr);
    w = CDiskHelper::CreateFileStream("/nonexistent-dir/x/stream.bin");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CDiskHelper::CloseStream(w), 0);
}

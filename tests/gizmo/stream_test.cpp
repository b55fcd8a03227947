// Saving and loading every control: round trips, texts cut to the load
// buffers, and damaged streams that must leave the control as it was.
#include "fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Serializes with mode 0 into a new memory stream and copies the bytes out before closing it, so
// the vector does not depend on the stream; both steps must report 1.
Bytes saved(CUCObj &o)
{
    void *s = CDiskHelper::CreateMemoryStream();
    EXPECT_EQ(o.Serialize(s, 0), 1);
    const void *p;
    int64_t n;
    EXPECT_EQ(CDiskHelper::GetStreamData(s, &p, &n), 1);
    Bytes b(static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
    CDiskHelper::CloseStream(s);
    return b;
}

// Reads the bytes back with mode 1; returns 0 if the stream cannot be opened, otherwise
// Serialize's result, so callers test a failed load as a plain 0.
int loadInto(CUCObj &o, const Bytes &b)
{
    void *s = CDiskHelper::OpenMemoryStream(b.data(), int64_t(b.size()));
    if (!s)
        return 0;
    int ok = o.Serialize(s, 1);
    CDiskHelper::CloseStream(s);
    return ok;
}

// Gives every stored base property a value unlike the default, including a UTF-8 name, a negative
// angle and a rectangle with a negative left and a bottom above 65535, so a dropped or narrowed
// field fails expectBaseEqual; the selection is set to show that state is not stored.
void dress(CUCObj &o)
{
    o.Create("body \xC3\xA9tude", 42, 0x4A3);
    o.SetLayer(0x30000);
    o.SetTransparence(35);
    o.SetLineType(LINE_TYPE_DASHDOT);
    o.SetLineWidth(3);
    __qx_rgba_ text = {1, 2, 3, 4}, body = {250, 128, 7, 200};
    o.SetTextColor(text);
    o.SetBodyColor(body);
    o.SetRotationAngle(-33.25);
    o.SetCtrlRect(__qx_rect{-7, 11, 300, 70000});
    o.SetSelectState(1);
}

// Compares stored properties only; colours and rectangles byte for byte and the angle exactly,
// since a round trip must not alter any of them.
void expectBaseEqual(const CUCObj &a, const CUCObj &b)
{
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.GetLayer(), b.GetLayer());
    EXPECT_EQ(a.GetSubclassType(), b.GetSubclassType());
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetStyle(), b.GetStyle());
    EXPECT_EQ(a.GetTransparence(), b.GetTransparence());
    EXPECT_EQ(a.GetLineType(), b.GetLineType());
    EXPECT_EQ(a.GetLineWidth(), b.GetLineWidth());
    __qx_rgba_ ta = a.GetTextColor(), tb = b.GetTextColor();
    __qx_rgba_ ba = a.GetBodyColor(), bb = b.GetBodyColor();
    EXPECT_EQ(std::memcmp(&ta, &tb, 4), 0);
    EXPECT_EQ(std::memcmp(&ba, &bb, 4), 0);
    EXPECT_EQ(a.GetRotationAngle(), b.GetRotationAngle());
    __qx_rect ra = a.GetCtrlRect(), rb = b.GetCtrlRect();
    EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0);
}

} // namespace

TEST(ControlStream, BaseRoundTripKeepsPropertiesButNotState)
{
    CUCObj a;
    dress(a);
    Bytes b = saved(a);
    CUCObj c;
    ASSERT_EQ(loadInto(c, b), 1);
    expectBaseEqual(a, c);
    EXPECT_EQ(c.GetState(), 0); // selection and colour-set bits are not stored
    EXPECT_EQ(c.GetStroke(), nullptr);
}

TEST(ControlStream, EveryClassRoundTrips)
{
    FrameCaliber cal;
    dress(cal);
    cal.SetCaption("gap A");
    // Offset and Unbias fill the fields checked after the load, fractional offsets included, so
    // these doubles must come back exactly.
    cal.Offset(1.5, -2.25, 0);
    cal.Unbias(10, 20, 33);
    FrameCaliber cal2;
    ASSERT_EQ(loadInto(cal2, saved(cal)), 1);
    expectBaseEqual(cal, cal2);
    EXPECT_STREQ(cal2.GetCaption(), "gap A");
    EXPECT_EQ(cal2.GetAlignFlags(), 7);
    EXPECT_EQ(cal2.GetUnbiasOffset().y, -2.25);
    EXPECT_EQ(cal2.GetUnbiasCenter().x, 10);
    EXPECT_EQ(cal2.GetUnbiasAngle(), 33);
    EXPECT_EQ(cal2.GetCaptionAnchor().x, 30);

    CIndicater ind;
    dress(ind);
    ind.SetURLText("https://example.org/?q=1&r=2");
    CIndicater ind2;
    ASSERT_EQ(loadInto(ind2, saved(ind)), 1);
    expectBaseEqual(ind, ind2);
    EXPECT_STREQ(ind2.GetURLText(), "https://example.org/?q=1&r=2");

    CReacter rea;
    dress(rea);
    int user = 0;
    // 0xDEADBEEF has its top bit set, so the hotkey must survive as a full unsigned 32-bit value;
    // the user data pointer is not stored and loads as nullptr.
    rea.SetHotkey(0xDEADBEEF);
    rea.SetUserData(&user);
    CReacter rea2;
    ASSERT_EQ(loadInto(rea2, saved(rea)), 1);
    expectBaseEqual(rea, rea2);
    EXPECT_EQ(rea2.GetHotkey(), 0xDEADBEEFu);
    EXPECT_EQ(rea2.GetUserData(), nullptr);
}

TEST(ControlStream, LongTextsAreCutToTheLoadBuffers)
{
    // 300 characters exceed every load buffer: the name and the URL come back with 127 characters
    // and the caption with 35.
    const std::string longText(300, 'n');
    FrameCaliber cal;
    cal.SetName(longText.c_str());
    cal.SetCaption(longText.c_str());
    FrameCaliber back;
    ASSERT_EQ(loadInto(back, saved(cal)), 1);
    EXPECT_EQ(std::string(back.GetName()), longText.substr(0, 127));
    EXPECT_EQ(std::string(back.GetCaption()), longText.substr(0, 35));
    CIndicater ind;
    ind.SetURLText(longText.c_str());
    CIndicater ind2;
    ASSERT_EQ(loadInto(ind2, saved(ind)), 1);
    EXPECT_EQ(std::string(ind2.GetURLText()), longText.substr(0, 127));
    cal.SetCaption(nullptr); // ignored
    // The saving caliber still holds all 300 characters, so only loading cuts texts.
    EXPECT_EQ(std::string(cal.GetCaption()), longText);
}

TEST(ControlStream, DamagedStreamsLeaveTheControlAsItWas)
{
    FrameCaliber src;
    dress(src);
    src.SetCaption("source");
    src.Offset(4, 5, 0);
    const Bytes good = saved(src);

    auto untouched = [](FrameCaliber &c) {
        FrameCaliber fresh;
        expectBaseEqual(c, fresh);
        EXPECT_STREQ(c.GetCaption(), "Caliber");
        EXPECT_EQ(c.GetAlignFlags(), 0);
    };
    // Every strict prefix of a good stream, from empty to one byte short, must fail and leave the
    // caliber equal to a fresh one, so a load may apply nothing it read before the cut.
    for (size_t n = 0; n < good.size(); ++n) {
        FrameCaliber c;
        Bytes cut(good.begin(), good.begin() + long(n));
        EXPECT_EQ(loadInto(c, cut), 0) << "cut at " << n;
        untouched(c);
    }
    // Wrong major version, NaN angle, transparence out of range.
    struct Patch {
        const char *what;
        size_t at;
        Bytes bytes;
    } patches[] = {
        {"caliber version", 14, {2}},
        {"base version", 26, {3}},
        {"transparence", 0, {}},
        {"angle", 0, {}},
    };
    // Offsets of the base block's values: header 8 + caliber block 12 + base
    // block 12, then id, layer, type (5 bytes each), the name (5 + length).
    const size_t name = 8 + 12 + 12 + 15;
    const size_t afterName = name + 5 + std::strlen(src.GetName());
    // Skips one five-byte value after the name and the one-byte prefix of the next; the 101
    // written there is rejected as out of range.
    patches[2].at = afterName + 5 + 1; // transparence payload
    patches[2].bytes = {101, 0, 0, 0};
    // afterName + 20 passes four five-byte values, then two nine-byte values and the prefix byte,
    // so the eight bytes land on the angle's payload.
    patches[3].at = afterName + 20 + 9 + 9 + 1; // angle payload
    patches[3].bytes = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    // Each patch alters only its own bytes in a fresh copy of the good stream, so each failure
    // comes from that one value.
    for (const Patch &p : patches) {
        Bytes b = good;
        std::copy(p.bytes.begin(), p.bytes.end(), b.begin() + long(p.at));
        FrameCaliber c;
        EXPECT_EQ(loadInto(c, b), 0) << p.what;
        untouched(c);
    }
    // The right bytes in the wrong class: a caliber is not an indicator.
    CIndicater ind;
    ind.SetURLText("kept");
    // Loading a caliber's stream into an indicator fails and keeps its URL and its subclass type
    // 0.
    EXPECT_EQ(loadInto(ind, good), 0);
    EXPECT_STREQ(ind.GetURLText(), "kept");
    EXPECT_EQ(ind.GetSubclassType(), 0);
    // The base block alone is not a caliber either.
    CUCObj base;
    dress(base);
    FrameCaliber c;
    // A stream with only the base block lacks the caliber's block, so the load fails although the
    // base part is valid.
    EXPECT_EQ(loadInto(c, saved(base)), 0);
    untouched(c);
    // A null stream fails for loading and saving alike.
    EXPECT_EQ(c.Serialize(nullptr, 1), 0);
    EXPECT_EQ(c.Serialize(nullptr, 0), 0);
}

TEST(ControlStream, HostSavesAndLoadsAllControlsOrNone)
{
    OverlayHost a;
    auto *cal = new FrameCaliber;
    cal->SetCaption("one");
    a.AddObject(cal);
    a.AddObject(new CIndicater);
    a.AddObject(new CReacter);
    // One stream carries all three controls, each of a different class.
    void *s = CDiskHelper::CreateMemoryStream();
    ASSERT_EQ(a.Save(s), 1);
    const void *p;
    int64_t n;
    CDiskHelper::GetStreamData(s, &p, &n);
    Bytes bytes(static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
    CDiskHelper::CloseStream(s);

    OverlayHost b;
    // Host b starts with one plain control; loading the stream cut by three bytes fails and b
    // keeps exactly that control, so a host load is all or nothing.
    b.AddObject(new CUCObj);
    Bytes cut(bytes.begin(), bytes.end() - 3);
    void *r = CDiskHelper::OpenMemoryStream(cut.data(), int64_t(cut.size()));
    EXPECT_EQ(b.Load(r), 0);
    CDiskHelper::CloseStream(r);
    ASSERT_EQ(b.Objects().size(), 1u);
    r = CDiskHelper::OpenMemoryStream(bytes.data(), int64_t(bytes.size()));
    // The full stream replaces b's control with the three saved ones in order: the first keeps its
    // caption "one" and the third, the CReacter, reports subclass type 10000.
    EXPECT_EQ(b.Load(r), 1);
    CDiskHelper::CloseStream(r);
    ASSERT_EQ(b.Objects().size(), 3u);
    EXPECT_STREQ(static_cast<FrameCaliber *>(b.Objects()[0].get())->GetCaption(), "one");
    EXPECT_EQ(b.Objects()[2]->GetSubclassType(), 10000);
}

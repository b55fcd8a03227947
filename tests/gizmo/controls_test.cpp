// CUCObj's fields, setters, change bits, derived colours and clone; the
// layout of the records hosts see.
#include "fixture.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using Obj = Open<CUCObj>;

// Compares all four edges one by one, so a test can check a whole rectangle with a single
// EXPECT_TRUE and print the parts itself.
bool same(__qx_rect a, __qx_rect b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Alpha is compared too, so two colours that differ only in opacity count as different.
bool same(__qx_rgba_ a, __qx_rgba_ b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST(Layout, DescriptorAndFieldOrder)
{
    // These checks fail at compile time if the record changes: four corner points fill bytes 0 to
    // 31, then the centre point, then the angle at byte 40.
    static_assert(sizeof(QxGraphicDescriptor) == 48);
    static_assert(offsetof(QxGraphicDescriptor, c) == 0);
    static_assert(offsetof(QxGraphicDescriptor, centre) == 32);
    static_assert(offsetof(QxGraphicDescriptor, angle) == 40);
    // The controls' fields lie in the documented order.
    struct Probe : CUCObj {
        // Taking field addresses needs access to protected members, so the probe derives from
        // CUCObj; within one object, rising addresses show the declaration order.
        std::vector<const void *> order() const
        {
            return {&m_nID,           &m_objType,        &m_nStyle,   &m_nState,
                    &m_nTransparence, &m_nLayer,         &m_strName,  &m_rcCtrl,
                    &m_dAngle,        &m_nExtenderCount, &m_nChanged, &m_hStroke,
                    &m_nLineType,     &m_nLineWidth,     &m_clrText,  &m_clrBody};
        }
    } probe;
    auto o = probe.order();
    // Each field is compared with the one before it, and a failure names the later field's index.
    for (size_t i = 1; i < o.size(); ++i)
        EXPECT_LT(o[i - 1], o[i]) << "field " << i;
    struct CaliberProbe : FrameCaliber {
        // Stops at the first pair out of order and reports false, so only one EXPECT is needed for
        // the derived fields.
        bool ordered() const
        {
            const void *f[] = {&m_clrBody,        &m_ptAnchor,     &m_ptUnbiasOffset,
                               &m_ptUnbiasCenter, &m_dUnbiasAngle, &m_nAlignFlags,
                               &m_strCaption};
            for (size_t i = 1; i < std::size(f); ++i)
                if (!(f[i - 1] < f[i]))
                    return false;
            return true;
        }
    } caliber;
    EXPECT_TRUE(caliber.ordered());
}

TEST(Controls, Defaults)
{
    Obj o;
    EXPECT_EQ(o.GetID(), -1);
    EXPECT_EQ(o.GetSubclassType(), -9999);
    // Style 0x83 holds the enabled bit 0x1 and the visible bit 0x2: the table below clears 0x1 to
    // get 0x82 and 0x2 to get 0x81.
    EXPECT_EQ(o.GetStyle(), 0x83);
    EXPECT_TRUE(o.IsEnabled() && o.IsVisible());
    EXPECT_EQ(o.GetState(), 0);
    EXPECT_EQ(o.GetLayer(), 0x20000);
    // The default rectangle is 120 x 90; SetCtrlPos later keeps that size.
    EXPECT_TRUE(same(o.GetCtrlRect(), {30, 30, 150, 120}));
    EXPECT_EQ(o.GetRotationAngle(), 0);
    EXPECT_EQ(o.GetExtenderCount(), 4);
    EXPECT_EQ(o.GetLineWidth(), 1);
    EXPECT_TRUE(same(o.GetTextColor(), {0, 0, 0, 255}));
    EXPECT_TRUE(same(o.GetBodyColor(), {0, 0, 0, 255}));
    EXPECT_EQ(o.GetChanged(), 0);
    EXPECT_STREQ(o.GetName(), "");

    FrameCaliber c;
    EXPECT_EQ(c.GetSubclassType(), 5000);
    EXPECT_STREQ(c.GetCaption(), "Caliber");
    EXPECT_TRUE(same(c.GetTextColor(), {128, 123, 0, 255}));
    EXPECT_EQ(c.GetCaptionAnchor().x, 30);
    EXPECT_EQ(c.GetCaptionAnchor().y, 30);
    CIndicater ind;
    EXPECT_EQ(ind.GetSubclassType(), 0);
    EXPECT_TRUE(same(ind.GetCtrlRect(), {16, 16, 116, 46}));
    CReacter rea;
    EXPECT_EQ(rea.GetSubclassType(), 10000);
}

TEST(Controls, SettersChangeOneBitAndMarkWhatChanged)
{
    __qx_rgba_ red = {255, 0, 0, 255};
    struct Case {
        const char *what;
        // The colour goes in by reference so the colour cases can use `red` without a capture;
        // only lambdas without captures convert to this plain function pointer.
        void (*apply)(CUCObj &, __qx_rgba_ &);
        int style, state, changed;
    } cases[] = {
        {"disable", [](CUCObj &o, __qx_rgba_ &) { o.SetEnable(0); }, 0x82, 0, 0x1},
        {"enable again (no change)", [](CUCObj &o, __qx_rgba_ &) { o.SetEnable(1); }, 0x83, 0, 0},
        {"hide", [](CUCObj &o, __qx_rgba_ &) { o.SetVisible(0); }, 0x81, 0, 0x20002},
        {"select", [](CUCObj &o, __qx_rgba_ &) { o.SetSelectState(1); }, 0x83, 0x20000, 0x20000},
        {"lock", [](CUCObj &o, __qx_rgba_ &) { o.Lock(1); }, 0x83, 0x10000, 0x10000},
        {"rotatable", [](CUCObj &o, __qx_rgba_ &) { o.SetRotatable(1); }, 0xA3, 0, 0},
        {"position fixed", [](CUCObj &o, __qx_rgba_ &) { o.SetPosFixed(1); }, 0x8B, 0, 0},
        {"size fixed", [](CUCObj &o, __qx_rgba_ &) { o.SetSizeFixed(1); }, 0x93, 0, 0},
        {"transparence", [](CUCObj &o, __qx_rgba_ &) { o.SetTransparence(5); }, 0x83, 0, 0x2000000},
        {"line width", [](CUCObj &o, __qx_rgba_ &) { o.SetLineWidth(3); }, 0x83, 0, 0x1000000},
        {"angle", [](CUCObj &o, __qx_rgba_ &) { o.SetRotationAngle(30); }, 0x83, 0, 0x1000000},
        {"text colour", [](CUCObj &o, __qx_rgba_ &c) { o.SetTextColor(c); }, 0x83, 0x1, 0x4000000},
        {"body colour", [](CUCObj &o, __qx_rgba_ &c) { o.SetBodyColor(c); }, 0x83, 0x2, 0x4000000},
        {"layer", [](CUCObj &o, __qx_rgba_ &) { o.SetLayer(7); }, 0x83, 0, -1},
        {"style", [](CUCObj &o, __qx_rgba_ &) { o.SetStyle(0x10483); }, 0x10483, 0, 0x483},
        {"state", [](CUCObj &o, __qx_rgba_ &) { o.SetState(0x30080); }, 0x83, 0x30080, 0x30000},
    };
    // A new control for every case keeps bits set by one case out of the next.
    for (const Case &c : cases) {
        CUCObj o;
        c.apply(o, red);
        EXPECT_EQ(o.GetStyle(), c.style) << c.what;
        EXPECT_EQ(o.GetState(), c.state) << c.what;
        // Setting a value the control already has, such as enabling an enabled control, leaves the
        // change bits at 0; the flag setters for rotatable, position and size mark nothing.
        EXPECT_EQ(o.GetChanged(), c.changed) << c.what;
    }
}

TEST(Controls, SelectionFollowsVisibilityAndClearsTheTransientBit)
{
    CUCObj o;
    // 0x20 is set first so the check after selecting shows it cleared: the state is 0x20000 alone.
    o.SetState(0x20);
    o.SetSelectState(1);
    EXPECT_EQ(o.GetState(), 0x20000);
    // Hiding a selected control drops its selection.
    o.SetVisible(0);
    EXPECT_FALSE(o.IsSelected());
}

TEST(Controls, ValuesAreKeptInRange)
{
    CUCObj o;
    o.SetTransparence(150);
    EXPECT_EQ(o.GetTransparence(), 100);
    o.SetTransparence(-5);
    EXPECT_EQ(o.GetTransparence(), 0);
    // A NaN or infinite angle is ignored, so the last finite angle, 12.5, stays.
    o.SetRotationAngle(12.5);
    o.SetRotationAngle(std::nan(""));
    o.SetRotationAngle(std::numeric_limits<double>::infinity());
    EXPECT_EQ(o.GetRotationAngle(), 12.5);
    // A width of 0x30000 is cut to 0x1FFFF.
    o.SetCtrlRect(0, 0, 0x30000, 10);
    EXPECT_TRUE(same(o.GetCtrlRect(), {0, 0, 0x1FFFF, 10}));
    // Here 100 added to INT32_MAX - 5 would overflow; the right edge stops at INT32_MAX instead of
    // wrapping.
    o.SetCtrlRect(INT32_MAX - 5, 0, 100, 10); // the far side saturates
    EXPECT_EQ(o.GetCtrlRect().right, INT32_MAX);
    // A move by an infinite or NaN amount leaves the top where it was.
    o.Move(1e300, std::nan(""));
    EXPECT_EQ(o.GetCtrlRect().top, 0);
}

TEST(Controls, RectangleSetters)
{
    struct Case {
        int l, t, r, b, flags;
        __qx_rect expect;
    } cases[] = {
        {5, 6, 50, 60, 0, {5, 6, 50, 60}},    {50, 60, 5, 6, 0, {5, 6, 50, 60}}, // normalised
        {1, 2, 3, 4, 30, {10, 20, 110, 220}}, // flags 30 change nothing
        {15, 6, 50, 60, 2, {10, 6, 45, 60}},  // keep left, right shifts along
        {5, 26, 50, 60, 4, {5, 20, 50, 54}},  // keep top, bottom shifts along
        {15, 6, 0, 0, 8, {15, 0, 115, 6}},    // right follows the left's move
        {5, 26, 0, 0, 0x10, {0, 26, 5, 226}}, // bottom follows the top's move
    };
    for (const Case &c : cases) {
        CUCObj o;
        o.SetCtrlRect(__qx_rect{10, 20, 110, 220});
        o.SetCtrlRectEx(c.l, c.t, c.r, c.b, c.flags);
        __qx_rect got = o.GetCtrlRect();
        EXPECT_TRUE(same(got, c.expect)) << "flags " << c.flags << ": " << got.left << ","
                                         << got.top << "," << got.right << "," << got.bottom;
    }
    CUCObj o;
    o.SetCtrlPos(100, 200);
    EXPECT_TRUE(same(o.GetCtrlRect(), {100, 200, 220, 290}));
    _qx_dim_ d = {-1, 2};
    o.Move(d);
    // Fractions are dropped: the start (99, 202) becomes (101, 202), since 2.9 adds 2 and -0.9
    // adds 0.
    o.Move(2.9, -0.9);
    EXPECT_TRUE(same(o.GetCtrlRect(), {101, 202, 221, 292}));
}

TEST(Controls, DerivedColoursTurnGray)
{
    CUCObj o;
    __qx_rgba_ body = {200, 100, 30, 77};
    o.SetBodyColor(body);
    // While enabled, the current body colour is the one that was set, alpha included.
    EXPECT_TRUE(same(o.GetCurBodyColor(), body));
    EXPECT_TRUE(same(o.GetCurBorderColor(), {123, 0, 123, 255}));
    o.SetEnable(0);
    // Disabled, the colour turns gray but keeps its alpha of 77.
    EXPECT_TRUE(same(o.GetCurBodyColor(), {110, 110, 110, 77}));
    EXPECT_TRUE(same(o.GetCurFillColor(), {110, 110, 110, 77}));
    EXPECT_TRUE(same(o.GetCurBorderColor(), {82, 82, 82, 255}));

    CUCObj h;
    h.SetRotatable(1);
    EXPECT_TRUE(same(h.GetCurGrabberColor(nullptr), {0, 129, 255, 255}));
    EXPECT_TRUE(same(h.GetCurExtenderColor(nullptr), {155, 0, 0, 255}));
    EXPECT_TRUE(same(h.GetCurRotaterColor(nullptr), {0, 123, 255, 255}));
    // Locking grays all three handles.
    h.Lock(1);
    EXPECT_TRUE(same(h.GetCurGrabberColor(nullptr), {128, 128, 128, 255}));
    EXPECT_TRUE(same(h.GetCurExtenderColor(nullptr), {51, 51, 51, 255}));
    EXPECT_TRUE(same(h.GetCurRotaterColor(nullptr), {126, 126, 126, 255}));

    CUCObj f; // each fixed property grays its own handle only
    f.SetPosFixed(1);
    EXPECT_TRUE(same(f.GetCurGrabberColor(nullptr), {128, 128, 128, 255}));
    EXPECT_TRUE(same(f.GetCurExtenderColor(nullptr), {155, 0, 0, 255}));
    EXPECT_TRUE(same(f.GetCurRotaterColor(nullptr), {126, 126, 126, 255})); // not rotatable
}

TEST(Controls, CloneCopiesPropertiesBetweenControlsOfOneType)
{
    CUCObj a;
    a.Create("first", 7, 0x23);
    a.SetCtrlRect(__qx_rect{1, 2, 3, 4});
    a.SetRotationAngle(45);
    // A null argument makes Clone allocate a new control of the same type, and the caller must
    // delete it.
    CUCObj *copy = a.Clone(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "first");
    EXPECT_EQ(copy->GetID(), 7);
    EXPECT_EQ(copy->GetStyle(), 0x23);
    EXPECT_EQ(copy->GetRotationAngle(), 45);
    EXPECT_TRUE(same(copy->GetCtrlRect(), {1, 2, 3, 4}));
    delete copy;

    CIndicater link;
    link.SetURLText("https://example.org/a");
    link.SetID(3);
    CUCObj *twin = link.Clone(nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_STREQ(static_cast<CIndicater *>(twin)->GetURLText(), "https://example.org/a");
    EXPECT_EQ(twin->GetID(), 3);
    delete twin;

    CReacter r;
    r.SetHotkey(0x41);
    CUCObj *rt = r.Clone(nullptr);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(static_cast<CReacter *>(rt)->GetHotkey(), 0x41u);
    delete rt;

    FrameCaliber c, d;
    c.SetCaption("gap");
    c.Offset(2, 3, 0);
    // Given a control of the same type, Clone returns that pointer; afterwards d carries c's
    // caption and offset.
    EXPECT_EQ(d.Clone(&c), &c);
    EXPECT_STREQ(d.GetCaption(), "gap");
    EXPECT_EQ(d.GetUnbiasOffset().y, 3);
}

TEST(Controls, CreateKeepsTheStyleForANegativeOne)
{
    CUCObj o;
    // A style of -1 keeps the current style 0x83. A null name is stored as an empty string rather
    // than kept as a null pointer.
    EXPECT_EQ(o.Create("n", 5, -1), 1);
    EXPECT_EQ(o.GetStyle(), 0x83);
    EXPECT_EQ(o.Create(nullptr, 6, 0x3), 1);
    EXPECT_STREQ(o.GetName(), "");
    EXPECT_EQ(o.GetStyle(), 0x3);
}

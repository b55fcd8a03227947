// A host delegate over an off-screen window: controls are shown, selected,
// dragged, resized and turned through the tracking steps, and the rendered
// pixels show the outline and the handles where they belong.
#include "fixture.h"

#include <cmath>

namespace {

const Rgb kRed = {220, 0, 0};
const Rgb kExtender = {155, 0, 0};

// A plain control whose outline is drawn in red.
CUCObj *redBox(__qx_rect r)
{
    auto *o = new CUCObj;
    __qx_rgba_ red = {220, 0, 0, 255};
    o->SetBodyColor(red);
    o->SetState(o->GetState() | UST_OUTLINE);
    o->SetCtrlRect(r);
    return o;
}

void expectRect(const CUCObj &o, __qx_rect want, int tolerance = 0)
{
    __qx_rect r = o.GetCtrlRect();
    EXPECT_NEAR(r.left, want.left, tolerance);
    EXPECT_NEAR(r.top, want.top, tolerance);
    EXPECT_NEAR(r.right, want.right, tolerance);
    EXPECT_NEAR(r.bottom, want.bottom, tolerance);
}

} // namespace

TEST_F(Canvas, DelegateDefaultsAndCreateFailures)
{
    EXPECT_EQ(host.m_nExtenderSize, 6);
    EXPECT_EQ(host.m_nRotaterLength, 22);
    EXPECT_EQ(host.IsEditionLocked(), 1);
    EXPECT_EQ(host.GetDesignMode(), 0);
    EXPECT_EQ(host.GetBindWnd(), &window);
    EXPECT_EQ(host.Create(&window, QX_CONTEXT_RETAINED, 0, 0), 0); // already bound
    host.LockUI();
    host.LockUI(); // re-entrant
    host.UnlockUI();
    host.UnlockUI();

    OverlayHost other;
    EXPECT_EQ(other.Create(nullptr, QX_CONTEXT_RETAINED, 0, 0), 0);
    QxWindow empty;
    qxwInitWindow(&empty, 0, 10);
    EXPECT_EQ(other.Create(&empty, QX_CONTEXT_RETAINED, 0, 0), 0);
    EXPECT_EQ(other.GetDC(), nullptr);
    EXPECT_EQ(other.Create(&window, QX_CONTEXT_TYPE(7), 0, 0), 0);
    EXPECT_EQ(other.GetDC(), nullptr);
    // Controls used with a delegate that has no context do nothing.
    CUCObj o;
    EXPECT_EQ(o.HitTest(&other, {40, 40}), HIT_NONE);
    o.Show(&other, 0, 1);
    EXPECT_EQ(o.GetStroke(), nullptr);
}

TEST_F(Canvas, DesignModeClearsAndRefreshes)
{
    host.AddObject(redBox({40, 40, 120, 100}));
    host.Redraw();
    EXPECT_GT(qxgGetPieceCount(host.GetDC()), 0);
    const int updates = host.updates;
    host.SetDesignMode(1, 1);
    EXPECT_EQ(host.GetDesignMode(), 1);
    EXPECT_EQ(host.IsEditionLocked(), 1);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), 0);
    EXPECT_EQ(host.updates, updates + 1);
    host.SetDesignMode(1, 1); // unchanged: nothing
    EXPECT_EQ(host.updates, updates + 1);
    host.SetEditionState(0, 1);
    EXPECT_EQ(host.IsEditionLocked(), 0);
    EXPECT_EQ(host.updates, updates + 2);
    // The outline comes back on the next redraw; in design mode a hidden
    // control's outline is hidden.
    host.Redraw();
    render();
    EXPECT_TRUE(near(40, 70, kRed, 0));
    host.Objects()[0]->SetVisible(0);
    host.Redraw();
    render();
    EXPECT_FALSE(near(40, 70, kRed, 1)); // (the design mode's background is not white)
}

TEST_F(Canvas, SelectDragResizeAndTurnAControl)
{
    CUCObj *box = redBox({40, 40, 120, 100});
    host.AddObject(box);
    host.Redraw();
    render();
    EXPECT_TRUE(near(40, 70, kRed, 0));  // left edge
    EXPECT_TRUE(near(80, 100, kRed, 0)); // bottom edge
    EXPECT_TRUE(isWhite(80, 70));        // not filled
    EXPECT_TRUE(isWhite(38, 38));        // no handles before selection

    // A click selects: handles at the four corners.
    host.TrackMouse(WM_LBUTTONDOWN, MK_LBUTTON, {80, 70});
    host.TrackMouse(WM_LBUTTONUP, 0, {80, 70});
    EXPECT_TRUE(box->IsSelected());
    render();
    for (__qx_point_ c : {__qx_point_{38, 38}, {122, 38}, {122, 102}, {38, 102}})
        EXPECT_TRUE(near(c.x, c.y, kExtender, 0, 30)) << c.x << "," << c.y;

    // Hovering a handle asks for the sizing cursor.
    host.TrackMouse(WM_MOUSEMOVE, 0, {120, 100});
    EXPECT_EQ(window.cursorShape, QXW_CURSOR_SIZEWE);
    host.TrackMouse(WM_MOUSEMOVE, 0, {300, 200});
    EXPECT_EQ(window.cursorShape, QXW_CURSOR_ARROW);

    // Drag the body by (+50, +20); the rubber band shows while dragging.
    host.TrackMouse(WM_LBUTTONDOWN, MK_LBUTTON, {80, 70});
    host.TrackMouse(WM_MOUSEMOVE, MK_LBUTTON, {130, 90});
    EXPECT_EQ(host.GetSketchMark()->GetPieceCount(), 8);
    host.TrackMouse(WM_LBUTTONUP, 0, {130, 90});
    EXPECT_EQ(host.GetSketchMark()->GetPieceCount(), 0);
    expectRect(*box, {90, 60, 170, 120});
    render();
    EXPECT_TRUE(near(90, 90, kRed, 0));
    EXPECT_TRUE(isWhite(40, 70)); // the old edge is gone

    // Resize by corner 2.
    drag({170, 120}, {190, 150});
    expectRect(*box, {90, 60, 190, 150});
    render();
    EXPECT_TRUE(near(190, 130, kRed, 0));
    EXPECT_TRUE(near(192, 152, kExtender, 0, 30)); // the handle followed

    // Turn it: a long rotation handle, dragged from the right to below.
    box->SetRotatable(1);
    host.m_nRotaterLength = 100;
    host.Redraw();
    EXPECT_EQ(box->HitTest(&host, {240, 105}), HIT_ROTATER);
    drag({240, 105}, {140, 205});
    EXPECT_NEAR(box->GetRotationAngle(), 90, 1e-9);
    expectRect(*box, {90, 60, 190, 150}, 2);
    render();
    // Turned about (140, 105): it spans x 95..185, y 55..155 (corners are
    // turned in integers and truncated, so within 2 pixels).
    EXPECT_TRUE(near(95, 105, kRed, 2, 130));
    EXPECT_TRUE(near(140, 55, kRed, 2, 130));
    EXPECT_TRUE(isWhite(90, 105));
    EXPECT_TRUE(isWhite(140, 62));
    EXPECT_TRUE(near(95, 155, kExtender, 2, 30)); // corner 2 now lower left

    // Pull that turned corner outwards by (-10, +10): the opposite corner
    // stays where it is on the screen.
    drag({95, 155}, {85, 165});
    expectRect(*box, {80, 60, 190, 160}, 2);
    EXPECT_NEAR(box->GetRotationAngle(), 90, 1e-9);
    render();
    EXPECT_TRUE(near(185, 55, kRed, 2, 130));
    EXPECT_TRUE(near(85, 165, kRed, 2, 130));
    EXPECT_TRUE(near(85, 110, kRed, 2, 130)); // the new left edge (antialiased)
    EXPECT_TRUE(isWhite(95, 110));            // the old one is gone
}

TEST_F(Canvas, LockedAndFixedControlsStayPut)
{
    CUCObj *box = redBox({40, 40, 120, 100});
    host.AddObject(box);
    host.Redraw();
    box->SetPosFixed(1);
    drag({80, 70}, {130, 90});
    expectRect(*box, {40, 40, 120, 100});
    drag({120, 100}, {150, 150}); // resizing is still allowed
    expectRect(*box, {40, 40, 150, 150});
    box->Lock(1);
    drag({150, 150}, {200, 200});
    expectRect(*box, {40, 40, 150, 150});
    // A drag that would leave less than 2 pixels is ignored.
    box->Lock(0);
    drag({150, 150}, {41, 41});
    expectRect(*box, {40, 40, 150, 150});
}

TEST_F(Canvas, CaliberOutlineFollowsItsAlignment)
{
    auto *cal = new FrameCaliber;
    cal->SetCtrlRect(__qx_rect{40, 40, 120, 100});
    __qx_rgba_ green = {0, 160, 0, 255};
    cal->SetBodyColor(green);
    host.AddObject(cal);
    host.Redraw();
    render();
    EXPECT_TRUE(near(40, 70, {0, 160, 0}, 0));
    cal->Offset(30, 10, 0);
    cal->Show(&host, 0, 1);
    render();
    EXPECT_TRUE(near(70, 80, {0, 160, 0}, 0));
    EXPECT_TRUE(isWhite(40, 70));
    // The grabber moves the caliber.
    host.TrackMouse(WM_LBUTTONDOWN, MK_LBUTTON, {80, 70});
    host.TrackMouse(WM_LBUTTONUP, 0, {80, 70});
    EXPECT_EQ(cal->HitTest(&host, {80, 70}), HIT_GRABBER);
    drag({80, 70}, {90, 75});
    expectRect(*cal, {50, 45, 130, 105});
    EXPECT_EQ(cal->GetCaptionAnchor().x, 50);
    EXPECT_EQ(cal->GetCaptionAnchor().y, 45);
}

TEST_F(Canvas, ReactorBorderIsSunken)
{
    qxgClear(host.GetDC(), 0xFF000000u, 0); // black, so the white shade shows
    CReacter r;
    QxgStroke *h = r.DrawBorder(host.GetDC(), __qx_rect{10, 10, 60, 40}, nullptr);
    ASSERT_NE(h, nullptr);
    const int pieces = qxgGetPieceCount(host.GetDC());
    QxgStroke *again = r.DrawBorder(host.GetDC(), __qx_rect{10, 10, 60, 40}, h);
    EXPECT_EQ(qxgGetPieceCount(host.GetDC()), pieces); // updated, not added
    render();
    EXPECT_TRUE(near(10, 25, {105, 105, 105}, 0, 30)); // left
    EXPECT_TRUE(near(30, 10, {105, 105, 105}, 0, 30)); // top
    EXPECT_TRUE(near(11, 25, {160, 160, 160}, 0, 30));
    EXPECT_TRUE(near(60, 25, {227, 227, 227}, 0, 30)); // right
    EXPECT_TRUE(near(30, 40, {227, 227, 227}, 0, 30)); // bottom
    EXPECT_TRUE(near(59, 25, {255, 255, 255}, 0, 30));
    EXPECT_TRUE(near(30, 25, {0, 0, 0}, 0, 0)); // inside stays clear
    EXPECT_NE(again, nullptr);
}

TEST_F(Canvas, BorderOfAControl)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{20, 20, 60, 50});
    __qx_rgba_ blue = {0, 0, 255, 255};
    QxgStroke *piece = o.DrawBorder(host.GetDC(), blue, 1, 0, nullptr);
    render();
    EXPECT_TRUE(near(20, 35, {0, 0, 255}, 0));
    o.SetStyle(o.GetStyle() & ~UCS_BORDER);
    QxgStroke *dummy = o.DrawBorder(host.GetDC(), blue, 1, 0, piece);
    EXPECT_EQ(dummy, piece);
    render();
    EXPECT_TRUE(isWhite(20, 35));
}

// Hit codes around each handle, cursors, the tracking steps a host calls
// during a drag, and the selection tests for derived controls.
#include "fixture.h"

namespace {

using Obj = Open<CUCObj>;

struct HitCase {
    int x, y, expect;
};

void expectHits(CUCObj &o, CDelegate &d, std::initializer_list<HitCase> cases, const char *what)
{
    for (const HitCase &c : cases)
        EXPECT_EQ(o.HitTest(&d, {c.x, c.y}), c.expect) << what << " at " << c.x << "," << c.y;
}

QxGraphicDescriptor *descriptor(CUCObj &o, CDelegate &d)
{
    return static_cast<QxGraphicDescriptor *>(o.CreateGraphicDescriptor(&d));
}

} // namespace

TEST_F(Canvas, HitCodesAroundEachHandle)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{100, 80, 200, 140});
    // Handles are 6 x 6 hot squares: (x - 3, y - 3) to (x + 3, y + 3).
    expectHits(o, host,
               {{100, 80, 0},
                {97, 77, 0},
                {103, 83, 0},
                {96, 80, HIT_NONE},
                {104, 84, HIT_BODY},
                {200, 80, 0 + 1},
                {203, 77, 1},
                {200, 140, 2},
                {197, 137, 2},
                {204, 144, HIT_NONE},
                {100, 140, 3},
                {96, 144, HIT_NONE},
                {150, 110, HIT_BODY},
                {150, 79, HIT_NONE},
                {-100000, 5, HIT_NONE},
                {INT32_MAX, INT32_MIN, HIT_NONE}},
               "upright");
    // Not rotatable: never the rotation handle, wherever it would be.
    host.m_nRotaterLength = 80;
    EXPECT_EQ(o.HitTest(&host, {230, 110}), HIT_NONE);
    o.SetRotatable(1);
    EXPECT_EQ(o.HitTest(&host, {230, 110}), HIT_ROTATER);
    EXPECT_EQ(o.HitTest(&host, {227, 107}), HIT_ROTATER);
    EXPECT_EQ(o.HitTest(&host, {240, 110}), HIT_NONE);

    // Turned by 90 degrees (clockwise on the screen) about (150, 110):
    // corner 0 moves to (180, 60), the body spans x 120..180, y 60..160.
    o.SetRotationAngle(90);
    expectHits(o, host,
               {{180, 60, 0},
                {120, 160, 2},
                {150, 150, HIT_BODY},
                {110, 110, HIT_NONE},
                {150, 190, HIT_ROTATER}},
               "turned");

    o.SetVisible(0);
    expectHits(o, host, {{180, 60, HIT_NONE}, {150, 110, HIT_NONE}, {150, 190, HIT_NONE}},
               "hidden");
}

// The rotation handle of a control larger than its 22 px reach lies inside
// the body; it still answers HIT_ROTATER (handles before the body), turned
// with the control, while the rest of the body stays HIT_BODY.
TEST_F(Canvas, RotationHandleInsideTheBodyCanBeGrabbed)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{100, 100, 300, 220}); // 200 x 120, centre (200, 160)
    o.SetRotatable(1);
    ASSERT_EQ(host.m_nRotaterLength, 22);
    expectHits(o, host,
               {{222, 160, HIT_ROTATER},
                {219, 157, HIT_ROTATER},
                {226, 160, HIT_BODY},
                {200, 160, HIT_BODY},
                {100, 100, 0}},
               "upright");
    // Turned a quarter clockwise on the screen: the handle points down.
    o.SetRotationAngle(90);
    expectHits(o, host, {{200, 182, HIT_ROTATER}, {222, 160, HIT_BODY}}, "turned");
    // Not rotatable: the same point is plain body.
    o.SetRotatable(0);
    expectHits(o, host, {{222, 160, HIT_BODY}}, "not rotatable");
}

TEST_F(Canvas, HitTestFollowsTheLayerTransform)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{100, 80, 200, 140});
    ASSERT_EQ(qxgSetLayerTransform(host.GetDC(), o.GetLayer(), 10, 20, 2), 1);
    EXPECT_EQ(o.HitTest(&host, {210, 180}), 0); // (100, 80) * 2 + (10, 20)
    EXPECT_EQ(o.HitTest(&host, {410, 300}), 2); // (200, 140)
    EXPECT_EQ(o.HitTest(&host, {300, 240}), HIT_BODY);
    EXPECT_EQ(o.HitTest(&host, {100, 80}), HIT_NONE);
    // A drag on the display moves the canvas rectangle by half as much.
    QxGraphicDescriptor *src = descriptor(o, host), *dst = descriptor(o, host);
    _qx_dim_ d = {40, -20};
    ASSERT_EQ(o.OnPositionChange(src, nullptr, dst, {0, 0}, d), 1);
    o.OnEndTrack(&host, dst, {0, 0}, HIT_BODY);
    __qx_rect r = o.GetCtrlRect();
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 220);
    EXPECT_EQ(r.bottom, 130);
    o.DestroyGraphicDescriptor(src);
    o.DestroyGraphicDescriptor(dst);
}

TEST_F(Canvas, CaliberGrabberAndCursor)
{
    FrameCaliber c;
    c.SetCtrlRect(__qx_rect{100, 80, 200, 140});
    EXPECT_EQ(c.HitTest(&host, {150, 110}), HIT_GRABBER);
    EXPECT_EQ(c.HitTest(&host, {153, 113}), HIT_GRABBER);
    EXPECT_EQ(c.HitTest(&host, {120, 100}), HIT_BODY);

    struct Case {
        int hit, expectResult, expectShape;
    } cases[] = {{0, 1, QXW_CURSOR_SIZEWE},
                 {3, 1, QXW_CURSOR_SIZEWE},
                 {HIT_GRABBER, 1, QXW_CURSOR_SIZEALL},
                 {HIT_ROTATER, 1, QXW_CURSOR_CROSS},
                 {HIT_BODY, 1, QXW_CURSOR_SIZEALL},
                 {HIT_NONE, 0, QXW_CURSOR_ARROW}};
    CUCObj o;
    EXPECT_EQ(o.SetCursor(&window, 1, 0), 0); // not selected
    o.SetSelectState(1);
    for (const Case &k : cases) {
        qxwSetCursorShape(&window, QXW_CURSOR_ARROW);
        EXPECT_EQ(o.SetCursor(&window, 1, unsigned(k.hit)), k.expectResult) << k.hit;
        EXPECT_EQ(window.cursorShape, k.expectShape) << k.hit;
    }
    // A caliber over its body leaves the cursor alone.
    c.SetSelectState(1);
    qxwSetCursorShape(&window, QXW_CURSOR_HAND);
    EXPECT_EQ(c.SetCursor(&window, 1, unsigned(HIT_BODY)), 0);
    EXPECT_EQ(window.cursorShape, QXW_CURSOR_HAND);
    o.Lock(1);
    EXPECT_EQ(o.SetCursor(&window, 1, 0), 0);
    EXPECT_EQ(o.SetCursor(nullptr, 1, 0), 0);
}

TEST_F(Canvas, DescriptorAndPositionChange)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{10, 20, 60, 50});
    QxGraphicDescriptor *d = descriptor(o, host);
    ASSERT_NE(d, nullptr);
    const __qx_point_ expect[4] = {{10, 20}, {60, 20}, {60, 50}, {10, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->c[i].x, expect[i].x);
        EXPECT_EQ(d->c[i].y, expect[i].y);
    }
    EXPECT_EQ(d->centre.x, 0); // only rotatable controls carry centre and angle
    EXPECT_EQ(d->angle, 0);
    QxGraphicDescriptor *m = descriptor(o, host);
    _qx_dim_ zero = {0, 0}, by = {5, -7};
    EXPECT_EQ(o.OnPositionChange(d, nullptr, m, {0, 0}, zero), 0);
    EXPECT_EQ(o.OnPositionChange(d, nullptr, m, {0, 0}, by), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m->c[i].x, expect[i].x + 5);
        EXPECT_EQ(m->c[i].y, expect[i].y - 7);
    }
    o.DestroyGraphicDescriptor(d);
    o.DestroyGraphicDescriptor(m);

    o.SetRotatable(1);
    o.SetRotationAngle(30);
    d = descriptor(o, host);
    EXPECT_EQ(d->centre.x, 35);
    EXPECT_EQ(d->centre.y, 35);
    EXPECT_EQ(d->angle, 30);
    o.DestroyGraphicDescriptor(d);
}

TEST_F(Canvas, ExtenderChangeKeepsAnUprightRectangle)
{
    CUCObj o;
    o.SetCtrlRect(__qx_rect{0, 0, 200, 100}); // twice as wide as high
    struct Case {
        int handle, px, py;
        __qx_point_ c[4];
    } cases[] = {
        {0, -5, -6, {{-5, -6}, {200, -6}, {200, 100}, {-5, 100}}},
        {1, 210, 7, {{0, 7}, {210, 7}, {210, 100}, {0, 100}}},
        {2, 220, 105, {{0, 0}, {220, 0}, {220, 105}, {0, 105}}},
        {3, 3, 90, {{3, 0}, {200, 0}, {200, 90}, {3, 90}}},
        {4, 1, 1, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}}, // no such handle
    };
    for (const Case &k : cases) {
        QxGraphicDescriptor *s = descriptor(o, host), *d = descriptor(o, host);
        __qx_point_ p = {k.px, k.py};
        EXPECT_EQ(o.OnExtenderChange(s, d, k.handle, p), 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d->c[i].x, k.c[i].x) << "handle " << k.handle << " corner " << i;
            EXPECT_EQ(d->c[i].y, k.c[i].y) << "handle " << k.handle << " corner " << i;
        }
        o.DestroyGraphicDescriptor(s);
        o.DestroyGraphicDescriptor(d);
    }
    // Keeping the aspect: the larger move wins, the other follows the ratio.
    o.SetStyle(o.GetStyle() | UCS_KEEPASPECT);
    struct Aspect {
        int handle, px, py, ex, ey;
    } keep[] = {
        {2, 220, 105, 220, 110}, // (+20, +5) moves by (+20, +10)
        {2, 204, 120, 240, 120}, // |dy| larger: (2 * 20, 20)
        {1, 220, -5, 220, -10},  // handle 1: y opposite to x
        {3, -10, 105, -10, 105}, // handle 3: (-10, +5)
        {0, 0, 0, 0, 0},         // no move, no change
    };
    for (const Aspect &k : keep) {
        QxGraphicDescriptor *s = descriptor(o, host), *d = descriptor(o, host);
        __qx_point_ p = {k.px, k.py};
        EXPECT_EQ(o.OnExtenderChange(s, d, k.handle, p), 1);
        EXPECT_EQ(d->c[k.handle].x, k.ex) << "handle " << k.handle;
        EXPECT_EQ(d->c[k.handle].y, k.ey) << "handle " << k.handle;
        o.DestroyGraphicDescriptor(s);
        o.DestroyGraphicDescriptor(d);
    }
}

TEST_F(Canvas, RotationChangeAndEndOfTracking)
{
    Obj o;
    o.SetCtrlRect(__qx_rect{100, 80, 200, 140});
    o.SetRotatable(1);
    QxGraphicDescriptor *d = descriptor(o, host);
    __qx_point_ below = {150, 200};
    ASSERT_EQ(o.OnRotationChange(nullptr, d, below), 1);
    EXPECT_NEAR(d->angle, 90, 1e-9);
    __qx_point_ upLeft = {140, 100};
    o.OnRotationChange(nullptr, d, upLeft);
    EXPECT_NEAR(d->angle, 225, 1e-9);
    o.OnEndTrack(&host, d, upLeft, HIT_ROTATER);
    EXPECT_NEAR(o.GetRotationAngle(), 225, 1e-9);
    EXPECT_NEAR(o.GetCtrlRect().left, 100, 2);
    EXPECT_NEAR(o.GetCtrlRect().bottom, 140, 2);
    o.DestroyGraphicDescriptor(d);

    // A descriptor narrower than 2 pixels is ignored.
    Obj n;
    d = descriptor(n, host);
    d->c[2].x = d->c[0].x + 1;
    n.OnEndTrack(&host, d, {0, 0}, HIT_BODY);
    EXPECT_EQ(n.GetCtrlRect().right, 150);
    n.OnEndTrack(&host, nullptr, {0, 0}, HIT_BODY);
    n.DestroyGraphicDescriptor(d);
}

TEST(SelectionTests, LinesPolylinesPolygonsCirclesArcsEllipses)
{
    const __qx_point_ a = {0, 0}, b = {100, 0};
    EXPECT_EQ(CUCObj::IsLineSelected(a, b, {50, 4}), 1);
    EXPECT_EQ(CUCObj::IsLineSelected(a, b, {50, 5}), 0);
    EXPECT_EQ(CUCObj::IsLineSelected(a, b, {106, 0}), 0); // beyond the widened box
    EXPECT_EQ(CUCObj::IsLineSelected(a, b, {104, 0}), 1);
    EXPECT_EQ(CUCObj::IsLineSelected(a, a, {3, 3}), 1); // a point: its distance
    EXPECT_EQ(CUCObj::IsLineSelected_({{0, 0}, {0, 100}}, {3, 50}), 1);

    const __qx_point_ tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    EXPECT_EQ(CUCObj::IsPolylineSelected(tri, 3, 0, {2, 50}), 0);
    EXPECT_EQ(CUCObj::IsPolylineSelected(tri, 3, 1, {2, 50}), 1); // closing edge
    EXPECT_EQ(CUCObj::IsPolylineSelected(nullptr, 3, 1, {0, 0}), 0);
    EXPECT_EQ(CUCObj::IsPolylineSelected(tri, 1, 1, {0, 0}), 0);

    EXPECT_EQ(CUCObj::IsPointInPolygon(10, 10, tri, 3), 1);
    EXPECT_EQ(CUCObj::IsPointInPolygon(60, 60, tri, 3), 0);
    EXPECT_EQ(CUCObj::IsPointInPolygon(10, 10, tri, 2), 0);
    EXPECT_EQ(CUCObj::IsPointInPolygon(10, 10, nullptr, 3), 0);

    const __qx_point_ c = {50, 50};
    EXPECT_EQ(CUCObj::IsCircleSelected_(c, 20, {72, 50}), 1);
    EXPECT_EQ(CUCObj::IsCircleSelected_(c, 20, {73, 50}), 0);
    EXPECT_EQ(CUCObj::IsArcSelected_(c, 20, 0, 90, {50, 70}), 1);   // 90 degrees
    EXPECT_EQ(CUCObj::IsArcSelected_(c, 20, 0, 90, {30, 50}), 0);   // 180 degrees
    EXPECT_EQ(CUCObj::IsArcSelected_(c, 20, 270, 45, {70, 50}), 1); // wraps through 0
    EXPECT_EQ(CUCObj::IsArcSelected_(c, 20, 270, 45, {50, 70}), 0);
    EXPECT_EQ(CUCObj::IsEllipseSelected_(c, 30, 10, {79, 50}), 1);
    EXPECT_EQ(CUCObj::IsEllipseSelected_(c, 30, 10, {50, 61}), 0);
    EXPECT_EQ(CUCObj::IsEllipseSelected_(c, 30, 10, {52, 52}), 1); // near the centre
}

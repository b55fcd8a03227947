// The caliber's alignment: transforms, cuts of the aligned region, masks
// drawn at the aligned place, and the inspection hooks.
#include "fixture.h"

#include <qx/pelo.h>
#include <qx/veil.h>

#include <cstring>

namespace {

struct Probe : FrameCaliber {
    int accepted = 0, lastX = 0;
    int AcceptImage(int mode, void *, int x, int) override
    {
        accepted = mode;
        lastX = x;
        return 1;
    }
};

} // namespace

TEST(Caliber, TransformsFollowTheAlignmentFlags)
{
    FrameCaliber c;
    __qx_point_ p = c.Transform(__qx_point_{10, 20});
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    p = c.Transform(__qx_point_f64_{10.4, 0});
    EXPECT_EQ(p.x, 10);
    p = c.Transform(__qx_point_f64_{10.5, -0.4});
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 0);

    c.Offset(5, 7, 1); // x only
    p = c.Transform(__qx_point_{10, 20});
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 20);
    c.Offset(1, 0, 3); // not a type: nothing
    EXPECT_EQ(c.GetAlignFlags(), 1);

    c.BeginAlign();
    c.Offset(2, 3, 0);
    c.Offset(2, 3, 0);
    EXPECT_EQ(c.GetUnbiasOffset().x, 4);
    EXPECT_EQ(c.GetUnbiasOffset().y, 6);
    c.Offset(0, 10, 2);
    EXPECT_EQ(c.GetUnbiasOffset().y, 16);

    c.BeginAlign();
    c.Unbias(0, 0, 90);
    EXPECT_EQ(c.GetAlignFlags(), 4);
    p = c.Transform(__qx_point_{10, 0});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 10);
    __qx_point_f_ f;
    c.Transform(__qx_point_f_{10, 0}, f);
    EXPECT_NEAR(f.x, 0, 1e-5);
    EXPECT_NEAR(f.y, 10, 1e-5);
    c.Transform(__qx_point_f64_{0, 10}, f);
    EXPECT_NEAR(f.x, -10, 1e-5);

    // Arrays: the same alignment on every form.
    c.Offset(1, 2, 0);
    __qx_point_f64_ d[2] = {{10, 0}, {0, 0}};
    __qx_point_f_ s[2] = {{10, 0}, {0, 0}};
    __qx_point_ i[2] = {{10, 0}, {0, 0}};
    c.Transform(d, 2);
    c.Transform(s, 2);
    c.Transform(i, 2);
    // (10, 0) + (1, 2) = (11, 2), turned 90 about the origin: (-2, 11).
    EXPECT_NEAR(d[0].x, -2, 1e-9);
    EXPECT_NEAR(d[0].y, 11, 1e-9);
    EXPECT_NEAR(s[0].x, -2, 1e-4);
    EXPECT_NEAR(i[0].x, -2, 1);
    EXPECT_NEAR(i[0].y, 11, 1);
    c.Transform(static_cast<__qx_point_ *>(nullptr), 4); // nothing to do

    c.Reset();
    EXPECT_EQ(c.GetAlignFlags(), 0);
    EXPECT_EQ(c.GetChanged(), -1);
}

TEST(Caliber, PolygonRect)
{
    __qx_point_ p[3] = {{5, -2}, {-3, 8}, {4, 4}};
    __qx_rect r = CCaliber::GetPolygonRect(p, 3);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 8);
}

TEST(Caliber, InspectExHandsTheImageOver)
{
    Probe c;
    int result = 0;
    EXPECT_EQ(c.InspectEx(nullptr, 3, 4, &result), QX_FALSE);
    EXPECT_EQ(c.accepted, 0);
    int fake = 0;
    EXPECT_EQ(c.InspectEx(&fake, 3, 4, &result), QX_FALSE);
    EXPECT_EQ(c.accepted, 1);
    EXPECT_EQ(c.lastX, 3);
    EXPECT_EQ(c.GetResult(), nullptr);
}

TEST(Caliber, CutImageTakesTheAlignedRegion)
{
    // Each gray pixel holds 10 * row + column (an asymmetric ramp).
    QxImage *src = qxCreateImage(QIT_GRAY, 16, 12);
    ASSERT_NE(src, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            qxSetPixel(src, x, y, 10 * y + x);
    QxImage *dst = qxCreateImage(QIT_RGB, 4, 3); // cast to gray by the cut
    FrameCaliber c;
    c.CutImage(src, 2, 1, 4, 3, dst);
    ASSERT_EQ(dst->imageType, QIT_GRAY);
    EXPECT_EQ(qxGetPixel(dst, 0, 0), 12);
    EXPECT_EQ(qxGetPixel(dst, 3, 2), 35);
    // With the rotation set and only the x displacement, x still moves.
    c.Offset(3, 100, 1);
    c.Unbias(0, 0, 0);
    c.CutImage(src, 2, 1, 4, 3, dst);
    EXPECT_EQ(qxGetPixel(dst, 1, 1), 26); // src (6, 2)
    // A half turn about the region's centre reads it backwards.
    c.BeginAlign();
    c.Unbias(4, 2.5, 180);
    c.CutImage(src, 2, 1, 4, 3, dst);
    EXPECT_NEAR(qxGetPixel(dst, 1, 1), 35, 1); // src (5, 3)
    c.CutImage(nullptr, 0, 0, 4, 3, dst);
    c.CutImage(src, 0, 0, 4, 3, nullptr);
    qxDestroyImage(src);
    qxDestroyImage(dst);
}

TEST_F(Canvas, DrawMaskAtTheAlignedPlace)
{
    QxMask *mask = qxCreateMask(0, 10, 4); // a filled 10 x 4 bar
    ASSERT_NE(mask, nullptr);
    std::memset(mask->data.ptr, 1, size_t(mask->size));
    __g_brush_ blue = {QXG_BRUSH_SOLID, 0, {0, 0, 255, 255}};
    __g_brush_ *old = qxgSelectBrush(host.GetDC(), &blue);
    FrameCaliber c;
    c.Offset(100, 50, 0);
    QxgStroke *plain = c.DrawMask(host.GetDC(), mask, 10, 10, nullptr);
    ASSERT_NE(plain, nullptr);
    render();
    EXPECT_TRUE(near(115, 62, {0, 0, 255}, 0, 10));
    EXPECT_TRUE(isWhite(125, 62));
    // Turned 90 degrees about the bar's own reference point: it now stands.
    c.Unbias(115, 62, 90);
    QxgStroke *turned = c.DrawMask(host.GetDC(), mask, 10, 10, plain);
    EXPECT_EQ(turned, plain); // the piece is updated in place
    render();
    EXPECT_TRUE(near(115, 66, {0, 0, 255}, 0, 10));
    EXPECT_TRUE(isWhite(120, 62));
    EXPECT_EQ(c.DrawMask(host.GetDC(), nullptr, 0, 0, plain), plain);
    qxgSelectBrush(host.GetDC(), old);
    qxDestroyMask(mask);
}

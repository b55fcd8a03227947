// The inclusive rectangle and the rotated box.
#include <qx/geon.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Builds a rectangle from left, top, right, bottom, the field order the brace initialiser relies
// on.
__qx_rect rc(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return {l, t, r, b};
}

// Compares field by field, so a failure names the side that differs.
void expectRect(__qx_rect got, __qx_rect want)
{
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

} // namespace

TEST(Rect, SizesAndCentre)
{
    // The last argument counts both inclusive ends: 9 - 0 = 9 without it, 9 - 0 + 1 = 10 with it.
    EXPECT_EQ(qxGetRectWidth(rc(0, 0, 9, 9), 0), 9);
    EXPECT_EQ(qxGetRectWidth(rc(0, 0, 9, 9), 1), 10);
    EXPECT_EQ(qxGetRectHeight(rc(0, 2, 9, 9), 1), 8);
    _qx_size_ s = qxGetRectSize(rc(0, 0, 9, 9), 1);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 10);
    s = qxGetRectSize(rc(0, 0, 9, 4), 0);
    EXPECT_EQ(s.height, 4);
    // (-3 + 0) / 2 truncates to -1, and (0 + 5) / 2 to 2.
    __qx_point_ c = qxGetRectCenter(rc(-3, 0, 0, 5));
    EXPECT_EQ(c.x, -1); // -3 / 2
    EXPECT_EQ(c.y, 2);
    // With every side at INT_MAX the centre must stay INT_MAX, so the midpoint is found without a
    // wrapping sum.
    c = qxGetRectCenter(rc(INT_MAX, INT_MAX, INT_MAX, INT_MAX));
    EXPECT_EQ(c.x, INT_MAX);
}

TEST(Rect, PredicatesAndComparison)
{
    // A rectangle with left beyond right counts as null, while the all-zero one does not; a zero
    // width is enough to make one empty.
    EXPECT_EQ(qxIsNullRect(rc(5, 0, 4, 9)), 1);
    EXPECT_EQ(qxIsNullRect(rc(0, 0, 0, 0)), 0);
    EXPECT_EQ(qxIsRectEmpty(rc(0, 0, 0, 5)), 1);
    EXPECT_EQ(qxIsRectEmpty(rc(0, 0, 1, 1)), 0);
    EXPECT_EQ(qxIsRectEqual(rc(1, 2, 3, 4), rc(1, 2, 3, 4)), 1);
    EXPECT_EQ(qxIsRectEqual(rc(1, 2, 3, 4), rc(1, 2, 3, 5)), 0);

    // A normal rectangle ranks above an inverted one and two inverted ones tie; two 10 by 10
    // rectangles tie wherever they sit, and one a row shorter ranks lower.
    EXPECT_EQ(qxCompareRect(rc(0, 0, 9, 9), rc(9, 9, 0, 0)), 1); // normal vs inverted
    EXPECT_EQ(qxCompareRect(rc(9, 9, 0, 0), rc(0, 0, 9, 9)), -1);
    EXPECT_EQ(qxCompareRect(rc(9, 9, 0, 0), rc(5, 0, 4, 0)), 0); // two inverted
    EXPECT_EQ(qxCompareRect(rc(0, 0, 10, 10), rc(5, 5, 15, 15)), 0);
    EXPECT_EQ(qxCompareRect(rc(0, 0, 10, 10), rc(0, 0, 10, 9)), 1);

    __qx_rect n = rc(9, 8, 1, 2);
    // Returns its argument after swapping the inverted sides, and hands null straight back.
    EXPECT_EQ(qxNormalizeRect(&n), &n);
    expectRect(n, rc(1, 2, 9, 8));
    EXPECT_EQ(qxNormalizeRect(nullptr), nullptr);

    // Shared sides still count as surrounded; reaching one column past the right side does not.
    EXPECT_EQ(qxIsRectSurround(rc(0, 0, 10, 10), rc(0, 2, 10, 5)), 1);
    EXPECT_EQ(qxIsRectSurround(rc(0, 0, 10, 10), rc(0, 2, 11, 5)), 0);
    __qx_rect o = rc(0, 0, 10, 10), i = rc(1, 1, 2, 2);
    EXPECT_EQ(qxIsRectSurroundE1(&o, &i), 1);
    EXPECT_EQ(qxIsRectSurroundE1(&o, nullptr), 0);

    EXPECT_EQ(qxIsPointInsideRect(rc(0, 0, 10, 10), {0, 500}, 1), 1); // on the side's line
    EXPECT_EQ(qxIsPointInsideRect(rc(0, 0, 10, 10), {0, 500}, 0), 0);
    EXPECT_EQ(qxIsPointInsideRect(rc(0, 0, 10, 10), {10, 10}, 0), 1);
    // With the flag set, an interior point is rejected, so that mode accepts only points on a
    // side's line; with it clear, the corner (10,10) is inside.
    EXPECT_EQ(qxIsPointInsideRect(rc(0, 0, 10, 10), {5, 5}, 1), 0);
}

TEST(Rect, Transforms)
{
    // Intersection takes the larger left and top and the smaller right and bottom; disjoint inputs
    // leave that result inverted rather than zeroed.
    expectRect(qxRectIntersect(rc(0, 0, 10, 10), rc(5, -5, 20, 7)), rc(5, 0, 10, 7));
    expectRect(qxRectIntersect(rc(0, 0, 1, 1), rc(5, 5, 9, 9)), rc(5, 5, 1, 1)); // inverted
    expectRect(qxMoveRect(rc(0, 0, 10, 10), -3, 4), rc(-3, 4, 7, 14));
    expectRect(qxMoveRect(rc(0, 0, INT_MAX, 10), 1, 0), rc(1, 0, INT_MIN, 10)); // wraps
    // 1 * 2.5 + 0.5 = 3, 2 * 2.5 + 0.5 = 5.5 truncates to 5, and 3 * 2.5 + 0.5 = 8.
    expectRect(qxScaleRect(rc(1, 2, 3, -3), 2.5), rc(3, 5, 8, -7));             // trunc(-7.5 + 0.5)
    expectRect(qxScaleRectE1(rc(2, 2, 4, 4), 0.5, 2), rc(1, 4, 2, 8));
    expectRect(qxScaleRect(rc(0, 0, INT_MAX, 1), 4.0), rc(0, 0, INT_MAX, 4)); // saturates
    // About (5, 2) the corners land on (7, -3), (7, 7), (3, 7), (3, -3); in
    // single precision 3 comes out a hair below and -3 a hair above, and
    // truncation toward zero takes both one unit in.
    expectRect(qxRotateRect(rc(0, 0, 10, 4), 90), rc(2, -2, 7, 7));
    expectRect(qxRotateRect(rc(0, 0, 10, 4), 0), rc(0, 0, 10, 4));
}

TEST(Rect, CornersAndAspect)
{
    __qx_point_ p[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    // Fewer than four slots write nothing and return 0.
    EXPECT_EQ(qxRectToVertex(rc(1, 2, 3, 4), p, 3), 0);
    EXPECT_EQ(p[0].x, -1); // nothing written
    EXPECT_EQ(qxRectToVertex(rc(1, 2, 3, 4), nullptr, 4), 0);
    // Corners come out in the order left-top, right-top, right-bottom, left-bottom.
    EXPECT_EQ(qxRectToVertex(rc(1, 2, 3, 4), p, 4), 4);
    EXPECT_EQ(p[1].x, 3);
    EXPECT_EQ(p[1].y, 2);
    EXPECT_EQ(p[3].x, 1);
    EXPECT_EQ(p[3].y, 4);
    __qx_point_f_ pf[4];
    EXPECT_EQ(qxRectToVertexE1(rc(1, 2, 3, 4), pf, 4), 4);
    EXPECT_EQ(pf[2].y, 4.0f);
    __qx_point_f64_ pd[5];
    EXPECT_EQ(qxRectToVertexE2(rc(1, 2, 3, 4), pd, 5), 4);
    EXPECT_EQ(pd[2].x, 3.0);

    double scale = -1;
    // With a 1:1 ratio this source yields the centred span 25..75 across and a scale of 50.
    expectRect(qxAdaptRect(rc(0, 0, 99, 49), 1, 1, &scale), rc(25, 0, 75, 49));
    EXPECT_EQ(scale, 50.0);
    expectRect(qxAdaptRect(rc(0, 0, 49, 99), 1, 1, &scale), rc(0, 25, 49, 75));
    expectRect(qxAdaptRect(rc(10, 10, 109, 59), 2, 1, nullptr), rc(10, 10, 109, 60));
    expectRect(qxAdaptRectE1(rc(10, 20, 109, 69), 1, 1, 1, &scale), rc(0, 0, 50, 49));
    // A zero ratio term and, next, an inverted source both give the zero rectangle; the scale is
    // written as 0.
    expectRect(qxAdaptRect(rc(0, 0, 99, 49), 0, 1, &scale), rc(0, 0, 0, 0));
    EXPECT_EQ(scale, 0.0);
    expectRect(qxAdaptRect(rc(9, 0, 0, 49), 1, 1, &scale), rc(0, 0, 0, 0));
}

TEST(Box, CornersBoundsAndContainment)
{
    // Fields are centre x and y, width, height and angle in degrees; unturned, the corners are the
    // centre plus or minus half the width, 2, and half the height, 1.
    __qx_box2d_ box{10, 10, 4, 2, 0};
    __qx_point_ p[4];
    EXPECT_EQ(qxBox2dToVertex(box, p, 3), 0);
    EXPECT_EQ(qxBox2dToVertex(box, nullptr, 4), 0);
    ASSERT_EQ(qxBox2dToVertex(box, p, 4), 4);
    const int32_t want[4][2] = {{8, 9}, {12, 9}, {12, 11}, {8, 11}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].x, want[i][0]);
        EXPECT_EQ(p[i].y, want[i][1]);
    }
    expectRect(qxBox2dToRect(box), rc(8, 9, 12, 11));
    // Containment is inclusive; moving the left side to 9 leaves the corner at x = 8 outside.
    EXPECT_EQ(qxIsBox2dInRect(box, rc(8, 9, 12, 11)), 1);
    EXPECT_EQ(qxIsBox2dInRect(box, rc(9, 9, 12, 11)), 0);

    // Rotated by 90 degrees: (-2, -1) about the centre turns into (1, -2).
    __qx_box2d_ turned{10, 10, 4, 2, 90};
    __qx_point_f64_ d[4];
    ASSERT_EQ(qxBox2dToVertexE2(turned, d, 4), 4);
    EXPECT_NEAR(d[0].x, 11, 1e-9);
    EXPECT_NEAR(d[0].y, 8, 1e-9);
    EXPECT_NEAR(d[2].x, 9, 1e-9);
    EXPECT_NEAR(d[2].y, 12, 1e-9);
    __qx_point_f_ f[4];
    ASSERT_EQ(qxBox2dToVertexE1(turned, f, 4), 4);
    EXPECT_NEAR(f[1].x, 11, 1e-5);
    EXPECT_NEAR(f[1].y, 12, 1e-5);
    // Capacity 2 is too small for four corners, so 0 is returned.
    EXPECT_EQ(qxBox2dToVertexE1(turned, f, 2), 0);
}

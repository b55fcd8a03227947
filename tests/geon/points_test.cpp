// Points, lines and angles: side tests, angles, rotations, derived points
// and lines, intersection and distances.
#include <qx/geon.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

const double kPi = 3.141592653589793;

// Builders for each point and line type, so each case can pass the same literal coordinates to the
// int, float and double variants.
__qx_point_ pt(int32_t x, int32_t y)
{
    return {x, y};
}
__qx_point_f_ ptf(float x, float y)
{
    return {x, y};
}
__qx_point_f64_ ptd(double x, double y)
{
    return {x, y};
}
__qx_line_f64_ lined(double x1, double y1, double x2, double y2)
{
    return {{x1, y1}, {x2, y2}};
}

} // namespace

TEST(Side, OrientAndLeftOfEveryPointType)
{
    // S = (0, 0), E = (10, 0): (5, -5) is on the left (above, on screen).
    struct Case {
        int32_t px, py, orient, left;
    } cases[] = {{5, -5, 0, 1}, {5, 5, 1, 0}, {20, 0, -1, 0}, {0, 0, -1, 0}};
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        EXPECT_EQ(qxCalcPointToLineOrient(pt(0, 0), pt(10, 0), pt(c.px, c.py)), c.orient);
        EXPECT_EQ(qxCalcPointToLineOrientE1(ptf(0, 0), ptf(10, 0), ptf(c.px, c.py)), c.orient);
        EXPECT_EQ(qxCalcPointToLineOrientE2(ptd(0, 0), ptd(10, 0), ptd(c.px, c.py)), c.orient);
        EXPECT_EQ(qxIsPointLeftToLine(ptd(0, 0), ptd(10, 0), ptd(c.px, c.py)), c.left);
        EXPECT_EQ(qxIsPointLeftToLineE1(lined(0, 0, 10, 0), ptd(c.px, c.py)), c.left);
    }
}

TEST(Side, IntegerTestsAreExactAcrossTheWholeRange)
{
    // (E - S) x (P - S) = 4e9 * 0 - 4e9 * 4e9 < 0, far beyond 32 bits.
    __qx_point_ s = pt(-2000000000, -2000000000), e = pt(2000000000, 2000000000);
    EXPECT_EQ(qxCalcPointToLineOrient(s, e, pt(2000000000, -2000000000)), 0);
    EXPECT_EQ(qxCalcPointToLineOrient(s, e, pt(-2000000000, 2000000000)), 1);
    // (INT_MAX/2, INT_MAX/2) lies on the diagonal through s and e, so it is on the line.
    EXPECT_EQ(qxCalcPointToLineOrient(s, e, pt(INT_MAX / 2, INT_MAX / 2)), -1);
    // t = (2^32 - 1) * 1 and (2^32 - 1) * -1: a 32-bit product would wrap
    // and give both signs the wrong way round.
    EXPECT_EQ(qxIsClockWise(pt(INT_MIN, INT_MIN), pt(INT_MAX, INT_MIN), pt(INT_MAX, INT_MIN + 1)),
              0);
    EXPECT_EQ(
        qxIsClockWise(pt(INT_MIN, INT_MIN + 1), pt(INT_MAX, INT_MIN + 1), pt(INT_MAX, INT_MIN)), 1);
}

TEST(Side, ClockWiseOfEveryPointType)
{
    // (0,0) -> (10,0) -> (10,10): t = 100 > 0; towards (10,-10): t < 0.
    EXPECT_EQ(qxIsClockWise(pt(0, 0), pt(10, 0), pt(10, 10)), 0);
    EXPECT_EQ(qxIsClockWise(pt(0, 0), pt(10, 0), pt(10, -10)), 1);
    EXPECT_EQ(qxIsClockWiseE1(ptd(0, 0), ptd(10, 0), ptd(10, -10)), 1);
    EXPECT_EQ(qxIsClockWiseE2(ptf(0, 0), ptf(10, 0), ptf(10, -10)), 1);
    EXPECT_EQ(qxIsClockWiseE2(ptf(0, 0), ptf(10, 0), ptf(20, 0)), 0);
}

TEST(Angles, DirectionAngles)
{
    // The last argument selects degrees (1) or radians (0). Angles lie in [0, 360) or [0, 2 pi),
    // so (0, -1) gives 270 rather than -90, and a zero vector gives 0.
    EXPECT_EQ(qxGetNormalAngle(0, 0, 0, -1, 1), 270.0);
    EXPECT_EQ(qxGetNormalAngle(0, 0, 1, 0, 1), 0.0);
    EXPECT_EQ(qxGetNormalAngle(3, 3, 3, 3, 1), 0.0);
    EXPECT_DOUBLE_EQ(qxGetNormalAngle(0, 0, 0, 1, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(qxGetNormalAngle(0, 0, -1, -1, 1), 225.0);
    EXPECT_EQ(qxGetNormalAngleE1(-1, 0, 1), 270.0); // dy comes first
    EXPECT_FLOAT_EQ(qxGetNormalAngleE2(-1, 0, 1), 270.0f);
    EXPECT_FLOAT_EQ(qxGetNormalAngleE2(1, 0, 0), 1.5707964f);
    // A vanishing negative angle lands at 0, never on 2 pi or 360 itself.
    EXPECT_LT(qxGetNormalAngleE1(-1e-300, 1, 0), 2 * kPi);
    EXPECT_LT(qxGetNormalAngleE1(-1e-300, 1, 1), 360.0);
    EXPECT_LT(qxGetNormalAngleE2(-1e-30f, 1, 1), 360.0f);
}

TEST(Angles, OpeningAnglesAndLineAngles)
{
    // The first point is the vertex, and a zero-length arm gives NaN. The pi case compares against
    // the float value of pi, so the angle is computed in single precision.
    EXPECT_TRUE(std::isnan(qxCalc3PAngle(ptf(1, 1), ptf(1, 1), ptf(5, 1), 0)));
    EXPECT_EQ(qxCalc3PAngle(ptf(0, 0), ptf(1, 1), ptf(3, 3), 0), 0.0);
    EXPECT_EQ(qxCalc3PAngle(ptf(0, 0), ptf(1, 0), ptf(-2, 0), 0), static_cast<double>(3.1415927f));
    EXPECT_NEAR(qxCalc3PAngle(ptf(0, 0), ptf(1, 0), ptf(0, 5), 1), 90.0, 1e-4);
    EXPECT_NEAR(qxCalc3PAngleE1(ptd(0, 0), ptd(1, 0), ptd(-1, 1), 1), 135.0, 1e-4);
    // Directions (1, 0) and (0, 1), wherever the lines lie.
    __qx_line_f_ l1{{5, 5}, {6, 5}}, l2{{-3, 2}, {-3, 9}};
    EXPECT_NEAR(qxCalcLineAngle(l1, l2, 1), 90.0, 1e-4);
    // Opposite directions give pi, not 0, so the sense of each line matters.
    EXPECT_NEAR(qxCalcLineAngleE1(lined(0, 0, 1, 0), lined(7, 7, 5, 7), 0), kPi, 1e-6);
}

TEST(Rotation, PointsAndLineEnds)
{
    // A positive angle turns +x toward +y, and the result is truncated to integers.
    __qx_point_ r = qxRotatePoint(pt(10, 0), 0, 0, 90);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 10);
    // About (2, 7) by 180: (-8, 7) exactly, but the single-precision sine of
    // pi is a tiny negative, so y is 6.9999991 and truncates to 6.
    r = qxRotatePoint(pt(12, 7), 2, 7, 180);
    EXPECT_EQ(r.x, -8);
    EXPECT_EQ(r.y, 6);
    __qx_point_f64_ d = qxRotatePointE1(ptd(10, 0), 0, 0, 90);
    EXPECT_NEAR(d.x, 0, 1e-12);
    EXPECT_NEAR(d.y, 10, 1e-12);

    struct Case {
        int32_t angle, decimals;
    } cases[] = {{900, 1}, {90, 0}, {90, -3}, {9000, 2}};
    for (Case c : cases) {
        __qx_point_ e = qxRotateLine(pt(0, 0), pt(10, 0), c.angle, c.decimals);
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.y, 10);
        e = qxRotateLineE1(2, 3, pt(12, 3), c.angle, c.decimals);
        EXPECT_EQ(e.x, 2);
        EXPECT_EQ(e.y, 13);
    }
    // A huge decimals count scales the angle to 0 and comes back at once.
    __qx_point_ same = qxRotateLine(pt(0, 0), pt(10, 0), 900, INT_MAX);
    EXPECT_EQ(same.x, 10);
    EXPECT_EQ(same.y, 0);

    __qx_point_f_ f = qxRotateLineE2(ptf(1, 1), ptf(3, 1), 180);
    EXPECT_NEAR(f.x, -1, 1e-6);
    EXPECT_NEAR(f.y, 1, 1e-6);
    // A negative angle turns toward -y: (3, 1) about (1, 1) by -90 gives (1, -1).
    f = qxRotateLineE3(1, 1, ptf(3, 1), -90);
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.y, -1, 1e-6);
    d = qxRotateLineE4(1, 1, 3, 1, 90);
    EXPECT_NEAR(d.x, 1, 1e-12);
    EXPECT_NEAR(d.y, 3, 1e-12);
}

TEST(DerivedPoints, MidpointsAndPointsAlongALine)
{
    __qx_point_ m = qxDeriveMidPoint(pt(-3, 0), pt(-4, 0));
    EXPECT_EQ(m.x, -3); // -7 / 2 truncates toward zero
    // The sum of two INT_MAX or two INT_MIN coordinates must not overflow; the midpoint of equal
    // points is the point itself.
    m = qxDeriveMidPoint(pt(INT_MAX, INT_MIN), pt(INT_MAX, INT_MIN));
    EXPECT_EQ(m.x, INT_MAX);
    EXPECT_EQ(m.y, INT_MIN);
    __qx_point_f_ mf = qxDeriveMidPointE2(1, 2, 4, 7);
    EXPECT_EQ(mf.x, 2.5f);
    EXPECT_EQ(mf.y, 4.5f);
    mf = qxDeriveMidPointE1(ptf(1, 2), ptf(2, 2));
    EXPECT_EQ(mf.x, 1.5f);
    __qx_point_f64_ md = qxDeriveMidPointE3(ptd(1, 2), ptd(2, 5));
    EXPECT_EQ(md.y, 3.5);
    md = qxDeriveMidPointE4(-1, 0, 2, 1);
    EXPECT_EQ(md.x, 0.5);

    // The distance is measured from the start along the unit direction: (3, 4) / 5 * 10 gives (6,
    // 8).
    __qx_point_ a = qxCalcPointAlongLine(pt(0, 0), pt(3, 4), 10);
    EXPECT_EQ(a.x, 6);
    EXPECT_EQ(a.y, 8);
    a = qxCalcPointAlongLine(pt(5, 5), pt(5, 5), 3); // start = end: along +x
    EXPECT_EQ(a.x, 8);
    EXPECT_EQ(a.y, 5);
    a = qxCalcPointAlongLine(pt(-7, -9), pt(3, 4), 0);
    EXPECT_EQ(a.x, -7);
    EXPECT_EQ(a.y, -9);
    __qx_point_f64_ b = qxCalcPointAlongLineE2(ptd(0, 0), ptd(10, 0), -4);
    EXPECT_NEAR(b.x, -4, 1e-12); // backwards from start
    EXPECT_NEAR(b.y, 0, 1e-12);
    __qx_point_f_ c = qxCalcPointAlongLineE1(ptf(1, 1), ptf(1, 5), 2);
    EXPECT_NEAR(c.x, 1, 1e-6);
    EXPECT_NEAR(c.y, 3, 1e-6);
}

TEST(DerivedPoints, PerpendicularFeet)
{
    __qx_point_ foot{-1, -1};
    // The result is 1 when the foot lies on the segment and 0 when it lies beyond, with the foot
    // written either way. A start equal to the end yields the start and 1, and a null output is
    // accepted.
    EXPECT_EQ(qxCalcPerpdPointE1(pt(4, 4), pt(4, 4), pt(9, 9), &foot), 1);
    EXPECT_EQ(foot.x, 4);
    EXPECT_EQ(foot.y, 4);
    // The foot beyond the end is still written.
    EXPECT_EQ(qxCalcPerpdPointE1(pt(0, 0), pt(10, 0), pt(15, 3), &foot), 0);
    EXPECT_EQ(foot.x, 15);
    EXPECT_EQ(foot.y, 0);
    EXPECT_EQ(qxCalcPerpdPointE1(pt(0, 0), pt(0, 10), pt(3, 5), nullptr), 1);

    __qx_point_f_ ff;
    EXPECT_EQ(qxCalcPerpdPoint(ptf(0, 0), ptf(10, 10), ptf(0, 10), &ff), 1);
    EXPECT_FLOAT_EQ(ff.x, 5);
    EXPECT_FLOAT_EQ(ff.y, 5);
    EXPECT_EQ(qxCalcPerpdPointEx({{0, 0}, {10, 10}}, ptf(20, 20), &ff), 0);
    __qx_point_f64_ fd;
    EXPECT_EQ(qxCalcPerpdPointE2(ptd(0, 2), ptd(10, 2), ptd(3, 7), &fd), 1);
    EXPECT_EQ(fd.x, 3);
    EXPECT_EQ(fd.y, 2);
    // The foot of (0, 5) on (0, 0)-(4, 2) is at t = (0 * 4 + 5 * 2) / (4^2 + 2^2) = 0.5, which
    // gives (2, 1).
    EXPECT_EQ(qxCalcPerpdPointE3(lined(0, 0, 4, 2), ptd(0, 5), &fd), 1);
    EXPECT_NEAR(fd.x, 2, 1e-12);
    EXPECT_NEAR(fd.y, 1, 1e-12);
}

TEST(DerivedLines, ParallelAndPerpendicular)
{
    // The offset follows the direction turned by +90 degrees: direction (1, 0) moves toward +y,
    // direction (0, 1) toward -x, and a negative offset moves the other way.
    __qx_line_f64_ p = qxDeriveParallel(lined(0, 0, 10, 0), 2);
    EXPECT_NEAR(p.start.x, 0, 1e-12);
    EXPECT_NEAR(p.start.y, 2, 1e-12);
    EXPECT_NEAR(p.end.x, 10, 1e-12);
    EXPECT_NEAR(p.end.y, 2, 1e-12);
    p = qxDeriveParallel(lined(0, 0, 10, 0), -2);
    EXPECT_NEAR(p.start.y, -2, 1e-12);
    __qx_line_ pi = qxDeriveParallelE1({{0, 0}, {0, 10}}, 3); // direction +y: moves to -x
    EXPECT_EQ(pi.start.x, -2);                                // -3 + 0.5 truncated toward zero
    EXPECT_EQ(pi.end.y, 10);
    __qx_line_f_ pf = qxDeriveParallelE2({{0, 0}, {0, 10}}, 3);
    EXPECT_NEAR(pf.start.x, -3, 1e-5);

    // The perpendicular goes through the end. A third argument of 1 centres it there, half the
    // length on each side; with 0 it starts at the end, and a negative length goes toward -y.
    __qx_line_f64_ c = qxDerivePerpend(lined(0, 0, 10, 0), 10, 1, 0);
    EXPECT_NEAR(c.start.x, 10, 1e-12);
    EXPECT_NEAR(c.start.y, 5, 1e-12);
    EXPECT_NEAR(c.end.y, -5, 1e-12);
    c = qxDerivePerpend(lined(0, 0, 10, 0), -10, 0, 0); // 10 units on the -90 degree side
    EXPECT_NEAR(c.start.x, 10, 1e-12);
    EXPECT_NEAR(c.start.y, 0, 1e-12);
    EXPECT_NEAR(c.end.x, 10, 1e-12);
    EXPECT_NEAR(c.end.y, -10, 1e-12);
    c = qxDerivePerpend(lined(0, 0, 10, 0), 0, 0, 0);
    EXPECT_EQ(c.start.x, 10);
    EXPECT_EQ(c.end.x, 10);
    EXPECT_EQ(c.end.y, 0);
    // A fourth argument of 1 makes it pass through the start instead; there a positive length
    // reaches -y.
    c = qxDerivePerpend(lined(0, 0, 10, 0), 4, 0, 1); // reversed: through the start
    EXPECT_NEAR(c.start.x, 0, 1e-12);
    EXPECT_NEAR(c.end.y, -4, 1e-12);
    __qx_line_ ci = qxDerivePerpendE1({{0, 0}, {10, 0}}, 7, 1, 0); // half length 7 / 2 = 3
    EXPECT_EQ(ci.start.x, 10);
    EXPECT_EQ(ci.start.y, 3);
    EXPECT_EQ(ci.end.y, -3);
    ci = qxDerivePerpendE1({{0, 0}, {10, 0}}, INT_MIN, 0, 0);
    EXPECT_EQ(ci.start.x, 10);
    EXPECT_LT(ci.end.y, -2000000000);
}

TEST(DerivedLines, ExtendTrimAndIntersect)
{
    // A positive amount lengthens past the end and a negative one lengthens before the start,
    // leaving the other end as it was.
    __qx_line_f64_ e = qxExtendLine(lined(0, 0, 10, 0), 5);
    EXPECT_NEAR(e.end.x, 15, 1e-12);
    EXPECT_EQ(e.start.x, 0);
    e = qxExtendLine(lined(0, 0, 10, 0), -5);
    EXPECT_NEAR(e.start.x, -5, 1e-12);
    EXPECT_EQ(e.end.x, 10);

    __qx_line_f64_ line = lined(0, 0, 10, 0), limit = lined(5, -5, 5, 5);
    // Mode 0 keeps the part from the crossing to the end, 1 the part from the start to the
    // crossing, and 2 changes nothing. A limit the line does not meet leaves it whole.
    __qx_line_f64_ t = qxTrimLine(line, limit, 0);
    EXPECT_EQ(t.start.x, 5);
    EXPECT_EQ(t.end.x, 10);
    t = qxTrimLine(line, limit, 1);
    EXPECT_EQ(t.start.x, 0);
    EXPECT_EQ(t.end.x, 5);
    t = qxTrimLine(line, limit, 2);
    EXPECT_EQ(t.start.x, 0);
    EXPECT_EQ(t.end.x, 10);
    t = qxTrimLine(line, lined(20, -5, 20, 5), 0); // no intersection
    EXPECT_EQ(t.start.x, 0);

    __qx_point_f64_ x{-1, -1};
    // Segments are tested, not infinite lines. Touching at an end counts as a crossing. Collinear,
    // parallel or degenerate inputs give 0, and so do (0, 0)-(4, 4) and x = 5, which would meet at
    // (5, 5) only if extended.
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 10, 10), lined(0, 10, 10, 0), &x), 1);
    EXPECT_NEAR(x.x, 5, 1e-6);
    EXPECT_NEAR(x.y, 5, 1e-6);
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 10, 0), lined(10, 0, 10, 8), &x), 1); // touching
    EXPECT_NEAR(x.x, 10, 1e-6);
    EXPECT_NEAR(x.y, 0, 1e-6);
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 10, 0), lined(5, 0, 15, 0), &x), 0);    // collinear
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 10, 0), lined(0, 1, 10, 1), &x), 0);    // parallel
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 4, 4), lined(5, 0, 5, 9), nullptr), 0); // apart
    EXPECT_EQ(qxCalcIntersection(lined(0, 0, 10, 10), lined(0, 10, 10, 0), nullptr), 1);
    EXPECT_EQ(qxCalcIntersection(lined(3, 3, 3, 3), lined(3, 3, 3, 3), &x), 0); // points
}

TEST(Distances, PointToSegmentLineAndPolyline)
{
    // The last argument selects the segment (0) or the infinite line (1): (13, 4) is 5 from the
    // end (10, 0) but 4 from the line y = 0.
    EXPECT_EQ(qxCalcPointToLineDist(pt(0, 0), pt(10, 0), pt(5, 3), 0), 3);
    EXPECT_EQ(qxCalcPointToLineDist(pt(0, 0), pt(10, 0), pt(13, 4), 0), 5); // to the end
    EXPECT_EQ(qxCalcPointToLineDist(pt(0, 0), pt(10, 0), pt(13, 4), 1), 4); // to the line
    EXPECT_EQ(qxCalcPointToLineDistance(-3, 4, pt(0, 0), pt(10, 0), 0), 5);
    EXPECT_FLOAT_EQ(qxCalcPointToLineDistanceE1(0, 0, pt(0, 2), pt(2, 0), 0), std::sqrt(2.0f));
    EXPECT_EQ(qxCalcPointToLineDistance(0, 0, pt(0, 2), pt(2, 0), 0), 1);
    EXPECT_FLOAT_EQ(qxCalcPointToLineDistE1(ptf(0, 0), ptf(10, 0), ptf(4, -2.5f), 0), 2.5f);
    EXPECT_DOUBLE_EQ(qxCalcPointToLineDistE2(ptd(0, 0), ptd(10, 0), ptd(-6, 8), 0), 10.0);
    EXPECT_FLOAT_EQ(qxCalcPointToLineDistanceE2(-6, 8, ptf(0, 0), ptf(10, 0), 1), 8.0f);
    // Far-apart integer points do not overflow the squared sum.
    EXPECT_EQ(qxCalcPointToLineDist(pt(INT_MIN, 0), pt(INT_MIN, 0), pt(INT_MAX, 0), 0), INT_MAX);

    const __qx_point_ square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(qxCalcPointToPolylineDistance(-3, 5, square, 4, 0), 5); // sqrt(34), open
    EXPECT_EQ(qxCalcPointToPolylineDistance(-3, 5, square, 4, 1), 3); // closing side counts
    // A single point measures to that point: (3, 4) gives 5. With two points the closing side
    // repeats the only side, so (5, 7) gives 7. A null array or a count of 0 gives 0.
    EXPECT_EQ(qxCalcPointToPolylineDistance(3, 4, square, 1, 0), 5);
    EXPECT_EQ(qxCalcPointToPolylineDistance(5, 7, square, 2, 1), 7);
    EXPECT_EQ(qxCalcPointToPolylineDistance(5, 7, nullptr, 4, 1), 0);
    EXPECT_EQ(qxCalcPointToPolylineDistance(5, 7, square, 0, 1), 0);

    EXPECT_DOUBLE_EQ(qxDistPL(ptd(0, 5), lined(0, 0, 10, 0)), 5.0);
    // A line whose ends coincide measures to that point: (3, 4) gives 5.
    EXPECT_DOUBLE_EQ(qxDistPL(ptd(3, 4), lined(0, 0, 0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(qxDistLL(lined(0, 3, 10, 3), lined(0, 0, 5, 0)), 3.0);
    EXPECT_DOUBLE_EQ(qxDistLL(lined(0, 1, 10, 3), lined(0, 0, 5, 0)), 2.0);
}

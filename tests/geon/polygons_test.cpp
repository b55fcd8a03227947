// Point arrays: measures, pieces, point-in-polygon tests, in-place
// transforms, chain compression and both kinds of offsetting.
#include <qx/geon.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Pts = std::vector<__qx_point_>;

// Shared 10 by 10 square with vertices in the order (0,0), (10,0), (10,10), (0,10); its open
// length is 30, closed perimeter 40 and area 100, the figures the checks below rely on.
const Pts kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

// Found by argument-dependent lookup, so beside the record's own namespace.
static bool operator==(const __qx_point_ &a, const __qx_point_ &b)
{
    return a.x == b.x && a.y == b.y;
}

// Gives GoogleTest a readable form for points, so a failed comparison of points or of Pts vectors
// prints coordinates.
static std::ostream &operator<<(std::ostream &os, const __qx_point_ &p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

TEST(Measures, AreaLengthCentreAndBounds)
{
    const std::vector<__qx_point_f_> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<__qx_point_f_> sqBack = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // Listing the square in either winding order gives +100, so the area is reported without sign.
    EXPECT_EQ(qxCalcPolygonArea(sq.data(), 4), 100.0);
    EXPECT_EQ(qxCalcPolygonArea(sqBack.data(), 4), 100.0);
    EXPECT_EQ(qxCalcPolygonAreaE1(kSquare.data(), 4), 100.0);
    // Two points or a null array make no polygon, and the area is 0.
    EXPECT_EQ(qxCalcPolygonAreaE1(kSquare.data(), 2), 0.0);
    EXPECT_EQ(qxCalcPolygonAreaE1(nullptr, 4), 0.0);
    const Pts tri = {{0, 0}, {4, 0}, {0, 3}};
    // Right triangle with legs 4 and 3: 4 * 3 / 2 = 6.
    EXPECT_EQ(qxCalcPolygonAreaE1(tri.data(), 3), 6.0);

    // The third argument closes the chain: 0 sums the three open sides, 10 + 10 + 10 = 30, and 1
    // adds the closing side back to (0,0) for 40.
    EXPECT_EQ(qxCalcPolylineLengthE1(kSquare.data(), 4, 0), 30.0);
    EXPECT_EQ(qxCalcPolylineLengthE1(kSquare.data(), 4, 1), 40.0);
    EXPECT_EQ(qxCalcPolylineLengthE1(kSquare.data(), 1, 1), 1.0);
    const Pts same = {{3, 3}, {3, 3}};
    EXPECT_EQ(qxCalcPolylineLengthE1(same.data(), 2, 0), 0.0);
    EXPECT_EQ(qxCalcPolylineLengthE1(kSquare.data(), 0, 0), 0.0);
    EXPECT_EQ(qxCalcPolylineLength(sq.data(), 4, 1), 40.0);
    const std::vector<__qx_point_f64_> tri64 = {{0, 0}, {3, 4}, {3, 0}};
    // Closed triangle: (0,0) to (3,4) is 5, then 4 down to (3,0) and 3 back to the start, 12 in
    // all.
    EXPECT_EQ(qxCalcPolylineLengthE2(tri64.data(), 3, 1), 12.0);

    const Pts neg = {{-3, 0}, {-4, 0}};
    __qx_point_ c = qxCalcPolygonCenter(neg.data(), 2);
    EXPECT_EQ(c.x, -3); // -7 / 2 truncates toward zero
    EXPECT_EQ(c.y, 0);
    // Three copies of INT_MAX sum past the 32-bit range, yet the centre must come back exactly
    // INT_MAX and INT_MIN, so the averaging cannot wrap.
    const Pts big = {{INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}};
    c = qxCalcPolygonCenter(big.data(), 3);
    EXPECT_EQ(c.x, INT_MAX);
    EXPECT_EQ(c.y, INT_MIN);
    c = qxCalcPolygonCenter(nullptr, 3);
    EXPECT_EQ(c.x, 0);
    __qx_point_f_ cf = qxCalcPolygonCenterE1(sq.data(), 4);
    EXPECT_EQ(cf.x, 5.0f);
    __qx_point_f64_ cd = qxCalcPolygonCenterE2(tri64.data(), 3);
    EXPECT_EQ(cd.x, 2.0);

    // The bounds are the extreme coordinates themselves: x spans 0..4 and y 0..3 for the triangle.
    __qx_rect r = qxCalcBoundRect(tri.data(), 3);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 3);
    r = qxCalcBoundRect(tri.data(), -1);
    // OR-ing the four fields is 0 only when all of them are 0, so a negative count yields an
    // all-zero rectangle.
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    __qx_rect_f_ rf = qxCalcBoundRectE1(sq.data(), 4);
    EXPECT_EQ(rf.right, 10.0f);
    __qx_rect_f64_ rd = qxCalcBoundRectE2(tri64.data(), 3);
    EXPECT_EQ(rd.bottom, 4.0);
}

TEST(Pieces, SubPolygonVerticesAndPerimeter)
{
    const Pts six = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    Pts dst(6, {-1, -1});
    // Arguments are source, count, start index, end index, destination and its capacity; start 4
    // and end 1 wrap past the last vertex, copying indices 4, 5, 0, 1 and returning 4.
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 4, 1, dst.data(), 6), 4);
    EXPECT_EQ(Pts(dst.begin(), dst.begin() + 4), (Pts{{4, 0}, {5, 0}, {0, 0}, {1, 0}}));
    // A capacity of 3 cuts the same wrapped run short at 3 points.
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 4, 1, dst.data(), 3), 3);
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 1, 3, dst.data(), 6), 3);
    EXPECT_EQ(Pts(dst.begin(), dst.begin() + 3), (Pts{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 2, 2, dst.data(), 6), 1);
    EXPECT_EQ(dst[0], (__qx_point_{2, 0}));
    // A start of 6 is past the last index; a negative end, a null destination and a zero capacity
    // are rejected as well, each returning 0.
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 6, 1, dst.data(), 6), 0);
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 0, -1, dst.data(), 6), 0);
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 0, 1, nullptr, 6), 0);
    EXPECT_EQ(qxGetSubPolygonVertex(six.data(), 6, 0, 1, dst.data(), 0), 0);

    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 0, 2), 10.0); // only 0 -> 1
    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 0, 3), 20.0);
    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 1, 1), 1.0);
    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 3, 2), 20.0); // 3 -> 0 -> 1
    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 2, 0), 20.0); // 2 -> 3 -> 0
    // An end index of 4 lies outside the four vertices, so the result is 0.
    EXPECT_EQ(qxGetSubPolygonPerimeter(kSquare.data(), 4, 0, 4), 0.0);
    EXPECT_EQ(qxGetSubPolygonPerimeter(nullptr, 4, 0, 2), 0.0);
}

TEST(InPolygon, CrossingCountOfEveryMember)
{
    const std::vector<__qx_point_f_> sqf = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<__qx_point_f64_> sqd = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        int32_t x, y, in;
    } cases[] = {{5, 5, 1}, {-1, 5, 0}, {11, 5, 0}, {5, 11, 0}, {5, -1, 0}, {9, 1, 1}};
    // Each case runs through every variant (integer point, split integers, float point, split
    // floats, double polygon), and all must agree.
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(qxIsPointInPolygon({c.x, c.y}, kSquare.data(), 4), c.in);
        EXPECT_EQ(qxIsPointInPolygonE1(c.x, c.y, kSquare.data(), 4), c.in);
        EXPECT_EQ(qxIsPointInPolygonE2({float(c.x), float(c.y)}, sqf.data(), 4), c.in);
        EXPECT_EQ(qxIsPointInPolygonE3(float(c.x), float(c.y), sqf.data(), 4), c.in);
        EXPECT_EQ(qxIsPointInPolygonE6(c.x, c.y, sqd.data(), 4), c.in);
    }
    // A concave U: the notch is outside.
    const Pts u = {{0, 0}, {3, 0}, {3, 10}, {7, 10}, {7, 0}, {10, 0}, {10, 12}, {0, 12}};
    // (5,5) sits in the notch between the prongs, (5,11) in the top bar above it, and (1,5) in the
    // left prong.
    EXPECT_EQ(qxIsPointInPolygonE1(5, 5, u.data(), 8), 0);
    EXPECT_EQ(qxIsPointInPolygonE1(5, 11, u.data(), 8), 1);
    EXPECT_EQ(qxIsPointInPolygonE1(1, 5, u.data(), 8), 1);
    EXPECT_EQ(qxIsPointInPolygonE1(5, 5, nullptr, 8), 0);
    EXPECT_EQ(qxIsPointInPolygonE1(5, 5, u.data(), 0), 0);
    // Degenerate polygons (all points equal, horizontal only) contain nothing.
    const Pts dot = {{2, 2}, {2, 2}, {2, 2}};
    EXPECT_EQ(qxIsPointInPolygonE1(2, 2, dot.data(), 3), 0);
}

TEST(InPolygon, ExactTestsThroughClipper)
{
    // Preset to -7 so the checks can tell whether a call writes the flag at all.
    int32_t onEdge = -7;
    EXPECT_EQ(qxIsPointInPolygonE5(5, 5, kSquare.data(), 4, &onEdge), 1);
    EXPECT_EQ(onEdge, 0);
    // A point on the right side counts as inside and is reported with onEdge 1; a vertex is
    // treated the same way.
    EXPECT_EQ(qxIsPointInPolygonE5(10, 5, kSquare.data(), 4, &onEdge), 1);
    EXPECT_EQ(onEdge, 1);
    EXPECT_EQ(qxIsPointInPolygonE5(0, 0, kSquare.data(), 4, &onEdge), 1); // a vertex
    EXPECT_EQ(onEdge, 1);
    EXPECT_EQ(qxIsPointInPolygonE5(11, 5, kSquare.data(), 4, &onEdge), 0);
    EXPECT_EQ(onEdge, 0);
    EXPECT_EQ(qxIsPointInPolygonE5(5, 5, kSquare.data(), 4, nullptr), 1);
    onEdge = -7;
    EXPECT_EQ(qxIsPointInPolygonE5(5, 5, nullptr, 4, &onEdge), 0);
    EXPECT_EQ(qxIsPointInPolygonE5(5, 5, kSquare.data(), 0, &onEdge), 0);
    EXPECT_EQ(onEdge, -7); // left alone on bad input

    const Pts hole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
    // Arguments are the point, the hole and its count, then the outer ring and its count; (1,1)
    // lies in the square but outside the hole.
    EXPECT_EQ(qxIsPointInPolygonE4(1, 1, hole.data(), 4, kSquare.data(), 4), 1);
    EXPECT_EQ(qxIsPointInPolygonE4(0, 5, hole.data(), 4, kSquare.data(), 4), 1); // on outer
    // (5,5) lies in the hole and so outside the region; a point on the hole's side is outside too,
    // unlike one on the outer side.
    EXPECT_EQ(qxIsPointInPolygonE4(5, 5, hole.data(), 4, kSquare.data(), 4), 0);
    EXPECT_EQ(qxIsPointInPolygonE4(3, 5, hole.data(), 4, kSquare.data(), 4), 0); // on inner
    EXPECT_EQ(qxIsPointInPolygonE4(12, 5, hole.data(), 4, kSquare.data(), 4), 0);
    EXPECT_EQ(qxIsPointInPolygonE4(1, 1, nullptr, 4, kSquare.data(), 4), 0);
    EXPECT_EQ(qxIsPointInPolygonE4(1, 1, hole.data(), 4, kSquare.data(), -1), 0);
}

TEST(InPolygon, SubPolygon)
{
    const Pts inside = {{2, 2}, {8, 3}};
    const Pts withVertex = {{2, 2}, {10, 10}};
    // The last argument lets inner points touch the outer boundary: (10,10) is a vertex of the
    // square, so that chain passes only with it set to 1.
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 4, inside.data(), 2, 0), 1);
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 4, withVertex.data(), 2, 0), 0);
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 4, withVertex.data(), 2, 1), 1);
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 3, inside.data(), 2, 1), 0); // 3 points
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 4, nullptr, 2, 1), 0);
    EXPECT_EQ(qxIsSubPolygon(kSquare.data(), 4, inside.data(), 0, 1), 0);
}

TEST(Transforms, MoveRotateScale)
{
    Pts p = {{1, 2}, {INT_MAX, INT_MIN}};
    qxMovePolylineI32(p.data(), 2, 1, -1); // wraps like 32-bit arithmetic
    // INT_MAX + 1 becomes INT_MIN and INT_MIN - 1 becomes INT_MAX.
    EXPECT_EQ(p, (Pts{{2, 1}, {INT_MIN, INT_MAX}}));
    qxMovePolylineI32(nullptr, 2, 1, 1);
    std::vector<__qx_point_f_> f = {{1, 2}};
    qxMovePolylineF32(f.data(), 1, 0.5f, -2);
    EXPECT_EQ(f[0].x, 1.5f);
    EXPECT_EQ(f[0].y, 0.0f);
    std::vector<__qx_point_f64_> d = {{1, 2}, {3, 4}};
    qxMovePolylineF64(d.data(), 2, 1, 1);
    EXPECT_EQ(d[1].y, 5.0);

    Pts r = {{10, 0}, {0, 10}};
    // Positive degrees turn +x toward +y about the given centre: (10,0) about the origin by 90
    // lands on (0,10).
    qxRotateVertex(r.data(), 2, 0, 0, 90);
    EXPECT_EQ(r[0], (__qx_point_{0, 10}));
    std::vector<__qx_point_f_> rf = {{3, 1}};
    // About (1,1), the point (3,1) is offset (2,0); turning by -90 gives (0,-2), so the point ends
    // at (1,-1).
    qxRotateVertexE1(rf.data(), 1, 1, 1, -90);
    EXPECT_NEAR(rf[0].x, 1, 1e-5);
    EXPECT_NEAR(rf[0].y, -1, 1e-5);
    std::vector<__qx_point_f64_> rd = {{3, 1}, {1, 1}};
    qxRotateVertexE2(rd.data(), 2, 1, 1, 180);
    EXPECT_NEAR(rd[0].x, -1, 1e-12);
    EXPECT_NEAR(rd[0].y, 1, 1e-12);
    EXPECT_EQ(rd[1].x, 1.0); // the centre itself stays

    Pts s = {{3, 5}, {-3, 4}};
    // Results round by adding 0.5 and truncating toward zero; the y values 5 * 0.5 + 0.5 = 3 and 4
    // * 0.5 + 0.5 = 2.5 become 3 and 2.
    qxScaleVertex(s.data(), 2, 1.5f, 0.5f);
    EXPECT_EQ(s, (Pts{{5, 3}, {-4, 2}})); // trunc(4.5 + 0.5), trunc(-4.5 + 0.5)
    std::vector<__qx_point_f64_> sd = {{3, 5}};
    qxScaleVertexE1(sd.data(), 1, 2, -1);
    EXPECT_EQ(sd[0].x, 6.0);
    EXPECT_EQ(sd[0].y, -5.0);
    std::vector<__qx_point_f_> sf = {{3, 5}};
    qxScaleVertexE2(sf.data(), 1, 0.5f, 2);
    EXPECT_EQ(sf[0].x, 1.5f);
    EXPECT_EQ(sf[0].y, 10.0f);
}

TEST(ChainCompression, RunsBecomeTheirEnds)
{
    struct Case {
        Pts in, out;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, {{0, 0}, {3, 0}, {3, 0}, {3, 1}}},
        {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 0}}},
        {Pts(5, {4, 4}), {{4, 4}}},
        {{{0, 0}, {1, 1}, {2, 2}, {2, 2}, {3, 3}}, {{0, 0}, {3, 3}}},
        // Two runs: right, then down; the point that ends the first run
        // anchors the second.
        {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, {{0, 0}, {2, 0}, {2, 1}, {2, 3}}},
        {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        Pts p = c.in;
        // Compresses the array in place and returns the kept count; only the first n entries are
        // the result.
        int32_t n = qxApproxLine(p.data(), static_cast<int32_t>(p.size()));
        // ASSERT rather than EXPECT, so a wrong count never slices beyond the vector.
        ASSERT_EQ(n, static_cast<int32_t>(c.out.size()));
        EXPECT_EQ(Pts(p.begin(), p.begin() + n), c.out);
    }
    // A null array and, below, a zero or negative count all return 0.
    EXPECT_EQ(qxApproxLine(nullptr, 5), 0);
    Pts one = {{1, 1}};
    EXPECT_EQ(qxApproxLine(one.data(), 0), 0);
    EXPECT_EQ(qxApproxLine(one.data(), -3), 0);
}

TEST(VertexOffset, SideFollowsTheVertexOrder)
{
    std::vector<__qx_point_f_> a = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // In this vertex order a positive distance pushes every corner outward by 1 on both axes.
    qxOffsetPolygon(a.data(), 4, 1);
    const float wantA[][2] = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i].x, wantA[i][0], 1e-5);
        EXPECT_NEAR(a[i].y, wantA[i][1], 1e-5);
    }
    Pts b = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The same square listed in the opposite order moves inward by the same distance, to
    // (1,1)..(9,9).
    qxOffsetPolygonI32(b.data(), 4, 1);
    EXPECT_EQ(b, (Pts{{1, 1}, {1, 9}, {9, 9}, {9, 1}}));

    // A vertex in the middle of a straight side moves along that side's
    // normal.
    Pts c = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Each corner moves 2 along both adjoining normals, while (5,0) only drops to y = -2.
    qxOffsetPolygonI32(c.data(), 5, 2);
    EXPECT_EQ(c, (Pts{{-2, -2}, {5, -2}, {12, -2}, {12, 12}, {-2, 12}}));

    // A repeated vertex leaves a zero-length edge after it, so that vertex
    // cannot be placed and the whole polygon stays as it was; so does a
    // polygon that collapses to one point.
    Pts rep = {{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}};
    const Pts repCopy = rep;
    qxOffsetPolygonI32(rep.data(), 5, 2);
    EXPECT_EQ(rep, repCopy);
    std::vector<__qx_point_f_> dot = {{3, 3}, {3, 3}, {3, 3}};
    qxOffsetPolygon(dot.data(), 3, 2);
    EXPECT_EQ(dot[0].x, 3.0f);
    EXPECT_EQ(dot[2].y, 3.0f);
    // A tiny distance changes nothing, large coordinates included.
    Pts far = {{2000000001, 3}, {2000000003, 3}, {2000000003, 9}};
    // Coordinates near 2e9 must come back exactly; single precision cannot hold 2000000001, so
    // this also checks that the computation keeps full integer precision.
    qxOffsetPolygonI32(far.data(), 3, 0);
    EXPECT_EQ(far[0], (__qx_point_{2000000001, 3}));
    qxOffsetPolygon(nullptr, 3, 1);
    qxOffsetPolygonI32(b.data(), 0, 1);
}

TEST(ClipperOffset, GrowShrinkAndCollapse)
{
    // Growing rounds the corners: more vertices, and the straight sides sit
    // exactly dist out.
    int32_t size = qxOffsetPolygonE1(kSquare.data(), 4, 2, nullptr, 0);
    EXPECT_GT(size, 4);
    Pts grown(static_cast<size_t>(size));
    EXPECT_EQ(qxOffsetPolygonE1(kSquare.data(), 4, 2, grown.data(), size), size);
    // The rounded corners never reach beyond the straight sides, so the bounds sit exactly 2 out:
    // -2..12 on each axis.
    __qx_rect r = qxCalcBoundRect(grown.data(), size);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 12);
    for (const __qx_point_ &p : grown) // round joins stay just inside the true offset
        EXPECT_LE(qxCalcPointToPolylineDistance(p.x, p.y, kSquare.data(), 4, 1), 2);
    Pts few(3);
    // A capacity smaller than the result writes just the first 3 points, identical to the start of
    // the full result, and returns 3.
    EXPECT_EQ(qxOffsetPolygonE1(kSquare.data(), 4, 2, few.data(), 3), 3);
    EXPECT_EQ(few[0], grown[0]);

    // Shrinking, whatever the orientation.
    Pts big = {{0, 0}, {0, 20}, {20, 20}, {20, 0}};
    // E2 works in place and returns the point count; the shrunk square spans 2..18.
    EXPECT_EQ(qxOffsetPolygonE2(big.data(), 4, -2), 4);
    r = qxCalcBoundRect(big.data(), 4);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 18);

    // Collapse: the input is the result.
    Pts sq = kSquare;
    // Shrinking a 10 by 10 square by 20 leaves nothing, so the input is kept and its count 4
    // returned.
    EXPECT_EQ(qxOffsetPolygonE2(sq.data(), 4, -20), 4);
    EXPECT_EQ(sq, kSquare);

    // A result beyond the 32-bit range is refused, nothing written.
    Pts huge = {{2000000000, 2000000000}, {2100000000, 2000000000}, {2100000000, 2100000000}};
    Pts hugeCopy = huge;
    // The far corner plus 2e8 is 2.3e9, beyond 2147483647, so the call returns 0 and leaves the
    // array as it was.
    EXPECT_EQ(qxOffsetPolygonE2(huge.data(), 3, 200000000), 0);
    EXPECT_EQ(huge, hugeCopy);
    EXPECT_EQ(qxOffsetPolygonE1(nullptr, 4, 2, grown.data(), size), 0);
    EXPECT_EQ(qxOffsetPolygonE2(sq.data(), 0, 2), 0);
}

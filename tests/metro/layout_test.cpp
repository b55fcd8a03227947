// The gauging records are shared with hosts field by field: their layout
// is fixed, and the same from C and C++.
#include <qx/metro.h>

#include <gtest/gtest.h>

#include <cstddef>

// C linkage lets this C++ test call the function compiled from the C source, so its answers come
// from the C compiler's layout.
extern "C" size_t metroLayoutFromC(int field);

// These checks pin the C++ layout when the test is built: a change to any listed size or offset
// stops the build instead of failing at run time.
static_assert(sizeof(QxMeasureRect) == 40 && offsetof(QxMeasureRect, halfWidth) == 32);
static_assert(sizeof(QxMeasureArc) == 48 && offsetof(QxMeasureArc, sweep) == 32);
static_assert(sizeof(QxEdgeParams) == 24 && offsetof(QxEdgeParams, polarity) == 16 &&
              offsetof(QxEdgeParams, select) == 20);
static_assert(sizeof(QxEdge1D) == 32 && offsetof(QxEdge1D, amplitude) == 24);
// The two edge records take 32 bytes each, at 0 and 32, so width starts at 64, and cy starts at 80
// with 8 bytes before the end at 88.
static_assert(sizeof(QxEdgePair) == 88 && offsetof(QxEdgePair, second) == 32 &&
              offsetof(QxEdgePair, width) == 64 && offsetof(QxEdgePair, cy) == 80);
static_assert(sizeof(QxLineFit) == 56 && offsetof(QxLineFit, rms) == 40 &&
              offsetof(QxLineFit, used) == 48);
static_assert(sizeof(QxCircleFit) == 40 && offsetof(QxCircleFit, used) == 32);
static_assert(sizeof(QxEllipseFit) == 56 && offsetof(QxEllipseFit, rms) == 40);
static_assert(sizeof(QxGaugePoint) == 32 && offsetof(QxGaugePoint, used) == 24 &&
              offsetof(QxGaugePoint, caliper) == 28);
static_assert(sizeof(QxCaliperParams) == 24 && offsetof(QxCaliperParams, searchLength) == 8);
static_assert(sizeof(QxFoundLine) == 96 && offsetof(QxFoundLine, start) == 56 &&
              offsetof(QxFoundLine, edgeCount) == 88);
static_assert(sizeof(QxFoundCircle) == 48 && offsetof(QxFoundCircle, edgeCount) == 40);
static_assert(sizeof(QxEdgeChain) == 16 && offsetof(QxEdgeChain, points) == 8);
static_assert(sizeof(QxEdgeChains) == 32 && offsetof(QxEdgeChains, pointCount) == 8 &&
              offsetof(QxEdgeChains, points) == 24);

TEST(MetroLayout, CAndCppAgree)
{
    // Entry i must be what case i of the C switch returns, so both lists change together when a
    // record is added.
    const size_t cpp[] = {sizeof(QxMeasureRect),
                          sizeof(QxMeasureArc),
                          sizeof(QxEdgeParams),
                          sizeof(QxEdge1D),
                          sizeof(QxEdgePair),
                          sizeof(QxLineFit),
                          sizeof(QxCircleFit),
                          sizeof(QxEllipseFit),
                          sizeof(QxGaugePoint),
                          sizeof(QxCaliperParams),
                          sizeof(QxFoundLine),
                          sizeof(QxFoundCircle),
                          sizeof(QxEdgeChain),
                          sizeof(QxEdgeChains),
                          offsetof(QxEdgePair, width),
                          offsetof(QxFoundLine, edgeCount),
                          offsetof(QxEdgeChains, points)};
    // The loop bound is the array's length, 17 here; the message names the index whose C and C++
    // answers differ.
    for (int i = 0; i < static_cast<int>(sizeof cpp / sizeof cpp[0]); ++i)
        EXPECT_EQ(metroLayoutFromC(i), cpp[i]) << "field " << i;
}

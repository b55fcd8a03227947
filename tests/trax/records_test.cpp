// The records are shared with hosts field by field: their layout is fixed.
#include <qx/trax.h>

#include <gtest/gtest.h>

#include <cstddef>

// x and y take bytes 0 to 15, so the four value entries share the remaining 32 bytes of the 48.
static_assert(sizeof(QxPathItem) == 48);
static_assert(offsetof(QxPathItem, value) == 16);
// channel and owned are 4 bytes each, followed by length at 8 and the item pointer aligned to 16.
static_assert(sizeof(QxPath) == 24);
static_assert(offsetof(QxPath, channel) == 0);
static_assert(offsetof(QxPath, owned) == 4);
static_assert(offsetof(QxPath, length) == 8);
static_assert(offsetof(QxPath, pItemArray) == 16);

// QxCut is the common head, 72 bytes long, and each shape record below places its own fields from
// offset 72 on.
static_assert(offsetof(QxCut, type) == 0);
static_assert(offsetof(QxCut, boundRect) == 8);
static_assert(offsetof(QxCut, alignAngle) == 40);
static_assert(offsetof(QxCut, alignCenter) == 44);
static_assert(offsetof(QxCut, alignOffset) == 52);
static_assert(offsetof(QxCut, alignType) == 60);
static_assert(offsetof(QxCut, pPathMap) == 64);
static_assert(sizeof(QxCut) == 72);

// Shape fields follow the common ones.
static_assert(offsetof(QxCutPoint, x) == 72 && sizeof(QxCutPoint) == 88);
static_assert(offsetof(QxCutLine, y2) == 96);
static_assert(offsetof(QxCutArc, endAngle) == 104);
static_assert(offsetof(QxCutCircle, radius) == 88);
static_assert(offsetof(QxCutBullEye, segmentCount) == 104);
static_assert(offsetof(QxCutRake, angle) == 104 && offsetof(QxCutRake, segmentCount) == 112);
static_assert(offsetof(QxCutSpoke, segmentCount) == 112);
// The vertex count at 72 is followed by padding before the array pointer at 80.
static_assert(offsetof(QxCutVertices, vertexCount) == 72);
static_assert(offsetof(QxCutVertices, pVertexArray) == 80);
static_assert(offsetof(QxCutEllipse, angle) == 104);
static_assert(offsetof(QxCutAnyTwo, p3) == 120);
static_assert(offsetof(QxCutArch, segmentCount) == 120);
static_assert(offsetof(QxCutSquare, angle) == 72 && offsetof(QxCutSquare, y2) == 104);

extern "C" int qxTestTraxHeaderInC(void);

TEST(TraxRecords, HeaderCompilesAsC)
{
    // The C side returns item.y (2), plus the type, plus the two align flags OR-ed together (5),
    // plus 1 for the null from qxCreateCut(99).
    EXPECT_EQ(qxTestTraxHeaderInC(), 2 + QCT_SQUARE + 5 + 1);
}

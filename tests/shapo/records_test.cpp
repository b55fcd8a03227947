// The record layouts of the shape model API, pinned.
#include <qx/shapo.h>

#include <gtest/gtest.h>

#include <cstddef>

// The parameter record is two int32 fields followed by seven doubles from offset 8 to 56, 64 bytes
// with no gaps. Any reordering fails the build.
static_assert(sizeof(QxShapeModelParams) == 64);
static_assert(offsetof(QxShapeModelParams, numLevels) == 0);
static_assert(offsetof(QxShapeModelParams, polarity) == 4);
static_assert(offsetof(QxShapeModelParams, angleStart) == 8);
static_assert(offsetof(QxShapeModelParams, angleExtent) == 16);
static_assert(offsetof(QxShapeModelParams, angleStep) == 24);
static_assert(offsetof(QxShapeModelParams, scaleMin) == 32);
static_assert(offsetof(QxShapeModelParams, scaleMax) == 40);
static_assert(offsetof(QxShapeModelParams, scaleStep) == 48);
static_assert(offsetof(QxShapeModelParams, minContrast) == 56);
// Five doubles in the order x, y, angle, scale, score, the order the tests' braced initializers
// such as {100.0, 80.0, 0.0, 1.0, 0.0} rely on.
static_assert(sizeof(QxShapeMatch) == 40);
static_assert(offsetof(QxShapeMatch, x) == 0);
static_assert(offsetof(QxShapeMatch, y) == 8);
static_assert(offsetof(QxShapeMatch, angle) == 16);
static_assert(offsetof(QxShapeMatch, scale) == 24);
static_assert(offsetof(QxShapeMatch, score) == 32);
// The info record is a full parameter copy, then template width and height in 8 bytes, then one
// int32 point count per level.
static_assert(sizeof(QxShapeModelInfo) == 64 + 8 + 4 * QX_SHAPE_MAX_LEVELS);
static_assert(offsetof(QxShapeModelInfo, templateWidth) == 64);
static_assert(offsetof(QxShapeModelInfo, numPoints) == 72);

// Defined in headers_c.c, which is compiled as C, so the declaration needs C linkage.
extern "C" int shapoHeaderIsC99(void);

TEST(ShapeModelRecords, DefaultsAndCHeader)
{
    QxShapeModelParams p;
    qxInitShapeModelParams(&p);
    EXPECT_EQ(p.angleStart, -180);
    EXPECT_EQ(p.angleExtent, 360);
    EXPECT_EQ(p.scaleMin, 1);
    EXPECT_EQ(p.scaleMax, 1);
    EXPECT_EQ(p.numLevels, 0);
    EXPECT_EQ(p.angleStep, 0);
    EXPECT_EQ(p.polarity, QX_SHAPE_POLARITY_SAME);
    // A null pointer must be ignored without a crash.
    qxInitShapeModelParams(nullptr);
    EXPECT_EQ(shapoHeaderIsC99(), 1);
}

// Shots: the bilinear and nearest samplers on small gradient images, masks
// and the alignment.
#include "trax_fixture.h"

#include <qx/veil.h>

#include <gtest/gtest.h>

namespace {

// Gray value 10 x + 3 y + 1 (exact under bilinear interpolation inside).
Img gradient(int w = 8, int h = 6)
{
    return patternImage(QIT_GRAY, w, h, [](int x, int y, int) { return 10 * x + 3 * y + 1; });
}

// A line cut through the given sample positions, one per path: a point cut
// moved onto each position samples it twice.
double sampleAt(const QxImage *img, double x, double y, int k = 0)
{
    Cut p = makeCut(QCT_POINT);
    qctSetGeometry(p.get(), 0, x);
    qctSetGeometry(p.get(), 1, y);
    qctUpdateMap(p.get());
    qctShot(p.get(), img, 0, 0);
    return item(p.get(), 0, 0).value[k];
}

double nearestAt(const QxImage *img, double x, double y, int k = 0)
{
    Cut p = makeCut(QCT_POINT);
    qctMove(p.get(), x - 15, y - 15);
    qctShotE2(p.get(), img, 0, 0, 1, nullptr);
    return item(p.get(), 0, 1).value[k];
}

} // namespace

TEST(TraxShot, HorizontalLineReadsItsRow)
{
    Img img = gradient(80, 40);
    Cut line = makeCut(QCT_LINE); // (11, 30) -> (69, 30)
    qctShot(line.get(), img.get(), 0, 0);
    const QxPath *p = qctGetAt(line.get(), 0);
    EXPECT_EQ(p->channel, 1);
    for (int32_t i = 0; i < p->length; ++i)
        EXPECT_EQ(p->pItemArray[i].value[0], img->data.ptr[30 * img->pitch + 11 + i]) << i;
    EXPECT_EQ(p->pItemArray[0].value[1], 0); // channels past n untouched
}

TEST(TraxShot, BilinearAgainstHandValues)
{
    Img img = gradient(); // 8 x 6
    struct Case {
        double x, y, expect;
    };
    const double p05 = 3 * 5 + 1; // pixel (0, 5) = 16
    const Case table[] = {
        {2, 3, 30},                           // on a pixel
        {2.5, 3, 35},                         // between columns
        {2.25, 3.5, 10 * 2.25 + 3 * 3.5 + 1}, // inside: the plane itself
        {-0.5, 4, 0.5 * (3 * 4 + 1)},         // half of column 0
        {-2, 4, -1.0 * (3 * 4 + 1)},          // below -1: extrapolates
        {7, 2, 77},                           // last column, no fraction
        {7.5, 2, 0.5 * 77},                   // mixes with the outside 0
        {3, 5.5, 0.5 * (30 + 15 + 1)},        // past the last row
        {8, 2, 0},
        {100, 2, 0},
        {3, -1, 0},
        {3, 6, 0}, // outside
        {-0.5, 5, 0.5 * p05},
        {-2, 5, -1 * p05},
    };
    for (const Case &c : table)
        EXPECT_DOUBLE_EQ(sampleAt(img.get(), c.x, c.y), c.expect) << c.x << ", " << c.y;
}

TEST(TraxShot, ColourChannelsInMemoryOrder)
{
    // Bytes per pixel: (x, 100 + y, 200 + k) on distinct channels.
    Img rgb = patternImage(QIT_RGB, 5, 4, [](int x, int y, int k) { return 40 * k + 10 * x + y; });
    Cut c = makeCut(QCT_POINT);
    qctMove(c.get(), -13, -13); // (2, 2)
    qctShot(c.get(), rgb.get(), 0.5, 0);
    const QxPath *p = qctGetAt(c.get(), 0);
    EXPECT_EQ(p->channel, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(p->pItemArray[1].value[k], 40 * k + 25 + 2) << k;
    EXPECT_EQ(p->pItemArray[1].value[3], 0);

    Img rgba = patternImage(QIT_RGBA, 5, 4, [](int x, int y, int k) { return 50 * k + x + y; });
    qctShot(c.get(), rgba.get(), 0, 1);
    EXPECT_EQ(p->channel, 4);
    EXPECT_DOUBLE_EQ(p->pItemArray[0].value[3], 150 + 2 + 3);
}

TEST(TraxShot, NearestSampler)
{
    Img img = gradient();
    EXPECT_EQ(nearestAt(img.get(), 2.5, 3.49), 10 * 3 + 3 * 3 + 1);
    EXPECT_EQ(nearestAt(img.get(), 2.49, 3.5), 10 * 2 + 3 * 4 + 1);
    EXPECT_EQ(nearestAt(img.get(), -0.9, 0), 1); // truncation keeps column 0
    EXPECT_EQ(nearestAt(img.get(), -1.6, 0), 0); // outside
    EXPECT_EQ(nearestAt(img.get(), 7.49, 5.2), 86);
    EXPECT_EQ(nearestAt(img.get(), 7.5, 0), 0);
    Img rgb = patternImage(QIT_RGB, 3, 3, [](int, int, int k) { return 9 + k; });
    EXPECT_EQ(nearestAt(rgb.get(), 1, 1, 2), 11);
    EXPECT_EQ(nearestAt(rgb.get(), 1, 9, 2), 0);
}

TEST(TraxShot, MasksKeepTheValuesOfSkippedItems)
{
    Img first = patternImage(QIT_GRAY, 80, 40, [](int, int, int) { return 5; });
    Img second = patternImage(QIT_GRAY, 80, 40, [](int, int, int) { return 200; });
    Cut line = makeCut(QCT_LINE); // x 11 .. 69 on row 30
    qctShotE1(line.get(), first.get(), 0, 0, nullptr);
    // A mask 40 wide: columns 20 .. 29 of row 30 set; items from x = 40 on
    // are outside it.
    QxMask *m = qxCreateMask(QMK_SHAPE_EMPTY, 40, 35);
    ASSERT_TRUE(m);
    for (int x = 20; x < 30; ++x)
        m->data.ptr[30 * m->pitch + x] = 1;
    qctShotE1(line.get(), second.get(), 3, 0, m);
    for (int32_t i = 0; i < 59; ++i) {
        double x = item(line.get(), 0, i).x;
        EXPECT_EQ(item(line.get(), 0, i).value[0], x >= 20 && x < 30 ? 200 : 5) << x;
    }
    qctShotE2(line.get(), first.get(), 0, 0, 1, m);
    EXPECT_EQ(item(line.get(), 0, 10).value[0], 5); // x = 21
    EXPECT_EQ(item(line.get(), 0, 30).value[0], 5); // x = 41, kept

    // A mask whose rows run past its block lets nothing through.
    QxMask broken = *m;
    broken.size = 10;
    qctShotE1(line.get(), second.get(), 0, 0, &broken);
    EXPECT_EQ(item(line.get(), 0, 10).value[0], 5);
    qxDestroyMask(m);
}

TEST(TraxShot, AlignmentMovesTheSamplesOnlyWhenEnabled)
{
    Img img = gradient(80, 80);
    Cut c = makeCut(QCT_POINT);             // (15, 15)
    qctAlign(c.get(), 2, 3, 15, 10, 90, 4); // angle and centre only
    EXPECT_EQ(qctGetAlignOffset(c.get()).x, 0);
    EXPECT_EQ(qctGetAlignAngle(c.get()), 90);
    EXPECT_EQ(qctGetAlignCenter(c.get()).y, 10);
    qctShot(c.get(), img.get(), 0, 0);
    EXPECT_DOUBLE_EQ(item(c.get(), 0, 0).value[0], 10 * 15 + 3 * 15 + 1);

    // Enabled: (15, 15) about (15, 10) by 90 degrees lands on (10, 10).
    qctSetAlignType(c.get(), QCT_ALIGN_ROTATE);
    qctShot(c.get(), img.get(), 0, 0);
    EXPECT_NEAR(item(c.get(), 0, 0).value[0], 10 * 10 + 3 * 10 + 1, 1e-9);

    // Offsets apply before the rotation; the shot's own offset first.
    qctAlign(c.get(), 2, 3, 0, 0, 0, 3);
    qctSetAlignType(c.get(), QCT_ALIGN_OFFSET_X | QCT_ALIGN_OFFSET_Y | QCT_ALIGN_ROTATE);
    qctShot(c.get(), img.get(), 1, 0);
    // (15 + 1 + 2, 15 + 3) = (18, 18) -> about (15, 10): (7, 13).
    EXPECT_NEAR(item(c.get(), 0, 0).value[0], 10 * 7 + 3 * 13 + 1, 1e-9);
    qctSetAlignType(c.get(), QCT_ALIGN_OFFSET_Y);
    qctShot(c.get(), img.get(), 0, 0);
    EXPECT_DOUBLE_EQ(item(c.get(), 0, 0).value[0], 10 * 15 + 3 * 18 + 1);
    // The masked shots ignore the alignment.
    qctShotE1(c.get(), img.get(), 0, 0, nullptr);
    EXPECT_DOUBLE_EQ(item(c.get(), 0, 0).value[0], 10 * 15 + 3 * 15 + 1);

    qctSetAlignAngle(c.get(), -5);
    qctSetAlignCenter(c.get(), 1, 2);
    qctSetAlignOffset(c.get(), 3, 4);
    EXPECT_EQ(qctGetAlignAngle(c.get()), -5);
    EXPECT_EQ(qctGetAlignCenter(c.get()).x, 1);
    EXPECT_EQ(qctGetAlignOffset(c.get()).y, 4);
}

// Making models: the edge points, the pose convention they are placed by,
// the parameters as used, and the input refused.
#include "shapo_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace shapotest;

namespace {

// A 64 x 48 template holding a light rectangle over columns 14..39 and rows
// 10..29, off the template's centre (31.5, 23.5).
Gray rectangleTemplate()
{
    // The background is 40 and the rectangle 200, a step of 160; the first test expects the chosen
    // minContrast to stay below that step.
    Gray g;
    g.width = 64;
    g.height = 48;
    g.px.assign(64 * 48, 40);
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 14; x < 40; ++x)
            g.at(x, y) = 200;
    return g;
}

// The template image is destroyed when t goes out of scope, so the tests use the returned model
// after its source image is gone. The caller owns the model and releases it with
// qxDestroyShapeModel.
QxShapeModel *makeModel(const Gray &g, const QxShapeModelParams *p = nullptr,
                        const QxImage *mask = nullptr)
{
    ImageHolder t(toImage(g));
    return qxCreateShapeModel(t.img, mask, p);
}

// The points lie on the rectangle's outline (edges between pixel centres,
// at 13.5 and 39.5 across, 9.5 and 29.5 down), placed by the template's
// centre; a quarter turn counter-clockwise on the screen takes the left
// side below the centre.
TEST(ShapeModel, PointsFollowThePoseConvention)
{
    QxShapeModel *m = makeModel(rectangleTemplate());
    ASSERT_NE(m, nullptr) << qxGetLastError();
    QxShapeMatch at{100.0, 80.0, 0.0, 1.0, 0.0};
    // A null array with capacity 0 only asks for the total point count, which is then used to size
    // the arrays below.
    const int32_t n = qxGetShapeModelPoints(m, &at, nullptr, 0);
    ASSERT_GE(n, 60);
    std::vector<__qx_point_f64_> flat(static_cast<size_t>(n)), turned(static_cast<size_t>(n)),
        grown(static_cast<size_t>(n));
    ASSERT_EQ(qxGetShapeModelPoints(m, &at, flat.data(), n), n);
    int32_t onOutline = 0;
    for (const __qx_point_f64_ &p : flat) {
        // Undo the pose by subtracting the placement (100, 80) and adding the template centre ((64
        // - 1) / 2, (48 - 1) / 2). For example, a point at x = 82 maps back to 13.5, the left side
        // of the rectangle.
        const double tx = p.x - 100 + 31.5, ty = p.y - 80 + 23.5; // back in the template
        // A point counts as on a side when it lies within 0.05 of x = 13.5 or 39.5 with y inside
        // the rectangle's span. The end test is the same with the axes swapped.
        const bool side =
            (std::fabs(tx - 13.5) < 0.05 || std::fabs(tx - 39.5) < 0.05) && ty > 9 && ty < 30;
        const bool end =
            (std::fabs(ty - 9.5) < 0.05 || std::fabs(ty - 29.5) < 0.05) && tx > 13 && tx < 40;
        onOutline += side || end;
    }
    // Integer division sets the bar: with n = 92 it is 828 / 10 = 82 points on the outline.
    EXPECT_GE(onOutline, n * 9 / 10);

    QxShapeMatch quarter{100.0, 80.0, 90.0, 2.0, 0.0};
    ASSERT_EQ(qxGetShapeModelPoints(m, &quarter, turned.data(), n), n);
    // Worked through: a left-side point at template (13.5, 19.5) is (-18, -4) from the centre. It
    // is placed at (82, 76), and the quarter turn at scale 2 moves it to (100 - 8, 80 + 36) = (92,
    // 116), below the centre because y grows downwards.
    for (int32_t i = 0; i < n; ++i) {
        // R(90) (dx, dy) = (dy, -dx), times the scale.
        EXPECT_NEAR(turned[i].x, 100 + 2 * (flat[i].y - 80), 1e-9);
        EXPECT_NEAR(turned[i].y, 80 - 2 * (flat[i].x - 100), 1e-9);
    }
    // A short array gets the leading points; the count is always the total.
    EXPECT_EQ(qxGetShapeModelPoints(m, &at, grown.data(), 3), n);
    // The same pose gives bit-identical coordinates, so exact equality is expected.
    EXPECT_EQ(grown[2].x, flat[2].x);

    QxShapeModelInfo info;
    ASSERT_EQ(qxGetShapeModelInfo(m, &info), 1);
    EXPECT_EQ(info.templateWidth, 64);
    EXPECT_EQ(info.templateHeight, 48);
    EXPECT_EQ(info.numPoints[0], n);
    // The default numLevels of 0 leaves the choice to the model, and the test expects at least two
    // pyramid levels.
    EXPECT_GE(info.params.numLevels, 2);
    // numPoints[0] is the full-resolution count. The entry just past the last used level reads 0,
    // while the last used level still holds points.
    EXPECT_EQ(info.numPoints[info.params.numLevels], 0);
    EXPECT_GT(info.numPoints[info.params.numLevels - 1], 0);
    // Chosen steps: the farthest point (a corner, about 21.4 px out)
    // moves by a pixel per step.
    EXPECT_NEAR(info.params.angleStep, std::atan(1 / 21.4) * 180 / 3.14159265, 0.2);
    EXPECT_GT(info.params.minContrast, 8);
    EXPECT_LT(info.params.minContrast, 160);
    qxDestroyShapeModel(m);
}

// A mask keeps only the edges it covers: the left half of the rectangle.
TEST(ShapeModel, MaskKeepsItsEdges)
{
    Gray maskPx;
    maskPx.width = 64;
    maskPx.height = 48;
    maskPx.px.assign(64 * 48, 0);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 27; ++x)
            maskPx.at(x, y) = 1;
    ImageHolder mask(toImage(maskPx));
    mask.img->imageType = QIT_BIN;
    QxShapeModel *m = makeModel(rectangleTemplate(), nullptr, mask.img);
    ASSERT_NE(m, nullptr) << qxGetLastError();
    QxShapeMatch at{31.5, 23.5, 0.0, 1.0, 0.0};
    std::vector<__qx_point_f64_> pts(256);
    const int32_t n = qxGetShapeModelPoints(m, &at, pts.data(), 256);
    ASSERT_GT(n, 20);
    for (int32_t i = 0; i < n && i < 256; ++i)
        EXPECT_LT(pts[static_cast<size_t>(i)].x, 27.0);
    qxDestroyShapeModel(m);
}

TEST(ShapeModel, RefusesBadInput)
{
    const Gray rect = rectangleTemplate();
    Gray flat = rect;
    // A uniform template has no edges at all and is refused as a bad argument, not as a bad size.
    std::fill(flat.px.begin(), flat.px.end(), 128);
    // The 6 x 6 cut is below the 8 x 8 minimum, so it reports QX_ERR_BAD_SIZE.
    Gray tiny = crop(rect, 10, 8, 6, 6);
    QxShapeModelParams def;
    qxInitShapeModelParams(&def);
    // The NaN is passed to every change function, but only the NaN cases store it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        const Gray *templ;
        void (*change)(QxShapeModelParams &, double);
        int32_t code;
    } cases[] = {
        {"flat template", &flat, nullptr, QX_ERR_BAD_ARGUMENT},
        {"template below 8 x 8", &tiny, nullptr, QX_ERR_BAD_SIZE},
        {"NaN angle", &rect, [](QxShapeModelParams &p, double n) { p.angleStart = n; },
         QX_ERR_BAD_ARGUMENT},
        {"NaN scale", &rect, [](QxShapeModelParams &p, double n) { p.scaleMax = n; },
         QX_ERR_BAD_ARGUMENT},
        {"inverted scales", &rect,
         [](QxShapeModelParams &p, double) {
             p.scaleMin = 1.2;
             p.scaleMax = 0.8;
         },
         QX_ERR_BAD_ARGUMENT},
        {"negative extent", &rect, [](QxShapeModelParams &p, double) { p.angleExtent = -10; },
         QX_ERR_BAD_ARGUMENT},
        {"two turns", &rect, [](QxShapeModelParams &p, double) { p.angleExtent = 720; },
         QX_ERR_BAD_ARGUMENT},
        {"negative step", &rect, [](QxShapeModelParams &p, double) { p.angleStep = -1; },
         QX_ERR_BAD_ARGUMENT},
        {"unknown polarity", &rect, [](QxShapeModelParams &p, double) { p.polarity = 3; },
         QX_ERR_BAD_ARGUMENT},
        {"too many levels", &rect, [](QxShapeModelParams &p, double) { p.numLevels = 9; },
         QX_ERR_BAD_ARGUMENT},
        {"contrast past 255", &rect, [](QxShapeModelParams &p, double) { p.minContrast = 300; },
         QX_ERR_BAD_ARGUMENT},
        {"huge range", &rect,
         [](QxShapeModelParams &p, double) {
             p.scaleMin = 0.1;
             p.scaleMax = 10;
             // Roughly 9.9 / 1e-5 = 990000 scales times 360 / 1e-3 = 360000 angles. The range is
             // well formed, but it is refused as too large (QX_ERR_BAD_SIZE) rather than as
             // malformed.
             p.scaleStep = 1e-5;
             p.angleStep = 1e-3;
         },
         QX_ERR_BAD_SIZE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QxShapeModelParams p = def;
        if (c.change)
            c.change(p, nan);
        // Each case first plants a different code, so a matching code must have been written by
        // this very call.
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(makeModel(*c.templ, &p), nullptr);
        EXPECT_EQ(qxGetLastError(), c.code);
    }

    ImageHolder t(toImage(rect));
    EXPECT_EQ(qxCreateShapeModel(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    ImageHolder colour(qxCreateImage(QIT_RGB, 64, 48));
    EXPECT_EQ(qxCreateShapeModel(colour.img, nullptr, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    ImageHolder otherSize(qxCreateImage(QIT_BIN, 63, 48));
    // A 63-wide mask against the 64-wide template is a size mismatch.
    EXPECT_EQ(qxCreateShapeModel(t.img, otherSize.img, nullptr), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);

    // Search: the model works, the arguments do not.
    QxShapeModel *m = qxCreateShapeModel(t.img, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    // A successful creation resets the last error to QX_ERR_NONE.
    EXPECT_EQ(qxGetLastError(), QX_ERR_NONE);
    ImageHolder small(toImage(crop(rect, 0, 0, 60, 48)));
    // A record claiming more pixels than a search takes (refused before its
    // rows are read).
    QxImage huge = *t.img;
    // 16384 x 8193 = 134,234,112 pixels, one 16384-pixel row more than 16384 x 8192. The copy
    // still points at the 64 x 48 buffer, so this case only holds if the sizes are checked before
    // any row is read.
    huge.width = 16384;
    huge.height = 8193;
    QxShapeMatch r[2];
    struct FindCase {
        const char *what;
        const QxImage *scene;
        double minScore;
        int32_t maxMatches;
        double maxOverlap;
        QxShapeMatch *results;
        int32_t capacity;
        int32_t code;
    } finds[] = {
        {"scene smaller than the model", small.img, 0.7, 1, 0.5, r, 2, QX_ERR_BAD_SIZE},
        {"scene past the pixel limit", &huge, 0.7, 1, 0.5, r, 2, QX_ERR_BAD_SIZE},
        {"colour scene", colour.img, 0.7, 1, 0.5, r, 2, QX_ERR_MISMATCH},
        {"null scene", nullptr, 0.7, 1, 0.5, r, 2, QX_ERR_BAD_ARGUMENT},
        {"zero capacity", t.img, 0.7, 1, 0.5, r, 0, QX_ERR_BAD_ARGUMENT},
        {"null results", t.img, 0.7, 1, 0.5, nullptr, 2, QX_ERR_BAD_ARGUMENT},
        {"zero matches", t.img, 0.7, 0, 0.5, r, 2, QX_ERR_BAD_ARGUMENT},
        {"NaN score", t.img, nan, 1, 0.5, r, 2, QX_ERR_BAD_ARGUMENT},
        {"score 0", t.img, 0.0, 1, 0.5, r, 2, QX_ERR_BAD_ARGUMENT},
        {"score above 1", t.img, 1.5, 1, 0.5, r, 2, QX_ERR_BAD_ARGUMENT},
        {"NaN overlap", t.img, 0.7, 1, nan, r, 2, QX_ERR_BAD_ARGUMENT},
        {"overlap above 1", t.img, 0.7, 1, 1.5, r, 2, QX_ERR_BAD_ARGUMENT},
    };
    for (const FindCase &c : finds) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qxFindShapeModel(m, c.scene, c.minScore, c.maxMatches, c.maxOverlap, c.results,
                                   c.capacity),
                  -1);
        EXPECT_EQ(qxGetLastError(), c.code);
    }
    EXPECT_EQ(qxFindShapeModel(nullptr, t.img, 0.7, 1, 0.5, r, 2), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    const QxShapeMatch bad{nan, 0, 0, 1, 0};
    EXPECT_EQ(qxGetShapeModelPoints(m, &bad, nullptr, 0), -1);
    // A null array is only accepted together with capacity 0; with capacity 5 the call fails with
    // -1.
    EXPECT_EQ(qxGetShapeModelPoints(m, r, nullptr, 5), -1);
    // The info query reports failure as 0, not -1.
    EXPECT_EQ(qxGetShapeModelInfo(m, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxDestroyShapeModel(m);
    // Destroying a null model must be a no-op.
    qxDestroyShapeModel(nullptr);
}

} // namespace

// Finding parts of the sample picture rendered at known poses.
#include "shapo_fixture.h"

#include <gtest/gtest.h>

using namespace shapotest;

namespace {

// The angle bracket of the sample picture, cut with a margin that is not
// the same on every side (so a swapped axis or a centre off by one shows).
constexpr int32_t kOx = 119, kOy = 151, kTw = 103, kTh = 117;

struct Model {
    QxShapeModel *m = nullptr;
    ~Model() { qxDestroyShapeModel(m); }
};

class Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        picture = samplePicture();
        if (picture.px.empty())
            GTEST_SKIP() << "sample picture " QX_SAMPLE_IMAGE " not readable";
        templ = crop(picture, kOx, kOy, kTw, kTh);
    }
    QxShapeModel *make(double scaleMin = 1, double scaleMax = 1,
                       int32_t polarity = QX_SHAPE_POLARITY_SAME)
    {
        ImageHolder t(toImage(templ));
        QxShapeModelParams p;
        qxInitShapeModelParams(&p);
        p.scaleMin = scaleMin;
        p.scaleMax = scaleMax;
        p.polarity = polarity;
        return qxCreateShapeModel(t.img, nullptr, &p);
    }
    Gray picture, templ;
};

TEST_F(Find, PoseOfRenderedPartsIsExact)
{
    Model model;
    model.m = make(0.8, 1.2);
    ASSERT_NE(model.m, nullptr) << qxGetLastError();
    struct Case {
        double x, y, angle, scale;
    } cases[] = {{120.3, 95.7, 0, 1.0},
                 {131.25, 101.6, 37.4, 0.85},
                 {118.8, 99.1, -151.2, 1.17},
                 {125.5, 104.25, 93.0, 1.0}};
    for (const Case &c : cases) {
        Gray scene = belt(251, 203);
        render(picture, kOx, kOy, kTw, kTh, c.x, c.y, c.angle, c.scale, scene, 70 * c.scale);
        ImageHolder s(toImage(scene));
        QxShapeMatch m[2];
        ASSERT_EQ(qxFindShapeModel(model.m, s.img, 0.7, 1, 0.5, m, 2), 1)
            << c.angle << " " << c.scale;
        EXPECT_NEAR(m[0].x, c.x, 0.1);
        EXPECT_NEAR(m[0].y, c.y, 0.1);
        EXPECT_NEAR(angleDiff(m[0].angle, c.angle), 0, 0.1);
        EXPECT_NEAR(m[0].scale, c.scale, 0.002);
        EXPECT_GT(m[0].score, 0.9);
        printf("%g %g %g %g -> %g %g %g %g %g\n", c.x, c.y, c.angle, c.scale, m[0].x, m[0].y,
               m[0].angle, m[0].scale, m[0].score);
    }
}

} // namespace

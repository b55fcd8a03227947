// 16-bit gray images in the gauging: a picture of 8-bit levels times 257
// must give the same edges, at the same places, with 257 times the
// amplitudes, through every image reader (rectangles, arcs, pairs, the
// find tools and the sub-pixel chains).
#include "metro_fixture.h"

#include <qx/envo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace metrotest;

namespace {

// The 16-bit twin of a gray picture: every level times 257 (0 -> 0,
// 255 -> 65535), unpadded so the row pitch is not a multiple of 4.
ImagePtr times257(const QxImage *gray)
{
    ImagePtr wide(qxCreateImageE1(QIT_GRAY16, gray->width, gray->height, 0));
    for (int32_t y = 0; y < gray->height; ++y) {
        const uint8_t *in = gray->data.ptr + static_cast<int64_t>(y) * gray->pitch;
        auto *out =
            reinterpret_cast<uint16_t *>(wide->data.ptr + static_cast<int64_t>(y) * wide->pitch);
        for (int32_t x = 0; x < gray->width; ++x)
            out[x] = static_cast<uint16_t>(in[x] * 257);
    }
    return wide;
}

void expectSameEdges(const std::vector<QxEdge1D> &narrow, const std::vector<QxEdge1D> &wide,
                     const char *what)
{
    ASSERT_EQ(narrow.size(), wide.size()) << what;
    ASSERT_FALSE(narrow.empty()) << what;
    for (size_t i = 0; i < narrow.size(); ++i) {
        EXPECT_NEAR(wide[i].x, narrow[i].x, 1e-9) << what << " " << i;
        EXPECT_NEAR(wide[i].y, narrow[i].y, 1e-9) << what << " " << i;
        EXPECT_NEAR(wide[i].distance, narrow[i].distance, 1e-9) << what << " " << i;
        EXPECT_NEAR(wide[i].amplitude, narrow[i].amplitude * 257,
                    1e-9 * std::fabs(wide[i].amplitude))
            << what << " " << i;
    }
}

} // namespace

TEST(MetroWide, EdgesOfSixteenBitLevelsMatchTheirEightBitTwin)
{
    // A disc off centre in a non-square picture with noise, so rising and
    // falling edges, several per profile, and sub-pixel places all show.
    const ImagePtr narrow = discImage(90, 70, 41.3, 33.8, 20.6, 3.0);
    const ImagePtr wide = times257(narrow.get());
    const QxEdgeParams p8 = edgeParams(1.2, 12), p16 = edgeParams(1.2, 12 * 257);
    const QxMeasureRect rects[] = {
        {41.3, 33.8, 0, 70, 2}, {41.3, 33.8, 63, 60, 0}, {33, 36, 90, 56, 1.5}};
    for (const QxMeasureRect &r : rects) {
        std::vector<QxEdge1D> a(16), b(16);
        const int32_t na = qxmMeasureEdges(narrow.get(), &r, &p8, a.data(), 16);
        const int32_t nb = qxmMeasureEdges(wide.get(), &r, &p16, b.data(), 16);
        ASSERT_GE(na, 0);
        ASSERT_GE(nb, 0);
        a.resize(static_cast<size_t>(na));
        b.resize(static_cast<size_t>(nb));
        expectSameEdges(a, b, "rectangle");
        std::vector<double> v8(200), v16(200);
        const int32_t n8 = qxmMeasureProfile(narrow.get(), &r, v8.data(), 200);
        ASSERT_EQ(qxmMeasureProfile(wide.get(), &r, v16.data(), 200), n8);
        for (int32_t i = 0; i < n8; ++i)
            if (!std::isnan(v8[i])) {
                EXPECT_NEAR(v16[i], v8[i] * 257, 1e-6) << i;
            }
    }
    // An arc about a point left of the disc, in and out of it.
    const QxMeasureArc arc{14, 30, 34, -70, 140, 2};
    std::vector<QxEdge1D> a(8), b(8);
    const QxEdgeParams p8a = edgeParams(1.0, 12), p16a = edgeParams(1.0, 12 * 257);
    a.resize(static_cast<size_t>(qxmMeasureEdgesArc(narrow.get(), &arc, &p8a, a.data(), 8)));
    b.resize(static_cast<size_t>(qxmMeasureEdgesArc(wide.get(), &arc, &p16a, b.data(), 8)));
    expectSameEdges(a, b, "arc");
    // A spoke across the rim: one rising edge per profile.
    const QxMeasureRect spoke{41.3 + 20.6, 33.8, 0, 12, 1};
    a.assign(4, QxEdge1D{});
    b.assign(4, QxEdge1D{});
    a.resize(static_cast<size_t>(qxmMeasureEdges(narrow.get(), &spoke, &p8, a.data(), 4)));
    b.resize(static_cast<size_t>(qxmMeasureEdges(wide.get(), &spoke, &p16, b.data(), 4)));
    expectSameEdges(a, b, "spoke");

    // Pairs: the disc's width along a line through it.
    QxEdgePair pa[4], pb[4];
    const QxEdgeParams q8 = edgeParams(1.2, 12, QXM_POLARITY_RISING);
    const QxEdgeParams q16 = edgeParams(1.2, 12 * 257, QXM_POLARITY_RISING);
    ASSERT_EQ(qxmMeasurePairs(narrow.get(), &rects[0], &q8, pa, 4), 1);
    ASSERT_EQ(qxmMeasurePairs(wide.get(), &rects[0], &q16, pb, 4), 1);
    EXPECT_NEAR(pb[0].width, pa[0].width, 1e-9);
    EXPECT_NEAR(pb[0].width, 2 * 20.6, 0.2);

    // The find-circle tool finds the same circle.
    QxCaliperParams cal{24, QXM_FIT_LSQ, 14, 2};
    QxFoundCircle c8, c16;
    ASSERT_GT(qxmFindCircle(narrow.get(), 41, 34, 20, &cal, &p8, &c8, nullptr, 0), 20);
    ASSERT_GT(qxmFindCircle(wide.get(), 41, 34, 20, &cal, &p16, &c16, nullptr, 0), 20);
    EXPECT_NEAR(c16.circle.cx, c8.circle.cx, 1e-9);
    EXPECT_NEAR(c16.circle.radius, c8.circle.radius, 1e-9);
}

TEST(MetroWide, SubpixelChainsOfSixteenBitLevels)
{
    const ImagePtr narrow = discImage(64, 48, 30.4, 22.7, 14.2, 2.0);
    const ImagePtr wide = times257(narrow.get());
    QxEdgeChains *a = qxmEdgesSubpix(narrow.get(), 1.0, 10, 20);
    QxEdgeChains *b = qxmEdgesSubpix(wide.get(), 1.0, 10 * 257, 20 * 257);
    ASSERT_TRUE(a && b);
    ASSERT_GT(a->pointCount, 40);
    ASSERT_EQ(a->chainCount, b->chainCount);
    ASSERT_EQ(a->pointCount, b->pointCount);
    for (int64_t i = 0; i < a->pointCount; ++i) {
        // Float sums of values 257 times larger round a little apart.
        EXPECT_NEAR(b->points[i].x, a->points[i].x, 1e-3) << i;
        EXPECT_NEAR(b->points[i].y, a->points[i].y, 1e-3) << i;
    }
    qxmDestroyEdgeChains(a);
    qxmDestroyEdgeChains(b);
}

TEST(MetroWide, RowsOnOddAddressesAreRefused)
{
    std::vector<uint8_t> bytes(2 * 20 * 10 + 8);
    ImagePtr odd(qxCreateImageEx(QIT_GRAY16, 20, 10, 1, bytes.data() + 1, 2 * 20 * 10));
    ASSERT_TRUE(odd);
    const QxMeasureRect r{10, 5, 0, 10, 0};
    const QxEdgeParams p = edgeParams();
    EXPECT_EQ(qxmMeasureEdges(odd.get(), &r, &p, nullptr, 0), -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qxmEdgesSubpix(odd.get(), 1, 10, 20), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
}

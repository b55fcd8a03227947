// Random images checked against facts that any correct border follower
// must meet: one outer border per object, one hole border per enclosed
// background component, crack outlines whose signed areas add up to the
// number of set pixels, chains of neighbouring border pixels, and the
// compressed and reversed forms agreeing with the plain one.
#include "bin_image.h"
#include "trace_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

// Random blobs: noise smoothed by a few rounds of majority voting.
BinImage randomBlobs(int w, int h, double density, int rounds, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::bernoulli_distribution on(density);
    std::vector<uint8_t> a(static_cast<size_t>(w) * h);
    for (auto &v : a)
        v = on(rng);
    a = smoothMajority(std::move(a), w, h, rounds, [](int, int) { return uint8_t{1}; });
    BinImage img = blankImage(QIT_BIN, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->data.ptr[y * img->pitch + x] = a[y * w + x];
    return img;
}

// Number of connected components of pixels equal to `value`; for the clear
// value, components touching the frame are not counted (they are the
// outside, not holes).
int countComponents(const QxImage *img, uint8_t value, bool eight)
{
    const int w = img->width, h = img->height;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    auto val = [&](int x, int y) { return pixelAt(img, x, y) ? 1 : 0; };
    int count = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (val(x0, y0) != value || seen[y0 * w + x0])
                continue;
            bool frame = false;
            stack.push_back({x0, y0});
            seen[y0 * w + x0] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                frame = frame || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0))
                            continue;
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h || seen[yy * w + xx] ||
                            val(xx, yy) != value)
                            continue;
                        seen[yy * w + xx] = 1;
                        stack.push_back({xx, yy});
                    }
            }
            count += value == 1 || !frame;
        }
    return count;
}

long long setPixels(const QxImage *img)
{
    long long n = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            n += pixelAt(img, x, y) != 0;
    return n;
}

bool neighbours(const __qx_point_ &a, const __qx_point_ &b, bool eight)
{
    int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return eight ? (dx <= 1 && dy <= 1 && dx + dy > 0) : dx + dy == 1;
}

// Expands a compressed chain back into unit steps.
std::vector<__qx_point_> expand(const std::vector<__qx_point_> &p)
{
    std::vector<__qx_point_> out;
    for (size_t i = 0; i < p.size(); ++i) {
        __qx_point_ a = p[i], b = p[(i + 1) % p.size()];
        int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
        for (__qx_point_ q = a; !(q == b); q.x += sx, q.y += sy)
            out.push_back(q);
        if (p.size() == 1)
            out.push_back(a);
    }
    return out;
}

struct Scene {
    int w, h;
    double density;
    int rounds;
};

class KernxTraceRandom : public ::testing::TestWithParam<Scene> {};

} // namespace

TEST_P(KernxTraceRandom, BordersMatchComponentsAndAreas)
{
    const Scene sc = GetParam();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        BinImage img = randomBlobs(sc.w, sc.h, sc.density, sc.rounds, seed);
        const long long area = setPixels(img.get());
        for (bool eight : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << (eight ? " 8" : " 4"));
            const int pixelMode = eight ? 1 : 0, runMode = eight ? 2 : 3, crackMode = eight ? 4 : 5;
            const int objects = countComponents(img.get(), 1, eight);
            const int holes = countComponents(img.get(), 0, !eight);

            TraceResult outer = traceImage(img.get(), 0, pixelMode, 7);
            EXPECT_EQ(outer.answer, objects);
            TraceResult all = traceImage(img.get(), 1, pixelMode, 7);
            ASSERT_EQ(all.answer, objects + holes);
            int holeChains = 0;
            for (const Chain &c : all.chains) {
                holeChains += c.hole;
                for (size_t i = 0; i < c.pts.size(); ++i) {
                    const __qx_point_ &p = c.pts[i];
                    ASSERT_EQ(pixelAt(img.get(), p.x, p.y), 1);
                    if (c.pts.size() > 1) {
                        ASSERT_TRUE(neighbours(p, c.pts[(i + 1) % c.pts.size()], eight));
                    }
                }
            }
            EXPECT_EQ(holeChains, holes);

            // Crack outlines: outer ones counterclockwise, holes clockwise,
            // and the signed areas add up to the set pixels.
            TraceResult crack = traceImage(img.get(), 1, crackMode, 7);
            ASSERT_EQ(crack.answer, objects + holes);
            long long twice = 0;
            for (const Chain &c : crack.chains) {
                long long a = twiceArea(c.pts);
                EXPECT_EQ(a > 0, !c.hole);
                twice += a;
                for (size_t i = 0; i < c.pts.size(); ++i)
                    ASSERT_TRUE(neighbours(c.pts[i], c.pts[(i + 1) % c.pts.size()], false));
            }
            EXPECT_EQ(twice, 2 * area);

            // Compressed chains expand to the plain ones; reversed chains
            // keep the start and run backwards.
            TraceResult runs = traceImage(img.get(), 1, runMode, 7);
            TraceResult back = traceImage(img.get(), 1, pixelMode, 6);
            ASSERT_EQ(runs.chains.size(), all.chains.size());
            ASSERT_EQ(back.chains.size(), all.chains.size());
            for (size_t k = 0; k < all.chains.size(); ++k) {
                const auto &plain = all.chains[k].pts;
                auto grown = expand(runs.chains[k].pts);
                ASSERT_EQ(grown.size(), plain.size());
                for (size_t i = 0; i < plain.size(); ++i)
                    ASSERT_TRUE(grown[i] == plain[i]);
                const auto &rev = back.chains[k].pts;
                ASSERT_EQ(rev.size(), plain.size());
                for (size_t i = 0; i < plain.size(); ++i)
                    ASSERT_TRUE(rev[i] == plain[(plain.size() - i) % plain.size()]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, KernxTraceRandom,
                         ::testing::Values(Scene{3, 3, 0.5, 0}, Scene{7, 5, 0.5, 0},
                                           Scene{33, 17, 0.5, 0}, Scene{40, 40, 0.3, 0},
                                           Scene{64, 48, 0.5, 2}, Scene{97, 61, 0.55, 3},
                                           Scene{120, 90, 0.45, 1}));

namespace {

struct Collected {
    std::vector<Chain> chains;
    size_t stopAfter = SIZE_MAX;
};

int32_t collect(void *context, const __qx_point_ *points, int32_t count, int32_t hole)
{
    auto *c = static_cast<Collected *>(context);
    c->chains.push_back({std::vector<__qx_point_>(points, points + count), hole != 0});
    return c->chains.size() < c->stopAfter ? 1 : 0;
}

} // namespace

// The callback form hands over the very chains the sequence form appends,
// in the same order, for every flag and mode; a callback that answers 0
// stops the trace, which then fails.
TEST(KernxTrace, CallbackGetsTheSequenceFormsChains)
{
    BinImage img = randomBlobs(97, 61, 0.5, 3, 2026);
    for (int flag = 0; flag < 2; ++flag)
        for (int mode = 0; mode <= 5; ++mode) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << " mode " << mode);
            const TraceResult want = traceImage(img.get(), flag, mode, 7);
            Collected got;
            ASSERT_EQ(iqxTraceContourChains(img.get(), flag, mode, 7, collect, &got), want.answer);
            ASSERT_GT(want.answer, 3);
            ASSERT_EQ(got.chains.size(), want.chains.size());
            for (size_t i = 0; i < got.chains.size(); ++i) {
                EXPECT_EQ(got.chains[i].hole, want.chains[i].hole) << i;
                EXPECT_TRUE(got.chains[i].pts == want.chains[i].pts) << i;
            }
        }
    Collected stopped;
    stopped.stopAfter = 3;
    EXPECT_EQ(iqxTraceContourChains(img.get(), 1, 1, 7, collect, &stopped), -1);
    EXPECT_EQ(stopped.chains.size(), 3u);
    EXPECT_EQ(iqxTraceContourChains(img.get(), 1, 1, 7, nullptr, nullptr), -1);
    EXPECT_EQ(iqxTraceContourChains(nullptr, 1, 1, 7, collect, &stopped), -1);
    EXPECT_EQ(iqxTraceContourChains(img.get(), 1, 6, 7, collect, &stopped), -1);
    BinImage gray = blankImage(QIT_GRAY, 5, 5, 1);
    EXPECT_EQ(iqxTraceContourChains(gray.get(), 1, 1, 7, collect, &stopped), -1);
    EXPECT_EQ(stopped.chains.size(), 3u);
}

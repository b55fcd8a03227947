// The chain tracer against a plain border follower kept here: one byte per
// pixel in a framed copy, a pixel-by-pixel raster scan and the sweep done
// neighbour by neighbour.  Every chain, its points in order, its start and
// its hole flag must agree for every flag, mode and param, on images whose
// widths straddle the tracer's 64-pixel blocks, whose objects touch the
// image's edges, whose set pixels are not all 1, and whose rows are laid out
// without padding or far apart.
#include "bin_image.h"
#include "trace_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

class ReferenceTracer {
public:
    ReferenceTracer(const QxImage *img, int flag, int mode, int param)
        : w_(img->width), h_(img->height), s_(img->width + 2), all_(flag == 1),
          eight_(mode == 1 || mode == 2 || mode == 4), compress_(mode == 2 || mode == 3),
          crack_(mode >= 4), ccw_((param & 1) != 0), singles_((param & 2) != 0),
          cells_(static_cast<size_t>(s_) * (h_ + 2), 0)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                cell(x, y) = img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] != 0;
        if ((param & 4) == 0)
            clearFrameObjects();
    }

    std::vector<Chain> trace()
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                if (cell(x, y) == 0)
                    continue;
                if (cell(x - 1, y) == 0 && cell(x, y) == 1)
                    follow(x, y, false);
                else if (cell(x + 1, y) == 0 && cell(x, y) != 3)
                    follow(x, y, true);
            }
        return chains_;
    }

private:
    uint8_t &cell(int x, int y) { return cells_[static_cast<size_t>(y + 1) * s_ + x + 1]; }

    void clearFrameObjects()
    {
        std::vector<std::pair<int, int>> stack;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if ((x == 0 || y == 0 || x == w_ - 1 || y == h_ - 1) && cell(x, y))
                    stack.push_back({x, y});
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            if (!cell(x, y))
                continue;
            cell(x, y) = 0;
            for (int d = 0; d < 8; d += eight_ ? 1 : 2)
                if (cell(x + kDx[d], y + kDy[d]))
                    stack.push_back({x + kDx[d], y + kDy[d]});
        }
    }

    void corners(std::vector<__qx_point_> &p, int x, int y, int from, int to)
    {
        for (int d = (from + 1) & ~1; d < to; d += 2) {
            const int e = d & 7;
            p.push_back({e == 0 || e == 2 ? x + 1 : x, e == 0 || e == 6 ? y + 1 : y});
        }
    }

    void follow(int x0, int y0, bool hole)
    {
        const int step = eight_ ? 1 : 2, dir0 = hole ? 0 : 4;
        const bool record = all_ || !hole;
        std::vector<__qx_point_> p;
        int d1 = -1;
        for (int k = 1; k * step < 8 && d1 < 0; ++k) {
            const int d = (dir0 - k * step) & 7;
            if (cell(x0 + kDx[d], y0 + kDy[d]))
                d1 = d;
        }
        if (d1 < 0) {
            cell(x0, y0) = 3;
            if (record && singles_) {
                if (crack_)
                    corners(p, x0, y0, 0, 8);
                else
                    p.push_back({x0, y0});
                finish(p, hole);
            }
            return;
        }
        const int lx = x0 + kDx[d1], ly = y0 + kDy[d1];
        int x = x0, y = y0, back = d1;
        for (;;) {
            int u = back + step;
            while (!cell(x + kDx[u & 7], y + kDy[u & 7]))
                u += step;
            if (u > 8)
                cell(x, y) = 3;
            else if (cell(x, y) == 1)
                cell(x, y) = 2;
            if (crack_)
                corners(p, x, y, back + step, u);
            else
                p.push_back({x, y});
            const int d = u & 7;
            if (x + kDx[d] == x0 && y + kDy[d] == y0 && x == lx && y == ly)
                break;
            x += kDx[d];
            y += kDy[d];
            back = (d + 4) & 7;
        }
        if (record)
            finish(p, hole);
    }

    void finish(std::vector<__qx_point_> &p, bool hole)
    {
        if (compress_ && !crack_ && p.size() > 2) {
            std::vector<__qx_point_> q{p[0]};
            for (size_t i = 1; i < p.size(); ++i) {
                const __qx_point_ a = p[i - 1], b = p[i], c = p[(i + 1) % p.size()];
                if (b.x - a.x != c.x - b.x || b.y - a.y != c.y - b.y)
                    q.push_back(b);
            }
            p = q;
        }
        if (!ccw_ && p.size() > 2)
            std::reverse(p.begin() + 1, p.end());
        chains_.push_back({p, hole});
    }

    int w_, h_, s_;
    bool all_, eight_, compress_, crack_, ccw_, singles_;
    std::vector<uint8_t> cells_;
    std::vector<Chain> chains_;
};

// Smoothed noise with set values 1..255 (so "set" never means "equals 1").
std::vector<uint8_t> blobs(int w, int h, int percent, int rounds, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> a(static_cast<size_t>(w) * h);
    for (auto &v : a)
        v = static_cast<int>(rng() % 100) < percent ? static_cast<uint8_t>(1 + rng() % 255) : 0;
    return smoothMajority(std::move(a), w, h, rounds,
                          [](int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y) % 200); });
}

// A binary image record over caller rows `pitch` bytes apart; the block
// ends right after the last pixel, so any read past it is out of bounds.
QxImage viewOf(std::vector<uint8_t> &rows, int w, int h, int pitch)
{
    BinImage shape = blankImage(QIT_BIN, w, h);
    QxImage v = *shape;
    v.pHeap = nullptr;
    v.bVirtual = 1;
    v.data.ptr = rows.data();
    v.pitch = pitch;
    v.size = static_cast<int64_t>(h - 1) * pitch + w;
    v.alignBytes = 0;
    return v;
}

void expectSameAsReference(const QxImage *img)
{
    for (int flag = 0; flag < 2; ++flag)
        for (int mode = 0; mode < 6; ++mode)
            for (int param = 0; param < 8; ++param) {
                SCOPED_TRACE(::testing::Message()
                             << "flag " << flag << " mode " << mode << " param " << param);
                const std::vector<Chain> want = ReferenceTracer(img, flag, mode, param).trace();
                const TraceResult got = traceImage(img, flag, mode, param);
                ASSERT_EQ(got.answer, want.empty() ? 0 : static_cast<int32_t>(want.size()));
                ASSERT_EQ(got.chains.size(), want.size());
                for (size_t k = 0; k < want.size(); ++k) {
                    ASSERT_EQ(got.chains[k].hole, want[k].hole) << "chain " << k;
                    ASSERT_EQ(got.chains[k].pts.size(), want[k].pts.size()) << "chain " << k;
                    for (size_t i = 0; i < want[k].pts.size(); ++i)
                        ASSERT_TRUE(got.chains[k].pts[i] == want[k].pts[i])
                            << "chain " << k << " point " << i;
                }
            }
}

} // namespace

TEST(KernxTraceReference, UnpaddedRowsOfEveryWidthAroundTheBlocks)
{
    // Widths around one and two 64-pixel blocks; rows exactly width bytes
    // apart, so the last row ends the block.
    uint32_t seed = 1;
    for (int w : {3, 5, 63, 64, 65, 127, 128, 129}) {
        for (int percent : {45, 80}) {
            const int h = 3 + (w * 7 + percent) % 37;
            std::vector<uint8_t> rows = blobs(w, h, percent, percent == 45 ? 1 : 0, seed++);
            QxImage img = viewOf(rows, w, h, w);
            SCOPED_TRACE(::testing::Message() << w << " x " << h << ", " << percent << "% set");
            expectSameAsReference(&img);
        }
    }
}

TEST(KernxTraceReference, FullAndEdgeTouchingImages)
{
    // Everything set (one object filling the frame), and a ring whose outer
    // and hole borders both run along all four edges.
    std::vector<uint8_t> full(70 * 9, 200);
    QxImage fullImg = viewOf(full, 70, 9, 70);
    expectSameAsReference(&fullImg);
    BinImage ring = binFromText({"#########", "#.......#", "#.##.#..#", "#.......#", "#########"});
    expectSameAsReference(ring.get());
}

TEST(KernxTraceReference, RowsFarApartAndPaddedRows)
{
    // Rows much further apart than they are wide take the copying path; the
    // same pixels in a padded image take the direct one.
    const int w = 40, h = 30, pitch = 200;
    std::vector<uint8_t> pix = blobs(w, h, 50, 1, 99);
    std::vector<uint8_t> spread(static_cast<size_t>(pitch) * h, 0);
    for (int y = 0; y < h; ++y)
        std::copy(pix.begin() + y * w, pix.begin() + (y + 1) * w, spread.begin() + y * pitch);
    for (size_t i = 0; i < spread.size(); ++i) // junk between the rows must not count
        if (static_cast<int>(i % pitch) >= w)
            spread[i] = 0xA5;
    QxImage far = viewOf(spread, w, h, pitch);
    expectSameAsReference(&far);
    BinImage padded = blankImage(QIT_BIN, w, h);
    for (int y = 0; y < h; ++y)
        std::copy(pix.begin() + y * w, pix.begin() + (y + 1) * w,
                  padded->data.ptr + y * padded->pitch);
    expectSameAsReference(padded.get());
}

TEST(KernxTraceReference, TallObjectsBelowTheScan)
{
    // Objects far taller than the rows fetched ahead of the scan, with holes
    // whose borders are walked long after their first row.
    const int w = 150, h = 260;
    BinImage img = blankImage(QIT_BIN, w, h);
    for (int y = 2; y < h - 2; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x >= 3 && x < 40 && (x < 6 || x >= 37 || y < 5 || y >= h - 5);
            const bool comb = x >= 60 && x < 140 && (y < 8 || (x % 9) < 3);
            const bool slant = std::abs(x - 45 - y / 6) < 2;
            img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] = frame || comb || slant;
        }
    expectSameAsReference(img.get());
}

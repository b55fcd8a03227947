// Runs the chain tracer into a fresh sequence and copies the chains out;
// smooths noise into blob scenes for the tracer tests.
#ifndef QX_TEST_TRACE_HELPERS_H
#define QX_TEST_TRACE_HELPERS_H

#include <qx/colx.h>
#include <qx/kernx.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Rounds of majority voting over a w x h plane of noise (a pixel stays set
// when at least 5 pixels of its 3 x 3 neighbourhood are): what is left are
// objects with holes, islands, thin necks and diagonal touches.  A pixel
// set by a round takes the value value(x, y).
template <typename Value>
std::vector<uint8_t> smoothMajority(std::vector<uint8_t> a, int w, int h, int rounds, Value value)
{
    std::vector<uint8_t> b(a.size());
    for (int r = 0; r < rounds; ++r) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        n += xx >= 0 && yy >= 0 && xx < w && yy < h && a[yy * w + xx] != 0;
                    }
                b[y * w + x] = n >= 5 ? value(x, y) : 0;
            }
        a.swap(b);
    }
    return a;
}

struct Chain {
    std::vector<__qx_point_> pts;
    bool hole = false;
};

struct TraceResult {
    int32_t answer = 0;
    std::vector<Chain> chains;
};

inline TraceResult traceImage(const QxImage *img, int flag, int mode, int param)
{
    TraceResult r;
    QxSequence *seq = qxCreateSequence(nullptr);
    r.answer = iqxGetContourChain(img, flag, mode, param, seq);
    QxSequenceReader rd;
    qxdBeginRead_(seq, &rd, 0);
    void *v;
    while (qsqReadNext_(&rd, &v)) {
        auto *d = static_cast<QxGccDescriptor *>(v);
        r.chains.push_back(
            {std::vector<__qx_point_>(d->pPoints, d->pPoints + d->count), d->bHole != 0});
        iqxReleaseGccDescriptor(d);
    }
    qxdEndRead_(seq, &rd);
    qxDestroySequence(seq);
    return r;
}

// Twice the signed area of a closed polygon (positive when it turns
// counterclockwise on the screen, y growing downwards).
inline long long twiceArea(const std::vector<__qx_point_> &p)
{
    long long s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const __qx_point_ &a = p[i], &b = p[(i + 1) % p.size()];
        s += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
    }
    return -s; // y down: screen-counterclockwise has negative math area
}

inline bool operator==(const __qx_point_ &a, const __qx_point_ &b)
{
    return a.x == b.x && a.y == b.y;
}

#endif

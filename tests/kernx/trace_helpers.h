// Runs the chain tracer into a fresh sequence and copies the chains out.
#ifndef QX_TEST_TRACE_HELPERS_H
#define QX_TEST_TRACE_HELPERS_H

#include <qx/colx.h>
#include <qx/kernx.h>

#include <cstdlib>
#include <vector>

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
        r.chains.push_back({std::vector<__qx_point_>(d->pPoints, d->pPoints + d->count), d->bHole != 0});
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

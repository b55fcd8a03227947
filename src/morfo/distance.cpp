// distance.cpp - the exact Euclidean distance transform and the split of
// touching round objects that grows seeds down it.
#include "morfo_internal.h"

#include <qx/tablo.h>

#include "qx_guard.h"
#include "qx_runlab.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>

using namespace qx;
using namespace qx::morfo;

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

// Lower envelope of the parabolas (x - q)^2 + f[q] over the finite f of one
// row (Felzenszwalb and Huttenlocher), written as square roots into out.
// The squared distances are integers below 2^53, exact in doubles, and the
// intersections decide exactly as well: two of them that differ at all
// differ by far more than a double's rounding.
void envelopeRow(const float *g, float *out, int32_t n, int32_t *v, double *z, double *f) noexcept
{
    int32_t k = -1;
    for (int32_t q = 0; q < n; ++q) {
        if (g[q] == kFar)
            continue;
        f[q] = static_cast<double>(g[q]) * g[q];
        const double fq = f[q] + static_cast<double>(q) * q;
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -HUGE_VAL;
            z[1] = HUGE_VAL;
            continue;
        }
        // z[0] is minus infinity, so k never falls below 0.
        double s;
        for (;;) {
            const int32_t p = v[k];
            s = (fq - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
            if (s > z[k])
                break;
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = HUGE_VAL;
    }
    if (k < 0) {
        for (int32_t q = 0; q < n; ++q)
            out[q] = kFar;
        return;
    }
    int32_t j = 0;
    for (int32_t q = 0; q < n; ++q) {
        while (z[j + 1] < q)
            ++j;
        const double dx = q - v[j];
        out[q] = std::sqrt(static_cast<float>(dx * dx + f[v[j]]));
    }
}

} // namespace

namespace qx::morfo {

// Columns first (distance to the nearest 0 above or below, kept in out),
// then the envelope along every row.
bool distanceField(const Plane &src, float *out, int64_t pitch) noexcept
{
    const int32_t width = src.width, height = src.height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *in = src.row(y);
        float *o = out + y * pitch;
        const float *above = y > 0 ? o - pitch : nullptr;
        for (int32_t x = 0; x < width; ++x)
            o[x] = in[x] == 0 ? 0.0f : above ? above[x] + 1.0f : kFar;
    }
    for (int32_t y = height - 2; y >= 0; --y) {
        float *o = out + y * pitch;
        const float *below = o + pitch;
        for (int32_t x = 0; x < width; ++x)
            o[x] = below[x] + 1.0f < o[x] ? below[x] + 1.0f : o[x];
    }
    PoolArray<int32_t> v(width);
    PoolArray<double> z(static_cast<int64_t>(width) + 1);
    PoolArray<double> f(width);
    PoolArray<float> g(width);
    if (!v || !z || !f || !g)
        return false;
    for (int32_t y = 0; y < height; ++y) {
        float *o = out + y * pitch;
        std::memcpy(g.get(), o, static_cast<size_t>(width) * sizeof(float));
        envelopeRow(g.get(), o, width, v.get(), z.get(), f.get());
    }
    return true;
}

} // namespace qx::morfo

namespace {

QxMatrix *distanceTransform(const QxImage *src, QxMatrix *dst) noexcept
{
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_BIN, 0, &s))
        return fail(err, static_cast<QxMatrix *>(nullptr));
    QxMatrix *out = dst;
    if (dst) {
        const bool fitsAlready = dst->dataType == QX_32FC1 && dst->width == s.width &&
                                 dst->height == s.height && dst->data.ptr &&
                                 dst->pitch >= s.width * 4 && dst->pitch % 4 == 0 &&
                                 dst->size >= static_cast<int64_t>(dst->pitch) * s.height;
        if (!fitsAlready) {
            if (dst->bVirtual)
                return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMatrix *>(nullptr));
            if (!qxmReshapeEx(dst, QX_32FC1, s.height, s.width)) {
                const int32_t code = qxGetLastError();
                return fail(code < 0 ? code : QX_ERR_NO_MEMORY, static_cast<QxMatrix *>(nullptr));
            }
        }
    } else {
        out = qxCreateMatrix(QX_32FC1, s.height, s.width);
        if (!out) {
            const int32_t code = qxGetLastError();
            return fail(code < 0 ? code : QX_ERR_NO_MEMORY, static_cast<QxMatrix *>(nullptr));
        }
    }
    if (!distanceField(s, out->data.fl, out->pitch / 4)) {
        if (!dst)
            qxDestroyMatrix(out);
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMatrix *>(nullptr));
    }
    return out;
}

// ---- split ---------------------------------------------------------------------

QxImage *splitTouching(const QxImage *src, QxImage *dst, double minRadius)
{
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_BIN, 0, &s))
        return fail(err, static_cast<QxImage *>(nullptr));
    if (!(minRadius >= 1.0) || minRadius > 16383.0)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    Target target;
    if (int32_t err = target.prepare(src, dst, QIT_BIN, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const int32_t width = s.width, height = s.height;
    const int64_t n = static_cast<int64_t>(width) * height;
    PoolArray<float> dist(n), top(n);
    OwnedPlane peaks, seeds;
    if (!dist || !top || !peaks.allocate(width, height) || !seeds.allocate(width, height) ||
        !distanceField(s, dist.get(), width))
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    // Peaks: set pixels as far from the background as any within the radius.
    const int32_t radius = static_cast<int32_t>(std::ceil(minRadius));
    if (!squareMaxF(dist.get(), top.get(), width, height, radius))
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *p = peaks.plane().row(y);
        const float *d = dist.get() + static_cast<int64_t>(y) * width;
        const float *t = top.get() + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < width; ++x)
            p[x] = d[x] > 0 && d[x] >= t[x];
    }
    // Peaks closer than the radius become one seed: grown by half of it,
    // kept inside the objects, joined by labelling.
    QxElement *grow = qmfCreateElement(QMF_ELLIPSE, radius | 1, radius | 1);
    if (!grow)
        return nullptr;
    const bool grown = morph(peaks.plane(), seeds.plane(), *grow, true, 0);
    qmfDestroyElement(grow);
    if (!grown)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *p = seeds.plane().row(y);
        const uint8_t *in = s.row(y);
        for (int32_t x = 0; x < width; ++x)
            p[x] = p[x] && in[x];
    }
    QxImage rec{};
    rec.objKind = QX_KIND_IMAGE;
    rec.imageType = QIT_BIN;
    rec.data.ptr = seeds.plane().data;
    rec.width = width;
    rec.height = height;
    rec.pitch = width;
    rec.size = n;
    rec.bVirtual = 1;
    runlab::RunLabelling lab;
    if (lab.label(&rec, true) != runlab::RunLabelling::Labelled)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    // label: > 0 a grown part, 0 a set pixel not reached yet, -1 a dividing
    // pixel, -2 background.
    std::vector<int32_t> label(static_cast<size_t>(n));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *in = s.row(y);
        for (int32_t x = 0; x < width; ++x)
            label[static_cast<size_t>(y) * width + x] = in[x] ? 0 : -2;
        for (int64_t i = lab.rowBegin(y); i < lab.rowBegin(y + 1); ++i) {
            const runlab::Run &r = lab.runs()[i];
            for (int32_t x = r.start; x < r.end; ++x)
                label[static_cast<size_t>(y) * width + x] = r.label + 1;
        }
    }
    // Each seed's part, its peak (the farthest pixel of the seed) and the
    // part it has merged into.
    const int32_t parts = lab.componentCount() + 1;
    std::vector<int32_t> parent(static_cast<size_t>(parts));
    std::vector<float> peak(static_cast<size_t>(parts), 0.0f);
    for (int32_t i = 0; i < parts; ++i)
        parent[i] = i;
    for (int64_t i = 0; i < n; ++i)
        if (label[i] > 0)
            peak[label[i]] = dist[i] > peak[label[i]] ? dist[i] : peak[label[i]];
    auto findPart = [&](int32_t p) {
        while (parent[p] != p) {
            parent[p] = parent[parent[p]];
            p = parent[p];
        }
        return p;
    };
    // Grow from the seeds, farthest from the background first, ties in the
    // order they were reached.
    struct Item {
        float d;
        int64_t order;
        int64_t at;
        bool operator<(const Item &o) const { return d != o.d ? d < o.d : order > o.order; }
    };
    std::priority_queue<Item> queue;
    std::vector<uint8_t> queued(static_cast<size_t>(n), 0);
    int64_t order = 0;
    auto visitNeighbours = [&](int64_t at, auto &&fn) {
        const int32_t x = static_cast<int32_t>(at % width), y = static_cast<int32_t>(at / width);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < width && ny < height)
                    fn(static_cast<int64_t>(ny) * width + nx);
            }
    };
    auto enqueueAround = [&](int64_t at) {
        visitNeighbours(at, [&](int64_t nb) {
            if (label[nb] == 0 && !queued[nb]) {
                queued[nb] = 1;
                queue.push(Item{dist[nb], order++, nb});
            }
        });
    };
    for (int64_t i = 0; i < n; ++i)
        if (label[i] > 0)
            enqueueAround(i);
    // Parts that meet where the distance is within `shallow` of the lower
    // of their two peaks are one object with a ragged outline (or a bump),
    // not two: they merge instead of being divided (the peaks' dynamics).
    const double shallow = minRadius / 2;
    while (!queue.empty()) {
        const int64_t at = queue.top().at;
        const double here = queue.top().d;
        queue.pop();
        int32_t roots[8];
        int32_t count = 0;
        visitNeighbours(at, [&](int64_t nb) {
            if (label[nb] <= 0)
                return;
            const int32_t r = findPart(label[nb]);
            for (int32_t i = 0; i < count; ++i)
                if (roots[i] == r)
                    return;
            roots[count++] = r;
        });
        // Highest peak first (insertion sort of at most 8); each other part
        // joins it or divides from it.
        for (int32_t i = 1; i < count; ++i)
            for (int32_t j = i; j > 0 && peak[roots[j]] > peak[roots[j - 1]]; --j) {
                const int32_t t = roots[j];
                roots[j] = roots[j - 1];
                roots[j - 1] = t;
            }
        bool meets = false;
        for (int32_t i = 1; i < count; ++i) {
            if (peak[roots[i]] - here < shallow)
                parent[roots[i]] = roots[0];
            else
                meets = true;
        }
        if (meets) {
            label[at] = -1;
            continue;
        }
        label[at] = roots[0];
        enqueueAround(at);
    }
    const Plane &out = target.plane();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *o = out.row(y);
        const int32_t *l = label.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x)
            o[x] = l[x] >= 0;
    }
    return target.finish();
}

} // namespace

extern "C" {

QX_API QxMatrix *qmfDistanceTransform(const QxImage *src, QxMatrix *dst) noexcept
{
    return guardedNoMemory(static_cast<QxMatrix *>(nullptr),
                           [&] { return distanceTransform(src, dst); });
}

QX_API QxImage *qmfSplitTouching(const QxImage *src, QxImage *dst, double minRadius) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return splitTouching(src, dst, minRadius); });
}

} // extern "C"

// regions.cpp - clean-up of binary images by their connected regions: holes
// filled, small objects removed, the largest kept; Zhang-Suen thinning.
#include "morfo_internal.h"

#include "qx_guard.h"
#include "qx_runlab.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace qx;
using namespace qx::morfo;
using qx::runlab::RunLabelling;

namespace {

// An image record over a plane, for the run labelling.
QxImage recordOf(const Plane &p) noexcept
{
    // The record points at the plane's own bytes through data.ptr, so it is usable only while that
    // plane is.
    QxImage img{};
    img.objKind = QX_KIND_IMAGE;
    img.dataType = QX_8UC1;
    img.imageType = QIT_BIN;
    img.data.ptr = p.data;
    img.width = p.width;
    img.height = p.height;
    img.pitch = static_cast<int32_t>(p.pitch);
    // The size counts full pitches for every row but the last, which counts only width bytes. For
    // example, width 10, height 3 and pitch 16 give 2 * 16 + 10 = 42.
    img.size = static_cast<int64_t>(p.height - 1) * p.pitch + p.width;
    img.bVirtual = 1;
    return img;
}

// Writes 1 where the plane is not 0 (or, with invert, where it is 0).
void ones(const Plane &from, const Plane &to, bool invert) noexcept
{
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t *in = from.row(y);
        uint8_t *out = to.row(y);
        if (invert)
            for (int32_t x = 0; x < from.width; ++x)
                out[x] = in[x] == 0;
        else
            for (int32_t x = 0; x < from.width; ++x)
                out[x] = in[x] != 0;
    }
}

// Labels the set pixels of a binary plane; pixels above 1 are taken as 1
// through a 0/1 copy in work.  QX_ERR_NONE or the code.
int32_t labelSet(const Plane &s, bool eight, RunLabelling *lab, OwnedPlane *work) noexcept
{
    // The plane's largest value decides whether a 0/1 copy is needed. A plane holding only 0 and 1
    // is labelled in place, with no allocation.
    uint8_t top = 0;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t *row = s.row(y);
        for (int32_t x = 0; x < s.width; ++x)
            top = row[x] > top ? row[x] : top;
    }
    QxImage rec = recordOf(s);
    // For example, a plane whose set pixels are 255 is rewritten as 1s into work. Work belongs to
    // the caller, so the labelled bytes stay alive for as long as the caller keeps it.
    if (top > 1) {
        if (!work->allocate(s.width, s.height))
            return QX_ERR_NO_MEMORY;
        ones(s, work->plane(), false);
        rec = recordOf(work->plane());
    }
    const RunLabelling::Outcome got = lab->label(&rec, eight);
    if (got == RunLabelling::Labelled)
        return QX_ERR_NONE;
    // Labelled maps to QX_ERR_NONE and NoMemory to QX_ERR_NO_MEMORY. Any other outcome is reported
    // as QX_ERR_BAD_SIZE.
    return got == RunLabelling::NoMemory ? QX_ERR_NO_MEMORY : QX_ERR_BAD_SIZE;
}

// Sets the runs of the components that keep[] marks.
void paintRuns(const RunLabelling &lab, const uint8_t *keep, const Plane &out) noexcept
{
    for (int32_t y = 0; y < lab.height(); ++y) {
        uint8_t *row = out.row(y);
        // Runs from rowBegin(y) up to rowBegin(y + 1) belong to row y. Each run covers start up to
        // end, excluding end. Keep must have one entry per component label.
        for (int64_t i = lab.rowBegin(y); i < lab.rowBegin(y + 1); ++i) {
            const runlab::Run &r = lab.runs()[i];
            // Pixels are only ever set here, never cleared, so out must already hold the picture
            // that the kept runs are added to.
            if (keep[r.label])
                std::memset(row + r.start, 1, static_cast<size_t>(r.end - r.start));
        }
    }
}

// The common start of the region functions: the source checked, the
// connectivity checked, the target ready.
int32_t begin(const QxImage *src, QxImage *dst, int32_t connectivity, Plane *s,
              Target *target) noexcept
{
    // The source is checked first, then the connectivity, and only then is the target prepared. A
    // bad argument is therefore reported before dst is touched.
    if (int32_t err = sourcePlane(src, QIT_BIN, 0, s))
        return err;
    if (connectivity != 4 && connectivity != 8)
        return QX_ERR_BAD_ARGUMENT;
    return target->prepare(src, dst, QIT_BIN, s->width, s->height);
}

// Inverts the source and labels the background. Any background region that does not reach the
// image border is painted back as object.
QxImage *fillHoles(const QxImage *src, QxImage *dst, int32_t connectivity) noexcept
{
    Plane s;
    Target target;
    if (int32_t err = begin(src, dst, connectivity, &s, &target))
        return fail(err, static_cast<QxImage *>(nullptr));
    OwnedPlane background;
    if (!background.allocate(s.width, s.height))
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    ones(s, background.plane(), true);
    RunLabelling lab;
    // The inverted plane holds only 0 and 1, so labelSet never allocates this plane. It exists
    // only to fill the parameter.
    OwnedPlane unused;
    // Background regions take the other connectivity than the objects.
    if (int32_t err = labelSet(background.plane(), connectivity == 4, &lab, &unused))
        return fail(err, static_cast<QxImage *>(nullptr));
    PoolArray<uint8_t> hole(lab.componentCount());
    if (!hole)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    for (int32_t c = 0; c < lab.componentCount(); ++c) {
        const runlab::RunComponent &k = lab.components()[c];
        // A region is a hole when its bounding box stays clear of every border. For width 5, a box
        // from left 1 to right 3 is a hole, while right 4 touches the last column and is not.
        hole[c] = k.left > 0 && k.top > 0 && k.right < s.width - 1 && k.bottom < s.height - 1;
    }
    const Plane &out = target.plane();
    // The source is written as 0/1 first, because paintRuns can only add the holes on top of it.
    ones(s, out, false);
    paintRuns(lab, hole.get(), out);
    return target.finish();
}

// Keeps the components chosen by choose(lab, keep).
template <typename Choose>
QxImage *keepComponents(const QxImage *src, QxImage *dst, int32_t connectivity,
                        Choose choose) noexcept
{
    Plane s;
    Target target;
    if (int32_t err = begin(src, dst, connectivity, &s, &target))
        return fail(err, static_cast<QxImage *>(nullptr));
    RunLabelling lab;
    OwnedPlane work;
    if (int32_t err = labelSet(s, connectivity == 8, &lab, &work))
        return fail(err, static_cast<QxImage *>(nullptr));
    PoolArray<uint8_t> keep(lab.componentCount());
    // A false result from choose is reported as running out of memory. That matches keepLargest,
    // whose only false return comes from a failed allocation.
    if (!keep || !choose(lab, keep.get()))
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    const Plane &out = target.plane();
    // The output is cleared first, because paintRuns only sets the runs of the kept components.
    for (int32_t y = 0; y < s.height; ++y)
        std::memset(out.row(y), 0, static_cast<size_t>(s.width));
    paintRuns(lab, keep.get(), out);
    return target.finish();
}

QxImage *removeSmall(const QxImage *src, QxImage *dst, int64_t minArea,
                     int32_t connectivity) noexcept
{
    // A minArea of 0 keeps every component.
    if (minArea < 0)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    return keepComponents(src, dst, connectivity, [&](const RunLabelling &lab, uint8_t *keep) {
        for (int32_t c = 0; c < lab.componentCount(); ++c)
            keep[c] = lab.components()[c].area >= minArea;
        return true;
    });
}

QxImage *keepLargest(const QxImage *src, QxImage *dst, int32_t count, int32_t connectivity) noexcept
{
    // A count of 0 yields an all-zero output. A count at or above the number of components keeps
    // them all.
    if (count < 0)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    return keepComponents(src, dst, connectivity, [&](const RunLabelling &lab, uint8_t *keep) {
        const int32_t n = lab.componentCount();
        PoolArray<int32_t> order(n);
        if (!order)
            return false;
        for (int32_t c = 0; c < n; ++c) {
            order[c] = c;
            keep[c] = 0;
        }
        const runlab::RunComponent *k = lab.components();
        // The stable sort orders components by area, largest first, and equal areas keep the lower
        // label first. For example, areas {5, 9, 5} with count 2 give the order 1, 0, 2, so
        // components 1 and 0 are kept.
        std::stable_sort(order.get(), order.get() + n,
                         [k](int32_t a, int32_t b) { return k[a].area > k[b].area; });
        for (int32_t i = 0; i < n && i < count; ++i)
            keep[order[i]] = 1;
        return true;
    });
}

// ---- thinning ----------------------------------------------------------------

// Which 8-neighbourhoods a Zhang-Suen step removes.  Bits 0..7 of the code
// are the neighbours p2 (above), p3 (above right), p4 (right), p5, p6
// (below), p7, p8 (left), p9 (above left), clockwise.
struct ThinTables {
    // Entry [step][code] is 1 when a set pixel with that neighbourhood is deleted in that
    // sub-step.
    uint8_t remove[2][256];
    ThinTables() noexcept
    {
        for (int code = 0; code < 256; ++code) {
            int p[10];
            for (int i = 0; i < 8; ++i)
                p[i + 2] = (code >> i) & 1;
            // Here a counts the 0-to-1 changes going round p2 to p9 and back to p2, and b counts
            // the set neighbours. For example, code 3 (p2 and p3 set) gives a = 1 and b = 2, and
            // both products are 0, so it is removed in both steps.
            int a = 0;
            for (int i = 2; i <= 9; ++i)
                a += p[i] == 0 && p[i == 9 ? 2 : i + 1] == 1;
            const int b = p[2] + p[3] + p[4] + p[5] + p[6] + p[7] + p[8] + p[9];
            for (int step = 0; step < 2; ++step) {
                const int m1 = step == 0 ? p[2] * p[4] * p[6] : p[2] * p[4] * p[8];
                const int m2 = step == 0 ? p[4] * p[6] * p[8] : p[2] * p[6] * p[8];
                remove[step][code] = a == 1 && b >= 2 && b <= 6 && m1 == 0 && m2 == 0;
            }
        }
    }
};

QxImage *thin(const QxImage *src, QxImage *dst) noexcept
{
    // Being a function-local static, the table is built on the first call, once even if several
    // threads call at the same time.
    static const ThinTables tables; // built once, read only afterwards
    Plane s;
    if (int32_t err = sourcePlane(src, QIT_BIN, 0, &s))
        return fail(err, static_cast<QxImage *>(nullptr));
    Target target;
    if (int32_t err = target.prepare(src, dst, QIT_BIN, s.width, s.height))
        return fail(err, static_cast<QxImage *>(nullptr));
    const Plane &img = target.plane();
    ones(s, img, false);
    // A picture under 3 pixels across or down has no interior pixel. It is returned as its 0/1
    // copy, and border pixels are never removed in any case.
    if (s.width < 3 || s.height < 3)
        return target.finish();
    // Each step decides on the picture as the previous step left it, then
    // removes all it marked at once.
    std::vector<uint8_t *> marked;
    bool changed = true;
    // Full two-step passes repeat until one removes nothing. Every removal clears a set pixel, so
    // the loop ends.
    while (changed) {
        changed = false;
        for (int step = 0; step < 2; ++step) {
            for (int32_t y = 1; y < s.height - 1; ++y) {
                const uint8_t *up = img.row(y - 1), *mid = img.row(y), *down = img.row(y + 1);
                for (int32_t x = 1; x < s.width - 1; ++x) {
                    if (!mid[x])
                        continue;
                    // Bit i holds the neighbour that ThinTables numbers i, from bit 0 (up[x], p2)
                    // to bit 7 (up[x - 1], p9). The pixels are 0 or 1, so each shift places a
                    // single bit.
                    const int code = up[x] | up[x + 1] << 1 | mid[x + 1] << 2 | down[x + 1] << 3 |
                                     down[x] << 4 | down[x - 1] << 5 | mid[x - 1] << 6 |
                                     up[x - 1] << 7;
                    if (tables.remove[step][code])
                        marked.push_back(img.row(y) + x);
                }
            }
            // Clearing only after the scan keeps every decision in this step based on the picture
            // as the previous step left it.
            for (uint8_t *p : marked)
                *p = 0;
            changed = changed || !marked.empty();
            marked.clear();
        }
    }
    return target.finish();
}

} // namespace

extern "C" {

QX_API QxImage *qmfFillHoles(const QxImage *src, QxImage *dst, int32_t connectivity) noexcept
{
    // Each export passes its body to guardedNoMemory, giving a null result as the value to return
    // on failure.
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return fillHoles(src, dst, connectivity); });
}

QX_API QxImage *qmfRemoveSmall(const QxImage *src, QxImage *dst, int64_t minArea,
                               int32_t connectivity) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return removeSmall(src, dst, minArea, connectivity); });
}

QX_API QxImage *qmfKeepLargest(const QxImage *src, QxImage *dst, int32_t count,
                               int32_t connectivity) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return keepLargest(src, dst, count, connectivity); });
}

QX_API QxImage *qmfThin(const QxImage *src, QxImage *dst) noexcept
{
    return guardedNoMemory(static_cast<QxImage *>(nullptr), [&] { return thin(src, dst); });
}

} // extern "C"

// qx_runlab.h - labelling by runs: the set pixels of each row are taken as runs
// (maximal stretches of non-zero bytes), each run is joined to the runs of
// the row above that touch it, and the joined runs form the components.
//
// It serves images whose pixels are all 0 or 1.  On those it gives exactly
// the components of the breadth-first fill in qx_seglab.h, in the same
// order: a component is numbered by its first pixel in raster order, which
// is where the fill's raster scan would seed it.  Any other value seeds a
// component of its own there without joining others, which runs cannot
// express, so such images are answered Unsuited and left to the fill (as
// are images with more runs than 32-bit labels can number).
//
// Cost: one pass over the pixels, 64 bytes at a time, plus work per run,
// not per pixel; no work copy of the image.  All inline, like qx_seglab.h:
// survo's label matrices and blob's raw lists are built on it.
#ifndef QX_INTERNAL_RUNLAB_H
#define QX_INTERNAL_RUNLAB_H

#include <qx/pixo.h>

#include "qx_bits.h"
#include "qx_pool.h"
#include "qx_rows.h"

#include <cstdint>

namespace qx::runlab {

// A run of set pixels [start, end) of one row.  After labelling, label is
// the 0-based number of its component.
struct Run {
    int32_t start;
    int32_t end;
    int32_t label;
};

// What the runs of one component add up to: pixel count and inclusive box.
struct RunComponent {
    int64_t area;
    int32_t left, top, right, bottom;
};

class RunLabelling {
public:
    enum Outcome { Labelled, Unsuited, NoMemory };

    // Labels the rows of a readable binary image, 4- or 8-connected.
    Outcome label(const QxImage *image, bool eight) noexcept;

    int32_t height() const noexcept { return height_; }
    const Run *runs() const noexcept { return runs_.get(); }
    // The runs of row y are runs()[rowBegin(y) .. rowBegin(y + 1)).
    int64_t rowBegin(int32_t y) const noexcept { return rowStart_[y]; }
    int32_t componentCount() const noexcept { return components_; }
    // Area and box of every component, in component order.
    const RunComponent *components() const noexcept { return stats_.get(); }

private:
    bool scanRow(const uint8_t *row, int32_t width, bool *zeroOne) noexcept;
    bool joinRow(int64_t above, int64_t from, int64_t to, bool eight) noexcept;
    bool resolve() noexcept;

    PoolVector<Run> runs_;
    PoolArray<int64_t> rowStart_;
    PoolVector<int32_t> parent_; // provisional label -> smaller label of the same component
    PoolArray<RunComponent> stats_;
    int32_t height_ = 0;
    int32_t components_ = 0;
};

namespace detail {

// Root of a provisional label, halving the path on the way.  Every label's
// parent is itself or a smaller label.
inline int32_t findRoot(int32_t *parent, int32_t label) noexcept
{
    while (parent[label] != label) {
        parent[label] = parent[parent[label]];
        label = parent[label];
    }
    return label;
}

// Joins root with the component of label; answers the smaller root, which
// the larger now points to.
inline int32_t unite(int32_t *parent, int32_t root, int32_t label) noexcept
{
    const int32_t other = findRoot(parent, label);
    if (other == root)
        return root;
    if (other < root) {
        parent[root] = other;
        return other;
    }
    parent[other] = root;
    return root;
}

} // namespace detail

// Appends the runs of one row; false when memory ran out.  Clears *zeroOne
// when a byte above 1 is seen.
inline bool RunLabelling::scanRow(const uint8_t *row, int32_t width, bool *zeroOne) noexcept
{
    // A row holds at most one run per two pixels, rounded up.
    if (!runs_.reserveMore(width / 2 + 1))
        return false;
    __m128i odd = _mm_setzero_si128();
    uint64_t carry = 0; // 1 while a run is open at the block boundary
    int32_t start = 0;
    auto emit = [&](int32_t base, uint64_t bits) {
        // Bit i of edges is set where a run starts or ends at base + i.
        uint64_t edges = bits ^ ((bits << 1) | carry);
        while (edges) {
            const int32_t x = base + __builtin_ctzll(edges);
            if (carry)
                runs_.pushUnchecked(Run{start, x, 0});
            else
                start = x;
            carry ^= 1;
            edges &= edges - 1;
        }
    };
    const int32_t whole = width & ~63;
    for (int32_t x = 0; x < whole; x += 64) {
        const uint64_t bits = setBits64(row + x, &odd);
        // Background, or the inside of a run, has no edges.
        if (bits != (carry ? ~uint64_t{0} : 0))
            emit(x, bits);
    }
    if (whole < width)
        emit(whole, setBitsTail(row + whole, width - whole, &odd));
    if (carry)
        runs_.pushUnchecked(Run{start, width, 0});
    const __m128i none = _mm_cmpeq_epi8(odd, _mm_setzero_si128());
    if (_mm_movemask_epi8(none) != 0xFFFF)
        *zeroOne = false;
    return true;
}

// Gives each run of runs_[from, to) a provisional label, joining it to the
// runs of the row above, runs_[above, from), that touch it: overlapping
// columns, or 8-connected, columns one apart.
inline bool RunLabelling::joinRow(int64_t above, int64_t from, int64_t to, bool eight) noexcept
{
    if (!parent_.reserveMore(to - from))
        return false;
    Run *runs = runs_.get();
    const int32_t reach = eight ? 1 : 0;
    int64_t first = above;
    for (int64_t i = from; i < to; ++i) {
        Run &run = runs[i];
        // Runs wholly to the left of this one are wholly to the left of the
        // rest of the row as well.
        while (first < from && runs[first].end + reach <= run.start)
            ++first;
        int32_t root = -1;
        int32_t *parent = parent_.get();
        for (int64_t k = first; k < from && runs[k].start < run.end + reach; ++k)
            root = root < 0 ? detail::findRoot(parent, runs[k].label)
                            : detail::unite(parent, root, runs[k].label);
        if (root < 0) {
            if (parent_.size() == INT32_MAX)
                return false;
            root = static_cast<int32_t>(parent_.size());
            parent_.pushUnchecked(root);
        }
        run.label = root;
    }
    return true;
}

// Numbers the components by their smallest provisional label, which is the
// label of their first run in raster order, relabels the runs and adds up
// each component's area and box.
inline bool RunLabelling::resolve() noexcept
{
    const int64_t labels = parent_.size();
    PoolArray<int32_t> number(labels);
    if (!number)
        return false;
    const int32_t *parent = parent_.get();
    int32_t count = 0;
    for (int64_t i = 0; i < labels; ++i)
        number[i] = parent[i] == i ? count++ : number[parent[i]];
    if (!stats_.allocate(count))
        return false;
    components_ = count;
    Run *runs = runs_.get();
    for (int32_t c = 0; c < count; ++c)
        stats_[c] = RunComponent{0, 0, 0, 0, 0};
    for (int32_t y = 0; y < height_; ++y)
        for (int64_t i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
            Run &run = runs[i];
            run.label = number[run.label];
            RunComponent &s = stats_[run.label];
            if (s.area == 0) {
                s.left = run.start;
                s.right = run.end - 1;
                s.top = y;
            }
            s.left = run.start < s.left ? run.start : s.left;
            s.right = run.end - 1 > s.right ? run.end - 1 : s.right;
            s.bottom = y;
            s.area += run.end - run.start;
        }
    return true;
}

inline RunLabelling::Outcome RunLabelling::label(const QxImage *image, bool eight) noexcept
{
    height_ = image->height;
    if (!rowStart_.allocate(static_cast<int64_t>(height_) + 1))
        return NoMemory;
    bool zeroOne = true;
    rowStart_[0] = 0;
    for (int32_t y = 0; y < height_; ++y) {
        const int64_t from = runs_.size();
        if (!scanRow(rowAt(image, y), image->width, &zeroOne))
            return NoMemory;
        if (!zeroOne)
            return Unsuited;
        rowStart_[y + 1] = runs_.size();
        if (!joinRow(y > 0 ? rowStart_[y - 1] : from, from, runs_.size(), eight))
            return parent_.size() == INT32_MAX ? Unsuited : NoMemory;
    }
    return resolve() ? Labelled : NoMemory;
}

} // namespace qx::runlab

#endif // QX_INTERNAL_RUNLAB_H

// runs.h - labelling by runs: the set pixels of each row are taken as runs
// (maximal stretches of non-zero bytes), each run is joined to the runs of
// the row above that touch it, and the joined runs form the components.
//
// It serves images whose pixels are all 0 or 1.  On those it gives exactly
// the components of the breadth-first fill in survo/seglab.h, in the same
// order: a component is numbered by its first pixel in raster order, which
// is where the fill's raster scan would seed it.  Any other value seeds a
// component of its own there without joining others, which runs cannot
// express, so such images are answered Unsuited and left to the fill (as
// are images with more runs than 32-bit labels can number).
//
// Cost: one pass over the pixels, 64 bytes at a time, plus work per run,
// not per pixel; no work copy of the image.
#ifndef QX_BLOB_RUNS_H
#define QX_BLOB_RUNS_H

#include <qx/pixo.h>

#include "qx_pool.h"

#include <cstdint>

namespace qx::blob {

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

} // namespace qx::blob

#endif // QX_BLOB_RUNS_H

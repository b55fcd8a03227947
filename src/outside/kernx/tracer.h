// tracer.h - the border follower behind iqxGetContourChain; never installed.
#ifndef QX_KERNX_TRACER_H
#define QX_KERNX_TRACER_H

#include "qx_pool.h"

#include <qx/qxtypes.h>

#include <cstdint>
#include <vector>

namespace kernx {

// What to trace and how to write it down (the meanings of flag, mode and
// param in kernx.h).
struct TraceOptions {
    bool allBorders = false; // flag 1: holes too
    bool eight = true;       // 8-connected objects
    bool compress = false;   // run end points only
    bool crack = false;      // pixel-edge corners instead of pixels
    bool counterclockwise = true;
    bool singlePixels = true;
    bool frameObjects = true;
};

// Decodes flag, mode and param; false when flag or mode is out of range.
bool decodeOptions(int32_t flag, int32_t mode, int32_t param, TraceOptions *out);

// Receives each finished chain.  points is valid only during the call.
// Returning false stops the trace (memory ran out downstream).
class ChainSink {
public:
    virtual bool chain(const __qx_point_ *points, int32_t count, bool hole) = 0;

protected:
    ~ChainSink() = default;
};

// Suzuki-Abe border following.
//
// The pixels are read where they are (any byte but 0 is set), or from a
// binarised copy when objects touching the frame must go first or the
// rows are spread far apart.  What the walks learn is kept apart from the
// pixels, two bits per pixel in the marks plane:
//   0 not on a traced border yet, 2 on a traced border,
//   3 on a traced border whose right neighbour is a clear pixel examined by
//     that walk (Suzuki and Abe's -NBD).
// A set pixel with a clear left neighbour and mark 0 starts an outer
// border; a set pixel with a clear right neighbour and a mark other than 3
// starts a hole border.  Only the run ends of each row can do either, so
// each row is first turned into its runs, 64 pixels at a time.  Marks only
// ever grow, and never change which pixels are set, so a row's runs stay
// valid while its borders are walked.
class Tracer {
public:
    Tracer(const QxImage *image, const TraceOptions &opt);

    // false when memory runs out (before or during the trace) or the sink
    // stopped it.
    bool run(ChainSink *sink);

private:
    bool prepare();
    bool copyPixels();
    void clearFrameObjects(uint8_t *cells, int64_t stride);
    int32_t findRuns(int32_t y);
    void prefetchRow(int32_t y) const;
    static constexpr int64_t kPrefetchBytes = 192 * 1024; // rows fetched ahead, at most 48
    bool startBorder(int64_t at, int32_t x, int32_t y, bool hole, ChainSink *sink);
    bool setAt(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(w_) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(h_) && pix_[y * pitch_ + x] != 0;
    }
    int markAt(int64_t at) const { return (marks_[at >> 2] >> ((at & 3) * 2)) & 3; }
    template <bool Eight, bool Crack> void walk(int64_t start, int32_t x, int32_t y, int dir0);
    __qx_point_ *roomFor(size_t n);
    static __qx_point_ *emitCorners(__qx_point_ *out, int32_t x, int32_t y, int from, int to);
    void finishChain();

    const QxImage *image_;
    TraceOptions opt_;
    int32_t w_ = 0, h_ = 0;
    const uint8_t *pix_ = nullptr; // pixel (x, y) at pix_[y * pitch_ + x]
    int64_t pitch_ = 0;
    qx::PoolArray<uint8_t> copy_;  // the binarised copy, when one is made
    qx::PoolArray<uint8_t> marks_; // two bits per pixel, indexed like pix_
    qx::PoolArray<int32_t> runs_;  // where one row's pixels change
    int64_t offset_[16] = {};
    bool record_ = true;              // whether the border being walked is wanted
    std::vector<__qx_point_> points_; // the chain being walked: its first count_
    size_t count_ = 0;
};

} // namespace kernx

#endif // QX_KERNX_TRACER_H

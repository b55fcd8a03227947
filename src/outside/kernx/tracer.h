// tracer.h - the border follower behind iqxGetContourChain; never installed.
#ifndef QX_KERNX_TRACER_H
#define QX_KERNX_TRACER_H

#include <qx/qxtypes.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kernx {

// What to trace and how to write it down (the meanings of flag, mode and
// param in kernx.h).
struct TraceOptions {
    bool allBorders = false;   // flag 1: holes too
    bool eight = true;         // 8-connected objects
    bool compress = false;     // run end points only
    bool crack = false;        // pixel-edge corners instead of pixels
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

// Suzuki-Abe border following over a framed copy of a binary image.
//
// The copy holds one byte per pixel with a clear frame one pixel wide all
// round, so the walk never needs a bounds test.  Byte values:
//   0 clear, 1 set and not on a traced border yet,
//   2 on a traced border, 3 on a traced border whose right neighbour is a
//   clear pixel examined by that walk (Suzuki and Abe's -NBD).
// A set pixel with a clear left neighbour and value 1 starts an outer
// border; a set pixel with a clear right neighbour and a value other than 3
// starts a hole border.  Only the run ends of each row can do either, so the
// scan jumps from run end to run end sixteen bytes at a time.
class Tracer {
public:
    Tracer(const QxImage *image, const TraceOptions &opt);

    // false when memory runs out (before or during the trace) or the sink
    // stopped it.
    bool run(ChainSink *sink);

private:
    bool prepare();
    void fillRows(int64_t to);
    void growTo(int64_t row);
    void binariseRow(int32_t y);
    // Makes cell row `row` (and those above it) ready to read.
    void ensureRow(int64_t row)
    {
        if (row >= ready_)
            growTo(row);
    }
    void clearFrameObjects();
    bool startBorder(int64_t at, int32_t x, int32_t y, bool hole, ChainSink *sink);
    template <bool Eight, bool Crack> void walk(int64_t start, int32_t x, int32_t y, int dir0);
    static void emitCorners(std::vector<__qx_point_> *points, int32_t x, int32_t y, int from, int to);
    void finishChain();

    const QxImage *image_;
    TraceOptions opt_;
    int32_t w_ = 0, h_ = 0;
    int64_t stride_ = 0;
    std::unique_ptr<uint8_t[]> cells_;
    int64_t ready_ = 0; // cell rows below this one are not binarised yet
    static constexpr int64_t kBand = 32;
    int64_t offset_[16] = {};
    bool record_ = true; // whether the border being walked is wanted
    std::vector<__qx_point_> points_;
};

} // namespace kernx

#endif // QX_KERNX_TRACER_H

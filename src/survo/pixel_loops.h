// pixel_loops.h - the byte loops under the statistics of survo: sums, counts,
// column accumulation and histograms of runs of bytes.
//
// The loops walk fixed-size blocks with narrow accumulators (8- or 16-bit
// lanes that cannot overflow within a block group) so that the compiler turns
// them into vector code at the release optimisation level, without
// target-specific flags; a scalar tail handles what is left.
#ifndef QX_SURVO_PIXEL_LOOPS_H
#define QX_SURVO_PIXEL_LOOPS_H

#include <cstdint>

namespace qx::survo {

// Sum of p[0 .. n - 1].
uint64_t sumBytes(const uint8_t *p, int64_t n) noexcept;
// Sum of p[i] where m[i] is non-zero.
uint64_t sumBytesMasked(const uint8_t *p, const uint8_t *m, int64_t n) noexcept;
// Number of non-zero p[i].
uint64_t countNonZero(const uint8_t *p, int64_t n) noexcept;
// Number of i where both p[i] and m[i] are non-zero.
uint64_t countNonZeroMasked(const uint8_t *p, const uint8_t *m, int64_t n) noexcept;

// acc[i] += p[i] (16-bit lanes: at most 257 rows between two flushes).
void addBytes(uint16_t *acc, const uint8_t *p, int64_t n) noexcept;
// acc[i] += p[i] where m[i] is non-zero.
void addBytesMasked(uint16_t *acc, const uint8_t *p, const uint8_t *m, int64_t n) noexcept;
// addBytes and sumBytes in one walk; answers the sum.
uint64_t addAndSumBytes(uint16_t *acc, const uint8_t *p, int64_t n) noexcept;
// addBytesMasked and sumBytesMasked in one walk; answers the sum.
uint64_t addAndSumBytesMasked(uint16_t *acc, const uint8_t *p, const uint8_t *m,
                              int64_t n) noexcept;

// Partial histograms of one-byte values: kTables tables of 256 counters that
// the runs are spread over, so nearby equal values do not wait on each
// other's increments.  Counters are 32-bit: the owner folds them into wider
// totals before 2^32 - 1 values have been added.
struct ByteHistogram {
    static constexpr int kTables = 16;
    uint32_t table[kTables][256];

    void clear() noexcept;
    void add(const uint8_t *p, int64_t n) noexcept;
    void addMasked(const uint8_t *p, const uint8_t *m, int64_t n) noexcept;
    // total[v] += sum of the tables at v, then clear.
    void foldInto(uint64_t *total) noexcept;
};

// Histogram of one-byte values counted two at a time: one 8-bit counter per
// ordered pair of neighbours (p[i], p[i + 1]), i even, so a run of n bytes
// costs n / 2 scattered increments in place of n.  On cores that retire one
// scattered store a cycle that store, not the arithmetic, bounds a byte
// histogram.  A counter that wraps hands its 256 to the 32-bit counts of both
// of its values at once, so the pair counters never need clearing mid-run.
// 66 KB: owners take it from the pool, and it pays only on large runs (the
// fold reads every pair counter once).  Like ByteHistogram, the owner folds
// before 2^32 - 1 values have been added.
struct PairHistogram {
    uint8_t pairs[256 * 256]; // pairs[second * 256 + first]
    uint32_t single[256];

    void clear() noexcept;
    void add(const uint8_t *p, int64_t n) noexcept;
    // total[v] += the count of v, then clear.
    void foldInto(uint64_t *total) noexcept;
};

} // namespace qx::survo

#endif // QX_SURVO_PIXEL_LOOPS_H

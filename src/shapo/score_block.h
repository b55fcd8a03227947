// score_block.h - the body of the row scoring kernel, included by each
// kernel file and compiled there for that file's instruction set (the
// function has internal linkage, so no two forms are mixed).
#ifndef QX_SHAPO_SCORE_BLOCK_H
#define QX_SHAPO_SCORE_BLOCK_H

#include "shapo_internal.h"

#include <cmath>

namespace qx::shapo {
namespace {

// Sums, for each of the kBlock positions, the dot products of the rotated model directions with
// the scene's unit directions, taking points in rounds of 8 and testing the running sums against
// stop between rounds; Polarity as a template argument settles the absolute-value choices at
// compile time.
template <int32_t Polarity>
inline void scoreBlockOf(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                         const float *stop, float *out) noexcept
{
    float acc[kBlock] = {};
    const int32_t n = pose.count;
    int32_t k = 0;
    while (k < n) {
        // Each round ends at most 8 points on: with n = 20, rounds end at k = 8, 16 and 20.
        const int32_t end = n - k > 8 ? k + 8 : n;
        for (; k < end; ++k) {
            const float *px = nx + base + pose.offset[k];
            const float *py = ny + base + pose.offset[k];
            const float a = pose.ux[k], b = pose.uy[k];
            for (int32_t j = 0; j < kBlock; ++j) {
                const float d = a * px[j] + b * py[j];
                acc[j] += Polarity == QX_SHAPE_POLARITY_IGNORE_LOCAL ? std::fabs(d) : d;
            }
        }
        // No test after the last round, so with n = 20 only stop[8] and stop[16] are read.
        if (k < n) {
            float best = -1e30f;
            for (int32_t j = 0; j < kBlock; ++j) {
                const float v =
                    Polarity == QX_SHAPE_POLARITY_IGNORE_GLOBAL ? std::fabs(acc[j]) : acc[j];
                best = v > best ? v : best;
            }
            // The block is given up only when even its best position is below the bound, and then
            // all kBlock outputs are.
            if (best < stop[k]) {
                for (int32_t j = 0; j < kBlock; ++j)
                    out[j] = -1e30f;
                return;
            }
        }
    }
    for (int32_t j = 0; j < kBlock; ++j)
        out[j] = Polarity == QX_SHAPE_POLARITY_IGNORE_GLOBAL ? std::fabs(acc[j]) : acc[j];
}

// Any polarity other than the two ignore rules is scored as QX_SHAPE_POLARITY_SAME.
inline void scoreBlockAny(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                          const float *stop, int32_t polarity, float *out) noexcept
{
    switch (polarity) {
    case QX_SHAPE_POLARITY_IGNORE_GLOBAL:
        scoreBlockOf<QX_SHAPE_POLARITY_IGNORE_GLOBAL>(nx, ny, base, pose, stop, out);
        break;
    case QX_SHAPE_POLARITY_IGNORE_LOCAL:
        scoreBlockOf<QX_SHAPE_POLARITY_IGNORE_LOCAL>(nx, ny, base, pose, stop, out);
        break;
    default: scoreBlockOf<QX_SHAPE_POLARITY_SAME>(nx, ny, base, pose, stop, out); break;
    }
}

} // namespace
} // namespace qx::shapo

#endif // QX_SHAPO_SCORE_BLOCK_H

// score_avx2.cpp - the row scoring kernel compiled for AVX2 with fused
// multiply-add (picked at run time by rowKernel).
#include "score_block.h"

namespace qx::shapo {

void scoreBlockAvx2(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                    const float *stop, int32_t polarity, float *out)
{
    scoreBlockAny(nx, ny, base, pose, stop, polarity, out);
}

} // namespace qx::shapo

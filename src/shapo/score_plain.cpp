// score_plain.cpp - the row scoring kernel for the x86-64 baseline, and the
// choice of the widest form the processor runs.
#include "score_block.h"

#include "qx_cpu.h"

namespace qx::shapo {

void scoreBlockPlain(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                     const float *stop, int32_t polarity, float *out)
{
    scoreBlockAny(nx, ny, base, pose, stop, polarity, out);
}

RowKernel rowKernel()
{
    return cpuHasAvx2Fma() ? scoreBlockAvx2 : scoreBlockPlain;
}

} // namespace qx::shapo

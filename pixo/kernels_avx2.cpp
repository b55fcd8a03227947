// kernels_avx2.cpp - AVX2 forms of the hottest row kernels.
#include "kernels_avx2.h"

namespace qx::avx2 {

int64_t rgbToGrayWeighted(const uint8_t *, uint8_t *, int64_t) noexcept
{
    return 0;
}

int64_t extractChannel(const uint8_t *, int32_t, int32_t, uint8_t *, int64_t) noexcept
{
    return 0;
}

int64_t rgbToHsv(const uint8_t *, float *, int64_t) noexcept
{
    return 0;
}

int64_t rgbToYCbCr(const uint8_t *, float *, int64_t) noexcept
{
    return 0;
}

void finishStreaming() noexcept {}

} // namespace qx::avx2

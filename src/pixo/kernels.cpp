// kernels.cpp - the per-row pixel loops of the conversions and channel
// splits.  Every loop is branch-free over contiguous bytes so the compiler
// vectorises it; the hottest ones also have AVX2 and AVX-512 forms
// (kernels_wide.cpp) that are chosen at run time on processors that have
// them, so the library itself runs on any x86-64.
#include "convert_internal.h"
#include "kernels_wide.h"
#include "qx_cpu.h"

#include <algorithm>
#include <cstdint>

namespace {

// x / 255 in 32-bit floats, exactly as the division rounds, for every byte.
struct UnitTable {
    float v[256];
    UnitTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<float>(i) / 255.0f;
    }
};
// Built during static initialisation, before any row is converted.
const UnitTable kUnit;

} // namespace

namespace qx {

// Takes a vector-processed prefix when AVX2 is there, then the scalar loop does what it left. The
// first byte of each pixel is blue. The weights sum to 65536, so white gives 255 * 65536 >> 16 =
// 255, and no result exceeds a byte.
void rgbToGrayWeighted(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    if (cpuHasAvx2()) {
        int64_t done = wide::rgbToGrayWeighted(src, dst, n);
        src += done * 3;
        dst += done;
        n -= done;
    }
    for (int64_t i = 0; i < n; ++i) {
        uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        dst[i] = static_cast<uint8_t>((r * 19595u + g * 38469u + b * 7472u) >> 16);
    }
}

void rgbToGrayMax(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = std::max(std::max(src[3 * i], src[3 * i + 1]), src[3 * i + 2]);
}

void rgbToGrayMin(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = std::min(std::min(src[3 * i], src[3 * i + 1]), src[3 * i + 2]);
}

// The sum is at most 765 and the division truncates: (1, 1, 2) gives 4 / 3 = 1.
void rgbToGrayMean(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        uint32_t sum = uint32_t{src[3 * i]} + src[3 * i + 1] + src[3 * i + 2];
        dst[i] = static_cast<uint8_t>(sum / 3);
    }
}

// The AND of three bytes is 255 only when each is 255, so only white gives 1.
void rgbToBinary(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = (src[3 * i] & src[3 * i + 1] & src[3 * i + 2]) == 255;
}

// Only exactly 1 becomes white; every other value, 255 included, becomes black.
void binaryToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        uint8_t v = src[i] == 1 ? 255 : 0;
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
    }
}

void grayToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
}

void rgbaToRgb(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        dst[3 * i] = src[4 * i];
        dst[3 * i + 1] = src[4 * i + 1];
        dst[3 * i + 2] = src[4 * i + 2];
    }
}

void rgbToRgba(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t alpha) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        dst[4 * i] = src[3 * i];
        dst[4 * i + 1] = src[3 * i + 1];
        dst[4 * i + 2] = src[3 * i + 2];
        dst[4 * i + 3] = alpha;
    }
}

void mapEqual(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t match, uint8_t hit) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = src[i] == match ? hit : 0;
}

void mapNonZero(const uint8_t *src, uint8_t *dst, int64_t n, uint8_t hit) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = src[i] != 0 ? hit : 0;
}

// The vector form handles strides 3 and 4 and returns 0 for any other stride. src is advanced by
// whole pixels before index is added, so the channel offset is applied once.
void extractChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                    int64_t n) noexcept
{
    if (cpuHasAvx2()) {
        int64_t done = wide::extractChannel(src, stride, index, dst, n);
        src += done * stride;
        dst += done;
        n -= done;
    }
    src += index;
    if (stride == 3) {
        for (int64_t i = 0; i < n; ++i)
            dst[i] = src[3 * i];
    } else {
        for (int64_t i = 0; i < n; ++i)
            dst[i] = src[static_cast<int64_t>(stride) * i];
    }
}

// Writes only the chosen channel of each destination pixel; the other bytes keep their values.
void insertChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                   int64_t n) noexcept
{
    dst += index;
    if (stride == 3) {
        for (int64_t i = 0; i < n; ++i)
            dst[3 * i] = src[i];
    } else {
        for (int64_t i = 0; i < n; ++i)
            dst[static_cast<int64_t>(stride) * i] = src[i];
    }
}

// The output is blue first. With binaryAlpha, any nonzero alpha becomes 255 and zero stays 0.
void mergeRgba(const uint8_t *r, const uint8_t *g, const uint8_t *b, const uint8_t *a,
               bool binaryAlpha, uint8_t *dst, int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        dst[4 * i] = b[i];
        dst[4 * i + 1] = g[i];
        dst[4 * i + 2] = r[i];
        dst[4 * i + 3] = binaryAlpha ? static_cast<uint8_t>(a[i] != 0 ? 255 : 0) : a[i];
    }
}

void mergeRgbAlpha(const uint8_t *rgb, const uint8_t *a, bool binaryAlpha, uint8_t *dst,
                   int64_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i) {
        dst[4 * i] = rgb[3 * i];
        dst[4 * i + 1] = rgb[3 * i + 1];
        dst[4 * i + 2] = rgb[3 * i + 2];
        dst[4 * i + 3] = binaryAlpha ? static_cast<uint8_t>(a[i] != 0 ? 255 : 0) : a[i];
    }
}

namespace {

// Hue is in degrees from 0 up to 360, with saturation and value from 0 to 1. Ties between channels
// take red, then green, so the test order matters. A gray pixel (d = 0) gets hue 0, and black also
// gets saturation 0. For pure green, mx = g = 1 and d = 1, so h = 120 + 60 * (0 - 0) / 1 = 120.
void hsvPlain(const uint8_t *src, float *dst, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        float b = kUnit.v[src[3 * i]], g = kUnit.v[src[3 * i + 1]], r = kUnit.v[src[3 * i + 2]];
        float mx = std::max(std::max(r, g), b), mn = std::min(std::min(r, g), b);
        float d = mx - mn;
        float s = mx > 0.0f ? d / mx : 0.0f;
        float h = 0.0f;
        if (d > 0.0f) {
            if (mx == r)
                h = 60.0f * (g - b) / d;
            else if (mx == g)
                h = 120.0f + 60.0f * (b - r) / d;
            else
                h = 240.0f + 60.0f * (r - g) / d;
            // Only the red branch can go negative: r = 1, g = 0, b = 0.5 gives -30, stored as 330.
            if (h < 0.0f)
                h += 360.0f;
        }
        dst[3 * i] = h;
        dst[3 * i + 1] = s;
        dst[3 * i + 2] = mx;
    }
}

// Works on raw byte values, so Y runs from 0 to 255 and Cb and Cr centre on 128.
void yccPlain(const uint8_t *src, float *dst, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        float b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        dst[3 * i] = 0.299f * r + 0.587f * g + 0.114f * b;
        dst[3 * i + 1] = -0.1687f * r - 0.3313f * g + 0.5f * b + 128.0f;
        dst[3 * i + 2] = 0.5f * r - 0.4187f * g - 0.0813f * b + 128.0f;
    }
}

using FloatRow = void (*)(const uint8_t *, float *, int64_t);
using FloatRowWide = int64_t (*)(const uint8_t *, float *, int64_t, bool) noexcept;

// Runs one vector form over a float-output row from its current position:
// when streaming, the plain loop first reaches the alignment that
// non-temporal stores need.  Advances src, dst and n past what was done.
void runWide(const uint8_t *&src, float *&dst, int64_t &n, bool stream, uintptr_t align,
             FloatRow plain, FloatRowWide wide)
{
    // Each pixel moves dst by 12 bytes. From a float-aligned dst, the needed 32- or 64-byte
    // boundary is reached within 8 or 16 pixels, which the plain loop converts first. Without
    // streaming, head stays 0. align must be a power of two for the mask to work.
    int64_t head = 0;
    if (stream)
        while (head < n && (reinterpret_cast<uintptr_t>(dst + 3 * head) & (align - 1)) != 0)
            ++head;
    plain(src, dst, head);
    // The vector form may stop short to keep spare pixels for its over-reading loads; what it
    // leaves stays in n.
    int64_t done = head + wide(src + 3 * head, dst + 3 * head, n - head, stream);
    src += 3 * done;
    dst += 3 * done;
    n -= done;
}

// The widest vector form the processor has, then narrower ones for what
// is left, then the plain loop.
void floatRow(const uint8_t *src, float *dst, int64_t n, bool stream, FloatRow plain,
              FloatRowWide wide512, FloatRowWide wide256)
{
    // The AVX2 pass finishes what the AVX-512 one left. That pass advances by multiples of 16
    // pixels, moving dst by multiples of 192 bytes, a multiple of 64, so the alignment already
    // reached still holds.
    if (wide512 && cpuHasAvx512bw())
        runWide(src, dst, n, stream, 64, plain, wide512);
    if (cpuHasAvx2())
        runWide(src, dst, n, stream, 32, plain, wide256);
    plain(src, dst, n);
}

} // namespace

// It requires FMA together with AVX2, which floatRow's cpuHasAvx2 test does not check, so it runs
// its own passes in the same widest-first order.
void rgbToHsv(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    // The vector forms turn bytes into x / 255 with a fused multiply-add.
    if (cpuHasAvx512bw())
        runWide(src, dst, n, stream, 64, hsvPlain, wide::rgbToHsv512);
    if (cpuHasAvx2Fma())
        runWide(src, dst, n, stream, 32, hsvPlain, wide::rgbToHsv);
    hsvPlain(src, dst, n);
}

void rgbToYCbCr(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    floatRow(src, dst, n, stream, yccPlain, wide::rgbToYCbCr512, wide::rgbToYCbCr);
}

// Issues a store fence after streamed rows, so the non-temporal stores are ordered before later
// stores; the fence is issued only when AVX2 is present.
void finishStreaming() noexcept
{
    if (cpuHasAvx2())
        wide::finishStreaming();
}

} // namespace qx

// kernels_vnni.cpp - the product of a template with a scene placement by
// the AVX-512 dot-product instruction (VNNI), for searches that take the
// sums of the scene alone from box-sum tables.  This file alone is compiled
// for VNNI and holds nothing else.
//
// vpdpbusd multiplies unsigned bytes by signed ones, four at a time into a
// 32-bit lane: the template is prepared as t - 128 (a signed byte), so the
// kernel returns sum s (t - 128) and the caller adds 128 sum s.  A lane
// gains at most 4 * 255 * 128 per block, so 8192 blocks stay below 2^31.
#include "kernels.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace qx::fynd {

namespace {

// The sum of the 32-bit lanes of four accumulators.  Two of them added
// lane by lane stay below 2^31 (2 * 8192 * 130560).
inline int64_t laneTotal(__m512i a0, __m512i a1, __m512i a2, __m512i a3)
{
    const __m512i p = _mm512_add_epi32(a0, a1), q = _mm512_add_epi32(a2, a3);
    const __m512i wide =
        _mm512_add_epi64(_mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(p)),
                                          _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(p, 1))),
                         _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(q)),
                                          _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(q, 1))));
    return _mm512_reduce_add_epi64(wide);
}

} // namespace

// Four rows at a time into four accumulators, so the dot products do not
// wait on each other's latency.
int64_t productVnni(const int8_t *tpl, int64_t stride, int32_t width, int32_t height,
                    const uint8_t *scene, int64_t pitch) noexcept
{
    const int64_t full = width / 64;
    const int32_t rem = width % 64;
    const __mmask64 tail = rem ? ~0ull >> (64 - rem) : 0;
    const int64_t blocks = full + (rem ? 1 : 0);
    int64_t total = 0;
    __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0;
    int64_t pending = 0; // blocks added to each accumulator
    int32_t y = 0;
    for (; y < height; y += 4) {
        if (pending + blocks > kFlushBlocks) {
            total += laneTotal(a0, a1, a2, a3);
            a0 = a1 = a2 = a3 = _mm512_setzero_si512();
            pending = 0;
        }
        const int32_t rows = height - y < 4 ? height - y : 4;
        // A last group of fewer than four rows points the missing ones at
        // its first row with every scene byte masked off: they read
        // nothing and add nothing.
        const int8_t *t0 = tpl + y * stride;
        const uint8_t *s0 = scene + y * pitch;
        const int64_t d1 = rows > 1 ? 1 : 0, d2 = rows > 2 ? 2 : 0, d3 = rows > 3 ? 3 : 0;
        const __mmask64 k1 = rows > 1 ? ~0ull : 0, k2 = rows > 2 ? ~0ull : 0,
                        k3 = rows > 3 ? ~0ull : 0;
        const int8_t *t1 = t0 + d1 * stride, *t2 = t0 + d2 * stride, *t3 = t0 + d3 * stride;
        const uint8_t *s1 = s0 + d1 * pitch, *s2 = s0 + d2 * pitch, *s3 = s0 + d3 * pitch;
        int64_t o = 0;
        for (int64_t b = 0; b < full; ++b, o += 64) {
            a0 = _mm512_dpbusd_epi32(a0, _mm512_loadu_si512(s0 + o), _mm512_loadu_si512(t0 + o));
            a1 = _mm512_dpbusd_epi32(a1, _mm512_maskz_loadu_epi8(k1, s1 + o),
                                     _mm512_loadu_si512(t1 + o));
            a2 = _mm512_dpbusd_epi32(a2, _mm512_maskz_loadu_epi8(k2, s2 + o),
                                     _mm512_loadu_si512(t2 + o));
            a3 = _mm512_dpbusd_epi32(a3, _mm512_maskz_loadu_epi8(k3, s3 + o),
                                     _mm512_loadu_si512(t3 + o));
        }
        if (rem) { // template bytes past the width are 0 and add nothing
            a0 = _mm512_dpbusd_epi32(a0, _mm512_maskz_loadu_epi8(tail, s0 + o),
                                     _mm512_loadu_si512(t0 + o));
            a1 = _mm512_dpbusd_epi32(a1, _mm512_maskz_loadu_epi8(tail & k1, s1 + o),
                                     _mm512_loadu_si512(t1 + o));
            a2 = _mm512_dpbusd_epi32(a2, _mm512_maskz_loadu_epi8(tail & k2, s2 + o),
                                     _mm512_loadu_si512(t2 + o));
            a3 = _mm512_dpbusd_epi32(a3, _mm512_maskz_loadu_epi8(tail & k3, s3 + o),
                                     _mm512_loadu_si512(t3 + o));
        }
        pending += blocks;
    }
    return total + laneTotal(a0, a1, a2, a3);
}

// Four placements of one row, at scene + off[k]: each template block is
// loaded once for all four.
void productRow4(const int8_t *tpl, int64_t stride, int32_t width, int32_t height,
                 const uint8_t *scene, int64_t pitch, const int64_t *off, int64_t *out) noexcept
{
    const int64_t full = width / 64;
    const int32_t rem = width % 64;
    const __mmask64 tail = rem ? ~0ull >> (64 - rem) : 0;
    const int64_t blocks = full + (rem ? 1 : 0);
    const __m512i zero = _mm512_setzero_si512();
    __m512i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    int64_t t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    int64_t pending = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (pending + blocks > kFlushBlocks) {
            t0 += laneTotal(a0, zero, zero, zero);
            t1 += laneTotal(a1, zero, zero, zero);
            t2 += laneTotal(a2, zero, zero, zero);
            t3 += laneTotal(a3, zero, zero, zero);
            a0 = a1 = a2 = a3 = zero;
            pending = 0;
        }
        const int8_t *t = tpl + y * stride;
        const uint8_t *s = scene + y * pitch;
        const uint8_t *s0 = s + off[0], *s1 = s + off[1], *s2 = s + off[2], *s3 = s + off[3];
        int64_t o = 0;
        for (int64_t b = 0; b < full; ++b, o += 64) {
            const __m512i tv = _mm512_loadu_si512(t + o);
            a0 = _mm512_dpbusd_epi32(a0, _mm512_loadu_si512(s0 + o), tv);
            a1 = _mm512_dpbusd_epi32(a1, _mm512_loadu_si512(s1 + o), tv);
            a2 = _mm512_dpbusd_epi32(a2, _mm512_loadu_si512(s2 + o), tv);
            a3 = _mm512_dpbusd_epi32(a3, _mm512_loadu_si512(s3 + o), tv);
        }
        if (rem) { // template bytes past the width are 0 and add nothing
            const __m512i tv = _mm512_loadu_si512(t + o);
            a0 = _mm512_dpbusd_epi32(a0, _mm512_maskz_loadu_epi8(tail, s0 + o), tv);
            a1 = _mm512_dpbusd_epi32(a1, _mm512_maskz_loadu_epi8(tail, s1 + o), tv);
            a2 = _mm512_dpbusd_epi32(a2, _mm512_maskz_loadu_epi8(tail, s2 + o), tv);
            a3 = _mm512_dpbusd_epi32(a3, _mm512_maskz_loadu_epi8(tail, s3 + o), tv);
        }
        pending += blocks;
    }
    out[0] = t0 + laneTotal(a0, zero, zero, zero);
    out[1] = t1 + laneTotal(a1, zero, zero, zero);
    out[2] = t2 + laneTotal(a2, zero, zero, zero);
    out[3] = t3 + laneTotal(a3, zero, zero, zero);
}

} // namespace qx::fynd

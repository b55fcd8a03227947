// kernels_wide.cpp - AVX2 and AVX-512 forms of the hottest row kernels.
//
// Only the functions in this file are compiled for AVX2 or AVX-512 (by
// target attributes, not a file-wide flag), so nothing here can leak wide
// code into the library's baseline paths.  Floats are never fused
// (-ffp-contract=off for the library): every float result is bit-identical
// to the plain loops in kernels.cpp, which keep the formulas' order of
// operations.  The one written-out fused multiply-add (x / 255 of a byte)
// gives exactly the division's float, as the tests check for every byte.
#include "kernels_wide.h"

// GCC 12 warns, at -O3, that the placeholder operands inside its own
// AVX-512 intrinsics are uninitialised (a known false alarm of that
// compiler): silence it for those headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#define QX_AVX2 __attribute__((target("avx2")))

namespace {

// Bytes of 16 consecutive-pixel positions as a lane-wise shuffle control.
QX_AVX2 inline __m256i control(const int8_t (&c)[16])
{
    __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
    return _mm256_broadcastsi128_si256(lane);
}

// Eight blue-first pixels (24 bytes at src, reading 4 bytes beyond them)
// spread as four pixels per 128-bit lane, in the lanes' first 12 bytes.
QX_AVX2 inline __m256i loadPixels8(const uint8_t *src)
{
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Byte c of each of the eight pixels of loadPixels8 as eight floats.
QX_AVX2 inline __m256 channelFloats(__m256i px, __m256i ctrl)
{
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(px, ctrl));
}

// Writes three planes of eight floats as 24 interleaved floats.  Every
// output position modulo 3 takes one plane, so one permutation per plane
// and two blends per output vector suffice.
QX_AVX2 inline void storeInterleaved(float *dst, __m256 a, __m256 b, __m256 c, bool stream)
{
    const __m256 pa = _mm256_permutevar8x32_ps(a, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    const __m256 pb = _mm256_permutevar8x32_ps(b, _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
    const __m256 pc = _mm256_permutevar8x32_ps(c, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
    const __m256 o0 = _mm256_blend_ps(_mm256_blend_ps(pa, pb, 0x92), pc, 0x24);
    const __m256 o1 = _mm256_blend_ps(_mm256_blend_ps(pc, pa, 0x92), pb, 0x24);
    const __m256 o2 = _mm256_blend_ps(_mm256_blend_ps(pb, pc, 0x92), pa, 0x24);
    if (stream) {
        _mm256_stream_ps(dst, o0);
        _mm256_stream_ps(dst + 8, o1);
        _mm256_stream_ps(dst + 16, o2);
    } else {
        _mm256_storeu_ps(dst, o0);
        _mm256_storeu_ps(dst + 8, o1);
        _mm256_storeu_ps(dst + 16, o2);
    }
}

constexpr int8_t kZ = -1; // shuffle control: write a zero byte

// Byte k of each of the four pixels of a lane, as 32-bit lanes.
constexpr int8_t kB32[16] = {0, kZ, kZ, kZ, 3, kZ, kZ, kZ, 6, kZ, kZ, kZ, 9, kZ, kZ, kZ};
constexpr int8_t kG32[16] = {1, kZ, kZ, kZ, 4, kZ, kZ, kZ, 7, kZ, kZ, kZ, 10, kZ, kZ, kZ};
constexpr int8_t kR32[16] = {2, kZ, kZ, kZ, 5, kZ, kZ, kZ, 8, kZ, kZ, kZ, 11, kZ, kZ, kZ};

// (B, R) and (G, G) as 16-bit pairs of each pixel, for multiply-add.
constexpr int8_t kBR16[16] = {0, kZ, 2, kZ, 3, kZ, 5, kZ, 6, kZ, 8, kZ, 9, kZ, 11, kZ};
constexpr int8_t kGG16[16] = {1, kZ, 1, kZ, 4, kZ, 4, kZ, 7, kZ, 7, kZ, 10, kZ, 10, kZ};

// Gray of the eight pixels at src as 32-bit lanes: B * 7472 + R * 19595
// and G * (19235 + 19234) = G * 38469 by two 16-bit multiply-adds, exact in
// 32 bits, then >> 16.
QX_AVX2 inline __m256i gray8(const uint8_t *src, __m256i br, __m256i gg, __m256i cBR, __m256i cGG)
{
    __m256i px = loadPixels8(src);
    __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(px, br), cBR),
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(px, gg), cGG));
    return _mm256_srli_epi32(sum, 16);
}

// 32 lanes of 32-bit values 0..255 (four vectors) packed to 32 bytes in order.
QX_AVX2 inline __m256i packBytes(__m256i a, __m256i b, __m256i c, __m256i d)
{
    __m256i ab = _mm256_packus_epi32(a, b); // lane-interleaved words
    __m256i cd = _mm256_packus_epi32(c, d);
    __m256i bytes = _mm256_packus_epi16(ab, cd);
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// One byte (selected by shift) of each of eight 4-byte pixels, as 32-bit lanes.
QX_AVX2 inline __m256i byteOf4(const uint8_t *s, __m128i shift, __m256i low)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
    return _mm256_and_si256(_mm256_srl_epi32(v, shift), low);
}

} // namespace

namespace qx::wide {

QX_AVX2 int64_t rgbToGrayWeighted(const uint8_t *src, uint8_t *dst, int64_t n) noexcept
{
    const __m256i br = control(kBR16), gg = control(kGG16);
    const __m256i cBR = _mm256_set1_epi32(7472 | (19595 << 16));
    const __m256i cGG = _mm256_set1_epi32(19235 | (19234 << 16));
    int64_t i = 0;
    // The last load of a block reads 4 bytes past it: keep 2 pixels spare.
    for (; i + 34 <= n; i += 32) {
        const uint8_t *s = src + 3 * i;
        __m256i a = gray8(s, br, gg, cBR, cGG);
        __m256i b = gray8(s + 24, br, gg, cBR, cGG);
        __m256i c = gray8(s + 48, br, gg, cBR, cGG);
        __m256i d = gray8(s + 72, br, gg, cBR, cGG);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), packBytes(a, b, c, d));
    }
    return i;
}

QX_AVX2 int64_t extractChannel(const uint8_t *src, int32_t stride, int32_t index, uint8_t *dst,
                               int64_t n) noexcept
{
    int64_t i = 0;
    if (stride == 4) {
        const __m256i low = _mm256_set1_epi32(0xff);
        const __m128i shift = _mm_cvtsi32_si128(8 * index);
        for (; i + 32 <= n; i += 32) {
            const uint8_t *s = src + 4 * i;
            __m256i bytes = packBytes(byteOf4(s, shift, low), byteOf4(s + 32, shift, low),
                                      byteOf4(s + 64, shift, low), byteOf4(s + 96, shift, low));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), bytes);
        }
        return i;
    }
    if (stride != 3)
        return 0;
    // Sixteen pixels are 48 bytes in three 16-byte parts; each part gives
    // the channel bytes it holds to their output places, the others zero.
    int8_t parts[3][16];
    for (int j = 0; j < 16; ++j) {
        int s = 3 * j + index;
        for (int p = 0; p < 3; ++p)
            parts[p][j] = s / 16 == p ? static_cast<int8_t>(s % 16) : kZ;
    }
    const __m256i c0 = control(parts[0]), c1 = control(parts[1]), c2 = control(parts[2]);
    for (; i + 32 <= n; i += 32) {
        const uint8_t *s = src + 3 * i; // pixels i..i+15 in lane 0, i+16..i+31 in lane 1
        __m256i p0 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 48),
                                         reinterpret_cast<const __m128i *>(s));
        __m256i p1 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 64),
                                         reinterpret_cast<const __m128i *>(s + 16));
        __m256i p2 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 80),
                                         reinterpret_cast<const __m128i *>(s + 32));
        __m256i bytes = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(p0, c0), _mm256_shuffle_epi8(p1, c1)),
            _mm256_shuffle_epi8(p2, c2));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), bytes);
    }
    return i;
}

QX_AVX2 int64_t rgbToYCbCr(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    const __m256i cb = control(kB32), cg = control(kG32), cr = control(kR32);
    const __m256 k128 = _mm256_set1_ps(128.0f);
    int64_t i = 0;
    for (; i + 10 <= n; i += 8) { // 2 pixels spare for the overreading load
        __m256i px = loadPixels8(src + 3 * i);
        __m256 b = channelFloats(px, cb), g = channelFloats(px, cg), r = channelFloats(px, cr);
        // Same order of operations as the plain loop, term by term.
        __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.299f), r),
                                               _mm256_mul_ps(_mm256_set1_ps(0.587f), g)),
                                 _mm256_mul_ps(_mm256_set1_ps(0.114f), b));
        __m256 u =
            _mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(-0.1687f), r),
                                                      _mm256_mul_ps(_mm256_set1_ps(0.3313f), g)),
                                        _mm256_mul_ps(_mm256_set1_ps(0.5f), b)),
                          k128);
        __m256 v =
            _mm256_add_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), r),
                                                      _mm256_mul_ps(_mm256_set1_ps(0.4187f), g)),
                                        _mm256_mul_ps(_mm256_set1_ps(0.0813f), b)),
                          k128);
        storeInterleaved(dst + 3 * i, y, u, v, stream);
    }
    return i;
}

#define QX_AVX2_FMA __attribute__((target("avx2,fma")))

// x / 255 for eight bytes x (as 32-bit lanes), rounded exactly as the float
// division rounds: 1 / 255 split into a float and the float of what it
// leaves, so that one fused multiply-add forms x * (1 / 255) to far better
// than half a float step, and x / 255 is never that close to a rounding
// boundary (the tests compare every colour with the division).  Cheaper
// than a division or a product in doubles.
QX_AVX2_FMA inline __m256 unitOf8(__m256i x)
{
    constexpr float kHi = 1.0f / 255.0f;
    constexpr float kLo = static_cast<float>(1.0 / 255.0 - static_cast<double>(kHi));
    const __m256 f = _mm256_cvtepi32_ps(x);
    return _mm256_fmadd_ps(f, _mm256_set1_ps(kHi), _mm256_mul_ps(f, _mm256_set1_ps(kLo)));
}

QX_AVX2_FMA int64_t rgbToHsv(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    const __m256i cb = control(kB32), cg = control(kG32), cr = control(kR32);
    const __m256 k60 = _mm256_set1_ps(60.0f);
    const __m256 zero = _mm256_setzero_ps();
    int64_t i = 0;
    for (; i + 10 <= n; i += 8) {
        __m256i px = loadPixels8(src + 3 * i);
        __m256 b = unitOf8(_mm256_shuffle_epi8(px, cb));
        __m256 g = unitOf8(_mm256_shuffle_epi8(px, cg));
        __m256 r = unitOf8(_mm256_shuffle_epi8(px, cr));
        __m256 mx = _mm256_max_ps(_mm256_max_ps(r, g), b);
        __m256 mn = _mm256_min_ps(_mm256_min_ps(r, g), b);
        __m256 d = _mm256_sub_ps(mx, mn);
        // Masks select with and/or where one side is 0 (cheaper than a
        // blend): mx = 0 gives 0/0 in the division, d = 0 gives x/0, both
        // masked away.
        __m256 s = _mm256_and_ps(_mm256_cmp_ps(mx, zero, _CMP_GT_OQ), _mm256_div_ps(d, mx));
        // The branch of the largest channel, red first, then green.
        __m256 isR = _mm256_cmp_ps(mx, r, _CMP_EQ_OQ);
        __m256 isG = _mm256_andnot_ps(isR, _mm256_cmp_ps(mx, g, _CMP_EQ_OQ));
        __m256 isB =
            _mm256_andnot_ps(_mm256_or_ps(isR, isG), _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        __m256 num = _mm256_blendv_ps(_mm256_sub_ps(r, g), _mm256_sub_ps(b, r), isG);
        num = _mm256_blendv_ps(num, _mm256_sub_ps(g, b), isR);
        __m256 t = _mm256_div_ps(_mm256_mul_ps(k60, num), d);
        // Red adds 0, which leaves t as it is (t is never -0 here).
        __m256 base = _mm256_or_ps(_mm256_and_ps(isG, _mm256_set1_ps(120.0f)),
                                   _mm256_and_ps(isB, _mm256_set1_ps(240.0f)));
        __m256 h = _mm256_add_ps(base, t);
        h = _mm256_add_ps(
            h, _mm256_and_ps(_mm256_cmp_ps(h, zero, _CMP_LT_OQ), _mm256_set1_ps(360.0f)));
        h = _mm256_and_ps(_mm256_cmp_ps(d, zero, _CMP_GT_OQ), h);
        storeInterleaved(dst + 3 * i, h, s, mx, stream);
    }
    return i;
}

// ---- AVX-512 (F and BW) ----------------------------------------------------

#define QX_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace {

// Sixteen blue-first pixels (48 bytes at src, reading 16 bytes beyond them)
// spread as four pixels per 128-bit lane, in the lanes' first 12 bytes.
QX_AVX512 inline __m512i loadPixels16(const uint8_t *src)
{
    __m512i raw = _mm512_loadu_si512(src);
    const __m512i spread = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    return _mm512_permutexvar_epi32(spread, raw);
}

// x / 255 for sixteen bytes x (as 32-bit lanes), exactly as the float
// division rounds: the fused multiply-add of unitOf8.
QX_AVX512 inline __m512 unitOf16(__m512i x)
{
    constexpr float kHi = 1.0f / 255.0f;
    constexpr float kLo = static_cast<float>(1.0 / 255.0 - static_cast<double>(kHi));
    const __m512 f = _mm512_cvtepi32_ps(x);
    return _mm512_fmadd_ps(f, _mm512_set1_ps(kHi), _mm512_mul_ps(f, _mm512_set1_ps(kLo)));
}

QX_AVX512 inline __m512i control512(const int8_t (&c)[16])
{
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(c)));
}

// Three planes of sixteen floats as 48 interleaved floats: as in the AVX2
// form, one permutation per plane and two masked blends per output.
QX_AVX512 inline void storeInterleaved16(float *dst, __m512 a, __m512 b, __m512 c, bool stream)
{
    // Element e of a plane lands at 3e + plane; each permutation puts it at
    // its place within whichever output vector it falls in.
    const __m512 pa = _mm512_permutexvar_ps(
        _mm512_setr_epi32(0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5), a);
    const __m512 pb = _mm512_permutexvar_ps(
        _mm512_setr_epi32(5, 0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10), b);
    const __m512 pc = _mm512_permutexvar_ps(
        _mm512_setr_epi32(10, 5, 0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15), c);
    // Positions p % 3 == 1 and == 2 (the rest are p % 3 == 0).  Vector j
    // takes plane (p + j) % 3 at position p, since 16 % 3 == 1.
    const __mmask16 m1 = 0x2492, m2 = 0x4924;
    __m512 o0 = _mm512_mask_blend_ps(m2, _mm512_mask_blend_ps(m1, pa, pb), pc);
    __m512 o1 = _mm512_mask_blend_ps(m2, _mm512_mask_blend_ps(m1, pb, pc), pa);
    __m512 o2 = _mm512_mask_blend_ps(m2, _mm512_mask_blend_ps(m1, pc, pa), pb);
    if (stream) {
        _mm512_stream_ps(dst, o0);
        _mm512_stream_ps(dst + 16, o1);
        _mm512_stream_ps(dst + 32, o2);
    } else {
        _mm512_storeu_ps(dst, o0);
        _mm512_storeu_ps(dst + 16, o1);
        _mm512_storeu_ps(dst + 32, o2);
    }
}

} // namespace

QX_AVX512 int64_t rgbToHsv512(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    const __m512i cb = control512(kB32), cg = control512(kG32), cr = control512(kR32);
    const __m512 k60 = _mm512_set1_ps(60.0f);
    const __m512 zero = _mm512_setzero_ps();
    int64_t i = 0;
    for (; i + 22 <= n; i += 16) { // 6 pixels spare for the overreading load
        __m512i px = loadPixels16(src + 3 * i);
        __m512 b = unitOf16(_mm512_shuffle_epi8(px, cb));
        __m512 g = unitOf16(_mm512_shuffle_epi8(px, cg));
        __m512 r = unitOf16(_mm512_shuffle_epi8(px, cr));
        __m512 mx = _mm512_max_ps(_mm512_max_ps(r, g), b);
        __m512 mn = _mm512_min_ps(_mm512_min_ps(r, g), b);
        __m512 d = _mm512_sub_ps(mx, mn);
        __m512 s = _mm512_maskz_div_ps(_mm512_cmp_ps_mask(mx, zero, _CMP_GT_OQ), d, mx);
        __mmask16 isR = _mm512_cmp_ps_mask(mx, r, _CMP_EQ_OQ);
        __mmask16 isG = _mm512_cmp_ps_mask(mx, g, _CMP_EQ_OQ) & static_cast<__mmask16>(~isR);
        __mmask16 isB = static_cast<__mmask16>(~(isR | isG));
        __m512 num = _mm512_mask_blend_ps(isG, _mm512_sub_ps(r, g), _mm512_sub_ps(b, r));
        num = _mm512_mask_blend_ps(isR, num, _mm512_sub_ps(g, b));
        __m512 t = _mm512_div_ps(_mm512_mul_ps(k60, num), d);
        __m512 base = _mm512_mask_mov_ps(_mm512_maskz_mov_ps(isG, _mm512_set1_ps(120.0f)), isB,
                                         _mm512_set1_ps(240.0f));
        __m512 h = _mm512_add_ps(base, t); // red adds 0: t unchanged
        h = _mm512_mask_add_ps(h, _mm512_cmp_ps_mask(h, zero, _CMP_LT_OQ), h,
                               _mm512_set1_ps(360.0f));
        h = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(d, zero, _CMP_GT_OQ), h);
        storeInterleaved16(dst + 3 * i, h, s, mx, stream);
    }
    return i;
}

QX_AVX512 int64_t rgbToYCbCr512(const uint8_t *src, float *dst, int64_t n, bool stream) noexcept
{
    const __m512i cb = control512(kB32), cg = control512(kG32), cr = control512(kR32);
    const __m512 k128 = _mm512_set1_ps(128.0f);
    int64_t i = 0;
    for (; i + 22 <= n; i += 16) { // 6 pixels spare for the overreading load
        __m512i px = loadPixels16(src + 3 * i);
        __m512 b = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(px, cb));
        __m512 g = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(px, cg));
        __m512 r = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(px, cr));
        // Same order of operations as the plain loop, term by term.
        __m512 y = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(0.299f), r),
                                               _mm512_mul_ps(_mm512_set1_ps(0.587f), g)),
                                 _mm512_mul_ps(_mm512_set1_ps(0.114f), b));
        __m512 u =
            _mm512_add_ps(_mm512_add_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_set1_ps(-0.1687f), r),
                                                      _mm512_mul_ps(_mm512_set1_ps(0.3313f), g)),
                                        _mm512_mul_ps(_mm512_set1_ps(0.5f), b)),
                          k128);
        __m512 v =
            _mm512_add_ps(_mm512_sub_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_set1_ps(0.5f), r),
                                                      _mm512_mul_ps(_mm512_set1_ps(0.4187f), g)),
                                        _mm512_mul_ps(_mm512_set1_ps(0.0813f), b)),
                          k128);
        storeInterleaved16(dst + 3 * i, y, u, v, stream);
    }
    return i;
}

QX_AVX2 void finishStreaming() noexcept
{
    _mm_sfence();
}

} // namespace qx::wide

// qx_bits.h - which bytes of a row are set (not 0), 64 at a time, as the
// bits of one 64-bit mask: the row scans of the run labelling and of the
// border tracer find their runs from the mask's bit transitions.  Never
// installed.
#ifndef QX_INTERNAL_BITS_H
#define QX_INTERNAL_BITS_H

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#if !defined(__SSE2__)
#error "the row scans use SSE2 (part of every x86-64)"
#endif

namespace qx {

// Bit i set where p[i] is not 0, for the 64 bytes at p.  With over1, every
// byte's value - 1 (saturated) is or-ed into *over1, so a caller finds
// bytes above 1 with one test per row.
inline uint64_t setBits64(const uint8_t *p, __m128i *over1 = nullptr) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    uint64_t clear = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        clear |=
            static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))))
            << (16 * k);
        if (over1)
            *over1 = _mm_or_si128(*over1, _mm_subs_epu8(v, _mm_set1_epi8(1)));
    }
    return ~clear;
}

// The same for the last n (below 64) bytes of a row, read through a zeroed
// local copy so that nothing past the row is read; bits n..63 are clear.
inline uint64_t setBitsTail(const uint8_t *p, int32_t n, __m128i *over1 = nullptr) noexcept
{
    alignas(16) uint8_t tail[64] = {};
    std::memcpy(tail, p, static_cast<size_t>(n));
    return setBits64(tail, over1);
}

} // namespace qx

#endif // QX_INTERNAL_BITS_H

// median_avx2.cpp - the constant-time median's window with AVX2: a
// histogram of 16 counts is one register, and the bin holding the median
// is found from the register's prefix sums without a loop.  Built with
// -mavx2 and called only when the processor has it.
#include "median_hist.h"

#include <immintrin.h>

namespace qx::filtra {

namespace {

struct Avx2Ops {
    using H = __m256i;
    static H load(const Hist16 &h) { return _mm256_load_si256((const __m256i *)h.v); }
    static void store(Hist16 &to, const H &h) { _mm256_store_si256((__m256i *)to.v, h); }
    static H zero() { return _mm256_setzero_si256(); }
    static H add(H a, const Hist16 &b) { return _mm256_add_epi16(a, load(b)); }
    static H slide(H a, const Hist16 &plus, const Hist16 &minus)
    {
        return _mm256_sub_epi16(_mm256_add_epi16(a, load(plus)), load(minus));
    }
    // A count below a bin, in every 16-bit lane.
    using B = __m256i;
    static B none() { return _mm256_setzero_si256(); }
    // Prefix sums of the 16 counts (plus *below); the number of bins whose
    // running count stays at or below rank is the bin sought, and the
    // largest of those running counts is the new *below.  The latter is
    // found with shuffles and maxima, apart from the bin's number, so the
    // next step's loads wait only for the number.
    static int find(const H &h, uint32_t rank, B *below)
    {
        __m256i p = _mm256_add_epi16(h, _mm256_slli_si256(h, 2));
        p = _mm256_add_epi16(p, _mm256_slli_si256(p, 4));
        p = _mm256_add_epi16(p, _mm256_slli_si256(p, 8));
        // Carry the low lane's total (its last sum) into every count of the
        // high lane.
        const __m256i lowInHigh = _mm256_permute2x128_si256(p, p, 0x08);
        p = _mm256_add_epi16(p, _mm256_shuffle_epi8(lowInHigh, _mm256_set1_epi16(0x0F0E)));
        p = _mm256_add_epi16(p, *below);
        const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(rank));
        const __m256i atMost = _mm256_cmpeq_epi16(_mm256_max_epu16(p, limit), limit);
        const int b = __builtin_popcount(static_cast<uint32_t>(_mm256_movemask_epi8(atMost))) / 2;
        // The running counts rise with the bin, so the largest one at or
        // below rank is the count before bin b (or *below itself).
        __m256i m = _mm256_max_epu16(_mm256_and_si256(p, atMost), *below);
        m = _mm256_max_epu16(m, _mm256_shuffle_epi32(m, 0x4E));
        m = _mm256_max_epu16(m, _mm256_shuffle_epi32(m, 0xB1));
        m = _mm256_max_epu16(
            m, _mm256_shuffle_epi8(m, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15,
                                                       12, 13, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9,
                                                       14, 15, 12, 13)));
        *below = _mm256_max_epu16(m, _mm256_permute2x128_si256(m, m, 0x01));
        return b > 15 ? 15 : b;
    }
};

} // namespace

void slideRowAvx2(const Stripe &st, uint8_t *out)
{
    for (int64_t ch = 0; ch < st.s->cn; ++ch)
        slideChannel<Avx2Ops>(st, out, ch);
}

} // namespace qx::filtra

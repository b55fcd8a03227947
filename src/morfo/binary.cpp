// binary.cpp - erosion and dilation of 0/1 images on packed bits: 64
// pixels to a word, so a pass over the rows costs an eighth of a byte pass
// and opening or closing reads and writes the pixels only once.
// Rectangles go by rows and then columns; other elements by their runs.
#include "morph_kernels.h"

#include "qx_bits.h"
#include "qx_cpu.h"

#include <cstring>

namespace qx::morfo {

namespace {

// out[k] = op(out[k] or first[k], the 64 bits that start s bits after
// word k of row) for k in [from, to); every word read lies in the row's
// block (the callers pad it).
template <bool Dilate>
inline void opShifted(uint64_t *out, const uint64_t *first, const uint64_t *row, int64_t from,
                      int64_t to, int64_t s) noexcept
{
    const int64_t q = s >> 6; // floor, also below 0
    const int32_t r = static_cast<int32_t>(s & 63);
    if (r == 0) {
        for (int64_t k = from; k < to; ++k)
            out[k] = Dilate ? first[k] | row[k + q] : first[k] & row[k + q];
        return;
    }
    for (int64_t k = from; k < to; ++k) {
        const uint64_t bits = (row[k + q] >> r) | (row[k + q + 1] << (64 - r));
        out[k] = Dilate ? first[k] | bits : first[k] & bits;
    }
}

// out[k] = the 64 bits that start s bits after word k of row, k in
// [from, to).
inline void shifted(uint64_t *__restrict out, const uint64_t *__restrict row, int64_t from,
                    int64_t to, int64_t s) noexcept
{
    const int64_t q = s >> 6;
    const int32_t r = static_cast<int32_t>(s & 63);
    for (int64_t k = from; k < to; ++k)
        out[k] = r ? (row[k + q] >> r) | (row[k + q + 1] << (64 - r)) : row[k + q];
}

// Packs the rows as bits; false when a byte above 1 is met.
bool pack(const Plane &src, uint64_t *out, int32_t words) noexcept
{
    __m128i over1 = _mm_setzero_si128();
    const int32_t whole = src.width / 64;
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t *row = src.row(y);
        uint64_t *o = out + static_cast<int64_t>(y) * words;
        for (int32_t j = 0; j < whole; ++j)
            o[j] = setBits64(row + 64 * j, &over1);
        if (whole < words)
            o[whole] = setBitsTail(row + 64 * whole, src.width - 64 * whole, &over1);
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over1, _mm_setzero_si128())) == 0xFFFF;
}

// One byte of 0 or 1 per bit of b (0..255), the lowest bit first.
constexpr uint64_t spread(uint64_t b) noexcept
{
    const uint64_t picked = (b * 0x0101010101010101ull) & 0x8040201008040201ull;
    return ((picked + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
}

struct SpreadTable {
    uint64_t bytes[256];
    constexpr SpreadTable() noexcept : bytes()
    {
        for (int i = 0; i < 256; ++i)
            bytes[i] = spread(static_cast<uint64_t>(i));
    }
};
constexpr SpreadTable kSpread;

void unpack(const uint64_t *in, int32_t words, const Plane &dst) noexcept
{
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint64_t *w = in + static_cast<int64_t>(y) * words;
        uint8_t *row = dst.row(y);
        const int32_t whole = dst.width / 8;
        for (int32_t i = 0; i < whole; ++i) {
            const uint64_t bytes = kSpread.bytes[(w[i / 8] >> (8 * (i % 8))) & 0xFF];
            std::memcpy(row + 8 * i, &bytes, 8);
        }
        for (int32_t x = whole * 8; x < dst.width; ++x)
            row[x] = (w[x / 64] >> (x % 64)) & 1;
    }
}

// The op of each run of w bits along every row, the anchor ax bits into
// the run; pixels past the row's ends are the identity.  Each row is laid
// in a block with pad words of identity on both sides, wide enough that
// every shifted read stays inside.
template <bool Dilate>
bool alongRows(const uint64_t *in, uint64_t *out, int32_t width, int32_t words, int32_t height,
               int32_t w, int32_t ax) noexcept
{
    const uint64_t identity = Dilate ? 0 : ~uint64_t{0};
    const int64_t pad = (w + 63) / 64 + 2;
    const int64_t n = words + 2 * pad;
    PoolArray<uint64_t> a(n), b(n);
    if (!a || !b)
        return false;
    for (int64_t k = 0; k < n; ++k)
        a[k] = b[k] = identity;
    const int32_t tailBits = width % 64;
    const uint64_t inside = tailBits ? (uint64_t{1} << tailBits) - 1 : ~uint64_t{0};
    // Words from n - pad on hold only bits past the row: they stay the
    // identity in both blocks, at every step.
    const int64_t end = n - pad;
    for (int32_t y = 0; y < height; ++y) {
        uint64_t *cur = a.get(), *next = b.get();
        std::memcpy(cur + pad, in + static_cast<int64_t>(y) * words,
                    static_cast<size_t>(words) * 8);
        cur[pad + words - 1] = (cur[pad + words - 1] & inside) | (identity & ~inside);
        for (int64_t k = 0; k < pad; ++k)
            cur[k] = identity;
        // After the step to p, bit x of cur is the op of bits x .. x + p - 1.
        int64_t p = 1;
        while (2 * p <= w) {
            opShifted<Dilate>(next, cur, cur, 0, end, p);
            uint64_t *t = cur;
            cur = next;
            next = t;
            p *= 2;
        }
        // Bit x of the result: the op of cur's bits x - ax and x - ax + w - p.
        shifted(next, cur, pad, pad + words, -ax + w - p);
        opShifted<Dilate>(next, next, cur, pad, pad + words, -ax);
        std::memcpy(out + static_cast<int64_t>(y) * words, next + pad,
                    static_cast<size_t>(words) * 8);
    }
    return true;
}

// Any element: each set run of an element row is the op of a window along
// a source row, read from that row's doubling pyramid of bits (level k
// holds the op of 2^k neighbours), so a run costs two shifted reads per
// word.  The pyramids of the element's height of rows are kept in a ring.
template <bool Dilate>
bool anyShape(const uint64_t *in, uint64_t *out, int32_t width, int32_t words, int32_t height,
              const QxElement &e) noexcept
{
    const uint64_t identity = Dilate ? 0 : ~uint64_t{0};
    int64_t count = 0;
    int32_t levels = 0;
    ElementRuns runs(e, &count, &levels);
    if (!runs)
        return false;
    const int64_t pad = (e.width + 63) / 64 + 2;
    const int64_t n = words + 2 * pad;
    const int64_t end = n - pad;
    int64_t perRow = 0, total = 0;
    if (__builtin_mul_overflow(n, static_cast<int64_t>(levels), &perRow) ||
        __builtin_mul_overflow(perRow, static_cast<int64_t>(e.height), &total))
        return false;
    PoolArray<uint64_t> pyramids(total), acc(n);
    if (!pyramids || !acc)
        return false;
    for (int64_t i = 0; i < total; ++i)
        pyramids[i] = identity;
    const int32_t tailBits = width % 64;
    const uint64_t inside = tailBits ? (uint64_t{1} << tailBits) - 1 : ~uint64_t{0};
    auto build = [&](int32_t sy) {
        uint64_t *p = pyramids.get() + (sy % e.height) * perRow;
        std::memcpy(p + pad, in + static_cast<int64_t>(sy) * words, static_cast<size_t>(words) * 8);
        p[pad + words - 1] = (p[pad + words - 1] & inside) | (identity & ~inside);
        for (int32_t k = 1; k < levels; ++k)
            opShifted<Dilate>(p + k * n, p + (k - 1) * n, p + (k - 1) * n, 0, end,
                              int64_t{1} << (k - 1));
    };
    int32_t built = 0;
    for (int32_t y = 0; y < height; ++y) {
        const int64_t top = static_cast<int64_t>(y) - e.anchorY;
        const int64_t bottom = top + e.height - 1 < height - 1 ? top + e.height - 1 : height - 1;
        for (; built <= bottom; ++built)
            build(built);
        uint64_t *a = acc.get();
        for (int64_t k = pad; k < pad + words; ++k)
            a[k] = identity;
        for (int64_t i = 0; i < count; ++i) {
            const ElementRun &r = runs[i];
            const int64_t sy = top + r.row;
            if (sy < 0 || sy >= height)
                continue;
            const uint64_t *level = pyramids.get() + (sy % e.height) * perRow + r.level * n;
            const int64_t s1 = r.x0 - e.anchorX;
            const int64_t s2 = s1 + r.len - (int64_t{1} << r.level);
            opShifted<Dilate>(a, a, level, pad, pad + words, s1);
            if (s2 != s1)
                opShifted<Dilate>(a, a, level, pad, pad + words, s2);
        }
        std::memcpy(out + static_cast<int64_t>(y) * words, a + pad, static_cast<size_t>(words) * 8);
    }
    return true;
}

} // namespace

BitsOutcome morphBits(const Plane &src, const Plane &dst, const QxElement &e, const bool *dilate,
                      int32_t steps) noexcept
{
    const int32_t words = (src.width + 63) / 64;
    const int64_t count = static_cast<int64_t>(words) * src.height;
    PoolArray<uint64_t> a(count), b(count);
    if (!a || !b)
        return BitsOutcome::NoMemory;
    if (!pack(src, a.get(), words))
        return BitsOutcome::Unsuited;
    auto columns = cpuHasAvx2() ? avx2::columnWords : base::columnWords;
    const bool rectangle = e.count == e.width * e.height;
    for (int32_t s = 0; s < steps; ++s) {
        if (!rectangle) {
            const bool done =
                dilate[s] ? anyShape<true>(a.get(), b.get(), src.width, words, src.height, e)
                          : anyShape<false>(a.get(), b.get(), src.width, words, src.height, e);
            if (!done)
                return BitsOutcome::NoMemory;
            std::memcpy(a.get(), b.get(), static_cast<size_t>(count) * 8);
            continue;
        }
        // Rows into b, then columns back into a.
        const bool rows = dilate[s] ? alongRows<true>(a.get(), b.get(), src.width, words,
                                                      src.height, e.width, e.anchorX)
                                    : alongRows<false>(a.get(), b.get(), src.width, words,
                                                       src.height, e.width, e.anchorX);
        if (!rows)
            return BitsOutcome::NoMemory;
        if (e.height == 1)
            std::memcpy(a.get(), b.get(), static_cast<size_t>(count) * 8);
        else if (!columns(b.get(), a.get(), words, src.height, e.height, e.anchorY, dilate[s]))
            return BitsOutcome::NoMemory;
    }
    unpack(a.get(), words, dst);
    return BitsOutcome::Done;
}

} // namespace qx::morfo

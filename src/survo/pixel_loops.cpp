// pixel_loops.cpp - block loops over runs of bytes (see pixel_loops.h).
//
// Every vector-friendly loop here has the same shape: an inner loop over a
// constant kLanes bytes into a small array of narrow accumulators, repeated
// for as many blocks as the lanes can take without overflowing, then the
// lanes are added into a 64-bit total.  A constant trip count is what lets
// the compiler vectorise the inner loop at -O2.
#include "pixel_loops.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qx::survo {

namespace {

constexpr int kLanes = 64;
// 255 blocks of 0/1 fit an 8-bit lane; 257 blocks of bytes fit 16 bits.
constexpr int64_t kCountBlocks = 255;
constexpr int64_t kSumBlocks = 257;

// v where k is non-zero, else 0, without a branch or a conditional load, so
// that masked loops vectorise like plain ones.
inline uint8_t keepWhere(uint8_t v, uint8_t k) noexcept
{
    return static_cast<uint8_t>(v & -static_cast<uint8_t>(k != 0));
}

// The sum of term(x) over x in [0, n): the terms go into kLanes narrow
// lanes, which are added into the 64-bit total after at most Blocks steps,
// before they can overflow.
template <typename Lane, int64_t Blocks, typename Term>
inline uint64_t laneTotal(int64_t n, Term term) noexcept
{
    uint64_t total = 0;
    int64_t x = 0;
    while (n - x >= kLanes) {
        Lane lane[kLanes] = {};
        int64_t blocks = std::min((n - x) / kLanes, Blocks);
        for (int64_t b = 0; b < blocks; ++b, x += kLanes)
            for (int i = 0; i < kLanes; ++i)
                lane[i] = static_cast<Lane>(lane[i] + term(x + i));
        for (int i = 0; i < kLanes; ++i)
            total += lane[i];
    }
    for (; x < n; ++x)
        total += term(x);
    return total;
}

} // namespace

uint64_t sumBytes(const uint8_t *__restrict p, int64_t n) noexcept
{
    return laneTotal<uint16_t, kSumBlocks>(n, [p](int64_t x) { return p[x]; });
}

uint64_t sumBytesMasked(const uint8_t *__restrict p, const uint8_t *__restrict m,
                        int64_t n) noexcept
{
    return laneTotal<uint16_t, kSumBlocks>(n, [p, m](int64_t x) { return keepWhere(p[x], m[x]); });
}

uint64_t countNonZero(const uint8_t *__restrict p, int64_t n) noexcept
{
    return laneTotal<uint8_t, kCountBlocks>(
        n, [p](int64_t x) { return static_cast<uint8_t>(p[x] != 0); });
}

uint64_t countNonZeroMasked(const uint8_t *__restrict p, const uint8_t *__restrict m,
                            int64_t n) noexcept
{
    return laneTotal<uint8_t, kCountBlocks>(
        n, [p, m](int64_t x) { return static_cast<uint8_t>((p[x] != 0) & (m[x] != 0)); });
}

void addBytes(uint16_t *__restrict acc, const uint8_t *__restrict p, int64_t n) noexcept
{
    int64_t x = 0;
    for (; n - x >= kLanes; x += kLanes) {
        uint16_t *__restrict a = acc + x;
        const uint8_t *__restrict q = p + x;
        for (int i = 0; i < kLanes; ++i)
            a[i] = static_cast<uint16_t>(a[i] + q[i]);
    }
    for (; x < n; ++x)
        acc[x] = static_cast<uint16_t>(acc[x] + p[x]);
}

void addBytesMasked(uint16_t *__restrict acc, const uint8_t *__restrict p,
                    const uint8_t *__restrict m, int64_t n) noexcept
{
    int64_t x = 0;
    for (; n - x >= kLanes; x += kLanes) {
        uint16_t *__restrict a = acc + x;
        const uint8_t *__restrict q = p + x;
        const uint8_t *__restrict k = m + x;
        for (int i = 0; i < kLanes; ++i)
            a[i] = static_cast<uint16_t>(a[i] + keepWhere(q[i], k[i]));
    }
    for (; x < n; ++x)
        acc[x] = static_cast<uint16_t>(acc[x] + (m[x] ? p[x] : 0));
}

uint64_t addAndSumBytes(uint16_t *__restrict acc, const uint8_t *__restrict p, int64_t n) noexcept
{
    uint64_t total = 0;
    int64_t x = 0;
    while (n - x >= kLanes) {
        uint16_t lane[kLanes] = {};
        int64_t blocks = std::min((n - x) / kLanes, kSumBlocks);
        for (int64_t b = 0; b < blocks; ++b, x += kLanes) {
            uint16_t *__restrict a = acc + x;
            const uint8_t *__restrict q = p + x;
            for (int i = 0; i < kLanes; ++i) {
                a[i] = static_cast<uint16_t>(a[i] + q[i]);
                lane[i] = static_cast<uint16_t>(lane[i] + q[i]);
            }
        }
        for (int i = 0; i < kLanes; ++i)
            total += lane[i];
    }
    for (; x < n; ++x) {
        acc[x] = static_cast<uint16_t>(acc[x] + p[x]);
        total += p[x];
    }
    return total;
}

uint64_t addAndSumBytesMasked(uint16_t *__restrict acc, const uint8_t *__restrict p,
                              const uint8_t *__restrict m, int64_t n) noexcept
{
    uint64_t total = 0;
    int64_t x = 0;
    while (n - x >= kLanes) {
        uint16_t lane[kLanes] = {};
        int64_t blocks = std::min((n - x) / kLanes, kSumBlocks);
        for (int64_t b = 0; b < blocks; ++b, x += kLanes) {
            uint16_t *__restrict a = acc + x;
            const uint8_t *__restrict q = p + x;
            const uint8_t *__restrict k = m + x;
            for (int i = 0; i < kLanes; ++i) {
                const uint8_t v = keepWhere(q[i], k[i]);
                a[i] = static_cast<uint16_t>(a[i] + v);
                lane[i] = static_cast<uint16_t>(lane[i] + v);
            }
        }
        for (int i = 0; i < kLanes; ++i)
            total += lane[i];
    }
    for (; x < n; ++x) {
        const uint8_t v = m[x] ? p[x] : 0;
        acc[x] = static_cast<uint16_t>(acc[x] + v);
        total += v;
    }
    return total;
}

void ByteHistogram::clear() noexcept
{
    std::memset(table, 0, sizeof table);
}

namespace {

// True when the 32 bytes at p all equal p[0].
inline bool flat32(const uint8_t *p) noexcept
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t pattern = p[0] * kOnes;
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    return ((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern)) == 0;
}

} // namespace

// One table per byte position of a 16-byte group, so a value repeated along
// the run waits on its own increment only every sixteen bytes.  The bytes are
// read one by one: a byte load per counter is cheaper than pulling the bytes
// out of wide words with shifts.  Flat areas (binary images, saturated or
// black regions) are caught 32 bytes at a time and counted with one addition;
// a step that is not flat counts the next 64 bytes without looking again,
// which keeps the test to a few per cent of busy pictures.
void ByteHistogram::add(const uint8_t *p, int64_t n) noexcept
{
    int64_t x = 0;
    while (n - x >= 64) {
        if (flat32(p + x)) {
            table[0][p[x]] += 32;
            x += 32;
            continue;
        }
        const uint8_t *q = p + x;
#pragma GCC unroll 64
        for (int i = 0; i < 64; ++i)
            ++table[i % kTables][q[i]];
        x += 64;
    }
    for (; x < n; ++x)
        ++table[x % kTables][p[x]];
}

// Excluded bytes add 0, so the loop has no branch on the mask.
void ByteHistogram::addMasked(const uint8_t *p, const uint8_t *m, int64_t n) noexcept
{
    int64_t x = 0;
    for (; n - x >= kTables; x += kTables) {
#pragma GCC unroll 16
        for (int i = 0; i < kTables; ++i)
            table[i][p[x + i]] += m[x + i] != 0;
    }
    for (; x < n; ++x)
        table[x % kTables][p[x]] += m[x] != 0;
}

void PairHistogram::clear() noexcept
{
    std::memset(pairs, 0, sizeof pairs);
    std::memset(single, 0, sizeof single);
}

// Eight bytes are read as one word and split into four pairs with shifts,
// so a pair costs one increment and no load of its own.  Flat stretches are
// caught as in ByteHistogram, tested every 128 bytes.
void PairHistogram::add(const uint8_t *p, int64_t n) noexcept
{
    auto count = [this](uint32_t pair) {
        if (__builtin_expect(++pairs[pair] == 0, 0)) {
            single[pair & 255] += 256;
            single[pair >> 8] += 256;
        }
    };
    int64_t x = 0;
    while (n - x >= 128) {
        if (flat32(p + x)) {
            single[p[x]] += 32;
            x += 32;
            continue;
        }
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            uint64_t w;
            std::memcpy(&w, p + x + 8 * i, sizeof w);
            if constexpr (std::endian::native == std::endian::big)
                w = __builtin_bswap64(w);
            count(static_cast<uint32_t>(w & 0xffff));
            count(static_cast<uint32_t>((w >> 16) & 0xffff));
            count(static_cast<uint32_t>((w >> 32) & 0xffff));
            count(static_cast<uint32_t>(w >> 48));
        }
        x += 128;
    }
    for (; x < n; ++x)
        ++single[p[x]];
}

void PairHistogram::foldInto(uint64_t *total) noexcept
{
    // Row s holds the pairs whose second value is s: its sum counts s, and
    // its entries, column by column, count the first values.
    uint32_t first[256] = {};
    for (int s = 0; s < 256; ++s) {
        const uint8_t *row = pairs + 256 * s;
        uint32_t sum = 0;
        for (int f = 0; f < 256; ++f) {
            sum += row[f];
            first[f] += row[f];
        }
        total[s] += sum;
    }
    for (int v = 0; v < 256; ++v)
        total[v] += uint64_t{first[v]} + single[v];
    clear();
}

void ByteHistogram::foldInto(uint64_t *total) noexcept
{
    for (int v = 0; v < 256; ++v) {
        uint64_t s = 0;
        for (int t = 0; t < kTables; ++t)
            s += table[t][v];
        total[v] += s;
    }
    clear();
}

} // namespace qx::survo

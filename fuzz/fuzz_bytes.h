// fuzz_bytes.h - the byte reader and the check shared by the API fuzz
// targets.
#ifndef QX_FUZZ_BYTES_H
#define QX_FUZZ_BYTES_H

#include <cstddef>
#include <cstdint>

namespace qxfuzz {

// Hands out the fuzzer's bytes; zeros once they run out.
struct Bytes {
    const uint8_t *p;
    size_t n;
    uint8_t u8() { return n ? (n--, *p++) : 0; }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
    // Small values mostly, now and then an extreme.
    int32_t arg()
    {
        switch (u8() & 7) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return -int32_t(u8());
        case 3: return int32_t(u32());
        default: return int32_t(u8() & 63);
        }
    }
};

// Stops the run where an invariant of the library does not hold.
inline void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace qxfuzz

#endif

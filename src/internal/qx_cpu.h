// qx_cpu.h - which vector instruction sets the running processor offers,
// for the kernels built twice (baseline and wide) and picked at run time.
// Each answer is worked out once per process.  Never installed.
#ifndef QX_INTERNAL_CPU_H
#define QX_INTERNAL_CPU_H

namespace qx {

// AVX2 (256-bit integer and float vectors).
inline bool cpuHasAvx2() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// AVX2 together with fused multiply-add.
inline bool cpuHasAvx2Fma() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return has;
}

// AVX-512 foundation with the byte and word instructions.
inline bool cpuHasAvx512bw() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
}

// AVX-512 byte and word instructions together with the dot-product ones
// (VNNI: four byte products summed into each 32-bit lane).
inline bool cpuHasAvx512Vnni() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return cpuHasAvx512bw() && __builtin_cpu_supports("avx512vnni") != 0;
    }();
    return has;
}

} // namespace qx

#endif // QX_INTERNAL_CPU_H

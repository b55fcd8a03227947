// morph_kernels.h - the erosion and dilation kernels, built once per
// instruction set (morph_body.inc); morph.cpp chooses at run time.
#ifndef QX_MORFO_MORPH_KERNELS_H
#define QX_MORFO_MORPH_KERNELS_H

#include "morfo_internal.h"

#include <qx/heapo.h>

#include <cstdint>

namespace qx::morfo {

// Declares the same four kernel signatures inside a namespace named by the argument. The sets
// differ only by namespace, so a caller can pick one set at run time and call it through identical
// parameter lists. Every kernel is noexcept and reports success through its bool result.
#define QX_MORFO_KERNELS(isa)                                                                      \
    namespace isa {                                                                                \
    bool morphBytes(const Plane &src, const Plane &dst, const QxElement &e, bool dilate,           \
                    uint8_t identity) noexcept;                                                    \
    bool morphWords(const Plane &src, const Plane &dst, const QxElement &e, bool dilate,           \
                    uint16_t identity) noexcept;                                                   \
    bool squareMaxFloat(const float *src, float *dst, int32_t width, int32_t height,               \
                        int32_t radius) noexcept;                                                  \
    bool columnWords(const uint64_t *src, uint64_t *dst, int32_t words, int32_t height, int32_t h, \
                     int32_t ay, bool dilate) noexcept;                                            \
    }
// Expands to qx::morfo::base and qx::morfo::avx2. Their definitions come from the two files that
// set QX_MORFO_ISA to base or avx2 and then include morph_body.inc.
QX_MORFO_KERNELS(base)
QX_MORFO_KERNELS(avx2)
#undef QX_MORFO_KERNELS

} // namespace qx::morfo

#endif // QX_MORFO_MORPH_KERNELS_H

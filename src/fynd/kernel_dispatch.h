// kernel_dispatch.h - the choice, by a template's kind of sum and mask, of
// the instantiation of one kernel form.  Each kernel file includes it with
// its own form; the functions have internal linkage, so every file keeps a
// copy compiled for its own instruction set and none is shared between them.
#ifndef QX_FYND_KERNEL_DISPATCH_H
#define QX_FYND_KERNEL_DISPATCH_H

#include "kernels.h"

namespace qx::fynd {

// Form<K, Masked>::sums(tpl, scene, pitch) is one form's kernel.
template <template <int32_t, bool> class Form, bool Masked>
static inline Sums sumsOfKind(const KernelTemplate &tpl, const uint8_t *scene,
                              int64_t pitch) noexcept
{
    switch (tpl.kind) {
    case kDiffer: return Form<kDiffer, Masked>::sums(tpl, scene, pitch);
    case kAbsDiff: return Form<kAbsDiff, Masked>::sums(tpl, scene, pitch);
    case kSqDiff: return Form<kSqDiff, Masked>::sums(tpl, scene, pitch);
    case kProduct: return Form<kProduct, Masked>::sums(tpl, scene, pitch);
    case kProductSq: return Form<kProductSq, Masked>::sums(tpl, scene, pitch);
    case kProductSum: return Form<kProductSum, Masked>::sums(tpl, scene, pitch);
    default: return Form<kProductSumSq, Masked>::sums(tpl, scene, pitch);
    }
}

template <template <int32_t, bool> class Form>
static inline Sums dispatchSums(const KernelTemplate &tpl, const uint8_t *scene,
                                int64_t pitch) noexcept
{
    return tpl.mask ? sumsOfKind<Form, true>(tpl, scene, pitch)
                    : sumsOfKind<Form, false>(tpl, scene, pitch);
}

} // namespace qx::fynd

#endif // QX_FYND_KERNEL_DISPATCH_H

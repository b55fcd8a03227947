// subpix_rows.cpp - the baseline form of the sub-pixel detector's row loops
// and the choice between the forms.
#include "subpix_rows.h"

#include "qx_cpu.h"

#define SUBPIX_FORM base
#include "subpix_rows.inc"

namespace qx::metro {

namespace avx2 {
extern const SubpixRows kRows;
}

const SubpixRows &subpixRowsBaseline()
{
    return base::kRows;
}

const SubpixRows *subpixRowsAvx2()
{
    return cpuHasAvx2Fma() ? &avx2::kRows : nullptr;
}

const SubpixRows &subpixRows()
{
    const SubpixRows *wide = subpixRowsAvx2();
    return wide ? *wide : base::kRows;
}

} // namespace qx::metro

// morph_avx2.cpp - the erosion and dilation kernels built for AVX2 (see
// morph_body.inc); called only on processors that have it.
#include "morph_kernels.h"

#define QX_MORFO_ISA avx2
#include "morph_body.inc"

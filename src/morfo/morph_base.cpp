// morph_base.cpp - the erosion and dilation kernels for every x86-64
// processor (see morph_body.inc).
#include "morph_kernels.h"

#define QX_MORFO_ISA base
#include "morph_body.inc"

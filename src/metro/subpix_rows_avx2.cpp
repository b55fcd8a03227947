// subpix_rows_avx2.cpp - the sub-pixel detector's row loops compiled for
// AVX2 with FMA.  This file holds nothing else.
#include "subpix_rows.h"

#define SUBPIX_FORM avx2
#include "subpix_rows.inc"

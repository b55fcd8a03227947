// subpix_rows.h - the row loops of the sub-pixel edge detector, compiled
// twice (x86-64 baseline and AVX2 with FMA) and picked at run time.
#ifndef QX_METRO_SUBPIX_ROWS_H
#define QX_METRO_SUBPIX_ROWS_H

#include <cstdint>

namespace qx::metro {

struct SubpixRows {
    // out[x] = in[x] for a row of n bytes.
    void (*toFloat)(const uint8_t *in, float *out, int32_t n);
    // Symmetric blur of one row along x: k[0] the centre tap, k[j] the taps
    // at +-j (j = 1..r); the row is extended by its end values.
    void (*blurRow)(const float *in, float *out, int32_t w, const float *k, int32_t r);
    // The same across rows: rows[r + j] is the row j below the output's.
    void (*blurColumns)(const float *const *rows, float *out, int32_t w, const float *k, int32_t r);
    // Central-difference gradient of the middle row s1 (s0 above, s2 below;
    // ends of the row extended) and its magnitude.
    void (*gradient)(const float *s0, const float *s1, const float *s2, float *gx, float *gy,
                     float *mag, int32_t w);
};

// The loops for the running processor.
const SubpixRows &subpixRows();

// The two forms, for the tests that compare them.
const SubpixRows &subpixRowsBaseline();
// Null when the processor lacks AVX2 and FMA.
const SubpixRows *subpixRowsAvx2();

} // namespace qx::metro

#endif // QX_METRO_SUBPIX_ROWS_H

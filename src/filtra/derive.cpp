// derive.cpp - qxfSobel, qxfScharr, qxfLaplacian (separable integer
// derivatives into 16-bit signed matrices) and qxfMagnitude, qxfDirection.
//
// Each derivative is a sum of separable terms, a column kernel ky then a row
// kernel kx.  The column pass weights the source rows above and below; its
// row is padded by its edge values (the replicate rule commutes with the
// column pass) and weighted along x.  When the largest possible sum fits 16
// bits (Sobel and Scharr 3 x 3, the small Laplacians) the passes run in
// 16-bit lanes, twice as wide as the 32-bit ones.  A 16-bit gray source
// goes through the 32-bit passes into a 32-bit signed matrix: its largest
// sums (7 x 7 kernels on 65535) stay below 2^27, so nothing saturates.
#include "filtra_internal.h"
#include "vector_attr.h"

#include <algorithm>
#include <vector>

namespace qx::filtra {

namespace {

using Kernel = std::vector<int32_t>;

// Taps of (1 + z)^(size - 1 - order) (z - 1)^order, lowest power first:
// binomial smoothing for order 0, central differences for orders 1 and 2.
Kernel derivKernel(int32_t order, int32_t size)
{
    // Multiplies the polynomial 1 by (z + 1) size - 1 - order times and by (z - 1) order times.
    // Order 1, size 3: {1} becomes {1, 1}, then {-1, 0, 1}; order 0, size 3 gives {1, 2, 1}; order
    // 2, size 3 gives {1, -2, 1}.
    Kernel k{1};
    // Multiplying by (z + a) adds a * k[i] to tap i and k[i] to tap i + 1, so the kernel grows by
    // one tap.
    auto times = [&k](int32_t a) { // k * (z + a)
        Kernel next(k.size() + 1, 0);
        for (size_t i = 0; i < k.size(); ++i) {
            next[i] += a * k[i];
            next[i + 1] += k[i];
        }
        k = next;
    };
    for (int32_t i = 0; i < size - 1 - order; ++i)
        times(1);
    for (int32_t i = 0; i < order; ++i)
        times(-1);
    return k;
}

// One separable product: ky runs down the column, kx along the row. Both have odd lengths, and
// their radius is size / 2.
struct Term {
    Kernel kx, ky;
};

// Sum of the absolute taps, so 255 times it bounds one pass over 8-bit data: {-1, 0, 1} gives 2
// and {1, 2, 1} gives 4.
int64_t absSum(const Kernel &k)
{
    int64_t s = 0;
    for (int32_t v : k)
        s += v < 0 ? -v : v;
    return s;
}

// Sets v[i] to the weighted sum of rows[t][i] over the taps, skipping zero taps such as the middle
// of {-1, 0, 1}. Each step is cast back to Acc, so the caller must pick an Acc wide enough for the
// sum.
template <typename Acc, typename Src>
[[gnu::always_inline]] inline void columnTaps(const Src *const *rows, const int32_t *k,
                                              int32_t taps, Acc *__restrict v, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        v[i] = 0;
    for (int32_t t = 0; t < taps; ++t) {
        if (k[t] == 0)
            continue;
        const Acc kt = static_cast<Acc>(k[t]);
        const Src *row = rows[t];
        for (int64_t i = 0; i < n; ++i)
            v[i] = static_cast<Acc>(v[i] + kt * static_cast<Acc>(row[i]));
    }
}

// Adds to acc rather than overwriting it, so several terms can accumulate into one row. p is the
// padded row, and tap t reads the sample t * cn further on, which is the same channel t pixels
// along.
template <typename Acc>
[[gnu::always_inline]] inline void rowTaps(const Acc *p, const int32_t *k, int32_t taps, int64_t cn,
                                           Acc *__restrict acc, int64_t n)
{
    for (int32_t t = 0; t < taps; ++t) {
        if (k[t] == 0)
            continue;
        const Acc kt = static_cast<Acc>(k[t]);
        const Acc *q = p + t * cn;
        for (int64_t i = 0; i < n; ++i)
            acc[i] = static_cast<Acc>(acc[i] + kt * q[i]);
    }
}

// Each type combination gets its own out-of-line function marked QXF_VECTOR, into which the
// always-inline template body is compiled.
QXF_VECTOR void columnTaps16(const uint8_t *const *rows, const int32_t *k, int32_t taps, int16_t *v,
                             int64_t n)
{
    columnTaps<int16_t>(rows, k, taps, v, n);
}
QXF_VECTOR void columnTaps32(const uint8_t *const *rows, const int32_t *k, int32_t taps, int32_t *v,
                             int64_t n)
{
    columnTaps<int32_t>(rows, k, taps, v, n);
}
QXF_VECTOR void columnTapsWide(const uint16_t *const *rows, const int32_t *k, int32_t taps,
                               int32_t *v, int64_t n)
{
    columnTaps<int32_t>(rows, k, taps, v, n);
}
QXF_VECTOR void rowTaps16(const int16_t *p, const int32_t *k, int32_t taps, int64_t cn,
                          int16_t *acc, int64_t n)
{
    rowTaps<int16_t>(p, k, taps, cn, acc, n);
}
QXF_VECTOR void rowTaps32(const int32_t *p, const int32_t *k, int32_t taps, int64_t cn,
                          int32_t *acc, int64_t n)
{
    rowTaps<int32_t>(p, k, taps, cn, acc, n);
}
// Clamps each 32-bit sum into the int16_t range, so 40000 becomes 32767 and -40000 becomes -32768.
QXF_VECTOR void saturate16(const int32_t *acc, int16_t *out, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// Overloads chosen by argument types let applyTerms call columnTaps and rowTaps without naming a
// lane width.
void columnTaps(const uint8_t *const *rows, const int32_t *k, int32_t taps, int16_t *v, int64_t n)
{
    columnTaps16(rows, k, taps, v, n);
}
void columnTaps(const uint8_t *const *rows, const int32_t *k, int32_t taps, int32_t *v, int64_t n)
{
    columnTaps32(rows, k, taps, v, n);
}
void columnTaps(const uint16_t *const *rows, const int32_t *k, int32_t taps, int32_t *v, int64_t n)
{
    columnTapsWide(rows, k, taps, v, n);
}
void rowTaps(const int16_t *p, const int32_t *k, int32_t taps, int64_t cn, int16_t *acc, int64_t n)
{
    rowTaps16(p, k, taps, cn, acc, n);
}
void rowTaps(const int32_t *p, const int32_t *k, int32_t taps, int64_t cn, int32_t *acc, int64_t n)
{
    rowTaps32(p, k, taps, cn, acc, n);
}

// One row of a single 3 x 3 term in 16-bit lanes, written straight into the
// destination row: the column pass into v (one value of margin each side,
// filled by the replicate rule), then the row pass.  The common Sobel
// kernels are spelled out so they cost adds instead of multiplies.
enum class Sep3 { Generic, SmoothDiff, DiffSmooth };

// v holds n + 2 * cn values and vi starts cn in, so the column results get one pixel of margin on
// each side. The row pass then reads v at offsets 0, cn and 2 * cn, which are the left neighbour,
// the pixel itself and the right neighbour.
template <Sep3 K>
[[gnu::always_inline]] inline void sep3(const uint8_t *__restrict r0, const uint8_t *__restrict r1,
                                        const uint8_t *__restrict r2, const int32_t *ky,
                                        const int32_t *kx, int64_t cn, int16_t *__restrict v,
                                        int16_t *__restrict out, int64_t n)
{
    int16_t *vi = v + cn;
    const int16_t y0 = static_cast<int16_t>(ky[0]), y1 = static_cast<int16_t>(ky[1]),
                  y2 = static_cast<int16_t>(ky[2]);
    for (int64_t i = 0; i < n; ++i) {
        // Samples are widened to int16_t before weighting. For the Sobel kernels the column value
        // stays within 4 * 255 = 1020, and the finished result stays within 2040.
        const int16_t a = r0[i], b = r1[i], c = r2[i];
        if constexpr (K == Sep3::SmoothDiff) // [1 2 1] down the column
            vi[i] = static_cast<int16_t>(a + 2 * b + c);
        else if constexpr (K == Sep3::DiffSmooth) // [-1 0 1] down the column
            vi[i] = static_cast<int16_t>(c - a);
        else
            vi[i] = static_cast<int16_t>(y0 * a + y1 * b + y2 * c);
    }
    // The margins copy the first and last pixels' column results, so they can only be filled after
    // the column loop.
    for (int64_t c = 0; c < cn; ++c) {
        v[c] = vi[c];
        vi[n + c] = vi[n - cn + c];
    }
    const int16_t x0 = static_cast<int16_t>(kx[0]), x1 = static_cast<int16_t>(kx[1]),
                  x2 = static_cast<int16_t>(kx[2]);
    const int16_t *va = v, *vb = v + cn, *vc = v + 2 * cn;
    for (int64_t i = 0; i < n; ++i) {
        if constexpr (K == Sep3::SmoothDiff) // [-1 0 1] along the row
            out[i] = static_cast<int16_t>(vc[i] - va[i]);
        else if constexpr (K == Sep3::DiffSmooth) // [1 2 1] along the row
            out[i] = static_cast<int16_t>(va[i] + 2 * vb[i] + vc[i]);
        else
            out[i] = static_cast<int16_t>(x0 * va[i] + x1 * vb[i] + x2 * vc[i]);
    }
}

// Switches once per row into one of three instantiations, so each inner loop runs with its kernel
// fixed at compile time.
QXF_VECTOR void sep3Row(Sep3 kind, const uint8_t *r0, const uint8_t *r1, const uint8_t *r2,
                        const int32_t *ky, const int32_t *kx, int64_t cn, int16_t *v, int16_t *out,
                        int64_t n)
{
    switch (kind) {
    case Sep3::SmoothDiff: sep3<Sep3::SmoothDiff>(r0, r1, r2, ky, kx, cn, v, out, n); break;
    case Sep3::DiffSmooth: sep3<Sep3::DiffSmooth>(r0, r1, r2, ky, kx, cn, v, out, n); break;
    default: sep3<Sep3::Generic>(r0, r1, r2, ky, kx, cn, v, out, n); break;
    }
}

// Sobel dx = 1 with ksize 3 makes kx {-1, 0, 1} and ky {1, 2, 1}, which is SmoothDiff, and dy = 1
// gives DiffSmooth. Scharr's {3, 10, 3} takes the Generic path.
void applySep3(const Plane &s, const Plane &d, const Term &t)
{
    const Kernel smooth{1, 2, 1}, diff{-1, 0, 1};
    const Sep3 kind = t.ky == smooth && t.kx == diff   ? Sep3::SmoothDiff
                      : t.ky == diff && t.kx == smooth ? Sep3::DiffSmooth
                                                       : Sep3::Generic;
    const int64_t n = s.rowBytes();
    std::vector<int16_t> v(static_cast<size_t>(n + 2 * s.cn));
    // clampIndex keeps the row above and the row below inside the image at the top and bottom
    // edges.
    for (int32_t y = 0; y < s.height; ++y)
        sep3Row(kind, s.row(clampIndex(y - 1, s.height)), s.row(y),
                s.row(clampIndex(y + 1, s.height)), t.ky.data(), t.kx.data(), s.cn, v.data(),
                reinterpret_cast<int16_t *>(d.row(y)), n);
}

// The terms summed into 16-bit results (Acc int16_t or int32_t, saturated)
// or, for 16-bit sources (Src uint16_t), into 32-bit ones.
template <typename Acc, typename Src = uint8_t>
void applyTerms(const Plane &s, const Plane &d, const std::vector<Term> &terms)
{
    // For each output row, acc is cleared. Each term then runs its column pass into v, padRow
    // widens v by rx pixels on each side into padded, and rowTaps adds the row pass into acc.
    // padded is sized for the largest rx, so one buffer serves every term.
    const int64_t n = static_cast<int64_t>(s.width) * s.cn, cn = s.cn;
    int32_t maxRx = 0;
    for (const Term &t : terms)
        maxRx = std::max(maxRx, static_cast<int32_t>(t.kx.size() / 2));
    std::vector<Acc> v(static_cast<size_t>(n));
    std::vector<Acc> padded(static_cast<size_t>(n + 2 * maxRx * cn));
    std::vector<Acc> acc(static_cast<size_t>(n));
    std::vector<const Src *> rows;
    for (int32_t y = 0; y < s.height; ++y) {
        std::fill(acc.begin(), acc.end(), Acc{0});
        for (const Term &t : terms) {
            const int32_t ry = static_cast<int32_t>(t.ky.size() / 2);
            const int32_t rx = static_cast<int32_t>(t.kx.size() / 2);
            rows.resize(t.ky.size());
            for (size_t j = 0; j < t.ky.size(); ++j)
                rows[j] = s.rowOf<Src>(clampIndex(static_cast<int64_t>(y) - ry + j, s.height));
            columnTaps(rows.data(), t.ky.data(), static_cast<int32_t>(t.ky.size()), v.data(), n);
            padRow(v.data(), s.width, s.cn, rx, rx, padded.data());
            rowTaps(padded.data(), t.kx.data(), static_cast<int32_t>(t.kx.size()), cn, acc.data(),
                    n);
        }
        // A 16-bit source's 32-bit sums fill a 32-bit matrix directly. 16-bit lanes are already in
        // the S16 layout. 32-bit lanes over 8-bit data are saturated into the S16 destination.
        if constexpr (sizeof(Src) == 2)
            std::memcpy(d.row(y), acc.data(), static_cast<size_t>(n) * 4);
        else if constexpr (sizeof(Acc) == 2)
            std::memcpy(d.row(y), acc.data(), static_cast<size_t>(n) * 2);
        else
            saturate16(acc.data(), reinterpret_cast<int16_t *>(d.row(y)), n);
    }
}

QxMatrix *derivative(const QxImage *src, const std::vector<Term> &terms, QxMatrix *dst)
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s, true))
        return fail(e);
    MatrixOut out;
    const bool wide = s.depth == 2;
    // A 16-bit gray source yields a one-channel 32-bit signed matrix; an 8-bit source yields a
    // 16-bit signed matrix with the source's channel count.
    const int32_t type = wide ? QX_32SC1 : QX_MAKETYPE(QX_DEPTH_S16, s.cn);
    // src is passed as a matrix so that open can detect a dst that shares its block.
    if (int32_t e = out.open(reinterpret_cast<const QxMatrix *>(src), nullptr, type, s.width,
                             s.height, dst))
        return fail(e);
    if (wide) {
        applyTerms<int32_t, uint16_t>(s, out.plane(), terms);
        return out.close();
    }
    // Largest magnitude a pass can reach.
    int64_t bound = 0;
    for (const Term &t : terms)
        bound += 255 * absSum(t.kx) * absSum(t.ky);
    // Sobel 3 x 3 gives 255 * 2 * 4 = 2040 and takes applySep3. Sobel 5 x 5 with dx = 1 gives 255
    // * 6 * 16 = 24480, which still fits 16-bit lanes. Sobel 7 x 7 gives 255 * 20 * 64 = 326400
    // and needs 32-bit lanes with saturation. The two-term Laplacian of size 5 reaches 2 * 255 * 4
    // * 16 = 32640, just inside the limit.
    if (bound <= 32767 && terms.size() == 1 && terms[0].kx.size() == 3 && terms[0].ky.size() == 3)
        applySep3(s, out.plane(), terms[0]);
    else if (bound <= 32767)
        applyTerms<int16_t>(s, out.plane(), terms);
    else
        applyTerms<int32_t>(s, out.plane(), terms);
    return out.close();
}

// The checked matrix operand of the gradient functions.
int32_t gradientPlane(const QxMatrix *m, Plane *out)
{
    // Only 16-bit and 32-bit signed depths are accepted, and the plane's cn is the channel count
    // rather than a byte count.
    if (!m || m->objKind != QX_KIND_MATRIX)
        return QX_ERR_BAD_ARGUMENT;
    if (QX_TYPE_DEPTH(m->dataType) != QX_DEPTH_S16 && QX_TYPE_DEPTH(m->dataType) != QX_DEPTH_S32)
        return QX_ERR_BAD_TYPE;
    const int32_t elem = qxElemSizeOf(m->dataType);
    if (!rowsFit(m, elem))
        return QX_ERR_BAD_ARGUMENT;
    out->data = m->data.ptr;
    out->pitch = m->pitch;
    out->width = m->width;
    out->height = m->height;
    out->cn = QX_TYPE_CHANNELS(m->dataType);
    return 0;
}

// Squares in float, so gx = 3 and gy = 4 give 5.
QXF_VECTOR void magnitudeRow(const int16_t *gx, const int16_t *gy, float *out, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const float a = gx[i], b = gy[i];
        out[i] = std::sqrt(a * a + b * b);
    }
}

// 32-bit derivatives (of 16-bit images) square in double: their squares
// pass float's exact range.
void magnitudeRow(const int32_t *gx, const int32_t *gy, float *out, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const double a = gx[i], b = gy[i];
        out[i] = static_cast<float>(std::sqrt(a * a + b * b));
    }
}

// The angle of (gx, gy) is given in degrees in [0, 360). gx = 0 with gy = -1 gives -90, which
// becomes 270. A small negative angle whose sum rounds to 360.0f in float is answered as 0, and gx
// = gy = 0 gives 0.
template <typename T> void directionRow(const T *gx, const T *gy, float *out, int64_t n)
{
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    for (int64_t i = 0; i < n; ++i) {
        double a = std::atan2(static_cast<double>(gy[i]), static_cast<double>(gx[i])) * kDegrees;
        if (a < 0)
            a += 360;
        float f = static_cast<float>(a);
        out[i] = f >= 360.f ? 0.f : f;
    }
}

// Both operands must have the same element type and size. The result is float with their channel
// count, and a dst overlapping either operand goes through a temporary.
QxMatrix *gradient(const QxMatrix *dx, const QxMatrix *dy, QxMatrix *dst, bool magnitude)
{
    Plane px, py;
    if (int32_t e = gradientPlane(dx, &px))
        return fail(e);
    if (int32_t e = gradientPlane(dy, &py))
        return fail(e);
    if (dx->dataType != dy->dataType || px.width != py.width || px.height != py.height)
        return fail(QX_ERR_MISMATCH);
    MatrixOut out;
    if (int32_t e = out.open(dx, dy, QX_MAKETYPE(QX_DEPTH_F32, px.cn), px.width, px.height, dst))
        return fail(e);
    const Plane &d = out.plane();
    const int64_t n = static_cast<int64_t>(px.width) * px.cn;
    // The 32-bit depth comes from derivatives of 16-bit sources and uses the double-precision
    // magnitude.
    const bool wide = QX_TYPE_DEPTH(dx->dataType) == QX_DEPTH_S32;
    for (int32_t y = 0; y < px.height; ++y) {
        float *o = reinterpret_cast<float *>(d.row(y));
        if (wide && magnitude)
            magnitudeRow(px.rowOf<int32_t>(y), py.rowOf<int32_t>(y), o, n);
        else if (wide)
            directionRow(px.rowOf<int32_t>(y), py.rowOf<int32_t>(y), o, n);
        else if (magnitude)
            magnitudeRow(px.rowOf<int16_t>(y), py.rowOf<int16_t>(y), o, n);
        else
            directionRow(px.rowOf<int16_t>(y), py.rowOf<int16_t>(y), o, n);
    }
    return out.close();
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

// Accepts dx and dy from 0 to 2 with at least one of them nonzero, and ksize 1, 3, 5 or 7. The
// work runs under qx::guardedNoMemory with nullptr as its fallback result.
extern "C" QX_API QxMatrix *qxfSobel(const QxImage *src, int32_t dx, int32_t dy, int32_t ksize,
                                     QxMatrix *dst) noexcept
{
    if (dx < 0 || dy < 0 || dx > 2 || dy > 2 || dx + dy < 1)
        return fail(QX_ERR_BAD_ARGUMENT);
    if (ksize != 1 && ksize != 3 && ksize != 5 && ksize != 7)
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxMatrix *>(nullptr, [&] {
        // Size 1 differentiates over three pixels and does not smooth.
        const int32_t sx = ksize == 1 ? (dx > 0 ? 3 : 1) : ksize;
        const int32_t sy = ksize == 1 ? (dy > 0 ? 3 : 1) : ksize;
        // The aggregate order puts the kernel from dx in kx (along the row) and the one from dy in
        // ky (down the column).
        return derivative(src, {Term{derivKernel(dx, sx), derivKernel(dy, sy)}}, dst);
    });
}

extern "C" QX_API QxMatrix *qxfScharr(const QxImage *src, int32_t dx, int32_t dy,
                                      QxMatrix *dst) noexcept
{
    // Exactly one of dx and dy must be 1 and the other 0, since negatives are rejected and the sum
    // must be 1.
    if (dx < 0 || dy < 0 || dx + dy != 1)
        return fail(QX_ERR_BAD_ARGUMENT);
    return qx::guardedNoMemory<QxMatrix *>(nullptr, [&] {
        const Kernel diff{-1, 0, 1}, smooth{3, 10, 3};
        // dx selects kx = {-1, 0, 1} with ky = {3, 10, 3}, and dy swaps the two. Its bound is 255
        // * 2 * 16 = 8160.
        return derivative(src, {dx ? Term{diff, smooth} : Term{smooth, diff}}, dst);
    });
}

extern "C" QX_API QxMatrix *qxfLaplacian(const QxImage *src, int32_t ksize, QxMatrix *dst) noexcept
{
    if (ksize != 1 && ksize != 3 && ksize != 5 && ksize != 7)
        return fail(QX_ERR_BAD_SIZE);
    return qx::guardedNoMemory<QxMatrix *>(nullptr, [&] {
        // The result is the sum of the second differences along x and along y. With ksize 1 the
        // terms are {1, -2, 1} by {1} and {1} by {1, -2, 1}, which add up to a cross of four 1s
        // around a centre of -4.
        const int32_t smooth = ksize == 1 ? 1 : ksize, diff = ksize == 1 ? 3 : ksize;
        return derivative(src,
                          {Term{derivKernel(2, diff), derivKernel(0, smooth)},
                           Term{derivKernel(0, smooth), derivKernel(2, diff)}},
                          dst);
    });
}

extern "C" QX_API QxMatrix *qxfMagnitude(const QxMatrix *dx, const QxMatrix *dy,
                                         QxMatrix *dst) noexcept
{
    // The magnitude is sqrt(dx^2 + dy^2) per element.
    return qx::guardedNoMemory<QxMatrix *>(nullptr, [&] { return gradient(dx, dy, dst, true); });
}

extern "C" QX_API QxMatrix *qxfDirection(const QxMatrix *dx, const QxMatrix *dy,
                                         QxMatrix *dst) noexcept
{
    // The direction is atan2 in degrees, from 0 up to but not including 360, per element.
    return qx::guardedNoMemory<QxMatrix *>(nullptr, [&] { return gradient(dx, dy, dst, false); });
}

// warp.cpp - qxfWarpAffine, qxfWarpPerspective and qxfRotate.
//
// Every destination pixel is mapped back into the source.  The source
// point is taken in 1/32 pixel steps: affine maps advance a fixed-point
// position (2^-10 pixel) along the row, perspective maps divide per pixel.
// Bilinear weights of the 32 x 32 sub-pixel positions are exact multiples
// of 2^-15.  Pixels that map outside the source take the fill value, and
// the pixels whose 2 x 2 neighbourhood straddles the edge blend the fill in
// for the neighbours that are outside.
#include "filtra_internal.h"
#include "qx_cpu.h"
#include "vector_attr.h"
#include "warp_avx2.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace qx::filtra {

namespace {

constexpr int32_t kSubBits = 5; // 1/32 pixel
constexpr int32_t kSub = 1 << kSubBits;
constexpr int32_t kPosBits = 10; // affine positions in 2^-10 pixel
constexpr int32_t kWeightBits = 15;

// Rounds to nearest (ties to even) and saturates to the 32-bit range.
inline int32_t satRound(double v) noexcept
{
    if (!(v > INT_MIN)) // NaN too
        return INT_MIN;
    if (v >= INT_MAX)
        return INT_MAX;
    return static_cast<int32_t>(std::nearbyint(v));
}

// The four bilinear weights of every sub-pixel position, sum 2^15 each.
struct WeightTable {
    int32_t w[kSub * kSub][4];
    WeightTable() noexcept
    {
        for (int32_t fy = 0; fy < kSub; ++fy)
            for (int32_t fx = 0; fx < kSub; ++fx) {
                int32_t *t = w[fy * kSub + fx];
                // (kSub - f) * 2^15 / kSub^2 = (kSub - f) * 32 exactly.
                t[0] = (kSub - fx) * (kSub - fy) * 32;
                t[1] = fx * (kSub - fy) * 32;
                t[2] = (kSub - fx) * fy * 32;
                t[3] = fx * fy * 32;
            }
    }
};

const WeightTable &weights()
{
    static const WeightTable table;
    return table;
}

struct Sampler {
    Plane s;
    uint8_t fill[4];
    bool linear;
    const WeightTable *table;

    // Writes the destination pixel from the source point (X, Y) in 1/32
    // pixel (linear) or whole pixels (nearest).
    inline void pixel(int64_t X, int64_t Y, uint8_t *out) const noexcept
    {
        const int32_t cn = s.cn;
        if (!linear) {
            if (X >= 0 && Y >= 0 && X < s.width && Y < s.height)
                std::memcpy(out, s.row(Y) + X * cn, cn);
            else
                std::memcpy(out, fill, cn);
            return;
        }
        const int64_t sx = X >> kSubBits, sy = Y >> kSubBits;
        const int32_t *w = table->w[(Y & (kSub - 1)) * kSub + (X & (kSub - 1))];
        if (sx >= 0 && sy >= 0 && sx + 1 < s.width && sy + 1 < s.height) {
            const uint8_t *p0 = s.row(sy) + sx * cn, *p1 = p0 + s.pitch;
            for (int32_t c = 0; c < cn; ++c)
                out[c] = static_cast<uint8_t>((p0[c] * w[0] + p0[c + cn] * w[1] + p1[c] * w[2] +
                                               p1[c + cn] * w[3] + (1 << (kWeightBits - 1))) >>
                                              kWeightBits);
            return;
        }
        if (sx >= s.width || sx + 1 < 0 || sy >= s.height || sy + 1 < 0) {
            std::memcpy(out, fill, cn);
            return;
        }
        const uint8_t *corner[4];
        for (int32_t k = 0; k < 4; ++k) {
            const int64_t x = sx + (k & 1), y = sy + (k >> 1);
            corner[k] = x >= 0 && y >= 0 && x < s.width && y < s.height ? s.row(y) + x * cn : fill;
        }
        for (int32_t c = 0; c < cn; ++c)
            out[c] = static_cast<uint8_t>((corner[0][c] * w[0] + corner[1][c] * w[1] +
                                           corner[2][c] * w[2] + corner[3][c] * w[3] +
                                           (1 << (kWeightBits - 1))) >>
                                          kWeightBits);
    }
};

// Source positions of a row of an affine warp: X = X0 + dx[x] in 2^-10
// pixel, brought to the sampler's unit with the rounding of the unit.
void affineRows(const Sampler &smp, const double *m, const Plane &d)
{
    const int32_t shift = smp.linear ? kPosBits - kSubBits : kPosBits;
    const int32_t half = smp.linear ? (1 << kPosBits) / kSub / 2 : (1 << kPosBits) / 2;
    const double scale = 1 << kPosBits;
    std::vector<int32_t> adx(static_cast<size_t>(d.width)), bdx(static_cast<size_t>(d.width));
    for (int32_t x = 0; x < d.width; ++x) {
        adx[x] = satRound(m[0] * x * scale);
        bdx[x] = satRound(m[3] * x * scale);
    }
    // Gray bilinear rows go eight pixels at a time where the positions and
    // the source's offsets fit 32 bits.
    constexpr int64_t kLimit = int64_t{1} << 30;
    bool vector = smp.linear && smp.s.cn == 1 && qx::cpuHasAvx2() &&
                  static_cast<int64_t>(smp.s.height) * smp.s.pitch < (int64_t{1} << 31);
    for (int32_t x = 0; x < d.width && vector; ++x)
        vector = std::abs(int64_t{adx[x]}) < kLimit && std::abs(int64_t{bdx[x]}) < kLimit;
    std::vector<uint8_t> skipped(vector ? static_cast<size_t>(d.width / 8) : 0);
    for (int32_t y = 0; y < d.height; ++y) {
        const int64_t x0 = static_cast<int64_t>(satRound((m[1] * y + m[2]) * scale)) + half;
        const int64_t y0 = static_cast<int64_t>(satRound((m[4] * y + m[5]) * scale)) + half;
        uint8_t *out = d.row(y);
        int32_t x = 0;
        if (vector && std::abs(x0) < kLimit && std::abs(y0) < kLimit) {
            const int32_t done =
                affineRowGrayAvx2(smp.s.data, static_cast<int32_t>(smp.s.pitch), smp.s.width,
                                  smp.s.height, static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                  adx.data(), bdx.data(), d.width, out, skipped.data());
            for (int32_t g = 0; g < done / 8; ++g)
                if (skipped[g])
                    for (int32_t xx = 8 * g; xx < 8 * g + 8; ++xx)
                        smp.pixel((x0 + adx[xx]) >> shift, (y0 + bdx[xx]) >> shift, out + xx);
            x = done;
        }
        for (; x < d.width; ++x)
            smp.pixel((x0 + adx[x]) >> shift, (y0 + bdx[x]) >> shift, out + x * smp.s.cn);
    }
}

void perspectiveRows(const Sampler &smp, const double *m, const Plane &d)
{
    const double unit = smp.linear ? kSub : 1;
    for (int32_t y = 0; y < d.height; ++y) {
        const double x0 = m[1] * y + m[2], y0 = m[4] * y + m[5], w0 = m[7] * y + m[8];
        uint8_t *out = d.row(y);
        for (int32_t x = 0; x < d.width; ++x) {
            double w = w0 + m[6] * x;
            w = w != 0 ? unit / w : 0;
            const double fx =
                std::max<double>(INT_MIN, std::min<double>(INT_MAX, (x0 + m[0] * x) * w));
            const double fy =
                std::max<double>(INT_MIN, std::min<double>(INT_MAX, (y0 + m[3] * x) * w));
            smp.pixel(satRound(fx), satRound(fy), out + x * smp.s.cn);
        }
    }
}

bool allFinite(const double *m, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!isFinite(m[i]))
            return false;
    return true;
}

// Checks the common arguments and runs rows(sampler, plane) into the result.
template <typename Rows>
QxImage *warp(const QxImage *src, int32_t width, int32_t height, int32_t flags, uint32_t fill,
              QxImage *dst, Rows &&rows)
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s))
        return fail(e);
    const int32_t interpolation = flags & ~QXF_WARP_INVERSE;
    if (interpolation != QXF_NEAREST && interpolation != QXF_LINEAR)
        return fail(QX_ERR_BAD_ARGUMENT);
    if (!resultSizeOk(width, height))
        return fail(QX_ERR_BAD_SIZE);
    ImageOut out;
    if (int32_t e = out.open(src, src->imageType, width, height, dst))
        return fail(e);
    Sampler smp{s, {}, interpolation == QXF_LINEAR, &weights()};
    for (int32_t c = 0; c < 4; ++c)
        smp.fill[c] = static_cast<uint8_t>(fill >> (8 * c));
    rows(smp, out.plane());
    return out.close();
}

} // namespace

} // namespace qx::filtra

using namespace qx::filtra;

extern "C" QX_API QxImage *qxfWarpAffine(const QxImage *src, const QxfAffine *matrix, int32_t width,
                                         int32_t height, int32_t flags, uint32_t fill,
                                         QxImage *dst) noexcept
{
    if (!matrix)
        return fail(QX_ERR_BAD_ARGUMENT);
    QxfAffine m = *matrix;
    if (!allFinite(m.m, 6))
        return fail(QX_ERR_BAD_ARGUMENT);
    if (!(flags & QXF_WARP_INVERSE) && !qxfInvertAffine(&m, &m))
        return nullptr;
    return qx::guardedNoMemory<QxImage *>(nullptr, [&] {
        return warp(src, width, height, flags, fill, dst,
                    [&](const Sampler &smp, const Plane &d) { affineRows(smp, m.m, d); });
    });
}

extern "C" QX_API QxImage *qxfWarpPerspective(const QxImage *src, const QxfPerspective *matrix,
                                              int32_t width, int32_t height, int32_t flags,
                                              uint32_t fill, QxImage *dst) noexcept
{
    if (!matrix)
        return fail(QX_ERR_BAD_ARGUMENT);
    QxfPerspective m = *matrix;
    if (!allFinite(m.m, 9))
        return fail(QX_ERR_BAD_ARGUMENT);
    if (!(flags & QXF_WARP_INVERSE) && !qxfInvertPerspective(&m, &m))
        return nullptr;
    return qx::guardedNoMemory<QxImage *>(nullptr, [&] {
        return warp(src, width, height, flags, fill, dst,
                    [&](const Sampler &smp, const Plane &d) { perspectiveRows(smp, m.m, d); });
    });
}

extern "C" QX_API QxImage *qxfRotate(const QxImage *src, double angle, double cx, double cy,
                                     int32_t expand, int32_t interpolation, uint32_t fill,
                                     QxImage *dst) noexcept
{
    Plane s;
    if (int32_t e = sourcePlane(src, &s))
        return fail(e);
    QxfAffine m;
    if (!isFinite(cx) || !isFinite(cy) || !qxfRotationMatrix(angle, cx, cy, 1.0, &m))
        return fail(QX_ERR_BAD_ARGUMENT);
    if (interpolation != QXF_NEAREST && interpolation != QXF_LINEAR)
        return fail(QX_ERR_BAD_ARGUMENT);
    int64_t width = s.width, height = s.height;
    if (expand) {
        // The bounding box of the turned picture's corners (pixel edges).
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int32_t k = 0; k < 4; ++k) {
            const double px = (k & 1) ? s.width - 0.5 : -0.5, py = (k & 2) ? s.height - 0.5 : -0.5;
            const double qx = m.m[0] * px + m.m[1] * py + m.m[2];
            const double qy = m.m[3] * px + m.m[4] * py + m.m[5];
            x0 = std::min(x0, qx), x1 = std::max(x1, qx);
            y0 = std::min(y0, qy), y1 = std::max(y1, qy);
        }
        // A size a hair above a whole number comes from rounding (a quarter
        // turn), not from the picture.
        const double w = std::ceil(x1 - x0 - 1e-6), h = std::ceil(y1 - y0 - 1e-6);
        if (!(w <= QXF_MAX_SIDE) || !(h <= QXF_MAX_SIDE))
            return fail(QX_ERR_BAD_SIZE);
        width = std::max<int64_t>(1, static_cast<int64_t>(w));
        height = std::max<int64_t>(1, static_cast<int64_t>(h));
        // Centre the box in the new image.
        m.m[2] += (width - 1) / 2.0 - (x0 + x1) / 2;
        m.m[5] += (height - 1) / 2.0 - (y0 + y1) / 2;
    }
    return qxfWarpAffine(src, &m, static_cast<int32_t>(width), static_cast<int32_t>(height),
                         interpolation, fill, dst);
}

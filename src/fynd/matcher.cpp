// matcher.cpp - the template laid out once per search, and the score of one
// placement formed from the kernel's exact integer sums.
//
// Methods 5 and -5 divide the means by the box area n, also with a mask of
// c < n pixels.  Expanding sum_m (t - St/n)(s - Ss/n) gives
//   (n^2 Sts - St Ss (2n - c)) / n^2
// (St, Ss, Sts sums over the mask), and the same with s = t or t = s for the
// two variances.  The numerators are exact in 128-bit integers, so each
// score is rounded only when it is formed, and a template compared with
// itself gives exactly equal covariance and variances (a coefficient of 1).
#include "fynd_internal.h"

#include "qx_cpu.h"

#include <cmath>
#include <cstring>

namespace qx::fynd {

namespace {

int32_t sumKindOf(int32_t searched) noexcept
{
    switch (searched) {
    case 1: return kDiffer;
    case 2: return kAbsDiff;
    case 3: return kSqDiff;
    case 4: return kProduct;
    case -4: return kProductSq;
    case 5: return kProductSum;
    default: return kProductSumSq;
    }
}

using Wide = __int128;

// n^2 * sumXY - sumX * sumY * (2n - c), exactly.
Wide centredNumerator(int64_t n, int64_t c, uint64_t sumX, uint64_t sumY, uint64_t sumXY) noexcept
{
    return static_cast<Wide>(n) * n * static_cast<Wide>(sumXY) -
           static_cast<Wide>(sumX) * static_cast<Wide>(sumY) * (2 * n - c);
}

} // namespace

bool Matcher::prepare(const QxImage *scene, const QxImage *templ, const QxImage *mask,
                      int32_t searched, int32_t level) noexcept
{
    const int32_t tw = templ->width, th = templ->height;
    level_ = level < 0 ? bestKernelLevel() : level;
    kernel_ = kernelFor(level_);
    scene_ = scene->data.ptr;
    pitch_ = scene->pitch;
    sceneWidth_ = scene->width;
    sceneHeight_ = scene->height;
    masked_ = mask != nullptr;
    boxSums_ = false;
    searched_ = searched;
    box_ = static_cast<int64_t>(tw) * th;
    if (!mask && searched >= 1 && searched <= 3) {
        // The differences need neither words nor a mask: the kernels read
        // the template's own rows.
        tpl_ = KernelTemplate{templ->data.ptr,    templ->pitch, nullptr, nullptr, 0, tw, th,
                              sumKindOf(searched)};
        area_ = box_;
        return true;
    }
    const int64_t stride = (static_cast<int64_t>(tw) + kRowAlign - 1) / kRowAlign * kRowAlign;
    int64_t plane = 0, total = 0;
    // bytes, words (two bytes each) and, with a mask, mask bytes
    if (!mulSize(stride, th, &plane) || !mulSize(plane, mask ? 4 : 3, &total) ||
        !block_.allocate(total))
        return false;
    uint8_t *bytes = block_.get();
    auto *words = reinterpret_cast<uint16_t *>(bytes + plane);
    uint8_t *in = mask ? bytes + 3 * plane : nullptr;
    std::memset(bytes, 0, static_cast<size_t>(total));

    uint64_t sumT = 0, sumTT = 0;
    int64_t area = 0;
    for (int32_t y = 0; y < th; ++y) {
        const uint8_t *t = templ->data.ptr + static_cast<int64_t>(y) * templ->pitch;
        const uint8_t *m = mask ? mask->data.ptr + static_cast<int64_t>(y) * mask->pitch : nullptr;
        const int64_t row = y * stride;
        std::memcpy(bytes + row, t, static_cast<size_t>(tw));
        for (int32_t x = 0; x < tw; ++x) {
            const bool inside = !m || m[x] != 0;
            if (in)
                in[row + x] = inside ? 0xFF : 0;
            if (!inside)
                continue;
            words[row + x] = t[x];
            sumT += t[x];
            sumTT += static_cast<uint64_t>(t[x]) * t[x];
            ++area;
        }
    }
    tpl_ = KernelTemplate{bytes, stride, words, in, stride, tw, th, sumKindOf(searched)};
    area_ = area;
    sumT_ = sumT;
    sumTT_ = sumTT;
    boxSq_ = static_cast<double>(box_) * static_cast<double>(box_);
    varT_ = static_cast<double>(centredNumerator(box_, area, sumT, sumT, sumTT)) / boxSq_;
    return true;
}

bool Matcher::useBoxSums() noexcept
{
    if (boxSums_)
        return true;
    if (masked_ || (searched_ != 5 && searched_ != -5))
        return false;
    // Two tables of (width + 1) x (height + 1) 64-bit sums; beyond half a
    // gigabyte the per-placement sums are left as they are.
    const int64_t cols = static_cast<int64_t>(sceneWidth_) + 1;
    int64_t plane = 0, entries = 0;
    if (!mulSize(cols, static_cast<int64_t>(sceneHeight_) + 1, &plane) ||
        !mulSize(plane, 2, &entries) || entries > (int64_t{1} << 26) ||
        !boxTables_.allocate(entries))
        return false;
    uint64_t *sums = boxTables_.get(), *squares = sums + plane;
    std::memset(sums, 0, sizeof(uint64_t) * static_cast<size_t>(cols));
    std::memset(squares, 0, sizeof(uint64_t) * static_cast<size_t>(cols));
    for (int32_t y = 0; y < sceneHeight_; ++y) {
        const uint8_t *row = scene_ + static_cast<int64_t>(y) * pitch_;
        const uint64_t *above = sums + y * cols, *aboveSq = squares + y * cols;
        uint64_t *out = sums + (y + 1) * cols, *outSq = squares + (y + 1) * cols;
        uint64_t run = 0, runSq = 0;
        out[0] = outSq[0] = 0;
        for (int32_t x = 0; x < sceneWidth_; ++x) {
            run += row[x];
            runSq += static_cast<uint64_t>(row[x]) * row[x];
            out[x + 1] = above[x + 1] + run;
            outSq[x + 1] = aboveSq[x + 1] + runSq;
        }
    }
    signed_.allocate(0);
    signedStride_ = 0;
    if (level_ >= 2 && cpuHasAvx512Vnni()) {
        const int64_t stride =
            (static_cast<int64_t>(tpl_.width) + kRowAlign - 1) / kRowAlign * kRowAlign;
        int64_t bytes = 0;
        if (mulSize(stride, tpl_.height, &bytes) && signed_.allocate(bytes)) {
            std::memset(signed_.get(), 0, static_cast<size_t>(bytes));
            for (int32_t y = 0; y < tpl_.height; ++y)
                for (int32_t x = 0; x < tpl_.width; ++x)
                    signed_[y * stride + x] = static_cast<int8_t>(
                        static_cast<int32_t>(tpl_.bytes[y * tpl_.bytesStride + x]) - 128);
            signedStride_ = stride;
        }
    }
    productTpl_ = tpl_;
    productTpl_.kind = kProduct;
    boxCols_ = cols;
    boxPlane_ = plane;
    boxSums_ = true;
    return true;
}

// The sum of a table's values over the placement at (x, y).
uint64_t Matcher::boxSum(const uint64_t *table, int32_t x, int32_t y) const noexcept
{
    const uint64_t *top = table + static_cast<int64_t>(y) * boxCols_ + x;
    const uint64_t *bottom = top + static_cast<int64_t>(tpl_.height) * boxCols_;
    return bottom[tpl_.width] - top[tpl_.width] - bottom[0] + top[0];
}

double Matcher::score(int32_t x, int32_t y) const noexcept
{
    const uint8_t *at = scene_ + static_cast<int64_t>(y) * pitch_ + x;
    Sums s;
    if (boxSums_) {
        s.b = boxSum(boxTables_.get(), x, y);
        s.c = boxSum(boxTables_.get() + boxPlane_, x, y);
        s.a = signedStride_
                  ? static_cast<uint64_t>(productVnni(signed_.get(), signedStride_, tpl_.width,
                                                      tpl_.height, at, pitch_) +
                                          128 * static_cast<int64_t>(s.b))
                  : kernel_(productTpl_, at, pitch_).a;
    } else {
        s = kernel_(tpl_, at, pitch_);
    }
    return fromSums(s);
}

void Matcher::scoreRow(const int32_t *x, int32_t y, int32_t n, double *out) const noexcept
{
    if (!boxSums_ || !signedStride_ || n < 2) {
        for (int32_t k = 0; k < n; ++k)
            out[k] = score(x[k], y);
        return;
    }
    // Fewer than four: the spare places repeat the last placement.
    int64_t off[4], products[4];
    for (int32_t k = 0; k < 4; ++k)
        off[k] = x[k < n ? k : n - 1];
    productRow4(signed_.get(), signedStride_, tpl_.width, tpl_.height,
                scene_ + static_cast<int64_t>(y) * pitch_, pitch_, off, products);
    for (int32_t k = 0; k < n; ++k) {
        Sums s;
        s.b = boxSum(boxTables_.get(), x[k], y);
        s.c = boxSum(boxTables_.get() + boxPlane_, x[k], y);
        s.a = static_cast<uint64_t>(products[k] + 128 * static_cast<int64_t>(s.b));
        out[k] = fromSums(s);
    }
}

// The raw score of a placement from its sums.
double Matcher::fromSums(const Sums &s) const noexcept
{
    switch (searched_) {
    case -4: {
        const double root = std::sqrt(static_cast<double>(sumTT_) * static_cast<double>(s.c));
        return root <= 1e-11 ? -1.0 : static_cast<double>(s.a) / root;
    }
    case 5: return static_cast<double>(centredNumerator(box_, area_, sumT_, s.b, s.a)) / boxSq_;
    case -5: {
        const double cov =
            static_cast<double>(centredNumerator(box_, area_, sumT_, s.b, s.a)) / boxSq_;
        const double varS =
            static_cast<double>(centredNumerator(box_, area_, s.b, s.b, s.c)) / boxSq_;
        const double root = std::sqrt(varT_ * varS);
        return root <= 1e-9 ? 0.0 : cov / root;
    }
    default: // 1 to 4: the sum itself
        return static_cast<double>(s.a);
    }
}

} // namespace qx::fynd

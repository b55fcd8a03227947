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
    kernel_ = kernelFor(level < 0 ? bestKernelLevel() : level);
    scene_ = scene->data.ptr;
    pitch_ = scene->pitch;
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

double Matcher::score(int32_t x, int32_t y) const noexcept
{
    const Sums s = kernel_(tpl_, scene_ + static_cast<int64_t>(y) * pitch_ + x, pitch_);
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

// median_hist.h - the sliding window of the constant-time median, shared
// by its baseline form (median.cpp) and its AVX2 form (median_avx2.cpp,
// built for that extension): both expand slideChannel over their own set
// of histogram operations.
#ifndef QX_FILTRA_MEDIAN_HIST_H
#define QX_FILTRA_MEDIAN_HIST_H

#include "filtra_internal.h"

#include <cstdint>
#include <type_traits>

namespace qx::filtra {

struct alignas(32) Hist16 {
    uint16_t v[16];
};

// The state of one stripe: byte columns [c0, c1) of the destination, and
// the column histograms of the columns [h0, h0 + cols) its windows reach.
struct Stripe {
    const Plane *s, *d;
    int32_t r;
    int64_t c0, c1, h0, cols;
    Hist16 *coarse; // cols
    Hist16 *fine;   // 16 * cols: coarse bin b of column c at b * cols + c
};

// One copy per file: the AVX2 file's copy must never stand in for the
// baseline's.
namespace {

// The x loop for one row and one channel is written once over a small set
// of histogram operations, given for AVX2 (a histogram of 16 counts is one
// register) and for any processor.
struct ScalarOps {
    using H = Hist16;
    using B = uint32_t; // a count of pixels below a bin
    static B none() { return 0; }
    static H load(const Hist16 &h) { return h; }
    static void store(Hist16 &to, const H &h) { to = h; }
    static H zero() { return Hist16{}; }
    static H add(H a, const Hist16 &b)
    {
        for (int i = 0; i < 16; ++i)
            a.v[i] = static_cast<uint16_t>(a.v[i] + b.v[i]);
        return a;
    }
    static H slide(H a, const Hist16 &plus, const Hist16 &minus)
    {
        for (int i = 0; i < 16; ++i)
            a.v[i] = static_cast<uint16_t>(a.v[i] + plus.v[i] - minus.v[i]);
        return a;
    }
    // The first bin at which the running count, starting from *below,
    // passes rank; *below becomes the count of the bins before it.
    static int find(const H &h, uint32_t rank, B *below)
    {
        uint32_t sum = *below;
        int b = 0;
        while (b < 15 && sum + h.v[b] <= rank)
            sum += h.v[b++];
        *below = sum;
        return b;
    }
};

template <typename Ops> inline void slideChannel(const Stripe &st, uint8_t *out, int64_t ch)
{
    const Plane &s = *st.s;
    const int64_t cn = s.cn;
    const int32_t r = st.r, k = 2 * r + 1, w = s.width;
    const uint32_t rank = static_cast<uint32_t>(k) * k / 2;
    // Pixels x0 .. x1 - 1 of this channel lie in the stripe.
    const int64_t x0 = (st.c0 - ch + cn - 1) / cn, x1 = (st.c1 - ch + cn - 1) / cn;
    if (x0 >= x1)
        return;
    auto colOf = [&](int64_t x) { return (x < 0 ? 0 : x >= w ? w - 1 : x) * cn + ch - st.h0; };
    typename Ops::H hc = Ops::zero();
    for (int32_t i = 0; i < k; ++i)
        hc = Ops::add(hc, st.coarse[colOf(x0 - r + i)]);
    Hist16 hf[16];
    int64_t fresh[16]; // the x each fine segment was last brought to
    for (int b = 0; b < 16; ++b)
        fresh[b] = x0 - 2 * k; // stale: summed afresh on first use
    // Away from the image's left and right ends (every column a step can
    // reach lies inside) the column of pixel x needs no clamping.
    auto step = [&](int64_t x, auto inner) {
        auto col = [&](int64_t xx) {
            if constexpr (decltype(inner)::value)
                return xx * cn + ch - st.h0;
            else
                return colOf(xx);
        };
        typename Ops::B below = Ops::none();
        const int b = Ops::find(hc, rank, &below);
        typename Ops::H seg;
        const Hist16 *fineB = st.fine + b * st.cols;
        // Sliding a stale segment costs two loads a step, summing it afresh
        // k loads: take the cheaper.
        if (2 * (x - fresh[b]) > k) {
            seg = Ops::zero();
            for (int32_t i = 0; i < k; ++i)
                seg = Ops::add(seg, fineB[col(x - r + i)]);
        } else {
            seg = Ops::load(hf[b]);
            for (int64_t xx = fresh[b] + 1; xx <= x; ++xx)
                seg = Ops::slide(seg, fineB[col(xx + r)], fineB[col(xx - r - 1)]);
        }
        Ops::store(hf[b], seg);
        fresh[b] = x;
        const int v = Ops::find(seg, rank, &below);
        out[x * cn + ch] = static_cast<uint8_t>(b * 16 + v);
        if (x + 1 < x1)
            hc = Ops::slide(hc, st.coarse[col(x + r + 1)], st.coarse[col(x - r)]);
    };
    for (int64_t x = x0; x < x1; ++x) {
        if (x >= 2 * k && x + r + 1 < w)
            step(x, std::true_type{});
        else
            step(x, std::false_type{});
    }
}

} // namespace

// One output row of a stripe, every channel.
void slideRowBase(const Stripe &st, uint8_t *out);
void slideRowAvx2(const Stripe &st, uint8_t *out);

} // namespace qx::filtra

#endif // QX_FILTRA_MEDIAN_HIST_H

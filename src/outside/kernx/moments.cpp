// moments.cpp - iqxCalcMoment: raw moments m00, m01, m10 of a one-byte
// image, summed exactly in integers.
#include "qx_wide.h"
#include <qx/kernx.h>

namespace {

struct Sums {
    unsigned __int128 v = 0, yv = 0, xv = 0;
};

// Per row the sums fit 64 bits whenever 255 * width^2 does; wider rows
// (beyond 2^28 pixels) take the 128-bit path.
template <typename RowSum> void sumRows(const QxImage *img, Sums *s)
{
    for (int32_t y = 0; y < img->height; ++y) {
        const uint8_t *p = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        RowSum v = 0, xv = 0;
        for (int32_t x = 0; x < img->width; ++x) {
            v += p[x];
            xv += static_cast<RowSum>(x) * p[x];
        }
        s->v += v;
        s->xv += xv;
        s->yv += static_cast<unsigned __int128>(v) * static_cast<uint32_t>(y);
    }
}

} // namespace

extern "C" {

QX_API int32_t iqxCalcMoment(const QxImage *image, double *m00, double *m01, double *m10) noexcept
{
    if (qx::refuse16(image))
        return 0;
    auto put = [&](double a, double b, double c) {
        if (m00)
            *m00 = a;
        if (m01)
            *m01 = b;
        if (m10)
            *m10 = c;
    };
    const bool usable =
        image != nullptr && (image->imageType == QIT_BIN || image->imageType == QIT_GRAY) &&
        image->data.ptr != nullptr && image->width > 0 && image->height > 0 &&
        image->pitch >= image->width &&
        (image->size <= 0 ||
         (image->height - 1) * static_cast<int64_t>(image->pitch) + image->width <= image->size);
    if (!usable) {
        put(0, 0, 0);
        return 0;
    }
    Sums s;
    if (image->width < (1 << 28))
        sumRows<uint64_t>(image, &s);
    else
        sumRows<unsigned __int128>(image, &s);
    put(static_cast<double>(s.v), static_cast<double>(s.yv), static_cast<double>(s.xv));
    return 1;
}

} // extern "C"

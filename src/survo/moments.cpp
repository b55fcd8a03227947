// moments.cpp - moment and box measures of the object in a binary image:
// centroid, orientation, roundness, the box of all set pixels and the box
// of the largest outline, and the ellipse of the longest outline.
#include <qx/geon.h>
#include <qx/kernx.h>
#include <qx/pelo.h>
#include <qx/pixo.h>
#include <qx/survo.h>

#include "qx_internal.h"
#include "qx_pool.h"

#include "qx_wide.h"
#include <cmath>

namespace {

bool binary(const QxImage *img)
{
    return img != nullptr && img->imageType == QIT_BIN && img->data.ptr != nullptr &&
           img->width > 0 && img->height > 0 && img->pitch >= img->width;
}

// The image a measure with a value argument reads: the caller's own, or a
// private copy whose set pixels hold value.  Destroys the copy on scope exit.
// The image library reports through the last error; these measures leave
// the caller's value as it was.
class Measured {
public:
    Measured(const QxImage *img, int32_t value) : img_(img)
    {
        if (value == 0)
            return;
        copy_ = qxiClone(img, nullptr);
        if (copy_ != nullptr)
            qxSetPixelEx(copy_, 0, value, 1);
        img_ = copy_;
    }
    ~Measured() { qxDestroyImage(copy_); }
    Measured(const Measured &) = delete;
    Measured &operator=(const Measured &) = delete;

    const QxImage *get() const { return img_; }

private:
    qx::KeepLastError keep_; // destroyed last: after the copy is gone
    const QxImage *img_;
    QxImage *copy_ = nullptr;
};

struct Moments {
    double m00, xbar, ybar;
    double mu20, mu02, mu11; // central, divided by m00
};

// Raw moments from the kernel, then the central second moments in double,
// summed per row so each row costs one pass.  false when there is no mass.
bool moments(const QxImage *img, bool second, Moments *m)
{
    double m00 = 0, m01 = 0, m10 = 0;
    if (!binary(img) || iqxCalcMoment(img, &m00, &m01, &m10) == 0 || m00 == 0)
        return false;
    m->m00 = m00;
    m->xbar = m10 / m00;
    m->ybar = m01 / m00;
    m->mu20 = m->mu02 = m->mu11 = 0;
    if (!second)
        return true;
    double s20 = 0, s02 = 0, s11 = 0;
    for (int32_t y = 0; y < img->height; ++y) {
        const uint8_t *p = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        double v = 0, dx = 0, dx2 = 0;
        for (int32_t x = 0; x < img->width; ++x) {
            if (p[x] == 0)
                continue;
            const double d = x - m->xbar;
            v += p[x];
            dx += d * p[x];
            dx2 += d * d * p[x];
        }
        const double dy = y - m->ybar;
        s20 += dx2;
        s02 += dy * dy * v;
        s11 += dy * dx;
    }
    m->mu20 = s20 / m00;
    m->mu02 = s02 / m00;
    m->mu11 = s11 / m00;
    return true;
}

} // namespace

extern "C" {

QX_API __qx_point_f_ qxCentroid(const QxImage *image, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return {};
    QX_PRECONDITION(image != nullptr); // "image"
    if (!binary(image))
        return {-1.0f, -1.0f};
    Measured m(image, value);
    Moments mo;
    if (!moments(m.get(), false, &mo))
        return {-1.0f, -1.0f};
    return {static_cast<float>(mo.xbar), static_cast<float>(mo.ybar)};
}

QX_API double qxSlope(const QxImage *image, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image != nullptr); // "image"
    if (!binary(image))
        return 0.0;
    Measured m(image, value);
    Moments mo;
    if (!moments(m.get(), true, &mo))
        return 0.0;
    const double diff = mo.mu02 - mo.mu20;
    if (std::fabs(diff) <= 1.1754944e-38)
        return 0.0;
    return -0.5 * std::atan(2 * mo.mu11 / diff) * 180.0 / M_PI;
}

QX_API double qxCircular(const QxImage *image, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image != nullptr); // "image"
    if (!binary(image))
        return -1.0;
    Measured m(image, value);
    Moments mo;
    if (!moments(m.get(), true, &mo))
        return -1.0;
    const double sum = mo.mu20 + mo.mu02;
    const double r = std::sqrt((mo.mu20 - mo.mu02) * (mo.mu20 - mo.mu02) + 4 * mo.mu11 * mo.mu11);
    // Rounding can leave sum - r a hair below 0 for a line: that is 0.
    const double a = std::sqrt(2 * (sum + r)), b = std::sqrt(std::fmax(0.0, 2 * (sum - r)));
    return a >= b ? b / a : a / b;
}

QX_API __qx_box2d_ qxGetBoundBox(const QxImage *image, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return {};
    QX_PRECONDITION(image != nullptr); // "image"
    const __qx_box2d_ none{0, 0, 0, 0, 0};
    if (!binary(image))
        return none;
    const int32_t count = qxCountPixels(image, nullptr);
    if (count <= 0)
        return none;
    qx::PoolArray<__qx_point_> pts(count);
    if (!pts)
        return none;
    Measured m(image, value);
    __qx_box2d_ box = none;
    if (m.get() != nullptr) {
        // The copy keeps the number of set pixels, so this fills the array;
        // the capacity bounds it whatever the copy holds.
        const int32_t got = qxRetrievePosArray(m.get(), pts.get(), count);
        if (got > 0)
            box = iqxGetBoundBoxE2(pts.get(), got);
    }
    return box;
}

QX_API __qx_box2d_ qxGetBoundBoxE1(QxImage *image, int32_t by, int32_t keepBorder) noexcept
{
    if (qx::refuse16(image))
        return {};
    const __qx_box2d_ none{0, 0, 0, 0, 0};
    if (!binary(image))
        return none;
    if (!keepBorder)
        qxRemoveBorder(image);
    QxSequence *seq = qxFindContours(image, 0, 16, 5, -1);
    if (seq == nullptr)
        return none;
    __qx_box2d_ box = none;
    if (qxChooseContours(seq, 1, by) > 0)
        box = qxGetContourBoundBox(static_cast<const QxContour *>(qsqGetFirst_(seq)));
    qxReleaseContours(&seq);
    return box;
}

} // extern "C"

extern "C" {

QX_API int32_t qxFitEllipse(QxImage *image, __qx_box2d_ *ellipse, double *meanError,
                            double *maxError, double *minError) noexcept
{
    if (qx::refuse16(image))
        return 0;
    QX_PRECONDITION(image != nullptr); // "image"
    if (!binary(image))
        return 0;
    qxRemoveBorder(image);
    QxSequence *seq = qxFindContours(image, 0, 16, 6, 1);
    if (seq == nullptr)
        return 0;
    // The fit turns the outline's points in place; they die with the
    // sequence, so the caller sees nothing of it.
    auto *outline = static_cast<QxContour *>(qsqGetFirst_(seq));
    const int32_t r =
        qxApproxEllipse(outline->pPtArr, outline->arrSize, ellipse, meanError, maxError, minError);
    qxReleaseContours(&seq);
    return r;
}

} // extern "C"

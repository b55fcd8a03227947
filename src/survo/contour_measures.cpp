// contour_measures.cpp - what a contour measures: getters, bounding
// rectangle, minimum-area box, area, perimeter and the other features,
// circularity, box corners, and the contour operations that are not built.
#include <qx/geon.h>
#include <qx/kernx.h>
#include <qx/survo.h>

#include "qx_internal.h"

#include <cmath>

namespace {

// A contour whose points may be read: not null, points present, not
// invalid, and stored as a plain point array.
bool measurable(const QxContour *c)
{
    // Type -1 marks an invalid contour, which is also what qxGetContourType answers for null.
    // Coders 0, 3 and 10 hold plain point arrays.
    if (c == nullptr || c->arrSize <= 0 || c->pPtArr == nullptr || c->type == -1)
        return false;
    const bool plain = c->coder == 0 || c->coder == 3 || c->coder == 10;
    QX_PRECONDITION(plain);
    return plain;
}

double area(const QxContour *c)
{
    // Types below 1 have area 0. The polyline length gets 1 as its third argument for types 1 and
    // above, and 0 otherwise.
    return c->type >= 1 ? qxCalcPolygonAreaE1(c->pPtArr, c->arrSize) : 0.0;
}

double perimeter(const QxContour *c)
{
    return qxCalcPolylineLengthE1(c->pPtArr, c->arrSize, c->type >= 1 ? 1 : 0);
}

} // namespace

extern "C" {

QX_API int32_t qxGetContourSize(const QxContour *contour) noexcept
{
    return contour ? contour->arrSize : 0;
}

QX_API __qx_point_ *qxGetContourData(const QxContour *contour) noexcept
{
    return contour ? contour->pPtArr : nullptr;
}

QX_API int32_t qxGetContourType(const QxContour *contour) noexcept
{
    return contour ? contour->type : -1;
}

QX_API int32_t qxGetContourCoder(const QxContour *contour) noexcept
{
    return contour ? contour->coder : -1;
}

QX_API __qx_rect qxGetContourRect(const QxContour *contour) noexcept
{
    // Unlike the other measures, this needs neither a plain coder nor a valid type.
    if (contour == nullptr || contour->pPtArr == nullptr || contour->arrSize <= 0)
        return {0, 0, 0, 0};
    return qxCalcBoundRect(contour->pPtArr, contour->arrSize);
}

QX_API __qx_box2d_ qxGetContourBoundBox(const QxContour *contour) noexcept
{
    if (!measurable(contour))
        return {0, 0, 0, 0, 0};
    return iqxGetBoundBoxE2(contour->pPtArr, contour->arrSize);
}

QX_API double qxGetContourFeature(const QxContour *contour, int32_t feature) noexcept
{
    if (!measurable(contour))
        return 0.0;
    switch (feature) {
    case 1: return area(contour);
    case 2: return perimeter(contour);
    case 4: return qxGetContourBoundBox(contour).angle;
    case 8: {
        __qx_box2d_ box = qxGetContourBoundBox(contour);
        // Height over width, where any width up to 1 counts as 1. For example, height 10 and width
        // 0.5 give 10.
        return box.height / (box.width <= 1.0 ? 1.0 : box.width);
    }
    case 16: return contour->arrSize;
    case 32:
        // For coder 0 this is the point count; for the other plain coders it is the perimeter.
        return contour->coder == 0 ? static_cast<double>(contour->arrSize) : perimeter(contour);
    default: return 0.0;
    }
}

QX_API double qxGetContourArea(const QxContour *contour) noexcept
{
    return qxGetContourFeature(contour, 1);
}

QX_API double qxGetContourCircular(const QxContour *contour) noexcept
{
    if (!measurable(contour) || contour->type < 1)
        return 0.0;
    const double p = perimeter(contour);
    if (!(p > 0))
        return 0.0;
    // 4πA/P² is capped at 1. For example, a 10x10 square gives 4π·100/1600, about 0.785.
    return std::fmin(1.0, 4.0 * M_PI * area(contour) / (p * p));
}

QX_API int32_t qxGetContourCountAt(const QxContour *contour, int32_t i) noexcept
{
    // Only index 0 answers, with the single point array.
    return contour != nullptr && i == 0 ? contour->arrSize : 0;
}

QX_API __qx_point_ *qxGetContourDataAt(const QxContour *contour, int32_t i) noexcept
{
    return contour != nullptr && i == 0 ? contour->pPtArr : nullptr;
}

QX_API void qxBoxVertex(const __qx_box2d_ *box, __qx_point_f_ *out) noexcept
{
    if (box == nullptr || out == nullptr)
        return;
    // The corners are placed unrotated around the centre, then turned about it by the box angle.
    // For example, centre (10,5), width 4 and height 2 give (8,4), (12,4), (12,6) and (8,6) before
    // rotation.
    const double hw = box->width / 2, hh = box->height / 2;
    out[0] = {static_cast<float>(box->cx - hw), static_cast<float>(box->cy - hh)};
    out[1] = {static_cast<float>(box->cx + hw), static_cast<float>(box->cy - hh)};
    out[2] = {static_cast<float>(box->cx + hw), static_cast<float>(box->cy + hh)};
    out[3] = {static_cast<float>(box->cx - hw), static_cast<float>(box->cy + hh)};
    qxRotateVertexE1(out, 4, static_cast<float>(box->cx), static_cast<float>(box->cy),
                     static_cast<float>(box->angle));
}

QX_API int32_t qxFilterContours(QxSequence *, int32_t, double, double) noexcept
{
    return 0;
}

QX_API QxSequence *qxApproxContours(const QxSequence *, int32_t, QxSequence *dst) noexcept
{
    return dst;
}

QX_API QxSequence *qxArrangeContours(const QxSequence *, int32_t, QxSequence *dst) noexcept
{
    return dst;
}

} // extern "C"

// metro_internal.h - what the gauging sources share: the fits with their
// per-point residuals, the profile edge finder and the image sampler.
#ifndef QX_METRO_INTERNAL_H
#define QX_METRO_INTERNAL_H

#include <qx/metro.h>

#include "qx_rows.h"

#include <cstdint>
#include <vector>

namespace qx::metro {

// Per-point outcome of a fit: signed orthogonal residual and whether the
// fit kept the point.
struct FitDetail {
    std::vector<double> residual;
    std::vector<uint8_t> used;
};

// The fits behind qxmFit*: 0 or a QX_ERR_* code.  detail, when given,
// receives one residual and one kept flag per point.
int32_t fitLine(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxLineFit *out,
                FitDetail *detail);
int32_t fitCircle(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxCircleFit *out,
                  FitDetail *detail);
int32_t fitEllipse(const __qx_point_f64_ *pts, int32_t n, int32_t method, QxEllipseFit *out,
                   FitDetail *detail);

// Reads an image as gray values with the bilinear rule of the header.
class Sampler {
public:
    // 0 or a QX_ERR_* code.
    int32_t open(const QxImage *image);
    int32_t width() const { return view_.width; }
    int32_t height() const { return view_.height; }
    // True when the bilinear read at (x, y) stays inside the image.
    bool inside(double x, double y) const
    {
        return x >= 0 && y >= 0 && x <= view_.width - 1 && y <= view_.height - 1;
    }
    // The bilinear value at an inside point.
    double at(double x, double y) const;
    // The gray value of pixel (x, y), inside.
    double pixel(int32_t x, int32_t y) const;
    // True for a 16-bit gray image: row() holds 16-bit levels.
    bool wide() const { return wide_; }
    const RowView &rows() const { return view_; }

private:
    RowView view_;
    int32_t channels_ = 1;
    bool wide_ = false;
};

// A profile: values and positions of its samples (NaN values are outside).
// A measuring rectangle's profile holds only the stretch of samples that
// can be inside the image: samples first .. first + value.size() - 1 of
// the total.
struct Profile {
    std::vector<double> value;
    std::vector<double> x, y, distance;
    int32_t first = 0;
    int32_t total = 0;
};

// Every edge of a profile reaching the threshold, in profile order, of
// either polarity.
void profileEdges(const Profile &p, double sigma, double threshold, std::vector<QxEdge1D> *out);

// Checks an edge parameter record: 0 or QX_ERR_BAD_ARGUMENT.
int32_t checkEdgeParams(const QxEdgeParams *params);

// Keeps the edges of the polarity asked for and picks by params->select.
void selectEdges(const QxEdgeParams &params, std::vector<QxEdge1D> *edges);

// The profile of a measuring rectangle; 0 or a QX_ERR_* code.
int32_t rectProfile(const Sampler &s, const QxMeasureRect &rect, Profile *p);

} // namespace qx::metro

#endif // QX_METRO_INTERNAL_H

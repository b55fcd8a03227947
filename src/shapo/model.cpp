// model.cpp - making a shape model from a template: the parameters and
// their checks, the edge points of each pyramid level, the steps chosen
// from the model's size; the model's lifetime, its summary and its points
// placed at a pose.
#include "shapo_internal.h"

#include "qx_guard.h"
#include "qx_image.h"

#include <qx/envo.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace qx::shapo {

namespace {

// Points kept per level; a denser outline adds time, not accuracy.
constexpr size_t kMaxPointsPerLevel = 3000;
// The automatic level count keeps the top level at least this wide and
// with at least this many points.
constexpr int32_t kMinTopSide = 8;
constexpr size_t kMinTopPoints = 16;

bool finite(double v)
{
    return std::isfinite(v);
}

// The checks that do not depend on the template; 0 or an error code.
int32_t checkGiven(const QxShapeModelParams &p)
{
    if (p.numLevels < 0 || p.numLevels > QX_SHAPE_MAX_LEVELS)
        return QX_ERR_BAD_ARGUMENT;
    if (p.polarity < QX_SHAPE_POLARITY_SAME || p.polarity > QX_SHAPE_POLARITY_IGNORE_LOCAL)
        return QX_ERR_BAD_ARGUMENT;
    if (!finite(p.angleStart) || std::fabs(p.angleStart) > 1e6 || !finite(p.angleExtent) ||
        p.angleExtent < 0 || p.angleExtent > 360 || !finite(p.angleStep) || p.angleStep < 0)
        return QX_ERR_BAD_ARGUMENT;
    if (!finite(p.scaleMin) || !finite(p.scaleMax) || p.scaleMin < 0.1 || p.scaleMax > 10 ||
        p.scaleMin > p.scaleMax || !finite(p.scaleStep) || p.scaleStep < 0)
        return QX_ERR_BAD_ARGUMENT;
    if (!finite(p.minContrast) || p.minContrast < 0 || p.minContrast > 255)
        return QX_ERR_BAD_ARGUMENT;
    return 0;
}

// A mask plane of the template's size: 1 where the mask is set.
bool maskPlane(const QxImage *mask, int32_t w, int32_t h, GrayPlane &out)
{
    if (mask->imageType != QIT_BIN && mask->imageType != QIT_GRAY)
        return false;
    if (mask->width != w || mask->height != h || !planeFromImage(mask, out))
        return false;
    for (uint8_t &v : out.px)
        v = v != 0;
    return true;
}

// The next level of a mask: set where at least two of the four are set.
GrayPlane halveMask(const GrayPlane &m)
{
    GrayPlane out;
    out.width = m.width / 2;
    out.height = m.height / 2;
    out.px.resize(static_cast<size_t>(out.width) * out.height);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            out.px[static_cast<size_t>(y) * out.width + x] =
                (m.at(2 * x, 2 * y) + m.at(2 * x + 1, 2 * y) + m.at(2 * x, 2 * y + 1) +
                 m.at(2 * x + 1, 2 * y + 1)) >= 2;
    return out;
}

// The contrast an edge point needs when none is given: a third of the
// upper quartile of the magnitudes above 8 (the template's edges, not its
// flat parts), at least 8.
double chooseContrast(const Gradient &g, const GrayPlane *mask)
{
    std::vector<float> strong;
    for (size_t i = 0; i < g.mag.size(); ++i)
        if (g.mag[i] > 8 && (!mask || mask->px[i]))
            strong.push_back(g.mag[i]);
    if (strong.empty())
        return 8;
    const size_t k = strong.size() * 3 / 4;
    std::nth_element(strong.begin(), strong.begin() + k, strong.end());
    return std::max(8.0, std::round(strong[k] / 3.0));
}

// The edge points of one level: ridge points of the magnitude (along the
// gradient) at least minContrast strong, placed to a fraction of a pixel,
// relative to the template's centre at that level.
std::vector<EdgePoint> edgePoints(const GrayPlane &plane, const GrayPlane *mask, int32_t level,
                                  double cx0, double cy0, double minContrast)
{
    const Gradient g = sobel(plane);
    const double cx = toLevel(cx0, level), cy = toLevel(cy0, level);
    std::vector<EdgePoint> pts;
    for (int32_t y = 1; y + 1 < plane.height; ++y)
        for (int32_t x = 1; x + 1 < plane.width; ++x) {
            const size_t i = static_cast<size_t>(y) * plane.width + x;
            const float m = g.mag[i];
            if (m < minContrast || (mask && !mask->px[i]))
                continue;
            const double nx = g.gx[i] / m, ny = g.gy[i] / m;
            double t = 0, c = 0;
            if (!ridgeOffset(g, x, y, nx, ny, 1.0, t))
                continue;
            // The edge's centre, located the way the search's refinement
            // locates scene edges.
            if (edgeCentroid(g, x, y, nx, ny, t, 1.0, c) && std::fabs(c) < 1.0)
                t = c;
            pts.push_back({static_cast<float>(x + t * nx - cx), static_cast<float>(y + t * ny - cy),
                           static_cast<float>(nx), static_cast<float>(ny)});
        }
    return pts;
}

// Thins a level to kMaxPointsPerLevel evenly, then deals the points out in
// a fixed shuffled order, so that any leading share of them is spread over
// the whole outline (a search that gives up on a pose after part of its
// points has then seen every side of the part).
void thinAndShuffle(std::vector<EdgePoint> &pts)
{
    if (pts.size() > kMaxPointsPerLevel) {
        std::vector<EdgePoint> kept;
        kept.reserve(kMaxPointsPerLevel);
        for (size_t k = 0; k < kMaxPointsPerLevel; ++k)
            kept.push_back(pts[k * pts.size() / kMaxPointsPerLevel]);
        pts.swap(kept);
    }
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (size_t i = pts.size(); i > 1; --i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::swap(pts[i - 1], pts[state % i]);
    }
}

} // namespace

int32_t checkResolved(const QxShapeModelParams &p, int64_t n0, double radius)
{
    if (int32_t e = checkGiven(p))
        return e;
    if (p.numLevels < 1 || !(p.angleStep > 0) || !(p.scaleStep > 0) || !(p.minContrast > 0) ||
        n0 < QX_SHAPE_MIN_POINTS || !(radius > 0))
        return QX_ERR_BAD_ARGUMENT;
    const double angles = p.angleExtent > 0 ? std::ceil(p.angleExtent / p.angleStep) + 1 : 1;
    const double scales =
        p.scaleMax > p.scaleMin ? std::ceil((p.scaleMax - p.scaleMin) / p.scaleStep) + 1 : 1;
    if (static_cast<double>(n0) * angles * scales > static_cast<double>(QX_SHAPE_MODEL_MAX_SIZE))
        return QX_ERR_BAD_SIZE;
    return 0;
}

void deriveGeometry(QxShapeModel &m)
{
    double r2 = 0;
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const EdgePoint &p : m.levels[0]) {
        r2 = std::max(r2, static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
        box[0] = std::min(box[0], static_cast<double>(p.x));
        box[1] = std::min(box[1], static_cast<double>(p.y));
        box[2] = std::max(box[2], static_cast<double>(p.x));
        box[3] = std::max(box[3], static_cast<double>(p.y));
    }
    m.radius = std::sqrt(r2);
    if (m.levels[0].empty())
        box[0] = box[1] = box[2] = box[3] = 0;
    std::copy(box, box + 4, m.box);
}

int32_t buildModel(const GrayPlane &templ, const GrayPlane *mask, const QxShapeModelParams &in,
                   QxShapeModel &out)
{
    if (int32_t e = checkGiven(in))
        return e;
    if (templ.width < 8 || templ.height < 8 || templ.width > QX_SHAPE_MAX_SIDE ||
        templ.height > QX_SHAPE_MAX_SIDE)
        return QX_ERR_BAD_SIZE;
    QxShapeModelParams p = in;
    const double cx0 = (templ.width - 1) * 0.5, cy0 = (templ.height - 1) * 0.5;

    if (p.minContrast <= 0)
        p.minContrast = chooseContrast(sobel(templ), mask);

    out.levels[0] = edgePoints(templ, mask, 0, cx0, cy0, p.minContrast);
    if (out.levels[0].size() < QX_SHAPE_MIN_POINTS)
        return QX_ERR_BAD_ARGUMENT;

    // Levels above: while the automatic rule (or the count given) allows.
    const int32_t wanted = p.numLevels > 0 ? p.numLevels : QX_SHAPE_MAX_LEVELS;
    GrayPlane plane = templ, maskLevel;
    if (mask)
        maskLevel = *mask;
    int32_t levels = 1;
    while (levels < wanted) {
        const int32_t side = std::min(plane.width, plane.height) / 2;
        if (side < (p.numLevels > 0 ? 6 : kMinTopSide))
            break;
        plane = halve(plane);
        if (mask)
            maskLevel = halveMask(maskLevel);
        std::vector<EdgePoint> pts =
            edgePoints(plane, mask ? &maskLevel : nullptr, levels, cx0, cy0, p.minContrast);
        if (pts.size() < (p.numLevels > 0 ? 4 : kMinTopPoints))
            break;
        out.levels[levels] = std::move(pts);
        ++levels;
    }
    p.numLevels = levels;
    for (int32_t l = 0; l < levels; ++l)
        thinAndShuffle(out.levels[l]);

    out.width = templ.width;
    out.height = templ.height;
    deriveGeometry(out);
    const double r = std::max(out.radius, 1.0);
    if (p.angleStep <= 0)
        p.angleStep = std::atan(1.0 / r) * 180.0 / kPi;
    if (p.scaleStep <= 0)
        p.scaleStep = 1.0 / r;
    if (int32_t e = checkResolved(p, static_cast<int64_t>(out.levels[0].size()), out.radius))
        return e;
    out.params = p;
    out.tag = kModelTag;
    return 0;
}

} // namespace qx::shapo

using namespace qx::shapo;

extern "C" {

QX_API void qxInitShapeModelParams(QxShapeModelParams *params) noexcept
{
    if (!params)
        return;
    *params = QxShapeModelParams{};
    params->numLevels = 0;
    params->polarity = QX_SHAPE_POLARITY_SAME;
    params->angleStart = -180;
    params->angleExtent = 360;
    params->scaleMin = 1;
    params->scaleMax = 1;
}

QX_API QxShapeModel *qxCreateShapeModel(const QxImage *templ, const QxImage *mask,
                                        const QxShapeModelParams *params) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!templ || templ->objKind != QX_KIND_IMAGE || templ->imageType != QIT_GRAY) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    return qx::guardedNoMemory<QxShapeModel *>(nullptr, [&]() -> QxShapeModel * {
        QxShapeModelParams p;
        qxInitShapeModelParams(&p);
        if (params)
            p = *params;
        GrayPlane plane, maskP;
        if (!planeFromImage(templ, plane)) {
            qxeSetLastError(QX_ERR_BAD_ARGUMENT);
            return nullptr;
        }
        if (mask && (mask->objKind != QX_KIND_IMAGE ||
                     !maskPlane(mask, templ->width, templ->height, maskP))) {
            qxeSetLastError(QX_ERR_MISMATCH);
            return nullptr;
        }
        QxShapeModel *m = new QxShapeModel;
        if (int32_t e = buildModel(plane, mask ? &maskP : nullptr, p, *m)) {
            delete m;
            qxeSetLastError(e);
            return nullptr;
        }
        return m;
    });
}

QX_API void qxDestroyShapeModel(QxShapeModel *model) noexcept
{
    if (!liveModel(model))
        return;
    model->tag = 0;
    delete model;
}

QX_API int32_t qxGetShapeModelInfo(const QxShapeModel *model, QxShapeModelInfo *info) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!liveModel(model) || !info) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return 0;
    }
    *info = QxShapeModelInfo{};
    info->params = model->params;
    info->templateWidth = model->width;
    info->templateHeight = model->height;
    for (int32_t l = 0; l < QX_SHAPE_MAX_LEVELS; ++l)
        info->numPoints[l] = static_cast<int32_t>(model->levels[l].size());
    return 1;
}

QX_API int32_t qxGetShapeModelPoints(const QxShapeModel *model, const QxShapeMatch *pose,
                                     __qx_point_f64_ *points, int32_t capacity) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!liveModel(model) || !pose || capacity < 0 || (capacity > 0 && !points) ||
        !std::isfinite(pose->x) || !std::isfinite(pose->y) || !std::isfinite(pose->angle) ||
        !std::isfinite(pose->scale)) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return -1;
    }
    const std::vector<EdgePoint> &pts = model->levels[0];
    const double a = pose->angle * kPi / 180.0;
    const double c = std::cos(a) * pose->scale, s = std::sin(a) * pose->scale;
    const size_t n = std::min(pts.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i) {
        points[i].x = pose->x + c * pts[i].x + s * pts[i].y;
        points[i].y = pose->y - s * pts[i].x + c * pts[i].y;
    }
    return static_cast<int32_t>(pts.size());
}

} // extern "C"

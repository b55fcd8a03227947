// shapo_internal.h - what the shape model's files share: the model record,
// the gray pyramid and gradient planes, the pose grid of each level and the
// row scoring kernels.
#ifndef QX_SHAPO_INTERNAL_H
#define QX_SHAPO_INTERNAL_H

#include <qx/shapo.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qx::shapo {

constexpr double kPi = 3.14159265358979323846;

// One edge point: its place relative to the template's centre, in pixels of
// its own pyramid level, and the unit direction of the gradient there.
struct EdgePoint {
    float x;
    float y;
    float dx;
    float dy;
};

// An 8-bit plane (a template, a scene or one of their pyramid levels).
struct GrayPlane {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> px;
    uint8_t at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Copies a gray image's rows into a plane; false when its rows do not fit.
bool planeFromImage(const QxImage *img, GrayPlane &out);
// The next pyramid level: each pixel the rounded mean of a 2 x 2 block
// (the last odd row or column is dropped).
GrayPlane halve(const GrayPlane &src);

// Storage that a resize leaves uninitialised, so a large plane whose parts
// are never computed never touches its memory.
template <typename T> struct UninitAlloc : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitAlloc<U>;
    };
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};
using FloatPlane = std::vector<float, UninitAlloc<float>>;

// Gradient of a plane by Sobel / 4 (contrast units); 0 on the outer ring.
// A lazy gradient (sobelLazy) is computed tile by tile as ensure() asks for
// regions; only ensured pixels may be read.
struct Gradient {
    int32_t width = 0;
    int32_t height = 0;
    FloatPlane gx, gy, mag;
    const GrayPlane *src = nullptr; // the plane of a lazy gradient
    std::vector<uint8_t> done;      // its tiles computed
    int32_t tilesX = 0;
    // Computes every tile of the rectangle x0..x1, y0..y1 (clipped) not yet
    // computed; nothing for a full gradient.
    void ensure(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};
Gradient sobel(const GrayPlane &src);
// A gradient of src computed only where ensure() asks (src must outlive it).
Gradient sobelLazy(const GrayPlane &src);
// Magnitude at a real position by bilinear interpolation; -1 outside.
float magnitudeAt(const Gradient &g, double x, double y);

// The gradient at a real position by bilinear interpolation; false outside.
bool gradientAt(const Gradient &g, double x, double y, double &gx, double &gy);
// The centre of an edge crossing the line through (x, y) along the unit
// (nx, ny) near offset t0: the centroid of the directional derivative
// sign * (gradient . n), where positive, over t0 +- kEdgeHalfWidth.  A
// centroid, unlike a peak, moves exactly with any shift of the picture, as
// the sub-pixel resampling of a scene makes.  False when nothing is
// positive or the window leaves the plane.
constexpr double kEdgeHalfWidth = 2.5;
bool edgeCentroid(const Gradient &g, double x, double y, double nx, double ny, double t0,
                  double sign, double &t);

// Where the ridge of the gradient magnitude crosses the line through (x, y)
// along (nx, ny): the offset t (within one pixel) from a parabola through
// the magnitude sampled at step spacing.  False when (x, y) is not a ridge
// point along that line.
bool ridgeOffset(const Gradient &g, double x, double y, double nx, double ny, double step,
                 double &t);

// The first level-to-level coordinate rule: pixel i of level l + 1 covers
// pixels 2i and 2i + 1 of level l, so a place x at level 0 is at
// (x - (2^l - 1) / 2) / 2^l at level l.
inline double toLevel(double x0, int32_t level)
{
    const double f = static_cast<double>(1 << level);
    return (x0 - (f - 1) * 0.5) / f;
}
inline double fromLevel(double xl, int32_t level)
{
    const double f = static_cast<double>(1 << level);
    return xl * f + (f - 1) * 0.5;
}

// The angles or scales searched at one level: first + k * step for
// k < count, the last clamped to the range's end (a full circle wraps).
struct Grid {
    double first = 0;
    double step = 0;
    double last = 0;
    int32_t count = 1;
    bool wraps = false;
    double at(int32_t k) const
    {
        const double v = first + k * step;
        return (!wraps && v > last) ? last : v;
    }
};
Grid angleGrid(const QxShapeModelParams &p, int32_t level);
Grid scaleGrid(const QxShapeModelParams &p, int32_t level);

} // namespace qx::shapo

// The model: the parameters as used and the edge points of each level.
struct QxShapeModel {
    uint32_t tag = 0; // kModelTag while alive
    QxShapeModelParams params{};
    int32_t width = 0;
    int32_t height = 0;
    std::vector<qx::shapo::EdgePoint> levels[QX_SHAPE_MAX_LEVELS];
    // Derived from the full-resolution points: the largest distance from
    // the centre and the bounding box relative to the centre.
    double radius = 0;
    double box[4] = {0, 0, 0, 0}; // left, top, right, bottom
};

namespace qx::shapo {

constexpr uint32_t kModelTag = 0x53484d44u; // "SHMD"

inline bool liveModel(const QxShapeModel *m)
{
    return m && m->tag == kModelTag;
}

// Checks resolved parameters (every value chosen) and the size limit for a
// model with n0 full-resolution points and the given radius; 0 or an error
// code.
int32_t checkResolved(const QxShapeModelParams &p, int64_t n0, double radius);
// Fills radius and box from level 0.
void deriveGeometry(QxShapeModel &m);
// A model from a template; 0 or an error code.
int32_t buildModel(const GrayPlane &templ, const GrayPlane *mask, const QxShapeModelParams &in,
                   QxShapeModel &out);

// ---- search ----------------------------------------------------------------

// A candidate pose: the centre at the level it was last scored on (level
// pixels), angle in degrees, scale; score 0 to 1; sign -1 for a part found
// inverted under QX_SHAPE_POLARITY_IGNORE_GLOBAL, else 1.
struct Pose {
    double x = 0;
    double y = 0;
    double angle = 0;
    double scale = 1;
    double score = 0;
    int32_t sign = 1;
};

// Least-squares refinement of a pose at a pyramid level (x, y in that
// level's pixels) on the scene's edges at that level:
// each model point looks for the scene's magnitude ridge along its normal,
// within reach pixels, with a gradient direction that agrees by the
// polarity rule; position, angle and (for a scale range) scale move to
// bring the points onto the ridges.  floor is the weakest magnitude taken
// for an edge.  False (pose unchanged) when too few points found an edge
// or the solution ran away.
bool refinePose(const QxShapeModel &model, int32_t level, const Gradient &scene, double floor,
                double reach, Pose &pose);

// ---- row scoring ---------------------------------------------------------

// One pose of the top level: point offsets into the padded direction planes
// and the rotated model directions.
struct RowPose {
    const int32_t *offset;
    const float *ux;
    const float *uy;
    int32_t count;
};

// Scores kBlock consecutive positions starting at base in the padded
// planes: out[j] gets the raw sum for position base + j, or a value below
// minSum when the sum was abandoned early (it can no longer reach minSum
// by the bound stop[k], the least raw sum after k points that may still
// reach it, checked every 8 points).  polarity as in the model.
constexpr int32_t kBlock = 16;
using RowKernel = void (*)(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                           const float *stop, int32_t polarity, float *out);
void scoreBlockPlain(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                     const float *stop, int32_t polarity, float *out);
void scoreBlockAvx2(const float *nx, const float *ny, int64_t base, const RowPose &pose,
                    const float *stop, int32_t polarity, float *out);
// The widest form the processor runs.
RowKernel rowKernel();

} // namespace qx::shapo

#endif // QX_SHAPO_INTERNAL_H

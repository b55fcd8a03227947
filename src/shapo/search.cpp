// search.cpp - finding a model in a scene: the scene's pyramid of gradient
// directions, the exhaustive scan of the top level, the descent of each
// candidate level by level, the full-resolution refinement and the choice
// among overlapping instances.
#include "shapo_internal.h"

#include "qx_guard.h"

#include <qx/envo.h>

#include <algorithm>
#include <cmath>

namespace qx::shapo {

namespace {

// Score a candidate must keep, as a share of min_score, on the top level
// and on the levels between (coarse levels blur the outline and their
// poses lie between grid steps, so they score a little below the final
// value).
constexpr double kTopShare = 0.75;
constexpr double kMidShare = 0.85;
// How readily a pose is given up once its leading points score poorly:
// 0 never before the bound says it cannot reach the threshold, 1 as soon
// as the running mean drops below it.
constexpr double kGreediness = 0.6;
// Scene edges weaker than this share of the model's minimum contrast count
// as no edge (their direction is mostly noise).
constexpr double kSceneFloorShare = 0.25;
// Candidates at the same place on the levels between are distinct poses
// when their angles or scales differ by more than these.
constexpr double kDistinctTurn = 20.0;
constexpr double kDistinctScale = 0.03;

// One level of the scene: unit gradient directions in planes with a border
// of zeros wide enough that every model point of every searched pose reads
// inside them, plus kBlock columns more for the row kernel's last block.
struct DirPlanes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pad = 0;
    int64_t stride = 0;
    std::vector<float> nx, ny;
    int64_t index(int32_t x, int32_t y) const
    {
        return (static_cast<int64_t>(y) + pad) * stride + x + pad;
    }
};

DirPlanes dirPlanes(const Gradient &g, int32_t pad, float floor)
{
    DirPlanes d;
    d.width = g.width;
    d.height = g.height;
    d.pad = pad;
    d.stride = static_cast<int64_t>(g.width) + 2 * pad + kBlock;
    const int64_t rows = static_cast<int64_t>(g.height) + 2 * pad;
    d.nx.assign(static_cast<size_t>(d.stride * rows), 0.0f);
    d.ny.assign(static_cast<size_t>(d.stride * rows), 0.0f);
    for (int32_t y = 0; y < g.height; ++y) {
        const size_t row = static_cast<size_t>(y) * g.width;
        float *ox = d.nx.data() + d.index(0, y);
        float *oy = d.ny.data() + d.index(0, y);
        for (int32_t x = 0; x < g.width; ++x) {
            const float m = g.mag[row + x];
            if (m >= floor) {
                ox[x] = g.gx[row + x] / m;
                oy[x] = g.gy[row + x] / m;
            }
        }
    }
    return d;
}

double levelRadius(const std::vector<EdgePoint> &pts)
{
    double r2 = 0;
    for (const EdgePoint &p : pts)
        r2 = std::max(r2, static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
    return std::sqrt(r2);
}

struct Searcher {
    const QxShapeModel &model;
    const QxShapeModelParams &par;
    double minScore;
    int32_t levels = 0;
    DirPlanes top; // the top level's unit directions
    std::vector<GrayPlane> pyramid;
    mutable std::vector<Gradient> grads; // per level, for the refinement
    float floor = 0;

    Searcher(const QxShapeModel &m, double score) : model(m), par(m.params), minScore(score) {}

    // The pose's angle kept in the model's range (a full circle wraps).
    double foldAngle(double a) const
    {
        if (par.angleExtent >= 360) {
            a = std::fmod(a - par.angleStart, 360.0);
            if (a < 0)
                a += 360;
            return par.angleStart + a;
        }
        return std::clamp(a, par.angleStart, par.angleStart + par.angleExtent);
    }
    double foldScale(double s) const { return std::clamp(s, par.scaleMin, par.scaleMax); }

    void buildScene(GrayPlane &&scene)
    {
        levels = par.numLevels;
        // A level narrower or lower than 4 pixels holds nothing to search.
        while (levels > 1 &&
               ((scene.width >> (levels - 1)) < 4 || (scene.height >> (levels - 1)) < 4))
            --levels;
        floor = static_cast<float>(std::max(1.0, par.minContrast * kSceneFloorShare));
        // Every level below the top is read only near candidates: its
        // gradient is computed tile by tile as they ask (settle).
        pyramid.resize(static_cast<size_t>(levels));
        grads.resize(static_cast<size_t>(levels));
        for (int32_t l = 0; l < levels; ++l) {
            const size_t i = static_cast<size_t>(l);
            pyramid[i] = l == 0 ? std::move(scene) : halve(pyramid[i - 1]);
        }
        for (int32_t l = 0; l < levels; ++l) {
            const size_t i = static_cast<size_t>(l);
            grads[i] = l == levels - 1 ? sobel(pyramid[i]) : sobelLazy(pyramid[i]);
        }
        // Only the top level is scanned at every position, through padded
        // planes of unit directions; the levels below are read point by
        // point from their gradients.
        const double r = levelRadius(model.levels[levels - 1]) * par.scaleMax;
        top = dirPlanes(grads[static_cast<size_t>(levels - 1)],
                        static_cast<int32_t>(std::ceil(r)) + 2, floor);
    }

    // The score of a pose at a level (x, y in level pixels): the mean, by
    // the polarity rule, of the cosines between the rotated model directions
    // and the scene's directions at the nearest pixels.
    double score(int32_t level, double x, double y, double angle, double scale, int32_t &sign) const
    {
        const Gradient &g = grads[static_cast<size_t>(level)];
        const std::vector<EdgePoint> &pts = model.levels[level];
        const double a = angle * kPi / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const double cs = c * scale, ss = s * scale;
        double sum = 0;
        for (const EdgePoint &p : pts) {
            const int64_t ix = std::lround(x + cs * p.x + ss * p.y);
            const int64_t iy = std::lround(y - ss * p.x + cs * p.y);
            if (ix < 0 || iy < 0 || ix >= g.width || iy >= g.height)
                continue;
            const size_t i = static_cast<size_t>(iy) * g.width + static_cast<size_t>(ix);
            const float m = g.mag[i];
            if (m < floor)
                continue;
            const double dot =
                ((c * p.dx + s * p.dy) * g.gx[i] + (-s * p.dx + c * p.dy) * g.gy[i]) / m;
            sum += par.polarity == QX_SHAPE_POLARITY_IGNORE_LOCAL ? std::fabs(dot) : dot;
        }
        sum /= static_cast<double>(pts.size());
        sign = sum < 0 ? -1 : 1;
        if (par.polarity == QX_SHAPE_POLARITY_SAME)
            return sum;
        return std::fabs(sum);
    }

    // Raw-sum bounds for the row kernel: after k points a pose that sums
    // below stop[k] is given up.
    std::vector<float> stopBounds(int32_t n, double threshold) const
    {
        const double f = (1 - kGreediness * threshold) / (1 - kGreediness);
        std::vector<float> stop(static_cast<size_t>(n) + 1);
        for (int32_t k = 0; k <= n; ++k)
            stop[static_cast<size_t>(k)] =
                static_cast<float>(std::min((threshold - 1) * n + f * k, threshold * k) - 1e-3);
        return stop;
    }

    // Every pose of the top level's grid at every position.  Candidates
    // are the peaks of each pose's score map above the threshold; across
    // poses a peak gives way only to a better one of a similar pose nearby
    // (so a wrong pose that outscores a partly hidden part two pixels away
    // does not take its place), best first, at most keep of them.
    std::vector<Pose> scanTop(int32_t keep) const
    {
        const int32_t level = levels - 1;
        const DirPlanes &d = top;
        const std::vector<EdgePoint> &pts = model.levels[level];
        const int32_t n = static_cast<int32_t>(pts.size());
        const Grid ag = angleGrid(par, level), sg = scaleGrid(par, level);
        const double threshold = minScore * kTopShare;
        const std::vector<float> stop = stopBounds(n, threshold);
        const int32_t w = d.width, h = d.height;
        std::vector<float> map(static_cast<size_t>(w) * h);
        std::vector<int32_t> offset(static_cast<size_t>(n));
        std::vector<float> ux(static_cast<size_t>(n)), uy(static_cast<size_t>(n));
        const RowKernel kernel = rowKernel();
        float out[kBlock];
        const float inv = 1.0f / static_cast<float>(n);
        struct Peak {
            float score;
            int32_t x, y, ai, si;
        };
        std::vector<Peak> peaks;
        for (int32_t si = 0; si < sg.count; ++si)
            for (int32_t ai = 0; ai < ag.count; ++ai) {
                const double a = ag.at(ai) * kPi / 180.0, scale = sg.at(si);
                const double c = std::cos(a), s = std::sin(a);
                for (int32_t k = 0; k < n; ++k) {
                    const EdgePoint &p = pts[static_cast<size_t>(k)];
                    const int64_t ox = std::lround(scale * (c * p.x + s * p.y));
                    const int64_t oy = std::lround(scale * (-s * p.x + c * p.y));
                    offset[static_cast<size_t>(k)] = static_cast<int32_t>(oy * d.stride + ox);
                    ux[static_cast<size_t>(k)] = static_cast<float>(c * p.dx + s * p.dy);
                    uy[static_cast<size_t>(k)] = static_cast<float>(-s * p.dx + c * p.dy);
                }
                const RowPose pose{offset.data(), ux.data(), uy.data(), n};
                bool any = false;
                for (int32_t y = 0; y < h; ++y) {
                    float *row = map.data() + static_cast<size_t>(y) * w;
                    for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
                        kernel(d.nx.data(), d.ny.data(), d.index(x0, y), pose, stop.data(),
                               par.polarity, out);
                        const int32_t m = std::min(kBlock, w - x0);
                        for (int32_t j = 0; j < m; ++j) {
                            row[x0 + j] = out[j] * inv;
                            any = any || row[x0 + j] >= threshold;
                        }
                    }
                }
                if (!any)
                    continue;
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const float v = map[static_cast<size_t>(y) * w + x];
                        if (v < threshold)
                            continue;
                        bool peak = true;
                        for (int32_t dy = -1; dy <= 1 && peak; ++dy)
                            for (int32_t dx = -1; dx <= 1; ++dx) {
                                const int32_t u = x + dx, t = y + dy;
                                if ((dx || dy) && u >= 0 && t >= 0 && u < w && t < h) {
                                    const float o = map[static_cast<size_t>(t) * w + u];
                                    // Ties go to the first in row order.
                                    if (o > v || (o == v && (dy < 0 || (dy == 0 && dx < 0)))) {
                                        peak = false;
                                        break;
                                    }
                                }
                            }
                        if (peak)
                            peaks.push_back({v, x, y, ai, si});
                    }
            }
        std::sort(peaks.begin(), peaks.end(),
                  [](const Peak &a, const Peak &b) { return a.score > b.score; });
        auto angleSteps = [&](int32_t a, int32_t b) {
            int32_t k = std::abs(a - b);
            return ag.wraps ? std::min(k, ag.count - k) : k;
        };
        std::vector<Peak> kept;
        for (const Peak &p : peaks) {
            if (static_cast<int32_t>(kept.size()) >= keep)
                break;
            bool near = false;
            for (const Peak &k : kept)
                if (std::abs(k.x - p.x) <= 2 && std::abs(k.y - p.y) <= 2 &&
                    angleSteps(k.ai, p.ai) <= 1 && std::abs(k.si - p.si) <= 1) {
                    near = true;
                    break;
                }
            if (!near)
                kept.push_back(p);
        }
        std::vector<Pose> found;
        for (const Peak &k : kept) {
            Pose p;
            p.x = k.x;
            p.y = k.y;
            p.angle = ag.at(k.ai);
            p.scale = sg.at(k.si);
            p.score = k.score;
            found.push_back(p);
        }
        return found;
    }

    // Hill climbing at one level over whole pixels and the level's angle and
    // scale steps, from the pose given (its x, y already at this level).
    void climb(int32_t level, Pose &p) const
    {
        const Grid ag = angleGrid(par, level), sg = scaleGrid(par, level);
        const bool turn = par.angleExtent > 0, grow = par.scaleMax > par.scaleMin;
        const double da = ag.step, ds = sg.step;
        const Gradient &d = grads[static_cast<size_t>(level)];
        p.x = std::clamp(std::round(p.x), 0.0, d.width - 1.0);
        p.y = std::clamp(std::round(p.y), 0.0, d.height - 1.0);
        p.score = score(level, p.x, p.y, p.angle, p.scale, p.sign);
        // Moves to the best of the eight neighbouring pixels and the next
        // angle and scale either way, until none is better.
        struct Move {
            int32_t dx, dy, ka, ks;
        };
        static constexpr Move kMoves[] = {{-1, -1, 0, 0}, {0, -1, 0, 0}, {1, -1, 0, 0},
                                          {-1, 0, 0, 0},  {1, 0, 0, 0},  {-1, 1, 0, 0},
                                          {0, 1, 0, 0},   {1, 1, 0, 0},  {0, 0, -1, 0},
                                          {0, 0, 1, 0},   {0, 0, 0, -1}, {0, 0, 0, 1}};
        for (int32_t iter = 0; iter < 16; ++iter) {
            Pose bestP = p;
            for (const Move &mv : kMoves) {
                if ((mv.ka && !turn) || (mv.ks && !grow))
                    continue;
                Pose q = p;
                q.x += mv.dx;
                q.y += mv.dy;
                if (q.x < 0 || q.y < 0 || q.x > d.width - 1 || q.y > d.height - 1)
                    continue;
                q.angle = foldAngle(p.angle + mv.ka * da);
                q.scale = foldScale(p.scale + mv.ks * ds);
                q.score = score(level, q.x, q.y, q.angle, q.scale, q.sign);
                if (q.score > bestP.score)
                    bestP = q;
            }
            if (bestP.score <= p.score)
                break;
            p = bestP;
        }
    }

    // The least-squares pose at a level, from a pose whose x and y are
    // already at that level; climbs first when the refinement fails.  False
    // when it fails from there too (p is then the climbed pose).
    bool settle(int32_t level, Pose &p) const
    {
        Gradient &g = grads[static_cast<size_t>(level)];
        // Everything the climb (at most 16 steps) and the refinement (its
        // reach and the edge windows) may read around the pose.
        const int32_t margin =
            static_cast<int32_t>(std::ceil(levelRadius(model.levels[level]) * par.scaleMax)) + 28;
        const int32_t cx = static_cast<int32_t>(std::lround(p.x)),
                      cy = static_cast<int32_t>(std::lround(p.y));
        g.ensure(cx - margin, cy - margin, cx + margin, cy + margin);
        Pose r = p;
        if (!refinePose(model, level, g, floor, 2.0, r)) {
            climb(level, p);
            r = p;
            if (!refinePose(model, level, g, floor, 2.0, r))
                return false;
        }
        r.angle = foldAngle(r.angle);
        r.scale = foldScale(r.scale);
        r.score = score(level, r.x, r.y, r.angle, r.scale, r.sign);
        p = r;
        return true;
    }

    // Keeps the best of candidates closer than dist level pixels.  With
    // distinct set, poses there that differ by more than kDistinctTurn
    // degrees or kDistinctScale in scale are both kept: on the coarse
    // levels a part that looks alike turned half round, or a smaller copy
    // fitted to the visible part of a partly hidden one, can outscore the
    // true pose at the same place until the finer levels tell them apart.
    static void dropNear(std::vector<Pose> &poses, double dist, bool distinct)
    {
        std::sort(poses.begin(), poses.end(),
                  [](const Pose &a, const Pose &b) { return a.score > b.score; });
        std::vector<Pose> kept;
        for (const Pose &p : poses) {
            bool near = false;
            for (const Pose &k : kept)
                if (std::fabs(k.x - p.x) <= dist && std::fabs(k.y - p.y) <= dist &&
                    (!distinct ||
                     (std::fabs(std::remainder(k.angle - p.angle, 360.0)) <= kDistinctTurn &&
                      std::fabs(k.scale - p.scale) <= kDistinctScale))) {
                    near = true;
                    break;
                }
            if (!near)
                kept.push_back(p);
        }
        poses.swap(kept);
    }

    std::vector<Pose> run(int32_t maxMatches)
    {
        const int32_t keep = std::min(400, 24 + 8 * maxMatches);
        std::vector<Pose> cands = scanTop(keep);
        // Each level takes its candidates to the least-squares pose on its
        // own edges, which moves position, angle and scale together (a
        // part partly hidden can pull one way in position and another in
        // scale); a candidate too far off for that climbs first.
        for (int32_t level = levels - 2; level >= 0; --level) {
            const double threshold = minScore * (level > 0 ? kMidShare : 1.0);
            std::vector<Pose> next;
            for (Pose p : cands) {
                p.x = 2 * p.x + 0.5;
                p.y = 2 * p.y + 0.5;
                // At full resolution a pose must refine: one whose model
                // points find too few edges to fit is not an instance.
                const bool fitted = settle(level, p);
                if (level == 0 && !fitted)
                    continue;
                if (p.score >= threshold)
                    next.push_back(p);
            }
            dropNear(next, 1.0, true);
            cands.swap(next);
        }
        std::vector<Pose> done;
        for (Pose p : cands) {
            if (levels == 1 && !settle(0, p))
                continue;
            if (p.score >= minScore)
                done.push_back(p);
        }
        dropNear(done, 2.0, false);
        return done;
    }
};

// The model's bounding box placed at a pose, as a convex polygon.
struct Quad {
    double x[4], y[4];
};

Quad placedBox(const QxShapeModel &m, const Pose &p)
{
    const double a = p.angle * kPi / 180.0;
    const double c = std::cos(a) * p.scale, s = std::sin(a) * p.scale;
    const double bx[4] = {m.box[0], m.box[2], m.box[2], m.box[0]};
    const double by[4] = {m.box[1], m.box[1], m.box[3], m.box[3]};
    Quad q;
    for (int32_t i = 0; i < 4; ++i) {
        q.x[i] = p.x + c * bx[i] + s * by[i];
        q.y[i] = p.y - s * bx[i] + c * by[i];
    }
    return q;
}

double polygonArea(const std::vector<double> &x, const std::vector<double> &y)
{
    double a = 0;
    for (size_t i = 0, n = x.size(); i < n; ++i)
        a += x[i] * y[(i + 1) % n] - x[(i + 1) % n] * y[i];
    return std::fabs(a) * 0.5;
}

// The area two convex quadrilaterals share (one clipped by the other's
// edges, Sutherland-Hodgman).
double sharedArea(const Quad &a, const Quad &b)
{
    std::vector<double> px(a.x, a.x + 4), py(a.y, a.y + 4);
    // Orientation of b, so "inside" is the same side for every edge.
    double orient = 0;
    for (int32_t i = 0; i < 4; ++i)
        orient += b.x[i] * b.y[(i + 1) % 4] - b.x[(i + 1) % 4] * b.y[i];
    const double sgn = orient < 0 ? -1 : 1;
    for (int32_t e = 0; e < 4 && !px.empty(); ++e) {
        const double ax = b.x[e], ay = b.y[e], bx = b.x[(e + 1) % 4], by = b.y[(e + 1) % 4];
        auto side = [&](double x, double y) {
            return sgn * ((bx - ax) * (y - ay) - (by - ay) * (x - ax));
        };
        std::vector<double> qx, qy;
        for (size_t i = 0, n = px.size(); i < n; ++i) {
            const size_t j = (i + 1) % n;
            const double si = side(px[i], py[i]), sj = side(px[j], py[j]);
            if (si >= 0) {
                qx.push_back(px[i]);
                qy.push_back(py[i]);
            }
            if ((si >= 0) != (sj >= 0)) {
                const double t = si / (si - sj);
                qx.push_back(px[i] + t * (px[j] - px[i]));
                qy.push_back(py[i] + t * (py[j] - py[i]));
            }
        }
        px.swap(qx);
        py.swap(qy);
    }
    return px.size() < 3 ? 0.0 : polygonArea(px, py);
}

double quadArea(const Quad &q)
{
    return polygonArea(std::vector<double>(q.x, q.x + 4), std::vector<double>(q.y, q.y + 4));
}

} // namespace

} // namespace qx::shapo

using namespace qx::shapo;

extern "C" {

QX_API int32_t qxFindShapeModel(const QxShapeModel *model, const QxImage *scene, double minScore,
                                int32_t maxMatches, double maxOverlap, QxShapeMatch *results,
                                int32_t capacity) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!liveModel(model) || !scene || !results || capacity < 1 || maxMatches < 1 ||
        !(minScore > 0 && minScore <= 1) || !(maxOverlap >= 0 && maxOverlap <= 1)) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return -1;
    }
    if (scene->objKind != QX_KIND_IMAGE || scene->imageType != QIT_GRAY) {
        qxeSetLastError(QX_ERR_MISMATCH);
        return -1;
    }
    const QxShapeModelParams &par = model->params;
    if (scene->width < std::ceil(model->width * par.scaleMin) ||
        scene->height < std::ceil(model->height * par.scaleMin) ||
        static_cast<int64_t>(scene->width) * scene->height > QX_SHAPE_MAX_SCENE_PIXELS) {
        qxeSetLastError(QX_ERR_BAD_SIZE);
        return -1;
    }
    return qx::guardedNoMemory<int32_t>(-1, [&]() -> int32_t {
        GrayPlane plane;
        if (!planeFromImage(scene, plane)) {
            qxeSetLastError(QX_ERR_BAD_ARGUMENT);
            return -1;
        }
        const int32_t want = std::min(maxMatches, capacity);
        Searcher searcher(*model, minScore);
        searcher.buildScene(std::move(plane));
        std::vector<Pose> found = searcher.run(want);
        // Best first; an instance overlapping a better one by more than
        // maxOverlap of the smaller box gives way.
        std::vector<Pose> kept;
        std::vector<Quad> boxes;
        for (const Pose &p : found) {
            if (static_cast<int32_t>(kept.size()) >= want)
                break;
            const Quad q = placedBox(*model, p);
            const double area = quadArea(q);
            bool clash = false;
            for (size_t i = 0; i < kept.size() && !clash; ++i) {
                const double smaller = std::min(area, quadArea(boxes[i]));
                clash = smaller > 0 && sharedArea(q, boxes[i]) > maxOverlap * smaller;
            }
            if (!clash) {
                kept.push_back(p);
                boxes.push_back(q);
            }
        }
        for (size_t i = 0; i < kept.size(); ++i)
            results[i] = {kept[i].x, kept[i].y, kept[i].angle, kept[i].scale,
                          std::min(1.0, kept[i].score)};
        return static_cast<int32_t>(kept.size());
    });
}

} // extern "C"

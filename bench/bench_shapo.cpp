// bench_shapo - finding parts at any angle in a 1280 x 1024 gray scene: six
// copies of the sample picture's angle bracket at known poses (sub-pixel
// positions, angles around the circle) among copies of its other parts on
// a belt with a grid and noise, with a 150 x 150 template cut around the
// bracket; full circle, scale 1, one thread:
//   - qxFindShapeModel (min score 0.7, six matches),
//   - OpenCV contrib's linemod (LINE: the colour gradient modality, spreads
//     of 4 and 8 pixels on its two levels) holding one
//     template per angle the shape model holds at full resolution,
//   - an angle sweep of matchTemplate (TM_CCOEFF_NORMED) over the template
//     rotated in 1 degree steps, each map searched with minMaxLoc.
// Each run checks that every bracket is found at its place (the shape
// model also at its angle); a miss is reported as an error.  The model
// (and linemod's templates) are made once, outside the timing.
#include "ratio_main.h"
#include "shapo_fixture.h"

#include <cstdio>
#include <string>

#if defined(QX_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#if defined(QX_BENCH_LINEMOD)
#include <opencv2/rgbd/linemod.hpp>
#endif
#endif

using namespace shapotest;

namespace {

constexpr int32_t kW = 1280, kH = 1024;
// The template: 150 x 150 around the bracket.
constexpr int32_t kOx = 95, kOy = 134, kT = 150;

struct Placed {
    double x, y, angle;
};
constexpr Placed kBrackets[] = {{211.3, 198.6, 17.0},   {608.7, 220.2, -95.5},
                                {1010.4, 240.9, 163.2}, {240.2, 770.5, -38.4},
                                {640.6, 800.3, 121.7},  {1040.1, 760.8, -151.9}};

struct Scene {
    Gray picture, templ, scene;
    bool ok = false;
};

const Scene &scene()
{
    static const Scene s = [] {
        Scene sc;
        sc.picture = samplePicture();
        if (sc.picture.px.empty())
            return sc;
        sc.templ = crop(sc.picture, kOx, kOy, kT, kT);
        sc.scene = belt(kW, kH);
        // Distractors: the washer, the nut and the plate at other places.
        const struct {
            int32_t ox, oy, w, h;
            double x, y, angle;
        } others[] = {{35, 35, 90, 90, 420, 500, 10},
                      {165, 45, 80, 80, 860, 500, 40},
                      {258, 45, 135, 95, 420, 960, -20},
                      {258, 45, 135, 95, 1180, 480, 75},
                      {165, 45, 80, 80, 80, 480, 0}};
        // Each part is rendered from its own cut, so nothing else of the
        // picture comes with it.
        for (const auto &o : others)
            render(crop(sc.picture, o.ox, o.oy, o.w, o.h), 0, 0, o.w, o.h, o.x, o.y, o.angle, 1.0,
                   sc.scene, 0, 120);
        for (const Placed &p : kBrackets)
            render(sc.templ, 0, 0, kT, kT, p.x, p.y, p.angle, 1.0, sc.scene, 0, 120);
        addNoise(sc.scene, 3.0, 11);
        sc.ok = true;
        return sc;
    }();
    return s;
}

// Index of the bracket within reach pixels of (x, y), or -1.
int32_t which(double x, double y, double reach = 3)
{
    for (int32_t i = 0; i < 6; ++i)
        if (std::hypot(kBrackets[i].x - x, kBrackets[i].y - y) < reach)
            return i;
    return -1;
}

QxShapeModel *model()
{
    static QxShapeModel *m = [] {
        ImageHolder t(toImage(scene().templ));
        return qxCreateShapeModel(t.img, nullptr, nullptr);
    }();
    return m;
}

void BM_ShapeModel(benchmark::State &state)
{
    if (!scene().ok || !model()) {
        state.SkipWithError("no sample picture or no model");
        return;
    }
    ImageHolder s(toImage(scene().scene));
    QxShapeMatch m[8];
    int32_t n = 0;
    for (auto _ : state) {
        n = qxFindShapeModel(model(), s.img, 0.7, 6, 0.5, m, 8);
        benchmark::DoNotOptimize(n);
    }
    int32_t seen = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = which(m[i].x, m[i].y);
        if (k >= 0 && std::fabs(angleDiff(m[i].angle, kBrackets[k].angle)) < 0.5)
            seen |= 1 << k;
    }
    if (seen != 63) {
        std::string found = "qxFindShapeModel missed a bracket; found";
        for (int32_t i = 0; i < n; ++i) {
            char buf[96];
            std::snprintf(buf, sizeof buf, " (%.1f %.1f %.1f %.2f)", m[i].x, m[i].y, m[i].angle,
                          m[i].score);
            found += buf;
        }
        state.SkipWithError(found.c_str());
    }
    QxShapeModelInfo info;
    qxGetShapeModelInfo(model(), &info);
    state.counters["angles"] = std::ceil(360.0 / info.params.angleStep);
    state.counters["levels"] = info.params.numLevels;
}

#if defined(QX_BENCH_OPENCV)

cv::Mat asMat(const Gray &g)
{
    return cv::Mat(g.height, g.width, CV_8UC1, const_cast<uint8_t *>(g.px.data())).clone();
}

cv::Mat rotated(const cv::Mat &t, double angle, int interpolation = cv::INTER_LINEAR)
{
    const cv::Point2f c((t.cols - 1) * 0.5f, (t.rows - 1) * 0.5f);
    const cv::Mat r = cv::getRotationMatrix2D(c, angle, 1.0);
    cv::Mat out;
    cv::warpAffine(t, out, r, t.size(), interpolation, cv::BORDER_REPLICATE);
    return out;
}

void BM_MatchTemplateSweep(benchmark::State &state)
{
    if (!scene().ok) {
        state.SkipWithError("no sample picture");
        return;
    }
    cv::setNumThreads(1);
    const cv::Mat s = asMat(scene().scene), t = asMat(scene().templ);
    double bestScore = -2;
    cv::Point bestAt;
    for (auto _ : state) {
        bestScore = -2;
        for (int32_t a = 0; a < 360; ++a) {
            cv::Mat r = rotated(t, a), out;
            cv::matchTemplate(s, r, out, cv::TM_CCOEFF_NORMED);
            double mx;
            cv::Point at;
            cv::minMaxLoc(out, nullptr, &mx, nullptr, &at);
            if (mx > bestScore) {
                bestScore = mx;
                bestAt = at;
            }
        }
        benchmark::DoNotOptimize(bestScore);
    }
    // The best placement's centre must be one of the brackets.
    if (which(bestAt.x + (kT - 1) * 0.5, bestAt.y + (kT - 1) * 0.5) < 0)
        state.SkipWithError("matchTemplate sweep found no bracket");
}

#if defined(QX_BENCH_LINEMOD)
void BM_Linemod(benchmark::State &state)
{
    if (!scene().ok || !model()) {
        state.SkipWithError("no sample picture or no model");
        return;
    }
    cv::setNumThreads(1);
    QxShapeModelInfo info;
    qxGetShapeModelInfo(model(), &info);
    const int32_t angles = static_cast<int32_t>(std::ceil(360.0 / info.params.angleStep));
    static cv::Ptr<cv::linemod::Detector> detector;
    static std::vector<double> templAngle;
    static std::vector<cv::Rect> templBox;
    if (!detector) {
        // LINE (the colour gradient modality) with spreads of 4 and 8 pixels
        // on its two levels: the default 5 does not divide 1024 rows.
        const std::vector<cv::Ptr<cv::linemod::Modality>> modalities{
            cv::makePtr<cv::linemod::ColorGradient>()};
        detector = cv::makePtr<cv::linemod::Detector>(modalities, std::vector<int>{4, 8});
        const cv::Mat t = asMat(scene().templ);
        // linemod takes its features on the outline of the object's mask:
        // the bracket's silhouette.
        const cv::Mat silhouette = t > 120;
        for (int32_t k = 0; k < angles; ++k) {
            const double a = -180.0 + k * 360.0 / angles;
            cv::Mat bgr;
            cv::cvtColor(rotated(t, a), bgr, cv::COLOR_GRAY2BGR);
            const cv::Mat mask = rotated(silhouette, a, cv::INTER_NEAREST);
            cv::Rect box;
            if (detector->addTemplate({bgr}, "bracket", mask, &box) >= 0) {
                templAngle.push_back(a);
                templBox.push_back(box);
            }
        }
    }
    cv::Mat bgr;
    cv::cvtColor(asMat(scene().scene), bgr, cv::COLOR_GRAY2BGR);
    std::vector<cv::linemod::Match> matches;
    for (auto _ : state) {
        matches.clear();
        detector->match({bgr}, 80.0f, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    // linemod answers the corner of its template's feature box; every
    // bracket must have a match whose centre lies within 4 pixels and whose
    // template is within 2 degrees.
    int32_t seen = 0;
    for (const cv::linemod::Match &m : matches) {
        const size_t id = static_cast<size_t>(m.template_id);
        if (id >= templBox.size())
            continue;
        const int32_t k = which(m.x - templBox[id].x + (kT - 1) * 0.5,
                                m.y - templBox[id].y + (kT - 1) * 0.5, 4.0);
        if (k >= 0 && std::fabs(angleDiff(templAngle[id], kBrackets[k].angle)) <= 2)
            seen |= 1 << k;
    }
    state.counters["templates"] = static_cast<double>(detector->numTemplates());
    state.counters["matches"] = static_cast<double>(matches.size());
    if (seen != 63)
        state.SkipWithError("linemod missed a bracket");
}
BENCHMARK(BM_Linemod)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_MatchTemplateSweep)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_ShapeModel)->Unit(benchmark::kMillisecond);

} // namespace

static const qxbench::Pair kPairs[] = {{"BM_ShapeModel", "BM_Linemod"},
                                       {"BM_ShapeModel", "BM_MatchTemplateSweep"}};
QX_BENCH_MAIN(kPairs)

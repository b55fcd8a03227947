// shapo_accuracy - how well shape models find parts of the sample picture
// rendered at random known poses (sub-pixel position, any angle, scale 0.8
// to 1.2, bilinear sampling) onto a belt, under six conditions: clean,
// Gaussian noise of sigma 5, 30 % of the part's outline covered, gamma 0.5 and 2.0,
// and inverted (found with the global polarity ignored).  Prints, per part
// and condition, the share found, the RMS of the position, angle and scale
// errors over the scenes found, and the mean search time.
//
//   shapo_accuracy [scenes per condition (100)] [seed (1)] [misses]
//
// With "misses", every scene not found is listed with its true pose and
// the answer.
#include "shapo_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace shapotest;

namespace {

struct Part {
    const char *name;
    int32_t ox, oy, tw, th;
};

// The angle bracket and the plate with two holes, each cut with margins.
constexpr Part kParts[] = {{"bracket", 119, 151, 103, 117}, {"screw", 238, 190, 114, 80}};

enum Condition { kClean, kNoise, kCovered, kGammaLow, kGammaHigh, kInverted, kConditions };
const char *const kNames[] = {"clean",     "noise 5",   "30% covered",
                              "gamma 0.5", "gamma 2.0", "inverted"};

} // namespace

int main(int argc, char **argv)
{
    const int32_t scenes = argc > 1 ? std::atoi(argv[1]) : 100;
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 1u;
    const bool misses = argc > 3 && std::string(argv[3]) == "misses";
    const Gray picture = samplePicture();
    if (picture.px.empty()) {
        std::printf("sample picture %s not readable\n", QX_SAMPLE_IMAGE);
        return 1;
    }
    std::printf("%d scenes per condition, seed %u\n", scenes, seed);
    std::printf("%-8s %-12s %7s %10s %10s %10s %9s %8s\n", "part", "condition", "found", "pos RMS",
                "angle RMS", "scale RMS", "min score", "ms");
    int status = 0;
    for (const Part &part : kParts) {
        ImageHolder t(toImage(crop(picture, part.ox, part.oy, part.tw, part.th)));
        QxShapeModelParams p;
        qxInitShapeModelParams(&p);
        p.scaleMin = 0.8;
        p.scaleMax = 1.2;
        QxShapeModel *same = qxCreateShapeModel(t.img, nullptr, &p);
        p.polarity = QX_SHAPE_POLARITY_IGNORE_GLOBAL;
        QxShapeModel *either = qxCreateShapeModel(t.img, nullptr, &p);
        if (!same || !either) {
            std::printf("model of %s failed: %d\n", part.name, qxGetLastError());
            return 1;
        }
        QxShapeModelInfo info;
        qxGetShapeModelInfo(same, &info);
        std::printf("%s: %d levels, points", part.name, info.params.numLevels);
        for (int32_t l = 0; l < info.params.numLevels; ++l)
            std::printf(" %d", info.numPoints[l]);
        std::printf(", angle step %.3f, scale step %.4f, contrast %.0f\n", info.params.angleStep,
                    info.params.scaleStep, info.params.minContrast);
        for (int32_t cond = 0; cond < kConditions; ++cond) {
            std::uniform_real_distribution<double> unit(0, 1);
            int32_t found = 0;
            double e2 = 0, a2 = 0, s2 = 0, ms = 0, lowest = 1;
            for (int32_t i = 0; i < scenes; ++i) {
                // Each scene has its own stream, so any one can be run alone.
                std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(cond) * 104729u +
                                 static_cast<uint32_t>(i) * 1299709u);
                Gray scene = belt(320, 300);
                const double x = 140 + 40 * unit(rng), y = 130 + 40 * unit(rng);
                const double angle = -180 + 360 * unit(rng), scale = 0.8 + 0.4 * unit(rng);
                render(picture, part.ox, part.oy, part.tw, part.th, x, y, angle, scale, scene,
                       0.75 * std::hypot(part.tw, part.th) * scale);
                double minScore = 0.7;
                switch (cond) {
                case kNoise: addNoise(scene, 5.0, rng()); break;
                case kCovered:
                    cover(scene, same, x, y, angle, scale, 0.3,
                          std::uniform_real_distribution<double>(0, 6.283185307179586)(rng));
                    minScore = 0.5;
                    break;
                case kGammaLow: applyGamma(scene, 0.5); break;
                case kGammaHigh: applyGamma(scene, 2.0); break;
                case kInverted:
                    for (uint8_t &v : scene.px)
                        v = static_cast<uint8_t>(255 - v);
                    break;
                default: break;
                }
                ImageHolder s(toImage(scene));
                QxShapeMatch m[1];
                const auto t0 = std::chrono::steady_clock::now();
                const int32_t n = qxFindShapeModel(cond == kInverted ? either : same, s.img,
                                                   minScore, 1, 0.5, m, 1);
                ms +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                const double da = angleDiff(m[0].angle, angle);
                if (n == 1 && std::hypot(m[0].x - x, m[0].y - y) < 2 && std::fabs(da) < 1) {
                    ++found;
                    e2 += (m[0].x - x) * (m[0].x - x) + (m[0].y - y) * (m[0].y - y);
                    a2 += da * da;
                    s2 += (m[0].scale - scale) * (m[0].scale - scale);
                    lowest = std::min(lowest, m[0].score);
                } else if (misses) {
                    std::printf(
                        "  miss %d: n %d  true %.2f %.2f %.2f %.3f  got %.2f %.2f %.2f %.3f %.3f\n",
                        i, n, x, y, angle, scale, m[0].x, m[0].y, m[0].angle, m[0].scale,
                        m[0].score);
                }
            }
            const double k = found > 0 ? found : 1;
            std::printf("%-8s %-12s %6.1f%% %10.4f %10.4f %10.5f %9.3f %8.1f\n", part.name,
                        kNames[cond], 100.0 * found / scenes, std::sqrt(e2 / k), std::sqrt(a2 / k),
                        std::sqrt(s2 / k), lowest, ms / scenes);
            if (found < scenes)
                status = 2;
        }
        qxDestroyShapeModel(same);
        qxDestroyShapeModel(either);
    }
    return status;
}

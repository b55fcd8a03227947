// label_reference.h - the plain labelling reference the label tests of
// survo and blob compare against: a label matrix filled one seed at a time
// with a first-in first-out queue over a copy of the pixels.  Slow, but
// obviously right.  Also the random scenes they label.
#ifndef QX_TEST_LABEL_REFERENCE_H
#define QX_TEST_LABEL_REFERENCE_H

#include <qx/qxtypes.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace labelref {

struct Pixel {
    int x, y;
};

// Neighbour order of the fill: right, left, up, down, then the diagonals.
const int kDx[8] = {1, -1, 0, 0, -1, -1, 1, 1};
const int kDy[8] = {0, 0, -1, 1, 1, -1, -1, 1};

inline uint8_t valueAt(const QxImage *img, int x, int y)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x];
}

struct Labelling {
    int width = 0, height = 0, maxlab = 0;
    std::vector<int> labels;
    std::vector<std::vector<Pixel>> components; // pixels in fill order, per label
    int at(int x, int y) const { return labels[y * width + x]; }
};

// Every non-zero pixel not yet taken seeds the next label, in raster order;
// a neighbour joins only when its value is exactly 1.
inline Labelling referenceLabels(const QxImage *img, bool eight)
{
    Labelling out;
    out.width = img->width;
    out.height = img->height;
    out.labels.assign(static_cast<size_t>(img->width) * img->height, 0);
    std::vector<uint8_t> work(out.labels.size());
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            work[y * img->width + x] = valueAt(img, x, y);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            if (!work[y * img->width + x])
                continue;
            int k = ++out.maxlab;
            std::vector<Pixel> pts{{x, y}};
            std::deque<Pixel> queue{{x, y}};
            work[y * img->width + x] = 0;
            out.labels[y * img->width + x] = k;
            while (!queue.empty()) {
                Pixel p = queue.front();
                for (int n = 0; n < (eight ? 8 : 4); ++n) {
                    int nx = p.x + kDx[n], ny = p.y + kDy[n];
                    if (nx < 0 || ny < 0 || nx >= img->width || ny >= img->height)
                        continue;
                    if (work[ny * img->width + nx] != 1)
                        continue;
                    queue.push_back({nx, ny});
                    pts.push_back({nx, ny});
                    work[ny * img->width + nx] = 0;
                    out.labels[ny * img->width + nx] = k;
                }
                queue.pop_front();
            }
            out.components.push_back(std::move(pts));
        }
    return out;
}

// Sets each pixel of a zeroed binary image with the given probability; with
// strays, a few set pixels hold 2 or 255 instead of 1 (they seed but never
// join).
inline void fillRandom(QxImage *img, std::mt19937 &rng, double density, bool strays)
{
    std::bernoulli_distribution set(density), odd(0.05);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (set(rng))
                img->data.ptr[static_cast<int64_t>(y) * img->pitch + x] =
                    strays && odd(rng) ? (rng() % 2 ? 2 : 255) : 1;
}

} // namespace labelref

#endif // QX_TEST_LABEL_REFERENCE_H

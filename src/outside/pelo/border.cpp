// border.cpp - qxRemoveBorder: clears the objects of a binary image that
// touch the image frame.
//
// A scanline flood fill from every set frame pixel: each step clears a whole
// horizontal run and queues one seed per run of set pixels in the rows above
// and below (one column wider on each side, for 8-connectivity), so the
// work list holds runs rather than pixels.
#include <qx/pelo.h>

#include "pelo_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <new>
#include <vector>

using namespace pelo;

namespace {

struct Seed {
    int32_t x, y;
};

class BorderClearer {
public:
    explicit BorderClearer(QxImage *img) : img_(img), w_(img->width), h_(img->height) {}

    void fillFrom(int32_t x, int32_t y)
    {
        if (rowAt(img_, y)[x] == 0)
            return;
        seeds_.push_back({x, y});
        while (!seeds_.empty()) {
            Seed s = seeds_.back();
            seeds_.pop_back();
            uint8_t *p = rowAt(img_, s.y);
            if (p[s.x] == 0)
                continue;
            int32_t l = s.x, r = s.x;
            while (l > 0 && p[l - 1] != 0)
                --l;
            while (r < w_ - 1 && p[r + 1] != 0)
                ++r;
            std::fill(p + l, p + r + 1, uint8_t{0});
            cleared_ += r - l + 1;
            if (s.y > 0)
                queueRuns(s.y - 1, l, r);
            if (s.y < h_ - 1)
                queueRuns(s.y + 1, l, r);
        }
    }

    int64_t cleared() const { return cleared_; }

private:
    // One seed per run of set pixels of row y that reaches into [l-1, r+1].
    void queueRuns(int32_t y, int32_t l, int32_t r)
    {
        const uint8_t *p = rowAt(img_, y);
        int32_t from = std::max(l - 1, 0), to = std::min(r + 1, w_ - 1);
        bool inRun = false;
        for (int32_t x = from; x <= to; ++x) {
            if (p[x] != 0 && !inRun)
                seeds_.push_back({x, y});
            inRun = p[x] != 0;
        }
    }

    QxImage *img_;
    int32_t w_, h_;
    int64_t cleared_ = 0;
    std::vector<Seed> seeds_;
};

} // namespace

extern "C" {

QX_API int32_t qxRemoveBorder(QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (usableImage(image) != 1 || image->imageType != QIT_BIN)
        return -1;
    try {
        BorderClearer clearer(image);
        const int32_t w = image->width, h = image->height;
        for (int32_t x = 0; x < w; ++x) {
            clearer.fillFrom(x, 0);
            clearer.fillFrom(x, h - 1);
        }
        for (int32_t y = 1; y < h - 1; ++y) {
            clearer.fillFrom(0, y);
            clearer.fillFrom(w - 1, y);
        }
        return static_cast<int32_t>(std::min<int64_t>(clearer.cleared(), INT32_MAX));
    } catch (const std::bad_alloc &) {
        // The work list could not grow: the objects met so far are cleared,
        // the rest of the image is as it was.
        return -1;
    }
}

} // extern "C"

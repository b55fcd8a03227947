// methods.cpp - the ten method codes, their worst scores and normalisers,
// and the checks every matching function makes on its images and masks.
#include "fynd_internal.h"

#include "qx_rows.h"

#include <limits>

namespace qx::fynd {

bool methodOf(int32_t code, Method *out) noexcept
{
    switch (code) {
    case 1:
    case 2:
    case 3: *out = Method{code, code, true}; return true;
    case -1:
    case -2:
    case -3: *out = Method{code, -code, true}; return true;
    case 4:
    case 5:
    case -4:
    case -5: *out = Method{code, code, false}; return true;
    default: return false;
    }
}

double worstScore(int32_t searched, int32_t tw, int32_t th) noexcept
{
    const double box = static_cast<double>(tw) * th;
    switch (searched) {
    case 1: return box;
    case 2: return 255.0 * box;
    case 3: return 65025.0 * box;
    case 4: return 0.0;
    case -4: return -1.0;
    default: // 5 and -5: the smallest positive normal float
        return static_cast<double>(std::numeric_limits<float>::min());
    }
}

namespace {

// Every score sums into 64-bit integers and the coefficient forms square
// the box area in 128 bits: larger templates are refused.
constexpr int64_t kMaxTemplatePixels = int64_t{1} << 32;

bool readable(const QxImage *img, int32_t type) noexcept
{
    return img && img->imageType == type && rowsFit(img, 1);
}

} // namespace

bool imagesFit(const QxImage *scene, const QxImage *templ, const Method &m) noexcept
{
    const int32_t type = m.searched == 1 ? QIT_BIN : QIT_GRAY;
    if (!readable(scene, type) || !readable(templ, type))
        return false;
    return static_cast<int64_t>(templ->width) * templ->height <= kMaxTemplatePixels;
}

bool maskFits(const QxImage *mask, int32_t width, int32_t height) noexcept
{
    return !mask || (readable(mask, QIT_BIN) && mask->width == width && mask->height == height);
}

int64_t maskArea(const QxImage *mask, int32_t width, int32_t height) noexcept
{
    if (!mask)
        return static_cast<int64_t>(width) * height;
    int64_t n = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *row = mask->data.ptr + static_cast<int64_t>(y) * mask->pitch;
        for (int32_t x = 0; x < width; ++x)
            n += row[x] != 0;
    }
    return n;
}

double minScoreOf(int64_t area, int32_t method) noexcept
{
    const double a = areaPrime(area);
    switch (method) {
    case 1: return a;
    case 2:
    case -3: return a * 255.0;
    case 3: return a * 65025.0;
    default: return 0.0;
    }
}

double normalisedScore(int32_t method, double areaPrime, double raw) noexcept
{
    switch (method) {
    case -1: return raw / areaPrime;
    case -2: return raw / (areaPrime * 255.0);
    case -3: return raw / (areaPrime * 65025.0);
    default: return raw;
    }
}

} // namespace qx::fynd

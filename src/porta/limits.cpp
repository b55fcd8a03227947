// limits.cpp - the load limits: the largest picture any decode accepts, and
// the check every road makes against them before its pixels exist.
//
// The two limits are one process-wide pair behind a lock, so a decode never
// sees the pixel limit of one setting with the byte limit of another.
#include "porta_internal.h"

#include <mutex>

namespace qx {

namespace {

// 2^28 pixels (16384 x 16384) and 1 GiB for one decode: room for every
// inspection picture, while a lying header costs at most 1 GiB.
constexpr int64_t kDefaultMaxPixels = int64_t{1} << 28;
constexpr int64_t kDefaultMaxBytes = int64_t{1} << 30;

std::mutex limitsLock;
LoadLimits limits{kDefaultMaxPixels, kDefaultMaxBytes};

} // namespace

LoadLimits currentLoadLimits() noexcept
{
    std::lock_guard<std::mutex> hold(limitsLock);
    return limits;
}

bool fitsLoadLimits(int64_t width, int64_t height, int64_t bitsPerPixel,
                    int64_t extraBytes) noexcept
{
    // FreeImage takes a negative width or height by its size.
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (width == 0 || height == 0)
        return true; // refused by the decoders themselves; nothing is allocated
    if (bitsPerPixel < 1)
        bitsPerPixel = 8;
    int64_t pixels, rowBits, bytes;
    if (!mulSize(width, height, &pixels) || !mulSize(width, bitsPerPixel, &rowBits) ||
        !mulSize((rowBits + 31) / 32 * 4, height, &bytes) || extraBytes < 0 ||
        bytes > INT64_MAX - extraBytes)
        return false;
    const LoadLimits in = currentLoadLimits();
    return pixels <= in.maxPixels && bytes + extraBytes <= in.maxBytes;
}

bool withinLoadLimits(int64_t width, int64_t height, int64_t bitsPerPixel) noexcept
{
    return fitsLoadLimits(width, height, bitsPerPixel, 0);
}

bool bitmapWithinLoadLimits(FIBITMAP *bitmap) noexcept
{
    return withinLoadLimits(
        FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap),
        typeBitsOf(FreeImage_GetImageType(bitmap), static_cast<int>(FreeImage_GetBPP(bitmap))));
}

} // namespace qx

extern "C" {

QX_API int32_t qxSetLoadLimits(int64_t maxPixelCount, int64_t maxByteCount) noexcept
{
    qx::clearError();
    if (maxPixelCount < 0 || maxByteCount < 0)
        return qx::fail(QX_ERR_BAD_ARGUMENT, 0);
    std::lock_guard<std::mutex> hold(qx::limitsLock);
    qx::limits.maxPixels = maxPixelCount ? maxPixelCount : qx::kDefaultMaxPixels;
    qx::limits.maxBytes = maxByteCount ? maxByteCount : qx::kDefaultMaxBytes;
    return 1;
}

QX_API void qxGetLoadLimits(int64_t *maxPixelCount, int64_t *maxByteCount) noexcept
{
    const qx::LoadLimits in = qx::currentLoadLimits();
    if (maxPixelCount)
        *maxPixelCount = in.maxPixels;
    if (maxByteCount)
        *maxByteCount = in.maxBytes;
}

} // extern "C"

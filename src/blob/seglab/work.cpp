// work.cpp - the framed work copy that the labelling fill consumes.
#include "seglab.h"

namespace qx::seglab {

namespace {

// Copies one image row behind the left frame column and counts its
// non-zero bytes.
int64_t copyRow(const uint8_t *src, uint8_t *dst, int32_t width) noexcept
{
    std::memcpy(dst, src, static_cast<size_t>(width));
    int64_t set = 0;
    for (int32_t x = 0; x < width; ++x)
        set += src[x] != 0;
    return set;
}

} // namespace

bool WorkImage::load(const QxImage *image) noexcept
{
    if (!rowsFit(image, 1))
        return false;
    const int64_t pitch = static_cast<int64_t>(image->width) + 2;
    int64_t bytes = 0;
    if (!mulSize(pitch, static_cast<int64_t>(image->height) + 2, &bytes) || !block_.allocate(bytes))
        return false;
    width_ = image->width;
    height_ = image->height;
    pitch_ = pitch;
    uint8_t *out = block_.get();
    std::memset(out, 0, static_cast<size_t>(pitch));
    std::memset(out + (static_cast<int64_t>(height_) + 1) * pitch, 0, static_cast<size_t>(pitch));
    setCount_ = 0;
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t *dst = row(y + 1);
        dst[0] = 0;
        dst[pitch - 1] = 0;
        setCount_ += copyRow(image->data.ptr + static_cast<int64_t>(y) * image->pitch, dst + 1,
                             width_);
    }
    return true;
}

} // namespace qx::seglab

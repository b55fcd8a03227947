// enhance.cpp - the checks every enhancement kernel makes before it
// touches an image.
#include "enhance.h"

#include "qx_image.h"

namespace qx::kernx {

int32_t checkImage(const QxImage *image, unsigned takes) noexcept
{
    const int32_t t = image->imageType;
    const bool accepted = (t == QIT_GRAY && (takes & kGray)) ||
                          ((t == QIT_RGB || t == QIT_RGBA) && (takes & kColour));
    if (!accepted)
        return QX_ERR_BAD_TYPE;
    return rowsFit(image, ordinaryPixelBytes(t)) ? 0 : QX_ERR_BAD_SIZE;
}

int32_t channelsOf(const QxImage *image) noexcept
{
    return ordinaryPixelBytes(image->imageType);
}

} // namespace qx::kernx

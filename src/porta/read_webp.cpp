// read_webp.cpp - WebP pictures decoded with libwebp straight into an
// image.
//
// Covered: still pictures, lossy or lossless, without flags.  The image is
// what FreeImage's WebP reader and the bitmap conversion make of them:
// libwebp's output blue first, QIT_RGBA when the picture has alpha, else
// QIT_RGB.  Animations are declined.  libwebp's failures (data cut short or
// damaged) fail the load.
#include "porta_internal.h"

#include <webp/decode.h>

namespace qx {

Direct decodeWebpDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error)
{
    if (flags != 0)
        return Direct::Declined;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return Direct::Declined;
    *error = QX_ERR_LOAD_FAILED;
    if (WebPGetFeatures(data, static_cast<size_t>(count), &config.input) != VP8_STATUS_OK)
        return Direct::Failed;
    if (config.input.has_animation)
        return Direct::Declined;
    const bool alpha = config.input.has_alpha != 0;
    int32_t madeError = QX_ERR_LOAD_FAILED;
    QxImage *made = newDirectImage(alpha ? QIT_RGBA : QIT_RGB, config.input.width,
                                   config.input.height, alpha ? 32 : 24, &madeError);
    if (!made)
        return settleDirect(Direct::Failed, nullptr, madeError, image, error);
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = made->data.ptr;
    config.output.u.RGBA.stride = static_cast<int>(made->pitch);
    config.output.u.RGBA.size = static_cast<size_t>(made->size);
    const bool decoded = WebPDecode(data, static_cast<size_t>(count), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return settleDirect(decoded ? Direct::Decoded : Direct::Failed, made, QX_ERR_LOAD_FAILED, image,
                        error);
}

} // namespace qx

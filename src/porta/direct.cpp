// direct.cpp - PNG and JPEG decoded straight into an image's rows.
//
// FreeImage decodes into a bitmap of its own, bottom-up, which the image
// layer then copies into a new image: two fresh blocks of pixels for one
// picture, the second filled in reverse row order.  For the two commonest
// formats the same codec libraries FreeImage uses (libpng, libjpeg) write
// the image's rows themselves.  Each direct decode takes only the files and
// flags whose result it reproduces exactly (the same transforms, the same
// load limits, the same failures for cut or damaged data) and declines the
// rest, which FreeImage decodes as before.
#include "porta_internal.h"

#include <cstring>

namespace qx {

QxImage *newDirectImage(int32_t type, int64_t width, int64_t height, int bitsPerPixel,
                        int32_t *error)
{
    // The limits FreeImage's path meets at its bitmap, before any pixel
    // exists.
    if (!withinLoadLimits(width, height, bitsPerPixel)) {
        *error = QX_ERR_BAD_SIZE;
        return nullptr;
    }
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
        *error = QX_ERR_BAD_SIZE;
        return nullptr;
    }
    QxImage *image = qxCreateImage(type, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!image) {
        *error = QX_ERR_NO_MEMORY;
        return nullptr;
    }
    // The decoders write the pixels; the padding at the end of each row is
    // zero, as in FreeImage's bitmaps.
    const int64_t rowBytes = width * (bitsPerPixel / 8);
    if (image->pitch > rowBytes)
        for (int64_t y = 0; y < height; ++y)
            std::memset(image->data.ptr + y * image->pitch + rowBytes, 0,
                        static_cast<size_t>(image->pitch - rowBytes));
    return image;
}

Direct settleDirect(Direct how, QxImage *made, int32_t madeError, ImageHolder *image,
                    int32_t *error)
{
    image->reset(made);
    if (how != Direct::Decoded) {
        image->reset();
        *error = madeError;
        return how;
    }
    if (made->imageType == QIT_GRAY)
        detectBinary(made, false);
    return how;
}

} // namespace qx

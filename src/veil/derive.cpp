// derive.cpp - masks made from images and images made from masks.
#include "veil_internal.h"

#include "qx_image.h"

#include "qx_wide.h"
#include <cstring>

using namespace qx;

namespace {

inline uint8_t *imageRow(const QxImage *img, int64_t y)
{
    return img->data.ptr + y * img->pitch;
}

// Copies the width bytes of every row from one block to another; one block
// copy when the layouts agree.
void copyPlane(const uint8_t *src, int32_t srcPitch, int64_t srcSize, uint8_t *dst,
               int32_t dstPitch, int64_t dstSize, int32_t width, int32_t height)
{
    // Same pitch and size means the same layout, so the whole block, row padding included, goes in
    // one copy; otherwise only width bytes per row are copied and the destination's padding keeps
    // its bytes, which is why callers zero it first.
    if (srcPitch == dstPitch && srcSize == dstSize) {
        std::memcpy(dst, src, static_cast<size_t>(dstSize));
        return;
    }
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(dst + y * dstPitch, src + y * srcPitch, static_cast<size_t>(width));
}

// Writes mask byte m (or 255 for a non-zero m when saturating) into byte
// `offset` of every pixel of stride bytes, or into all three colour bytes.
void writeMask(const QxMask *mask, QxImage *img, bool saturate)
{
    // RGBA gets v in its fourth byte only, RGB in all three bytes, and other types in the first
    // byte of each pixel, stride bytes apart.
    const int32_t type = img->imageType;
    const int32_t stride = ordinaryPixelBytes(type);
    for (int64_t y = 0; y < mask->height; ++y) {
        const uint8_t *m = rowAt(mask, y);
        uint8_t *d = imageRow(img, y);
        for (int64_t x = 0; x < mask->width; ++x) {
            // Example: mask byte 1 gives 255 when saturating and stays 1 otherwise; 0 stays 0
            // either way.
            uint8_t v = saturate ? static_cast<uint8_t>(m[x] ? 255 : 0) : m[x];
            if (type == QIT_RGBA) {
                d[4 * x + 3] = v;
            } else if (type == QIT_RGB) {
                d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = v;
            } else {
                d[stride * x] = v;
            }
        }
    }
}

// A byte at or above key gives 1, else 0: key 128 turns 127 into 0 and 128 into 1; key 0 sets
// every pixel and keys above 255 set none.
void maskFromGray(const QxImage *img, uint32_t key, QxMask *mask)
{
    for (int64_t y = 0; y < img->height; ++y) {
        const uint8_t *s = imageRow(img, y);
        uint8_t *d = rowAt(mask, y);
        for (int64_t x = 0; x < img->width; ++x)
            d[x] = uint32_t{s[x]} >= key;
    }
}

void maskFromRgb(const QxImage *img, uint32_t key, int32_t rule, QxMask *mask)
{
    // Key byte 0 is compared with pixel byte 0, key byte 1 with pixel byte 1 and key byte 2 with
    // pixel byte 2; rule 2 never looks at the key.
    const uint8_t kb = key & 0xff, kg = (key >> 8) & 0xff, kr = (key >> 16) & 0xff;
    // A key whose top byte is not all set matches no colour.
    const bool canMatch = (key >> 24) == 0xff;
    for (int64_t y = 0; y < img->height; ++y) {
        const uint8_t *s = imageRow(img, y);
        uint8_t *d = rowAt(mask, y);
        // Rule 2: the truncated mean of the three bytes, e.g. (10 + 20 + 31) / 3 = 20, a gray
        // level rather than 0 or 1.
        if (rule == 2) {
            for (int64_t x = 0; x < img->width; ++x)
                d[x] = static_cast<uint8_t>((uint32_t{s[3 * x]} + s[3 * x + 1] + s[3 * x + 2]) / 3);
        } else if (!canMatch) {
            std::memset(d, 0, static_cast<size_t>(img->width));
        } else {
            for (int64_t x = 0; x < img->width; ++x)
                d[x] = (s[3 * x] == kb) & (s[3 * x + 1] == kg) & (s[3 * x + 2] == kr);
        }
    }
}

void maskFromRgba(const QxImage *img, int32_t rule, QxMask *mask)
{
    for (int64_t y = 0; y < img->height; ++y) {
        // Adding 3 points at the fourth byte of the first pixel; rule 1 turns it into 0 or 1, any
        // other rule copies it as it is.
        const uint8_t *s = imageRow(img, y) + 3;
        uint8_t *d = rowAt(mask, y);
        if (rule == 1) {
            for (int64_t x = 0; x < img->width; ++x)
                d[x] = s[4 * x] != 0;
        } else {
            for (int64_t x = 0; x < img->width; ++x)
                d[x] = s[4 * x];
        }
    }
}

// The mask a derivation writes into: a new zeroed one, or the given one
// with a new zeroed block when its size differs.  Null on failure with the
// last error set.
QxMask *targetMask(const QxImage *img, QxMask *mask)
{
    // A usable mask of matching size is reused without clearing; only new or reblocked masks start
    // zeroed, and a reblock failure leaves the given mask unchanged with the error set.
    if (!mask) {
        QxMask *m = newOwningMask(img->width, img->height);
        if (m)
            std::memset(m->data.ptr, 0, static_cast<size_t>(m->size));
        return m;
    }
    if (mask->width == img->width && mask->height == img->height && maskUsable(mask))
        return mask;
    if (int32_t err = reblockMask(mask, img->width, img->height))
        return fail(err, static_cast<QxMask *>(nullptr));
    std::memset(mask->data.ptr, 0, static_cast<size_t>(mask->size));
    return mask;
}

} // namespace

extern "C" {

QX_API QxImage *qmkDeriveImage(const QxMask *mask) noexcept
{
    if (!maskUsable(mask))
        return nullptr;
    // grayLevels 1 gives a gray image, anything else binary; the image is zeroed only when its
    // layout differs from the mask's, since copyPlane then skips the padding.
    QxImage *img =
        qxCreateImage(mask->grayLevels == 1 ? QIT_GRAY : QIT_BIN, mask->width, mask->height);
    if (!img)
        return nullptr;
    if (img->pitch != mask->pitch || img->size != mask->size)
        std::memset(img->data.ptr, 0, static_cast<size_t>(img->size));
    copyPlane(mask->data.ptr, mask->pitch, mask->size, img->data.ptr, img->pitch, img->size,
              mask->width, mask->height);
    return img;
}

QX_API QxImage *qmkDeriveImageEx(const QxMask *mask, QxImage *image, int32_t saturate) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    if (!image)
        return qmkDeriveImage(mask);
    // An unusable mask, or an image type with no ordinary pixel bytes, leaves the image untouched
    // and returns it.
    if (!maskUsable(mask) || ordinaryPixelBytes(image->imageType) == 0)
        return image;
    bool sameSize = image->width == mask->width && image->height == mask->height;
    if (!sameSize) {
        // Resizing a view would leave it without pixels: views must fit.
        if (image->bVirtual || !qxiResize(image, mask->width, mask->height))
            return image;
        // A resized image is cleared before the mask is written, so bytes the mask does not reach
        // are 0.
        std::memset(image->data.ptr, 0, static_cast<size_t>(image->size));
    }
    if (!usableOrdinaryBytes(image))
        return image;
    // Binary images, and gray images without saturate, take the mask bytes as they are; gray with
    // saturate and the colour types go through writeMask, e.g. a mask 1 becomes 255 in gray when
    // saturating.
    bool copyBytes = image->imageType == QIT_BIN || (image->imageType == QIT_GRAY && !saturate);
    if (copyBytes)
        copyPlane(mask->data.ptr, mask->pitch, mask->size, image->data.ptr, image->pitch,
                  image->size, mask->width, mask->height);
    else
        writeMask(mask, image, saturate != 0);
    return image;
}

QX_API QxMask *qmkDeriveMask(const QxImage *image) noexcept
{
    clearError();
    // Only binary and gray images are accepted; the new mask's grayLevels is 1 for a gray source
    // and 0 for a binary one.
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMask *>(nullptr));
    if (image->imageType != QIT_BIN && image->imageType != QIT_GRAY)
        return fail(QX_ERR_BAD_TYPE, static_cast<QxMask *>(nullptr));
    if (!usableOrdinaryBytes(image))
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMask *>(nullptr));
    QxMask *m = newOwningMask(image->width, image->height);
    if (!m)
        return nullptr;
    if (m->pitch != image->pitch || m->size != image->size)
        std::memset(m->data.ptr, 0, static_cast<size_t>(m->size));
    copyPlane(image->data.ptr, image->pitch, image->size, m->data.ptr, m->pitch, m->size,
              image->width, image->height);
    m->grayLevels = image->imageType == QIT_GRAY;
    return m;
}

QX_API QxMask *qmkDeriveMaskEx(const QxImage *image, uint32_t key, int32_t rule,
                               QxMask *mask) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    clearError();
    // Failures return the caller's mask, which may be null, rather than null, with the last error
    // set.
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, mask);
    const int32_t type = image->imageType;
    // Views are refused because targetMask may have to give the mask a new block.
    if (type < 1 || type > 32 || (mask && mask->bVirtual))
        return fail(QX_ERR_BAD_TYPE, mask);
    const bool ordinary = ordinaryPixelBytes(type) != 0;
    // Types without ordinary pixel bytes only need a positive size, as none of their bytes are
    // read.
    if (ordinary ? !usableOrdinaryBytes(image) : (image->width < 1 || image->height < 1))
        return fail(QX_ERR_BAD_ARGUMENT, mask);
    QxMask *out = targetMask(image, mask);
    if (!out)
        return mask;
    // grayLevels follows what was written: gray with rule 1 is thresholded to 0 or 1 and marked 0,
    // a plain gray copy is marked 1, and RGB and RGBA are marked 1 for rule 2.
    switch (type) {
    case QIT_BIN:
        copyPlane(image->data.ptr, image->pitch, image->size, out->data.ptr, out->pitch, out->size,
                  image->width, image->height);
        out->grayLevels = 0;
        break;
    case QIT_GRAY:
        if (rule == 1)
            maskFromGray(image, key, out);
        else
            copyPlane(image->data.ptr, image->pitch, image->size, out->data.ptr, out->pitch,
                      out->size, image->width, image->height);
        out->grayLevels = rule != 1;
        break;
    case QIT_RGB:
        maskFromRgb(image, key, rule, out);
        out->grayLevels = rule == 2;
        break;
    case QIT_RGBA:
        maskFromRgba(image, rule, out);
        out->grayLevels = rule == 2;
        break;
    default:
        out->grayLevels = rule == 2; // no bytes of this type are read
        break;
    }
    return out;
}

} // extern "C"

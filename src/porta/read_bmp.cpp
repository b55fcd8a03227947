// read_bmp.cpp - Windows bitmaps read straight into an image.
//
// Covered: files with the 40-byte info header or a later one (52, 56, 108,
// 124 bytes), bottom-up or top-down, uncompressed, of 1, 4, 8, 16, 24 and
// 32 bits; 16 bits as 5-5-5 or, with bit-field masks, 5-6-5; 32 bits with
// the standard masks.  The image is what FreeImage's BMP reader and the
// bitmap conversion make of them:
//  - 1, 4 and 8 bits through the palette (entries the file does not give
//    keep a new bitmap's defaults): a gray palette gives QIT_GRAY (QIT_BIN
//    for 1 bit or two levels), any other QIT_RGB;
//  - 16 bits: QIT_RGB, each field widened as v x 255 / (2^bits - 1);
//  - 24 bits: QIT_RGB; 32 bits: QIT_RGBA, the fourth byte as it is.
// Declined: OS/2 headers, run-length compression, other masks; FreeImage
// reads those.  A file whose pixels do not all lie inside the data is cut
// short and fails.
#include "porta_internal.h"

#include <cstring>

namespace qx {

namespace {

struct BmpLayout {
    int64_t width, height;
    bool topDown;
    int bits;
    uint32_t compression;
    int64_t pixelsAt;
    int64_t stride;
    bool mask565;
    Palette palette;
};

// The layout of a covered file; false to decline (*error stays 0) or with
// *error set for a file that is cut short.
bool layoutOf(const uint8_t *d, int64_t n, BmpLayout *l, int32_t *error)
{
    if (n < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t infoSize = le32(d + 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    const int32_t w = static_cast<int32_t>(le32(d + 18));
    const int32_t h = static_cast<int32_t>(le32(d + 22));
    l->bits = static_cast<int>(le16(d + 28));
    l->compression = le32(d + 30);
    const uint32_t used = le32(d + 46);
    if (w < 1 || h == 0 || h == INT32_MIN)
        return false;
    l->width = w;
    l->topDown = h < 0;
    l->height = h < 0 ? -int64_t{h} : h;
    l->pixelsAt = le32(d + 10);
    l->stride = (l->width * l->bits + 31) / 32 * 4;
    l->mask565 = false;
    const int64_t after = 14 + int64_t{infoSize};
    switch (l->bits) {
    case 1:
    case 4:
    case 8: {
        if (l->compression != 0)
            return false;
        const uint32_t entries = used ? used : 1u << l->bits;
        if (entries > (1u << l->bits) || after + 4 * int64_t{entries} > n)
            return false;
        l->palette.rampFor(l->bits);
        for (uint32_t i = 0; i < entries; ++i)
            std::memcpy(l->palette.bgr[i], d + after + 4 * i, 3);
        break;
    }
    case 16:
        if (l->compression == 3) {
            // Masks after a 40-byte header, or in the larger header itself.
            if (after + (infoSize == 40 ? 12 : 0) > n)
                return false;
            const uint8_t *m = d + 54;
            const uint32_t r = le32(m), g = le32(m + 4), b = le32(m + 8);
            if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
                l->mask565 = true;
            else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
                return false;
        } else if (l->compression != 0) {
            return false;
        }
        break;
    case 24:
        if (l->compression != 0)
            return false;
        break;
    case 32:
        if (l->compression == 3) {
            if (after + (infoSize == 40 ? 12 : 0) > n)
                return false;
            const uint8_t *m = d + 54;
            if (le32(m) != 0xFF0000 || le32(m + 4) != 0xFF00 || le32(m + 8) != 0xFF)
                return false;
        } else if (l->compression != 0) {
            return false;
        }
        break;
    default: return false;
    }
    int64_t need;
    if (l->pixelsAt < 14 || !mulSize(l->stride, l->height, &need) || l->pixelsAt > n ||
        need > n - l->pixelsAt) {
        *error = QX_ERR_LOAD_FAILED; // the pixels end past the data
        return false;
    }
    return true;
}

uint8_t widen(uint32_t v, uint32_t top)
{
    return static_cast<uint8_t>(v * 0xFF / top);
}

void putRow(const BmpLayout &l, int32_t type, const uint8_t *in, uint8_t *out)
{
    const int64_t w = l.width;
    switch (l.bits) {
    case 1:
    case 4:
    case 8: {
        const int per = 8 / l.bits;
        const int mask = (1 << l.bits) - 1;
        for (int64_t x = 0; x < w; ++x) {
            const int shift = (per - 1 - static_cast<int>(x % per)) * l.bits;
            const uint8_t *c = l.palette.bgr[(in[x / per] >> shift) & mask];
            if (type == QIT_RGB) {
                std::memcpy(out + 3 * x, c, 3);
            } else {
                out[x] = type == QIT_BIN ? c[0] != 0 : c[0];
            }
        }
        break;
    }
    case 16:
        for (int64_t x = 0; x < w; ++x) {
            const uint32_t v = le16(in + 2 * x);
            out[3 * x] = widen(v & 0x1F, 0x1F);
            if (l.mask565) {
                out[3 * x + 1] = widen((v >> 5) & 0x3F, 0x3F);
                out[3 * x + 2] = widen((v >> 11) & 0x1F, 0x1F);
            } else {
                out[3 * x + 1] = widen((v >> 5) & 0x1F, 0x1F);
                out[3 * x + 2] = widen((v >> 10) & 0x1F, 0x1F);
            }
        }
        break;
    case 24: std::memcpy(out, in, static_cast<size_t>(w * 3)); break;
    default: std::memcpy(out, in, static_cast<size_t>(w * 4)); break;
    }
}

} // namespace

Direct decodeBmpDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error)
{
    if (flags != 0)
        return Direct::Declined;
    BmpLayout l;
    int32_t layoutError = QX_ERR_NONE;
    if (!layoutOf(data, count, &l, &layoutError)) {
        if (!layoutError)
            return Direct::Declined;
        *error = layoutError;
        return Direct::Failed;
    }
    int32_t type = l.bits == 32 ? QIT_RGBA : l.bits > 8 ? QIT_RGB : QIT_GRAY;
    if (l.bits <= 8 && !l.palette.gray())
        type = QIT_RGB;
    else if (l.bits == 1)
        type = QIT_BIN;
    int32_t madeError = QX_ERR_LOAD_FAILED;
    const int bits = type == QIT_RGBA ? 32 : type == QIT_RGB ? 24 : 8;
    QxImage *made = newDirectImage(type, l.width, l.height, bits, &madeError);
    if (!made)
        return settleDirect(Direct::Failed, nullptr, madeError, image, error);
    for (int64_t y = 0; y < l.height; ++y) {
        const int64_t fileRow = l.topDown ? y : l.height - 1 - y;
        putRow(l, type, data + l.pixelsAt + fileRow * l.stride, made->data.ptr + y * made->pitch);
    }
    return settleDirect(Direct::Decoded, made, QX_ERR_NONE, image, error);
}

} // namespace qx

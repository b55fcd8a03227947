// read_pnm.cpp - PBM, PGM and PPM files (ASCII and raw) read straight into
// an image.
//
// Covered: every PBM; PGM of up to 16 bits; PPM of up to 8 bits.  The image
// is what FreeImage's PNM reader and the bitmap conversion make of them:
// PBM gives QIT_BIN (1 where the file's bit is 0, white), PGM QIT_GRAY or,
// above a maximum of 255, QIT_GRAY16, PPM QIT_RGB; samples scaled from the
// file's maximum to the type's (v x 255 / maximum, or v x 65535 / maximum
// above 255, in integers).  Declined: 16-bit PPM, which FreeImage reads
// as 16-bit colour.  A file whose samples are not all there, or whose ASCII
// samples are not numbers, fails.
#include "porta_internal.h"

#include <cstring>

namespace qx {

int64_t pnmNumber(const uint8_t *d, int64_t n, int64_t *at)
{
    while (*at < n) {
        if (d[*at] == '#') {
            while (*at < n && d[*at] != '\n' && d[*at] != '\r')
                ++*at;
        } else if (d[*at] == ' ' || (d[*at] >= '\t' && d[*at] <= '\r')) {
            ++*at;
        } else {
            break;
        }
    }
    if (*at >= n || d[*at] < '0' || d[*at] > '9')
        return -1;
    int64_t v = 0;
    while (*at < n && d[*at] >= '0' && d[*at] <= '9') {
        v = v * 10 + (d[*at] - '0');
        if (v > INT32_MAX)
            return -1;
        ++*at;
    }
    return v;
}

namespace {

// A sample scaled to the image's range.
inline int64_t scaled(int64_t v, int64_t maxval, bool wide)
{
    return v * (wide ? 65535 : 255) / maxval;
}

bool readAscii(const uint8_t *d, int64_t n, int64_t at, int kind, int64_t maxval, QxImage *image)
{
    const int64_t samples = kind == 3 ? 3 : 1;
    for (int64_t y = 0; y < image->height; ++y) {
        uint8_t *row = image->data.ptr + y * image->pitch;
        for (int64_t x = 0; x < image->width; ++x)
            for (int64_t c = 0; c < samples; ++c) {
                // A number that runs into the end of the data may be cut.
                int64_t v = pnmNumber(d, n, &at);
                if (v < 0 || at >= n)
                    return false;
                if (kind != 1)
                    v = scaled(v, maxval, image->imageType == QIT_GRAY16);
                if (kind == 1) {
                    row[x] = v == 0;
                } else if (image->imageType == QIT_GRAY16) {
                    const uint16_t s = static_cast<uint16_t>(v);
                    std::memcpy(row + 2 * x, &s, 2);
                } else if (kind == 3) {
                    row[3 * x + 2 - c] = static_cast<uint8_t>(v);
                } else {
                    row[x] = static_cast<uint8_t>(v);
                }
            }
    }
    return true;
}

void readRaw(const uint8_t *d, int kind, int64_t maxval, QxImage *image)
{
    const int64_t w = image->width;
    uint8_t map[256];
    for (int v = 0; v < 256; ++v)
        map[v] = static_cast<uint8_t>(scaled(v, maxval, false));
    for (int64_t y = 0; y < image->height; ++y) {
        uint8_t *row = image->data.ptr + y * image->pitch;
        if (kind == 4) {
            const uint8_t *in = d + y * ((w + 7) / 8);
            for (int64_t x = 0; x < w; ++x)
                row[x] = ((in[x >> 3] >> (7 - (x & 7))) & 1) == 0;
        } else if (image->imageType == QIT_GRAY16) {
            const uint8_t *in = d + y * w * 2;
            for (int64_t x = 0; x < w; ++x) {
                const uint16_t s =
                    static_cast<uint16_t>(scaled(in[2 * x] << 8 | in[2 * x + 1], maxval, true));
                std::memcpy(row + 2 * x, &s, 2);
            }
        } else if (kind == 6) {
            const uint8_t *in = d + y * w * 3;
            for (int64_t x = 0; x < w; ++x) {
                row[3 * x] = map[in[3 * x + 2]];
                row[3 * x + 1] = map[in[3 * x + 1]];
                row[3 * x + 2] = map[in[3 * x]];
            }
        } else if (maxval == 255) {
            std::memcpy(row, d + y * w, static_cast<size_t>(w));
        } else {
            for (int64_t x = 0; x < w; ++x)
                row[x] = map[d[y * w + x]];
        }
    }
}

} // namespace

Direct decodePnmDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error)
{
    if (flags != 0 || count < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        return Direct::Declined;
    const int kind = data[1] - '0';
    int64_t at = 2;
    const int64_t w = pnmNumber(data, count, &at);
    const int64_t h = pnmNumber(data, count, &at);
    const int64_t maxval = kind == 1 || kind == 4 ? 1 : pnmNumber(data, count, &at);
    if (w < 1 || h < 1 || maxval < 1 || maxval > 65535)
        return Direct::Declined;
    const bool colour = kind == 3 || kind == 6;
    if (colour && maxval > 255)
        return Direct::Declined;
    const int32_t type = kind == 1 || kind == 4 ? QIT_BIN
                         : colour               ? QIT_RGB
                         : maxval > 255         ? QIT_GRAY16
                                                : QIT_GRAY;
    const int bits = type == QIT_RGB ? 24 : type == QIT_GRAY16 ? 16 : 8;
    int32_t madeError = QX_ERR_LOAD_FAILED;
    QxImage *made = newDirectImage(type, w, h, bits, &madeError);
    if (!made)
        return settleDirect(Direct::Failed, nullptr, madeError, image, error);
    bool read;
    if (kind <= 3) {
        read = readAscii(data, count, at, kind, maxval, made);
    } else {
        // One blank after the header, then the samples, all of them there.
        const int64_t rowBytes =
            kind == 4 ? (w + 7) / 8 : w * (colour ? 3 : 1) * (maxval > 255 ? 2 : 1);
        int64_t need;
        ++at;
        read = at <= count && mulSize(rowBytes, h, &need) && need <= count - at;
        if (read)
            readRaw(data + at, kind, maxval, made);
    }
    return settleDirect(read ? Direct::Decoded : Direct::Failed, made, QX_ERR_LOAD_FAILED, image,
                        error);
}

} // namespace qx

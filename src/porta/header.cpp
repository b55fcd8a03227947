// header.cpp - what a file's header says before anything is decoded: the
// size and depth of the picture the load makes, the buffers its decode
// allocates besides the pixels, and whether there is image data at all.
//
// The front (front.cpp) refuses from these facts a picture above the load
// limits, a damaged header and a file without image data, on every road:
// the direct readers and FreeImage's.  Each reader of a byte checks it lies
// inside the data; nothing here allocates beyond a codec's header state.
#include "porta_internal.h"

#include <jpeglib.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// ---- PNG ----------------------------------------------------------------------

int32_t pngFacts(const uint8_t *d, int64_t n, HeaderFacts *f)
{
    // Signature, then IHDR: length 13, type, width, height, depth, colour.
    if (n < 33 || be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return QX_ERR_LOAD_FAILED;
    f->width = be32(d + 16);
    f->height = be32(d + 20);
    const int depth = d[24], colour = d[25];
    if (f->width < 1 || f->height < 1 || f->width > INT32_MAX || f->height > INT32_MAX)
        return QX_ERR_LOAD_FAILED;
    switch (colour) {
    case 0: f->bitsPerPixel = depth == 16 ? 16 : 8; break;
    case 3: f->bitsPerPixel = 24; break; // a colour palette loads as colour
    case 4:
    case 6: f->bitsPerPixel = 32; break;
    default: f->bitsPerPixel = depth == 16 ? 48 : 24; break;
    }
    // libpng keeps a few rows: nothing that grows with the picture's area.
    f->extraBytes = 0;
    return QX_ERR_NONE;
}

// ---- JPEG ---------------------------------------------------------------------

// Walks the markers of a JPEG: the frame header and the number of scans.
// The entropy-coded data after a scan header ends at the first marker that
// is not a restart marker.
int32_t jpegFacts(const uint8_t *d, int64_t n, int32_t flags, HeaderFacts *f)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return QX_ERR_LOAD_FAILED;
    int64_t at = 2;
    int scans = 0;
    bool progressive = false, frame = false;
    int comps = 0, hMax = 1, vMax = 1;
    int h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};
    while (at + 4 <= n) {
        if (d[at] != 0xFF) {
            ++at; // garbage between markers: libjpeg skips it with a warning
            continue;
        }
        const uint8_t m = d[at + 1];
        if (m == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (m == 0xD9)
            break; // end of image
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            at += 2;
            continue;
        }
        const int64_t len = d[at + 2] << 8 | d[at + 3];
        if (len < 2)
            return QX_ERR_LOAD_FAILED;
        const uint8_t *seg = d + at + 4;
        const int64_t segLen = std::min<int64_t>(len - 2, n - at - 4);
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof && !frame) {
            if (segLen < 6)
                return QX_ERR_LOAD_FAILED;
            frame = true;
            progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
            f->height = seg[1] << 8 | seg[2];
            f->width = seg[3] << 8 | seg[4];
            comps = seg[5];
            if (f->width < 1 || f->height < 1 || comps < 1 || comps > 4 || segLen < 6 + 3 * comps)
                return QX_ERR_LOAD_FAILED;
            for (int c = 0; c < comps; ++c) {
                h[c] = std::max(1, seg[6 + 3 * c + 1] >> 4);
                v[c] = std::max(1, seg[6 + 3 * c + 1] & 15);
                hMax = std::max(hMax, h[c]);
                vMax = std::max(vMax, v[c]);
            }
        }
        at += 2 + len;
        if (m != 0xDA)
            continue;
        if (++scans > kMaxJpegScans)
            return QX_ERR_BAD_SIZE;
        // The scan's data: up to the next marker other than a restart.
        while (at + 1 < n) {
            const void *ff = std::memchr(d + at, 0xFF, static_cast<size_t>(n - at - 1));
            if (!ff) {
                at = n;
                break;
            }
            at = static_cast<const uint8_t *>(ff) - d;
            const uint8_t next = d[at + 1];
            if (next == 0 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                at += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    if (!frame || scans == 0)
        return QX_ERR_LOAD_FAILED; // no picture in the file
    f->bitsPerPixel = comps == 1 || (flags & JPEG_GREYSCALE) ? 8
                      : comps == 4 && (flags & JPEG_CMYK)    ? 32
                                                             : 24;
    // A file of more than one scan is first read into whole-picture
    // coefficient arrays (2 bytes a coefficient, rounded up to whole MCUs).
    int64_t extra = 0;
    for (int c = 0; c < comps; ++c) {
        const int64_t wBlocks = (f->width * h[c] + 8 * hMax - 1) / (8 * hMax);
        const int64_t hBlocks = (f->height * v[c] + 8 * vMax - 1) / (8 * vMax);
        const int64_t wRounded = (wBlocks + h[c] - 1) / h[c] * h[c];
        const int64_t hRounded = (hBlocks + v[c] - 1) / v[c] * v[c];
        if (progressive || scans > 1)
            extra += wRounded * hRounded * 128;
    }
    f->extraBytes = extra;
    return QX_ERR_NONE;
}

// ---- BMP ----------------------------------------------------------------------

int32_t bmpFacts(const uint8_t *d, int64_t n, HeaderFacts *f)
{
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return QX_ERR_LOAD_FAILED;
    const uint32_t infoSize = le32(d + 14);
    if (infoSize == 12) { // OS/2 1.x: 16-bit sizes
        f->width = le16(d + 18);
        f->height = le16(d + 20);
        f->bitsPerPixel = d[24] <= 8 ? 24 : 24;
    } else {
        if (n < 30 || infoSize < 16)
            return QX_ERR_LOAD_FAILED;
        f->width = static_cast<int32_t>(le32(d + 18));
        f->height = static_cast<int32_t>(le32(d + 22));
        const int bits = static_cast<int>(le16(d + 28));
        f->bitsPerPixel = bits == 32 ? 32 : bits == 24 || bits == 16 ? 24 : 24;
    }
    if (f->width == 0 || f->height == 0 || f->width == INT32_MIN || f->height == INT32_MIN)
        return QX_ERR_LOAD_FAILED;
    f->width = f->width < 0 ? -f->width : f->width;
    f->height = f->height < 0 ? -f->height : f->height;
    f->extraBytes = 0;
    return QX_ERR_NONE;
}

// ---- PNM ----------------------------------------------------------------------

int32_t pnmFacts(const uint8_t *d, int64_t n, HeaderFacts *f)
{
    if (n < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6')
        return QX_ERR_LOAD_FAILED;
    const int kind = d[1] - '0';
    int64_t at = 2;
    f->width = pnmNumber(d, n, &at);
    f->height = pnmNumber(d, n, &at);
    const int64_t maxval = kind == 1 || kind == 4 ? 1 : pnmNumber(d, n, &at);
    if (f->width < 1 || f->height < 1 || maxval < 1)
        return QX_ERR_LOAD_FAILED;
    const bool colour = kind == 3 || kind == 6;
    f->bitsPerPixel = (colour ? 3 : 1) * (maxval > 255 ? 16 : 8);
    if (colour && maxval > 255)
        f->bitsPerPixel = 48; // 16-bit colour: converted from a 48-bit bitmap
    // Raw samples must all be there: a file that cannot hold its picture is
    // refused before the picture is made.
    if (!fitsLoadLimits(f->width, f->height, f->bitsPerPixel, 0))
        return QX_ERR_BAD_SIZE; // said before the missing samples
    if (kind >= 4) {
        int64_t rowBytes =
            kind == 4 ? (f->width + 7) / 8 : f->width * (colour ? 3 : 1) * (maxval > 255 ? 2 : 1);
        int64_t need;
        if (!mulSize(rowBytes, f->height, &need) || need > n - at)
            return QX_ERR_LOAD_FAILED;
    } else if (f->width > n || f->height > n || f->width * f->height > n * 2) {
        // An ASCII sample takes at least one digit and one blank.
        return QX_ERR_LOAD_FAILED;
    }
    return QX_ERR_NONE;
}

// ---- GIF ----------------------------------------------------------------------

// Skips data sub-blocks from *at; false when they run past the end.
bool skipSubBlocks(const uint8_t *d, int64_t n, int64_t *at)
{
    while (*at < n) {
        const uint8_t len = d[(*at)++];
        if (len == 0)
            return true;
        *at += len;
    }
    return false;
}

int32_t gifFacts(const uint8_t *d, int64_t n, int32_t flags, HeaderFacts *f)
{
    if (n < 13 || std::memcmp(d, "GIF", 3) != 0)
        return QX_ERR_LOAD_FAILED;
    const int64_t screenW = le16(d + 6), screenH = le16(d + 8);
    int64_t at = 13;
    const uint8_t *table = nullptr;
    int64_t tableSize = 0;
    if (d[10] & 0x80) {
        table = d + at;
        tableSize = int64_t{2} << (d[10] & 7);
        at += 3 * tableSize;
    }
    int64_t frames = 0;
    int64_t firstW = 0, firstH = 0;
    bool ended = false;
    while (at < n) {
        const uint8_t kind = d[at++];
        if (kind == 0x3B) {
            ended = true; // the trailer
            break;
        }
        if (kind == 0x21) {
            if (at >= n)
                break;
            ++at; // the extension's label
            if (!skipSubBlocks(d, n, &at))
                break;
        } else if (kind == 0x2C) {
            if (at + 9 > n)
                break;
            if (frames == 0) {
                firstW = le16(d + at + 4);
                firstH = le16(d + at + 6);
            }
            const uint8_t packed = d[at + 8];
            at += 9;
            if (packed & 0x80) {
                if (frames == 0) {
                    table = d + at;
                    tableSize = int64_t{2} << (packed & 7);
                }
                at += 3 * (int64_t{2} << (packed & 7));
            }
            ++at; // the LZW code size
            ++frames;
            if (!skipSubBlocks(d, n, &at))
                break;
        } else {
            break; // not a block: the decoders stop here
        }
    }
    // Without its trailer the file was cut short (FreeImage's reader, which
    // indexes every frame first, fails such a file too).
    if (!ended || frames == 0 || firstW < 1 || firstH < 1)
        return QX_ERR_LOAD_FAILED; // cut short, or no image data
    if (flags & GIF_PLAYBACK) {
        // Every frame is drawn onto a 32-bit picture of the screen's size.
        f->width = std::max<int64_t>(screenW, 1);
        f->height = std::max<int64_t>(screenH, 1);
        f->bitsPerPixel = 32;
        int64_t work;
        if (!mulSize(f->width * f->height, frames, &work) || work > (int64_t{1} << 30))
            return QX_ERR_BAD_SIZE; // too many frames to draw
        f->extraBytes = f->width * f->height;
    } else {
        f->width = firstW;
        f->height = firstH;
        // A gray colour table loads as gray.
        bool gray = true;
        for (int64_t i = 0; table && i < tableSize && 3 * i + 2 < n - (table - d); ++i)
            gray = gray && table[3 * i] == table[3 * i + 1] && table[3 * i] == table[3 * i + 2];
        f->bitsPerPixel = gray ? 8 : 24;
        f->extraBytes = 0; // a row of indices and the LZW tables
    }
    return QX_ERR_NONE;
}

// ---- WebP ---------------------------------------------------------------------

int32_t webpFacts(const uint8_t *d, int64_t n, HeaderFacts *f)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(d, static_cast<size_t>(n), &features) != VP8_STATUS_OK)
        return QX_ERR_LOAD_FAILED;
    f->width = features.width;
    f->height = features.height;
    f->bitsPerPixel = features.has_alpha ? 32 : 24;
    // Lossless pictures are decoded whole into 32-bit pixels first; lossy
    // ones keep a few rows, and their alpha plane whole.
    const int64_t area = f->width * f->height;
    f->extraBytes = features.format == 2 ? area * 4 : features.has_alpha ? area : 0;
    return QX_ERR_NONE;
}

} // namespace

// ---- TIFF (its directory read by libtiff) --------------------------------------

int32_t tiffFacts(const uint8_t *data, int64_t size, HeaderFacts *f);

int32_t inspectHeader(const uint8_t *data, int64_t size, int32_t format, int32_t flags,
                      HeaderFacts *facts)
{
    *facts = HeaderFacts();
    if (flags & FIF_LOAD_NOPIXELS)
        return QX_ERR_NONE; // nothing is decoded
    int32_t error;
    switch (format) {
    case FIF_PNG: error = pngFacts(data, size, facts); break;
    case FIF_JPEG: error = jpegFacts(data, size, flags, facts); break;
    case FIF_BMP: error = bmpFacts(data, size, facts); break;
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: error = pnmFacts(data, size, facts); break;
    case FIF_GIF: error = gifFacts(data, size, flags, facts); break;
    case FIF_WEBP: error = webpFacts(data, size, facts); break;
    case FIF_TIFF: error = tiffFacts(data, size, facts); break;
    default: return QX_ERR_NONE;
    }
    if (error)
        return error;
    facts->known = true;
    if (!fitsLoadLimits(facts->width, facts->height, facts->bitsPerPixel, facts->extraBytes))
        return QX_ERR_BAD_SIZE;
    return QX_ERR_NONE;
}

} // namespace qx

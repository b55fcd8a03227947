// read_tiff.cpp - TIFF files read with libtiff straight into an image.
//
// Covered: the first directory of a file in strips or tiles, samples in one
// plane, no orientation other than top-left, unsigned samples, with any
// compression libtiff decodes:
//  - 1 bit, white or black is zero: QIT_BIN, 1 where the pixel is white;
//  - 8 bits, black is zero: QIT_GRAY; white is zero: QIT_GRAY inverted;
//  - 16 bits, black is zero: QIT_GRAY16, the values as they are;
//  - 8-bit RGB: QIT_RGB; with one extra sample of unassociated alpha:
//    QIT_RGBA.
// These are the files FreeImage's TIFF reader turns into a 1-bit or 8-bit
// gray, a 16-bit gray, a 24-bit or a 32-bit bitmap by copying the samples;
// their image is that bitmap's rows top-down.  Palette, CMYK, YCbCr, Lab,
// 16-bit colour, planar and float files are declined: FreeImage reads them
// through conversions of its own.
//
// Failures: libtiff's errors (reported to this decode alone, not through
// the process-wide handlers) and data that ends too soon fail the load;
// warnings do not.  libtiff allocates no single block above the byte limit.
#include "porta_internal.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

struct TiffMemory {
    const uint8_t *bytes;
    int64_t size;
    int64_t pos;
    bool damaged;
};

tmsize_t readMemory(thandle_t h, void *out, tmsize_t n)
{
    auto *m = static_cast<TiffMemory *>(h);
    const int64_t left = m->pos < m->size ? m->size - m->pos : 0;
    const int64_t got = std::min<int64_t>(n, left);
    if (got > 0)
        std::memcpy(out, m->bytes + m->pos, static_cast<size_t>(got));
    m->pos += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekMemory(thandle_t h, toff_t off, int whence)
{
    auto *m = static_cast<TiffMemory *>(h);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    const int64_t to = base + static_cast<int64_t>(off);
    if (to < 0)
        return static_cast<toff_t>(-1);
    m->pos = to;
    return static_cast<toff_t>(to);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOf(thandle_t h)
{
    return static_cast<toff_t>(static_cast<TiffMemory *>(h)->size);
}

int mapMemory(thandle_t h, void **base, toff_t *size)
{
    auto *m = static_cast<TiffMemory *>(h);
    *base = const_cast<uint8_t *>(m->bytes);
    *size = static_cast<toff_t>(m->size);
    return 1;
}

void unmapNothing(thandle_t, void *, toff_t)
{
}

int onTiffError(TIFF *, void *user, const char *, const char *, va_list)
{
    static_cast<TiffMemory *>(user)->damaged = true;
    return 1; // handled: the process-wide handler is not called
}

int onTiffWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// An open TIFF over bytes in memory, closed with its options.
struct TiffFile {
    TiffMemory memory;
    TIFFOpenOptions *options = nullptr;
    TIFF *tif = nullptr;

    TiffFile(const uint8_t *data, int64_t size) : memory{data, size, 0, false}
    {
        options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &memory);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &memory);
        const LoadLimits limits = currentLoadLimits();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limits.maxBytes));
        tif = TIFFClientOpenExt("bytes", "rm", &memory, readMemory, writeNothing, seekMemory,
                                closeNothing, sizeOf, mapMemory, unmapNothing, options);
    }
    ~TiffFile()
    {
        if (tif)
            TIFFClose(tif);
        if (options)
            TIFFOpenOptionsFree(options);
    }
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;
};

struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 1, format = 1, orientation = 1;
    uint16_t extraCount = 0, extraKind = 0;
    bool tiled = false;
    uint32_t tileW = 0, tileH = 0, rowsPerStrip = 0;
};

TiffLayout layoutOf(TIFF *tif)
{
    TiffLayout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = 0xFFFF;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    uint16_t *extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &extra) && l.extraCount > 0 && extra)
        l.extraKind = extra[0];
    l.tiled = TIFFIsTiled(tif) != 0;
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tileW);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tileH);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
        l.rowsPerStrip = std::min(std::max<uint32_t>(l.rowsPerStrip, 1), l.height);
    }
    return l;
}

// The image type a covered layout gives; 0 when the layout is declined.
int32_t coveredType(const TiffLayout &l)
{
    if (l.planar != PLANARCONFIG_CONTIG || l.format != SAMPLEFORMAT_UINT ||
        l.orientation != ORIENTATION_TOPLEFT || l.width < 1 || l.height < 1)
        return 0;
    if (l.tiled && (l.tileW < 1 || l.tileH < 1))
        return 0;
    if (l.samples == 1 && l.extraCount == 0) {
        if (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) {
            if (l.bits == 1)
                return QIT_BIN;
            if (l.bits == 8)
                return QIT_GRAY;
        }
        if (l.bits == 16 && l.photometric == PHOTOMETRIC_MINISBLACK)
            return QIT_GRAY16;
        return 0;
    }
    if (l.photometric == PHOTOMETRIC_RGB && l.bits == 8) {
        if (l.samples == 3 && l.extraCount == 0)
            return QIT_RGB;
        if (l.samples == 4 && l.extraCount == 1 && l.extraKind == EXTRASAMPLE_UNASSALPHA)
            return QIT_RGBA;
    }
    return 0;
}

// One row of decoded samples into the image's row x0 .. x0 + count.
void putRow(const TiffLayout &l, int32_t type, const uint8_t *in, uint8_t *out, uint32_t x0,
            uint32_t count)
{
    switch (type) {
    case QIT_BIN: {
        const bool white = l.photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t x = 0; x < count; ++x) {
            const int bit = (in[x >> 3] >> (7 - (x & 7))) & 1;
            out[x0 + x] = static_cast<uint8_t>(bit ^ (white ? 1 : 0));
        }
        break;
    }
    case QIT_GRAY:
        if (l.photometric == PHOTOMETRIC_MINISWHITE)
            for (uint32_t x = 0; x < count; ++x)
                out[x0 + x] = static_cast<uint8_t>(255 - in[x]);
        else
            std::memcpy(out + x0, in, count);
        break;
    case QIT_GRAY16: std::memcpy(out + x0 * 2, in, count * 2u); break;
    case QIT_RGB:
        for (uint32_t x = 0; x < count; ++x) {
            out[(x0 + x) * 3] = in[x * 3 + 2];
            out[(x0 + x) * 3 + 1] = in[x * 3 + 1];
            out[(x0 + x) * 3 + 2] = in[x * 3];
        }
        break;
    default:
        for (uint32_t x = 0; x < count; ++x) {
            out[(x0 + x) * 4] = in[x * 4 + 2];
            out[(x0 + x) * 4 + 1] = in[x * 4 + 1];
            out[(x0 + x) * 4 + 2] = in[x * 4];
            out[(x0 + x) * 4 + 3] = in[x * 4 + 3];
        }
        break;
    }
}

// A row decoded in place (its samples already in the image's row) made
// the image's.
void fixRowInPlace(const TiffLayout &l, int32_t type, uint8_t *row, uint32_t width)
{
    if (type == QIT_RGB || type == QIT_RGBA) {
        const int step = type == QIT_RGB ? 3 : 4;
        for (uint32_t x = 0; x < width; ++x, row += step) {
            const uint8_t red = row[0];
            row[0] = row[2];
            row[2] = red;
        }
    } else if (type == QIT_GRAY && l.photometric == PHOTOMETRIC_MINISWHITE) {
        for (uint32_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(255 - row[x]);
    }
}

bool readStrips(TIFF *tif, const TiffLayout &l, int32_t type, QxImage *image)
{
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    const tmsize_t stripBytes = TIFFStripSize(tif);
    if (rowBytes <= 0 || stripBytes <= 0 || stripBytes < rowBytes * l.rowsPerStrip)
        return false;
    // Rows laid out as the image lays them out are decoded into it, and
    // fixed there while the strip is in the cache.
    if (type != QIT_BIN && rowBytes == image->pitch) {
        for (uint32_t y = 0; y < l.height; y += l.rowsPerStrip) {
            const uint32_t rows = std::min(l.rowsPerStrip, l.height - y);
            const tmsize_t want = rowBytes * rows;
            uint8_t *first = image->data.ptr + static_cast<int64_t>(y) * image->pitch;
            if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), first, want) != want)
                return false;
            for (uint32_t r = 0; r < rows; ++r)
                fixRowInPlace(l, type, first + static_cast<int64_t>(r) * image->pitch, l.width);
        }
        return true;
    }
    std::vector<uint8_t> strip(static_cast<size_t>(stripBytes));
    for (uint32_t y = 0; y < l.height; y += l.rowsPerStrip) {
        const uint32_t rows = std::min(l.rowsPerStrip, l.height - y);
        const tmsize_t want = rowBytes * rows;
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), strip.data(), want) != want)
            return false;
        for (uint32_t r = 0; r < rows; ++r)
            putRow(l, type, strip.data() + r * rowBytes,
                   image->data.ptr + static_cast<int64_t>(y + r) * image->pitch, 0, l.width);
    }
    return true;
}

bool readTiles(TIFF *tif, const TiffLayout &l, int32_t type, QxImage *image)
{
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const tmsize_t tileRow = TIFFTileRowSize(tif);
    if (tileBytes <= 0 || tileRow <= 0 || tileBytes < tileRow * l.tileH)
        return false;
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    for (uint32_t y = 0; y < l.height; y += l.tileH)
        for (uint32_t x = 0; x < l.width; x += l.tileW) {
            if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, 0), tile.data(),
                                    tileBytes) != tileBytes)
                return false;
            const uint32_t rows = std::min(l.tileH, l.height - y);
            const uint32_t cols = std::min(l.tileW, l.width - x);
            for (uint32_t r = 0; r < rows; ++r)
                putRow(l, type, tile.data() + r * tileRow,
                       image->data.ptr + static_cast<int64_t>(y + r) * image->pitch, x, cols);
        }
    return true;
}

} // namespace

int32_t tiffFacts(const uint8_t *data, int64_t size, HeaderFacts *f)
{
    TiffFile file(data, size);
    if (!file.tif)
        return file.options ? QX_ERR_LOAD_FAILED : QX_ERR_NO_MEMORY;
    const TiffLayout l = layoutOf(file.tif);
    if (l.width < 1 || l.height < 1 || l.samples < 1 || l.bits < 1)
        return QX_ERR_LOAD_FAILED;
    f->width = l.width;
    f->height = l.height;
    const int64_t sampleBits = int64_t{l.samples} * l.bits;
    f->bitsPerPixel = l.samples == 1    ? (l.bits == 16 ? 16 : 8)
                      : sampleBits > 32 ? static_cast<int>(std::min<int64_t>(sampleBits, 128))
                      : l.samples >= 4  ? 32
                                        : 24;
    // The strip or tile buffer, and the compressed strip libtiff reads
    // whole (at most the file).
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file.tif, TIFFTAG_COMPRESSION, &compression);
    const tmsize_t block = l.tiled ? TIFFTileSize(file.tif) : TIFFStripSize(file.tif);
    f->extraBytes = std::max<int64_t>(block, 0) + (compression == COMPRESSION_NONE ? 0 : size);
    return QX_ERR_NONE;
}

Direct decodeTiffDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error)
{
    if (flags != 0)
        return Direct::Declined; // CMYK and header-only loads
    TiffFile file(data, count);
    if (!file.tif) {
        *error = file.options ? QX_ERR_LOAD_FAILED : QX_ERR_NO_MEMORY;
        return Direct::Failed;
    }
    const TiffLayout l = layoutOf(file.tif);
    const int32_t type = coveredType(l);
    if (!type)
        return Direct::Declined;
    int32_t madeError = QX_ERR_LOAD_FAILED;
    const int bits = type == QIT_RGBA ? 32 : type == QIT_RGB ? 24 : type == QIT_GRAY16 ? 16 : 8;
    QxImage *made = newDirectImage(type, l.width, l.height, bits, &madeError);
    if (!made)
        return settleDirect(Direct::Failed, nullptr, madeError, image, error);
    const bool read =
        l.tiled ? readTiles(file.tif, l, type, made) : readStrips(file.tif, l, type, made);
    const Direct how = read && !file.memory.damaged ? Direct::Decoded : Direct::Failed;
    return settleDirect(how, made, QX_ERR_LOAD_FAILED, image, error);
}

} // namespace qx

// Writers of small TIFF, GIF, WebP, BMP and PNM files, with the codec
// libraries (libtiff, giflib, libwebp) and by hand, so a test can make the
// layouts FreeImage's savers never produce: every photometric, bit depth,
// strip and tile arrangement, palette size, interlaced GIF, top-down BMP,
// ASCII PNM.  Sample values come from samplePattern (codec_writers.h).
#ifndef QX_TEST_PORTA_FORMAT_WRITERS_H
#define QX_TEST_PORTA_FORMAT_WRITERS_H

#include "codec_writers.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// ---- TIFF -------------------------------------------------------------------

struct TiffSpec {
    // 17 is not a multiple of 8, so 1-bit and 4-bit rows end in a partial byte: 17 one-bit samples
    // take 3 bytes.
    int width = 17, height = 9;
    // The row filler writes 1, 4, 8 and 16-bit samples; any other depth leaves the rows zero.
    int bits = 8, samples = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int compression = COMPRESSION_NONE;
    // With the default height of 9, three strips of 3 rows each.
    int rowsPerStrip = 3;
    int tile = 0;   // tile width and height (multiples of 16) when above 0
    // When 0 or above, it is written as the single EXTRASAMPLES entry, and samples must count it.
    int extra = -1; // the extra sample's kind, when one
    int planar = PLANARCONFIG_CONTIG;
    int orientation = 0; // written when above 0
    // Two directories. The second page's samples are offset by 5 in the pattern's channel
    // argument, so its pixels differ.
    bool twoPages = false;
    uint32_t seed = 3;
};

// libtiff writes to a named file here, so a temporary file is created, written, read back into the
// vector and removed. The result is empty if the file cannot be created or opened.
inline std::vector<uint8_t> writeTiff(const TiffSpec &s)
{
    // mkstemp replaces the XXXXXX in place, so the name must be a writable array.
    char name[] = "/tmp/qx-tiff-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return {};
    // Only the name is kept; TIFFOpen opens the file again.
    close(fd);
    TIFF *tif = TIFFOpen(name, "w");
    if (!tif)
        return {};
    for (int page = 0; page < (s.twoPages ? 2 : 1); ++page) {
        // Every tag is set again for each page, because each directory starts empty.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planar);
        if (s.orientation > 0)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, s.orientation);
        if (s.extra >= 0) {
            uint16_t kind = static_cast<uint16_t>(s.extra);
            // EXTRASAMPLES takes a count and a pointer to that many kinds, here one.
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        // A palette has 2^bits entries of 16-bit red, green and blue, for example 16 entries at 4
        // bits.
        if (s.photometric == PHOTOMETRIC_PALETTE) {
            const int n = 1 << s.bits;
            std::vector<uint16_t> r(n), g(n), b(n);
            for (int i = 0; i < n; ++i) {
                r[i] = static_cast<uint16_t>(i * 257 * 3);
                g[i] = static_cast<uint16_t>(65535 - i * 100);
                b[i] = static_cast<uint16_t>(i * 40000 / n);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        // Separate planes store one sample per pixel in each plane; contiguous data is one plane
        // with all samples interleaved.
        const int planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples : 1;
        const int perPlane = planes > 1 ? 1 : s.samples;
        // Bits rounded up to bytes: 17 pixels of one 4-bit sample give (68 + 7) / 8 = 9 bytes.
        const size_t rowBytes = (static_cast<size_t>(s.width) * perPlane * s.bits + 7) / 8;
        auto fillRow = [&](std::vector<uint8_t> &row, int y, int plane) {
            // Cleared first, because 1-bit and 4-bit samples are ORed into shared bytes.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < perPlane; ++c) {
                    // The channel argument mixes sample, plane and page, so each of them gets its
                    // own values.
                    const unsigned v = samplePattern(x, y, c + plane + page * 5, s.seed);
                    const size_t i = static_cast<size_t>(x) * perPlane + c;
                    if (s.bits == 8)
                        row[i] = static_cast<uint8_t>(v);
                    else if (s.bits == 16) {
                        // v x 211 truncated to 16 bits. memcpy stores it in host byte order, which
                        // is the order libtiff's "w" mode writes.
                        const uint16_t w = static_cast<uint16_t>(v * 211);
                        std::memcpy(&row[i * 2], &w, 2);
                    } else if (s.bits == 4) {
                        // The even sample takes the high nibble: sample 0 in bits 4 to 7, sample 1
                        // in bits 0 to 3.
                        row[i / 2] |= static_cast<uint8_t>((v & 15) << (i % 2 ? 0 : 4));
                    } else if (s.bits == 1) {
                        // The first sample goes in the most significant bit.
                        row[i / 8] |= static_cast<uint8_t>(((v / 7) & 1) << (7 - i % 8));
                    }
                }
        };
        if (s.tile > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile);
            // Bytes in one row of a tile.
            const size_t tileRow = (static_cast<size_t>(s.tile) * perPlane * s.bits + 7) / 8;
            std::vector<uint8_t> tile(tileRow * s.tile), row(rowBytes + tileRow);
            for (int plane = 0; plane < planes; ++plane)
                for (int ty = 0; ty < s.height; ty += s.tile)
                    for (int tx = 0; tx < s.width; tx += s.tile) {
                        // Cleared so the parts of edge tiles beyond the picture are zero.
                        std::fill(tile.begin(), tile.end(), 0);
                        // Tile rows below the picture's last row stay zero.
                        for (int r = 0; r < s.tile && ty + r < s.height; ++r) {
                            fillRow(row, ty + r, plane);
                            // Byte offset of the tile's first column. With 16-pixel tiles of one
                            // 8-bit sample on a 17-wide picture, the second tile starts at byte 16
                            // and copies only min(16, 17 - 16) = 1 byte.
                            const size_t from = static_cast<size_t>(tx) * perPlane * s.bits / 8;
                            const size_t n = std::min(tileRow, rowBytes - from);
                            std::memcpy(&tile[r * tileRow], &row[from], n);
                        }
                        // The tile at (tx, ty), depth 0, for this plane.
                        TIFFWriteTile(tif, tile.data(), tx, ty, 0, static_cast<uint16_t>(plane));
                    }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
            std::vector<uint8_t> row(rowBytes);
            for (int plane = 0; plane < planes; ++plane)
                for (int y = 0; y < s.height; ++y) {
                    fillRow(row, y, plane);
                    // Rows go in order, all of plane 0 before plane 1.
                    TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(plane));
                }
        }
        // Closes the page's directory; the next page starts a new one.
        TIFFWriteDirectory(tif);
    }
    // Closing flushes everything to the file before it is read back.
    TIFFClose(tif);
    std::vector<uint8_t> out;
    // Read back in 4 KiB chunks.
    if (FILE *f = std::fopen(name, "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    std::remove(name);
    return out;
}

// ---- GIF --------------------------------------------------------------------

struct GifSpec {
    // The defaults give a width and height that are not powers of two.
    int width = 19, height = 11;
    int screenWidth = 0, screenHeight = 0; // 0: the frame's size
    // GifMakeMapObject accepts only powers of two.
    int colours = 256;                     // table size, a power of two from 2
    bool localTable = false;               // the table given with the frame
    bool noTable = false;                  // no colour table at all
    bool grayTable = false;
    bool interlaced = false;
    // The transparent index written is 1.
    bool transparent = false; // a control extension with a transparent index
    // Every frame has the frame size and sits at the origin.
    int frames = 1;
    uint32_t seed = 5;
};

// giflib's output callback. UserData is the vector given to EGifOpen; returning n reports every
// byte written.
inline int gifAppend(GifFileType *gif, const GifByteType *data, int n)
{
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

inline std::vector<uint8_t> writeGif(const GifSpec &s)
{
    std::vector<uint8_t> out;
    int err = 0;
    // The output vector is passed as user data, so gifAppend collects the file in memory.
    GifFileType *gif = EGifOpen(&out, gifAppend, &err);
    if (!gif)
        return {};
    ColorMapObject *table = nullptr;
    if (!s.noTable) {
        std::vector<GifColorType> colours(static_cast<size_t>(s.colours));
        for (int i = 0; i < s.colours; ++i) {
            const unsigned v = samplePattern(i, 0, 0, s.seed);
            // A gray table is a ramp i x 255 / (colours - 1): 4 colours give 0, 85, 170 and 255.
            colours[i].Red = static_cast<GifByteType>(s.grayTable ? i * 255 / (s.colours - 1) : v);
            colours[i].Green = static_cast<GifByteType>(s.grayTable ? colours[i].Red : v * 7);
            colours[i].Blue = static_cast<GifByteType>(s.grayTable ? colours[i].Red : v * 13);
        }
        table = GifMakeMapObject(s.colours, colours.data());
    }
    // Selects the GIF89 version, which extension blocks need.
    EGifSetGifVersion(gif, true);
    // The screen size defaults to the frame's; the table is global unless it is to go with the
    // frame.
    EGifPutScreenDesc(gif, s.screenWidth ? s.screenWidth : s.width,
                      s.screenHeight ? s.screenHeight : s.height, 8, 0,
                      s.localTable ? nullptr : table);
    for (int f = 0; f < s.frames; ++f) {
        if (s.transparent) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = 1;
            gcb.DelayTime = 5;
            GifByteType ext[4];
            // Packs the control block into the 4-byte extension body.
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(gif, 0, 0, s.width, s.height, s.interlaced,
                         s.localTable ? table : nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(s.width));
        // The four GIF interlace passes. For 11 rows they give rows 0 and 8, then 4, then 2, 6 and
        // 10, then the odd rows, 11 in all.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (s.interlaced ? 4 : 1); ++pass)
            for (int y = s.interlaced ? kStart[pass] : 0; y < s.height;
                 y += s.interlaced ? kStep[pass] : 1) {
                for (int x = 0; x < s.width; ++x)
                    line[x] = static_cast<GifPixelType>(samplePattern(x, y, f, s.seed) %
                                                        (s.noTable ? 256 : s.colours));
                EGifPutLine(gif, line.data(), s.width);
            }
    }
    // Writes the trailer and frees the giflib handle.
    EGifCloseFile(gif, &err);
    // The colour map made above is freed here, after the file is closed.
    GifFreeMapObject(table);
    return out;
}

// ---- WebP -------------------------------------------------------------------

inline std::vector<uint8_t> writeWebp(int w, int h, bool alpha, bool lossless, uint32_t seed = 7)
{
    const int channels = alpha ? 4 : 3;
    // Tightly packed rows, with a stride of w x channels.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<size_t>(y) * w + x) * channels + c] =
                    static_cast<uint8_t>(samplePattern(x, y, c, seed));
    uint8_t *out = nullptr;
    size_t n = 0;
    // Lossless, or lossy at quality 80. The pattern bytes are read as BGR or BGRA.
    if (lossless)
        n = alpha ? WebPEncodeLosslessBGRA(pixels.data(), w, h, w * 4, &out)
                  : WebPEncodeLosslessBGR(pixels.data(), w, h, w * 3, &out);
    else
        n = alpha ? WebPEncodeBGRA(pixels.data(), w, h, w * 4, 80, &out)
                  : WebPEncodeBGR(pixels.data(), w, h, w * 3, 80, &out);
    // libwebp allocated the output, so it is copied and freed with WebPFree. A failed encode
    // returns 0 bytes and gives an empty vector.
    std::vector<uint8_t> bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

// ---- BMP and PNM by hand ------------------------------------------------------

struct BmpSpec {
    int width = 13, height = 7;
    int bits = 24;
    bool topDown = false;
    int compression = 0; // 3: bit fields
    uint32_t masks[3] = {0, 0, 0};
    // 0 means the full 2^bits palette.
    int paletteUsed = 0; // biClrUsed
    bool grayPalette = false;
    // 40 is the basic info header; a larger header holds the three masks inside it.
    int infoSize = 40;
    uint32_t seed = 9;
};

inline std::vector<uint8_t> writeBmp(const BmpSpec &s)
{
    std::vector<uint8_t> out;
    auto le16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto le32 = [&](uint32_t v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    };
    // Palette entries only at 8 bits or fewer: paletteUsed if set, else 2^bits.
    const int entries = s.bits <= 8 ? (s.paletteUsed ? s.paletteUsed : 1 << s.bits) : 0;
    const bool masks = s.compression == 3;
    // Rows padded to 4 bytes: 13 pixels x 24 bits = 312 bits, and (312 + 31) / 32 x 4 = 40 bytes.
    const uint32_t stride = (static_cast<uint32_t>(s.width) * s.bits + 31) / 32 * 4;
    // The 14-byte file header, the info header, 12 mask bytes after a 40-byte header when bit
    // fields are used, and 4 bytes per palette entry. The defaults give 54.
    const uint32_t offBits = 14 + s.infoSize + (masks && s.infoSize == 40 ? 12 : 0) + 4 * entries;
    out.push_back('B');
    out.push_back('M');
    le32(offBits + stride * s.height);
    le32(0);
    le32(offBits);
    le32(static_cast<uint32_t>(s.infoSize));
    le32(static_cast<uint32_t>(s.width));
    // A negative height marks rows stored top to bottom.
    le32(static_cast<uint32_t>(s.topDown ? -s.height : s.height));
    le16(1);
    le16(static_cast<uint32_t>(s.bits));
    le32(static_cast<uint32_t>(s.compression));
    le32(stride * s.height);
    // 2835 pixels per metre, about 72 per inch.
    le32(2835);
    le32(2835);
    le32(static_cast<uint32_t>(s.paletteUsed));
    le32(0);
    // With a 40-byte header the masks follow it; with a larger one they fill its next 12 bytes.
    if (masks || s.infoSize > 40) {
        le32(s.masks[0]);
        le32(s.masks[1]);
        le32(s.masks[2]);
    }
    // The rest of a larger header is zero.
    while (out.size() < 14u + s.infoSize)
        out.push_back(0);
    // Palette entries as blue, green, red and a zero byte; a gray palette spreads i x 255 /
    // (entries - 1).
    for (int i = 0; i < entries; ++i) {
        const unsigned v = samplePattern(i, 1, 0, s.seed);
        const uint8_t g = static_cast<uint8_t>(i * 255 / std::max(1, entries - 1));
        out.push_back(s.grayPalette ? g : static_cast<uint8_t>(v));
        out.push_back(s.grayPalette ? g : static_cast<uint8_t>(v * 3));
        out.push_back(s.grayPalette ? g : static_cast<uint8_t>(v * 5));
        out.push_back(0);
    }
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row(stride, 0);
        // Padding bytes stay zero, as writers leave them.
        const uint32_t used = (static_cast<uint32_t>(s.width) * s.bits + 7) / 8;
        for (uint32_t i = 0; i < used; ++i)
            row[i] = static_cast<uint8_t>(samplePattern(static_cast<int>(i), y, 0, s.seed));
        // Clears the bits past the last pixel: 52 % 8 = 4 gives a mask of 0xF0, which keeps only
        // pixel 12's nibble.
        if (s.bits < 8 && s.width * s.bits % 8)
            row[used - 1] &= static_cast<uint8_t>(0xFF00 >> (s.width * s.bits % 8));
        if (s.bits <= 8 && s.paletteUsed)
            for (uint32_t i = 0; i < used; ++i)
                row[i] = static_cast<uint8_t>(row[i] % s.paletteUsed); // 8 bits: inside the palette
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// kind 1..6; maxval ignored for PBM.  ASCII samples one to a line break
// every few values, raw ones big-endian above 255.
inline std::vector<uint8_t> writePnm(int kind, int w, int h, int maxval, uint32_t seed = 11)
{
    std::string head = "P" + std::to_string(kind) + "\n# made by the test\n" + std::to_string(w) +
                       " " + std::to_string(h) + "\n";
    // PBM, kinds 1 and 4, has no maxval line.
    if (kind != 1 && kind != 4)
        head += std::to_string(maxval) + "\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    // Kinds 3 and 6 carry three samples a pixel.
    const int samples = kind == 3 || kind == 6 ? 3 : 1;
    for (int y = 0; y < h; ++y) {
        // A packed row for P4, (w + 7) / 8 bytes.
        std::vector<uint8_t> bits((w + 7) / 8, 0);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < samples; ++c) {
                const unsigned v = samplePattern(x, y, c, seed) * 97;
                // Bitmap kinds take one bit of the pattern; the others take a value from 0 to
                // maxval.
                const unsigned s = kind == 1 || kind == 4 ? (v / 7) & 1 : v % (maxval + 1);
                if (kind <= 3) {
                    // A line break follows each sample where (x + c) % 5 is 4, a space every other
                    // one.
                    const std::string t = std::to_string(s) + ((x + c) % 5 == 4 ? "\n" : " ");
                    out.insert(out.end(), t.begin(), t.end());
                } else if (kind == 4) {
                    // The first pixel goes in the most significant bit.
                    bits[x / 8] |= static_cast<uint8_t>(s << (7 - x % 8));
                } else if (maxval > 255) {
                    out.push_back(static_cast<uint8_t>(s >> 8));
                    out.push_back(static_cast<uint8_t>(s));
                } else {
                    out.push_back(static_cast<uint8_t>(s));
                }
            }
        // The packed P4 row is added once all its pixels are set.
        if (kind == 4)
            out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

#endif // QX_TEST_PORTA_FORMAT_WRITERS_H

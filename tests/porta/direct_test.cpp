// The direct PNG and JPEG decodes against FreeImage's path, file by file and
// flag by flag: for every file the direct decode covers, the image it makes
// (type, size, pitch, every byte of the block) or the error it reports must
// be the one FreeImage's decode followed by the bitmap-to-image conversion
// gives for the same bytes.  Files it does not cover must be declined, so
// FreeImage decodes them.
#include <gtest/gtest.h>

#include "porta_internal.h"

#include "codec_writers.h"
#include "format_writers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One test file: its bytes, the format it is loaded as, and whether the direct decode must take
// it.
struct Sample {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t format;
    bool covered; // with the format's default flags
};

// A spec changed only in size, depth and colour type.
PngSpec png(int w, int h, int depth, int colorType)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.bitDepth = depth;
    s.colorType = colorType;
    return s;
}

// A spec changed only in size, component count and luma sampling.
JpegSpec jpeg(int w, int h, int components, int hs, int vs)
{
    JpegSpec s;
    s.width = w;
    s.height = h;
    s.components = components;
    s.hSample = hs;
    s.vSample = vs;
    return s;
}

// Offset of the first chunk of that type in a PNG; 0 when there is none.
size_t pngChunk(const std::vector<uint8_t> &png, const char *type)
{
    // Skips the 8-byte signature; each chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, so the next starts 12 + len further on. 0 cannot be a chunk offset, since the
    // signature is there.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 |
                       png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0)
            return at;
        at += 12 + len;
    }
    return 0;
}

std::vector<Sample> pngFiles()
{
    std::vector<Sample> out;
    // Writes the file and records it; the check looks for one chunk only, the first of iCCP, sRGB,
    // gAMA and tRNS the spec asks for.
    auto add = [&](const std::string &name, const PngSpec &s, bool covered) {
        out.push_back({name, writePng(s), FIF_PNG, covered});
        // The chunk the file is about was really written (libpng drops a
        // profile it finds wrong).
        const char *chunk = s.iccp        ? "iCCP"
                            : s.srgb      ? "sRGB"
                            : s.gamma > 0 ? "gAMA"
                            : s.trns      ? "tRNS"
                                          : nullptr;
        if (chunk) {
            EXPECT_GT(pngChunk(out.back().bytes, chunk), 0u) << name;
        }
    };
    const int gray = PNG_COLOR_TYPE_GRAY, rgb = PNG_COLOR_TYPE_RGB, rgba = PNG_COLOR_TYPE_RGB_ALPHA,
              ga = PNG_COLOR_TYPE_GRAY_ALPHA, pal = PNG_COLOR_TYPE_PALETTE;
    // Widths 1, 3 and 17 give row lengths that are not multiples of 4, so each row's padding is
    // exercised.
    for (int w : {1, 3, 17}) {
        add("rgb8 w" + std::to_string(w), png(w, 5, 8, rgb), true);
        add("gray8 w" + std::to_string(w), png(w, 5, 8, gray), true);
    }
    add("rgba8", png(13, 7, 8, rgba), true);
    add("gray+alpha8", png(11, 6, 8, ga), true);
    PngSpec s = png(19, 11, 8, rgb);
    s.interlaced = true;
    add("rgb8 interlaced", s, true);
    s = png(9, 9, 8, gray);
    s.interlaced = true;
    add("gray8 interlaced", s, true);
    s = png(5, 23, 8, rgba);
    s.interlaced = true;
    add("rgba8 interlaced", s, true);
    s = png(15, 4, 8, rgb);
    s.trns = true;
    add("rgb8 transparent colour", s, true);
    s = png(15, 4, 8, rgb);
    s.gamma = 0.5;
    add("rgb8 gAMA 0.5", s, true);
    s = png(15, 4, 8, gray);
    s.gamma = 1.0;
    add("gray8 gAMA 1.0", s, true);
    s = png(15, 4, 8, rgba);
    s.srgb = true;
    add("rgba8 sRGB", s, true);
    s = png(15, 4, 8, rgb);
    s.iccp = true;
    add("rgb8 iCCP", s, true);
    s = png(15, 4, 8, gray);
    s.twoLevels = true;
    add("gray8 two levels", s, true);
    s = png(15, 4, 8, rgb);
    s.text = true;
    add("rgb8 tEXt", s, true);
    // Declined: FreeImage's own palettes and conversions.
    for (int depth : {1, 2, 4, 8}) {
        add("palette" + std::to_string(depth), png(17, 5, depth, pal), false);
        s = png(17, 5, depth, pal);
        s.trns = true;
        // paletteSize 1 << depth fills the palette; with more than 5 entries tRNS leaves the last
        // two opaque.
        s.paletteSize = 1 << depth;
        add("palette" + std::to_string(depth) + " tRNS", s, false);
        if (depth < 8) {
            add("gray" + std::to_string(depth), png(17, 5, depth, gray), false);
            s = png(17, 5, depth, gray);
            // Only the 1-bit interlaced gray is drawn as two levels.
            s.twoLevels = depth == 1;
            s.interlaced = true;
            add("gray" + std::to_string(depth) + " interlaced", s, false);
        }
    }
    s = png(7, 3, 8, gray);
    s.trns = true;
    add("gray8 transparent value", s, false);
    // Every 16-bit PNG is declined.
    add("gray16", png(7, 3, 16, gray), false);
    add("gray+alpha16", png(7, 3, 16, ga), false);
    add("rgb16", png(7, 3, 16, rgb), false);
    add("rgba16", png(7, 3, 16, rgba), false);
    return out;
}

std::vector<Sample> jpegFiles()
{
    std::vector<Sample> out;
    auto add = [&](const std::string &name, const JpegSpec &s, bool covered) {
        out.push_back({name, writeJpeg(s), FIF_JPEG, covered});
    };
    // Height 19 is not a multiple of 16, so the last row of 4:2:0 MCUs is partial.
    for (int w : {1, 3, 17}) {
        add("420 w" + std::to_string(w), jpeg(w, 19, 3, 2, 2), true);
        add("gray w" + std::to_string(w), jpeg(w, 5, 1, 1, 1), true);
    }
    // 4:2:2, 4:4:4 and 4:4:0 on 33 x 17, which is not a whole number of MCUs either way.
    add("422", jpeg(33, 17, 3, 2, 1), true);
    add("444", jpeg(33, 17, 3, 1, 1), true);
    add("440", jpeg(33, 17, 3, 1, 2), true);
    JpegSpec s = jpeg(41, 27, 3, 2, 2);
    s.progressive = true;
    add("420 progressive", s, true);
    s = jpeg(41, 27, 1, 1, 1);
    s.progressive = true;
    add("gray progressive", s, true);
    s = jpeg(64, 40, 3, 2, 2);
    // A restart marker after each MCU row.
    s.restartRows = 1;
    add("420 restart markers", s, true);
    s = jpeg(23, 14, 3, 1, 1);
    s.coding = JCS_RGB;
    add("stored as RGB", s, true);
    // CMYK and a file with an Exif marker are declined.
    add("cmyk", jpeg(21, 9, 4, 1, 1), false);
    s = jpeg(21, 9, 3, 2, 2);
    s.exif = true;
    add("with Exif", s, false);
    return out;
}

// A spec changed only in size, bits per sample, samples per pixel and photometric.
TiffSpec tiff(int w, int h, int bits, int samples, int photometric)
{
    TiffSpec s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.samples = samples;
    s.photometric = photometric;
    return s;
}

std::vector<Sample> tiffFiles()
{
    std::vector<Sample> out;
    auto add = [&](const std::string &name, const TiffSpec &s, bool covered) {
        out.push_back({"tiff " + name, writeTiff(s), FIF_TIFF, covered});
    };
    const int black = PHOTOMETRIC_MINISBLACK, white = PHOTOMETRIC_MINISWHITE, rgb = PHOTOMETRIC_RGB;
    for (int w : {1, 3, 17}) {
        add("gray8 w" + std::to_string(w), tiff(w, 5, 8, 1, black), true);
        add("rgb8 w" + std::to_string(w), tiff(w, 5, 8, 3, rgb), true);
        // 1-bit files where white is zero, on widths that leave a partial last byte per row.
        add("bilevel w" + std::to_string(w), tiff(w, 5, 1, 1, white), true);
    }
    // Inverted gray and inverted bilevel must match FreeImage too.
    add("gray8 white is zero", tiff(11, 6, 8, 1, white), true);
    add("bilevel black is zero", tiff(11, 6, 1, 1, black), true);
    add("gray16", tiff(9, 7, 16, 1, black), true);
    TiffSpec s = tiff(13, 7, 8, 4, rgb);
    s.extra = EXTRASAMPLE_UNASSALPHA;
    add("rgba8 unassociated", s, true);
    // Each compression on the same picture; the compression code goes into the name.
    for (int c : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
        s = tiff(23, 10, 8, 3, rgb);
        s.compression = c;
        add("rgb8 compression " + std::to_string(c), s, true);
    }
    s = tiff(21, 19, 8, 3, rgb);
    s.rowsPerStrip = 19;
    add("rgb8 one strip", s, true);
    // 37 x 21 with 16 x 16 tiles leaves partial tiles at the right and bottom.
    s = tiff(37, 21, 8, 3, rgb);
    s.tile = 16;
    add("rgb8 tiles", s, true);
    s = tiff(37, 21, 16, 1, black);
    s.tile = 16;
    s.compression = COMPRESSION_LZW;
    add("gray16 tiles lzw", s, true);
    s = tiff(15, 6, 8, 3, rgb);
    s.twoPages = true;
    add("rgb8 two pages", s, true);
    // Declined: FreeImage's own conversions.
    s = tiff(13, 7, 8, 4, rgb);
    s.extra = EXTRASAMPLE_ASSOCALPHA;
    add("rgba8 associated", s, false);
    add("palette8", tiff(13, 7, 8, 1, PHOTOMETRIC_PALETTE), false);
    add("gray4", tiff(13, 7, 4, 1, black), false);
    add("rgb16", tiff(13, 7, 16, 3, rgb), false);
    add("cmyk", tiff(13, 7, 8, 4, PHOTOMETRIC_SEPARATED), false);
    s = tiff(13, 7, 8, 3, rgb);
    s.planar = PLANARCONFIG_SEPARATE;
    add("rgb8 planar", s, false);
    s = tiff(13, 7, 8, 1, black);
    s.orientation = ORIENTATION_BOTLEFT;
    add("gray8 bottom-up", s, false);
    return out;
}

std::vector<Sample> gifFiles()
{
    std::vector<Sample> out;
    auto add = [&](const std::string &name, const GifSpec &s) {
        // Every GIF sample is expected to be taken by the direct decode.
        out.push_back({"gif " + name, writeGif(s), FIF_GIF, true});
    };
    // Colour counts from 2 to 256, each with a colour table, with a gray table, and with a local
    // table instead.
    for (int colours : {2, 4, 16, 32, 256}) {
        GifSpec s;
        s.colours = colours;
        add(std::to_string(colours) + " colours", s);
        s.grayTable = true;
        add(std::to_string(colours) + " grays", s);
        s.grayTable = false;
        s.localTable = true;
        add(std::to_string(colours) + " colours local table", s);
    }
    GifSpec s;
    s.interlaced = true;
    s.height = 21;
    add("interlaced", s);
    s = GifSpec();
    s.transparent = true;
    s.frames = 3;
    add("three frames", s);
    s = GifSpec();
    s.screenWidth = 40;
    s.screenHeight = 30;
    add("frame inside a larger screen", s);
    return out;
}

std::vector<Sample> bmpFiles()
{
    std::vector<Sample> out;
    auto add = [&](const std::string &name, const BmpSpec &s, bool covered) {
        out.push_back({"bmp " + name, writeBmp(s), FIF_BMP, covered});
    };
    // Every bit depth on widths 1, 3 and 13, and the palette depths once more with gray palettes.
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (int w : {1, 3, 13}) {
            BmpSpec s;
            s.bits = bits;
            s.width = w;
            add(std::to_string(bits) + " bits w" + std::to_string(w), s, true);
            if (bits <= 8) {
                s.grayPalette = true;
                add(std::to_string(bits) + " bits gray w" + std::to_string(w), s, true);
            }
        }
    BmpSpec s;
    s.bits = 8;
    // A gray palette of 20 entries, fewer than 8 bits allow.
    s.paletteUsed = 20;
    s.grayPalette = true;
    add("8 bits 20 grays", s, true);
    s = BmpSpec();
    s.bits = 16;
    // Compression 3 takes the channel masks given below: first 5-6-5, then 5-5-5 with the same
    // blue mask.
    s.compression = 3;
    s.masks[0] = 0xF800;
    s.masks[1] = 0x07E0;
    s.masks[2] = 0x001F;
    add("16 bits 565", s, true);
    s.masks[0] = 0x7C00;
    s.masks[1] = 0x03E0;
    add("16 bits 555 masks", s, true);
    s = BmpSpec();
    s.bits = 32;
    s.compression = 3;
    s.masks[0] = 0xFF0000;
    s.masks[1] = 0xFF00;
    s.masks[2] = 0xFF;
    add("32 bits masks", s, true);
    // Red and blue masks swapped: declined.
    s.masks[0] = 0xFF;
    s.masks[2] = 0xFF0000;
    add("32 bits red last", s, false);
    return out;
}

std::vector<Sample> pnmFiles()
{
    std::vector<Sample> out;
    // Indexed by the number after P; entry 0 is unused.
    const int32_t formats[] = {0, FIF_PBM, FIF_PGM, FIF_PPM, FIF_PBMRAW, FIF_PGMRAW, FIF_PPMRAW};
    for (int kind = 1; kind <= 6; ++kind)
        for (int w : {1, 3, 17}) {
            const std::string name = "pnm P" + std::to_string(kind) + " w" + std::to_string(w);
            out.push_back({name, writePnm(kind, w, 5, 255), formats[kind], true});
            if (kind == 2 || kind == 5 || kind == 3 || kind == 6) {
                // A maximum of 100 stretches samples; a maximum above 255 is covered for gray and
                // declined for colour, in ASCII and raw forms alike.
                out.push_back({name + " max 100", writePnm(kind, w, 5, 100), formats[kind], true});
                const bool colour = kind == 3 || kind == 6;
                out.push_back(
                    {name + " max 1000", writePnm(kind, w, 5, 1000), formats[kind], !colour});
            }
        }
    return out;
}

std::vector<Sample> webpFiles()
{
    std::vector<Sample> out;
    for (bool alpha : {false, true})
        for (bool lossless : {false, true}) {
            const std::string name =
                std::string("webp ") + (lossless ? "lossless" : "lossy") + (alpha ? " alpha" : "");
            // Each of the four kinds at 37 x 23 and at a single pixel.
            out.push_back({name, writeWebp(37, 23, alpha, lossless), FIF_WEBP, true});
            out.push_back({name + " 1x1", writeWebp(1, 1, alpha, lossless), FIF_WEBP, true});
        }
    return out;
}

// Every file the direct readers are compared on.
std::vector<Sample> allFiles()
{
    std::vector<Sample> files = pngFiles();
    // Appends every other format's files, moving each sample out of its temporary vector.
    for (auto *more : {&jpegFiles, &tiffFiles, &gifFiles, &bmpFiles, &pnmFiles, &webpFiles})
        for (Sample &s : more())
            files.push_back(std::move(s));
    return files;
}

// Flags the comparison runs each file with: the format's load flags, and
// some the direct decode declines.
std::vector<int32_t> flagsFor(int32_t format)
{
    // TIFF and GIF run with 0, one other load flag and FIF_LOAD_NOPIXELS; only the first is
    // covered.
    if (format == FIF_TIFF)
        return {TIFF_DEFAULT, TIFF_CMYK, FIF_LOAD_NOPIXELS};
    if (format == FIF_GIF)
        return {GIF_DEFAULT, GIF_PLAYBACK, FIF_LOAD_NOPIXELS};
    // Every other format but PNG and JPEG runs with 0 and FIF_LOAD_NOPIXELS only.
    if (format != FIF_PNG && format != FIF_JPEG)
        return {0, FIF_LOAD_NOPIXELS};
    if (format == FIF_PNG)
        return {PNG_DEFAULT, PNG_IGNOREGAMMA, FIF_LOAD_NOPIXELS};
    return {JPEG_DEFAULT,
            JPEG_FAST,
            JPEG_ACCURATE,
            JPEG_GREYSCALE,
            JPEG_ACCURATE | JPEG_GREYSCALE,
            JPEG_CMYK,
            JPEG_EXIFROTATE,
            8 << 16};
}

// Whether the direct decode should take these flags: 0 for the other formats, no bit but
// PNG_IGNOREGAMMA for PNG, and no bits but JPEG_FAST, JPEG_ACCURATE and JPEG_GREYSCALE for JPEG.
bool flagsCovered(int32_t format, int32_t flags)
{
    if (format != FIF_PNG && format != FIF_JPEG)
        return flags == 0;
    return format == FIF_PNG ? (flags & ~PNG_IGNOREGAMMA) == 0
                             : (flags & ~(JPEG_FAST | JPEG_ACCURATE | JPEG_GREYSCALE)) == 0;
}

// An image, or the error left when there is none.
struct Outcome {
    qx::ImageHolder image;
    int32_t error = QX_ERR_NONE;
};

// FreeImage's decode and the conversion every load makes of its bitmap.
Outcome throughFreeImage(const std::vector<uint8_t> &bytes, int32_t format, int32_t flags)
{
    Outcome o;
    qx::Bitmap bitmap =
        qx::decodeBytes(bytes.data(), static_cast<int32_t>(bytes.size()), format, flags);
    // The bitmap goes through the same conversion every load makes, and the result is kept in the
    // holder.
    if (bitmap)
        o.image.reset(qx::imageFromBitmap(bitmap.get(), true));
    // The last error is read only on failure, so an earlier code cannot show up beside a success.
    o.error = o.image ? QX_ERR_NONE : qxGetLastError();
    return o;
}

// Compares one decode; true when the direct decode ran (did not decline).
bool compareOne(const std::string &what, const std::vector<uint8_t> &bytes, int32_t format,
                int32_t flags)
{
    // Every failure below carries the file name and flags.
    SCOPED_TRACE(what + " flags " + std::to_string(flags));
    // The front's header checks come first on both roads.
    qx::HeaderFacts facts;
    int32_t settled = format;
    // -1 asks for detection; FreeImage's own detection gives the format the header checks see.
    if (format == -1) {
        // The cast only satisfies FreeImage's signature; the memory stream is read once and
        // closed.
        FIMEMORY *mem = FreeImage_OpenMemory(const_cast<uint8_t *>(bytes.data()),
                                             static_cast<DWORD>(bytes.size()));
        settled = FreeImage_GetFileTypeFromMemory(mem, 0);
        FreeImage_CloseMemory(mem);
    }
    // When the header checks refuse, the public load must fail with the same code, and the file
    // counts as run.
    if (int32_t refused = qx::inspectHeader(bytes.data(), static_cast<int64_t>(bytes.size()),
                                            settled, flags, &facts)) {
        QxImage *loaded =
            qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), format, flags);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(refused, qxGetLastError());
        qxDestroyImage(loaded);
        return true;
    }
    Outcome direct;
    // The direct decode answers Declined, Failed or Decoded, and fills the holder or the error.
    qx::Direct how = qx::decodeDirect(bytes.data(), static_cast<int64_t>(bytes.size()), format,
                                      flags, &direct.image, &direct.error);
    // Declined leaves no image and returns false, so the caller can check coverage.
    if (how == qx::Direct::Declined) {
        EXPECT_FALSE(direct.image);
        return false;
    }
    Outcome ref = throughFreeImage(bytes, format, flags);
    // A refusal by the direct decode must be a refusal by FreeImage too, with the same code.
    if (how == qx::Direct::Failed) {
        EXPECT_FALSE(direct.image);
        EXPECT_FALSE(ref.image) << "FreeImage decoded what the direct decode refused";
        // A progressive JPEG above the load limits is refused from its
        // header, before libjpeg decodes its scans; FreeImage decodes them
        // first and so reports damaged scans rather than the size.
        if (!(direct.error == QX_ERR_BAD_SIZE && ref.error == QX_ERR_LOAD_FAILED &&
              format == FIF_JPEG)) {
            EXPECT_EQ(direct.error, ref.error);
        }
        return true;
    }
    EXPECT_TRUE(direct.image);
    // FreeImage refusing what the direct decode made is recorded, and the field checks are
    // skipped.
    if (!ref.image) {
        ADD_FAILURE() << "FreeImage refused (" << ref.error << ") what the direct decode made";
        return true;
    }
    // Type, dimensions, pitch, size and whether it is a view must all agree before the bytes are
    // compared.
    const QxImage &a = *direct.image, &b = *ref.image;
    EXPECT_EQ(a.imageType, b.imageType);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.bVirtual, b.bVirtual);
    // Bytes are compared only when sizes agree, so memcmp never reads past the smaller block.
    if (a.size == b.size) {
        EXPECT_EQ(0, std::memcmp(a.data.ptr, b.data.ptr, static_cast<size_t>(a.size)))
            << "pixels differ";
    }
    // The public load gives the same image.
    QxImage *loaded =
        qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), format, flags);
    EXPECT_TRUE(loaded);
    if (loaded && a.size == loaded->size) {
        EXPECT_EQ(0, std::memcmp(a.data.ptr, loaded->data.ptr, static_cast<size_t>(a.size)));
    }
    qxDestroyImage(loaded);
    return true;
}

std::vector<uint8_t> cutTo(const std::vector<uint8_t> &bytes, size_t keep)
{
    // Keeps the first keep bytes; keep must not exceed the size.
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep));
}

// Offset of the first entropy-coded byte of a JPEG (after its first SOS).
size_t jpegScanData(const std::vector<uint8_t> &jpg)
{
    // Starts after the 2-byte start marker and walks the marker segments: each has FF, a type byte
    // and a 2-byte length that counts itself, so the next starts 2 + len on. A byte other than FF
    // where a marker should be, or running out, gives 0.
    for (size_t at = 2; at + 4 < jpg.size();) {
        if (jpg[at] != 0xFF)
            return 0;
        size_t len = static_cast<size_t>(jpg[at + 2]) << 8 | jpg[at + 3];
        // At the scan header the entropy-coded data starts right after its segment.
        if (jpg[at + 1] == 0xDA)
            return at + 2 + len;
        at += 2 + len;
    }
    return 0;
}

// Every file with each flag from flagsFor, then once more with the format detected.
TEST(DirectDecode, EveryFileAndFlagMatchesFreeImage)
{
    const std::vector<Sample> files = allFiles();
    for (const Sample &s : files) {
        ASSERT_FALSE(s.bytes.empty()) << s.name;
        for (int32_t flags : flagsFor(s.format)) {
            // compareOne checks the results; here only whether the direct decode ran is compared
            // with what the sample and flags promise.
            bool ran = compareOne(s.name, s.bytes, s.format, flags);
            // The direct decode must really take what it claims, or the
            // comparison proves nothing.
            EXPECT_EQ(ran, s.covered && flagsCovered(s.format, flags))
                << s.name << " flags " << flags;
        }
        // Detected rather than named.
        compareOne(s.name + " detected", s.bytes, -1, 0);
    }
}

// Cut files of every reader must fail through the direct decode as through FreeImage, and the
// public load must fail with QX_ERR_LOAD_FAILED.
TEST(DirectDecode, CutFilesFailAsThroughFreeImage)
{
    std::vector<Sample> files;
    files.push_back({"png rgb", writePng(png(40, 30, 8, PNG_COLOR_TYPE_RGB)), FIF_PNG, true});
    PngSpec interlaced = png(40, 30, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    interlaced.interlaced = true;
    files.push_back({"png interlaced", writePng(interlaced), FIF_PNG, true});
    files.push_back({"jpeg 420", writeJpeg(jpeg(64, 48, 3, 2, 2)), FIF_JPEG, true});
    JpegSpec progressive = jpeg(64, 48, 3, 2, 2);
    progressive.progressive = true;
    files.push_back({"jpeg progressive", writeJpeg(progressive), FIF_JPEG, true});
    TiffSpec lzw = tiff(40, 30, 8, 3, PHOTOMETRIC_RGB);
    lzw.compression = COMPRESSION_LZW;
    files.push_back({"tiff lzw", writeTiff(lzw), FIF_TIFF, true});
    files.push_back(
        {"tiff gray", writeTiff(tiff(40, 30, 8, 1, PHOTOMETRIC_MINISBLACK)), FIF_TIFF, true});
    GifSpec gif;
    gif.width = 40;
    gif.height = 30;
    files.push_back({"gif", writeGif(gif), FIF_GIF, true});
    gif.interlaced = true;
    files.push_back({"gif interlaced", writeGif(gif), FIF_GIF, true});
    BmpSpec bmp;
    bmp.width = 40;
    bmp.height = 30;
    files.push_back({"bmp", writeBmp(bmp), FIF_BMP, true});
    files.push_back({"pgm raw", writePnm(5, 40, 30, 255), FIF_PGMRAW, true});
    files.push_back({"ppm ascii", writePnm(3, 40, 30, 255), FIF_PPM, true});
    files.push_back({"webp lossy", writeWebp(40, 30, false, false), FIF_WEBP, true});
    files.push_back({"webp lossless", writeWebp(40, 30, true, true), FIF_WEBP, true});
    for (const Sample &s : files) {
        const size_t n = s.bytes.size();
        // Inside the header, inside the pixels, and just short of the end
        // (PNG: IEND's CRC; JPEG: the end marker).
        for (size_t keep : {size_t{30}, n / 2, n * 9 / 10, n - 1, n - 2}) {
            // keep 30 lies inside the header; n / 2 and n * 9 / 10 inside the pixels.
            std::vector<uint8_t> cut = cutTo(s.bytes, keep);
            const std::string what = s.name + " cut to " + std::to_string(keep);
            bool ran = compareOne(what, cut, s.format, 0);
            // Past 60 bytes every file holds enough header that the direct decode must not decline
            // it.
            if (keep > 60) {
                EXPECT_TRUE(ran) << what;
            }
            // Whichever path runs, a cut file never loads and always reports QX_ERR_LOAD_FAILED.
            EXPECT_EQ(nullptr,
                      qxLoadImageInMemory(cut.data(), static_cast<int32_t>(keep), s.format, 0))
                << what;
            EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError()) << what;
        }
    }
}

// A file's bytes placed to end exactly where an unreadable page begins: a
// decoder that reads even one byte past the count it was given faults, in
// the release build as under the sanitizer.
class GuardedBytes {
public:
    // Maps the bytes' pages plus one guard page and makes the guard unreadable; on any failure
    // data_ stays null, which the test asserts against.
    explicit GuardedBytes(const std::vector<uint8_t> &bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Page-rounded room for the bytes plus one page more, so even empty input gets a page
        // before the guard. With a 4096-byte page and 5000 bytes: body 12288, total 16384, and the
        // data starts at 12288 - 5000 = 7288.
        const size_t body = (bytes.size() + page - 1) / page * page + page;
        total_ = body + page;
        void *base =
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return;
        base_ = static_cast<uint8_t *>(base);
        // The page after body is the guard; any access there faults.
        if (mprotect(base_ + body, page, PROT_NONE) != 0)
            return;
        // The last byte sits right before the guard.
        data_ = base_ + body - bytes.size();
        if (!bytes.empty())
            std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes()
    {
        // base_ is set only after a successful map, so a failed map unmaps nothing.
        if (base_)
            munmap(base_, total_);
    }
    // Not copyable: two owners would unmap the same pages.
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;
    const uint8_t *data() const { return data_; }

private:
    uint8_t *base_ = nullptr;
    uint8_t *data_ = nullptr;
    size_t total_ = 0;
};

TEST(DirectDecode, NoByteBeyondTheCountIsRead)
{
    const std::vector<Sample> files = allFiles();
    for (const Sample &s : files) {
        const size_t n = s.bytes.size();
        // On files shorter than 33 bytes the 33 case is skipped, and n - 1 or n - 4 wrap as
        // unsigned on files shorter than those, so they are skipped too.
        for (size_t keep : {n, n - 1, n - 4, n / 2, size_t{33}}) {
            if (keep > n)
                continue;
            const std::vector<uint8_t> cut = cutTo(s.bytes, keep);
            // The load is given keep bytes ending exactly at an unreadable page.
            GuardedBytes guarded(cut);
            ASSERT_NE(guarded.data(), nullptr);
            const std::string what = s.name + " cut to " + std::to_string(keep);
            // Whatever the guarded load answers, it answers the same as a
            // load of the same bytes from an ordinary buffer.
            QxImage *fenced =
                qxLoadImageInMemory(guarded.data(), static_cast<int32_t>(keep), s.format, 0);
            QxImage *plain =
                qxLoadImageInMemory(cut.data(), static_cast<int32_t>(keep), s.format, 0);
            // Both loads must succeed or fail together, and when sizes agree give the same bytes.
            EXPECT_EQ(fenced != nullptr, plain != nullptr) << what;
            if (fenced && plain && fenced->size == plain->size) {
                EXPECT_EQ(0, std::memcmp(fenced->data.ptr, plain->data.ptr,
                                         static_cast<size_t>(plain->size)))
                    << what;
            }
            // A whole covered file must load even through the guard.
            if (keep == n && s.covered) {
                EXPECT_NE(fenced, nullptr) << what;
            }
            qxDestroyImage(fenced);
            qxDestroyImage(plain);
        }
    }
}

TEST(DirectDecode, DamagedFilesMatchFreeImage)
{
    const std::vector<uint8_t> rgb = writePng(png(40, 30, 8, PNG_COLOR_TYPE_RGB));
    PngSpec withText = png(40, 30, 8, PNG_COLOR_TYPE_RGB);
    withText.text = true;
    const std::vector<uint8_t> text = writePng(withText);
    const std::vector<uint8_t> jpg = writeJpeg(jpeg(64, 48, 3, 2, 2));
    JpegSpec restarts = jpeg(64, 48, 3, 2, 2);
    restarts.restartRows = 1;
    const std::vector<uint8_t> rst = writeJpeg(restarts);

    // Each damage: the file, its format, the byte to change, and whether the public load must
    // fail.
    struct Damage {
        std::string name;
        std::vector<uint8_t> bytes;
        int32_t format;
        size_t at;
        bool mustFail;
    };
    // Offsets of each chunk's length field, the start of the chunk.
    size_t idat = pngChunk(rgb, "IDAT"), textAt = pngChunk(text, "tEXt");
    ASSERT_GT(idat, 0u);
    ASSERT_GT(textAt, 0u);
    // Where each JPEG's entropy-coded data begins.
    const size_t scan = jpegScanData(jpg), rstScan = jpegScanData(rst);
    ASSERT_GT(scan, 0u);
    ASSERT_GT(rstScan, 0u);
    // Only the last byte of the tEXt length is read; its data, a 7-letter key, a separator and a
    // 26-letter text, is 34 bytes.
    const uint32_t textLen = text[textAt + 3];
    // IDAT data 20 bytes in (past 8 bytes of length and type), the IDAT CRC just after its data, a
    // byte of IHDR's width (its data starts at 16), and the tEXt CRC; the JPEG cases need only
    // match FreeImage.
    const Damage damages[] = {
        {"png IDAT data", rgb, FIF_PNG, idat + 8 + 20, true},
        {"png IDAT CRC", rgb, FIF_PNG,
         idat + 8 + (static_cast<size_t>(rgb[idat + 2]) << 8 | rgb[idat + 3]), true},
        {"png IHDR width", rgb, FIF_PNG, 16 + 2, true},
        // A damaged ancillary chunk is skipped by libpng with a warning.
        {"png tEXt CRC", text, FIF_PNG, textAt + 8 + textLen, false},
        {"jpeg scan data", jpg, FIF_JPEG, scan + 40, false},
        {"jpeg scan marker", jpg, FIF_JPEG, scan + 7, false},
        {"jpeg restart marker", rst, FIF_JPEG, 0, false},
        {"jpeg quantisation table", jpg, FIF_JPEG, 25, false},
    };
    for (const Damage &d : damages) {
        std::vector<uint8_t> bytes = d.bytes;
        size_t at = d.at;
        // Restart markers cycle D0 to D7; the second one found is moved 3 numbers on, wrapping
        // within 8, so it is out of order.
        if (d.name == "jpeg restart marker") {
            // The second restart marker turned into the wrong number.
            int seen = 0;
            for (size_t i = rstScan; i + 1 < bytes.size(); ++i)
                if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7 &&
                    ++seen == 2) {
                    at = i + 1;
                    break;
                }
            ASSERT_EQ(2, seen);
            bytes[at] = static_cast<uint8_t>(0xD0 + (bytes[at] - 0xD0 + 3) % 8);
        } else if (d.name == "jpeg scan marker") {
            bytes[at] = 0xFF;
            bytes[at + 1] = 0xC8; // a marker that may not appear in scan data
        } else {
            // XOR with 0x5A flips four bits of the byte.
            bytes[at] ^= 0x5A;
        }
        // Every damaged file must reach the direct decode or a header refusal, never a decline.
        EXPECT_TRUE(compareOne(d.name, bytes, d.format, 0)) << d.name;
        QxImage *img =
            qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), d.format, 0);
        if (d.mustFail) {
            EXPECT_EQ(nullptr, img) << d.name;
            EXPECT_EQ(QX_ERR_LOAD_FAILED, qxGetLastError()) << d.name;
        }
        qxDestroyImage(img);
    }
}

TEST(DirectDecode, LoadLimitsHoldBeforeAllocating)
{
    const std::vector<uint8_t> pngRgb = writePng(png(40, 30, 8, PNG_COLOR_TYPE_RGB));
    const std::vector<uint8_t> pngGray = writePng(png(40, 30, 8, PNG_COLOR_TYPE_GRAY));
    const std::vector<uint8_t> jpg = writeJpeg(jpeg(40, 30, 3, 2, 2));
    JpegSpec progressive = jpeg(40, 30, 3, 2, 2);
    progressive.progressive = true;
    const std::vector<uint8_t> jpgProgressive = writeJpeg(progressive);
    TiffSpec strip = tiff(40, 30, 8, 3, PHOTOMETRIC_RGB);
    strip.rowsPerStrip = 30;
    const std::vector<uint8_t> tif = writeTiff(strip);
    // 1200 pixels; the RGB picture takes 120 bytes a row, 3600 in all.  The
    // progressive JPEG's scans are read first into coefficient arrays of
    // whole 16 x 16 MCUs: 6 x 4 luma blocks and 3 x 2 of each chroma
    // plane, 36 blocks of 128 bytes.  The TIFF reads its one strip of
    // 3600 bytes into a buffer of its own.
    struct Case {
        const char *name;
        const std::vector<uint8_t> *file;
        int32_t format;
        int64_t bytes;
    } cases[] = {{"png", &pngRgb, FIF_PNG, 3600},
                 {"jpeg", &jpg, FIF_JPEG, 3600},
                 {"progressive jpeg", &jpgProgressive, FIF_JPEG, 3600 + 36 * 128},
                 {"tiff one strip", &tif, FIF_TIFF, 3600 + 3600}};
    for (const Case &c : cases) {
        struct Limit {
            int64_t pixels, bytes;
            bool fits;
        } limits[] = {{1200, c.bytes, true}, {1199, 0, false}, {0, c.bytes - 1, false}};
        for (const Limit &l : limits) {
            ASSERT_EQ(1, qxSetLoadLimits(l.pixels, l.bytes));
            // The direct decode must refuse under the same limits as FreeImage's path.
            EXPECT_TRUE(compareOne(c.name, *c.file, c.format, 0));
            QxImage *img = qxLoadImageInMemory(c.file->data(), static_cast<int32_t>(c.file->size()),
                                               c.format, 0);
            EXPECT_EQ(l.fits, img != nullptr) << c.name << " " << l.pixels << " " << l.bytes;
            if (!l.fits) {
                EXPECT_EQ(QX_ERR_BAD_SIZE, qxGetLastError()) << c.name;
            }
            qxDestroyImage(img);
        }
    }
    // Gray takes a third of the bytes.
    ASSERT_EQ(1, qxSetLoadLimits(0, 1200));
    QxImage *gray =
        qxLoadImageInMemory(pngGray.data(), static_cast<int32_t>(pngGray.size()), FIF_PNG, 0);
    EXPECT_NE(gray, nullptr);
    qxDestroyImage(gray);
    // Both limits back to 0 so later tests load without them.
    ASSERT_EQ(1, qxSetLoadLimits(0, 0));
}

TEST(DirectDecode, TwoLevelGrayBecomesBinaryAndPaddingIsZero)
{
    PngSpec s = png(3, 4, 8, PNG_COLOR_TYPE_GRAY);
    s.twoLevels = true;
    const std::vector<uint8_t> bytes = writePng(s);
    qx::ImageHolder image;
    int32_t error = 0;
    ASSERT_EQ(qx::Direct::Decoded,
              qx::decodeDirect(bytes.data(), static_cast<int64_t>(bytes.size()), FIF_PNG, 0, &image,
                               &error));
    // Two-level gray becomes a binary image holding 0 and 1, not 0 and 255.
    EXPECT_EQ(QIT_BIN, image->imageType);
    // 3 pixels round up to a pitch of 4; the one padding byte per row must read 0.
    ASSERT_EQ(4, image->pitch);
    for (int y = 0; y < 4; ++y) {
        const uint8_t *r = image->data.ptr + y * image->pitch;
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ((samplePattern(x, y, 0, s.seed) / 7) % 2, r[x]) << x << "," << y;
        EXPECT_EQ(0, r[3]) << "padding of row " << y;
    }
}

} // namespace

namespace {

// Random damage anywhere past the signature: whatever libpng and libjpeg
// make of it, the direct decode must end as FreeImage's path ends.
TEST(DirectDecode, RandomDamageEndsAsThroughFreeImage)
{
    PngSpec interlaced = png(21, 13, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    interlaced.interlaced = true;
    PngSpec chunks = png(16, 12, 8, PNG_COLOR_TYPE_RGB);
    chunks.gamma = 0.6;
    chunks.text = true;
    chunks.iccp = true;
    chunks.trns = true;
    JpegSpec progressive = jpeg(40, 24, 3, 2, 2);
    progressive.progressive = true;
    JpegSpec restarts = jpeg(40, 24, 1, 1, 1);
    restarts.restartRows = 1;
    const Sample files[] = {
        {"png interlaced", writePng(interlaced), FIF_PNG, true},
        {"png chunks", writePng(chunks), FIF_PNG, true},
        {"jpeg progressive", writeJpeg(progressive), FIF_JPEG, true},
        {"jpeg restarts", writeJpeg(restarts), FIF_JPEG, true},
    };
    // A fixed seed makes each run damage the same bytes.
    uint32_t state = 12345;
    auto next = [&state](uint32_t below) {
        // Linear congruential step; the low 8 bits, which cycle quickly, are dropped before the
        // modulo.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    for (const Sample &s : files)
        for (int round = 0; round < 500; ++round) {
            std::vector<uint8_t> bytes = s.bytes;
            // One to three bytes changed, never within the first 8, so PNG's signature stays
            // whole.
            const int changes = 1 + static_cast<int>(next(3));
            for (int i = 0; i < changes; ++i)
                bytes[8 + next(static_cast<uint32_t>(bytes.size() - 8))] =
                    static_cast<uint8_t>(next(256));
            // Only the match with FreeImage's path is checked; whether the direct decode ran is
            // not.
            compareOne(s.name + " round " + std::to_string(round), bytes, s.format, 0);
        }
}

} // namespace

namespace {

// Random damage to the files the new readers take (past their first bytes,
// so the format stays the same): whatever a load answers, it is a clean
// failure or an image of a size the header could hold; under the
// sanitizers no read or write strays.
TEST(DirectDecode, RandomDamageToEveryReaderEndsCleanly)
{
    TiffSpec lzw = tiff(23, 17, 8, 3, PHOTOMETRIC_RGB);
    lzw.compression = COMPRESSION_LZW;
    TiffSpec tiles = tiff(37, 21, 16, 1, PHOTOMETRIC_MINISBLACK);
    tiles.tile = 16;
    GifSpec gif;
    gif.interlaced = true;
    gif.colours = 16;
    BmpSpec bmp;
    bmp.bits = 4;
    const Sample files[] = {
        {"tiff lzw", writeTiff(lzw), FIF_TIFF, true},
        {"tiff tiles", writeTiff(tiles), FIF_TIFF, true},
        {"gif", writeGif(gif), FIF_GIF, true},
        {"bmp", writeBmp(bmp), FIF_BMP, true},
        {"pgm ascii", writePnm(2, 9, 7, 1000), FIF_PGM, true},
        {"ppm raw", writePnm(6, 9, 7, 200), FIF_PPMRAW, true},
        {"webp lossy", writeWebp(24, 16, true, false), FIF_WEBP, true},
        {"webp lossless", writeWebp(24, 16, false, true), FIF_WEBP, true},
    };
    uint32_t state = 777;
    int loaded = 0;
    auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    for (const Sample &s : files)
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = s.bytes;
            // One to four bytes changed past the first 3, and every fifth round the file is also
            // cut to a random length of at least 3.
            const int changes = 1 + static_cast<int>(next(4));
            for (int i = 0; i < changes; ++i)
                bytes[3 + next(static_cast<uint32_t>(bytes.size() - 3))] =
                    static_cast<uint8_t>(next(256));
            if (round % 5 == 0)
                bytes.resize(3 + next(static_cast<uint32_t>(bytes.size() - 3)));
            QxImage *img =
                qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), s.format, 0);
            const int32_t error = qxGetLastError();
            // A success must leave no error and an image at least 1 wide with no more than 2^28
            // pixels.
            if (img) {
                EXPECT_EQ(QX_ERR_NONE, error);
                EXPECT_GE(img->width, 1);
                EXPECT_LE(static_cast<int64_t>(img->width) * img->height, int64_t{1} << 28);
            } else {
                // A failure must leave one of the three load errors.
                EXPECT_TRUE(error == QX_ERR_LOAD_FAILED || error == QX_ERR_BAD_SIZE ||
                            error == QX_ERR_BAD_TYPE)
                    << s.name << " round " << round << " error " << error;
            }
            loaded += img != nullptr;
            qxDestroyImage(img);
        }
    // Some damage leaves a loadable picture (a changed pixel), most does not.
    EXPECT_GT(loaded, 0);
    // 8 files of 300 rounds: not every round may load.
    EXPECT_LT(loaded, 8 * 300);
}

} // namespace

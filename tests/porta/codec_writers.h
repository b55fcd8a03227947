// Writers of small PNG and JPEG files with libpng and libjpeg, so a test can
// make every colour type, bit depth, chunk and coding choice the codecs
// allow, not only the ones FreeImage's savers produce.
#ifndef QX_TEST_PORTA_CODEC_WRITERS_H
#define QX_TEST_PORTA_CODEC_WRITERS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// Sample value of channel c at (x, y): gradients with a hash on top, so
// rows, columns and channels all differ and a swap or a shift shows.
inline unsigned samplePattern(int x, int y, int c, uint32_t seed)
{
    // Mixes the coordinates, channel and seed; only the low 5 bits of the mix are used.
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u ^
                 static_cast<uint32_t>(c) * 977u ^ seed;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The value grows with x, y and c and carries 0 to 31 of noise, so it often exceeds 255; 8-bit
    // writers keep its low byte.
    return static_cast<unsigned>(x * 5 + y * 3 + c * 71) + (h & 31);
}

// Defaults to 17 x 9 RGB at 8 bits with no optional chunks; each test changes only what its case
// is about.
struct PngSpec {
    int width = 17;
    int height = 9;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    bool trns = false;      // a transparent colour, or alpha for some palette entries
    double gamma = 0;       // a gAMA chunk when above zero
    bool srgb = false;      // an sRGB chunk
    bool iccp = false;      // an iCCP chunk
    bool text = false;      // a tEXt chunk before the pixels
    int paletteSize = 0;    // palette entries (palette images; 0: all the depth allows)
    bool twoLevels = false; // gray values only black and white
    uint32_t seed = 1;
};

namespace pngwriter {

// Output callback: libpng hands each piece of the file here, and it is appended to the vector
// passed to png_set_write_fn.
inline void append(png_structp png, png_bytep data, png_size_t n)
{
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing to flush: the output is already in memory.
inline void flush(png_structp)
{
}

// The smallest profile libpng accepts: a header with no tags.
inline std::vector<uint8_t> iccProfile(bool gray)
{
    // 128 header bytes followed by a 4-byte tag count left at 0.
    std::vector<uint8_t> p(132, 0);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // The profile's size field must equal its actual length, 132.
    be32(0, 132);
    std::memcpy(&p[4], "none", 4);
    be32(8, 0x02100000u);
    std::memcpy(&p[12], "mntr", 4);
    // The profile's colour space must agree with the image: gray PNGs get a gray profile.
    std::memcpy(&p[16], gray ? "GRAY" : "RGB ", 4);
    std::memcpy(&p[20], "XYZ ", 4);
    std::memcpy(&p[36], "acsp", 4);
    // D50 illuminant
    be32(68, 0x0000F6D6u);
    be32(72, 0x00010000u);
    be32(76, 0x0000D32Du);
    return p;
}

} // namespace pngwriter

// Builds a PNG in memory from a spec; the vector is empty when libpng reports an error.
inline std::vector<uint8_t> writePng(const PngSpec &s)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels;
    // libpng jumps back here on an error; the structs are freed and an empty vector returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngwriter::append, pngwriter::flush);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and plain gray images have one sample per pixel.
    const int channels = s.colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : s.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // The largest sample the depth holds: 1 for 1 bit, 255 for 8, 65535 for 16.
    const unsigned top = (1u << s.bitDepth) - 1;
    // paletteSize 0 takes every index the depth allows, from 2 at 1 bit up to 256 at 8.
    const int entries = s.paletteSize ? s.paletteSize : static_cast<int>(top + 1);
    png_color palette[256];
    png_byte alpha[256];
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < entries; ++i) {
            palette[i].red = static_cast<png_byte>(samplePattern(i, 0, 0, s.seed));
            palette[i].green = static_cast<png_byte>(samplePattern(i, 0, 1, s.seed));
            palette[i].blue = static_cast<png_byte>(samplePattern(i, 0, 2, s.seed));
            // Every third entry is fully transparent, the others get i * 37, wrapped by the byte
            // cast.
            alpha[i] = static_cast<png_byte>(i % 3 == 0 ? 0 : i * 37);
        }
        png_set_PLTE(png, info, palette, entries);
    }
    if (s.trns) {
        png_color_16 colour{};
        // The transparent colour is a pattern value reduced into the depth's range, so it can
        // match some pixels.
        colour.gray = static_cast<png_uint_16>(samplePattern(1, 1, 0, s.seed) % (top + 1));
        colour.red = static_cast<png_uint_16>(samplePattern(1, 1, 0, s.seed) % (top + 1));
        colour.green = static_cast<png_uint_16>(samplePattern(1, 1, 1, s.seed) % (top + 1));
        colour.blue = static_cast<png_uint_16>(samplePattern(1, 1, 2, s.seed) % (top + 1));
        if (s.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, alpha, entries > 5 ? entries - 2 : entries, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (s.gamma > 0)
        png_set_gAMA(png, info, s.gamma);
    if (s.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (s.iccp) {
        // Gray types lack the colour bit, so they get a gray profile.
        std::vector<uint8_t> profile = pngwriter::iccProfile(!(s.colorType & PNG_COLOR_MASK_COLOR));
        png_set_iCCP(png, info, "test", 0, profile.data(),
                     static_cast<png_uint_32>(profile.size()));
    }
    if (s.text) {
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char *>("Comment");
        t.text = const_cast<char *>("written by the decode test");
        png_set_text(png, info, &t, 1);
    }
    png_write_info(png, info);
    // Only 16-bit samples need the swap, since the loop below stores them low byte first.
    if (s.bitDepth == 16)
        png_set_swap(png); // samples below are stored little-endian
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Zero-filled because sub-byte samples are ORed into place.
    pixels.assign(rowBytes * s.height, 0);
    for (int y = 0; y < s.height; ++y) {
        uint8_t *r = pixels.data() + rowBytes * y;
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < channels; ++c) {
                unsigned v = samplePattern(x, y, c, s.seed);
                if (s.colorType == PNG_COLOR_TYPE_PALETTE)
                    v %= static_cast<unsigned>(entries);
                else if (s.twoLevels)
                    v = (v / 7) % 2 ? top : 0;
                else if (s.bitDepth == 16)
                    v = v * 257 + static_cast<unsigned>(x);
                // Keeps the sample within the depth; for 8 bits this is the low byte.
                v &= top;
                if (s.bitDepth == 16) {
                    size_t at = (static_cast<size_t>(x) * channels + c) * 2;
                    r[at] = static_cast<uint8_t>(v);
                    r[at + 1] = static_cast<uint8_t>(v >> 8);
                } else if (s.bitDepth == 8) {
                    r[x * channels + c] = static_cast<uint8_t>(v);
                } else {
                    // Samples pack from the high bits down: at 2 bits, x = 1 goes to bits 4 and 5
                    // of byte 0 (shift 8 - 2 * 2 = 4).
                    int per = 8 / s.bitDepth;
                    int shift = 8 - s.bitDepth * (x % per + 1);
                    r[x / per] |= static_cast<uint8_t>(v << shift);
                }
            }
    }
    // png_write_image wants one pointer per row, and runs the interlace passes over them itself.
    std::vector<png_bytep> rows(s.height);
    for (int y = 0; y < s.height; ++y)
        rows[y] = pixels.data() + rowBytes * y;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Defaults to 17 x 9 colour at quality 85 with 4:2:0 sampling.
struct JpegSpec {
    int width = 17;
    int height = 9;
    int components = 3;               // 1 gray, 3 colour, 4 CMYK
    J_COLOR_SPACE coding = JCS_YCbCr; // colour space stored (JCS_RGB: no transform)
    int hSample = 2, vSample = 2;     // luma sampling factors (4:2:0 by default)
    bool progressive = false;
    int restartRows = 0;
    bool exif = false; // an APP1 Exif marker
    int quality = 85;
    uint32_t seed = 3;
};

// Builds a baseline or progressive JPEG in memory from a spec.
inline std::vector<uint8_t> writeJpeg(const JpegSpec &s)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // libjpeg's standard error manager: a fatal error ends the process rather than returning here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets size; it is freed with free once the bytes are
    // copied out.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(s.width);
    c.image_height = static_cast<JDIMENSION>(s.height);
    c.input_components = s.components;
    // Input samples are given as gray, CMYK or RGB; the stored colour space is chosen after the
    // defaults.
    c.in_color_space = s.components == 1 ? JCS_GRAYSCALE : s.components == 4 ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after that line.
    jpeg_set_defaults(&c);
    // Only colour images choose what is stored: JCS_RGB keeps RGB without the YCbCr transform.
    if (s.components == 3)
        jpeg_set_colorspace(&c, s.coding);
    jpeg_set_quality(&c, s.quality, TRUE);
    // Only the first component's factors change; the others keep 1 x 1, so 2 x 2 on it gives
    // 4:2:0.
    if (s.components >= 3) {
        c.comp_info[0].h_samp_factor = s.hSample;
        c.comp_info[0].v_samp_factor = s.vSample;
    }
    if (s.progressive)
        jpeg_simple_progression(&c);
    // A restart marker after every this many MCU rows; 0 writes none.
    c.restart_in_rows = s.restartRows;
    jpeg_start_compress(&c, TRUE);
    // Markers must be written after jpeg_start_compress and before the first scanline.
    if (s.exif) {
        static const JOCTET exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<uint8_t> line(static_cast<size_t>(s.width) * s.components);
    // One scanline at a time, each sample the pattern's low byte.
    while (c.next_scanline < c.image_height) {
        int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < s.width; ++x)
            for (int k = 0; k < s.components; ++k)
                line[x * s.components + k] = static_cast<uint8_t>(samplePattern(x, y, k, s.seed));
        JSAMPROW r = line.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

#endif // QX_TEST_PORTA_CODEC_WRITERS_H

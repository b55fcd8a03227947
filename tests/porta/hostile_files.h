// hostile_files.h - small hand-made files whose headers claim pictures far
// larger than their bytes, or that send a reader past the end of its data.
// The porta tests load them; fuzz/make_seeds writes them into the fuzzers'
// seed corpus.  Each is built here byte by byte, so what it claims is
// written out below.
#ifndef QX_TESTS_PORTA_HOSTILE_FILES_H
#define QX_TESTS_PORTA_HOSTILE_FILES_H

#include <qx/qxtypes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

struct File {
    std::string name;
    const char *formatName; // its name in the library's format table
    int32_t format;         // FreeImage format code the file is read as
    std::vector<uint8_t> bytes;
    int32_t error;      // what every load answers
    bool reducedLimits; // the answer holds under kPixels / kBytes only
};

// The limits the reducedLimits files are tried under: a picture of 2^24
// pixels or 256 MiB passes, anything larger does not.
constexpr int64_t kPixels = int64_t{1} << 24;
constexpr int64_t kBytes = int64_t{1} << 28;

class Bytes {
public:
    Bytes &u8(unsigned v)
    {
        b_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes &le16(unsigned v) { return u8(v & 0xff).u8(v >> 8); }
    Bytes &le32(uint32_t v) { return le16(v & 0xffff).le16(v >> 16); }
    Bytes &be16(unsigned v) { return u8(v >> 8).u8(v & 0xff); }
    Bytes &be32(uint32_t v) { return be16(v >> 16).be16(v & 0xffff); }
    Bytes &text(const char *s)
    {
        while (*s)
            u8(static_cast<uint8_t>(*s++));
        return *this;
    }
    Bytes &zeros(size_t n)
    {
        b_.resize(b_.size() + n, 0);
        return *this;
    }
    // CRC-32 of the bytes from offset from to the end, as PNG chunks carry.
    Bytes &crc32From(size_t from)
    {
        uint32_t c = 0xffffffffu;
        for (size_t i = from; i < b_.size(); ++i) {
            c ^= b_[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return be32(c ^ 0xffffffffu);
    }
    Bytes &cutTo(size_t n)
    {
        b_.resize(n, 0);
        return *this;
    }
    std::vector<uint8_t> done() const { return b_; }

private:
    std::vector<uint8_t> b_;
};

inline std::vector<File> files()
{
    std::vector<File> out;
    // WBMP: type 0, then a width whose every byte says "more follows" to
    // the end of the data.  The reader's loop waits for a byte without the
    // high bit; reads past the end must end it.
    out.push_back({"wbmp_endless_width", "wbmp", 19,
                   Bytes().u8(0).u8(0).u8(0xff).u8(0xff).u8(0xff).u8(0xff).done(),
                   QX_ERR_LOAD_FAILED, false});
    // WBMP whose fixed header announces extension headers that never end:
    // the reader keeps small blocks for them, which stopping it with an
    // exception would leak (found by the fuzzer).
    out.push_back({"wbmp_endless_extension", "wbmp", 19,
                   Bytes().u8(0).u8(0xff).u8(0xff).u8(0xff).u8(0xff).done(), QX_ERR_LOAD_FAILED,
                   false});
    // DDS of 111 bytes: an uncompressed 32-bit surface of 60000 x 60000
    // (14.4 GB), the header itself cut short.  The DDS reader cannot be
    // asked for its header alone.
    out.push_back({"dds_60000_square", "dds", 24,
                   Bytes()
                       .text("DDS ")
                       .le32(124)
                       .le32(0x100F)
                       .le32(60000)
                       .le32(60000)
                       .le32(240000)
                       .le32(0)
                       .le32(1)
                       .zeros(44)
                       .le32(32)
                       .le32(0x41)
                       .le32(0)
                       .le32(32)
                       .le32(0x00ff0000)
                       .le32(0x0000ff00)
                       .le32(0x000000ff)
                       .le32(0xff000000)
                       .cutTo(111)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // The same with a pixel depth of 0, which FreeImage makes 8 bits
    // (3.6 GB; found by the fuzzer).
    out.push_back({"dds_60000_square_depth_0", "dds", 24,
                   Bytes()
                       .text("DDS ")
                       .le32(124)
                       .le32(0x100F)
                       .le32(60000)
                       .le32(60000)
                       .le32(240000)
                       .le32(0)
                       .le32(1)
                       .zeros(44)
                       .le32(32)
                       .le32(0x41)
                       .le32(0)
                       .le32(0)
                       .le32(0x00ff0000)
                       .le32(0x0000ff00)
                       .le32(0x000000ff)
                       .le32(0xff000000)
                       .cutTo(111)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // DDS of one 8-bit row of 4 million pixels and no pixel bytes: within
    // every limit, so the decoder runs and reads past the end of the data,
    // where FreeImage would hand back a row of zeros (found by the fuzzer).
    out.push_back({"dds_row_without_pixels", "dds", 24,
                   Bytes()
                       .text("DDS ")
                       .le32(124)
                       .le32(0x100F)
                       .le32(1)
                       .le32(4000000)
                       .le32(4000000)
                       .le32(0)
                       .le32(1)
                       .zeros(44)
                       .le32(32)
                       .le32(0x40)
                       .le32(0)
                       .le32(8)
                       .le32(0xff)
                       .le32(0)
                       .le32(0)
                       .le32(0)
                       .le32(0x1000)
                       .zeros(16)
                       .done(),
                   QX_ERR_LOAD_FAILED, false});
    // DDS of 3 rows of width -256, followed by data: FreeImage would make
    // a bitmap 256 wide and the reader copy rows of 4 GB into it, as far
    // as the data goes (found by the fuzzer).
    out.push_back({"dds_negative_width", "dds", 24,
                   Bytes()
                       .text("DDS ")
                       .le32(124)
                       .le32(0x100F)
                       .le32(3)
                       .le32(0xffffff00u)
                       .le32(0)
                       .le32(0)
                       .le32(1)
                       .zeros(44)
                       .le32(32)
                       .le32(0x40)
                       .le32(0)
                       .le32(8)
                       .le32(0xff)
                       .le32(0)
                       .le32(0)
                       .le32(0)
                       .le32(0x1000)
                       .zeros(16)
                       .zeros(4000)
                       .done(),
                   QX_ERR_LOAD_FAILED, false});
    // TARGA of 25 bytes: an uncompressed 32-bit picture of 55512 x 2976
    // (165 million pixels, 660 MB), within the default limits but not the
    // reduced ones; under the defaults its missing rows fail the load.
    out.push_back({"tga_55512x2976", "tga", 17,
                   Bytes()
                       .u8(0)
                       .u8(0)
                       .u8(2)
                       .zeros(5)
                       .le16(0)
                       .le16(0)
                       .le16(55512)
                       .le16(2976)
                       .u8(32)
                       .u8(8)
                       .zeros(7)
                       .done(),
                   QX_ERR_BAD_SIZE, true});
    // TARGA of 18 bytes: run-length 32-bit 82 x 42, stored right to left,
    // whose 71-byte image ID runs past the end (FreeImage's reader crashed
    // on it; found by the fuzzer).
    out.push_back({"tga_id_past_end", "tga", 17,
                   Bytes()
                       .u8(0x47)
                       .u8(0)
                       .u8(10)
                       .zeros(5)
                       .le16(0)
                       .le16(0)
                       .le16(82)
                       .le16(42)
                       .u8(32)
                       .u8(0x10)
                       .done(),
                   QX_ERR_LOAD_FAILED, false});
    // BMP: an 8-bit picture of 100000 x 100000 (10^10 pixels) with a gray
    // palette and no pixels.
    {
        Bytes bmp;
        bmp.text("BM").le32(54 + 1024).le32(0).le32(54 + 1024);
        bmp.le32(40).le32(100000).le32(100000).le16(1).le16(8).le32(0).le32(0);
        bmp.le32(2835).le32(2835).le32(256).le32(0);
        for (unsigned i = 0; i < 256; ++i)
            bmp.u8(i).u8(i).u8(i).u8(0);
        out.push_back({"bmp8_100000_square", "bmp", 0, bmp.done(), QX_ERR_BAD_SIZE, false});
    }
    // Binary PGM header of 100000 x 100000 and no pixels.
    out.push_back({"pgm_100000_square", "pgm", 12, Bytes().text("P5\n100000 100000\n255\n").done(),
                   QX_ERR_BAD_SIZE, false});
    // GIF: a screen and one frame of 65535 x 65535 with one byte of data.
    // The GIF reader cannot be asked for its header alone.
    out.push_back({"gif_65535_square", "gif", 25,
                   Bytes()
                       .text("GIF89a")
                       .le16(65535)
                       .le16(65535)
                       .u8(0)
                       .u8(0)
                       .u8(0)
                       .u8(0x2c)
                       .le16(0)
                       .le16(0)
                       .le16(65535)
                       .le16(65535)
                       .u8(0)
                       .u8(8)
                       .u8(1)
                       .u8(0)
                       .u8(0)
                       .u8(0x3b)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // SGI: 65535 x 65535 with 4 channels, verbatim, no pixels.
    out.push_back({"sgi_65535_square", "sgi", 28,
                   Bytes()
                       .be16(474)
                       .u8(0)
                       .u8(1)
                       .be16(3)
                       .be16(65535)
                       .be16(65535)
                       .be16(4)
                       .be32(0)
                       .be32(255)
                       .zeros(4)
                       .zeros(80)
                       .be32(0)
                       .zeros(404)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // PNG: an 8-bit gray IHDR of 100000 x 100000, an empty IDAT, the end.
    out.push_back({"png_100000_square", "png", 13,
                   Bytes()
                       .u8(0x89)
                       .text("PNG\r\n")
                       .u8(0x1a)
                       .u8('\n')
                       .be32(13)
                       .text("IHDR")
                       .be32(100000)
                       .be32(100000)
                       .u8(8)
                       .u8(0)
                       .u8(0)
                       .u8(0)
                       .u8(0)
                       .crc32From(12)
                       .be32(0)
                       .text("IDAT")
                       .crc32From(37)
                       .be32(0)
                       .text("IEND")
                       .crc32From(49)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // ICO of 139 bytes: one 4 x 4 icon of 64 bits a pixel.  FreeImage's
    // reader makes an 8-bit bitmap for a depth a bitmap cannot have, then
    // reads rows of 64-bit width into it: the read overran the bitmap by
    // what was left of the data (heap corruption in the release build).
    {
        Bytes ico;
        ico.le16(0).le16(1).le16(1);
        ico.u8(4).u8(4).u8(0).u8(0).le16(1).le16(64).le32(117).le32(22);
        ico.le32(40).le32(4).le32(8).le16(1).le16(64).zeros(24);
        for (unsigned i = 0; ico.done().size() < 139; ++i)
            ico.u8(i * 37);
        out.push_back({"ico_64_bit_rows", "ico", 1, ico.done(), QX_ERR_LOAD_FAILED, false});
    }
    // PSD of 40 bytes: an 8-bit RGB document of 30000 x 30000 and no data
    // (FreeImage's reader took 4.1 GB before failing).
    out.push_back({"psd_30000_square", "psd", 20,
                   Bytes()
                       .text("8BPS")
                       .be16(1)
                       .zeros(6)
                       .be16(3)
                       .be32(30000)
                       .be32(30000)
                       .be16(8)
                       .be16(3)
                       .zeros(14)
                       .done(),
                   QX_ERR_BAD_SIZE, false});
    // Radiance HDR of 55 bytes: 8000 x 8000 float pixels (768 MB, within
    // the limits) and no scanlines at all (3.1 GB for the larger one the
    // reader was given before).
    out.push_back({"hdr_without_scanlines", "hdr", 26,
                   Bytes().text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8000 +X 8000\n").done(),
                   QX_ERR_LOAD_FAILED, false});
    // XPM whose first colour is an empty string: FreeImage's reader takes
    // the colour's keys from past the string's end and leaked the strings
    // it had read (found by the file fuzzer).
    out.push_back({"xpm_empty_colour", "xpm", 23,
                   Bytes()
                       .text("/* XPM */\nstatic char *s[] = {\n\"7 5 2 1\",a\"\"\nc #102030\",\n")
                       .text("\"b c #F0E0D0\",\n\"baabaab\",\n\"aabaaba\",\n\"abaabaa\",\n")
                       .text("\"babaaab\",\n\"aabaaba\"\n};\n")
                       .done(),
                   QX_ERR_LOAD_FAILED, false});
    // GIF of 28 bytes: a frame of 13568 x 256 with no image data, which
    // FreeImage's reader hands back as a blank picture (found by the
    // fuzzer, as a time-out converting it).
    out.push_back({"gif_frame_without_data", "gif", 25,
                   Bytes()
                       .text("GIF89a")
                       .le16(65535)
                       .le16(65535)
                       .zeros(3)
                       .u8(0x2c)
                       .le16(0)
                       .le16(0)
                       .le16(13568)
                       .le16(256)
                       .u8(0)
                       .u8(1)
                       .u8(0)
                       .u8(0)
                       .u8(0x3b)
                       .done(),
                   QX_ERR_LOAD_FAILED, false});
    // BMP of 64 bytes: 8-bit, 100000 x 100000, its palette cut short.  The
    // header-only read ran short and was taken as unreadable, so the whole
    // decode went on to allocate 10 GB (found by the fuzzer).
    {
        static const uint8_t bytes[] = {
            0x42, 0x4d, 0x36, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x36, 0x04, 0x00,
            0x00, 0x28, 0x00, 0x00, 0x00, 0xa0, 0x86, 0x01, 0x00, 0xa0, 0x86, 0x01, 0x00,
            0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x00, 0xf8, 0xf8, 0x00,
            0x00, 0x00, 0xf7, 0x00, 0xf9, 0xf9, 0xf9, 0x00, 0xfa, 0xfa, 0xfa, 0x00, 0xfb,
            0xfd, 0xfd, 0xfd, 0x00, 0xfe, 0xfe, 0xfe, 0x00, 0xff, 0xff, 0xff, 0x00};
        Bytes bmp;
        for (uint8_t b : bytes)
            bmp.u8(b);
        out.push_back(
            {"bmp8_100000_square_palette_cut", "bmp", 0, bmp.done(), QX_ERR_BAD_SIZE, false});
    }
    // TIFF of 960 bytes whose directories the page walk followed for seconds (found by the fuzzer
    // as a time-out); loads fail.
    {
        static const uint8_t bytes[] = {
            0x49, 0x49, 0x2a, 0x00, 0x34, 0x00, 0x00, 0x00, 0x80, 0x07, 0xc2, 0x40, 0x51, 0x3c,
            0x16, 0x0d, 0x07, 0x84, 0x42, 0x61, 0x50, 0xb1, 0x38, 0x68, 0x1b, 0x0c, 0x88, 0x44,
            0x61, 0x22, 0x10, 0x56, 0x17, 0x25, 0xf1, 0x88, 0x8d, 0xc5, 0x41, 0xd8, 0xc4, 0x76,
            0x27, 0x3f, 0x19, 0x49, 0x49, 0x49, 0xbe, 0x12, 0x34, 0x04, 0x49, 0x00, 0xfe, 0x00,
            0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x01, 0x01,
            0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00,
            0x03, 0x00, 0x00, 0x00, 0x22, 0x01, 0x00, 0x00, 0x03, 0x01, 0x03, 0x00, 0x01, 0x00,
            0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
            0x02, 0x00, 0x00, 0x00, 0x0a, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
            0x00, 0x00, 0x11, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0xd2, 0x00, 0x00,
            0x00, 0x17, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0xa1, 0x00,
            0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x05,
            0x00, 0x20, 0x08, 0xf5, 0x02, 0x0f, 0x1c, 0x29, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x50, 0x5d, 0x6a,
            0x77, 0x84, 0x91, 0x9e, 0xab, 0xb8, 0xc5, 0xd2, 0xdf, 0xec, 0xf9, 0x06, 0x13, 0x20,
            0x2d, 0x3a, 0x47, 0x54, 0x61, 0x6e, 0x7b, 0x88, 0x95, 0xa2, 0xaf, 0xbc, 0xc9, 0xd6,
            0xe3, 0xf0, 0xfd, 0x0a, 0x17, 0x24, 0xb9, 0xc6, 0xd3, 0xe0, 0xed, 0x00, 0x20, 0x08,
            0xf5, 0x02, 0x0f, 0x1c, 0x29, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x50, 0x5d, 0x6a, 0x77, 0x84, 0x91,
            0x9e, 0xab, 0xb8, 0xc5, 0xd2, 0xdf, 0xec, 0xf9, 0x06, 0x13, 0x20, 0x2d, 0x3a, 0x47,
            0x54, 0x61, 0x6a, 0x7b, 0x88, 0x95, 0xa2, 0xaf, 0xbc, 0xc9, 0xd6, 0xe3, 0xf0, 0xfd,
            0x0a, 0x17, 0x24, 0xb9, 0xc6, 0xd3, 0xe0, 0xed, 0xfa, 0x07, 0x14, 0x21, 0x2e, 0xc7,
            0xb7, 0x55, 0x62, 0x6f, 0x7c, 0x89, 0x96, 0xa3, 0xb0, 0xea, 0xf7, 0x04, 0x11, 0x1e,
            0x2b, 0x87, 0x94, 0xa1, 0xae, 0xbb, 0xc8, 0xd5, 0xe2, 0xef, 0xfc, 0x09, 0x16, 0x23,
            0x30, 0x3d, 0x4a, 0x57, 0x64, 0x71, 0x7e, 0x8b, 0x98, 0xa5, 0xb2, 0xb6, 0xbf, 0xcc,
            0xd9, 0xe6, 0xf3, 0x00, 0x0d, 0x1a, 0x27, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x54, 0x52, 0x55, 0x45, 0x56, 0x49, 0x53, 0x49, 0x4f, 0x4e, 0x2d, 0x58,
            0xd4, 0xe1, 0xee, 0xfb, 0x08, 0x15, 0x22, 0x49, 0x49, 0x49, 0x49, 0x2f, 0x3c, 0x49,
            0x56, 0x63, 0x70, 0x05, 0x12, 0x1f, 0x2c, 0x30, 0x46, 0x53, 0x60, 0x6d, 0x7a, 0x87,
            0x94, 0xa1, 0xae, 0xbb, 0xc8, 0xd5, 0xe2, 0xef, 0xfc, 0x09, 0x16, 0x23, 0x30, 0x3d,
            0x4a, 0x57, 0x64, 0x00, 0x1a, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x01,
            0x00, 0x00, 0x1b, 0x01, 0x05, 0x00, 0x01, 0x00, 0x29, 0x01, 0x00, 0x00, 0x00, 0x2b,
            0x00, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0x00, 0x01, 0x01, 0x03, 0x00, 0x01, 0x00,
            0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x03, 0x00, 0xff, 0xff,
            0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0xd2, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00,
            0x01, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0xd2, 0x00, 0x00, 0x00, 0x17,
            0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0xa1, 0x00, 0x00, 0x02,
            0x00, 0x00, 0x00, 0x00, 0xaf, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff,
            0xff, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0x1d, 0x00, 0x00, 0x1a, 0x01, 0x05,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x01, 0x00, 0x00, 0x1b, 0x01, 0x05, 0x00, 0x01,
            0x00, 0x29, 0x00, 0x00, 0x1a, 0x01, 0x00, 0x00, 0x1c, 0x01, 0x03, 0x00, 0x01, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x28, 0x01, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x71, 0x7e, 0x8b, 0x98, 0xa5,
            0xb2, 0xb6, 0xbf, 0xcc, 0xd9, 0xe6, 0xf3, 0x01, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x00, 0x0d, 0x1a, 0x27,
            0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54, 0x52, 0x00, 0x01, 0x00,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xff, 0xff, 0xff, 0xff,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff,
            0xff, 0x01, 0x10, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0x42, 0xf7,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xfb, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7,
            0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7, 0xf7,
            0xf7, 0x00, 0x00, 0x1a, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x01, 0x00,
            0x00, 0x1b, 0x01, 0x05, 0x00, 0x01, 0x00, 0x29, 0x00, 0x00, 0x1a, 0x01, 0x00, 0x00,
            0x1c, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x28, 0x01,
            0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00,
            0x00, 0x71, 0x7e, 0x8b, 0x98, 0xa5, 0xb2, 0xb6, 0xbf, 0xcc, 0xd9, 0xe6, 0xf3, 0x01,
            0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08,
            0x00, 0x08, 0x00, 0x0d, 0x1a, 0x27, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x54, 0x52, 0x00, 0x01, 0x00, 0x01, 0x00, 0x55, 0x45, 0x56, 0x49, 0x53, 0x49,
            0x46, 0x01, 0x49, 0x4c, 0x00, 0x45, 0x2e, 0x00};
        out.push_back({"tiff_directory_loop", "tiff", 18,
                       std::vector<uint8_t>(bytes, bytes + sizeof bytes), QX_ERR_LOAD_FAILED,
                       false});
    }
    // Sun raster of 71 bytes: a 24-bit run-length picture with a colour map of 4 bytes, which
    // FreeImage's reader wrote through the null palette of a 24-bit bitmap (a crash; found by the
    // fuzzer).
    {
        static const uint8_t bytes[] = {
            0x59, 0xa6, 0x6a, 0x95, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x05,
            0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x6e, 0x00, 0x00, 0x00, 0x02,
            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x1f, 0x44,
            0x5f, 0x04, 0x29, 0x4e, 0x7e, 0x54, 0x49, 0x46, 0x46, 0x52, 0x65, 0x61,
            0x64, 0x44, 0x69, 0x72, 0x65, 0x63, 0x74, 0x6f, 0x72, 0x23, 0x48, 0x2f,
            0x54, 0x79, 0x1e, 0x43, 0x4f, 0x19, 0x74, 0x2a, 0x3e, 0x25, 0x4a};
        out.push_back({"ras24_with_colour_map", "ras", 16,
                       std::vector<uint8_t>(bytes, bytes + sizeof bytes), QX_ERR_LOAD_FAILED,
                       false});
    }
    return out;
}

} // namespace hostile

#endif // QX_TESTS_PORTA_HOSTILE_FILES_H

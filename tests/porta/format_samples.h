// format_samples.h - small sound files, built byte by byte, in the formats
// FreeImage's own readers decode behind the library's checks.  The porta
// tests load them and every prefix of them; fuzz/make_seeds writes them
// into the fuzzers' seed corpus.  Every picture is 7 x 5 (or the format's
// fixed size), so a swapped width and height shows.
#ifndef QX_TESTS_PORTA_FORMAT_SAMPLES_H
#define QX_TESTS_PORTA_FORMAT_SAMPLES_H

#include "hostile_files.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace samples {

struct Sample {
    std::string name;
    const char *formatName;
    int32_t format; // FreeImage's code
    std::vector<uint8_t> bytes;
    int32_t width, height;
    int32_t tail = 0; // bytes after the last pixel (a text format's closing lines)
};

constexpr int32_t kW = 7, kH = 5;

inline std::vector<Sample> all()
{
    using hostile::Bytes;
    std::vector<Sample> out;
    auto px = [](int i) { return static_cast<unsigned>((i * 37 + 11) % 190 + 20); };

    // Photoshop: 8-bit RGB with a resolution resource, raw and PackBits.
    for (unsigned compression : {0u, 1u}) {
        Bytes psd;
        psd.text("8BPS").be16(1).zeros(6).be16(3).be32(kH).be32(kW).be16(8).be16(3);
        psd.be32(0); // colour mode data
        psd.be32(28)
            .text("8BIM")
            .be16(1005)
            .u8(0)
            .u8(0) // resources: resolution
            .be32(16)
            .be32(72 << 16)
            .be16(1)
            .be16(1)
            .be32(72 << 16)
            .be16(1)
            .be16(1);
        psd.be32(0); // layers and masks
        psd.be16(compression);
        if (compression == 0) {
            for (int i = 0; i < 3 * kH * kW; ++i)
                psd.u8(px(i));
        } else {
            // Even rows one literal packet of 7 bytes, odd rows a run.
            for (int r = 0; r < 3 * kH; ++r)
                psd.be16(r % 2 ? 2 : 8);
            for (int r = 0; r < 3 * kH; ++r) {
                if (r % 2) {
                    psd.u8(257 - kW).u8(px(r));
                } else {
                    psd.u8(kW - 1);
                    for (int x = 0; x < kW; ++x)
                        psd.u8(px(r * kW + x));
                }
            }
        }
        out.push_back({compression ? "psd_packbits" : "psd_raw", "psd", 20, psd.done(), kW, kH});
    }

    // Icon: an 8-bit and a 32-bit image of 7 x 5 (rows padded to 4 bytes,
    // each followed by its AND mask).
    {
        const int rows8 = 8 * kH, rows32 = 28 * kH, mask = 4 * kH;
        const int size8 = 40 + 1024 + rows8 + mask, size32 = 40 + rows32 + mask;
        Bytes ico;
        ico.le16(0).le16(1).le16(2);
        ico.u8(kW).u8(kH).u8(0).u8(0).le16(1).le16(8).le32(size8).le32(6 + 32);
        ico.u8(kW).u8(kH).u8(0).u8(0).le16(1).le16(32).le32(size32).le32(6 + 32 + size8);
        ico.le32(40).le32(kW).le32(2 * kH).le16(1).le16(8).zeros(24);
        for (int i = 0; i < 256; ++i)
            ico.u8(i).u8(255 - i).u8(i / 2).u8(0);
        for (int i = 0; i < rows8; ++i)
            ico.u8(px(i));
        ico.zeros(mask);
        ico.le32(40).le32(kW).le32(2 * kH).le16(1).le16(32).zeros(24);
        for (int i = 0; i < rows32; ++i)
            ico.u8(i % 4 == 3 ? 255 : px(i));
        ico.zeros(mask);
        out.push_back({"ico", "ico", 1, ico.done(), kW, kH});
    }

    // Radiance: flat pixels (a width below 8), and run-length scanlines.
    {
        Bytes hdr;
        hdr.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 5 +X 7\n");
        for (int i = 0; i < kW * kH; ++i)
            hdr.u8(px(i)).u8(px(i + 1)).u8(px(i + 2)).u8(128);
        out.push_back({"hdr_flat", "hdr", 26, hdr.done(), kW, kH});
        Bytes rle;
        rle.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 5 +X 9\n");
        for (int y = 0; y < kH; ++y) {
            rle.u8(2).u8(2).u8(0).u8(9);
            for (int c = 0; c < 4; ++c)
                rle.u8(128 + 9).u8(c == 3 ? 128 : px(y * 4 + c));
        }
        out.push_back({"hdr_rle", "hdr", 26, rle.done(), 9, kH});
    }

    // Portable float map, colour.
    {
        Bytes pfm;
        pfm.text("PF\n7 5\n-1.0\n");
        for (int i = 0; i < 3 * kW * kH; ++i) {
            float v = static_cast<float>(px(i)) / 255.0f;
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            pfm.le32(bits);
        }
        out.push_back({"pfm", "pfm", 32, pfm.done(), kW, kH});
    }

    // DirectDraw: uncompressed 32-bit, and DXT1 of 8 x 4.
    for (bool dxt : {false, true}) {
        Bytes dds;
        int w = dxt ? 8 : kW, h = dxt ? 4 : kH;
        dds.text("DDS ").le32(124).le32(0x100F).le32(h).le32(w).le32(dxt ? 16 : w * 4);
        dds.le32(0).le32(1).zeros(44);
        dds.le32(32).le32(dxt ? 0x4 : 0x41).le32(dxt ? 0x31545844u : 0u).le32(dxt ? 0 : 32);
        if (dxt)
            dds.zeros(16);
        else
            dds.le32(0x00ff0000).le32(0x0000ff00).le32(0x000000ff).le32(0xff000000);
        dds.le32(0x1000).zeros(16);
        int bytes = dxt ? 2 * 8 : w * h * 4;
        for (int i = 0; i < bytes; ++i)
            dds.u8(px(i));
        out.push_back({dxt ? "dds_dxt1" : "dds_rgba", "dds", 24, dds.done(), w, h});
    }

    // PCX: 24-bit in three planes, run-length (rows of 8 bytes), and 8-bit
    // with its 256-colour palette at the end.
    for (bool palette : {false, true}) {
        Bytes pcx;
        int planes = palette ? 1 : 3;
        pcx.u8(10).u8(5).u8(1).u8(8).le16(0).le16(0).le16(kW - 1).le16(kH - 1);
        pcx.le16(72).le16(72).zeros(48).u8(0).u8(planes).le16(8).le16(1).zeros(58);
        for (int r = 0; r < kH * planes; ++r) {
            pcx.u8(0xC0 | 3).u8(px(r));
            for (int x = 3; x < 8; ++x)
                pcx.u8(px(r * 8 + x) % 0xC0);
        }
        if (palette) {
            pcx.u8(0x0C);
            for (int i = 0; i < 256; ++i)
                pcx.u8(i).u8(255 - i).u8(i / 3);
        }
        out.push_back({palette ? "pcx_8" : "pcx_24", "pcx", 10, pcx.done(), kW, kH});
    }

    // Sun raster: 8-bit with a colour map of 16 entries, and 24-bit run-length.
    for (bool rle : {false, true}) {
        Bytes ras;
        int depth = rle ? 24 : 8, line = (kW * depth + 15) / 16 * 2;
        ras.be32(0x59a66a95).be32(kW).be32(kH).be32(depth).be32(line * kH);
        ras.be32(rle ? 2 : 1).be32(rle ? 0 : 1).be32(rle ? 0 : 48);
        if (!rle) // 16 colours: red, then green, then blue
            for (int i = 0; i < 48; ++i)
                ras.u8(i * 5);
        for (int i = 0; i < line * kH; ++i)
            ras.u8(px(i) % 0x80); // no run-length escapes
        out.push_back({rle ? "ras_rle" : "ras_8", "ras", 16, ras.done(), kW, kH});
    }

    // SGI: verbatim RGB, and a run-length gray picture.
    for (bool rle : {false, true}) {
        Bytes sgi;
        int planes = rle ? 1 : 3;
        sgi.be16(474).u8(rle ? 1 : 0).u8(1).be16(rle ? 2 : 3).be16(kW).be16(kH).be16(planes);
        sgi.be32(0).be32(255).zeros(4).zeros(80).be32(0).zeros(404);
        if (rle) {
            const int rowBytes = 1 + kW + 1; // a literal packet and the end
            for (int r = 0; r < kH; ++r)
                sgi.be32(512 + 8 * kH + r * rowBytes);
            for (int r = 0; r < kH; ++r)
                sgi.be32(rowBytes);
            for (int r = 0; r < kH; ++r) {
                sgi.u8(0x80 | kW);
                for (int x = 0; x < kW; ++x)
                    sgi.u8(px(r * kW + x));
                sgi.u8(0);
            }
        } else {
            for (int i = 0; i < kW * kH * planes; ++i)
                sgi.u8(px(i));
        }
        out.push_back({rle ? "sgi_rle" : "sgi_rgb", "sgi", 28, sgi.done(), kW, kH});
    }

    // Targa: 24-bit run-length, a run and a literal packet on each row.
    {
        Bytes tga;
        tga.u8(0).u8(0).u8(10).zeros(5).le16(0).le16(0).le16(kW).le16(kH).u8(24).u8(0x20);
        for (int y = 0; y < kH; ++y) {
            tga.u8(0x80 | 2).u8(px(y)).u8(px(y + 1)).u8(px(y + 2));
            tga.u8(kW - 3 - 1);
            for (int i = 0; i < 3 * (kW - 3); ++i)
                tga.u8(px(y * 21 + i));
        }
        out.push_back({"tga_rle", "tga", 17, tga.done(), kW, kH});
    }

    // WBMP: type 0, one byte a row.
    {
        Bytes wbmp;
        wbmp.u8(0).u8(0).u8(kW).u8(kH);
        for (int y = 0; y < kH; ++y)
            wbmp.u8(0xA4 >> y);
        out.push_back({"wbmp", "wbmp", 19, wbmp.done(), kW, kH});
    }

    // XPM of two colours, XBM.
    {
        Bytes xpm;
        xpm.text("/* XPM */\nstatic char *s[] = {\n\"7 5 2 1\",\n\"a c #102030\",\n");
        xpm.text("\"b c #F0E0D0\",\n");
        for (int y = 0; y < kH; ++y) {
            std::string row = "\"";
            for (int x = 0; x < kW; ++x)
                row += (x + y) % 3 ? 'a' : 'b';
            xpm.text((row + (y + 1 < kH ? "\",\n" : "\"\n")).c_str());
        }
        xpm.text("};\n");
        out.push_back({"xpm", "xpm", 23, xpm.done(), kW, kH, 4});
        Bytes xbm;
        xbm.text("#define s_width 7\n#define s_height 5\nstatic unsigned char s_bits[] = {\n");
        xbm.text("0x01, 0x12, 0x24, 0x48, 0x7f };\n");
        out.push_back({"xbm", "xbm", 22, xbm.done(), kW, kH, 3});
    }

    // Koala: load address, bitmap, screen and colour memory, background.
    {
        Bytes koala;
        koala.u8(0x00).u8(0x60);
        for (int i = 0; i < 10001; ++i)
            koala.u8(px(i));
        out.push_back({"koala", "koa", 4, koala.done(), 320, 200});
    }
    return out;
}

} // namespace samples

#endif // QX_TESTS_PORTA_FORMAT_SAMPLES_H

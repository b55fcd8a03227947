// Writes small valid encoded images and raw bitmaps into a folder, as the
// fuzzers' starting corpus: one file per format and image type, and into
// <folder>-file the same files for the target that loads from a file.
#include <qx/pixo.h>
#include <qx/porta.h>

#include <FreeImage.h>

#include "../tests/porta/format_samples.h"
#include "../tests/porta/hostile_files.h"
#include "load_formats.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

QxImage *picture(int32_t type, int w, int h)
{
    QxImage *img = qxCreateImage(type, w, h);
    for (int64_t i = 0; i < img->size; ++i)
        img->data.ptr[i] = type == QIT_BIN ? (i / 3) % 2 : static_cast<uint8_t>(i * 13 + 5);
    return img;
}

void writeFile(const std::string &path, const void *bytes, size_t n)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes, 1, n, f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 1;
    }
    std::string dir = argv[1];
    // The file target's seeds: the files themselves (its first byte picks
    // the format name; 0x00 detects).
    std::string fileDir = dir + "-file";
    std::string mk = "mkdir -p '" + dir + "' '" + fileDir + "'";
    if (std::system(mk.c_str()) != 0)
        return 1;
    // Files FreeImage's writers make, behind the byte that picks their
    // format (the first two through detection).
    const int32_t written[] = {FIF_PNG,   FIF_TIFF, FIF_BMP,    FIF_JPEG,  FIF_PPM, FIF_PGM,
                               FIF_TARGA, FIF_GIF,  FIF_J2K,    FIF_JP2,   FIF_ICO, FIF_XPM,
                               FIF_WBMP,  FIF_PBM,  FIF_PPMRAW, FIF_PGMRAW};
    const int32_t types[] = {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA};
    std::vector<uint8_t> buf(1 << 20);
    int detected = 0;
    for (int32_t format : written)
        for (int32_t type : types) {
            QxImage *img = picture(type, 9 + type % 5, 5);
            int32_t n = qxExportImageToMemory(img, format, buf.data() + 1,
                                              static_cast<uint32_t>(buf.size() - 1), 0);
            qxDestroyImage(img);
            int selector = qxfuzz::selectorOf(format);
            if (n <= 0 || selector < 0)
                continue;
            // Detection: a selector of an entry -1 (the first four), with
            // the Ex and page loads.
            if (detected < 2 && type == QIT_RGB)
                selector = qxfuzz::selectorOf(-1) + detected++;
            buf[0] = static_cast<uint8_t>(selector);
            std::string name = "written_" + std::to_string(format) + "_" + std::to_string(type);
            writeFile(dir + "/" + name, buf.data(), static_cast<size_t>(n) + 1);
            buf[0] = 0x80; // detection, with the Ex and page loads
            writeFile(fileDir + "/" + name, buf.data(), static_cast<size_t>(n) + 1);
        }
    // Hand-made sound files of the formats read behind the library's
    // checks, and the hostile files of the porta tests.
    auto add = [&](const std::string &name, int32_t format, const std::vector<uint8_t> &bytes) {
        int selector = qxfuzz::selectorOf(format);
        if (selector < 0)
            return;
        std::vector<uint8_t> seed(1, static_cast<uint8_t>(selector));
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        writeFile(dir + "/" + name, seed.data(), seed.size());
    };
    for (const samples::Sample &f : samples::all()) {
        add("sample_" + f.name, f.format, f.bytes);
        std::vector<uint8_t> file(1, qxfuzz::fileSelectorOf(f.formatName));
        file.insert(file.end(), f.bytes.begin(), f.bytes.end());
        writeFile(fileDir + "/sample_" + f.name, file.data(), file.size());
    }
    for (const hostile::File &f : hostile::files())
        add("hostile_" + f.name, f.format, f.bytes);
    // Raw bitmaps: header, a 16-entry gray palette (64 bytes), pixels.
    struct Raw {
        int32_t w, h;
        uint16_t bits;
        uint32_t compression, clrUsed;
    } raws[] = {{5, 3, 8, 0, 16}, {5, 3, 24, 0, 0}, {5, 3, 32, 0, 0}, {6, 2, 16, 0x32595559, 0}};
    for (const Raw &r : raws) {
        std::vector<uint8_t> b(40 + 64, 0);
        uint32_t hs = 40;
        std::memcpy(&b[0], &hs, 4);
        std::memcpy(&b[4], &r.w, 4);
        std::memcpy(&b[8], &r.h, 4);
        std::memcpy(&b[14], &r.bits, 2);
        std::memcpy(&b[16], &r.compression, 4);
        std::memcpy(&b[32], &r.clrUsed, 4);
        for (int i = 0; i < 16; ++i)
            b[40 + 4 * i] = b[41 + 4 * i] = b[42 + 4 * i] = static_cast<uint8_t>(i * 17);
        size_t row = (static_cast<size_t>(r.bits) * r.w + 31) / 32 * 4;
        for (size_t i = 0; i < row * r.h; ++i)
            b.push_back(static_cast<uint8_t>(i * 7));
        writeFile(dir + "/raw_" + std::to_string(r.bits), b.data(), b.size());
    }
    return 0;
}

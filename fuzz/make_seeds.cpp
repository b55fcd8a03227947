// Writes small valid encoded images and raw bitmaps into a folder, as the
// fuzzers' starting corpus: one file per format and image type.
#include <qx/pixo.h>
#include <qx/porta.h>

#include "../tests/porta/hostile_files.h"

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

// The image target's first byte picks the format: index into its table.
struct Seed {
    const char *name;
    int32_t format;
    uint8_t selector;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 1;
    }
    std::string dir = argv[1];
    std::string mk = "mkdir -p '" + dir + "'";
    if (std::system(mk.c_str()) != 0)
        return 1;
    const Seed seeds[] = {{"bmp", 0, 4},           {"jpg", 2, 6},   {"png", 13, 7},
                          {"ppm", 14, 8},          {"tga", 17, 9},  {"tif", 18, 10},
                          {"gif", 25, 12},         {"j2k", 30, 20}, {"detect_png", 13, 0x80},
                          {"detect_tif", 18, 0x81}};
    const int32_t types[] = {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA};
    std::vector<uint8_t> buf(1 << 20);
    for (const Seed &s : seeds)
        for (int32_t type : types) {
            QxImage *img = picture(type, 9 + type % 5, 5);
            int32_t n = qxExportImageToMemory(img, s.format, buf.data() + 1,
                                              static_cast<uint32_t>(buf.size() - 1), 0);
            qxDestroyImage(img);
            if (n <= 0)
                continue;
            buf[0] = s.selector;
            writeFile(dir + "/" + s.name + "_" + std::to_string(type), buf.data(),
                      static_cast<size_t>(n) + 1);
        }
    // The hand-made hostile files of the porta tests, each behind the
    // selector byte that picks its format (and the Ex and page loads).
    const int32_t table[] = {-1, -1, -1, -1, 0,  1,  2,  13, 14, 17, 18, 20, 25,
                             10, 16, 23, 24, 26, 28, 15, 30, 31, 33, 19, 5,  12};
    constexpr int kTable = sizeof table / sizeof table[0];
    for (const hostile::File &f : hostile::files()) {
        int index = 0;
        while (index < kTable && table[index] != f.format)
            ++index;
        if (index == kTable)
            continue;
        std::vector<uint8_t> seed(1, static_cast<uint8_t>(kTable * 5 + index)); // >= 0x80
        seed.insert(seed.end(), f.bytes.begin(), f.bytes.end());
        writeFile(dir + "/hostile_" + f.name, seed.data(), seed.size());
    }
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

// load_formats.h - what the loader targets share: the format codes and
// names their first byte picks (make_seeds writes its seeds behind the same
// byte) and the check of a loaded image.
#ifndef QX_FUZZ_LOAD_FORMATS_H
#define QX_FUZZ_LOAD_FORMATS_H

#include <qx/pixo.h>

#include <cstdint>
#include <cstdlib>

namespace qxfuzz {

// Every row a loaded image claims must be there to read.
inline void checkImage(const QxImage *img)
{
    if (!img)
        return;
    volatile uint8_t sink = 0;
    for (int32_t y = 0; y < img->height; ++y)
        sink = sink ^ img->data.ptr[static_cast<int64_t>(y) * img->pitch + img->pitch - 1];
    if (img->width < 1 || img->height < 1 || img->imageType < 1)
        std::abort();
}

// -1 (detect) four times, then FreeImage's decoders: BMP ICO JPEG PNG PPM
// TARGA TIFF PSD GIF PCX RAS XPM DDS HDR SGI PPM-raw J2K JP2 PICT WBMP IFF
// PGM-raw EXR PFM XBM CUT KOALA RAW WEBP MNG JNG G3 PCD PBM.
constexpr int32_t kFormats[] = {-1, -1, -1, -1, 0,  1,  2,  13, 14, 17, 18, 20, 25,
                                10, 16, 23, 24, 26, 28, 15, 30, 31, 33, 19, 5,  12,
                                29, 32, 22, 21, 4,  34, 35, 6,  3,  27, 9,  7};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

// The first byte that picks format (the first entry that has it) with the
// Ex and page loads too (bit 7 set); -1 when the table does not have it.
inline int selectorOf(int32_t format)
{
    for (int i = 0; i < kFormatCount; ++i)
        if (kFormats[i] == format)
            return kFormatCount * (128 / kFormatCount + 1) + i < 256
                       ? kFormatCount * (128 / kFormatCount + 1) + i
                       : -1;
    return -1;
}

// The file target's first byte: a format name (or none: detection, then
// the extension) and the extension of the file it writes.
struct Choice {
    const char *name;
    const char *ext;
};
constexpr Choice kChoices[] = {
    {nullptr, "bin"}, {nullptr, "ico"}, {nullptr, "psd"}, {nullptr, "tga"}, {"ico", "x"},
    {"psd", "x"},     {"tga", "x"},     {"pcx", "x"},     {"ras", "x"},     {"sgi", "x"},
    {"dds", "x"},     {"hdr", "x"},     {"pfm", "x"},     {"xpm", "x"},     {"xbm", "x"},
    {"wbmp", "x"},    {"cut", "x"},     {"koa", "x"},     {"exr", "x"},     {"j2k", "x"},
    {"jp2", "x"},     {"raw", "x"},     {"pict", "x"},    {"iff", "x"},     {"mng", "x"},
    {"png", "x"},     {"jpg", "x"},     {"tif", "x"},     {"gif", "x"},     {"bmp", "x"},
    {"ppm", "x"},     {"pgm", "x"},     {"pbm", "x"},     {nullptr, "gif"}, {nullptr, "tif"},
};
constexpr int kChoiceCount = sizeof kChoices / sizeof kChoices[0];

// The file target's first byte for a format name, with the Ex and page
// loads (bit 7); 0 (detection) for a name it does not list.
inline uint8_t fileSelectorOf(const char *name)
{
    for (int i = 0; i < kChoiceCount; ++i)
        if (kChoices[i].name && name && __builtin_strcmp(kChoices[i].name, name) == 0)
            for (int k = i; k < 256; k += kChoiceCount)
                if (k >= 128)
                    return static_cast<uint8_t>(k);
    return 0;
}

} // namespace qxfuzz

#endif

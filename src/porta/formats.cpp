// formats.cpp - the format table and format detection for files.
#include "porta_internal.h"

#include <cstring>
#include <strings.h>

namespace qx {

namespace {

struct FormatName {
    const char *name;
    int32_t code;
};

// Looked up in this order; a name listed twice keeps its first code.
constexpr FormatName kFormats[] = {
    {"bmp", 0},   {"ico", 1},  {"jpg", 2},   {"jpeg", 2},   {"jng", 3},  {"koa", 4},    {"lbm", 5},
    {"iff", 5},   {"mng", 6},  {"pbm", 7},   {"pbm", 8},    {"pcd", 9},  {"pcx", 10},   {"pgm", 11},
    {"pgm", 12},  {"png", 13}, {"ppm", 14},  {"ppm", 15},   {"ras", 16}, {"targa", 17}, {"tga", 17},
    {"tiff", 18}, {"tif", 18}, {"wbmp", 19}, {"psd", 20},   {"cut", 21}, {"xbm", 22},   {"xpm", 23},
    {"dds", 24},  {"gif", 25}, {"hdr", 26},  {"faxg3", 27}, {"sgi", 28}, {"exr", 29},   {"j2k", 30},
    {"jp2", 31},  {"pfm", 32}, {"pict", 33}, {"raw", 34},
};

} // namespace

int32_t formatFromName(const char *name) noexcept
{
    if (!name)
        return -1;
    for (const FormatName &f : kFormats)
        if (strcasecmp(name, f.name) == 0)
            return f.code;
    return -1;
}

int32_t formatFromExtension(const char *fileName) noexcept
{
    const char *dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    return dot ? formatFromName(dot + 1) : -1;
}

} // namespace qx

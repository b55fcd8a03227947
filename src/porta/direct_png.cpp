// direct_png.cpp - 8-bit PNG decoded with libpng straight into an image.
//
// Covered: 8-bit gray without a transparent colour, gray with alpha, RGB
// (with or without a transparent colour) and RGBA, interlaced or not, with
// or without a gAMA chunk.  These are the files FreeImage's PNG reader turns
// into a standard 8-bit gray, 24-bit or 32-bit bitmap by libpng transforms
// alone; their image is that bitmap's rows top-down:
//  - RGB and RGBA are stored blue first (png_set_bgr);
//  - a transparent colour of an RGB file becomes an alpha channel;
//  - gray with alpha becomes gray, gray, gray, alpha;
//  - a file gamma is corrected for a 2.2 display unless PNG_IGNOREGAMMA.
// Palette files, gray of fewer bits or with a transparent value and 16-bit
// files are declined: FreeImage reads them through palettes and conversions
// of its own.
//
// Failures are FreeImage's: libpng's errors and any read past the end of the
// bytes (a cut file) fail the load; libpng's warnings (a damaged ancillary
// chunk, which libpng skips) do not.  Data is checked by the chunks' CRCs;
// zlib's Adler-32 sum of the inflated data is not computed (a stream whose
// CRCs were made to match wrong data is the one file read differently), and
// the CRCs are checked by libdeflate before libpng starts.
#include "porta_internal.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace qx {

namespace {

// Everything one decode keeps, in one place that survives libpng's longjmp.
struct PngJob {
    const uint8_t *bytes;
    size_t size;
    size_t pos;
    int32_t flags;
    QxImage *image;
    int32_t error;
    bool crcsChecked;
};

// True when every chunk up to IEND lies inside the data with a right CRC,
// checked here with libdeflate's CRC-32 (many times zlib's speed).  Any
// other file keeps libpng's own checks, and its answers.
bool allCrcsRight(const uint8_t *data, size_t size)
{
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length = be32(data + at);
        if (length > size - at - 12)
            return false;
        if (libdeflate_crc32(0, data + at + 4, length + 4) != be32(data + at + 8 + length))
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

void readBytes(png_structp png, png_bytep out, size_t count)
{
    auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
    if (count > job->size - job->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, job->bytes + job->pos, count);
    job->pos += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

bool covered(png_structp png, png_infop info)
{
    if (png_get_bit_depth(png, info) != 8)
        return false;
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY: return !transparent;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA: return true;
    default: return false;
    }
}

// The transforms that give FreeImage's bitmap layout; the number of passes.
int setTransforms(png_structp png, png_infop info, int32_t flags)
{
    const int colorType = png_get_color_type(png, info);
    if (colorType == PNG_COLOR_TYPE_RGB && png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_bgr(png);
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Only a file that states its gamma is corrected: nothing is known of
    // where another came from.
    double gamma = 0;
    if (!(flags & PNG_IGNOREGAMMA) && png_get_valid(png, info, PNG_INFO_gAMA) &&
        png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.2, gamma);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// The decode itself, free of objects with destructors: libpng leaves it by
// longjmp on any error.  Direct::Failed with job->error set on a failure.
Direct runPng(png_structp png, png_infop info, PngJob *job)
{
    if (setjmp(png_jmpbuf(png)))
        return Direct::Failed;
    png_set_read_fn(png, job, readBytes);
    // Every chunk's CRC is checked, the pixel data's included, so zlib's
    // second sum over the inflated bytes is left out: it finds nothing the
    // CRCs miss, and costs a tenth of the decode.  When the CRCs were all
    // found right beforehand, libpng need not work them out again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    if (job->crcsChecked)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    if (!covered(png, info))
        return Direct::Declined;
    const int passes = setTransforms(png, info, job->flags);
    const int channels = png_get_channels(png, info);
    const int32_t type = channels == 4 ? QIT_RGBA : channels == 3 ? QIT_RGB : QIT_GRAY;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    job->image = newDirectImage(type, width, height, channels * 8, &job->error);
    if (!job->image)
        return Direct::Failed;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * channels) {
        job->error = QX_ERR_LOAD_FAILED; // never for the files covered
        return Direct::Failed;
    }
    uint8_t *rows = job->image->data.ptr;
    const int64_t pitch = job->image->pitch;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, rows + y * pitch, nullptr);
    png_read_end(png, info);
    return Direct::Decoded;
}

} // namespace

Direct decodePngDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error)
{
    if (flags & ~PNG_IGNOREGAMMA)
        return Direct::Declined; // a header-only load, or flags not known here
    PngJob job{data, static_cast<size_t>(count), 0, flags, nullptr, QX_ERR_LOAD_FAILED, false};
    if (count < 8 || png_sig_cmp(data, 0, 8) != 0)
        return Direct::Declined; // FreeImage says why
    job.crcsChecked = allCrcsRight(data, static_cast<size_t>(count));
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = QX_ERR_NO_MEMORY;
        return Direct::Failed;
    }
    Direct how = runPng(png, info, &job);
    png_destroy_read_struct(&png, &info, nullptr);
    return settleDirect(how, job.image, job.error, image, error);
}

} // namespace qx

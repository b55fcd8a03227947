// save.cpp - images written to files and encoded into memory.
#include "porta_internal.h"

#include <cstring>
#include <limits>

using namespace qx;

namespace {

// GIF holds 8-bit palette images only: other bitmaps are quantized (Wu,
// fully transparent pixels keyed white).  false with QX_ERR_NO_MEMORY.
// WebP is written from 24- and 32-bit bitmaps only: FreeImage's writer
// frees a pointer it never allocated for an 8-bit one (the process
// aborts), so gray and binary images go as 24-bit.
bool fitForFormat(int32_t format, Bitmap *bitmap)
{
    if (format == FIF_WEBP && FreeImage_GetBPP(bitmap->get()) < 24) {
        Bitmap wide(FreeImage_ConvertTo24Bits(bitmap->get()));
        if (!wide)
            return fail(QX_ERR_NO_MEMORY, false);
        *bitmap = std::move(wide);
        return true;
    }
    if (format != FIF_GIF || FreeImage_GetBPP(bitmap->get()) == 8)
        return true;
    Bitmap reduced = reduceToPalette(bitmap->get(), FIQ_WUQUANT, kWhiteKey);
    if (!reduced)
        return fail(QX_ERR_NO_MEMORY, false);
    *bitmap = std::move(reduced);
    return true;
}

// Whether the format writes this bitmap as it is: its depth, and for 16-bit
// gray its type (PNG, TIFF and PGM/PNM keep the 16-bit values; the others
// have no such form).
bool exportable(int32_t format, FIBITMAP *bitmap)
{
    const FREE_IMAGE_FORMAT f = fif(format);
    if (!FreeImage_FIFSupportsWriting(f))
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type != FIT_BITMAP)
        return FreeImage_FIFSupportsExportType(f, type) != FALSE;
    return FreeImage_FIFSupportsExportBPP(f, static_cast<int>(FreeImage_GetBPP(bitmap))) != FALSE;
}

int32_t saveImage(const QxImage *image, const char *fileName, const char *formatName, int32_t flags)
{
    if (!image || !fileName)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    int32_t format = formatName ? formatFromName(formatName) : formatFromExtension(fileName);
    if (format < 0)
        return fail(QX_ERR_BAD_TYPE, 0);
    Bitmap bitmap = bitmapFromImage(image);
    if (bitmap && image->imageType == QIT_GRAY16 && !exportable(format, bitmap.get()))
        return fail(QX_ERR_BAD_TYPE, 0); // no 16-bit gray form in this format
    if (!bitmap || !fitForFormat(format, &bitmap))
        return 0;
    // A format that cannot take this depth would fail only after FreeImage
    // had opened (and emptied) the file: leave an existing file alone.
    if (!exportable(format, bitmap.get()))
        return fail(image->imageType == QIT_GRAY16 ? QX_ERR_BAD_TYPE : QX_ERR_FAILED, 0);
    if (!FreeImage_Save(fif(format), bitmap.get(), fileName, flags))
        return fail(QX_ERR_FAILED, 0);
    return 1;
}

int32_t exportImage(const QxImage *image, int32_t format, void *buffer, uint32_t bufferSize,
                    int32_t flags)
{
    if (format == -1)
        return 0;
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    Bitmap bitmap = bitmapFromImage(image);
    if (!bitmap)
        return 0;
    MemoryStream stream(FreeImage_OpenMemory(nullptr, 0));
    if (!stream)
        return fail(QX_ERR_NO_MEMORY, 0);
    if (knownFormat(format) && image->imageType == QIT_GRAY16 && !exportable(format, bitmap.get()))
        return fail(QX_ERR_BAD_TYPE, 0);
    if (!fitForFormat(format, &bitmap))
        return 0;
    if (!knownFormat(format) ||
        !FreeImage_SaveToMemory(fif(format), bitmap.get(), stream.get(), flags))
        return fail(QX_ERR_ENCODE_FAILED, 0);
    BYTE *bytes = nullptr;
    DWORD count = 0;
    if (!FreeImage_AcquireMemory(stream.get(), &bytes, &count) || bufferSize < count)
        return fail(QX_ERR_NO_MEMORY, 0);
    if (count == 0)
        return fail(QX_ERR_ENCODE_FAILED, 0);
    if (count > static_cast<DWORD>(std::numeric_limits<int32_t>::max()))
        return fail(QX_ERR_BAD_SIZE, 0); // the count would not fit the answer
    if (!buffer)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    std::memcpy(buffer, bytes, count);
    return static_cast<int32_t>(count);
}

} // namespace

extern "C" {

QX_API int32_t qxSaveImage(const QxImage *image, const char *fileName, const char *format,
                           int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] { return saveImage(image, fileName, format, flags); });
}

QX_API int32_t qxExportImageToMemory(const QxImage *image, int32_t format, void *buffer,
                                     uint32_t bufferSize, int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(0,
                           [&] { return exportImage(image, format, buffer, bufferSize, flags); });
}

} // extern "C"

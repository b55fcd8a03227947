// load.cpp - whole images from files and from encoded bytes in memory.
#include "porta_internal.h"

using namespace qx;

namespace qx {

// Resolves the format from the file name and the given name. A format that cannot be read fails
// with QX_ERR_BAD_TYPE. When the decoder yields nothing, the call fails with QX_ERR_LOAD_FAILED.
// Both failures answer an empty Bitmap.
Bitmap loadFile(const char *fileName, const char *formatName, int32_t flags)
{
    int32_t format = formatForReading(fileName, formatName);
    if (!readable(format))
        return fail(QX_ERR_BAD_TYPE, Bitmap());
    Bitmap bitmap(FreeImage_Load(fif(format), fileName, flags));
    if (!bitmap)
        return fail(QX_ERR_LOAD_FAILED, Bitmap());
    return bitmap;
}

// Each early return leaves out.bitmap empty with the last error set. The memory stream is returned
// alongside the bitmap, so it stays open while the caller holds the Decoded.
Decoded decodeBytes(const void *data, int32_t count, int32_t format, int32_t flags)
{
    Decoded out;
    if (!data || count < 1) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return out;
    }
    out.stream = openBytes(data, count);
    if (!out.stream) {
        qxeSetLastError(QX_ERR_NO_MEMORY);
        return out;
    }
    // A format of -1 asks the library to detect the type from the bytes themselves.
    if (format == -1)
        format = FreeImage_GetFileTypeFromMemory(out.stream.get(), 0);
    if (!readable(format)) {
        qxeSetLastError(QX_ERR_BAD_TYPE);
        return out;
    }
    out.bitmap.reset(FreeImage_LoadFromMemory(fif(format), out.stream.get(), flags));
    if (!out.bitmap)
        qxeSetLastError(QX_ERR_LOAD_FAILED);
    return out;
}

} // namespace qx

extern "C" {

QX_API QxImage *qxLoadImage(const char *fileName, const char *format, int32_t flags) noexcept
{
    // The last error is cleared before anything else, so a failure code read after a null result
    // comes from this call.
    clearError();
    return guarded(static_cast<QxImage *>(nullptr), [&]() -> QxImage * {
        if (!fileName)
            return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
        Bitmap bitmap = loadFile(fileName, format, flags);
        return bitmap ? imageFromBitmap(bitmap.get(), true) : nullptr;
    });
}

QX_API int32_t qxLoadImageEx(QxImage *image, const char *fileName, const char *format,
                             int32_t flags) noexcept
{
    clearError();
    return guarded(0, [&]() -> int32_t {
        if (!image || !fileName)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        Bitmap bitmap = loadFile(fileName, format, flags);
        // Answers 1 only when both the load and the copy into the caller's image succeed.
        return bitmap && loadBitmapInto(bitmap.get(), image) ? 1 : 0;
    });
}

QX_API QxImage *qxLoadImageInMemory(const void *data, int32_t count, int32_t format,
                                    int32_t flags) noexcept
{
    clearError();
    return guarded(static_cast<QxImage *>(nullptr), [&]() -> QxImage * {
        // decodeBytes checks data and count itself, so no check is needed here.
        Decoded decoded = decodeBytes(data, count, format, flags);
        return decoded.bitmap ? imageFromBitmap(decoded.bitmap.get(), true) : nullptr;
    });
}

QX_API int32_t qxLoadImageInMemoryEx(QxImage *image, const void *data, int32_t count,
                                     int32_t format, int32_t flags) noexcept
{
    clearError();
    return guarded(0, [&]() -> int32_t {
        // The image is checked before decoding, so a null image costs no decode.
        if (!image)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        Decoded decoded = decodeBytes(data, count, format, flags);
        return decoded.bitmap && loadBitmapInto(decoded.bitmap.get(), image) ? 1 : 0;
    });
}

} // extern "C"

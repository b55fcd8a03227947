// load.cpp - whole images from files and from encoded bytes in memory.
#include "porta_internal.h"

#include <utility>

using namespace qx;

namespace qx {

Bitmap loadFile(const char *fileName, const char *formatName, int32_t flags)
{
    int32_t format = formatForReading(fileName, formatName);
    if (!readable(format))
        return fail(QX_ERR_BAD_TYPE, Bitmap());
    Source source;
    if (!source.openFile(fileName))
        return fail(QX_ERR_LOAD_FAILED, Bitmap());
    int32_t error = QX_ERR_NONE;
    Bitmap bitmap = source.decode(format, flags, &error);
    return bitmap ? std::move(bitmap) : fail(error, Bitmap());
}

namespace {

// Opens the bytes and settles the format (-1: detect); false with the last
// error set.
bool openBytes(Source &source, const void *data, int32_t count, int32_t *format)
{
    // A null pointer or a count below 1 is no data at all (a negative count
    // must never become a huge length).
    if (!data || count < 1)
        return fail(QX_ERR_BAD_ARGUMENT, false);
    source.openBytes(data, count);
    if (*format == -1)
        *format = source.detect();
    if (!readable(*format))
        return fail(QX_ERR_BAD_TYPE, false);
    return true;
}

} // namespace

Bitmap decodeBytes(const void *data, int32_t count, int32_t format, int32_t flags)
{
    Source source;
    if (!openBytes(source, data, count, &format))
        return Bitmap();
    int32_t error = QX_ERR_NONE;
    Bitmap bitmap = source.decode(format, flags, &error);
    return bitmap ? std::move(bitmap) : fail(error, Bitmap());
}

QxImage *loadImageBytes(const void *data, int32_t count, int32_t format, int32_t flags)
{
    Source source;
    if (!openBytes(source, data, count, &format))
        return nullptr;
    int32_t error = QX_ERR_NONE;
    ImageHolder image;
    switch (decodeDirect(data, count, format, flags, &image, &error)) {
    case Direct::Decoded: return image.release();
    case Direct::Failed: return fail(error, static_cast<QxImage *>(nullptr));
    case Direct::Declined: break;
    }
    Bitmap bitmap = source.decode(format, flags, &error);
    return bitmap ? imageFromBitmap(bitmap.get(), true)
                  : fail(error, static_cast<QxImage *>(nullptr));
}

} // namespace qx

extern "C" {

QX_API QxImage *qxLoadImage(const char *fileName, const char *format, int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<QxImage *>(nullptr), [&]() -> QxImage * {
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
    return guardedNoMemory(0, [&]() -> int32_t {
        if (!image || !fileName)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        Bitmap bitmap = loadFile(fileName, format, flags);
        return bitmap && loadBitmapInto(bitmap.get(), image) ? 1 : 0;
    });
}

QX_API QxImage *qxLoadImageInMemory(const void *data, int32_t count, int32_t format,
                                    int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<QxImage *>(nullptr), [&]() -> QxImage * {
        return loadImageBytes(data, count, format, flags);
    });
}

QX_API int32_t qxLoadImageInMemoryEx(QxImage *image, const void *data, int32_t count,
                                     int32_t format, int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(0, [&]() -> int32_t {
        if (!image)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        Bitmap bitmap = decodeBytes(data, count, format, flags);
        return bitmap && loadBitmapInto(bitmap.get(), image) ? 1 : 0;
    });
}

} // extern "C"

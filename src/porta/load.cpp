// load.cpp - whole images from files and from encoded bytes in memory, all
// through the front (front.cpp).
#include "porta_internal.h"

#include <utility>

using namespace qx;

namespace qx {

Bitmap decodeBytes(const void *data, int32_t count, int32_t format, int32_t flags)
{
    // A count is an int32_t, so zero and negative counts are refused here, before Source is ever
    // given one as a length.
    if (!data || count < 1)
        return fail(QX_ERR_BAD_ARGUMENT, Bitmap());
    Source source;
    source.openBytes(data, count);
    // settleFormat may replace the caller's format with what it finds in the bytes; a negative
    // result means no format could be settled, and that is reported as a type error.
    format = settleFormat(source, format);
    if (format < 0)
        return fail(QX_ERR_BAD_TYPE, Bitmap());
    int32_t error = QX_ERR_NONE;
    // decodeWithFreeImage sets error when it gives back an empty Bitmap, and that code is what the
    // failure below reports.
    Bitmap bitmap = decodeWithFreeImage(source, format, flags, &error);
    return bitmap ? std::move(bitmap) : fail(error, Bitmap());
}

QxImage *loadImageBytes(const void *data, int32_t count, int32_t format, int32_t flags)
{
    // A null pointer or a count below 1 is no data at all (a negative count
    // must never become a huge length).
    if (!data || count < 1)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
    // The last argument is the image to fill: null here, while qxLoadImageInMemoryEx passes the
    // caller's image through the same call.
    return frontImage(static_cast<const uint8_t *>(data), count, format, flags, nullptr);
}

} // namespace qx

extern "C" {

QX_API QxImage *qxLoadImage(const char *fileName, const char *format, int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<QxImage *>(nullptr), [&]() -> QxImage * {
        if (!fileName)
            return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImage *>(nullptr));
        // The same front as the in-memory loaders, given the file name, and the format as a name
        // rather than a code.
        return frontImageFile(fileName, format, flags, nullptr);
    });
}

QX_API int32_t qxLoadImageEx(QxImage *image, const char *fileName, const char *format,
                             int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(0, [&]() -> int32_t {
        if (!image || !fileName)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        return frontImageFile(fileName, format, flags, image) ? 1 : 0;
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
        // These checks repeat loadImageBytes's because this path calls frontImage directly rather
        // than through it.
        if (!data || count < 1)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        return frontImage(static_cast<const uint8_t *>(data), count, format, flags, image) ? 1 : 0;
    });
}

} // extern "C"

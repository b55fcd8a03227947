// image.cpp - describing, creating and destroying images.
#include "pixo_internal.h"

#include <cstring>

using namespace qx;

namespace qx {

// Bytes per row: an external type takes the caller's pitch, float types 12 per pixel, and plain
// types plainBytes per pixel, packed when align is 1 and otherwise rounded up to 4-byte words
// whatever align is. Width 5 at 3 bytes gives 15 packed, or (120 + 31) / 32 * 4 = 16 padded. The
// result is -1 when plainBytes gives no size.
int64_t imagePitch(int32_t type, int32_t width, uint32_t align, int32_t extPitch) noexcept
{
    if (type == QIT_EXT)
        return extPitch;
    if (isFloatType(type))
        return static_cast<int64_t>(width) * 12;
    int32_t bpp = plainBytes(type);
    if (bpp < 1)
        return -1;
    if (align == 1)
        return static_cast<int64_t>(width) * bpp;
    int64_t bits = static_cast<int64_t>(width) * bpp * 8;
    return (bits + 31) / 32 * 4;
}

// Fills img's layout fields without allocating; the pixel pointer and heap are left null. Both
// checks come before any write, so on an error img is unchanged.
int32_t describeImage(QxImage *img, int32_t type, int32_t width, int32_t height, uint32_t align,
                      int32_t bVirtual, int32_t extPitch) noexcept
{
    int64_t pitch = imagePitch(type, width, align, extPitch);
    if (pitch < 1)
        return QX_ERR_BAD_TYPE;
    int64_t size;
    // The row limit is tested before pitch is narrowed to 32 bits below; a false result from
    // mulSize is taken as a total that does not fit.
    if (pitch > kMaxRowBytes || !mulSize(height, pitch, &size))
        return QX_ERR_BAD_SIZE;
    img->objKind = QX_KIND_IMAGE;
    img->dataType = imageDataType(type);
    img->size = size;
    img->pHeap = nullptr;
    img->data.ptr = nullptr;
    img->height = height;
    img->width = width;
    img->pitch = static_cast<int32_t>(pitch);
    img->bVirtual = bVirtual;
    img->imageType = type;
    img->originType = 0;
    // 0 marks the external layout, and allocatePixels uses the matrix heap only for 4.
    img->alignBytes = type == QIT_EXT ? 0 : align;
    return QX_ERR_NONE;
}

// Padded ordinary layouts get their block from qxMallocMatrixHeap on the record's matrix view.
// Every other layout gets one qxAlloc block of img->size and no heap. False means the block could
// not be had.
bool allocatePixels(QxImage *img) noexcept
{
    if (img->alignBytes == 4 && isOrdinaryType(img->imageType))
        return qxMallocMatrixHeap(asMatrix(img), img->size) != nullptr;
    img->pHeap = nullptr;
    img->data.ptr = static_cast<uint8_t *>(qxAlloc(img->size));
    return img->data.ptr != nullptr;
}

} // namespace qx

namespace {

// Zero-filled, so any field no later step sets reads as 0; null when allocation fails.
QxImage *newRecord()
{
    auto *img = static_cast<QxImage *>(qxAlloc(sizeof(QxImage)));
    if (img)
        std::memset(img, 0, sizeof *img);
    return img;
}

// Creates an owning image of the given layout with its pixel block, or
// sets the error and returns null with nothing allocated.
QxImage *createOwning(int32_t type, int32_t width, int32_t height, uint32_t align,
                      int32_t extPitch = 0)
{
    // Laid out in a local record first, so a bad type or size fails before anything is allocated.
    QxImage probe{};
    if (int32_t err = describeImage(&probe, type, width, height, align, 0, extPitch))
        return fail(err, static_cast<QxImage *>(nullptr));
    QxImage *img = newRecord();
    if (!img)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    *img = probe;
    // The record is freed too, so a failure leaves nothing allocated.
    if (!allocatePixels(img)) {
        qxFree(img);
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    }
    return img;
}

} // namespace

extern "C" {

QX_API QxImage *qxCreateImage(int32_t type, int32_t width, int32_t height) noexcept
{
    clearError();
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    if (!isPlainType(type))
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    return createOwning(type, width, height, 4);
}

QX_API QxImage *qxCreateImageEx(int32_t type, int32_t width, int32_t height, int32_t bVirtual,
                                void *data, uint64_t dataLen) noexcept
{
    clearError();
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    if (!isPlainType(type))
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    if (!bVirtual) {
        QxImage *img = createOwning(type, width, height, 4);
        // The caller's bytes are copied only when their length equals the image size exactly. Any
        // other length, or null data, still returns the image with its pixels as allocated.
        if (img && data && dataLen == static_cast<uint64_t>(img->size))
            std::memcpy(img->data.ptr, data, static_cast<size_t>(img->size));
        return img;
    }
    // A virtual image borrows the caller's pointer: no pixel block is allocated, and null data
    // leaves the record without pixels.
    QxImage probe{};
    if (int32_t err = describeImage(&probe, type, width, height, 4, bVirtual))
        return fail(err, static_cast<QxImage *>(nullptr));
    if (data && dataLen != static_cast<uint64_t>(probe.size))
        return nullptr; // a view must cover exactly the image's bytes
    QxImage *img = newRecord();
    if (!img)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    *img = probe;
    img->data.ptr = static_cast<uint8_t *>(data);
    return img;
}

// Unpadded rows (align 1). The virtual form takes no data, so its pixel pointer stays null.
QX_API QxImage *qxCreateImageE1(int32_t type, int32_t width, int32_t height,
                                int32_t bVirtual) noexcept
{
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    if (!isPlainType(type))
        return nullptr; // no unpadded layout for this code
    if (!bVirtual)
        return createOwning(type, width, height, 1);
    QxImage probe{};
    if (int32_t err = describeImage(&probe, type, width, height, 1, bVirtual))
        return fail(err, static_cast<QxImage *>(nullptr));
    QxImage *img = newRecord();
    if (!img)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImage *>(nullptr));
    *img = probe;
    return img;
}

QX_API QxImage *qxCreateImageE2(int32_t width, int32_t height, int32_t pitch) noexcept
{
    if (width < 1 || height < 1 || pitch < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    // alignBytes comes out 0 for this layout, so the block is a plain qxAlloc of height times
    // pitch.
    return createOwning(QIT_EXT, width, height, 0, pitch);
}

QX_API QxImage *qxCreateImageE3(int32_t type, int32_t width, int32_t height) noexcept
{
    if (width < 1 || height < 1)
        return fail(QX_ERR_BAD_SIZE, static_cast<QxImage *>(nullptr));
    if (!isFloatType(type))
        return fail(QX_ERR_BAD_TYPE, static_cast<QxImage *>(nullptr));
    return createOwning(type, width, height, 4);
}

QX_API QxImage *qxCreateDummy(void) noexcept
{
    // A virtual 120 by 80 RGB record with no pixel data; the null data skips the length check.
    return qxCreateImageEx(QIT_RGB, 120, 80, 1, nullptr, 0);
}

QX_API void qxDestroyImage(QxImage *image) noexcept
{
    if (!image)
        return;
    // The pixels go first, while the record that describes them still exists.
    releasePixels(image);
    qxFree(image);
}

} // extern "C"

// rawbitmap.cpp - images from raw device-independent bitmap data: a bitmap
// info header, its palette and a pixel buffer, without any codec.
//
// Layouts taken: 8-bit with a gray palette, 16-bit YUY2, 24-bit and 32-bit.
// The byte count must match the header exactly, so nothing outside the
// given pixels is ever read; the palette is read only for 8-bit data and
// never beyond 256 entries.
#include "porta_internal.h"

#include "qx_wide.h"
#include <algorithm>
#include <cstring>

using namespace qx;

namespace {

constexpr uint32_t kYuy2 = 0x32595559; // 'Y' 'U' 'Y' '2'
constexpr size_t kHeaderBytes = 40;    // the bitmap info header; the palette follows

enum class Layout { Gray8, Yuy2, Rgb24, Rgba32 };

struct RawBitmap {
    Layout layout;
    int32_t type;
    int32_t width;
    int32_t height;
    int64_t rowLength;
    const uint8_t *pixels;
};

// The fields used, read byte-wise from the header (no alignment needed).
struct HeaderFields {
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t colorsUsed;
};

HeaderFields readHeader(const uint8_t *h)
{
    HeaderFields f;
    std::memcpy(&f.width, h + 4, 4);
    std::memcpy(&f.height, h + 8, 4);
    std::memcpy(&f.bitCount, h + 14, 2);
    std::memcpy(&f.compression, h + 16, 4);
    std::memcpy(&f.colorsUsed, h + 32, 4);
    return f;
}

// Every entry of the 8-bit palette has blue = green = red.  The header's
// colour count, 0 meaning all 256, is capped at what 8 bits can index.
bool grayPalette(const uint8_t *header, uint32_t colorsUsed)
{
    uint32_t colors = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
    const uint8_t *entry = header + kHeaderBytes;
    for (uint32_t i = 0; i < colors; ++i, entry += 4)
        if (entry[0] != entry[1] || entry[1] != entry[2])
            return false;
    return true;
}

// Checks the header against the byte count and names the layout; false for
// a layout that is not taken or a count that does not match.
bool describeRaw(const void *info, const void *pixels, int32_t count, RawBitmap *raw)
{
    if (!info || !pixels || count < 1)
        return false;
    const auto *header = static_cast<const uint8_t *>(info);
    HeaderFields f = readHeader(header);
    if (f.width < 1 || f.height < 1)
        return false;
    switch (f.bitCount) {
    case 8:
        if (!grayPalette(header, f.colorsUsed))
            return false;
        raw->layout = Layout::Gray8;
        raw->type = QIT_GRAY;
        break;
    case 16:
        if (f.compression != kYuy2)
            return false;
        raw->layout = Layout::Yuy2;
        raw->type = QIT_RGB;
        break;
    case 24:
        raw->layout = Layout::Rgb24;
        raw->type = QIT_RGB;
        break;
    case 32:
        raw->layout = Layout::Rgba32;
        raw->type = QIT_RGBA;
        break;
    default: return false;
    }
    raw->rowLength = (static_cast<int64_t>(f.bitCount) * f.width + 31) / 32 * 4;
    int64_t expected;
    if (!mulSize(raw->rowLength, f.height, &expected) || expected != count)
        return false;
    raw->width = f.width;
    raw->height = f.height;
    raw->pixels = static_cast<const uint8_t *>(pixels);
    return true;
}

inline uint8_t clampByte(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One pixel from its luma and the pair's chroma, blue first; the division
// by 256 is an arithmetic shift.
inline void yuvPixel(int32_t y, int32_t d, int32_t e, uint8_t *out)
{
    int32_t c = 298 * (y - 16);
    out[0] = clampByte((c + 516 * d + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 409 * e + 128) >> 8);
}

// Each row's groups Y0 U Y1 V give two pixels; an odd width uses the first
// pixel of its last group only.
void convertYuy2Row(const uint8_t *src, uint8_t *dst, int32_t width)
{
    for (int32_t x = 0; x < width; x += 2, src += 4) {
        int32_t d = src[1] - 128;
        int32_t e = src[3] - 128;
        yuvPixel(src[0], d, e, dst + 3 * x);
        if (x + 1 < width)
            yuvPixel(src[2], d, e, dst + 3 * (x + 1));
    }
}

// Rows into the image (same type and size, any pitch); padding bytes are
// copied where both sides have them, and zeroed after converted rows.
void fillImage(const RawBitmap &raw, QxImage *image)
{
    int64_t copyBytes = std::min<int64_t>(raw.rowLength, image->pitch);
    int64_t pixelBytes = static_cast<int64_t>(raw.width) * 3;
    for (int64_t y = 0; y < raw.height; ++y) {
        uint8_t *dst = image->data.ptr + y * image->pitch;
        // 32-bit data is bottom-up; the other layouts keep their row order.
        int64_t srcRow = raw.layout == Layout::Rgba32 ? raw.height - 1 - y : y;
        const uint8_t *src = raw.pixels + srcRow * raw.rowLength;
        if (raw.layout == Layout::Yuy2) {
            convertYuy2Row(src, dst, raw.width);
            std::memset(dst + pixelBytes, 0, static_cast<size_t>(image->pitch - pixelBytes));
        } else {
            std::memcpy(dst, src, static_cast<size_t>(copyBytes));
        }
    }
}

// The Ex form's destination gets the raw layout's type (qxiCast) and size.
// A view is taken only as it is: casting or resizing would leave it
// without pixels.
bool prepareDestination(QxImage *image, const RawBitmap &raw)
{
    bool sameType = image->imageType == raw.type;
    bool sameSize = image->width == raw.width && image->height == raw.height;
    if (image->bVirtual && (!sameType || !sameSize))
        return fail(QX_ERR_BAD_ARGUMENT, false);
    if (!sameType && !qxiCast(image, raw.type))
        return false;
    if (!sameSize && !qxiSetSize(image, raw.width, raw.height))
        return false;
    if (!usableOrdinaryBytes(image))
        return fail(QX_ERR_BAD_ARGUMENT, false);
    return true;
}

} // namespace

extern "C" {

QX_API QxImage *qxLoadBitmapInMemory(const struct tagBITMAPINFO *info, const void *pixels,
                                     int32_t count) noexcept
{
    clearError();
    RawBitmap raw;
    if (!describeRaw(info, pixels, count, &raw))
        return nullptr;
    QxImage *image = qxCreateImage(raw.type, raw.width, raw.height);
    if (image)
        fillImage(raw, image);
    return image;
}

QX_API int32_t qxLoadBitmapInMemoryEx(QxImage *image, const struct tagBITMAPINFO *info,
                                      const void *pixels, int32_t count) noexcept
{
    if (qx::refuse16(image))
        return 0;
    clearError();
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    RawBitmap raw;
    if (!describeRaw(info, pixels, count, &raw) || !prepareDestination(image, raw))
        return 0;
    fillImage(raw, image);
    return 1;
}

} // extern "C"

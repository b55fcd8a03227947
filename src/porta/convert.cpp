// convert.cpp - bitmaps into images and images into bitmaps.
//
// FreeImage keeps rows bottom-up (scan line 0 is the picture's last row)
// and colour bytes blue first, as images do; every copy reverses the row
// order and nothing else.  Bitmaps of 8 bits or less become gray images
// when their palette is gray, colour ones otherwise,
// and gray images that hold only 0 and 255 (or came from 1-bit data) are
// turned into binary ones.  16-bit gray bitmaps (FIT_UINT16, host byte
// order) become QIT_GRAY16 images and back, value for value.
#include "porta_internal.h"

#include "qx_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qx {

namespace {

// Bytes per pixel of the image types that have a bitmap form; 0 for others.
int32_t bitmapPixelBytes(int32_t type)
{
    return type == QIT_GRAY16 ? 2 : ordinaryPixelBytes(type);
}

// The same, for an image whose rows fit its block; 0 otherwise.
int32_t usableBitmapBytes(const QxImage *image)
{
    if (image->imageType != QIT_GRAY16)
        return usableOrdinaryBytes(image);
    return rowsFit(image, 2) ? 2 : 0;
}

// The bitmap whose rows an image receives: the loaded one, or a converted
// copy owned here, with the image type it maps to.
struct Converted {
    FIBITMAP *bitmap = nullptr;
    Bitmap converted;
    int32_t type = 0;
    bool oneBit = false;

    void take(FIBITMAP *made)
    {
        converted.reset(made);
        bitmap = made;
    }
};

// True when every palette entry has equal red, green and blue.
bool grayPalette(FIBITMAP *bitmap)
{
    const RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    const unsigned entries = FreeImage_GetColorsUsed(bitmap);
    for (unsigned i = 0; palette && i < entries; ++i)
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
            return false;
    return true;
}

// Chooses the image type and makes the conversion the type mapping asks
// for.  QX_ERR_NONE or the code to fail with.
int32_t prepareSource(FIBITMAP *loaded, bool standardOnly, Converted *src)
{
    if (!FreeImage_HasPixels(loaded))
        return QX_ERR_LOAD_FAILED; // header-only load: nothing to copy
    src->bitmap = loaded;
    unsigned bits = FreeImage_GetBPP(loaded);
    if (FreeImage_GetImageType(loaded) == FIT_UINT16) {
        src->type = QIT_GRAY16; // 16-bit gray: the values as they are
    } else if (FreeImage_GetImageType(loaded) != FIT_BITMAP) {
        if (standardOnly)
            return QX_ERR_BAD_TYPE;
        // 16-bit-per-channel colour converts; gray, float and complex
        // bitmaps have no 24-bit form in FreeImage and are refused rather
        // than copied byte for byte as if they were colour.
        src->take(FreeImage_ConvertTo24Bits(loaded));
        src->type = QIT_RGB;
        if (!src->bitmap)
            return QX_ERR_BAD_TYPE;
    } else if (bits <= 8 && !grayPalette(loaded)) {
        // A palette of colours loads as colour.
        src->take(FreeImage_ConvertTo24Bits(loaded));
        src->type = QIT_RGB;
    } else if (bits <= 8) {
        src->type = QIT_GRAY;
        src->oneBit = bits == 1;
        // An 8-bit bitmap with the identity gray palette already holds the
        // gray values; FreeImage would only clone it.
        if (bits != 8 || FreeImage_GetColorType(loaded) != FIC_MINISBLACK)
            src->take(FreeImage_ConvertToGreyscale(loaded));
    } else if (bits == 24) {
        src->type = QIT_RGB;
    } else if (bits == 32) {
        src->type = QIT_RGBA;
    } else {
        src->take(FreeImage_ConvertTo24Bits(loaded));
        src->type = QIT_RGB;
    }
    if (!src->bitmap)
        return QX_ERR_NO_MEMORY;
    if (FreeImage_GetBPP(src->bitmap) != static_cast<unsigned>(bitmapPixelBytes(src->type)) * 8 ||
        !FreeImage_GetBits(src->bitmap))
        return QX_ERR_BAD_TYPE;
    unsigned width = FreeImage_GetWidth(src->bitmap);
    unsigned height = FreeImage_GetHeight(src->bitmap);
    constexpr unsigned kMax = static_cast<unsigned>(std::numeric_limits<int32_t>::max());
    if (width < 1 || height < 1 || width > kMax || height > kMax)
        return QX_ERR_BAD_SIZE;
    return QX_ERR_NONE;
}

// Rows of the bitmap into the image (same size and pixel width), the
// bitmap's last scan line becoming the image's first row.
void copyRowsFromBitmap(FIBITMAP *bitmap, QxImage *image)
{
    const uint8_t *bits = FreeImage_GetBits(bitmap);
    int64_t bitmapPitch = FreeImage_GetPitch(bitmap);
    // Both sides pad rows to 4 bytes, so this is the full pitch for padded
    // images and the pixel bytes for unpadded ones.
    int64_t rowBytes = std::min<int64_t>(bitmapPitch, image->pitch);
    int64_t height = image->height;
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(image->data.ptr + y * image->pitch, bits + (height - 1 - y) * bitmapPitch,
                    static_cast<size_t>(rowBytes));
}

bool onlyBlackAndWhite(const QxImage *image)
{
    for (int64_t y = 0; y < image->height; ++y) {
        const uint8_t *row = image->data.ptr + y * image->pitch;
        for (int32_t x = 0; x < image->width; ++x)
            if (static_cast<uint8_t>(row[x] - 1) < 254) // 1 .. 254
                return false;
    }
    return true;
}

void fillFromSource(const Converted &src, QxImage *image)
{
    copyRowsFromBitmap(src.bitmap, image);
    if (src.type == QIT_GRAY)
        detectBinary(image, src.oneBit);
}

// The image's rows written as the bitmap's scan lines from the bottom.
void writeRow(const QxImage *image, int32_t y, uint8_t *line, int64_t rowBytes)
{
    const uint8_t *row = image->data.ptr + static_cast<int64_t>(y) * image->pitch;
    if (image->imageType != QIT_BIN) {
        std::memcpy(line, row, static_cast<size_t>(rowBytes));
        return;
    }
    for (int64_t x = 0; x < rowBytes; ++x)
        line[x] = row[x] ? 255 : 0;
}

} // namespace

// Every non-zero byte of the block turns 1.
void detectBinary(QxImage *image, bool oneBit)
{
    if (!oneBit && !onlyBlackAndWhite(image))
        return;
    uint8_t *p = image->data.ptr;
    for (int64_t i = 0; i < image->size; ++i)
        p[i] = p[i] != 0;
    image->imageType = QIT_BIN;
}

bool reshapeImage(QxImage *image, int32_t type, int32_t width, int32_t height)
{
    int32_t bpp = bitmapPixelBytes(type);
    if (bitmapPixelBytes(image->imageType) == 0)
        return fail(QX_ERR_BAD_TYPE, false); // float and external layouts
    // Binary and gray share their layout, so either takes the other's data.
    if (usableBitmapBytes(image) == bpp && image->width == width && image->height == height) {
        image->imageType = type;
        return true;
    }
    if (image->bVirtual)
        return fail(QX_ERR_BAD_ARGUMENT, false); // a view cannot get new pixels
    int32_t oldType = image->imageType;
    image->imageType = type;
    if (!qxiSetSize(image, width, height)) {
        image->imageType = oldType;
        return false; // the resize has set the error
    }
    return true;
}

QxImage *imageFromBitmap(FIBITMAP *bitmap, bool standardOnly)
{
    Converted src;
    if (int32_t err = prepareSource(bitmap, standardOnly, &src))
        return fail(err, static_cast<QxImage *>(nullptr));
    QxImage *image = qxCreateImage(src.type, static_cast<int32_t>(FreeImage_GetWidth(src.bitmap)),
                                   static_cast<int32_t>(FreeImage_GetHeight(src.bitmap)));
    if (!image)
        return nullptr;
    fillFromSource(src, image);
    return image;
}

bool loadBitmapInto(FIBITMAP *bitmap, QxImage *image)
{
    Converted src;
    if (int32_t err = prepareSource(bitmap, false, &src))
        return fail(err, false);
    if (!reshapeImage(image, src.type, static_cast<int32_t>(FreeImage_GetWidth(src.bitmap)),
                      static_cast<int32_t>(FreeImage_GetHeight(src.bitmap))))
        return false;
    fillFromSource(src, image);
    return true;
}

Bitmap bitmapFromImage(const QxImage *image)
{
    int32_t bpp = bitmapPixelBytes(image->imageType);
    if (bpp == 0)
        return fail(QX_ERR_NO_MEMORY, Bitmap()); // no bitmap form for this type
    if (usableBitmapBytes(image) == 0)
        return fail(QX_ERR_BAD_ARGUMENT, Bitmap());
    // An 8-bit bitmap comes with the gray palette.
    Bitmap bitmap(image->imageType == QIT_GRAY16
                      ? FreeImage_AllocateT(FIT_UINT16, image->width, image->height, 16)
                      : FreeImage_Allocate(image->width, image->height, bpp * 8));
    if (!bitmap)
        return fail(QX_ERR_NO_MEMORY, Bitmap());
    copyImageToBitmap(image, bitmap.get());
    return bitmap;
}

void copyImageToBitmap(const QxImage *image, FIBITMAP *bitmap)
{
    int64_t rowBytes = static_cast<int64_t>(image->width) * bitmapPixelBytes(image->imageType);
    for (int32_t y = 0; y < image->height; ++y)
        writeRow(image, y, FreeImage_GetScanLine(bitmap, image->height - 1 - y), rowBytes);
}

} // namespace qx

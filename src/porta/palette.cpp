// palette.cpp - reducing a bitmap to 8 bits a pixel with a palette, for GIF
// output and page quantizing.
#include "porta_internal.h"

#include <cstring>

namespace qx {

namespace {

// Quantizer codes outside the FreeImage range FIQ_WUQUANT..FIQ_LFPQUANT give a null bitmap instead
// of being cast to an invalid enum value.
Bitmap quantize(FIBITMAP *bitmap, int32_t q)
{
    if (q < FIQ_WUQUANT || q > FIQ_LFPQUANT)
        return Bitmap();
    return Bitmap(FreeImage_ColorQuantize(bitmap, static_cast<FREE_IMAGE_QUANTIZE>(q)));
}

// A 32-bit bitmap: fully transparent pixels are painted the key colour, the
// colours quantized, and every palette entry that a transparent pixel ended
// up on is made transparent.
Bitmap quantizeKeyed(FIBITMAP *bitmap, int32_t q, uint32_t keyColor)
{
    unsigned width = FreeImage_GetWidth(bitmap);
    unsigned height = FreeImage_GetHeight(bitmap);
    // The quantizer gets a 24-bit copy, so alpha is dropped here and recovered later from the
    // source bitmap.
    Bitmap rgb(FreeImage_Allocate(width, height, 24));
    if (!rgb)
        return Bitmap();
    // Red is the lowest byte: kWhiteKey 0xFFFFFFFF gives 255 in all three channels.
    const uint8_t keyRed = keyColor & 0xFF;
    const uint8_t keyGreen = (keyColor >> 8) & 0xFF;
    const uint8_t keyBlue = (keyColor >> 16) & 0xFF;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t *src = FreeImage_GetScanLine(bitmap, y);
        uint8_t *dst = FreeImage_GetScanLine(rgb.get(), y);
        // The source advances 4 bytes a pixel and the copy 3.
        for (unsigned x = 0; x < width; ++x, src += 4, dst += 3) {
            bool clear = src[FI_RGBA_ALPHA] == 0;
            dst[FI_RGBA_BLUE] = clear ? keyBlue : src[FI_RGBA_BLUE];
            dst[FI_RGBA_GREEN] = clear ? keyGreen : src[FI_RGBA_GREEN];
            dst[FI_RGBA_RED] = clear ? keyRed : src[FI_RGBA_RED];
        }
    }
    Bitmap reduced = quantize(rgb.get(), q);
    if (!reduced)
        return Bitmap();
    BYTE table[256];
    // Every entry starts at 255 (opaque); only indices reached by a transparent pixel drop to 0.
    std::memset(table, 255, sizeof table);
    // The reduced bitmap keeps each pixel's position, so the original alpha at (x, y) finds that
    // pixel's palette index.
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t *src = FreeImage_GetScanLine(bitmap, y);
        const uint8_t *index = FreeImage_GetScanLine(reduced.get(), y);
        for (unsigned x = 0; x < width; ++x)
            if (src[4 * x + FI_RGBA_ALPHA] == 0)
                table[index[x]] = 0;
    }
    FreeImage_SetTransparent(reduced.get(), TRUE);
    FreeImage_SetTransparencyTable(reduced.get(), table, 256);
    return reduced;
}

} // namespace

Bitmap reduceToPalette(FIBITMAP *bitmap, int32_t q, uint32_t keyColor)
{
    // A bitmap without pixel data gives null.
    if (!FreeImage_HasPixels(bitmap))
        return Bitmap();
    unsigned bits = FreeImage_GetBPP(bitmap);
    // 16-bit standard bitmaps and other image types fall through to the 24-bit conversion, so
    // their alpha is not keyed.
    if (FreeImage_GetImageType(bitmap) == FIT_BITMAP) {
        if (bits == 8)
            return Bitmap(FreeImage_Clone(bitmap));
        if (bits < 8)
            return Bitmap(FreeImage_ConvertTo8Bits(bitmap));
        if (bits == 24)
            return quantize(bitmap, q);
        if (bits == 32)
            return quantizeKeyed(bitmap, q, keyColor);
    }
    Bitmap rgb(FreeImage_ConvertTo24Bits(bitmap));
    return rgb ? quantize(rgb.get(), q) : Bitmap();
}

} // namespace qx

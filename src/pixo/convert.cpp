// convert.cpp - conversions between the ordinary types: qxiConvert by code,
// qxiCast by target type, and gray from RGB by rule (qxiCvt24To8, Ex).
#include "convert_internal.h"
#include "qx_wide.h"

using namespace qx;

namespace {

using RowFn = void (*)(const uint8_t *, uint8_t *, int64_t);

struct ConvertCode {
    int32_t code;
    int32_t from;
    int32_t to;
    RowFn rows;
};

void binaryFromGray(const uint8_t *s, uint8_t *d, int64_t n)
{
    mapEqual(s, d, n, 255, 1);
}
void grayFromBinary(const uint8_t *s, uint8_t *d, int64_t n)
{
    mapEqual(s, d, n, 1, 255);
}
void opaqueFromRgb(const uint8_t *s, uint8_t *d, int64_t n)
{
    rgbToRgba(s, d, n, 255);
}
void rgbFromRgba(const uint8_t *s, uint8_t *d, int64_t n)
{
    rgbaToRgb(s, d, n);
}
void grayByMax(const uint8_t *s, uint8_t *d, int64_t n)
{
    rgbToGrayMax(s, d, n);
}

// Code 1's value rule (the largest of r, g, b as floats, times 255) gives
// the largest byte exactly, so it runs on bytes.
const ConvertCode kCodes[] = {
    {1, QIT_RGB, QIT_GRAY, grayByMax},       {2, QIT_GRAY, QIT_BIN, binaryFromGray},
    {3, QIT_RGB, QIT_BIN, rgbToBinary},      {5, QIT_RGBA, QIT_RGB, rgbFromRgba},
    {-5, QIT_RGB, QIT_RGBA, opaqueFromRgb},  {-3, QIT_BIN, QIT_RGB, binaryToRgb},
    {-2, QIT_BIN, QIT_GRAY, grayFromBinary}, {-1, QIT_GRAY, QIT_RGB, grayToRgb},
};

const ConvertCode *findCode(int32_t code)
{
    for (const ConvertCode &c : kCodes)
        if (c.code == code)
            return &c;
    return nullptr;
}

RowFn grayRule(int32_t rule)
{
    switch (rule) {
    case 1:
    case 2: return rgbToGrayMax; // the float value rule equals the largest byte
    case 3: return rgbToGrayMin;
    case 4: return rgbToGrayMean;
    default: return rgbToGrayWeighted;
    }
}

// Maps every byte of an owning image's block in place and retypes it; the
// binary and gray layouts are alike, so nothing else changes.
int32_t remapBlock(QxImage *img, int32_t type, uint8_t hit)
{
    if (!pixelsUsable(img, 1))
        return fail(QX_ERR_BAD_SIZE, 0);
    mapNonZero(img->data.ptr, img->data.ptr, img->size, hit);
    img->imageType = type;
    img->dataType = QX_8UC1;
    return 1;
}

// A view is only re-described: it takes the type and keeps its size, but
// pixels of another layout cannot be its own, so it is left without any.
int32_t redescribeView(QxImage *img, int32_t type)
{
    if (type == img->imageType)
        return 1;
    QxImage view{};
    if (int32_t err =
            describeImage(&view, type, img->width, img->height, 4, img->bVirtual, img->pitch))
        return fail(err, 0);
    view.reserved = img->reserved;
    *img = view;
    return 1;
}

} // namespace

extern "C" {

QX_API int32_t qxiConvert(QxImage *src, int32_t code, QxImage *dst) noexcept
{
    clearError();
    if (!src || src->bVirtual)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    const ConvertCode *c = findCode(code);
    if (!c)
        return 1;
    if (src->imageType != c->from)
        return fail(QX_ERR_BAD_TYPE, 0);
    if (!usableAs(src, c->from))
        return fail(QX_ERR_BAD_SIZE, 0);
    if (dst && dst != src) {
        if (dst->bVirtual)
            return fail(QX_ERR_BAD_ARGUMENT, 0);
        bool fresh;
        if (!ordinaryTarget(dst, c->to, src->width, src->height, &fresh))
            return 0;
        convertRows(src, dst, src->width, src->height, c->rows);
        return 1;
    }
    // No destination (or the source itself): the source takes the result.
    if (int32_t err = convertInPlace(src, c->to, c->rows))
        return fail(err, 0);
    return 1;
}

QX_API int32_t qxiCast(QxImage *image, int32_t type) noexcept
{
    clearError();
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (image->bVirtual)
        return redescribeView(image, type);
    if (type == image->imageType)
        return 1;
    switch (image->imageType) {
    case QIT_BIN:
        if (type == QIT_GRAY)
            return remapBlock(image, QIT_GRAY, 255);
        if (type == QIT_RGB)
            return qxiConvert(image, -3, nullptr);
        if (type == QIT_RGBA)
            return qxiConvert(image, -3, nullptr) && qxiConvert(image, -5, nullptr);
        return 1;
    case QIT_GRAY:
        if (type == QIT_BIN)
            return remapBlock(image, QIT_BIN, 1); // any non-zero gray counts as set
        if (type == QIT_RGB)
            return qxiConvert(image, -1, nullptr);
        if (type == QIT_RGBA)
            return qxiConvert(image, -1, nullptr) && qxiConvert(image, -5, nullptr);
        return fail(QX_ERR_BAD_TYPE, 0);
    case QIT_RGB:
        if (type == QIT_GRAY)
            return qxiCvt24To8(image, 0);
        if (type == QIT_BIN)
            return qxiCvt24To8(image, 0) && remapBlock(image, QIT_BIN, 1);
        if (type == QIT_RGBA)
            return qxiConvert(image, -5, nullptr);
        return fail(QX_ERR_BAD_TYPE, 0);
    case QIT_RGBA:
        if (type >= 1 && type <= 24)
            return qxiConvert(image, 5, nullptr) && qxiCast(image, type);
        return fail(QX_ERR_BAD_TYPE, 0);
    default: return fail(QX_ERR_BAD_TYPE, 0);
    }
}

QX_API int32_t qxiCvt24To8(QxImage *image, int32_t rule) noexcept
{
    if (qx::refuse16(image))
        return 0;
    clearError();
    if (!image || image->imageType != QIT_RGB)
        return 0;
    // A view's pixels are not its own to replace.
    if (image->bVirtual)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    if (!pixelsUsable(image, 3))
        return fail(QX_ERR_BAD_SIZE, 0);
    if (int32_t err = convertInPlace(image, QIT_GRAY, grayRule(rule)))
        return fail(err, 0);
    return 1;
}

QX_API int32_t qxiCvt24To8Ex(const QxImage *src, QxImage *dst, int32_t rule) noexcept
{
    if (qx::refuse16(src, dst))
        return 0;
    clearError();
    if (!usableAs(src, QIT_RGB) || !usableAs(dst, QIT_GRAY) || src->width != dst->width ||
        src->height != dst->height)
        return 0;
    convertRows(src, dst, src->width, src->height, grayRule(rule));
    return 1;
}

} // extern "C"

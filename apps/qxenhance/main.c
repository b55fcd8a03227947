/*
 * qxenhance - writes a before/after picture of every enhancement and
 * halftone operation, for a person to look at.
 *
 *   qxenhance [picture] [output folder]
 *
 * The picture (default: the inspection demo's sample) is loaded as colour;
 * each operation works on a copy, and <folder>/enhance-<name>.png shows
 * the picture on the left and the result on the right.  Haze removal is
 * shown on a hazy version of the picture made by the haze model
 * I = J t + A (1 - t), the haze thickening towards the top.  The four CMYK
 * separations are shown as ink on paper (white no ink, black 100 %); for
 * the merge they are scaled from percentages to the merge's 0..255 scale,
 * so the merged picture should match the original.  A band below each
 * pair names the operation and its amount under the result.
 */
#include <qx/qx.h>

#include "caption.h"

#include <stdio.h>
#include <string.h>

#ifndef QX_SAMPLE_IMAGE
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

static const char *g_folder = ".";

static uint8_t *rowOf(const QxImage *img, int32_t y)
{
    return (uint8_t *)qxiGetData(img) + (int64_t)y * qxiGetPitch(img);
}

/* Colour (blue, green, red) of pixel x of a gray, RGB or RGBA row. */
static void pixelColour(const QxImage *img, int32_t x, int32_t y, uint8_t out[3])
{
    const int32_t bpp = qxiBytesPerPixel(img);
    const uint8_t *p = rowOf(img, y) + (int64_t)x * bpp;
    out[0] = p[0];
    out[1] = bpp >= 3 ? p[1] : p[0];
    out[2] = bpp >= 3 ? p[2] : p[0];
}

/* before | after, side by side on a white strip, with a band below that
 * names each side and says what the operation did (the caption's lines are
 * split at '\n'), saved as a PNG. */
static int saveSideBySide(const char *name, const char *caption, const QxImage *before,
                          const QxImage *after)
{
    const int32_t w = qxiGetWidth(before), h = qxiGetHeight(before), gap = 8, band = 60;
    const __qx_rgba_ ink = {255, 255, 255, 255}, note = {255, 214, 120, 255};
    QxImage *pair = qxCreateImage(QIT_RGB, 2 * w + gap, h + band);
    char path[1024], line[256];
    const char *from = caption;
    int32_t x, y, ok, row = 0;
    if (!pair)
        return 0;
    qxiFlood(pair, 40);
    for (y = 0; y < h; ++y)
        for (x = 0; x < w; ++x) {
            pixelColour(before, x, y, rowOf(pair, y) + 3 * x);
            pixelColour(after, x, y, rowOf(pair, y) + 3 * (w + gap + x));
        }
    for (y = 0; y < h; ++y)
        memset(rowOf(pair, y) + 3 * w, 255, 3 * (size_t)gap);
    qxdemoText(pair, 8, h + 18, 13, "before", ink);
    qxdemoText(pair, w + gap + 8, h + 18, 13, name, ink);
    while (from && *from && row < 2) {
        const char *end = strchr(from, '\n');
        size_t n = end ? (size_t)(end - from) : strlen(from);
        if (n >= sizeof line)
            n = sizeof line - 1;
        memcpy(line, from, n);
        line[n] = 0;
        qxdemoText(pair, 8, h + 37 + 17 * row++, 12, line, note);
        from = end ? end + 1 : NULL;
    }
    snprintf(path, sizeof path, "%s/enhance-%s.png", g_folder, name);
    ok = qxSaveImage(pair, path, "png", 0);
    printf("%-12s %s\n", ok ? "wrote" : "FAILED", path);
    qxDestroyImage(pair);
    return ok;
}

typedef void (*Operation)(QxImage *image);

static void bright(QxImage *i)
{
    qxAdjustBright(i, 40);
}
static void contrast(QxImage *i)
{
    qxAdjustContrast(i, 60);
}
static void gammaUp(QxImage *i)
{
    qxAdjustGamma(i, 1.8);
}
static void redCurve(QxImage *i)
{
    uint8_t lut[256];
    int v;
    for (v = 0; v < 256; ++v) /* an S-curve on red only */
        lut[v] = (uint8_t)(v < 128 ? v * v / 128 : 255 - (255 - v) * (255 - v) / 128);
    qxAdjustCurve(i, lut, 4);
}
static void yiq(QxImage *i)
{
    qxAdjustBrightYIQ(i, 20, 80, 0);
}
static void hue(QxImage *i)
{
    qxAdjustHue(i, 120);
}
static void valueDown(QxImage *i)
{
    qxAdjustBrightHSV(i, -40);
}
static void saturate(QxImage *i)
{
    qxAdjustSaturation(i, 70);
}
static void blur(QxImage *i)
{
    qxBlurGs(i, 30);
}
static void sharpen(QxImage *i)
{
    qxSharpenGs(i, 15);
}
static void dither(QxImage *i)
{
    qxColorDither(i, 0, 2);
}
static void ditherClustered(QxImage *i)
{
    qxColorDither(i, 4, 3);
}
static void ditherGray(QxImage *i)
{
    qxiCvt24To8(i, 0);
    qxDitherSingle(i, 30, 220, 3, 2);
}

static int runOne(const char *name, const char *caption, const QxImage *picture, Operation op)
{
    QxImage *work = qxiDuplicate(picture, NULL);
    int ok;
    if (!work)
        return 0;
    op(work);
    ok = saveSideBySide(name, caption, picture, work);
    qxDestroyImage(work);
    return ok;
}

/* A hazy copy: transmission from 0.25 at the top to 0.75 at the bottom
 * towards a pale blue-gray airlight. */
static QxImage *hazyCopy(const QxImage *picture)
{
    static const double air[3] = {228, 222, 215}; /* blue, green, red */
    QxImage *hazy = qxiDuplicate(picture, NULL);
    const int32_t w = qxiGetWidth(hazy), h = qxiGetHeight(hazy);
    int32_t x, y, c;
    if (!hazy)
        return NULL;
    for (y = 0; y < h; ++y) {
        const double t = 0.25 + 0.5 * y / (h > 1 ? h - 1 : 1);
        uint8_t *p = rowOf(hazy, y);
        for (x = 0; x < w; ++x)
            for (c = 0; c < 3; ++c)
                p[3 * x + c] = (uint8_t)(p[3 * x + c] * t + air[c] * (1 - t) + 0.5);
    }
    return hazy;
}

static int runDefog(const QxImage *picture)
{
    QxImage *hazy = hazyCopy(picture), *clear;
    int ok = 0;
    if (!hazy)
        return 0;
    clear = qxiDuplicate(hazy, NULL);
    if (clear && qxDefog(clear) == 1)
        ok = saveSideBySide("defog", "haze removed (qxDefog) from the hazy copy on the left", hazy,
                            clear);
    qxDestroyImage(clear);
    qxDestroyImage(hazy);
    return ok;
}

/* Percentages scaled to 0..255 in place, for the merge. */
static void percentToByte(QxImage *sep)
{
    int32_t x, y;
    for (y = 0; y < qxiGetHeight(sep); ++y)
        for (x = 0; x < qxiGetWidth(sep); ++x) {
            uint8_t *p = rowOf(sep, y) + x;
            *p = (uint8_t)((*p * 255 + 50) / 100);
        }
}

/* A copy of a 0..255 separation as ink on white paper. */
static int saveInk(const char *name, const char *caption, const QxImage *picture,
                   const QxImage *sep)
{
    QxImage *ink = qxiDuplicate(sep, NULL);
    int32_t x, y, ok;
    if (!ink)
        return 0;
    for (y = 0; y < qxiGetHeight(ink); ++y)
        for (x = 0; x < qxiGetWidth(ink); ++x)
            rowOf(ink, y)[x] = (uint8_t)(255 - rowOf(ink, y)[x]);
    ok = saveSideBySide(name, caption, picture, ink);
    qxDestroyImage(ink);
    return ok;
}

/* The four separations, each against the picture, then merged back. */
static int runCmyk(const QxImage *picture)
{
    QxImage *sep[4];
    static const char *names[4] = {"cyan", "magenta", "yellow", "black"};
    static const char *captions[4] = {"cyan separation as ink (white 0 %, black 100 %)",
                                      "magenta separation as ink (white 0 %, black 100 %)",
                                      "yellow separation as ink (white 0 %, black 100 %)",
                                      "black separation as ink (white 0 %, black 100 %)"};
    QxImage *merged;
    int i, ok = 1;
    sep[0] = qxGetCyanChannel(picture, NULL);
    sep[1] = qxGetMagentaChannel(picture, NULL);
    sep[2] = qxGetYellowChannel(picture, NULL);
    sep[3] = qxGetBlackChannel(picture, NULL);
    for (i = 0; i < 4; ++i) {
        if (!sep[i]) {
            ok = 0;
            continue;
        }
        percentToByte(sep[i]);
        ok = saveInk(names[i], captions[i], picture, sep[i]) && ok;
    }
    merged = ok ? qxCmykMergeRgb(sep[0], sep[1], sep[2], sep[3], NULL) : NULL;
    ok = merged && saveSideBySide("cmyk-merge", "the four separations merged back (qxCmykMergeRgb)",
                                  picture, merged);
    qxDestroyImage(merged);
    for (i = 0; i < 4; ++i)
        qxDestroyImage(sep[i]);
    return ok;
}

int main(int argc, char **argv)
{
    static const struct {
        const char *name;
        const char *caption;
        Operation op;
    } ops[] = {
        {"bright", "brightness +40 (qxAdjustBright)", bright},
        {"contrast", "contrast +60 (qxAdjustContrast)", contrast},
        {"gamma", "gamma 1.8 (qxAdjustGamma)", gammaUp},
        {"curve-red", "S-curve on the red channel only (qxAdjustCurve)", redCurve},
        {"yiq", "YIQ: luma +20, I gain 80 %, Q gain 0 % (qxAdjustBrightYIQ)", yiq},
        {"hue", "hue turned by 120 degrees (qxAdjustHue)", hue},
        {"value", "HSV value -40 (qxAdjustBrightHSV)", valueDown},
        {"saturation", "saturation +70 (qxAdjustSaturation)", saturate},
        {"blur", "Gaussian blur, amount 30 (qxBlurGs)", blur},
        {"sharpen", "unsharp mask, amount 15 (qxSharpenGs)", sharpen},
        {"dither", "ordered dither type 0 (8 x 8), 2 levels per channel", dither},
        {"dither-clustered", "ordered dither type 4 (8 x 8), 3 levels per channel",
         ditherClustered},
        {"dither-gray",
         "gray, ordered dither type 3 (6 x 4 matrix) between 30 and 220, 2 levels:\nthe dots stop "
         "where "
         "the background falls to gray 40, the matrix's first threshold (30 + 190 / 19)",
         ditherGray},
    };
    const char *input = argc > 1 ? argv[1] : QX_SAMPLE_IMAGE;
    QxImage *picture;
    size_t i;
    int ok = 1;
    if (argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printf("usage: qxenhance [picture] [output folder]\n");
        return 0;
    }
    if (argc > 2)
        g_folder = argv[2];
    picture = qxLoadImage(input, NULL, 0);
    if (picture && qxiGetImageType(picture) != QIT_RGB)
        qxiCast(picture, QIT_RGB);
    if (!picture || qxiGetImageType(picture) != QIT_RGB) {
        fprintf(stderr, "qxenhance: cannot load %s as a colour picture\n", input);
        qxDestroyImage(picture);
        return 1;
    }
    for (i = 0; i < sizeof ops / sizeof ops[0]; ++i)
        ok = runOne(ops[i].name, ops[i].caption, picture, ops[i].op) && ok;
    ok = runDefog(picture) && ok;
    ok = runCmyk(picture) && ok;
    qxDestroyImage(picture);
    return ok ? 0 : 1;
}

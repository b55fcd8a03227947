/* qxfilters - a contact sheet of the filters and transforms: one picture
 * run through each of them, every result in a captioned tile.
 *
 *   original, with salt-and-pepper noise, its 5 x 5 median, a Gaussian blur,
 *   the Sobel gradient magnitude, a turn by 17 degrees grown to hold the
 *   whole picture, a perspective warp from four point pairs, and a detail
 *   zoomed four times by nearest and by bicubic interpolation.
 *
 * qxfilters [picture [output.png]]: the picture defaults to scikit-image's
 * cat (chelsea.png), or the SDK's sample picture when that is missing.  A
 * plain C99 program on the public headers. */
#include "caption.h"

#include <qx/envo.h>
#include <qx/filtra.h>
#include <qx/pixo.h>
#include <qx/porta.h>
#include <qx/tablo.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QX_FILTERS_IMAGE
#define QX_FILTERS_IMAGE "/usr/lib/python3/dist-packages/skimage/data/chelsea.png"
#endif
#ifndef QX_SAMPLE_IMAGE
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

enum { kTileW = 320, kTileH = 240, kBand = 30, kCols = 3, kRows = 3 };

static int failed(const char *what)
{
    int32_t code = qxGetLastError();
    fprintf(stderr, "qxfilters: %s failed: %s\n", what, qxGetErrorMessage(code));
    return 1;
}

static uint8_t *at(const QxImage *img, int x, int y)
{
    return img->data.ptr + (int64_t)y * img->pitch + (int64_t)x * 3;
}

/* Copies an RGB tile into the sheet's cell (col, row), centred, and writes
 * its caption in the band below. */
static void place(QxImage *sheet, const QxImage *tile, int col, int row, const char *caption)
{
    int x0 = col * kTileW + (kTileW - tile->width) / 2;
    int y0 = row * (kTileH + kBand) + (kTileH - tile->height) / 2;
    for (int y = 0; y < tile->height && y < kTileH; ++y)
        memcpy(at(sheet, x0, y0 + y), at(tile, 0, y), (size_t)tile->width * 3);
    __qx_rgba_ white = {255, 255, 255, 255};
    double w = qxdemoTextWidth(caption, 16);
    qxdemoText(sheet, col * kTileW + (kTileW - w) / 2, row * (kTileH + kBand) + kTileH + 21, 16,
               caption, white);
}

/* A gray picture made RGB, in place. */
static QxImage *asRgb(QxImage *img)
{
    if (img && img->imageType == QIT_GRAY)
        qxiConvert(img, -1, NULL);
    return img;
}

/* The Sobel gradient magnitude as a picture: the largest channel's
 * magnitude, half of it as the gray level. */
static QxImage *edges(const QxImage *rgb)
{
    QxMatrix *gx = qxfSobel(rgb, 1, 0, 3, NULL), *gy = qxfSobel(rgb, 0, 1, 3, NULL);
    QxMatrix *mag = gx && gy ? qxfMagnitude(gx, gy, NULL) : NULL;
    QxImage *out = mag ? qxCreateImage(QIT_RGB, rgb->width, rgb->height) : NULL;
    if (out)
        for (int y = 0; y < rgb->height; ++y) {
            const float *m = (const float *)(mag->data.ptr + (int64_t)y * mag->pitch);
            for (int x = 0; x < rgb->width; ++x) {
                float v = fmaxf(m[3 * x], fmaxf(m[3 * x + 1], m[3 * x + 2])) / 2;
                uint8_t g = (uint8_t)(v > 255 ? 255 : v);
                memset(at(out, x, y), g, 3);
            }
        }
    qxDestroyMatrix(gx);
    qxDestroyMatrix(gy);
    qxDestroyMatrix(mag);
    return out;
}

/* Fits an image into a tile, keeping its proportions (area averaging). */
static QxImage *fit(const QxImage *img)
{
    double s = fmin((double)kTileW / img->width, (double)kTileH / img->height);
    int w = (int)(img->width * s), h = (int)(img->height * s);
    return qxfResize(img, w < 1 ? 1 : w, h < 1 ? 1 : h, s < 1 ? QXF_AREA : QXF_CUBIC, NULL);
}

int main(int argc, char **argv)
{
    const char *input = argc > 1 ? argv[1] : QX_FILTERS_IMAGE;
    const char *output = argc > 2 ? argv[2] : "filters.png";
    FILE *probe = argc > 1 ? NULL : fopen(input, "rb");
    if (argc <= 1) {
        if (probe)
            fclose(probe);
        else
            input = QX_SAMPLE_IMAGE;
    }
    QxImage *picture = asRgb(qxLoadImage(input, NULL, 0));
    if (!picture)
        return failed(input);
    if (picture->imageType == QIT_RGBA)
        qxiConvert(picture, 5, NULL);
    QxImage *tile = fit(picture);
    if (!tile)
        return failed("qxfResize");

    /* Salt and pepper on 6 % of the pixels, from a fixed seed. */
    QxImage *noisy = qxiDuplicate(tile, NULL);
    srand(7);
    for (int y = 0; y < noisy->height; ++y)
        for (int x = 0; x < noisy->width; ++x)
            if (rand() % 100 < 6)
                memset(at(noisy, x, y), rand() % 2 ? 255 : 0, 3);

    const double w = tile->width, h = tile->height;
    const __qx_point_f64_ corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    const __qx_point_f64_ keystone[4] = {
        {w * 0.18, h * 0.08}, {w * 0.86, 0}, {w - 1, h - 1}, {0, h * 0.9}};
    QxfPerspective persp;
    if (!qxfPerspectiveFromPoints(corners, keystone, &persp))
        return failed("qxfPerspectiveFromPoints");
    /* A detail a quarter of the tile across, off the centre. */
    QxImage detail = *tile;
    detail.bVirtual = 1;
    detail.pHeap = NULL;
    detail.width = tile->width / 4;
    detail.height = tile->height / 4;
    detail.data.ptr = at(tile, tile->width / 2, tile->height / 3);
    detail.size = (int64_t)(detail.height - 1) * tile->pitch + (int64_t)detail.width * 3;

    QxImage *rotated = qxfRotate(tile, 17, (w - 1) / 2, (h - 1) / 2, 1, QXF_LINEAR, 0x303030, NULL);
    QxImage *results[kCols * kRows] = {
        qxiDuplicate(tile, NULL),
        qxiDuplicate(noisy, NULL),
        qxfMedian(noisy, 5, NULL),
        qxfGaussian(tile, 2.5, 0, NULL),
        edges(tile),
        rotated ? fit(rotated) : NULL,
        qxfWarpPerspective(tile, &persp, tile->width, tile->height, QXF_LINEAR, 0x303030, NULL),
        qxfResize(&detail, detail.width * 4, detail.height * 4, QXF_NEAREST, NULL),
        qxfResize(&detail, detail.width * 4, detail.height * 4, QXF_CUBIC, NULL),
    };
    const char *captions[kCols * kRows] = {"original",
                                           "6 % salt and pepper",
                                           "median 5 x 5 of the noisy one",
                                           "Gaussian, sigma 2.5",
                                           "Sobel gradient magnitude",
                                           "turned 17\xc2\xb0, grown to fit",
                                           "perspective from 4 point pairs",
                                           "detail x4, nearest",
                                           "detail x4, bicubic"};

    QxImage *sheet = qxCreateImage(QIT_RGB, kCols * kTileW, kRows * (kTileH + kBand));
    if (!sheet)
        return failed("qxCreateImage");
    qxiFlood(sheet, 0x30);
    int status = 0;
    for (int i = 0; i < kCols * kRows; ++i) {
        if (!results[i]) {
            status = failed(captions[i]);
            continue;
        }
        place(sheet, results[i], i % kCols, i / kCols, captions[i]);
        qxDestroyImage(results[i]);
    }
    if (qxSaveImage(sheet, output, "png", 0))
        printf("filters and transforms of %s: %s\n", input, output);
    else
        status = failed(output);
    qxDestroyImage(sheet);
    qxDestroyImage(rotated);
    qxDestroyImage(noisy);
    qxDestroyImage(tile);
    qxDestroyImage(picture);
    return status;
}

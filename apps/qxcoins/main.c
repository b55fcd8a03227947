/* qxcoins - counts the coins of a photograph: the road from a gray picture
 * to one blob per coin, as a host of the SDK walks it.
 *
 *   1. adaptive threshold (local mean over 101 x 101, 8 levels above it):
 *      the background's shading defeats one global level;
 *   2. open with a 5 x 5 ellipse: specks and hairline bridges go;
 *   3. fill holes: dark details inside a coin become coin;
 *   4. remove objects under 600 pixels: what is left of the shading;
 *   5. split touching round objects (radius 10 and up);
 *   6. label, 8-connected, and measure each coin.
 *
 * Prints one line per coin and writes a picture: the photograph with every
 * coin tinted in its own colour, boxed and numbered, the pixels the split
 * removed in red, and below it the count and the steps that led to it.  A
 * plain C99 program on the public headers (and the demos' caption helper).
 *
 * qxcoins [picture [output.png]]: the picture defaults to scikit-image's
 * coins sample; when it is missing the program says so and exits 0. */
#include "caption.h"

#include <qx/envo.h>
#include <qx/morfo.h>
#include <qx/pixo.h>
#include <qx/porta.h>
#include <qx/survo.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QX_COINS_IMAGE
#define QX_COINS_IMAGE "/usr/lib/python3/dist-packages/skimage/data/coins.png"
#endif

typedef struct Rgb {
    uint8_t r, g, b;
} Rgb;

static const Rgb kPalette[] = {{235, 50, 50},  {40, 205, 70}, {255, 150, 0}, {60, 140, 255},
                               {225, 60, 225}, {0, 200, 215}, {245, 225, 0}};

static uint8_t *pixel(const QxImage *img, int x, int y)
{
    return img->data.ptr + (int64_t)y * img->pitch +
           (int64_t)x * (img->imageType == QIT_RGB ? 3 : 1);
}

static void plot(QxImage *rgb, int x, int y, Rgb c)
{
    if (x < 0 || y < 0 || x >= rgb->width || y >= rgb->height)
        return;
    uint8_t *p = pixel(rgb, x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

/* Half the picture's gray, half the colour. */
static void tint(QxImage *rgb, int x, int y, Rgb c)
{
    uint8_t *p = pixel(rgb, x, y);
    p[0] = (uint8_t)((p[0] + c.b) / 2);
    p[1] = (uint8_t)((p[1] + c.g) / 2);
    p[2] = (uint8_t)((p[2] + c.r) / 2);
}

static int fail(const char *what)
{
    const int32_t code = qxGetLastError();
    fprintf(stderr, "qxcoins: %s failed: %s\n", what, qxGetErrorMessage(code));
    return 1;
}

/* Replaces *image by step's result (which is a new image), or answers 0. */
static int step(QxImage **image, QxImage *next)
{
    if (!next)
        return 0;
    qxDestroyImage(*image);
    *image = next;
    return 1;
}

int main(int argc, char **argv)
{
    const char *input = argc > 1 ? argv[1] : QX_COINS_IMAGE;
    const char *output = argc > 2 ? argv[2] : "coins-counted.png";
    FILE *probe = fopen(input, "rb");
    if (!probe) {
        printf("qxcoins: %s is not there (scikit-image's sample pictures come with "
               "python3-skimage); nothing to count\n",
               input);
        return 0;
    }
    fclose(probe);

    QxImage *gray = qxLoadImage(input, NULL, 0);
    if (!gray)
        return fail("loading the picture");
    if (gray->imageType != QIT_GRAY && !qxiCast(gray, QIT_GRAY)) {
        qxDestroyImage(gray);
        return fail("casting the picture to gray");
    }

    QxImage *binary = qmfAdaptiveThreshold(gray, NULL, QMF_ADAPTIVE_MEAN, 101, -8, QMF_ABOVE);
    QxElement *round = qmfCreateElement(QMF_ELLIPSE, 5, 5);
    int ok = binary && round;
    ok = ok && step(&binary, qmfMorphology(binary, NULL, round, QMF_OPEN));
    ok = ok && step(&binary, qmfFillHoles(binary, NULL, 8));
    ok = ok && step(&binary, qmfRemoveSmall(binary, NULL, 600, 8));
    QxImage *split = ok ? qmfSplitTouching(binary, NULL, 10) : NULL;
    qmfDestroyElement(round);
    int32_t count = 0;
    QxLabelNode *coins = split ? qxConvertBinToLabelE1(split, 1, &count) : NULL;
    if (!split || (!coins && count != 0)) {
        qxDestroyImage(gray);
        qxDestroyImage(binary);
        qxDestroyImage(split);
        return fail("cleaning and splitting the coins");
    }

    QxImage *rgb = qxiDuplicate(gray, NULL);
    if (!rgb || !qxiCast(rgb, QIT_RGB)) {
        qxDestroyImage(rgb);
        rgb = NULL;
    }
    printf("%-5s %7s %16s %20s\n", "coin", "area", "centroid (x, y)", "box (l, t, r, b)");
    int i = 0;
    for (const QxLabelNode *n = coins; n; n = n->next, ++i) {
        const Rgb c = kPalette[i % (int)(sizeof kPalette / sizeof kPalette[0])];
        double sx = 0, sy = 0;
        int l = gray->width, t = gray->height, r = -1, b = -1;
        for (int32_t k = 0; k < n->count; ++k) {
            const __qx_point_ p = n->pPtArr[k];
            sx += p.x;
            sy += p.y;
            l = p.x < l ? p.x : l;
            r = p.x > r ? p.x : r;
            t = p.y < t ? p.y : t;
            b = p.y > b ? p.y : b;
            if (rgb)
                tint(rgb, p.x, p.y, c);
        }
        const double cx = sx / n->count, cy = sy / n->count;
        printf("%-5d %7d   (%6.1f, %6.1f)   (%3d, %3d, %3d, %3d)\n", i + 1, n->count, cx, cy, l, t,
               r, b);
        if (rgb) {
            for (int x = l - 1; x <= r + 1; ++x) {
                plot(rgb, x, t - 1, c);
                plot(rgb, x, b + 1, c);
            }
            for (int y = t - 1; y <= b + 1; ++y) {
                plot(rgb, l - 1, y, c);
                plot(rgb, r + 1, y, c);
            }
            char number[12];
            snprintf(number, sizeof number, "%d", i + 1);
            const double size = 14;
            qxdemoText(rgb, cx - qxdemoTextWidth(number, size) / 2, cy + size / 3, size, number,
                       (__qx_rgba_){255, 255, 255, 255});
        }
    }
    /* The pixels the split took away, in red. */
    int divided = 0;
    for (int y = 0; y < binary->height; ++y)
        for (int x = 0; x < binary->width; ++x)
            if (*pixel(binary, x, y) && !*pixel(split, x, y)) {
                ++divided;
                if (rgb)
                    plot(rgb, x, y, (Rgb){255, 0, 0});
            }
    printf("\n%d coins in %s (%d pixels divided touching coins)\n", (int)count, input, divided);
    /* The count and the road to it in a band below the picture. */
    QxImage *shown = rgb ? qxdemoAddBand(rgb, 60, 24) : NULL;
    if (shown) {
        const __qx_rgba_ white = {255, 255, 255, 255}, light = {200, 200, 200, 255};
        char line[96];
        snprintf(line, sizeof line, "%d coins", (int)count);
        qxdemoText(shown, 6, rgb->height + 18, 15, line, white);
        qxdemoText(shown, 6, rgb->height + 35, 11,
                   "adaptive mean 101 x 101 / -8, open (5 x 5 ellipse),", light);
        qxdemoText(shown, 6, rgb->height + 51, 11,
                   "fill holes, remove under 600 px, split touching coins (red)", light);
    }
    int saved = shown && qxSaveImage(shown, output, "png", 0);
    qxDestroyImage(shown);
    if (saved)
        printf("annotated picture: %s\n", output);
    qxDestroyLabelList(coins);
    qxDestroyImage(rgb);
    qxDestroyImage(split);
    qxDestroyImage(binary);
    qxDestroyImage(gray);
    return saved ? 0 : fail("writing the annotated picture");
}

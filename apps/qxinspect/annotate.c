/* annotate.c - draws the result over a colour copy of the picture: each
 * blob's box, a cross at its centroid and its number, in one colour per
 * blob.  The digits come from a built-in 3 x 5 pixel font drawn twice the
 * size. */
#include "inspect.h"

#include <math.h>

typedef struct Rgb {
    uint8_t r, g, b;
} Rgb;

static const Rgb kPalette[] = {{235, 50, 50},  {40, 205, 70}, {255, 150, 0}, {60, 140, 255},
                               {225, 60, 225}, {0, 200, 215}, {245, 225, 0}};
static const Rgb kLabelBack = {20, 20, 20};

/* Rows of each digit, three bits a row, the leftmost column in bit 2. */
static const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
enum { kScale = 2, kDigitW = 3 * kScale, kDigitH = 5 * kScale, kGap = kScale };

/* Pixels outside the image are skipped.  Colour pixels are blue first. */
static void plot(QxImage *img, int x, int y, Rgb c)
{
    if (x < 0 || y < 0 || x >= img->width || y >= img->height)
        return;
    uint8_t *p = img->data.ptr + (int64_t)y * img->pitch + (int64_t)x * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

static void fillRect(QxImage *img, int x0, int y0, int x1, int y1, Rgb c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            plot(img, x, y, c);
}

static void frame(QxImage *img, int x0, int y0, int x1, int y1, Rgb c)
{
    for (int x = x0; x <= x1; ++x) {
        plot(img, x, y0, c);
        plot(img, x, y1, c);
    }
    for (int y = y0; y <= y1; ++y) {
        plot(img, x0, y, c);
        plot(img, x1, y, c);
    }
}

static void cross(QxImage *img, int cx, int cy, int arm, Rgb c)
{
    for (int d = -arm; d <= arm; ++d) {
        plot(img, cx + d, cy, c);
        plot(img, cx, cy + d, c);
    }
}

static void digit(QxImage *img, int x, int y, int value, Rgb c)
{
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[value][row] & (4 >> col))
                fillRect(img, x + col * kScale, y + row * kScale, x + col * kScale + kScale - 1,
                         y + row * kScale + kScale - 1, c);
}

/* The number on a dark plate whose top-left corner is (x, y). */
static void label(QxImage *img, int x, int y, int number, Rgb c)
{
    char text[12];
    int n = snprintf(text, sizeof text, "%d", number);
    int width = n * kDigitW + (n - 1) * kGap;
    fillRect(img, x, y, x + width + 3, y + kDigitH + 3, kLabelBack);
    for (int i = 0; i < n; ++i)
        digit(img, x + 2 + i * (kDigitW + kGap), y + 2, text[i] - '0', c);
}

void annotate(QxImage *rgb, const BlobMeasure *m, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const Rgb c = kPalette[i % (int32_t)(sizeof kPalette / sizeof kPalette[0])];
        const int x0 = m[i].offset.x - 1, y0 = m[i].offset.y - 1;
        const int x1 = m[i].offset.x + m[i].width, y1 = m[i].offset.y + m[i].height;
        frame(rgb, x0, y0, x1, y1, c);
        cross(rgb, (int)lroundf(m[i].centroid.x), (int)lroundf(m[i].centroid.y), 4, c);
        /* The number sits above the box, or inside its top when the box
         * touches the top of the picture. */
        const int plateH = kDigitH + 4;
        label(rgb, x0, y0 - plateH >= 0 ? y0 - plateH : y0 + 1, (int)(i + 1), c);
    }
}

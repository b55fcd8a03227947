/* qxcuts - the path cut tool at work: all fourteen cut shapes laid over the
 * sample picture, shot, drawn through the drawing library, and the profile
 * each one sampled plotted below the picture in the same colour.
 *
 *   qxcuts [picture] [output.png]
 *
 * The picture is shown twice its size (the drawing layers carry a zoom of
 * 2); the profiles sit in a panel of the same 5 x 3 cells below it, the cut
 * of each cell drawn over the picture's cell of the same place.  Each cell
 * is labelled with its shape's name, and a band at the bottom says what the
 * grid and the profiles are.  A plain C99 program over the public headers. */
#include <qx/qx.h>

#include "caption.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QX_SAMPLE_IMAGE
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

enum { kZoom = 2, kCols = 5, kRows = 3, kPlotH = 70, kShapes = 14 };

static const __qx_rgba_ kPalette[kShapes] = {
    {235, 50, 50, 255},   {40, 205, 70, 255},   {255, 150, 0, 255},  {60, 140, 255, 255},
    {225, 60, 225, 255},  {0, 200, 215, 255},   {245, 225, 0, 255},  {255, 90, 140, 255},
    {150, 110, 255, 255}, {120, 230, 160, 255}, {255, 190, 90, 255}, {90, 200, 255, 255},
    {255, 255, 255, 255}, {200, 255, 60, 255}};

static const char *const kNames[kShapes] = {
    "point",    "line",    "arc",          "circle",  "bull's-eye", "rake",          "spoke",
    "polyline", "ellipse", "two segments", "polygon", "arch",       "free segments", "rectangle"};

/* Geometry a little livelier than the defaults, where a default is plain. */
static void shape(QxCut *cut, int type)
{
    switch (type) {
    case QCT_BULLSEYE: qctSetGeometry(cut, 4, 4); break;
    case QCT_RAKE:
        qctSetGeometry(cut, 5, 6);
        qctSetGeometry(cut, 4, 20);
        break;
    case QCT_SPOKE:
        qctSetGeometry(cut, 5, 8);
        qctSetGeometry(cut, 4, 10);
        break;
    case QCT_ELLIPSE:
        qctSetGeometry(cut, 2, 28);
        qctSetGeometry(cut, 3, 13);
        qctSetGeometry(cut, 4, 30);
        qctSetGeometry(cut, 0, 38);
        qctSetGeometry(cut, 1, 45);
        break;
    case QCT_ARCH:
        qctSetGeometry(cut, 0, 62);
        qctSetGeometry(cut, 1, 72);
        qctSetGeometry(cut, 2, 20);
        qctSetGeometry(cut, 3, 50);
        qctSetGeometry(cut, 6, 3);
        break;
    case QCT_ARC:
        qctSetGeometry(cut, 3, 120);
        qctSetGeometry(cut, 4, 330);
        qctSetGeometry(cut, 1, 50);
        break;
    case QCT_ANYSEG: {
        const double v[] = {8, 20, 70, 40, 8, 60, 70, 85};
        qctSetGeometry(cut, -1, 4);
        for (int i = 0; i < 8; ++i)
            qctSetGeometry(cut, i, v[i]);
        break;
    }
    case QCT_SQUARE:
        qctSetGeometry(cut, 1, 25);
        qctSetGeometry(cut, 3, 75);
        qctSetGeometry(cut, 4, 20);
        break;
    case QCT_POINT:
        qctSetGeometry(cut, 0, 40);
        qctSetGeometry(cut, 1, 50);
        break;
    case QCT_LINE:
        qctSetGeometry(cut, 1, 20);
        qctSetGeometry(cut, 3, 80);
        break;
    case QCT_CIRCLE:
        qctSetGeometry(cut, 0, 40);
        qctSetGeometry(cut, 1, 50);
        qctSetGeometry(cut, 2, 28);
        break;
    default: break;
    }
    qctUpdateMap(cut);
}

static int itemCount(const QxCut *cut)
{
    int total = 0;
    for (int p = 0; p < qctGetCount(cut); ++p)
        total += qctGetPathLength(qctGetAt(cut, p));
    return total;
}

/* Gray value of an item: the mean of its channels. */
static double level(const QxPath *path, int i)
{
    double sum = 0;
    for (int k = 0; k < path->channel; ++k)
        sum += path->pItemArray[i].value[k];
    return path->channel > 0 ? sum / path->channel : 0;
}

/* The profile of a cut in its panel cell (canvas of the panel layer): every
 * item of every path in map order, left to right; a thin mark between paths. */
static void plotProfile(QxgContext *dc, const QxCut *cut, int cx, int cy, int cw, int ch)
{
    const int total = itemCount(cut);
    if (total < 2)
        return;
    __qx_point_ *pts = malloc(sizeof *pts * (size_t)total);
    if (!pts)
        return;
    int n = 0;
    for (int p = 0; p < qctGetCount(cut); ++p) {
        const QxPath *path = qctGetAt(cut, p);
        for (int i = 0; i < path->length; ++i, ++n) {
            pts[n].x = cx + 4 + (int)((double)n * (cw - 8) / (total - 1));
            pts[n].y = cy + ch - 4 - (int)(level(path, i) * (ch - 8) / 255.0);
        }
        if (p + 1 < qctGetCount(cut))
            qxgDrawLine(dc, pts[n - 1].x, cy + 2, pts[n - 1].x, cy + 6, NULL);
    }
    qxgDrawPolyline(dc, pts, total, NULL);
    free(pts);
}

/* The picture twice its size into the top of out (both QIT_RGB). */
static void blowUp(const QxImage *src, QxImage *out)
{
    for (int y = 0; y < src->height * kZoom; ++y)
        for (int x = 0; x < src->width * kZoom; ++x)
            memcpy(out->data.ptr + (int64_t)y * out->pitch + x * 3,
                   src->data.ptr + (int64_t)(y / kZoom) * src->pitch + (x / kZoom) * 3, 3);
}

/* The rendered picture with each cell's shape named (in the picture and in
 * the panel, in the cut's colour) and a band below saying what is shown. */
static QxImage *caption(const QxImage *rendered, int cellW, int cellH, int panelTop)
{
    enum { kBand = 56 };
    const __qx_rgba_ white = {235, 235, 235, 255};
    QxImage *out = qxdemoAddBand(rendered, kBand, 24);
    if (!out)
        return NULL;
    for (int type = 0; type < kShapes; ++type) {
        const int x = (type % kCols) * cellW * kZoom + 6, row = type / kCols;
        qxdemoText(out, x, row * cellH * kZoom + 16, 13, kNames[type], kPalette[type]);
        qxdemoText(out, x + 14, panelTop + row * kPlotH * kZoom + 16, 11, kNames[type],
                   kPalette[type]);
    }
    const int y = rendered->height + 18;
    qxdemoText(out, 8, y, 12,
               "The fourteen cut shapes, one per cell of the dotted 5 x 3 grid, drawn over the "
               "picture (shown twice its size).",
               white);
    qxdemoText(out, 8, y + 17, 12,
               "Below: the gray level each cut sampled along its paths, left to right in path "
               "order, in the cut's colour;",
               white);
    qxdemoText(out, 8, y + 34, 12, "a tick at the top marks where the next path of the cut begins.",
               white);
    return out;
}

int main(int argc, char **argv)
{
    const char *input = argc > 1 ? argv[1] : QX_SAMPLE_IMAGE;
    const char *output = argc > 2 ? argv[2] : "parts-cuts.png";
    QxImage *picture = qxLoadImage(input, NULL, 0);
    if (!picture || picture->imageType != QIT_RGB) {
        fprintf(stderr, "qxcuts: cannot read %s as an RGB picture\n", input);
        qxDestroyImage(picture);
        return 1;
    }
    const int w = picture->width, h = picture->height;
    const int cellW = w / kCols, cellH = h / kRows;
    const int outW = w * kZoom, panelTop = h * kZoom, outH = panelTop + kRows * kPlotH * kZoom;
    QxImage *out = qxCreateImage(QIT_RGB, outW, outH);
    QxgContext *dc = qxgCreateContext(NULL, outW, outH, QX_CONTEXT_RETAINED, 0);
    if (!out || !dc) {
        fprintf(stderr, "qxcuts: out of memory\n");
        return 1;
    }
    memset(out->data.ptr, 0, (size_t)out->size);
    blowUp(picture, out);
    for (int y = panelTop; y < outH; ++y)
        memset(out->data.ptr + (int64_t)y * out->pitch, 24, (size_t)outW * 3);

    /* Layer 1: the picture's canvas, zoomed; layer 2: the profile panel. */
    qxgSetLayerTransform(dc, 1, 0, 0, kZoom);
    qxgSetLayerTransform(dc, 2, 0, panelTop, kZoom);
    __g_pen_ pen = {2, {255, 255, 255, 255}, QXG_PEN_SOLID};
    __g_pen_ grid = {1, {90, 90, 90, 255}, QXG_PEN_DOT};
    __g_pen_ *old = qxgSelectPen(dc, &grid);
    qxgSetCurrentLayer(dc, 2);
    for (int i = 0; i < kCols * kRows; ++i) {
        __qx_rect r = {(i % kCols) * cellW, (i / kCols) * kPlotH, (i % kCols + 1) * cellW - 1,
                       (i / kCols + 1) * kPlotH - 1};
        qxgDrawRect(dc, r, 0, NULL);
    }
    qxgSetCurrentLayer(dc, 1);
    for (int i = 0; i < kCols * kRows; ++i) {
        __qx_rect r = {(i % kCols) * cellW, (i / kCols) * cellH, (i % kCols + 1) * cellW - 1,
                       (i / kCols + 1) * cellH - 1};
        qxgDrawRect(dc, r, 0, NULL);
    }

    qxgSelectPen(dc, &pen);
    for (int type = 0; type < kShapes; ++type) {
        QxCut *cut = qxCreateCut(type);
        if (!cut)
            continue;
        shape(cut, type);
        const int col = type % kCols, row = type / kCols;
        qctMove(cut, col * cellW, row * cellH);
        qctShot(cut, picture, 0, 0);

        pen.colour = kPalette[type]; /* the selected pen is used by reference */
        qxgSetCurrentLayer(dc, 1);
        qctDraw(cut, dc, NULL);
        qxgSetCurrentLayer(dc, 2);
        pen.width = 1;
        plotProfile(dc, cut, col * cellW, row * kPlotH, cellW, kPlotH);
        pen.width = 2;

        __qx_rect_f64_ b = qctGetBoundRect(cut);
        printf("%-2d %-13s paths %-3d items %-5d bounds (%.1f, %.1f)-(%.1f, %.1f)\n", type,
               kNames[type], qctGetCount(cut), itemCount(cut), b.left, b.top, b.right, b.bottom);
        qxDestroyCut(cut);
    }
    qxgSelectPen(dc, old);
    QxImage *captioned = qxgRenderToImage(dc, out, 0) ? caption(out, cellW, cellH, panelTop) : NULL;
    int ok = captioned && qxSaveImage(captioned, output, NULL, 0);
    printf("%s %s\n", ok ? "wrote" : "could not write", output);
    qxgDestroyContext(dc);
    qxDestroyImage(captioned);
    qxDestroyImage(out);
    qxDestroyImage(picture);
    return ok ? 0 : 1;
}

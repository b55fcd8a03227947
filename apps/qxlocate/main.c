/* qxlocate - shape models at work: the angle bracket of the sample picture
 * is learnt once, then found on a belt where copies of it lie at other
 * angles and sizes among copies of the picture's other parts, one of them
 * partly under a sheet.  Each found bracket is drawn with its model's edge
 * points at the found pose, its template box and an arrow along its own x
 * axis, and labelled with its angle, scale and score.
 *
 *   qxlocate [picture] [output.png]
 *
 * The belt is the picture's own empty top strip, mirrored to fill the
 * scene; the parts are pasted from the picture by bilinear sampling,
 * blended at their anti-aliased edges by their brightness.  A plain C99
 * program over the public headers. */
#include <qx/qx.h>

#include "caption.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef QX_SAMPLE_IMAGE
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

/* The bracket in the sample picture, with a margin; the belt strip. */
enum { kOx = 119, kOy = 151, kTw = 103, kTh = 117, kStrip = 34, kMaxFound = 12 };
enum { kW = 720, kH = 480 };

typedef struct Part {
    int ox, oy, w, h;          /* its cut in the picture */
    double x, y, angle, scale; /* where it goes */
} Part;

/* Six brackets, then the other parts of the picture. */
static const Part kParts[] = {{kOx, kOy, kTw, kTh, 105.3, 112.6, 20.0, 1.0},
                              {kOx, kOy, kTw, kTh, 340.8, 110.2, -75.0, 0.9},
                              {kOx, kOy, kTw, kTh, 600.4, 125.7, 160.0, 1.15},
                              {kOx, kOy, kTw, kTh, 120.2, 360.9, -130.0, 1.05},
                              {kOx, kOy, kTw, kTh, 385.6, 350.3, 60.0, 0.85},
                              {kOx, kOy, kTw, kTh, 610.1, 365.5, -20.0, 1.25},
                              {35, 35, 90, 90, 235.0, 235.0, 0.0, 0.9},
                              {165, 40, 85, 80, 480.0, 235.0, 25.0, 1.0},
                              {258, 45, 135, 95, 250.0, 440.0, -10.0, 0.8},
                              {238, 190, 114, 80, 470.0, 40.0, 200.0, 0.9},
                              {33, 190, 65, 65, 40.0, 235.0, 0.0, 1.0}};
enum { kBrackets = 6, kCovered = 4 };

static double clampd(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* Bilinear sample of channel c of an RGB picture at (x, y); -1 outside. */
static double sample(const QxImage *img, double x, double y, int c)
{
    if (!(x >= 0 && y >= 0 && x <= img->width - 1 && y <= img->height - 1))
        return -1;
    int x0 = (int)x, y0 = (int)y;
    if (x0 > img->width - 2)
        x0 = img->width - 2;
    if (y0 > img->height - 2)
        y0 = img->height - 2;
    const double fx = x - x0, fy = y - y0;
    const uint8_t *r0 = img->data.ptr + (int64_t)y0 * img->pitch + x0 * 3 + c;
    const uint8_t *r1 = r0 + img->pitch;
    const double top = r0[0] + (r0[3] - r0[0]) * fx, bottom = r1[0] + (r1[3] - r1[0]) * fx;
    return top + (bottom - top) * fy;
}

/* The belt: the picture's empty top strip, mirrored down and across. */
static void belt(const QxImage *pic, QxImage *out)
{
    for (int y = 0; y < out->height; ++y) {
        const int band = y / kStrip, sy = band % 2 ? kStrip - 1 - y % kStrip : y % kStrip;
        for (int x = 0; x < out->width; ++x) {
            const int tile = x / pic->width;
            const int sx = tile % 2 ? pic->width - 1 - x % pic->width : x % pic->width;
            memcpy(out->data.ptr + (int64_t)y * out->pitch + x * 3,
                   pic->data.ptr + (int64_t)sy * pic->pitch + sx * 3, 3);
        }
    }
}

/* Pastes a part's cut at its pose: scene point q samples the picture at
 * c + R^T (q - (x, y)) / scale inside the cut; the part's own pixels are
 * blended in by their brightness over the belt's (anti-aliased edges). */
static void paste(const QxImage *pic, QxImage *scene, const Part *p)
{
    const double a = p->angle * 3.14159265358979323846 / 180.0, c = cos(a), s = sin(a);
    const double cx = (p->w - 1) * 0.5 + p->ox, cy = (p->h - 1) * 0.5 + p->oy;
    const double reach = 0.5 * hypot(p->w, p->h) * p->scale + 2;
    /* The picture's belt beside the part: the cut's top-left pixel. */
    const uint8_t *corner = pic->data.ptr + (int64_t)p->oy * pic->pitch + p->ox * 3;
    const double belt[3] = {corner[0], corner[1], corner[2]};
    const double beltGray = (belt[0] + belt[1] + belt[2]) / 3 + 2;
    for (int v = (int)(p->y - reach); v <= (int)(p->y + reach); ++v)
        for (int u = (int)(p->x - reach); u <= (int)(p->x + reach); ++u) {
            if (u < 0 || v < 0 || u >= scene->width || v >= scene->height)
                continue;
            const double dx = u - p->x, dy = v - p->y;
            const double px = cx + (c * dx - s * dy) / p->scale;
            const double py = cy + (s * dx + c * dy) / p->scale;
            if (px < p->ox || py < p->oy || px > p->ox + p->w - 1 || py > p->oy + p->h - 1)
                continue;
            double rgb[3], gray = 0;
            for (int k = 0; k < 3; ++k) {
                rgb[k] = sample(pic, px, py, k);
                gray += rgb[k] / 3;
            }
            /* The sampled pixel is the picture's belt b and the part mixed by
             * the part's cover a; the same mix over this belt d is the
             * sample plus (1 - a)(d - b). */
            const double alpha = clampd((gray - beltGray) / 150, 0, 1);
            if (alpha <= 0)
                continue;
            uint8_t *d = scene->data.ptr + (int64_t)v * scene->pitch + u * 3;
            for (int k = 0; k < 3; ++k)
                d[k] = (uint8_t)clampd(rgb[k] + (1 - alpha) * (d[k] - belt[k]) + 0.5, 0, 255);
        }
}

/* A grey sheet over a part's right side, from share of its width before its
 * centre on (the part there is hidden). */
static void sheet(QxImage *scene, const Part *p, double share)
{
    const double half = 0.5 * p->w * p->scale;
    for (int v = (int)(p->y - 80); v < (int)(p->y + 80); ++v)
        for (int u = (int)(p->x + half * (1 - 2 * share)); u < (int)(p->x + half + 12); ++u)
            if (u >= 0 && v >= 0 && u < scene->width && v < scene->height) {
                uint8_t *d = scene->data.ptr + (int64_t)v * scene->pitch + u * 3;
                d[0] = 118;
                d[1] = 112;
                d[2] = 106;
            }
}

static const __qx_rgba_ kPalette[] = {{255, 80, 60, 255},  {60, 220, 90, 255},  {255, 170, 0, 255},
                                      {70, 160, 255, 255}, {230, 70, 230, 255}, {0, 215, 215, 255},
                                      {250, 240, 60, 255}, {255, 120, 170, 255}};

/* Model points, template box and x-axis arrow of one match. */
static void drawMatch(QxgContext *dc, const QxShapeModel *model, const QxShapeMatch *m,
                      __qx_rgba_ colour)
{
    __g_pen_ pen = {2, colour, QXG_PEN_SOLID};
    __g_pen_ *old = qxgSelectPen(dc, &pen);
    const int n = qxGetShapeModelPoints(model, m, NULL, 0);
    __qx_point_f64_ *pts = n > 0 ? malloc(sizeof *pts * (size_t)n) : NULL;
    if (pts && qxGetShapeModelPoints(model, m, pts, n) == n)
        for (int i = 0; i < n; ++i)
            qxgDrawPoint(dc, (int)lround(pts[i].x), (int)lround(pts[i].y), NULL);
    free(pts);

    const double a = m->angle * 3.14159265358979323846 / 180.0;
    const double c = cos(a) * m->scale, s = sin(a) * m->scale;
    const double hx = (kTw - 1) * 0.5, hy = (kTh - 1) * 0.5;
    const double bx[4] = {-hx, hx, hx, -hx}, by[4] = {-hy, -hy, hy, hy};
    __qx_point_ box[4];
    for (int k = 0; k < 4; ++k) {
        box[k].x = (int32_t)lround(m->x + c * bx[k] + s * by[k]);
        box[k].y = (int32_t)lround(m->y - s * bx[k] + c * by[k]);
    }
    pen.width = 1;
    pen.style = QXG_PEN_DASH;
    qxgDrawPolygon(dc, box, 4, 0, NULL);
    pen.width = 2;
    pen.style = QXG_PEN_SOLID;
    const int ex = (int)lround(m->x + c * 45), ey = (int)lround(m->y - s * 45);
    qxgDrawLine(dc, (int)lround(m->x), (int)lround(m->y), ex, ey, NULL);
    qxgDrawCircle(dc, (int)lround(m->x), (int)lround(m->y), 3, 0, NULL);
    qxgSelectPen(dc, old);
}

int main(int argc, char **argv)
{
    const char *input = argc > 1 ? argv[1] : QX_SAMPLE_IMAGE;
    const char *output = argc > 2 ? argv[2] : "parts-located.png";
    QxImage *picture = qxLoadImage(input, NULL, 0);
    if (!picture || picture->imageType != QIT_RGB || picture->width < kOx + kTw ||
        picture->height < kOy + kTh) {
        fprintf(stderr, "qxlocate: cannot read %s as the RGB sample picture\n", input);
        qxDestroyImage(picture);
        return 1;
    }
    const int w = kW, h = kH;
    QxImage *scene = qxCreateImage(QIT_RGB, w, h);
    QxImage *gray = qxCreateImage(QIT_GRAY, w, h);
    QxImage *templ = qxCreateImage(QIT_GRAY, kTw, kTh);
    QxgContext *dc = qxgCreateContext(NULL, w, h, QX_CONTEXT_RETAINED, 0);
    if (!scene || !gray || !templ || !dc) {
        fprintf(stderr, "qxlocate: out of memory\n");
        return 1;
    }
    belt(picture, scene);
    for (size_t i = 0; i < sizeof kParts / sizeof kParts[0]; ++i)
        paste(picture, scene, &kParts[i]);
    sheet(scene, &kParts[kCovered], 0.1);
    /* Gray versions of the template (cut from the picture) and the scene. */
    if (!qxiCvt24To8Ex(scene, gray, 0)) {
        fprintf(stderr, "qxlocate: gray conversion failed\n");
        return 1;
    }
    for (int y = 0; y < kTh; ++y)
        for (int x = 0; x < kTw; ++x) {
            const uint8_t *p =
                picture->data.ptr + (int64_t)(kOy + y) * picture->pitch + (kOx + x) * 3;
            templ->data.ptr[(int64_t)y * templ->pitch + x] =
                (uint8_t)((7472 * p[0] + 38469 * p[1] + 19595 * p[2] + 32768) >> 16);
        }

    QxShapeModelParams params;
    qxInitShapeModelParams(&params);
    params.scaleMin = 0.8;
    params.scaleMax = 1.3;
    QxShapeModel *model = qxCreateShapeModel(templ, NULL, &params);
    if (!model) {
        fprintf(stderr, "qxlocate: no model: %s\n", qxGetErrorMessage(qxGetLastError()));
        return 1;
    }
    QxShapeModelInfo info;
    qxGetShapeModelInfo(model, &info);
    QxShapeMatch found[kMaxFound];
    const clock_t t0 = clock();
    const int n = qxFindShapeModel(model, gray, 0.6, kMaxFound, 0.5, found, kMaxFound);
    const double ms = 1000.0 * (double)(clock() - t0) / CLOCKS_PER_SEC;
    if (n < 0) {
        fprintf(stderr, "qxlocate: search failed: %s\n", qxGetErrorMessage(qxGetLastError()));
        return 1;
    }
    printf("model: %d x %d template, %d edge points, %d levels, angle step %.2f deg, "
           "scale 0.8-1.3 step %.3f\n",
           kTw, kTh, info.numPoints[0], info.params.numLevels, info.params.angleStep,
           info.params.scaleStep);
    printf("found %d brackets in %d x %d pixels in %.1f ms:\n", n, w, h, ms);
    printf("  #        x        y    angle   scale  score\n");
    for (int i = 0; i < n; ++i) {
        printf("  %d  %7.2f  %7.2f  %7.2f  %6.3f  %5.3f\n", i + 1, found[i].x, found[i].y,
               found[i].angle, found[i].scale, found[i].score);
        drawMatch(dc, model, &found[i], kPalette[i % 8]);
    }

    QxImage *captioned = NULL;
    if (qxgRenderToImage(dc, scene, 0))
        captioned = qxdemoAddBand(scene, 60, 24);
    if (captioned) {
        const __qx_rgba_ white = {235, 235, 235, 255};
        for (int i = 0; i < n; ++i) {
            char label[64];
            snprintf(label, sizeof label, "%d: %.1f deg x%.2f  %.2f", i + 1, found[i].angle,
                     found[i].scale, found[i].score);
            qxdemoText(captioned, clampd(found[i].x - 40, 2, w - 4 - qxdemoTextWidth(label, 12)),
                       clampd(found[i].y - 60 * found[i].scale, 14, h - 4), 12, label,
                       kPalette[i % 8]);
        }
        char line[160];
        snprintf(line, sizeof line,
                 "The sample picture's bracket, learnt once: found %d of %d (one partly under a "
                 "sheet) at any angle, scale 0.8-1.3, in %.0f ms.",
                 n, kBrackets, ms);
        qxdemoText(captioned, 8, h + 20, 11, line, white);
        qxdemoText(captioned, 8, h + 38, 11,
                   "Dots: its edge points at the found pose; dashes: its template box; arrow: its "
                   "x axis; label: angle, scale, score.",
                   white);
    }
    const int ok = captioned && qxSaveImage(captioned, output, NULL, 0);
    printf("%s %s\n", ok ? "wrote" : "could not write", output);
    qxDestroyShapeModel(model);
    qxgDestroyContext(dc);
    qxDestroyImage(captioned);
    qxDestroyImage(templ);
    qxDestroyImage(gray);
    qxDestroyImage(scene);
    qxDestroyImage(picture);
    return ok ? 0 : 1;
}

/* qxgauge - gauging at work on the sample picture: the washer's rim and
 * hole found by spokes, the tilted plate's upper side found by a rake, and
 * the width of the L's upright measured as a pair of edges; each drawn over
 * the picture (twice its size) with its value, and the sub-pixel edges of
 * the hex nut traced in thin lines.
 *
 *   qxgauge [picture] [output.png]
 *
 * The geometry is drawn through the drawing library (canvo); the value
 * labels are set with Cairo on the same pixels.  A plain C99 program over
 * the public headers. */
#include <qx/qx.h>

#include <cairo.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QX_SAMPLE_IMAGE
/* The picture read when no path is given. The measuring positions below are fixed pixel
   coordinates, so another picture is measured at the same places. */
#define QX_SAMPLE_IMAGE "examples/parts.png"
#endif

/* kZoom is the display scale, kBand the height in display pixels of the text band under the
   picture, and kMaxPoints the capacity of each gauge point array handed to the finders. */
enum { kZoom = 2, kBand = 124, kMaxPoints = 64 };

/* One colour per measurement. kTooth outlines search regions, kReject marks points the fit did not
   use, and kEdges traces the sub-pixel chains. */
static const __qx_rgba_ kCircle = {60, 220, 90, 255}, kHole = {255, 170, 40, 255},
                        kLine = {80, 170, 255, 255}, kWidth = {255, 80, 200, 255},
                        kTooth = {150, 150, 160, 255}, kReject = {255, 60, 60, 255},
                        kEdges = {0, 230, 230, 255};

/* Display coordinates of image point (x, y): pixel centres sit in the
 * middle of their zoomed squares. */
static int disp(double v)
{
    /* Scales, shifts by half a zoom and rounds. With kZoom 2, x = 10 gives floor(20 + 1 + 0.5) =
       21, the second of display columns 20 and 21; x = 10.3 gives floor(22.1) = 22. */
    return (int)floor(v * kZoom + kZoom / 2.0 + 0.5);
}

static void pen(QxgContext *dc, __g_pen_ *p, __qx_rgba_ colour, int width, int style)
{
    p->colour = colour;
    p->width = width;
    p->style = style;
    qxgSelectPen(dc, p);
}

static void cross(QxgContext *dc, double x, double y)
{
    qxgDrawLine(dc, disp(x) - 4, disp(y), disp(x) + 4, disp(y), NULL);
    qxgDrawLine(dc, disp(x), disp(y) - 4, disp(x), disp(y) + 4, NULL);
}

/* A measuring rectangle's outline: centre, direction angle, length, half
 * width. */
static void rectangle(QxgContext *dc, double cx, double cy, double deg, double len, double hw)
{
    /* The corners lie ±len/2 along the direction and ±hw across it. At 0 degrees, centre (100,
       50), len 20 and hw 2, they are (90, 48), (110, 48), (110, 52), (90, 52) before disp. */
    const double a = deg * 3.14159265358979 / 180, ux = cos(a), uy = sin(a);
    __qx_point_ p[4];
    const double s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const double t = s[k][0] * len / 2, w = s[k][1] * hw;
        p[k].x = disp(cx + t * ux - w * uy);
        p[k].y = disp(cy + t * uy + w * ux);
    }
    qxgDrawPolygon(dc, p, 4, 0, NULL);
}

static void spokes(QxgContext *dc, double cx, double cy, double r, const QxCaliperParams *c)
{
    /* Spoke i sits on the circle at 360 * i / count degrees and points along the radius; the rim's
       36 spokes come one every 10 degrees. */
    for (int i = 0; i < c->count; ++i) {
        const double deg = 360.0 * i / c->count, a = deg * 3.14159265358979 / 180;
        rectangle(dc, cx + r * cos(a), cy + r * sin(a), deg, c->searchLength, c->halfWidth);
    }
}

static void points(QxgContext *dc, __g_pen_ *p, __qx_rgba_ ok, const QxGaugePoint *pts, int n)
{
    for (int i = 0; i < n; ++i) {
        pen(dc, p, pts[i].used ? ok : kReject, 1, QXG_PEN_SOLID);
        cross(dc, pts[i].x, pts[i].y);
    }
}

/* A label at display (x, y): white text on a dark plate. */
static void label(cairo_t *cr, double x, double y, __qx_rgba_ c, const char *text)
{
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    cairo_set_source_rgba(cr, 0.05, 0.06, 0.09, 0.82);
    /* The dark plate spans from ext.height + 6 above the baseline to 5 below it, and from 5 pixels
       left of x over ext.x_advance + 10. A 3-pixel stripe in the measurement's colour marks its
       left edge. */
    cairo_rectangle(cr, x - 5, y - ext.height - 6, ext.x_advance + 10, ext.height + 11);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_rectangle(cr, x - 5, y - ext.height - 6, 3, ext.height + 11);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x + 2, y);
    cairo_show_text(cr, text);
}

int main(int argc, char **argv)
{
    const char *input = argc > 1 ? argv[1] : QX_SAMPLE_IMAGE;
    const char *output = argc > 2 ? argv[2] : "parts-gauged.png";
    QxImage *picture = qxLoadImage(input, NULL, 0);
    /* Only RGB pictures are accepted, since the copy loop reads three bytes per pixel. A picture
       of another type is released before exiting. */
    if (!picture || picture->imageType != QIT_RGB) {
        fprintf(stderr, "qxgauge: cannot read %s as an RGB picture\n", input);
        qxDestroyImage(picture);
        return 1;
    }
    /* A 400 x 300 picture gives an 800 x 600 display area on an 800 x 724 canvas. */
    const int w = picture->width * kZoom, h = picture->height * kZoom, outH = h + kBand;
    QxImage *out = qxCreateImage(QIT_RGBA, w, outH);
    QxgContext *dc = qxgCreateContext(NULL, w, outH, QX_CONTEXT_RETAINED, 0);
    /* Cairo later wraps these same bytes with out->pitch as its stride, so the pitch has to equal
       the RGB24 stride for width w. */
    if (!out || !dc || out->pitch != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w)) {
        fprintf(stderr, "qxgauge: out of memory\n");
        return 1;
    }
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < w; ++x) {
            /* Nearest-neighbour zoom: display pixel (x, y) copies the three bytes of picture pixel
               (x / 2, y / 2). Rows from h on form the band in gray 22, and every fourth byte is
               set to 255. */
            uint8_t *d = out->data.ptr + (int64_t)y * out->pitch + 4 * x;
            if (y < h)
                memcpy(d,
                       picture->data.ptr + (int64_t)(y / kZoom) * picture->pitch + (x / kZoom) * 3,
                       3);
            else
                d[0] = d[1] = d[2] = 22;
            d[3] = 255;
        }

    /* The measurements. */
    QxEdgeParams ep = {1.0, 20, QXM_POLARITY_FALLING, QXM_SELECT_FIRST};
    const QxCaliperParams rim = {36, QXM_FIT_TUKEY, 20, 2}, hole = {24, QXM_FIT_TUKEY, 16, 1};
    QxFoundCircle washer, bore;
    QxGaugePoint rimPts[kMaxPoints], holePts[kMaxPoints], sidePts[kMaxPoints];
    /* Spokes around (80, 80) at radius 40 take the first falling edge. The return value counts the
       gauge points written, and only a positive count lets the circle be drawn and reported. */
    const int nRim = qxmFindCircle(picture, 80, 80, 40, &rim, &ep, &washer, rimPts, kMaxPoints);
    ep.polarity = QXM_POLARITY_RISING; /* spokes run outwards: dark hole to bright ring */
    const int nHole = qxmFindCircle(picture, 80, 80, 15, &hole, &ep, &bore, holePts, kMaxPoints);
    const double side[4] = {290, 54, 376, 77}; /* the plate's upper side, roughly */
    const QxCaliperParams rake = {10, QXM_FIT_TUKEY, 22, 2};
    ep.polarity = QXM_POLARITY_ALL;
    /* On the plate's side the edge may rise or fall, and the strongest one in each tooth is taken. */
    ep.select = QXM_SELECT_STRONGEST;
    QxFoundLine plate;
    const int nSide = qxmFindLine(picture, side[0], side[1], side[2], side[3], &rake, &ep, &plate,
                                  sidePts, kMaxPoints);
    const QxMeasureRect across = {139, 205, 0, 50, 6}; /* across the L's upright */
    QxEdgeParams pp = {1.0, 20, QXM_POLARITY_RISING, QXM_SELECT_STRONGEST};
    QxEdgePair bar;
    /* At most one edge pair is asked for; nBar above zero means bar holds it. */
    const int nBar = qxmMeasurePairs(picture, &across, &pp, &bar, 1);
    QxEdgeChains *chains = qxmEdgesSubpix(picture, 1.0, 10, 20);

    /* Geometry through canvo, in display coordinates. */
    __g_pen_ p = {1, kTooth, QXG_PEN_SOLID};
    /* The pen in place before is kept and selected again before rendering. */
    __g_pen_ *old = qxgSelectPen(dc, &p);
    if (chains) {
        pen(dc, &p, kEdges, 1, QXG_PEN_SOLID);
        for (int i = 0; i < chains->chainCount; ++i) {
            const QxEdgeChain *ch = &chains->chains[i];
            /* Only the chain's first point is tested against the box x 165..245, y 35..120. A
               chain that starts inside is drawn whole, even where it leaves the box. */
            if (ch->count < 2 || ch->points[0].x < 165 || ch->points[0].x > 245 ||
                ch->points[0].y < 35 || ch->points[0].y > 120)
                continue; /* the hex nut only */
            /* Each chain's points are rounded into display coordinates in a scratch array. A chain
               whose array cannot be allocated is left out. */
            __qx_point_ *poly = malloc(sizeof *poly * (size_t)ch->count);
            if (!poly)
                continue;
            for (int k = 0; k < ch->count; ++k) {
                poly[k].x = disp(ch->points[k].x);
                poly[k].y = disp(ch->points[k].y);
            }
            if (ch->closed)
                qxgDrawPolygon(dc, poly, ch->count, 0, NULL);
            else
                qxgDrawPolyline(dc, poly, ch->count, NULL);
            free(poly);
        }
    }
    pen(dc, &p, kTooth, 1, QXG_PEN_DOT);
    spokes(dc, 80, 80, 40, &rim);
    for (int i = 0; i < rake.count; ++i) {
        /* For 10 teeth, they sit at t = 0.05, 0.15 ... 0.95 along the segment, the first centred
           at (294.3, 55.15). Adding 90 to the side's direction, atan2(23, 86) ≈ 14.97 degrees,
           turns each tooth across the side. */
        const double t = (i + 0.5) / rake.count;
        const double deg = atan2(side[3] - side[1], side[2] - side[0]) * 180 / 3.14159265358979;
        rectangle(dc, side[0] + t * (side[2] - side[0]), side[1] + t * (side[3] - side[1]),
                  deg + 90, rake.searchLength, rake.halfWidth);
    }
    rectangle(dc, across.cx, across.cy, across.angle, across.length, across.halfWidth);
    if (nRim > 0) {
        pen(dc, &p, kCircle, 2, QXG_PEN_SOLID);
        /* The radius is scaled and rounded: 40.3 image pixels become floor(80.6 + 0.5) = 81
           display pixels. */
        qxgDrawCircle(dc, disp(washer.circle.cx), disp(washer.circle.cy),
                      (int)floor(washer.circle.radius * kZoom + 0.5), 0, NULL);
        points(dc, &p, kCircle, rimPts, nRim);
    }
    if (nHole > 0) {
        pen(dc, &p, kHole, 2, QXG_PEN_SOLID);
        qxgDrawCircle(dc, disp(bore.circle.cx), disp(bore.circle.cy),
                      (int)floor(bore.circle.radius * kZoom + 0.5), 0, NULL);
        points(dc, &p, kHole, holePts, nHole);
    }
    if (nSide > 0) {
        pen(dc, &p, kLine, 2, QXG_PEN_SOLID);
        qxgDrawLine(dc, disp(plate.start.x), disp(plate.start.y), disp(plate.end.x),
                    disp(plate.end.y), NULL);
        points(dc, &p, kLine, sidePts, nSide);
    }
    if (nBar > 0) {
        pen(dc, &p, kWidth, 2, QXG_PEN_SOLID);
        const QxEdge1D *e[2] = {&bar.first, &bar.second};
        /* A line joins the two edges, and a tick reaching 14 display pixels above and below marks
           each edge. */
        qxgDrawLine(dc, disp(e[0]->x), disp(e[0]->y), disp(e[1]->x), disp(e[1]->y), NULL);
        for (int k = 0; k < 2; ++k)
            qxgDrawLine(dc, disp(e[k]->x), disp(e[k]->y) - 14, disp(e[k]->x), disp(e[k]->y) + 14,
                        NULL);
    }
    qxgSelectPen(dc, old);
    /* The canvo drawing is rendered into out's pixels here, before Cairo sets the labels over
       them. */
    int ok = qxgRenderToImage(dc, out, 0);

    /* The values, by their objects and in the band below. */
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(out->data.ptr, CAIRO_FORMAT_RGB24, w, outH, out->pitch);
    cairo_t *cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 15);
    char text[160];
    if (nRim > 0) {
        /* The labels give diameters, twice the fitted radius, at fixed display offsets from each
           centre. */
        snprintf(text, sizeof text, "rim \xc3\x98 %.2f px", 2 * washer.circle.radius);
        label(cr, disp(washer.circle.cx) + 60, disp(washer.circle.cy) + 110, kCircle, text);
    }
    if (nHole > 0) {
        snprintf(text, sizeof text, "hole \xc3\x98 %.2f px", 2 * bore.circle.radius);
        label(cr, disp(bore.circle.cx) - 60, disp(bore.circle.cy) - 96, kHole, text);
    }
    if (nSide > 0) {
        snprintf(text, sizeof text, "side %.2f\xc2\xb0", plate.line.angle);
        label(cr, disp(plate.start.x) - 20, disp(plate.start.y) - 40, kLine, text);
    }
    if (nBar > 0) {
        snprintf(text, sizeof text, "width %.2f px", bar.width);
        label(cr, disp(bar.second.x) + 24, disp(bar.second.y) + 6, kWidth, text);
    }
    if (chains)
        label(cr, disp(170), disp(32), kEdges, "sub-pixel edges");
    cairo_set_font_size(cr, 14);
    /* Band lines have baselines h + 26, h + 52, h + 78 and h + 104. The last plate ends 5 pixels
       below its baseline, inside the 124-pixel band. */
    double y = h + 26;
    if (nRim > 0) {
        snprintf(text, sizeof text,
                 "washer rim  centre (%.3f, %.3f)  radius %.3f  rms %.3f  %d/%d spokes kept",
                 washer.circle.cx, washer.circle.cy, washer.circle.radius, washer.circle.rms,
                 washer.circle.used, nRim);
        label(cr, 14, y, kCircle, text);
        printf("%s\n", text);
        y += 26;
    }
    if (nHole > 0) {
        snprintf(text, sizeof text, "washer hole  centre (%.3f, %.3f)  radius %.3f  rms %.3f",
                 bore.circle.cx, bore.circle.cy, bore.circle.radius, bore.circle.rms);
        label(cr, 14, y, kHole, text);
        printf("%s\n", text);
        y += 26;
    }
    if (nSide > 0) {
        snprintf(text, sizeof text, "plate side  %.3f\xc2\xb0  rms %.3f  %d/%d teeth kept",
                 plate.line.angle, plate.line.rms, plate.line.used, nSide);
        label(cr, 14, y, kLine, text);
        printf("%s\n", text);
        y += 26;
    }
    if (nBar > 0) {
        snprintf(text, sizeof text, "L upright  width %.3f px at y = %.0f", bar.width, across.cy);
        label(cr, 14, y, kWidth, text);
        printf("%s\n", text);
    }
    if (chains)
        printf("sub-pixel edges  %d chains, %lld points\n", chains->chainCount,
               (long long)chains->pointCount);
    /* Pending Cairo drawing is flushed into the buffer before the surface goes and the bytes are
       written directly. */
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    for (int yy = 0; yy < outH; ++yy) /* Cairo leaves the fourth byte undefined */
        for (int x = 0; x < w; ++x)
            out->data.ptr[(int64_t)yy * out->pitch + 4 * x + 3] = 255;

    /* Saving runs only when rendering succeeded, and the exit status is 1 if either failed. */
    ok = ok && qxSaveImage(out, output, NULL, 0);
    printf("%s %s\n", ok ? "wrote" : "could not write", output);
    qxmDestroyEdgeChains(chains);
    qxgDestroyContext(dc);
    qxDestroyImage(out);
    qxDestroyImage(picture);
    return ok ? 0 : 1;
}

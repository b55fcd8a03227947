/* caption.c - demo captions: Cairo draws the text into a surface over a
 * copy of the band of rows around the text (Cairo's 32-bit pixels are
 * blue, green, red, alpha in memory on this little-endian machine, as the
 * SDK's are), which is then copied back. */
#include "caption.h"

#include <cairo.h>

#include <string.h>

static const char kFace[] = "DejaVu Sans";

/* Both qxdemoTextWidth and qxdemoText set the font through here, so a measured width matches the
   drawn text. */
static void setFont(cairo_t *cr, double size)
{
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
}

double qxdemoTextWidth(const char *text, double size)
{
    /* A 1 x 1 surface is enough, because measuring text draws nothing. A null text is measured as
       empty, which gives an advance of 0. */
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *cr = cairo_create(s);
    cairo_text_extents_t e;
    setFont(cr, size);
    cairo_text_extents(cr, text ? text : "", &e);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return e.x_advance;
}

int qxdemoText(QxImage *image, double x, double y, double size, const char *text, __qx_rgba_ colour)
{
    /* A null image gives type 0, which the check below rejects. */
    const int32_t type = image ? qxiGetImageType(image) : 0;
    const int32_t w = image ? qxiGetWidth(image) : 0, h = image ? qxiGetHeight(image) : 0;
    const int32_t bpp = type == QIT_RGBA ? 4 : 3;
    /* Only the band of rows the text can reach goes through Cairo: from an
     * ascender above the baseline to a descender below, with the outline. */
    const int32_t top = y - 1.3 * size - 3 < 0 ? 0 : (int32_t)(y - 1.3 * size - 3);
    /* For example, y = 100 and size = 14 give top 78 (from 78.8) and bottom 110, a band of 32
       rows. */
    const int32_t bottom = y + 0.5 * size + 3 > h ? h : (int32_t)(y + 0.5 * size + 3);
    cairo_surface_t *s;
    cairo_t *cr;
    unsigned char *px;
    int stride, row, col, ok;
    /* bottom <= top happens when the text lies wholly above or below the image. */
    if ((type != QIT_RGB && type != QIT_RGBA) || !text || !*text || w < 1 || bottom <= top)
        return 0;
    /* RGB24 ignores each pixel's fourth byte, so only three bytes per pixel are copied in and out,
       and an RGBA image's alpha stays as it was. */
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, bottom - top);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return 0;
    }
    /* Cairo needs a flush before its pixels are written directly and mark_dirty afterwards. */
    cairo_surface_flush(s);
    px = cairo_image_surface_get_data(s);
    stride = cairo_image_surface_get_stride(s);
    for (row = top; row < bottom; ++row) {
        /* Rows are found through the pitch, since a row may hold more bytes than w * bpp. */
        const uint8_t *src = (const uint8_t *)qxiGetData(image) + (int64_t)row * qxiGetPitch(image);
        unsigned char *dst = px + (size_t)(row - top) * stride;
        for (col = 0; col < w; ++col)
            memcpy(dst + 4 * col, src + bpp * col, 3);
    }
    cairo_surface_mark_dirty(s);
    cr = cairo_create(s);
    setFont(cr, size);
    /* The baseline moves into the band's coordinates, where row top is row 0. */
    cairo_move_to(cr, x, y - top);
    cairo_text_path(cr, text);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
    /* For example, size 14 gives 2.33, capped at 2, and size 6 gives 1. */
    cairo_set_line_width(cr, size / 6 > 2 ? 2 : size / 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    /* The path is kept, so the fill below covers the inner half of the centred stroke and leaves a
       dark rim outside. */
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0,
                          colour.a / 255.0);
    cairo_fill(cr);
    /* If Cairo failed, the copy-back loop is skipped and the image is left unchanged. */
    ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    for (row = top; ok && row < bottom; ++row) {
        uint8_t *dst = (uint8_t *)qxiGetData(image) + (int64_t)row * qxiGetPitch(image);
        const unsigned char *src = px + (size_t)(row - top) * stride;
        for (col = 0; col < w; ++col)
            memcpy(dst + bpp * col, src + 4 * col, 3);
    }
    cairo_surface_destroy(s);
    return ok;
}

QxImage *qxdemoAddBand(const QxImage *picture, int32_t band, uint8_t gray)
{
    const int32_t w = qxiGetWidth(picture), h = qxiGetHeight(picture);
    const int32_t bpp = qxiBytesPerPixel(picture);
    QxImage *out;
    int32_t x, y;
    if (w < 1 || h < 1 || band < 0 || band > 1 << 16)
        return NULL;
    out = qxCreateImage(QIT_RGB, w, h + band);
    if (!out)
        return NULL;
    /* The whole image is flooded, and the picture's rows then overwrite the top part. */
    qxiFlood(out, gray);
    for (y = 0; y < h; ++y) {
        const uint8_t *s = (const uint8_t *)qxiGetData(picture) + (int64_t)y * qxiGetPitch(picture);
        uint8_t *d = (uint8_t *)qxiGetData(out) + (int64_t)y * qxiGetPitch(out);
        for (x = 0; x < w; ++x) {
            d[3 * x] = s[bpp * x];
            /* A gray picture (one byte per pixel) repeats its byte in all three channels, and an
               RGBA picture's alpha is dropped. */
            d[3 * x + 1] = s[bpp * x + (bpp >= 3 ? 1 : 0)];
            d[3 * x + 2] = s[bpp * x + (bpp >= 3 ? 2 : 0)];
        }
    }
    return out;
}

// render.cpp - painting a context's visible pieces with Cairo, onto an
// image of the SDK or into a PNG file.
#include "canvo_internal.h"
#include "qx_guard.h"
#include "qx_image.h"

#include <cairo.h>

#include "qx_wide.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using canvo::Kind;
using canvo::Piece;

constexpr double kPi = 3.14159265358979323846;

void setColour(cairo_t *cr, __qx_rgba_ c)
{
    // Each channel is scaled from 0..255 to Cairo's 0..1.
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void setBackground(cairo_t *cr, uint32_t argb)
{
    // The background is packed with alpha in the top byte, then red and green, with blue in the
    // lowest byte.
    cairo_set_source_rgba(cr, (argb >> 16 & 255) / 255.0, (argb >> 8 & 255) / 255.0,
                          (argb & 255) / 255.0, (argb >> 24) / 255.0);
}

// Dash pattern of a pen style, in display pixels scaled by the width.
void setDash(cairo_t *cr, const __g_pen_ &pen, double width)
{
    static const double dash[] = {6, 4}, dot[] = {1, 3}, dashDot[] = {6, 3, 1, 3},
                        dashDotDot[] = {6, 3, 1, 3, 1, 3};
    const double *pattern = nullptr;
    int n = 0;
    // Only the low 16 bits choose the pattern; higher bits carry flags such as QXG_PEN_ALTERNATE.
    // Solid and unknown styles turn dashing off.
    switch (pen.style & 0xFFFF) {
    case QXG_PEN_DASH: pattern = dash, n = 2; break;
    case QXG_PEN_DOT: pattern = dot, n = 2; break;
    case QXG_PEN_DASHDOT: pattern = dashDot, n = 4; break;
    case QXG_PEN_DASHDOTDOT: pattern = dashDotDot, n = 6; break;
    default: cairo_set_dash(cr, nullptr, 0, 0); return;
    }
    double scaled[6];
    // Pattern lengths grow with the pen width: a dash at width 2 is 12 on and 8 off.
    for (int i = 0; i < n; ++i)
        scaled[i] = pattern[i] * width;
    // The alternate phase starts at the first gap.
    double offset = (pen.style & QXG_PEN_ALTERNATE) ? scaled[0] : 0;
    // For that width-2 dash, the alternate offset is 12, so the pattern starts with the 8-pixel
    // gap.
    cairo_set_dash(cr, scaled, n, offset);
}

// Strokes the current path in display pixels, whatever the layer's zoom.
void stroke(cairo_t *cr, const __g_pen_ &pen)
{
    // Widths below 1 are drawn 1 pixel wide.
    double width = std::max(1, pen.width);
    // Cairo keeps the path in device space. Resetting the matrix therefore leaves the path in
    // place, while the line width counts in display pixels instead of being scaled by the zoom.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    // Square caps cover the end pixels fully: both ends are part of a line.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    setDash(cr, pen, width);
    setColour(cr, pen.colour);
    cairo_stroke(cr);
}

// Paints the current path: filled with the brush, or stroked with the pen.
void finish(cairo_t *cr, const Piece &p)
{
    if (!p.fill) {
        stroke(cr, p.pen);
        return;
    }
    // A filled shape with a null brush paints nothing. The path is dropped so that it does not
    // join the next path.
    if (p.brush.style == QXG_BRUSH_NULL) {
        cairo_new_path(cr);
        return;
    }
    setColour(cr, p.brush.colour);
    cairo_fill(cr);
}

void pathOfPoints(cairo_t *cr, const std::vector<__qx_point_> &pts, bool close)
{
    // Callers guarantee at least one point, because copyPoints stores a list only when the count
    // is above zero.
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x, pts[i].y);
    if (close)
        cairo_close_path(cr);
}

void paintMask(cairo_t *cr, const Piece &p)
{
    const canvo::MaskBits &m = p.mask;
    // The surface wraps the piece's bytes without copying them, and it is destroyed before this
    // function returns.
    cairo_surface_t *s = cairo_image_surface_create_for_data(
        const_cast<uint8_t *>(m.alpha.data()), CAIRO_FORMAT_A8, m.width, m.height, m.stride);
    // For a non-zero angle, the code moves to the position plus the reference point, turns by the
    // angle in degrees, and then steps back by the reference point. The mask therefore turns about
    // that point.
    if (p.v[2] != 0) { // turned about the reference position
        cairo_translate(cr, p.v[0] + p.v[3], p.v[1] + p.v[4]);
        cairo_rotate(cr, p.v[2] * kPi / 180);
        cairo_translate(cr, -p.v[3], -p.v[4]);
    } else {
        cairo_translate(cr, p.v[0], p.v[1]);
    }
    // Mask pixel (0, 0) has its centre on the given position.
    cairo_translate(cr, -0.5, -0.5);
    cairo_pattern_t *pat = cairo_pattern_create_for_surface(s);
    // Nearest filtering keeps mask pixels as sharp squares when they are zoomed or turned.
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    // The brush colour is painted through the mask's alpha. When the brush is null, the pen colour
    // is used instead.
    setColour(cr, p.brush.style == QXG_BRUSH_NULL ? p.pen.colour : p.brush.colour);
    cairo_mask(cr, pat);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(s);
}

// An angle in degrees brought into [0, 360).
double turn(double a)
{
    // fmod keeps the sign of its argument, so -90 stays -90 here and then becomes 270.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

void paintPiece(cairo_t *cr, const Piece &p)
{
    const double *v = p.v;
    switch (p.kind) {
    case Kind::Line:
        cairo_move_to(cr, v[0], v[1]);
        cairo_line_to(cr, v[2], v[3]);
        stroke(cr, p.pen);
        break;
    case Kind::Circle:
        // A radius of zero or less draws nothing.
        if (v[2] > 0) {
            cairo_arc(cr, v[0], v[1], v[2], 0, 2 * kPi);
            finish(cr, p);
        }
        break;
    case Kind::Arc:
        if (v[2] > 0 && std::isfinite(v[3]) && std::isfinite(v[4])) {
            // Angles brought into [0, 360) first, so the sweep is at most one
            // turn whatever the numbers given.
            double s = turn(v[3]), e = turn(v[4]);
            // Equal angles sweep a full turn. Example: start 350 and end 10 give a sweep of 20,
            // drawn from 350° to 370°.
            double sweep = s < e ? e - s : 360 + e - s;
            // The new sub-path keeps cairo_arc from drawing a line from any earlier current point.
            cairo_new_sub_path(cr);
            cairo_arc(cr, v[0], v[1], v[2], s * kPi / 180, (s + sweep) * kPi / 180);
            stroke(cr, p.pen);
        }
        break;
    case Kind::Ellipse:
        if (v[2] > 0 && v[3] > 0 && std::isfinite(v[4])) {
            // save and restore limit the translate, turn and scale to building the unit-circle
            // path. The path itself stays in device space as an ellipse.
            cairo_save(cr);
            cairo_translate(cr, v[0], v[1]);
            cairo_rotate(cr, v[4] * kPi / 180);
            cairo_scale(cr, v[2], v[3]);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            finish(cr, p);
        }
        break;
    case Kind::Point: {
        double x = v[0], y = v[1], w = std::max(1, p.pen.width);
        // The centre goes through the layer transform, but the square is w display pixels wide at
        // any zoom and is centred on that point.
        cairo_user_to_device(cr, &x, &y);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, x - w / 2, y - w / 2, w, w);
        setColour(cr, p.pen.colour);
        cairo_fill(cr);
        break;
    }
    case Kind::Rect:
        // Example: a filled (0, 0, 2, 2) spans -0.5 to 2.5 and covers three pixels each way. An
        // outline is stroked through the pixel centres instead.
        if (p.fill) // the corner pixels are inside
            cairo_rectangle(cr, v[0] - 0.5, v[1] - 0.5, v[2] - v[0] + 1, v[3] - v[1] + 1);
        else
            cairo_rectangle(cr, v[0], v[1], v[2] - v[0], v[3] - v[1]);
        finish(cr, p);
        break;
    case Kind::Polygon:
        pathOfPoints(cr, p.points, true);
        finish(cr, p);
        break;
    case Kind::Polyline:
        pathOfPoints(cr, p.points, false);
        stroke(cr, p.pen);
        break;
    case Kind::Segments:
        // Points are taken in pairs, each pair forming a separate line, and all of them are
        // stroked together with one pen.
        for (size_t i = 0; i + 1 < p.points.size(); i += 2) {
            cairo_move_to(cr, p.points[i].x, p.points[i].y);
            cairo_line_to(cr, p.points[i + 1].x, p.points[i + 1].y);
        }
        stroke(cr, p.pen);
        break;
    case Kind::Mask:
        // A position or angle that is not finite leaves the mask unpainted.
        if (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]))
            paintMask(cr, p);
        break;
    case Kind::Dummy:
    case Kind::Group: break;
    }
}

// Paints every visible piece, lowest layer first and in drawing order
// within a layer.
void paintAll(const QxgContext *c, cairo_t *cr)
{
    // Groups are never painted themselves, and dummies have nothing to paint.
    std::vector<const Piece *> order;
    for (const auto &[id, p] : c->pieces)
        if (p.visible && p.kind != Kind::Group && p.kind != Kind::Dummy)
            order.push_back(&p);
    // The map already iterates in id order, which is the drawing order. The stable sort by layer
    // keeps that order within each layer.
    std::stable_sort(order.begin(), order.end(),
                     [](const Piece *a, const Piece *b) { return a->layer < b->layer; });
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const Piece *p : order) {
        canvo::Transform t = canvo::transformOf(c, p->layer);
        cairo_save(cr);
        // Display pixel (x, y) covers [x, x + 1): its centre is x + 0.5.
        cairo_translate(cr, t.offsetX + 0.5, t.offsetY + 0.5);
        cairo_scale(cr, t.zoom, t.zoom);
        paintPiece(cr, *p);
        cairo_restore(cr);
        // Cairo's save and restore do not reset the path, so any path a piece left is dropped here
        // before the next piece.
        cairo_new_path(cr);
    }
}

inline uint8_t mulDiv255(int a, int b)
{
    // Computes a·b/255 rounded: 200·128 gives (25600 + 127) / 255 = 100.
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Image pixels to Cairo's premultiplied ARGB32 (B, G, R, A in memory on a
// little-endian machine, the order colour images keep too).
void loadPixels(const QxImage *img, int bpp, uint8_t *dst, int stride)
{
    for (int32_t y = 0; y < img->height; ++y) {
        const uint8_t *s = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        uint8_t *d = dst + static_cast<int64_t>(y) * stride;
        for (int32_t x = 0; x < img->width; ++x, s += bpp, d += 4) {
            // A gray value is repeated into all three colour channels. RGB is copied with alpha
            // 255. Four-byte pixels are premultiplied by their own alpha.
            if (bpp == 1) {
                d[0] = d[1] = d[2] = s[0], d[3] = 255;
            } else if (bpp == 3) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            } else {
                d[0] = mulDiv255(s[0], s[3]), d[1] = mulDiv255(s[1], s[3]);
                d[2] = mulDiv255(s[2], s[3]), d[3] = s[3];
            }
        }
    }
}

uint8_t unpremultiply(uint8_t v, uint8_t a)
{
    // This is the inverse of mulDiv255, rounded and capped at 255; alpha 0 gives 0. Example: 100
    // at alpha 128 gives (25500 + 64) / 128 = 199.
    return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a));
}

void storePixels(const uint8_t *src, int stride, QxImage *img, int bpp)
{
    for (int32_t y = 0; y < img->height; ++y) {
        const uint8_t *s = src + static_cast<int64_t>(y) * stride;
        uint8_t *d = img->data.ptr + static_cast<int64_t>(y) * img->pitch;
        for (int32_t x = 0; x < img->width; ++x, s += 4, d += bpp) {
            if (bpp == 1) // gray of the (opaque) result, as ITU-R BT.601
                d[0] = static_cast<uint8_t>((s[2] * 299 + s[1] * 587 + s[0] * 114 + 500) / 1000);
            else if (bpp == 3)
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            else
                d[0] = unpremultiply(s[0], s[3]), d[1] = unpremultiply(s[1], s[3]),
                d[2] = unpremultiply(s[2], s[3]), d[3] = s[3];
        }
    }
}

bool renderable(const QxImage *img, int *bpp)
{
    // Only RGBA, RGB and gray images are painted. qx::usableOrdinaryBytes gives the bytes per
    // pixel, where 0 refuses the image, and each side is capped at 32767.
    if (!img || img->objKind != QX_KIND_IMAGE ||
        (img->imageType != QIT_RGBA && img->imageType != QIT_RGB && img->imageType != QIT_GRAY))
        return false;
    *bpp = qx::usableOrdinaryBytes(img);
    return *bpp != 0 && img->width <= 32767 && img->height <= 32767;
}

// A cleared ARGB32 surface of the given size, or null.
cairo_surface_t *makeSurface(int32_t w, int32_t h)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through an error surface, not null. That surface is destroyed and null
    // is returned.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

extern "C" {

QX_API int32_t qxgRenderToImage(const QxgContext *context, QxImage *image,
                                int32_t background) noexcept
{
    // An image that qx::refuse16 turns down gives 0 before any other check.
    if (qx::refuse16(image))
        return 0;
    int bpp = 0;
    if (!context || !renderable(image, &bpp))
        return 0;
    return qx::guarded(0, [&] {
        cairo_surface_t *s = makeSurface(image->width, image->height);
        if (!s)
            return 0;
        // The surface is flushed before its data is written directly and marked dirty afterwards,
        // as Cairo requires for direct pixel access.
        cairo_surface_flush(s);
        uint8_t *px = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        cairo_t *cr = cairo_create(s);
        // With a non-zero background, the context's background colour replaces the image, and
        // SOURCE copies alpha instead of blending. Otherwise the image's own pixels are the base,
        // and the pieces are painted over them.
        if (background) {
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            setBackground(cr, context->background);
            cairo_paint(cr);
            // Pieces then blend over whichever base was set.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        } else {
            loadPixels(image, bpp, px, stride);
            cairo_surface_mark_dirty(s);
        }
        paintAll(context, cr);
        cairo_destroy(cr);
        // The surface is flushed so that all of Cairo's drawing has reached the pixel data before
        // it is read back.
        cairo_surface_flush(s);
        // The surface has the image's exact size, so rows map one to one. Gray images receive the
        // result reduced to luma.
        storePixels(px, stride, image, bpp);
        cairo_surface_destroy(s);
        return 1;
    });
}

QX_API int32_t qxgWritePng(const QxgContext *context, const char *path, int32_t width,
                           int32_t height) noexcept
{
    if (!context || !path)
        return 0;
    // A size of zero or less falls back to the canvas size, and the result must lie within
    // 1..32767.
    int32_t w = width > 0 ? width : context->width;
    int32_t h = height > 0 ? height : context->height;
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return 0;
    return qx::guarded(0, [&] {
        cairo_surface_t *s = makeSurface(w, h);
        if (!s)
            return 0;
        cairo_t *cr = cairo_create(s);
        // PNG output always starts from the context's background colour, with the pieces painted
        // over it.
        setBackground(cr, context->background);
        cairo_paint(cr);
        paintAll(context, cr);
        cairo_destroy(cr);
        // Success requires the file to be written; any Cairo error gives 0.
        bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        return ok ? 1 : 0;
    });
}

} // extern "C"

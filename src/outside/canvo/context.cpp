// context.cpp - drawing contexts: creation, the selected pen and brush,
// layers and their canvas-to-display transforms.
#include "canvo_internal.h"
#include "qx_guard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace canvo {

// A layer that was never given a transform maps canvas to display unchanged, with offset 0 and
// zoom 1. The context must not be null, and every caller checks it first.
Transform transformOf(const QxgContext *c, int32_t layer) noexcept
{
    auto it = c->transforms.find(layer);
    return it == c->transforms.end() ? Transform{} : it->second;
}

// Asks for a repaint of the whole window. The null dirty rectangle is passed through
// qxwInvalidate, which does nothing when the window is null or has no callback.
void invalidate(QxgContext *c) noexcept
{
    qxwInvalidate(c->window, nullptr);
}

} // namespace canvo

namespace {

using canvo::Transform;

// Nearest integer, halves up, saturated to the 32-bit range (NaN gives 0).
int32_t roundSat(double v) noexcept
{
    if (!(v == v))
        return 0;
    // Example: 2.5 gives floor(3.0) = 3, and -2.5 gives floor(-2.0) = -2. A value such as 3e9 is
    // clamped below to 2147483647.
    double r = std::floor(v + 0.5);
    if (r <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (r >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

// Maps canvas to display by scaling with zoom and then shifting. With offset (10, 0) and zoom 2,
// canvas (3, 4) becomes (16, 8).
__qx_point_ toDisplay(const Transform &t, __qx_point_ p) noexcept
{
    return {roundSat(p.x * t.zoom + t.offsetX), roundSat(p.y * t.zoom + t.offsetY)};
}

// This is the inverse of toDisplay. Every stored zoom is above zero, so the division is defined.
// With the transform above, display (16, 8) goes back to (3, 4).
__qx_point_ toCanvas(const Transform &t, __qx_point_ p) noexcept
{
    return {roundSat((p.x - t.offsetX) / t.zoom), roundSat((p.y - t.offsetY) / t.zoom)};
}

// Orders the two corners so that left ≤ right and top ≤ bottom, whatever order the caller gave
// them in.
__qx_rect normalised(__qx_point_ a, __qx_point_ b) noexcept
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

extern "C" {

QX_API QxgContext *qxgCreateContext(QxWindow *window, int32_t width, int32_t height,
                                    QX_CONTEXT_TYPE type, int32_t) noexcept
{
    // Only retained contexts are made, and any other type gives null. The last argument is
    // ignored.
    if (type != QX_CONTEXT_RETAINED)
        return nullptr;
    auto *c = new (std::nothrow) QxgContext;
    if (!c)
        return nullptr;
    c->window = window;
    // A size of zero or less falls back to the window's client size, or to 0 when there is no
    // window.
    c->width = width > 0 ? width : (window ? window->width : 0);
    c->height = height > 0 ? height : (window ? window->height : 0);
    // The context starts with its own default pen and brush, so pen and brush are never null
    // afterwards.
    c->pen = &c->defaultPen;
    c->brush = &c->defaultBrush;
    return c;
}

QX_API void qxgDestroyContext(QxgContext *context) noexcept
{
    delete context;
}

QX_API QxWindow *qxgGetWindow(const QxgContext *context) noexcept
{
    return context ? context->window : nullptr;
}

QX_API _qx_size_ qxgGetCanvasSize(const QxgContext *context) noexcept
{
    return context ? _qx_size_{context->width, context->height} : _qx_size_{0, 0};
}

QX_API __g_pen_ *qxgSelectPen(QxgContext *context, __g_pen_ *pen) noexcept
{
    if (!context)
        return nullptr;
    __g_pen_ *old = context->pen;
    // The context keeps the pointer, not a copy, and each later draw reads through it. A selected
    // pen must therefore stay alive until another one is selected. Null selects the default again.
    // The previous pen is returned so that it can be restored.
    context->pen = pen ? pen : &context->defaultPen;
    return old;
}

QX_API __g_brush_ *qxgSelectBrush(QxgContext *context, __g_brush_ *brush) noexcept
{
    if (!context)
        return nullptr;
    __g_brush_ *old = context->brush;
    // The brush follows the same rules as the pen: null means the default brush, and the old brush
    // is returned.
    context->brush = brush ? brush : &context->defaultBrush;
    return old;
}

QX_API int32_t qxgGetCurrentLayer(const QxgContext *context) noexcept
{
    return context ? context->layer : 0;
}

QX_API int32_t qxgSetCurrentLayer(QxgContext *context, int32_t layer) noexcept
{
    if (!context)
        return 0;
    int32_t old = context->layer;
    // Only pieces drawn from now on take this layer; pieces already drawn keep the layer they
    // have.
    context->layer = layer;
    return old;
}

QX_API int32_t qxgSetLayerTransform(QxgContext *context, int32_t layer, double offsetX,
                                    double offsetY, double zoom) noexcept
{
    // Offsets and zoom must be finite and zoom must be above zero, which keeps the division in
    // toCanvas valid. Rejected values leave the layer's transform unchanged and give 0.
    if (!context || !std::isfinite(offsetX) || !std::isfinite(offsetY) || !std::isfinite(zoom) ||
        !(zoom > 0))
        return 0;
    return qx::guarded(0, [&] {
        context->transforms[layer] = Transform{offsetX, offsetY, zoom};
        // Every piece on this layer moves, so the whole window is redrawn.
        canvo::invalidate(context);
        return 1;
    });
}

QX_API void qxgGetLayerTransform(const QxgContext *context, int32_t layer, double *offsetX,
                                 double *offsetY, double *zoom) noexcept
{
    // A null context reports the identity transform. Any out pointer that is null is skipped.
    Transform t = context ? canvo::transformOf(context, layer) : Transform{};
    if (offsetX)
        *offsetX = t.offsetX;
    if (offsetY)
        *offsetY = t.offsetY;
    if (zoom)
        *zoom = t.zoom;
}

QX_API __qx_point_ qxgConvertPointToDisplayEx(const QxgContext *context, int32_t layer,
                                              __qx_point_ p) noexcept
{
    return context ? toDisplay(canvo::transformOf(context, layer), p) : p;
}

QX_API __qx_point_ qxgConvertPointToDisplay(const QxgContext *context, __qx_point_ p) noexcept
{
    // Uses the context's current layer. A null context returns the point unchanged.
    return context ? qxgConvertPointToDisplayEx(context, context->layer, p) : p;
}

QX_API __qx_rect qxgConvertRectToDisplayEx(const QxgContext *context, int32_t layer,
                                           __qx_rect r) noexcept
{
    // Both corners are mapped separately and then reordered. A null context uses the identity
    // transform.
    Transform t = context ? canvo::transformOf(context, layer) : Transform{};
    return normalised(toDisplay(t, {r.left, r.top}), toDisplay(t, {r.right, r.bottom}));
}

QX_API __qx_point_ qxgConvertPointToCanvasEx(const QxgContext *context, int32_t layer,
                                             __qx_point_ p) noexcept
{
    return context ? toCanvas(canvo::transformOf(context, layer), p) : p;
}

QX_API __qx_rect qxgConvertRectToCanvasEx(const QxgContext *context, int32_t layer,
                                          __qx_rect r) noexcept
{
    Transform t = context ? canvo::transformOf(context, layer) : Transform{};
    return normalised(toCanvas(t, {r.left, r.top}), toCanvas(t, {r.right, r.bottom}));
}

} // extern "C"

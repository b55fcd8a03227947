// window.cpp - the window record that stands for the host's window: client
// size, cursor position and shape, and the repaint request.
#include <qx/canvo.h>

extern "C" {

// Every field is reset first. Then the size is set, with negative values clamped to 0, and the
// cursor becomes the arrow. The same pointer is returned, or null for null.
QX_API QxWindow *qxwInitWindow(QxWindow *window, int32_t width, int32_t height) noexcept
{
    if (!window)
        return nullptr;
    *window = QxWindow{};
    window->width = width > 0 ? width : 0;
    window->height = height > 0 ? height : 0;
    window->cursorShape = QXW_CURSOR_ARROW;
    return window;
}

QX_API __qx_rect qxwGetClientRect(const QxWindow *window) noexcept
{
    if (!window)
        return __qx_rect{0, 0, 0, 0};
    return __qx_rect{0, 0, window->width, window->height};
}

QX_API void qxwSetClientSize(QxWindow *window, int32_t width, int32_t height) noexcept
{
    if (!window)
        return;
    window->width = width > 0 ? width : 0;
    window->height = height > 0 ? height : 0;
}

QX_API __qx_point_ qxwGetCursorPos(const QxWindow *window) noexcept
{
    return window ? window->cursor : __qx_point_{0, 0};
}

QX_API void qxwSetCursorPos(QxWindow *window, int32_t x, int32_t y) noexcept
{
    if (window)
        window->cursor = __qx_point_{x, y};
}

// Returns the previous shape, or -1 when there is no window. The new value is stored as given.
QX_API int32_t qxwSetCursorShape(QxWindow *window, int32_t shape) noexcept
{
    if (!window)
        return -1;
    int32_t old = window->cursorShape;
    window->cursorShape = shape;
    return old;
}

// Replaces any earlier callback and parameter. A null fn stops repaint requests from reaching the
// host.
QX_API void qxwSetInvalidate(QxWindow *window, QxWindowInvalidate fn, void *param) noexcept
{
    if (!window)
        return;
    window->invalidate = fn;
    window->invalidateParam = param;
}

QX_API void qxwInvalidate(QxWindow *window, const __qx_rect *dirty) noexcept
{
    // Does nothing when no callback is set. The dirty pointer is passed through unchanged, null
    // included.
    if (window && window->invalidate)
        window->invalidate(window, dirty, window->invalidateParam);
}

} // extern "C"

/*
 * canvo.h - the drawing library: a retained drawing context bound to a
 * window record, rendered with Cairo.
 *
 * Contents:
 *   QxWindow, qxw*          the window record a host fills from its own
 *                           toolkit: client size, cursor position and shape,
 *                           the invalidation callback
 *   __g_pen_, __g_brush_    pen and brush records, selected by reference
 *   qxgCreateContext ...    contexts, layers and their display transforms
 *   qxgDraw*                drawn pieces: line, circle, arc, ellipse, point,
 *                           rectangle, polygon, polyline, segments, dummy,
 *                           masks at a position and angle
 *   qxgCombine ...          combining and splitting pieces, showing, hiding
 *                           and removing them, clearing the context
 *   qxgRenderToImage,       rendering the visible pieces onto an image or
 *   qxgWritePng             into a PNG file
 *
 * Pieces.  A context keeps every piece drawn into it until it is removed or
 * the context is cleared; nothing is painted until the host renders.  Each
 * piece keeps the layer that was current and a copy of the pen and brush
 * that were selected when it was drawn.  A piece handle (QxgStroke) is a
 * token, not an address: a handle that was removed, or that belongs to no
 * piece of this context, is never dereferenced; passed as the piece to
 * update it counts as null (a new piece is made).  A draw call returns the
 * updated or new handle, or null only when memory runs out.
 *
 * Coordinates.  Pieces are drawn in canvas coordinates (integers; a pixel
 * (x, y) has its centre at x, y).  Each layer has a transform to display
 * (window) coordinates: display = canvas * zoom + offset, the same zoom on
 * both axes.  The identity is every layer's default.  Line widths are in
 * display pixels and are not zoomed.  Angles are in degrees; a positive
 * angle turns from +x towards +y (clockwise on the screen).
 *
 * Rendering draws the visible pieces layer by layer, lowest layer number
 * first, and within a layer in the order the pieces were first drawn, all
 * antialiased.
 *
 * Threads.  A context and its window are used by one thread at a time;
 * different contexts may be used from any number of threads.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef QX_CANVO_H
#define QX_CANVO_H

#include "qxtypes.h"
#include "veil.h"

QX_BEGIN_DECLS

/* ---- window record ------------------------------------------------------ */

/* Cursor shapes a control may choose; the host maps them to its toolkit's. */
#define QXW_CURSOR_ARROW 0
#define QXW_CURSOR_CROSS 1
#define QXW_CURSOR_SIZEALL 2
#define QXW_CURSOR_SIZEWE 3
#define QXW_CURSOR_SIZENS 4
#define QXW_CURSOR_SIZENWSE 5
#define QXW_CURSOR_SIZENESW 6
#define QXW_CURSOR_HAND 7

struct QxWindow;

/* Asks the host to repaint.  dirty is the display rectangle that changed
 * (left, top inclusive, right, bottom exclusive), or null for the whole
 * client area.  Called from inside the drawing call that changed the view;
 * it must not draw into the context. */
typedef void (*QxWindowInvalidate)(struct QxWindow *window, const __qx_rect *dirty, void *param);

/* The window a context is bound to.  The host owns the record (it may live
 * on the stack or inside the host's own widget) and keeps it up to date
 * from its toolkit: the client size when the widget is resized, the cursor
 * position (client coordinates) on every mouse move.  Controls read those
 * fields and set cursorShape; the host shows that shape.  The record must
 * outlive every context bound to it. */
typedef struct QxWindow {
    int32_t width;                 /* client width in pixels */
    int32_t height;                /* client height in pixels */
    __qx_point_ cursor;            /* cursor position in client coordinates */
    int32_t cursorShape;           /* QXW_CURSOR_*, the shape last chosen */
    QxWindowInvalidate invalidate; /* may be null */
    void *invalidateParam;
    void *hostData; /* the host's own, never touched */
} QxWindow;

/* Fills a window record: the client size, cursor at (0, 0) with the arrow
 * shape, no callback.  Returns window (null stays null). */
QX_API QxWindow *qxwInitWindow(QxWindow *window, int32_t width, int32_t height) QX_NOEXCEPT;
/* Client rectangle as (0, 0, width, height), right and bottom exclusive;
 * all zero for a null window. */
QX_API __qx_rect qxwGetClientRect(const QxWindow *window) QX_NOEXCEPT;
QX_API void qxwSetClientSize(QxWindow *window, int32_t width, int32_t height) QX_NOEXCEPT;
QX_API __qx_point_ qxwGetCursorPos(const QxWindow *window) QX_NOEXCEPT;
QX_API void qxwSetCursorPos(QxWindow *window, int32_t x, int32_t y) QX_NOEXCEPT;
/* Chooses the cursor shape; returns the previous one (-1 for null). */
QX_API int32_t qxwSetCursorShape(QxWindow *window, int32_t shape) QX_NOEXCEPT;
QX_API void qxwSetInvalidate(QxWindow *window, QxWindowInvalidate fn, void *param) QX_NOEXCEPT;
/* Calls the window's invalidation callback, when it has one. */
QX_API void qxwInvalidate(QxWindow *window, const __qx_rect *dirty) QX_NOEXCEPT;

/* ---- pens, brushes, line types -------------------------------------------- */

/* Pen style: the dash pattern in the low 16 bits, flags above.  The
 * alternate flag starts the pattern with its gap, so a dashed line drawn
 * twice, once plain and once alternate in another colour, shows both colours
 * along its whole length (a rubber band visible on any background). */
#define QXG_PEN_SOLID 0
#define QXG_PEN_DASH 1
#define QXG_PEN_DOT 2
#define QXG_PEN_DASHDOT 3
#define QXG_PEN_DASHDOTDOT 4
#define QXG_PEN_ALTERNATE 0x20000

/* Brush style: 0 no fill (filled shapes draw nothing inside), 9 solid. */
#define QXG_BRUSH_NULL 0
#define QXG_BRUSH_SOLID 9

typedef struct __g_pen_ {
    int32_t width;     /* in display pixels; below 1 draws 1 */
    __qx_rgba_ colour; /* a = 255 opaque */
    int32_t style;     /* QXG_PEN_* */
} __g_pen_;

typedef struct __g_brush_ {
    int32_t style; /* QXG_BRUSH_* */
    int32_t hatch; /* reserved, 0 */
    __qx_rgba_ colour;
} __g_brush_;

/* Line types that controls store for the host; the drawing library maps
 * them to pen styles of the same number. */
typedef enum LINE_TYPE {
    LINE_TYPE_SOLID = 0,
    LINE_TYPE_DASH = 1,
    LINE_TYPE_DOT = 2,
    LINE_TYPE_DASHDOT = 3,
    LINE_TYPE_DASHDOTDOT = 4
} LINE_TYPE;

/* Kinds of context; one kind exists. */
typedef enum QX_CONTEXT_TYPE { QX_CONTEXT_RETAINED = 0 } QX_CONTEXT_TYPE;

typedef struct QxgContext QxgContext;
typedef struct QxgStroke QxgStroke; /* piece handle, see above */

/* ---- contexts and layers --------------------------------------------------- */

/* A context bound to window (which may be null for off-screen drawing).
 * width and height are the canvas size; 0 or below takes the window's
 * client size (and 0 without a window).  The last argument is reserved (0).
 * Null for an unknown type or when memory runs out.  The current pen is
 * width 1 black solid, the brush solid white, the layer 0. */
QX_API QxgContext *qxgCreateContext(QxWindow *window, int32_t width, int32_t height,
                                    QX_CONTEXT_TYPE type, int32_t reserved) QX_NOEXCEPT;
/* Destroys a context and every piece in it; null does nothing. */
QX_API void qxgDestroyContext(QxgContext *context) QX_NOEXCEPT;
QX_API QxWindow *qxgGetWindow(const QxgContext *context) QX_NOEXCEPT;
/* Canvas size given at creation. */
QX_API _qx_size_ qxgGetCanvasSize(const QxgContext *context) QX_NOEXCEPT;

/* Selects a pen or brush record for the following draws and returns the
 * previous one.  The record is used by reference until another is
 * selected: a change the caller makes to it shows on the next draw (pieces
 * already drawn keep what they were drawn with), so it must stay alive
 * while selected.  Null selects the context's own default record.  Returns
 * null only for a null context. */
QX_API __g_pen_ *qxgSelectPen(QxgContext *context, __g_pen_ *pen) QX_NOEXCEPT;
QX_API __g_brush_ *qxgSelectBrush(QxgContext *context, __g_brush_ *brush) QX_NOEXCEPT;

QX_API int32_t qxgGetCurrentLayer(const QxgContext *context) QX_NOEXCEPT;
/* Later pieces go into layer (any 32-bit number); returns the previous. */
QX_API int32_t qxgSetCurrentLayer(QxgContext *context, int32_t layer) QX_NOEXCEPT;
/* Sets the layer's transform: display = canvas * zoom + (offsetX, offsetY).
 * Returns 1, or 0 (nothing changed) for a null context or a zoom that is not
 * a finite number above 0 or offsets that are not finite. */
QX_API int32_t qxgSetLayerTransform(QxgContext *context, int32_t layer, double offsetX,
                                    double offsetY, double zoom) QX_NOEXCEPT;
/* The layer's transform; the identity for a layer never set.  Each output
 * may be null. */
QX_API void qxgGetLayerTransform(const QxgContext *context, int32_t layer, double *offsetX,
                                 double *offsetY, double *zoom) QX_NOEXCEPT;

/* Conversions between canvas and display coordinates through a layer's
 * transform (the current layer without Ex).  Results are rounded to the
 * nearest integer (halves up) and saturate at the 32-bit range.  The two
 * directions are inverse maps: for a zoom of 1 each undoes the other
 * exactly, for a zoom above 1 canvas -> display -> canvas gives back the
 * canvas point, for a zoom below 1 display -> canvas -> display gives back
 * the display point.  A rectangle converts its two corners and comes back
 * normalised (left <= right, top <= bottom). */
QX_API __qx_point_ qxgConvertPointToDisplay(const QxgContext *context, __qx_point_ p) QX_NOEXCEPT;
QX_API __qx_point_ qxgConvertPointToDisplayEx(const QxgContext *context, int32_t layer,
                                              __qx_point_ p) QX_NOEXCEPT;
QX_API __qx_rect qxgConvertRectToDisplayEx(const QxgContext *context, int32_t layer,
                                           __qx_rect r) QX_NOEXCEPT;
QX_API __qx_point_ qxgConvertPointToCanvasEx(const QxgContext *context, int32_t layer,
                                             __qx_point_ p) QX_NOEXCEPT;
QX_API __qx_rect qxgConvertRectToCanvasEx(const QxgContext *context, int32_t layer,
                                          __qx_rect r) QX_NOEXCEPT;

/* ---- drawing ------------------------------------------------------------------
 * Every draw takes the piece to update as its last argument: a live piece
 * of this context is replaced in place (same handle, same place in the
 * drawing order, same layer, visibility kept) with the new shape, pen and
 * brush; null or a stale handle makes a new piece on the current layer.
 * Shapes with a fill flag paint their inside with the selected brush when
 * fill is non-zero, and their outline with the pen when it is 0.  Point
 * arrays are copied; a null array or a count below 1 gives an empty piece
 * that draws nothing. */

QX_API QxgStroke *qxgDrawLine(QxgContext *context, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              QxgStroke *piece) QX_NOEXCEPT;
QX_API QxgStroke *qxgDrawCircle(QxgContext *context, int32_t cx, int32_t cy, int32_t radius,
                                int32_t fill, QxgStroke *piece) QX_NOEXCEPT;
/* Arc from start towards +y to end (degrees); start == end is a full turn. */
QX_API QxgStroke *qxgDrawArc(QxgContext *context, int32_t cx, int32_t cy, int32_t radius,
                             float start, float end, QxgStroke *piece) QX_NOEXCEPT;
/* Ellipse of half axes rx, ry turned by angle about its centre. */
QX_API QxgStroke *qxgDrawEllipse(QxgContext *context, int32_t cx, int32_t cy, int32_t rx,
                                 int32_t ry, float angle, int32_t fill,
                                 QxgStroke *piece) QX_NOEXCEPT;
/* A dot of the pen's width (at least one pixel) centred on (x, y). */
QX_API QxgStroke *qxgDrawPoint(QxgContext *context, int32_t x, int32_t y,
                               QxgStroke *piece) QX_NOEXCEPT;
/* Upright rectangle through the corner pixels (left, top) and (right,
 * bottom), both inclusive. */
QX_API QxgStroke *qxgDrawRect(QxgContext *context, __qx_rect rect, int32_t fill,
                              QxgStroke *piece) QX_NOEXCEPT;
/* Closed polygon through count points. */
QX_API QxgStroke *qxgDrawPolygon(QxgContext *context, const __qx_point_ *points, int32_t count,
                                 int32_t fill, QxgStroke *piece) QX_NOEXCEPT;
/* Open chain through count points. */
QX_API QxgStroke *qxgDrawPolyline(QxgContext *context, const __qx_point_ *points, int32_t count,
                                  QxgStroke *piece) QX_NOEXCEPT;
/* Separate segments points[0]-points[1], points[2]-points[3], ...; an odd
 * last point is not drawn. */
QX_API QxgStroke *qxgDrawSegments(QxgContext *context, const __qx_point_ *points, int32_t count,
                                  QxgStroke *piece) QX_NOEXCEPT;
/* A piece that draws nothing: a place holder in a combined outline. */
QX_API QxgStroke *qxgDrawDummy(QxgContext *context, QxgStroke *piece) QX_NOEXCEPT;
/* A mask (veil.h) painted with the selected brush's colour (the pen's when
 * the brush is the null style): every non-zero byte covers its pixel, a mask
 * of gray levels (grayLevels 1) covers it by value / 255.  The mask's pixel
 * (0, 0) lands on (x, y).  The bytes are copied; a null or unusable mask
 * gives an empty piece. */
QX_API QxgStroke *qxgDrawMask(QxgContext *context, const QxMask *mask, int32_t x, int32_t y,
                              QxgStroke *piece) QX_NOEXCEPT;
/* As qxgDrawMask, turned by angle about the mask's reference position
 * (referPos), which lands on (x + referPos.x, y + referPos.y). */
QX_API QxgStroke *qxgDrawMaskEx(QxgContext *context, const QxMask *mask, float x, float y,
                                float angle, QxgStroke *piece) QX_NOEXCEPT;

/* ---- combining, showing, clearing ------------------------------------------------ */

/* One handle standing for count pieces in order.  With previous a live
 * combined handle of this context, that handle is reused and now stands for
 * the given pieces; otherwise a new one is made.  Null entries are kept as
 * empty places.  Null when memory runs out or count is below 0. */
QX_API QxgStroke *qxgCombine(QxgContext *context, QxgStroke *const *pieces, int32_t count,
                             QxgStroke *previous) QX_NOEXCEPT;
/* Splits a combined handle: its first count pieces go to out[0..count-1] in
 * order (null where it holds fewer).  The combined handle is dissolved, and
 * pieces beyond count, which no caller holds any more, are removed.
 * Returns the number of pieces written; 0 for a handle that is not a live
 * combined handle of this context (out is then all null). */
QX_API int32_t qxgUncombine(QxgContext *context, QxgStroke *combined, QxgStroke **out,
                            int32_t count) QX_NOEXCEPT;
/* Shows (visible > 0) or hides (visible == 0) a piece, or with a negative
 * flag removes it for good (its handle becomes stale).  A combined handle
 * applies to every piece it stands for.  The last argument is reserved
 * (0). */
QX_API void qxgErase(QxgContext *context, QxgStroke *piece, int32_t visible,
                     int32_t reserved) QX_NOEXCEPT;
/* 1 when the handle is a live piece (or combined handle) of the context. */
QX_API int32_t qxgIsPiece(const QxgContext *context, const QxgStroke *piece) QX_NOEXCEPT;
/* Number of live pieces, combined handles not counted. */
QX_API int32_t qxgGetPieceCount(const QxgContext *context) QX_NOEXCEPT;
/* Removes every piece (all handles become stale) and sets the background
 * colour, 0xAARRGGBB, that rendering with a background paints first.  The
 * last argument is reserved (0). */
QX_API void qxgClear(QxgContext *context, uint32_t colour, int32_t reserved) QX_NOEXCEPT;

/* ---- rendering -------------------------------------------------------------------- */

/* Renders the visible pieces onto image (QIT_RGBA, QIT_RGB or QIT_GRAY),
 * whose pixel (x, y) is the display pixel (x, y): over its content, or over
 * the background colour when background is non-zero.  Colour images get
 * the pieces' colours; a gray image gets their gray values.  Returns 1, or 0
 * for a null context or an image of another type or without pixels
 * (untouched). */
QX_API int32_t qxgRenderToImage(const QxgContext *context, QxImage *image,
                                int32_t background) QX_NOEXCEPT;
/* Writes the visible pieces over the background colour into a PNG file of
 * width x height display pixels (0 or below: the canvas size).  Returns 1,
 * or 0 when the file cannot be written or the size is too large. */
QX_API int32_t qxgWritePng(const QxgContext *context, const char *path, int32_t width,
                           int32_t height) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_CANVO_H */

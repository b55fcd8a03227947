/* caption.h - text for the demo pictures: captions, titles and value labels
 * drawn into RGB or RGBA images (blue first) with Cairo's own text, so a
 * picture says what it shows.  Shared by the demo programs only; not part
 * of the SDK.
 *
 *   qxdemoText       one line of text at a point (left end of its baseline)
 *   qxdemoTextWidth  the width in pixels a line would take
 *   qxdemoAddBand    a copy of a picture with empty rows added below it
 */
#ifndef QX_DEMO_CAPTION_H
#define QX_DEMO_CAPTION_H

#include <qx/qx.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Draws text (UTF-8) with the left end of its baseline at (x, y), size
 * pixels high, in colour, with a one-pixel dark outline so it reads on any
 * background.  1, or 0 for an image that is not RGB or RGBA, empty text or
 * a failure of the drawing library. */
int qxdemoText(QxImage *image, double x, double y, double size, const char *text,
               __qx_rgba_ colour);

/* Width in pixels that qxdemoText would give the text at that size. */
double qxdemoTextWidth(const char *text, double size);

/* A new RGB image: the picture (gray, RGB or RGBA) with band rows of the
 * given gray added below it; null when it cannot be made. */
QxImage *qxdemoAddBand(const QxImage *picture, int32_t band, uint8_t gray);

#ifdef __cplusplus
}
#endif

#endif

/*
 * lumo.h - image enhancement in place: brightness, contrast, gamma and tone
 * curves of RGB images through FreeImage, and the kernel-based
 * adjustments (YIQ brightness, hue, HSV brightness, saturation, Gaussian
 * blur and sharpen, haze removal) of the vision kernels (kernx.h).
 *
 * Contents:
 *   FreeImage    qxAdjustBright, qxAdjustContrast, qxAdjustGamma,
 *                qxAdjustCurve
 *   kernels      qxAdjustBrightYIQ, qxAdjustHue, qxAdjustBrightHSV,
 *                qxAdjustSaturation, qxBlurGs, qxSharpenGs, qxDefog
 *
 * The library keeps no state and never touches the calling thread's last
 * error.  Rows are reached through the image's pitch, so padded, unpadded
 * and view images all work and padding bytes are never touched.  One image
 * must not be written by two threads at once.
 */
#ifndef QX_LUMO_H
#define QX_LUMO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

/* ---- FreeImage adjustments ---------------------------------------------
 * Only QIT_RGB images with pixels are changed; any other image is left as
 * it is, without a report, and so is the image when FreeImage refuses the
 * argument or has no memory.  The image must not be null (a stated
 * precondition).
 *
 * qxAdjustBright: percentage clamped to [-100, 100]; each byte is scaled
 *   by (100 + percentage) / 100 (FreeImage_AdjustBrightness).
 * qxAdjustContrast: percentage clamped to [-100, 100]; each byte moves
 *   away from or towards 128 by (100 + percentage) / 100
 *   (FreeImage_AdjustContrast).
 * qxAdjustGamma: gamma clamped to [-100, 100]; each byte b becomes
 *   255 (b / 255)^(1 / gamma); FreeImage refuses gamma <= 0, which leaves
 *   the image as it is (FreeImage_AdjustGamma).
 * A NaN amount leaves the image as it is. */
QX_API void qxAdjustBright(QxImage *image, double percentage) QX_NOEXCEPT;
QX_API void qxAdjustContrast(QxImage *image, double percentage) QX_NOEXCEPT;
QX_API void qxAdjustGamma(QxImage *image, double gamma) QX_NOEXCEPT;

/* Maps bytes through pLut, a table of 256 bytes (FreeImage_AdjustCurve).
 * channel: 1 blue, 2 green, 4 red (the first, second and third byte of a
 * pixel), 8 alpha (a QIT_RGB image has none: nothing changes), any other
 * value all three colours.  image and pLut must not be null (a stated
 * precondition). */
QX_API void qxAdjustCurve(QxImage *image, const uint8_t *pLut, int32_t channel) QX_NOEXCEPT;

/* ---- Kernel adjustments --------------------------------------------------
 * Each hands its arguments unchanged to the kernel named and returns the
 * kernel's result: 1 when done, or a negative QX_ERR_* code with the image
 * unchanged.  Arguments, ranges and image types are those of kernx.h. */

/* iqxAdjustBrightYIQ: luma offset -255..255, I and Q gains in percent. */
QX_API int32_t qxAdjustBrightYIQ(QxImage *image, int32_t brightness, int32_t iGain,
                                 int32_t qGain) QX_NOEXCEPT;
/* iqxAdjustHSV component 0: hue rotation in degrees. */
QX_API int32_t qxAdjustHue(QxImage *image, double amount) QX_NOEXCEPT;
/* iqxAdjustHSV component 1: value change in percent, -100..100. */
QX_API int32_t qxAdjustBrightHSV(QxImage *image, double amount) QX_NOEXCEPT;
/* iqxAdjustHSV component 2: saturation change in percent, -100..100. */
QX_API int32_t qxAdjustSaturation(QxImage *image, double amount) QX_NOEXCEPT;
/* iqxBlurGs: sigma in tenths of a pixel, 1..1000. */
QX_API int32_t qxBlurGs(QxImage *image, int32_t n) QX_NOEXCEPT;
/* iqxSharpenGs: unsharp mask, strength as for qxBlurGs. */
QX_API int32_t qxSharpenGs(QxImage *image, int32_t n) QX_NOEXCEPT;
/* iqxDefog: haze removal. */
QX_API int32_t qxDefog(QxImage *image) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_LUMO_H */

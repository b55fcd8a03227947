// kernel_adjust.cpp - the adjustments the vision kernels do: each passes
// its arguments unchanged and returns the kernel's result.
#include "qx_wide.h"
#include <qx/kernx.h>
#include <qx/lumo.h>

extern "C" {

QX_API int32_t qxAdjustBrightYIQ(QxImage *image, int32_t brightness, int32_t iGain,
                                 int32_t qGain) noexcept
{
    // refuse16 answers 0 with QX_ERR_BAD_TYPE set for a 16-bit gray image; a null image is not
    // caught here and goes on to the kernel unchanged.
    if (qx::refuse16(image))
        return 0;
    return iqxAdjustBrightYIQ(image, brightness, iGain, qGain);
}

QX_API int32_t qxAdjustHue(QxImage *image, double amount) noexcept
{
    if (qx::refuse16(image))
        return 0;
    // The hue, HSV brightness and saturation wrappers share one kernel entry point: they pass 0, 1
    // and 2 as its second argument and the amount as given.
    return iqxAdjustHSV(image, 0, amount);
}

QX_API int32_t qxAdjustBrightHSV(QxImage *image, double amount) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return iqxAdjustHSV(image, 1, amount);
}

QX_API int32_t qxAdjustSaturation(QxImage *image, double amount) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return iqxAdjustHSV(image, 2, amount);
}

QX_API int32_t qxBlurGs(QxImage *image, int32_t n) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return iqxBlurGs(image, n);
}

QX_API int32_t qxSharpenGs(QxImage *image, int32_t n) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return iqxSharpenGs(image, n);
}

QX_API int32_t qxDefog(QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return 0;
    return iqxDefog(image);
}

} // extern "C"

// The kernel-based adjustments pass their arguments on and give back the
// kernel's result.
#include "kernx/enhance_helpers.h"

#include <qx/kernx.h>
#include <qx/lumo.h>

#include <gtest/gtest.h>

#include <functional>

TEST(KernelAdjust, SameAsTheKernels)
{
    using Op = std::function<int32_t(QxImage *)>;
    // Each case pairs the public call with the kernel call it must match, both in the returned
    // code and in every pixel byte.
    struct Case {
        const char *name;
        Op ours, kernel;
    } cases[] = {
        {"yiq", [](QxImage *i) { return qxAdjustBrightYIQ(i, 20, -30, 40); },
         [](QxImage *i) { return iqxAdjustBrightYIQ(i, 20, -30, 40); }},
        {"yiq range", [](QxImage *i) { return qxAdjustBrightYIQ(i, 300, 0, 0); },
         [](QxImage *i) { return iqxAdjustBrightYIQ(i, 300, 0, 0); }},
        {"hue", [](QxImage *i) { return qxAdjustHue(i, 75); },
         [](QxImage *i) { return iqxAdjustHSV(i, 0, 75); }},
        {"value", [](QxImage *i) { return qxAdjustBrightHSV(i, -40); },
         [](QxImage *i) { return iqxAdjustHSV(i, 1, -40); }},
        {"saturation", [](QxImage *i) { return qxAdjustSaturation(i, 60); },
         [](QxImage *i) { return iqxAdjustHSV(i, 2, 60); }},
        {"blur", [](QxImage *i) { return qxBlurGs(i, 25); },
         [](QxImage *i) { return iqxBlurGs(i, 25); }},
        {"blur range", [](QxImage *i) { return qxBlurGs(i, 0); },
         [](QxImage *i) { return iqxBlurGs(i, 0); }},
        {"sharpen", [](QxImage *i) { return qxSharpenGs(i, 12); },
         [](QxImage *i) { return iqxSharpenGs(i, 12); }},
        {"defog", [](QxImage *i) { return qxDefog(i); }, [](QxImage *i) { return iqxDefog(i); }},
    };
    for (const Case &c : cases)
        for (int32_t type : {QIT_GRAY, QIT_RGB, QIT_RGBA}) {
            // Two images are made from identical arguments, one for each route, so any difference
            // after the call comes from the calls themselves.
            Image a = noiseImage(type, 29, 13, 4), b = noiseImage(type, 29, 13, 4);
            EXPECT_EQ(c.ours(a.get()), c.kernel(b.get())) << c.name << " type " << type;
            EXPECT_EQ(pixelBytes(a.get(), bytesOf(type)), pixelBytes(b.get(), bytesOf(type)))
                << c.name << " type " << type;
        }
    // A null image must return QX_ERR_BAD_ARGUMENT as the result.
    EXPECT_EQ(qxDefog(nullptr), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxAdjustHue(nullptr, 1), QX_ERR_BAD_ARGUMENT);
}

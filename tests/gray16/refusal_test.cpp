// Every function of the SDK written for 8-bit pixels refuses a 16-bit gray
// image with QX_ERR_BAD_TYPE and leaves it as it was: none reads its bytes
// as 8-bit pixels.  The table holds each exported function that takes an
// image, except the ones that take 16-bit gray (pixo's image functions,
// the 16-bit conversions, qxHistogram and qxGetOtsuLevel16, and porta's
// loads into an image and saves, which retype or keep it), which have tests
// of their own.
#include <qx/qx.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Objects the calls need besides the image, each of them real, so a call
// gets past its other arguments to the image's type.
struct Fixture {
    // Every fixture object is created before any case runs and is shared by all cases. The mask
    // and the 8-bit gray image have the same 13 x 9 size as the 16-bit images from make16.
    QxBlob *blob = qxCreateBlob();
    QxSequence *seq = qxCreateSequence(nullptr);
    QxCut *cut = qxCreateCut(QCT_LINE);
    QxgContext *dc = qxgCreateContext(nullptr, 32, 32, QX_CONTEXT_RETAINED, 0);
    QxReadingBank *bank = qxCreateReadingBank();
    QxMask *mask = qxCreateMask(0, 13, 9);
    QxImage *gray = qxCreateImage(QIT_GRAY, 13, 9);
    // The page is exported from the 8-bit image, so qxExportToImagePageEx gets a page from a gray
    // image it accepts. The destructor closes this page before it destroys gray.
    QxImagePage *page = qxExportToImagePage(gray);
    __qx_rect rect = {0, 0, 5, 5};
    __qx_box2d_ box{};
    __qx_point_ points[4] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}};
    __qx_point_f_ quad[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    QxMatchResult matches[4]{};
    // Scratch outputs shared by every case that takes a buffer. The bytes buffer holds 65536
    // entries. No check ever reads these buffers after a call.
    uint8_t bytes[1 << 16]{};
    double doubles[1024]{};
    float floats[1024]{};
    int32_t ints[1024]{};
    uint32_t uints[1024]{};
    // Holds each 16-bit image that make16 creates. The test loop empties it after every case, and
    // the destructor frees whatever a case left behind.
    std::vector<QxImage *> images;

    // Frees every fixture object and any 16-bit images still listed in images.
    ~Fixture()
    {
        qxDestroyBlob(blob);
        qxDestroySequence(seq);
        qxDestroyCut(cut);
        qxgDestroyContext(dc);
        qxDestroyReadingBank(bank);
        qxDestroyMask(mask);
        qxCloseImagePage(page);
        qxDestroyImage(gray);
        for (QxImage *i : images)
            qxDestroyImage(i);
    }

    // A result the test only looks at: 1 for an object, 0 for none.
    template <class T> double keep(T *p) { return p ? 1.0 : 0.0; }
};

// A 13 x 9 16-bit image whose values fill both bytes.
QxImage *make16(Fixture &f)
{
    // Each value is x * 4099 + y * 257 + 1. For x = 1, y = 0 that is 4100, which is high byte 16
    // and low byte 4. An 8-bit reading of either byte would therefore not match the 16-bit value.
    // The largest value, at x = 12, y = 8, is 51245, which is below 65536, so the cast never
    // wraps.
    QxImage *img = qxCreateImage(QIT_GRAY16, 13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const uint16_t v = static_cast<uint16_t>(x * 4099 + y * 257 + 1);
            // Rows start at pitch-byte offsets. memcpy stores the value in host byte order without
            // assuming that data.ptr is 2-byte aligned.
            std::memcpy(img->data.ptr + y * img->pitch + 2 * x, &v, 2);
        }
    // Recording the image lets the test loop check it and free it after the case that made it.
    f.images.push_back(img);
    return img;
}

// Returns true only if the type, size and pitch are still those qxCreateImage gave and every pixel
// still holds make16's value. A pitch of 28 is 26 bytes of pixels plus 2 of padding. A function
// that retyped or resized the image fails here before any pixel is compared.
bool unchanged(const QxImage *img)
{
    // Header fields are checked first, so the pixel loop below never reads past a row that has
    // shrunk.
    if (img->imageType != QIT_GRAY16 || img->width != 13 || img->height != 9 || img->pitch != 28)
        return false;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            uint16_t v;
            std::memcpy(&v, img->data.ptr + y * img->pitch + 2 * x, 2);
            if (v != static_cast<uint16_t>(x * 4099 + y * 257 + 1))
                return false;
        }
    return true;
}

} // namespace

// The table holds one case per refused function. The loop runs each case in turn, expects
// QX_ERR_BAD_TYPE, and checks that every 16-bit image the case made is unchanged.
TEST(Gray16Refusal, EveryEightBitFunctionRefusesIt)
{
    // call returns a double so that calls returning pointers, numbers or nothing fit one type.
    // Pointers go through keep, and void calls return 0.0.
    struct Case {
        const char *name;
        std::function<double()> call;
    };
    Fixture f;
    // Each call of wide makes a fresh 16-bit image. A case that fills several image arguments
    // therefore gets a separate image in each, and every one of them is checked.
    auto wide = [&] { return make16(f); };
    // Arguments other than the images are 1, nullptr or a fixture object. This lets the call reach
    // the type check on its image rather than failing on something else.
    const Case cases[] = {
        {"qxCreateBlobEx", [&] { return f.keep(qxCreateBlobEx(wide(), 1)); }},
        {"qxTransToRawBlob", [&] { return f.keep(qxTransToRawBlob(wide(), f.blob)); }},
        {"qxTransToRawList", [&] { return f.keep(qxTransToRawList(wide(), 1, 1)); }},
        {"qxTransToRawBlobE1",
         [&] { return static_cast<double>(qxTransToRawBlobE1(wide(), 1, f.seq)); }},
        {"qxTransToClusterBlob", [&] { return f.keep(qxTransToClusterBlob(wide(), f.blob)); }},
        {"qxTransToClusterList", [&] { return f.keep(qxTransToClusterList(wide(), 1, 1)); }},
        {"qxTransToClusterBlobE1",
         [&] { return static_cast<double>(qxTransToClusterBlobE1(wide(), 1, f.seq)); }},
        {"qxTransToContourBlob", [&] { return f.keep(qxTransToContourBlob(wide(), 1, f.bytes)); }},
        {"qxTransToContourList", [&] { return f.keep(qxTransToContourList(wide(), 1, 1, 1)); }},
        {"qxTransToContourListE1", [&] { return f.keep(qxTransToContourListE1(wide(), 1, 1, 1)); }},
        {"qxTransToContourBlobE1",
         [&] { return static_cast<double>(qxTransToContourBlobE1(wide(), 1, 1, 1, f.seq)); }},
        {"qxbGetSummaryF64",
         [&] {
             // f.doubles is passed for both output pointers. A refused call should write to
             // neither.
             return static_cast<double>(qxbGetSummaryF64(f.blob, wide(), f.doubles, f.doubles));
         }},
        {"qxbGetSummary",
         [&] { return static_cast<double>(qxbGetSummary(f.blob, wide(), f.doubles, f.doubles)); }},
        {"qxbGetAverage",
         [&] { return static_cast<double>(qxbGetAverage(f.blob, wide(), f.doubles)); }},
        {"qxbGetVariance", [&] { return static_cast<double>(qxbGetVariance(f.blob, wide())); }},
        {"qxbGetStrength", [&] { return static_cast<double>(qxbGetStrength(f.blob, wide())); }},
        {"qxTransformToImage", [&] { return f.keep(qxTransformToImage(f.blob, wide())); }},
        {"qxgRenderToImage",
         [&] { return static_cast<double>(qxgRenderToImage(f.dc, wide(), 1)); }},
        {"qxCalcMinScore", [&] { return static_cast<double>(qxCalcMinScore(1, 1, wide(), 1)); }},
        {"qxMatchSingle",
         [&] { return static_cast<double>(qxMatchSingle(wide(), 1, 1, wide(), wide(), 1)); }},
        {"qxMatchPattern",
         [&] {
             // All three image arguments are 16-bit, so a refusal cannot come from a mix of types.
             return static_cast<double>(
                 qxMatchPattern(wide(), wide(), wide(), 1, 1, 1, 1, 1, f.matches, 1));
         }},
        {"qxMatchPatternE1",
         [&] {
             return static_cast<double>(
                 qxMatchPatternE1(wide(), wide(), wide(), wide(), 1, 1, 1, 1, 1, f.matches, 1));
         }},
        {"qxMatchSingleE1",
         [&] {
             return static_cast<double>(
                 qxMatchSingleE1(wide(), wide(), wide(), wide(), 1, f.ints, f.ints, 1, 1, 1, 1));
         }},
        {"qxMatchSingleE2",
         [&] {
             // f.rect spans 0,0 to 5,5, which lies inside the 13 x 9 image, so the rectangle
             // itself gives no reason to refuse.
             return static_cast<double>(
                 qxMatchSingleE2(wide(), wide(), wide(), wide(), 1, &f.rect, 1, 1, f.ints, f.ints));
         }},
        {"qxGetCyanChannel", [&] { return f.keep(qxGetCyanChannel(wide(), wide())); }},
        {"qxGetMagentaChannel", [&] { return f.keep(qxGetMagentaChannel(wide(), wide())); }},
        {"qxGetYellowChannel", [&] { return f.keep(qxGetYellowChannel(wide(), wide())); }},
        {"qxGetBlackChannel", [&] { return f.keep(qxGetBlackChannel(wide(), wide())); }},
        {"qxCmykMergeRgb",
         [&] { return f.keep(qxCmykMergeRgb(wide(), wide(), wide(), wide(), wide())); }},
        {"qxColorDither",
         [&] {
             // qxColorDither returns nothing, so only the last error and the image show the
             // refusal.
             qxColorDither(wide(), 1, 1);
             return 0.0;
         }},
        {"qxDitherSingle",
         [&] {
             qxDitherSingle(wide(), 1, 1, 1, 1);
             return 0.0;
         }},
        {"iqxGetContourChain",
         [&] { return static_cast<double>(iqxGetContourChain(wide(), 1, 1, 1, f.seq)); }},
        {"iqxCalcMoment",
         [&] {
             return static_cast<double>(iqxCalcMoment(wide(), f.doubles, f.doubles, f.doubles));
         }},
        {"iqxAdjustHSV", [&] { return static_cast<double>(iqxAdjustHSV(wide(), 1, 1)); }},
        {"iqxAdjustBrightYIQ",
         [&] { return static_cast<double>(iqxAdjustBrightYIQ(wide(), 1, 1, 1)); }},
        {"iqxBlurGs", [&] { return static_cast<double>(iqxBlurGs(wide(), 1)); }},
        {"iqxSharpenGs", [&] { return static_cast<double>(iqxSharpenGs(wide(), 1)); }},
        {"iqxDefog", [&] { return static_cast<double>(iqxDefog(wide())); }},
        {"qxAdjustBright",
         [&] {
             qxAdjustBright(wide(), 1);
             return 0.0;
         }},
        {"qxAdjustContrast",
         [&] {
             qxAdjustContrast(wide(), 1);
             return 0.0;
         }},
        {"qxAdjustGamma",
         [&] {
             qxAdjustGamma(wide(), 1);
             return 0.0;
         }},
        {"qxAdjustCurve",
         [&] {
             // f.bytes is all zero. A refused call must not apply it to the 16-bit bytes, and
             // unchanged would detect it if it did.
             qxAdjustCurve(wide(), f.bytes, 1);
             return 0.0;
         }},
        {"qxAdjustBrightYIQ",
         [&] { return static_cast<double>(qxAdjustBrightYIQ(wide(), 1, 1, 1)); }},
        {"qxAdjustHue", [&] { return static_cast<double>(qxAdjustHue(wide(), 1)); }},
        {"qxAdjustBrightHSV", [&] { return static_cast<double>(qxAdjustBrightHSV(wide(), 1)); }},
        {"qxAdjustSaturation", [&] { return static_cast<double>(qxAdjustSaturation(wide(), 1)); }},
        {"qxBlurGs", [&] { return static_cast<double>(qxBlurGs(wide(), 1)); }},
        {"qxSharpenGs", [&] { return static_cast<double>(qxSharpenGs(wide(), 1)); }},
        {"qxDefog", [&] { return static_cast<double>(qxDefog(wide())); }},
        {"qxCopyPixels",
         [&] { return static_cast<double>(qxCopyPixels(wide(), 1, 1, 1, 1, wide(), 1, 1, 1, 1)); }},
        {"qxGetPixel", [&] { return static_cast<double>(qxGetPixel(wide(), 1, 1)); }},
        {"qxSetPixel", [&] { return static_cast<double>(qxSetPixel(wide(), 1, 1, 1)); }},
        {"qxSetPixelE1",
         [&] { return static_cast<double>(qxSetPixelE1(wide(), f.points, 1, 1, 1, 1)); }},
        {"qxSetLine",
         [&] {
             // The line runs from one point to the same point, so it covers a single pixel inside
             // the image.
             return static_cast<double>(qxSetLine(wide(), __qx_point_{1, 1}, __qx_point_{1, 1}, 1));
         }},
        {"qxSetPixelEx", [&] { return static_cast<double>(qxSetPixelEx(wide(), 1, 1, 1)); }},
        {"qxRemoveBorder", [&] { return static_cast<double>(qxRemoveBorder(wide())); }},
        {"qxWarp", [&] { return static_cast<double>(qxWarp(wide(), f.quad, f.quad, wide())); }},
        {"qxiConvert", [&] { return static_cast<double>(qxiConvert(wide(), 1, wide())); }},
        {"qxiCast", [&] { return static_cast<double>(qxiCast(wide(), 1)); }},
        {"qxiCvt24To8", [&] { return static_cast<double>(qxiCvt24To8(wide(), 1)); }},
        {"qxiCvt24To8Ex", [&] { return static_cast<double>(qxiCvt24To8Ex(wide(), wide(), 1)); }},
        {"qxiCvt32To24", [&] { return static_cast<double>(qxiCvt32To24(wide(), 1, 1)); }},
        {"qxiCvt32To24Ex",
         [&] { return static_cast<double>(qxiCvt32To24Ex(wide(), wide(), 1, 1)); }},
        {"qxiCvt32To24E1", [&] { return static_cast<double>(qxiCvt32To24E1(wide())); }},
        {"qxiCvt24To32", [&] { return static_cast<double>(qxiCvt24To32(wide(), 1)); }},
        {"qxiCvt24To32Ex", [&] { return static_cast<double>(qxiCvt24To32Ex(wide(), wide(), 1)); }},
        {"qxiCvt24To32E1", [&] { return static_cast<double>(qxiCvt24To32E1(wide(), 1, 1)); }},
        {"qxiGetRedChannel", [&] { return f.keep(qxiGetRedChannel(wide(), wide())); }},
        {"qxiGetGreenChannel", [&] { return f.keep(qxiGetGreenChannel(wide(), wide())); }},
        {"qxiGetBlueChannel", [&] { return f.keep(qxiGetBlueChannel(wide(), wide())); }},
        {"qxiGetAlphaChannel", [&] { return f.keep(qxiGetAlphaChannel(wide(), wide())); }},
        {"qxiMergeRGB", [&] { return f.keep(qxiMergeRGB(wide(), wide(), wide(), wide())); }},
        {"qxiMergeRGBA",
         [&] { return f.keep(qxiMergeRGBA(wide(), wide(), wide(), wide(), wide())); }},
        {"qxiMergeRGBAEx", [&] { return f.keep(qxiMergeRGBAEx(wide(), wide(), wide())); }},
        {"qxiConvertRgbToHsv", [&] { return f.keep(qxiConvertRgbToHsv(wide(), wide())); }},
        {"qxiConvertHsvToRgb", [&] { return f.keep(qxiConvertHsvToRgb(wide(), wide())); }},
        {"qxiGetHsvChannel", [&] { return f.keep(qxiGetHsvChannel(wide(), 1, wide())); }},
        {"qxiMergeHSV", [&] { return f.keep(qxiMergeHSV(wide(), wide(), wide(), wide())); }},
        {"qxiConvertRgbToYCbCr", [&] { return f.keep(qxiConvertRgbToYCbCr(wide(), wide())); }},
        {"qxiConvertYCbCrToRgb", [&] { return f.keep(qxiConvertYCbCrToRgb(wide(), wide())); }},
        {"qxiGetYCbCrChannel", [&] { return f.keep(qxiGetYCbCrChannel(wide(), 1, wide())); }},
        {"qxiMergeYCbCr", [&] { return f.keep(qxiMergeYCbCr(wide(), wide(), wide(), wide())); }},
        {"qxiConvertRgbToYuv", [&] { return f.keep(qxiConvertRgbToYuv(wide(), wide())); }},
        {"qxiConvertYuvToRgb", [&] { return f.keep(qxiConvertYuvToRgb(wide(), wide())); }},
        {"qxiFlood",
         [&] {
             qxiFlood(wide(), 1);
             return 0.0;
         }},
        {"qxiFloodMat",
         [&] {
             // Another void call; only the last error and the image show whether it refused.
             qxiFloodMat(wide(), 1, f.bytes, 1);
             return 0.0;
         }},
        {"qxiFloodMat2", [&] { return static_cast<double>(qxiFloodMat2(wide(), nullptr)); }},
        {"qxiConvert8To16", [&] { return f.keep(qxiConvert8To16(wide(), 1, wide())); }},
        {"qxLoadBitmapInMemoryEx",
         [&] { return static_cast<double>(qxLoadBitmapInMemoryEx(wide(), nullptr, f.bytes, 1)); }},

        {"qxExportToImagePage", [&] { return f.keep(qxExportToImagePage(wide())); }},
        {"qxExportToImagePageEx",
         [&] { return static_cast<double>(qxExportToImagePageEx(wide(), f.page)); }},
        {"qxFindContours", [&] { return f.keep(qxFindContours(wide(), 1, 1, 1, 1)); }},
        {"qxCentroid",
         [&] {
             (void)qxCentroid(wide(), 1);
             // The returned value is thrown away; only the last error and the image matter.
             return 0.0;
         }},
        {"qxSlope", [&] { return static_cast<double>(qxSlope(wide(), 1)); }},
        {"qxCircular", [&] { return static_cast<double>(qxCircular(wide(), 1)); }},
        {"qxGetBoundBox",
         [&] {
             (void)qxGetBoundBox(wide(), 1);
             return 0.0;
         }},
        {"qxGetBoundBoxE1",
         [&] {
             (void)qxGetBoundBoxE1(wide(), 1, 1);
             return 0.0;
         }},
        {"qxFitEllipse",
         [&] {
             // f.box and three doubles serve as outputs that a refused call leaves unused.
             return static_cast<double>(
                 qxFitEllipse(wide(), &f.box, f.doubles, f.doubles, f.doubles));
         }},
        {"qxConvertBinToLabel", [&] { return f.keep(qxConvertBinToLabel(wide(), f.ints)); }},
        {"qxConvertBinToLabelE2", [&] { return f.keep(qxConvertBinToLabelE2(wide(), 1, f.ints)); }},
        {"qxConvertBinToLabelE1", [&] { return f.keep(qxConvertBinToLabelE1(wide(), 1, f.ints)); }},
        {"qxConvertBinToLabelE3", [&] { return f.keep(qxConvertBinToLabelE3(wide(), 1, f.ints)); }},
        {"qxSummary", [&] { return static_cast<double>(qxSummary(wide(), nullptr)); }},
        {"qxSummaryE1", [&] { return static_cast<double>(qxSummaryE1(wide(), f.rect)); }},
        {"qxSummaryF64", [&] { return static_cast<double>(qxSummaryF64(wide(), nullptr)); }},
        {"qxAverage", [&] { return static_cast<double>(qxAverage(wide(), nullptr)); }},
        {"qxVariance", [&] { return static_cast<double>(qxVariance(wide(), nullptr)); }},
        {"qxProfile",
         [&] { return static_cast<double>(qxProfile(wide(), nullptr, f.doubles, 1)); }},
        {"qxCountPixels", [&] { return static_cast<double>(qxCountPixels(wide(), nullptr)); }},
        {"qxFindPolar",
         [&] { return static_cast<double>(qxFindPolar(wide(), nullptr, f.ints, 1)); }},
        {"qxGetClearness", [&] { return static_cast<double>(qxGetClearness(wide())); }},
        {"qxGetLum", [&] { return static_cast<double>(qxGetLum(wide())); }},
        {"qxProject",
         [&] { return static_cast<double>(qxProject(wide(), nullptr, 1, f.ints, 1)); }},
        {"qxProjectE1",
         [&] { return static_cast<double>(qxProjectE1(wide(), nullptr, 1, f.doubles, 1)); }},
        {"qxSummaryEx", [&] { return f.keep(qxSummaryEx(wide(), nullptr, f.bank)); }},
        {"qxAverageEx", [&] { return f.keep(qxAverageEx(wide(), nullptr, f.bank)); }},
        {"qxVarianceEx", [&] { return f.keep(qxVarianceEx(wide(), nullptr, f.bank)); }},
        {"qxCountPixelsEx", [&] { return f.keep(qxCountPixelsEx(wide(), nullptr, f.bank)); }},
        {"qxHistogramEx", [&] { return f.keep(qxHistogramEx(wide(), nullptr, f.bank)); }},
        {"qxProfileEx", [&] { return f.keep(qxProfileEx(wide(), nullptr, f.bank)); }},
        {"qxProjectEx", [&] { return f.keep(qxProjectEx(wide(), nullptr, 1, f.bank)); }},
        {"qxArea", [&] { return static_cast<double>(qxArea(wide(), nullptr)); }},
        {"qxPerimeter", [&] { return static_cast<double>(qxPerimeter(wide(), nullptr)); }},
        {"qxDensity", [&] { return static_cast<double>(qxDensity(wide(), nullptr, 1)); }},
        {"qxGetBoundRect",
         [&] {
             (void)qxGetBoundRect(wide(), nullptr);
             return 0.0;
         }},
        {"qxRetrievePosArray",
         [&] { return static_cast<double>(qxRetrievePosArray(wide(), f.points, 1)); }},
        {"qxHoughLine",
         [&] { return static_cast<double>(qxHoughLine(wide(), nullptr, f.bytes, 1)); }},
        {"qxHoughLineEx", [&] { return f.keep(qxHoughLineEx(wide(), nullptr, f.bank)); }},
        {"qxHoughCircle",
         [&] { return static_cast<double>(qxHoughCircle(wide(), nullptr, f.bytes, 1)); }},
        {"qxHoughCircleEx", [&] { return f.keep(qxHoughCircleEx(wide(), nullptr, f.bank)); }},
        {"qctShot",
         [&] {
             // f.cut was created with QCT_LINE and takes the 16-bit image as its source.
             qctShot(f.cut, wide(), 1, 1);
             return 0.0;
         }},
        {"qctShotE1",
         [&] {
             qctShotE1(f.cut, wide(), 1, 1, nullptr);
             return 0.0;
         }},
        {"qctShotE2",
         [&] {
             qctShotE2(f.cut, wide(), 1, 1, 1, nullptr);
             return 0.0;
         }},
        {"qmkDeriveImageEx", [&] { return f.keep(qmkDeriveImageEx(nullptr, wide(), 1)); }},
        {"qmkDeriveMask", [&] { return f.keep(qmkDeriveMask(wide())); }},
        {"qmkDeriveMaskEx", [&] { return f.keep(qmkDeriveMaskEx(wide(), 1, 1, f.mask)); }},
    };
    // Each case is isolated. The error is reset before the call, checked after it, and the case's
    // images are freed before the next case runs.
    for (const Case &c : cases) {
        // Clearing the error means a QX_ERR_BAD_TYPE left by an earlier case cannot make this case
        // pass.
        qxeSetLastError(QX_ERR_NONE);
        // The return value is ignored. Only the last error and the state of the image decide the
        // case.
        c.call();
        // A call that does not set the error, or that fails for some other reason, fails here and
        // is reported under its name.
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE) << c.name;
        for (const QxImage *img : f.images)
            EXPECT_TRUE(unchanged(img)) << c.name << " changed the 16-bit image";
        // Clearing the list after freeing the images means the next case starts with none, and the
        // fixture's destructor does not free them a second time.
        for (QxImage *img : f.images)
            qxDestroyImage(img);
        f.images.clear();
    }
}

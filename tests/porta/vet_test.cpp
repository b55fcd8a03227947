// Files in the formats FreeImage's own readers decode: sound ones load,
// every cut of them fails cleanly (FreeImage's PSD reader crashed on any
// prefix from 105 bytes on), and the trusted-only formats stay off until
// the host turns them on.
#include "format_samples.h"
#include "porta_helpers.h"

#include <gtest/gtest.h>

TEST(CheckedFormats, SoundSamplesLoadAtTheirSize)
{
    for (const samples::Sample &s : samples::all()) {
        const int32_t n = static_cast<int32_t>(s.bytes.size());
        // Pages take the float formats (HDR, PFM) too.
        Page page(qxOpenImagePageInMemory(s.bytes.data(), n, s.format, 0));
        ASSERT_TRUE(page) << s.name << ": error " << qxGetLastError();
        EXPECT_EQ(qxGetImagePageWidth(page.get()), static_cast<uint32_t>(s.width)) << s.name;
        EXPECT_EQ(qxGetImagePageHeight(page.get()), static_cast<uint32_t>(s.height)) << s.name;
    }
}

// Every prefix of every sample that lacks pixel data fails with
// QX_ERR_LOAD_FAILED: none crashes, none loads with made-up pixels.
TEST(CheckedFormats, EveryPrefixFails)
{
    for (const samples::Sample &s : samples::all()) {
        size_t step = s.bytes.size() > 4000 ? 97 : 1;
        for (size_t n = 1; n + s.tail < s.bytes.size(); n += step) {
            const int32_t count = static_cast<int32_t>(n);
            Image img(qxLoadImageInMemory(s.bytes.data(), count, s.format, 0));
            EXPECT_FALSE(img) << s.name << " cut to " << n;
            EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED) << s.name << " cut to " << n;
            Page page(qxOpenImagePageInMemory(s.bytes.data(), count, s.format, 0));
            EXPECT_FALSE(page) << s.name << " page cut to " << n;
        }
    }
}

// A document's pages are read by FreeImage's reader straight from the
// file: an icon with one sound and one broken page does not open.
TEST(CheckedFormats, IconDocumentWithABrokenPageDoesNotOpen)
{
    ScratchDir dir;
    std::vector<uint8_t> ico;
    for (const samples::Sample &s : samples::all())
        if (s.name == "ico")
            ico = s.bytes;
    ASSERT_FALSE(ico.empty());
    std::string good = dir.path("good.ico"), bad = dir.path("bad.ico");
    writeFile(good, ico);
    QxMultiImagePage *multi = qxOpenMultiImagePage(good.c_str(), nullptr, 1, 0);
    ASSERT_TRUE(multi);
    EXPECT_EQ(qxGetMultiImagePageCount(multi), 2);
    qxCloseMultiImagePage(multi);
    // The second image's depth: 64 bits, which no bitmap has.
    std::vector<uint8_t> broken = ico;
    const size_t second = 6 + 32 + 40 + 1024 + 8 * samples::kH + 4 * samples::kH;
    broken[second + 14] = 64;
    writeFile(bad, broken);
    EXPECT_FALSE(qxOpenMultiImagePage(bad.c_str(), nullptr, 1, 0));
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
}

// JPEG 2000 is read from trusted files only: refused by default with a
// message that says how to turn it on, loaded once it is on.
TEST(TrustedFormats, OffUntilTurnedOn)
{
    Image rgb = patternImage(QIT_RGB, 67, 41);
    std::vector<uint8_t> j2k = encode(rgb.get(), FIF_J2K);
    ASSERT_FALSE(j2k.empty());
    const int32_t n = static_cast<int32_t>(j2k.size());
    EXPECT_EQ(qxGetTrustedLoadFormat(FIF_J2K), 0);
    EXPECT_FALSE(Image(qxLoadImageInMemory(j2k.data(), n, FIF_J2K, 0)));
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    EXPECT_NE(std::string(qxGetErrorMessage(QX_ERR_LOAD_FAILED)).find("qxSetTrustedLoadFormat"),
              std::string::npos);
    EXPECT_FALSE(Image(qxLoadImageInMemory(j2k.data(), n, -1, 0))); // detected: the same
    {
        TrustedFormats on{FIF_J2K};
        EXPECT_EQ(qxGetTrustedLoadFormat(FIF_J2K), 1);
        Image img(qxLoadImageInMemory(j2k.data(), n, FIF_J2K, 0));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, 67);
        EXPECT_EQ(img->height, 41);
        EXPECT_EQ(qxGetTrustedLoadFormat(FIF_JP2), 0); // one format at a time
    }
    EXPECT_EQ(qxGetTrustedLoadFormat(FIF_J2K), 0);
    // Only the trusted-only formats can be switched.
    for (int32_t code : {-1, int32_t{FIF_PNG}, int32_t{FIF_PSD}, int32_t{FIF_ICO}, 64, 1000}) {
        EXPECT_EQ(qxSetTrustedLoadFormat(code, 1), 0) << code;
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT) << code;
        EXPECT_EQ(qxGetTrustedLoadFormat(code), 0) << code;
    }
}

// Every format read behind the checks keeps to the load limits from its
// header: a picture one pixel over them is refused with QX_ERR_BAD_SIZE.
TEST(CheckedFormats, LimitsComeFromTheHeader)
{
    for (const samples::Sample &s : samples::all()) {
        const int32_t n = static_cast<int32_t>(s.bytes.size());
        const int64_t area = int64_t{s.width} * s.height;
        ASSERT_EQ(qxSetLoadLimits(area - 1, 0), 1);
        EXPECT_FALSE(Page(qxOpenImagePageInMemory(s.bytes.data(), n, s.format, 0))) << s.name;
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE) << s.name;
        ASSERT_EQ(qxSetLoadLimits(area, 0), 1);
        EXPECT_TRUE(Page(qxOpenImagePageInMemory(s.bytes.data(), n, s.format, 0))) << s.name;
    }
    qxSetLoadLimits(0, 0);
}

// The pages of TIFF and GIF documents are decoded by FreeImage when they
// are locked: the document does not open when a page is above the limits.
TEST(CheckedFormats, DocumentPagesKeepToTheLimits)
{
    ScratchDir dir;
    Image gray = patternImage(QIT_GRAY, 67, 41);
    for (const char *name : {"doc.tif", "doc.gif"}) {
        std::string path = dir.path(name);
        ASSERT_EQ(qxSaveImage(gray.get(), path.c_str(), nullptr, 0), 1) << name;
        ASSERT_EQ(qxSetLoadLimits(67 * 41 - 1, 0), 1);
        EXPECT_FALSE(qxOpenMultiImagePage(path.c_str(), nullptr, 1, 0)) << name;
        EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE) << name;
        // A GIF document is read for playback: frames on a 32-bit screen.
        ASSERT_EQ(qxSetLoadLimits(67 * 41, 0), 1);
        QxMultiImagePage *multi = qxOpenMultiImagePage(path.c_str(), nullptr, 1, 0);
        ASSERT_TRUE(multi) << name;
        QxImagePage *page = qxLockMultiImagePage(multi, 0);
        EXPECT_TRUE(page) << name;
        EXPECT_EQ(qxGetImagePageWidth(page), 67u) << name;
        qxUnlockMultiImagePage(multi, page, 0);
        qxCloseMultiImagePage(multi);
    }
    qxSetLoadLimits(0, 0);
}

// FreeImage's WebP writer aborted the process on 8-bit bitmaps: gray and
// binary images are written as 24-bit and read back with their levels.
TEST(SavedFiles, GrayAndBinaryWebPEncode)
{
    for (int32_t type : {QIT_GRAY, QIT_BIN}) {
        Image img = patternImage(type, 13, 5);
        std::vector<uint8_t> webp = encode(img.get(), FIF_WEBP, WEBP_LOSSLESS);
        ASSERT_FALSE(webp.empty()) << type;
        Image back(
            qxLoadImageInMemory(webp.data(), static_cast<int32_t>(webp.size()), FIF_WEBP, 0));
        ASSERT_TRUE(back) << type;
        ASSERT_EQ(back->width, 13);
        ASSERT_EQ(back->height, 5);
        // Gray levels come back in every channel (binary as 0 and 255).
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) {
                uint8_t v = row(img.get(), y)[x];
                EXPECT_EQ(row(back.get(), y)[x * 3 + 1], type == QIT_BIN ? v * 255 : v)
                    << type << " " << x << "," << y;
            }
    }
}

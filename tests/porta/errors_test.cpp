// The failure table, damaged and hostile input, the Ex forms' destinations,
// and the promise that failures leave nothing behind and print nothing.
#include "porta_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <thread>

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
// QX_HAVE_ALLOC_COUNT is set only when the sanitizer's allocator interface header exists and the
// build runs under AddressSanitizer; every other build falls back to glibc's mallinfo2.
#define QX_HAVE_ALLOC_COUNT 1
#endif
#endif
#ifndef QX_HAVE_ALLOC_COUNT
#include <malloc.h>
#endif

namespace {

// Bytes the process has allocated right now, FreeImage's blocks included.
size_t allocatedBytes()
{
#ifdef QX_HAVE_ALLOC_COUNT
    // Under AddressSanitizer, the count of bytes its allocator holds live right now.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks is glibc's total of bytes currently handed out by malloc.
    return mallinfo2().uordblks;
#endif
}

// A valid 17 x 11 patterned image encoded in the given format, small enough that every prefix and
// many mutated copies can be loaded quickly.
std::vector<uint8_t> smallFile(int32_t format, int32_t type = QIT_RGB)
{
    Image img = patternImage(type, 17, 11);
    return encode(img.get(), format);
}

// Each path is tried with both the new-image load and the Ex load. With no format given, an
// extension picks the type and the bytes are read only when there is none, so a missing or
// unreadable path with an extension fails as QX_ERR_LOAD_FAILED and one without fails as
// QX_ERR_BAD_TYPE.
TEST(LoadErrors, FileTable)
{
    ScratchDir dir;
    // A directory with a PNG name passes the extension check but cannot be read.
    std::filesystem::create_directory(dir.path("folder.png"));
    std::filesystem::create_directory(dir.path("folder"));
    // Seventeen bytes that no reader accepts, under a PNG name.
    writeFile(dir.path("junk.png"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    // A zero-length file.
    writeFile(dir.path("empty.bmp"), {});
    std::vector<uint8_t> png = smallFile(FIF_PNG);
    // A valid PNG with no extension: its type can only come from its bytes.
    writeFile(dir.path("noext"), png);
    // The first half of a valid PNG: the type is known, the decode fails.
    writeFile(dir.path("half.png"),
              std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    struct Case {
        std::string file;
        const char *format;
        int32_t flags;
        int32_t err;
    } cases[] = {
        {dir.path("missing.png"), nullptr, 0, QX_ERR_LOAD_FAILED},
        {dir.path("missing"), nullptr, 0, QX_ERR_BAD_TYPE},
        {dir.path("folder.png"), nullptr, 0, QX_ERR_LOAD_FAILED},
        {dir.path("folder"), nullptr, 0, QX_ERR_BAD_TYPE},
        {dir.path("junk.png"), nullptr, 0, QX_ERR_LOAD_FAILED},
        {dir.path("empty.bmp"), nullptr, 0, QX_ERR_LOAD_FAILED},
        {dir.path("half.png"), nullptr, 0, QX_ERR_LOAD_FAILED},
        {dir.path("noext"), "nosuchformat", 0, QX_ERR_BAD_TYPE},
        {dir.path("noext"), "faxg3", 0, QX_ERR_BAD_TYPE}, // listed, not readable here
        {dir.path("noext"), "bmp", 0, QX_ERR_LOAD_FAILED},
        {dir.path("noext"), "png", FIF_LOAD_NOPIXELS, QX_ERR_LOAD_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + " " + (c.format ? c.format : "(detect)"));
        // Preset a code that no case expects, so each check proves the call set its own code
        // rather than leaving an earlier one.
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(qxLoadImage(c.file.c_str(), c.format, c.flags), nullptr);
        EXPECT_EQ(qxGetLastError(), c.err);
        // A patterned destination, so any write by a failed Ex load changes the compared bytes.
        Image into = patternImage(QIT_GRAY, 3, 3);
        std::vector<uint8_t> before = pixels(into.get());
        // The Ex forms return 0 on failure and 1 on success.
        EXPECT_EQ(qxLoadImageEx(into.get(), c.file.c_str(), c.format, c.flags), 0);
        EXPECT_EQ(qxGetLastError(), c.err);
        EXPECT_EQ(pixels(into.get()), before) << "a failed load leaves the image alone";
    }
    // The file without extension is found by its bytes.
    Image ok(qxLoadImage(dir.path("noext").c_str(), nullptr, 0));
    // ASSERT rather than EXPECT: the checks that follow need a loaded image.
    ASSERT_TRUE(ok);
    // A successful load resets the last error to 0.
    EXPECT_EQ(qxGetLastError(), 0);

    // A null path is refused as a bad argument, not as an unknown type.
    EXPECT_EQ(qxLoadImage(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // A null destination is refused even when the file would load.
    EXPECT_EQ(qxLoadImageEx(nullptr, dir.path("noext").c_str(), nullptr, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

// Format -1 asks for detection from the bytes. Counts of zero, below zero and INT32_MIN are bad
// arguments whatever the format. Codes 99 and -2 and the listed but unreadable FAXG3 are bad
// types, and a readable format that does not match the bytes gives QX_ERR_LOAD_FAILED.
TEST(LoadErrors, MemoryTable)
{
    std::vector<uint8_t> png = smallFile(FIF_PNG);
    // The memory loads take an int32_t count.
    const int32_t n = static_cast<int32_t>(png.size());
    std::vector<uint8_t> noise(300);
    // A fixed seed, so the same 300 noise bytes (expected to be an unknown type) come back on
    // every run.
    std::mt19937 rng(7);
    for (auto &b : noise)
        b = static_cast<uint8_t>(rng());
    struct Case {
        const void *data;
        int32_t count, format, flags, err;
    } cases[] = {
        {nullptr, n, -1, 0, QX_ERR_BAD_ARGUMENT},
        {png.data(), 0, -1, 0, QX_ERR_BAD_ARGUMENT},
        {png.data(), -5, -1, 0, QX_ERR_BAD_ARGUMENT},
        {png.data(), INT32_MIN, FIF_PNG, 0, QX_ERR_BAD_ARGUMENT},
        {noise.data(), 300, -1, 0, QX_ERR_BAD_TYPE},
        {png.data(), n, 99, 0, QX_ERR_BAD_TYPE},
        {png.data(), n, -2, 0, QX_ERR_BAD_TYPE},
        {png.data(), n, FIF_FAXG3, 0, QX_ERR_BAD_TYPE},
        {png.data(), n, FIF_BMP, 0, QX_ERR_LOAD_FAILED},
        {png.data(), n / 2, FIF_PNG, 0, QX_ERR_LOAD_FAILED},
        {png.data(), n, FIF_PNG, FIF_LOAD_NOPIXELS, QX_ERR_LOAD_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " format " + std::to_string(c.format));
        // Preset a code that no case expects, as in the file table.
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(qxLoadImageInMemory(c.data, c.count, c.format, c.flags), nullptr);
        EXPECT_EQ(qxGetLastError(), c.err);
        // After each failed Ex load the 2 x 2 RGB destination must still be RGB.
        Image into = patternImage(QIT_RGB, 2, 2);
        EXPECT_EQ(qxLoadImageInMemoryEx(into.get(), c.data, c.count, c.format, c.flags), 0);
        EXPECT_EQ(qxGetLastError(), c.err);
        EXPECT_EQ(into->imageType, QIT_RGB);
    }
    // A null destination is a bad argument even with valid bytes.
    EXPECT_EQ(qxLoadImageInMemoryEx(nullptr, png.data(), n, -1, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

// 48-bit colour and float bitmaps are not FreeImage's standard type:
// refused by the new-image loads; the Ex forms take colour through the
// 24-bit conversion and refuse float, which has no such conversion.  16-bit
// gray loads as QIT_GRAY16 by both, its values as they are.
TEST(LoadErrors, NonStandardBitmaps)
{
    struct Case {
        FREE_IMAGE_TYPE type;
        // What the Ex load must return: 1 for 16-bit gray and 16-bit colour, 0 for float.
        int32_t exResult;
    } cases[] = {{FIT_UINT16, 1}, {FIT_RGB16, 1}, {FIT_RGBA16, 1}, {FIT_FLOAT, 0}};
    for (const Case &c : cases) {
        // A 5 x 4 bitmap of the case's FreeImage type.
        Bitmap bmp(FreeImage_AllocateT(c.type, 5, 4));
        // Every byte, padding included, is set to 0x40, so each 16-bit sample is 0x4040 and a byte
        // read from either half of it is 0x40 whatever the byte order.
        std::memset(FreeImage_GetBits(bmp.get()), 0x40, FreeImage_GetPitch(bmp.get()) * 4);
        // Float pixels are saved as TIFF, the others as PNG.
        FREE_IMAGE_FORMAT format = c.type == FIT_FLOAT ? FIF_TIFF : FIF_PNG;
        // The encoded bytes stay in FreeImage's memory stream. The pointer that AcquireMemory
        // returns is used by both loads, so the stream is closed only at the end of the iteration.
        FIMEMORY *mem = FreeImage_OpenMemory();
        ASSERT_TRUE(FreeImage_SaveToMemory(format, bmp.get(), mem)) << c.type;
        BYTE *data;
        DWORD size;
        FreeImage_AcquireMemory(mem, &data, &size);
        // -1: the format is found from the bytes.
        Image loaded(qxLoadImageInMemory(data, static_cast<int32_t>(size), -1, 0));
        if (c.type == FIT_UINT16) {
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->imageType, QIT_GRAY16);
            // Row 3, byte 9 is the low or high byte of the fifth 16-bit sample, 0x40 either way.
            EXPECT_EQ(row(loaded.get(), 3)[9], 0x40);
        } else {
            EXPECT_EQ(loaded, nullptr) << c.type;
            EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
        }
        // A 1 x 1 gray destination, so a change of type and width shows.
        Image into(qxCreateImage(QIT_GRAY, 1, 1));
        EXPECT_EQ(qxLoadImageInMemoryEx(into.get(), data, static_cast<int32_t>(size), -1, 0),
                  c.exResult)
            << c.type;
        if (c.type == FIT_UINT16) {
            EXPECT_EQ(into->imageType, QIT_GRAY16);
            EXPECT_EQ(into->width, 5);
        } else if (c.exResult) {
            EXPECT_EQ(into->imageType, QIT_RGB);
            EXPECT_EQ(into->width, 5);
            // After the 24-bit conversion each channel keeps the top byte of 0x4040. Byte 14 is
            // the blue of the fifth pixel in a 15-byte row.
            EXPECT_EQ(row(into.get(), 3)[14], 0x40);
        } else {
            EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
            EXPECT_EQ(into->imageType, QIT_GRAY);
        }
        // Released only now, after both loads have read the acquired buffer.
        FreeImage_CloseMemory(mem);
    }
}

TEST(LoadEx, DestinationsTakeTheLoadedLayout)
{
    // 9 x 5 RGB: 27 bytes of pixels a row, which is not a multiple of 4, so padded and unpadded
    // layouts differ.
    Image src = patternImage(QIT_RGB, 9, 5);
    std::vector<uint8_t> png = encode(src.get(), FIF_PNG);
    const int32_t n = static_cast<int32_t>(png.size());

    // Owning images of any type and size are retyped and resized.
    for (int32_t type : {QIT_BIN, QIT_GRAY, QIT_RGB, QIT_RGBA}) {
        // 30 x 2 destinations, so both width and height must change.
        Image img = patternImage(type, 30, 2);
        ASSERT_EQ(qxLoadImageInMemoryEx(img.get(), png.data(), n, -1, 0), 1);
        EXPECT_EQ(img->imageType, QIT_RGB);
        // 9 x 3 = 27 bytes rounded up to a multiple of 4 gives 28; 28 x 5 rows gives the size of
        // 140.
        EXPECT_EQ(img->pitch, 28);
        EXPECT_EQ(img->size, 140);
        EXPECT_EQ(img->dataType, QX_8UC3);
        EXPECT_EQ(pixels(img.get()), pixels(src.get()));
    }
    // An unpadded image of the same type and size keeps its own pitch.
    Image packed(qxCreateImageE1(QIT_RGB, 9, 5, 0));
    // The last argument 0 gives an unpadded image. Same type and size, so the load writes into its
    // own 27-byte rows.
    ASSERT_EQ(qxLoadImageInMemoryEx(packed.get(), png.data(), n, -1, 0), 1);
    EXPECT_EQ(packed->pitch, 27);
    EXPECT_EQ(pixels(packed.get()), pixels(src.get()));
    // An unpadded image of another size becomes a padded one.
    Image packed2(qxCreateImageE1(QIT_GRAY, 3, 3, 0));
    // A different size forces new pixels, which get the default 4-byte alignment.
    ASSERT_EQ(qxLoadImageInMemoryEx(packed2.get(), png.data(), n, -1, 0), 1);
    EXPECT_EQ(packed2->alignBytes, 4u);
    EXPECT_EQ(pixels(packed2.get()), pixels(src.get()));

    // A view of the right layout is filled in place.
    std::vector<uint8_t> outside(28 * 5, 0);
    // A view over caller memory of exactly 28 x 5 bytes, the layout the load would choose.
    Image view(qxCreateImageEx(QIT_RGB, 9, 5, 1, outside.data(), outside.size()));
    ASSERT_TRUE(view);
    ASSERT_EQ(qxLoadImageInMemoryEx(view.get(), png.data(), n, -1, 0), 1);
    // The same pointer: the pixels went into the caller's buffer, not a new one.
    EXPECT_EQ(view->data.ptr, outside.data());
    // With a 28-byte pitch, byte 5 of row 3 lies at 3 x 28 + 5 = 89 in the outside buffer.
    EXPECT_EQ(outside[3 * 28 + 5], row(src.get(), 3)[5]);
    // Any other view cannot take new pixels and is left as it was.
    std::vector<uint8_t> small(8 * 2, 0);
    // A gray 5 x 2 view over 16 bytes cannot be retyped or resized, because it does not own its
    // memory.
    Image other(qxCreateImageEx(QIT_GRAY, 5, 2, 1, small.data(), small.size()));
    EXPECT_EQ(qxLoadImageInMemoryEx(other.get(), png.data(), n, -1, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // The view still points at the caller's bytes.
    EXPECT_EQ(other->data.ptr, small.data());
    EXPECT_EQ(other->width, 5);
    // A dummy image is refused in the same way as a mismatched view.
    Image dummy(qxCreateDummy());
    EXPECT_EQ(qxLoadImageInMemoryEx(dummy.get(), png.data(), n, -1, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);

    // Float images have no byte layout to take the pixels.
    Image hsv(qxCreateImageE3(QIT_HSV, 9, 5));
    // The float destination is refused as a bad type and keeps its type.
    EXPECT_EQ(qxLoadImageInMemoryEx(hsv.get(), png.data(), n, -1, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(hsv->imageType, QIT_HSV);

    // A gray view receives a two-level picture as binary.
    Image bw(qxCreateImage(QIT_GRAY, 4, 2));
    // All white except one black pixel at row 1, column 2, so the PNG holds exactly two levels.
    std::memset(bw->data.ptr, 255, static_cast<size_t>(bw->size));
    row(bw.get(), 1)[2] = 0;
    std::vector<uint8_t> bwPng = encode(bw.get(), FIF_PNG);
    // Filled with 9, so every byte the load writes shows.
    std::vector<uint8_t> block(8, 9);
    // A 4 x 2 gray view, pitch 4, over the 8-byte block.
    Image bwView(qxCreateImageEx(QIT_GRAY, 4, 2, 1, block.data(), block.size()));
    ASSERT_EQ(qxLoadImageInMemoryEx(bwView.get(), bwPng.data(), static_cast<int32_t>(bwPng.size()),
                                    -1, 0),
              1);
    // The two-level picture arrives as QIT_BIN, stored in the view's own block.
    EXPECT_EQ(bwView->imageType, QIT_BIN);
    // Binary pixels are stored one byte each as 0 or 1. Index 6 is row 1, column 2, the one black
    // pixel.
    EXPECT_EQ(block, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 1}));
}

TEST(SaveErrors, Table)
{
    ScratchDir dir;
    Image rgb = patternImage(QIT_RGB, 4, 4);
    Image rgba = patternImage(QIT_RGBA, 4, 4);
    // The table expects QX_ERR_NO_MEMORY for this HSV image and for the image made by
    // qxCreateImageE2.
    Image hsv(qxCreateImageE3(QIT_HSV, 4, 4));
    Image ext(qxCreateImageE2(4, 4, 16));
    Image dummy(qxCreateDummy());
    // An existing file with known bytes. The RGBA save to it must fail and leave it as it was.
    std::string keep = dir.path("keep.pbm");
    writeFile(keep, {'k', 'e', 'e', 'p'});
    struct Case {
        const QxImage *img;
        std::string file;
        const char *format;
        int32_t err;
    } cases[] = {
        {nullptr, dir.path("a.png"), nullptr, QX_ERR_BAD_ARGUMENT},
        {rgb.get(), dir.path("nodot"), nullptr, QX_ERR_BAD_TYPE},
        {rgb.get(), dir.path("a.unknown"), nullptr, QX_ERR_BAD_TYPE},
        {rgb.get(), dir.path("a.png"), "nosuch", QX_ERR_BAD_TYPE},
        {hsv.get(), dir.path("a.png"), nullptr, QX_ERR_NO_MEMORY},
        {ext.get(), dir.path("a.png"), nullptr, QX_ERR_NO_MEMORY},
        {dummy.get(), dir.path("a.png"), nullptr, QX_ERR_BAD_ARGUMENT},
        {rgb.get(), dir.path("no/such/dir/a.png"), nullptr, QX_ERR_FAILED},
        {rgb.get(), dir.path("."), "png", QX_ERR_FAILED},
        {rgb.get(), dir.path("a.pcx"), nullptr, QX_ERR_FAILED}, // readable only
        {rgba.get(), keep, nullptr, QX_ERR_FAILED},             // PBM takes no alpha
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Preset a load code, which no save case expects.
        qxeSetLastError(QX_ERR_LOAD_FAILED);
        EXPECT_EQ(qxSaveImage(c.img, c.file.c_str(), c.format, 0), 0);
        EXPECT_EQ(qxGetLastError(), c.err);
    }
    EXPECT_EQ(readFile(keep), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}))
        << "a save that cannot succeed leaves the file alone";
    // A null file name is a bad argument even with an explicit format.
    EXPECT_EQ(qxSaveImage(rgb.get(), nullptr, "png", 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

TEST(SaveErrors, ExportBufferSizes)
{
    Image img = patternImage(QIT_GRAY, 13, 9);
    // The reference encoding: the export must produce these exact bytes.
    std::vector<uint8_t> bytes = encode(img.get(), FIF_PNG);
    ASSERT_FALSE(bytes.empty());
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    // Ten spare bytes, all 0xCC, to show how far the export writes.
    std::vector<uint8_t> buf(n + 10, 0xCC);
    // One byte too small: the whole encoding is measured before anything is copied, so the call
    // fails with QX_ERR_NO_MEMORY and writes nothing.
    EXPECT_EQ(qxExportImageToMemory(img.get(), FIF_PNG, buf.data(), n - 1, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_NO_MEMORY);
    EXPECT_EQ(buf[0], 0xCC) << "nothing written into a small buffer";
    // Exactly n bytes fit, and the call returns the byte count.
    EXPECT_EQ(qxExportImageToMemory(img.get(), FIF_PNG, buf.data(), n, 0), static_cast<int32_t>(n));
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buf.begin()));
    // The byte after the encoding keeps its sentinel.
    EXPECT_EQ(buf[n], 0xCC);

    // Every case returns 0, and the expected code separates them. Format -1 reports no error. A
    // null buffer reports QX_ERR_NO_MEMORY with size 0 and QX_ERR_BAD_ARGUMENT with a nonzero
    // size.
    struct Case {
        const QxImage *img;
        int32_t format;
        void *buffer;
        uint32_t size;
        int32_t err;
    } cases[] = {
        {img.get(), -1, buf.data(), n, QX_ERR_NONE},
        {nullptr, FIF_PNG, buf.data(), n, QX_ERR_BAD_ARGUMENT},
        {img.get(), FIF_PNG, nullptr, 0, QX_ERR_NO_MEMORY},
        {img.get(), FIF_PNG, nullptr, n, QX_ERR_BAD_ARGUMENT},
        {img.get(), 99, buf.data(), n, QX_ERR_ENCODE_FAILED},
        {img.get(), FIF_PCX, buf.data(), n, QX_ERR_ENCODE_FAILED},
        {img.get(), FIF_EXR, buf.data(), n, QX_ERR_ENCODE_FAILED}, // needs float pixels
    };
    for (const Case &c : cases) {
        // Preset a code that no case expects.
        qxeSetLastError(QX_ERR_FAILED);
        EXPECT_EQ(qxExportImageToMemory(c.img, c.format, c.buffer, c.size, 0), 0) << c.format;
        EXPECT_EQ(qxGetLastError(), c.err) << c.format;
    }
}

// Every prefix of small files in several formats, and random changes to
// them: any result, but no crash, no read outside the bytes given (the
// sanitizer build checks) and nothing left allocated.
TEST(HostileInput, TruncatedAndCorruptedFiles)
{
    // Seven formats, each with its own reader.
    const int32_t formats[] = {FIF_PNG, FIF_BMP, FIF_TIFF, FIF_GIF, FIF_JPEG, FIF_TARGA, FIF_PPM};
    std::mt19937 rng(1234);
    for (int32_t format : formats) {
        // The GIF source is a gray image; the other formats are encoded from RGB.
        std::vector<uint8_t> file = smallFile(format, format == FIF_GIF ? QIT_GRAY : QIT_RGB);
        ASSERT_FALSE(file.empty()) << format;
        // The step is 1 + len / 64: every length below 64 is tried, then the steps grow, for
        // example 3 at 128 and 11 at 640.
        for (size_t len = 1; len < file.size(); len += 1 + len / 64) {
            // An exact-size copy, so reading past the end is caught.
            std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(len));
            Image img(qxLoadImageInMemory(part.data(), static_cast<int32_t>(len), -1, 0));
            // Each prefix either loads or leaves a negative error code.
            EXPECT_TRUE(img || qxGetLastError() < 0);
        }
        // 60 rounds from a generator seeded with 1234, each changing 1 to 6 random bytes (1 +
        // round % 6), so failures reproduce.
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bad = file;
            for (int k = 0; k < 1 + round % 6; ++k)
                bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
            // The format is forced, so the changed bytes reach that reader instead of failing
            // detection.
            Image img(qxLoadImageInMemory(bad.data(), static_cast<int32_t>(bad.size()), format, 0));
            if (img) {
                // A mutated file that does load must give a real picture and no error.
                EXPECT_GT(img->width, 0);
                EXPECT_EQ(qxGetLastError(), 0);
            }
        }
    }
}

// FreeImage's PICT reader never stops on this cut-off file (found by the
// fuzzer): it keeps reading zeros past the end.  The load must fail, fast,
// from memory and from a file, and as a page.
TEST(HostileInput, DecoderThatReadsPastTheEndIsStopped)
{
    // A fixed 22-byte tail after 110 filler bytes.
    const uint8_t tail[] = {0x35, 0x35, 0x0a, 0x00, 0x00, 0x02, 0x00, 0x00, 0xff, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};
    // 110 bytes of 'H', then the tail (written in place: GCC 12 misreads an
    // insert at the end of the vector as a read past its bounds).
    std::vector<uint8_t> pict(110 + sizeof tail, 0x48);
    std::copy(std::begin(tail), std::end(tail), pict.begin() + 110);
    // 110 + 22 = 132 bytes.
    ASSERT_EQ(pict.size(), 132u);
    const int32_t n = static_cast<int32_t>(pict.size());
    // The reader is forced, so detection cannot reject the bytes first.
    EXPECT_EQ(qxLoadImageInMemory(pict.data(), n, FIF_PICT, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    ScratchDir dir;
    writeFile(dir.path("cut.pict"), pict);
    // The same bytes as a file, with the format given by name.
    EXPECT_EQ(qxLoadImage(dir.path("cut.pict").c_str(), "pict", 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    // Opening a page fails too, from memory and from a file.
    EXPECT_EQ(qxOpenImagePageInMemory(pict.data(), n, FIF_PICT, 0), nullptr);
    EXPECT_EQ(qxOpenImagePage(dir.path("cut.pict").c_str(), "PICT", 0), nullptr);

    // A cut-off WBMP whose rows are read byte by byte long past the end:
    // FreeImage would give a bitmap of zeros; the load fails, and the
    // bitmap the stopped reader drops is released (the leak check sees it).
    const uint8_t wbmp[] = {0x00, 0x0e, 0x89, 0xff, 0x50, 0x4e, 0x47, 0x0d, 0x40, 0x40, 0x40, 0x40,
                            0x2e, 0x40, 0xff, 0x40, 0xfe, 0xe9, 0x00, 0xaa, 0xaa, 0x2f, 0x2f};
    // The temporary Image releases whatever the call returns at the end of the statement; the
    // count is sizeof wbmp.
    EXPECT_FALSE(Image(qxLoadImageInMemory(wbmp, sizeof wbmp, FIF_WBMP, 0)));
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
}

// Failing and succeeding calls, repeated, leave the allocated total where
// it was: every temporary bitmap and stream is released, FreeImage's
// included.
TEST(HostileInput, NothingLeftAllocated)
{
    ScratchDir dir;
    std::vector<uint8_t> png = smallFile(FIF_PNG);
    std::vector<uint8_t> gif = smallFile(FIF_GIF, QIT_GRAY);
    const int32_t n = static_cast<int32_t>(png.size());
    Image rgba = patternImage(QIT_RGBA, 17, 11);
    Image hsv(qxCreateImageE3(QIT_HSV, 4, 4));
    // A 64 KiB export buffer, large enough for any encoding that succeeds here.
    std::vector<uint8_t> buf(1 << 16);
    std::string file = dir.path("x.tif");
    // A mix of calls that succeed and fail: valid, cut-off, wrong-format and no-pixels loads;
    // exports that fit, overflow a 10-byte buffer or cannot encode; a TIFF save and a PBM save
    // that cannot take alpha; file, Ex and page loads; and a quantized page. Every handle is an
    // Image or Page, so each is released when the lambda returns.
    auto everything = [&] {
        Image a(qxLoadImageInMemory(png.data(), n, -1, 0));
        Image b(qxLoadImageInMemory(png.data(), n / 2, FIF_PNG, 0));
        Image c(qxLoadImageInMemory(png.data(), n, FIF_BMP, 0));
        Image d(qxLoadImageInMemory(gif.data(), static_cast<int32_t>(gif.size()), -1, 0));
        Image e(qxLoadImageInMemory(png.data(), n, FIF_PNG, FIF_LOAD_NOPIXELS));
        qxExportImageToMemory(rgba.get(), FIF_GIF, buf.data(), static_cast<uint32_t>(buf.size()),
                              0);
        qxExportImageToMemory(rgba.get(), FIF_PNG, buf.data(), 10, 0);
        qxExportImageToMemory(rgba.get(), FIF_PCX, buf.data(), static_cast<uint32_t>(buf.size()),
                              0);
        qxExportImageToMemory(hsv.get(), FIF_PNG, buf.data(), static_cast<uint32_t>(buf.size()), 0);
        qxSaveImage(rgba.get(), file.c_str(), nullptr, 0);
        qxSaveImage(rgba.get(), dir.path("x.pbm").c_str(), nullptr, 0);
        Image f(qxLoadImage(file.c_str(), nullptr, 0));
        Image g(qxLoadImage(dir.path("none.png").c_str(), nullptr, 0));
        Image into = patternImage(QIT_GRAY, 2, 2);
        qxLoadImageInMemoryEx(into.get(), png.data(), n, -1, 0);
        qxLoadImageInMemoryEx(hsv.get(), png.data(), n, -1, 0);
        Page p(qxOpenImagePageInMemory(png.data(), n, -1, 0));
        Page q(qxOpenImagePageInMemory(png.data(), n / 3, -1, 0));
        Page r(qxExportToImagePage(rgba.get()));
        qxQuantizeImagePageColor(r.get(), 0);
        Image h(qxLoadFromImagePage(p.get()));
    };
    everything(); // first use sets up FreeImage's lazily built tables
    // Measured after the warm-up, so one-time setup is not counted.
    size_t before = allocatedBytes();
    // 25 more runs, so any leak per run is counted 25 times.
    for (int i = 0; i < 25; ++i)
        everything();
    size_t after = allocatedBytes();
    // 4096 bytes of slack absorb small changes in the allocator's count; a leak of 200 bytes a run
    // would add 5000 and fail.
    EXPECT_LT(after, before + 4096) << "before " << before << " after " << after;
}

// The TIFF codec's warnings and errors never reach stderr.
TEST(HostileInput, CodecMessagesStayOffStderr)
{
    // A TIFF directory with out-of-order and unknown tags and no strips.
    const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0,    0,    0, 3, 0, 0x00, 0x01, 3, 0, 1, 0, 0,
                            0,   5,   0,  0, 0, 0x99, 0x99, 3, 0, 1, 0,    0,    0, 5, 0, 0, 0,
                            0,   0,   3,  0, 1, 0,    0,    0, 1, 0, 0,    0,    0, 0, 0, 0};
    // A valid TIFF, so a successful decode and a TIFF save are also checked for stray output.
    Image rgb = patternImage(QIT_RGB, 6, 6);
    std::vector<uint8_t> good = encode(rgb.get(), FIF_TIFF);
    ScratchDir dir;
    std::string capture = dir.path("stderr.txt");
    // Flush first, so output buffered earlier is not written into the capture file.
    fflush(stderr);
    // Keep the real descriptor 2 so it can be restored.
    int saved = dup(2);
    int fd = open(capture.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // From here, anything written to descriptor 2, through the stderr stream or directly, goes to
    // the capture file.
    dup2(fd, 2);
    Image bad(qxLoadImageInMemory(tiff, sizeof tiff, -1, 0));
    Image bad2(qxLoadImageInMemory(tiff, sizeof tiff, FIF_TIFF, 0));
    Image ok(qxLoadImageInMemory(good.data(), static_cast<int32_t>(good.size()), -1, 0));
    qxSaveImage(rgb.get(), dir.path("w.tif").c_str(), nullptr, 0);
    // Flush so any buffered codec message reaches the file before descriptor 2 is restored.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    // The directory with no strips must not load.
    EXPECT_FALSE(bad);
    EXPECT_TRUE(ok);
    std::vector<uint8_t> text = readFile(capture);
    // On failure, the captured text is printed.
    EXPECT_TRUE(text.empty()) << std::string(text.begin(), text.end());
}

// Loads on several threads at once share nothing.
TEST(Threads, ParallelLoadsAgree)
{
    Image src = patternImage(QIT_RGB, 31, 17);
    std::vector<uint8_t> png = encode(src.get(), FIF_PNG);
    std::vector<uint8_t> tif = encode(src.get(), FIF_TIFF);
    // One counter for each thread; each thread writes only its own slot, so no lock is needed.
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Odd threads decode PNG and even ones TIFF, so two readers run at the same time.
            const std::vector<uint8_t> &bytes = t % 2 ? png : tif;
            for (int i = 0; i < 20; ++i) {
                Image img(
                    qxLoadImageInMemory(bytes.data(), static_cast<int32_t>(bytes.size()), -1, 0));
                // A load counts only if its pixels match the source and the last error, read just
                // after it on the same thread, is 0 while the other threads are loading.
                good[t] += img && pixels(img.get()) == pixels(src.get()) && qxGetLastError() == 0;
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(good, (std::vector<int>{20, 20, 20, 20}));
}

} // namespace

// 16-bit gray images: layouts, copies and views, and the conversions to
// and from 8-bit gray.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include "gray16_rows.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Deleter so Image frees through qxDestroyImage when it goes out of scope.
struct Destroy {
    void operator()(QxImage *i) const { qxDestroyImage(i); }
};
using Image = std::unique_ptr<QxImage, Destroy>;

// Row y as 16-bit samples; the offset is computed in 64 bits so y * pitch cannot overflow int.
uint16_t *row16(QxImage *img, int y)
{
    return reinterpret_cast<uint16_t *>(img->data.ptr + static_cast<int64_t>(y) * img->pitch);
}

// One byte of an 8-bit image at (x, y), honouring the row pitch.
uint8_t at8(const QxImage *img, int x, int y)
{
    return img->data.ptr[static_cast<int64_t>(y) * img->pitch + x];
}

// A 37 x 5 ramp whose values differ in both bytes and run past 255 and
// 32767, so a byte swap, a dropped high byte or a signed compare shows.
Image ramp(int w = 37, int h = 5, bool unpadded = false)
{
    // E1 with 0 gives the unpadded layout, one-byte alignment and a pitch of 2 * w; the default
    // rounds each row up to 4 bytes.
    Image img(unpadded ? qxCreateImageE1(QIT_GRAY16, w, h, 0) : qxCreateImage(QIT_GRAY16, w, h));
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            row16(img.get(), y)[x] = static_cast<uint16_t>(x * 1789 + y * 257 + 3);
    return img;
}

} // namespace

TEST(Gray16, LayoutsAndQueries)
{
    struct {
        int width;
        bool unpadded;
        int pitch;
    } cases[] = {{1, false, 4}, {2, false, 4}, {3, false, 8}, {37, false, 76}, {37, true, 74}};
    for (const auto &c : cases) {
        Image img(c.unpadded ? qxCreateImageE1(QIT_GRAY16, c.width, 3, 0)
                             : qxCreateImage(QIT_GRAY16, c.width, 3));
        ASSERT_NE(img, nullptr) << c.width;
        EXPECT_EQ(img->pitch, c.pitch) << c.width;
        EXPECT_EQ(img->size, 3 * c.pitch);
        EXPECT_EQ(img->dataType, QX_16UC1);
        EXPECT_EQ(img->alignBytes, c.unpadded ? 1u : 4u);
        // The pixel block starts on a 16-byte boundary in every layout, unpadded too.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(img->data.ptr) % 16, 0u);
        EXPECT_EQ(qxiGetDepth(img.get()), 16);
        EXPECT_EQ(qxiGetChannels(img.get()), 1);
        EXPECT_EQ(qxiBytesPerPixel(img.get()), 2);
    }
    // Overflowing sizes are refused, not wrapped.
    EXPECT_EQ(qxCreateImage(QIT_GRAY16, 1 << 30, 1 << 30), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
}

TEST(Gray16, CopiesViewsAndResizeKeepTheValues)
{
    Image src = ramp();
    // Duplicating with no destination makes a new image with the same type and every byte of the
    // block.
    Image dup(qxiDuplicate(src.get(), nullptr));
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->imageType, QIT_GRAY16);
    EXPECT_EQ(0, std::memcmp(dup->data.ptr, src->data.ptr, static_cast<size_t>(src->size)));

    // A view over outside 16-bit values, and its owning normal form.
    std::vector<uint16_t> outside(40 * 6);
    for (size_t i = 0; i < outside.size(); ++i)
        outside[i] = static_cast<uint16_t>(65535 - i * 263);
    // A view over 240 samples with one-byte alignment: the pitch is exactly 40 * 2 = 80.
    Image view(qxCreateImageEx(QIT_GRAY16, 40, 6, 1, outside.data(), outside.size() * 2));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pitch, 80);
    // Cloning the view gives an image that owns its pixels, with the last sample of the last row
    // carried over.
    Image copy(qxiCloneE1(view.get(), 1, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bVirtual, 0);
    EXPECT_EQ(row16(copy.get(), 5)[39], outside[5 * 40 + 39]);

    // Unpadded to padded and back keeps every value.
    Image unpadded = ramp(37, 5, true);
    // The clone of the unpadded 74-byte rows gets padded 76-byte rows; every sample must land at
    // its own x, not shifted by the two extra bytes per row.
    Image padded(qxiCloneE1(unpadded.get(), 1, nullptr));
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->pitch, 76);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(row16(padded.get(), y)[x], row16(unpadded.get(), y)[x]) << x << "," << y;

    // Resizing keeps the 16-bit type and recomputes the pitch: 3 pixels take 6 bytes, rounded up
    // to 8.
    ASSERT_EQ(qxiResize(dup.get(), 3, 2), 1);
    EXPECT_EQ(dup->imageType, QIT_GRAY16);
    EXPECT_EQ(dup->pitch, 8);
}

TEST(Gray16, ShiftWindowAndRangeConversions)
{
    Image src = ramp();
    for (int shift : {0, 4, 8}) {
        // The shift keeps eight bits and clamps: with shift 0 any value above 255 gives 255, and
        // with shift 8 the largest value, 65435 >> 8 = 255, just fits.
        Image out(qxiConvert16To8(src.get(), shift, nullptr));
        ASSERT_NE(out, nullptr) << shift;
        EXPECT_EQ(out->imageType, QIT_GRAY);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                const unsigned v = row16(src.get(), y)[x] >> shift;
                ASSERT_EQ(at8(out.get(), x, y), v > 255 ? 255 : v) << shift << " " << x;
            }
    }
    // Window: (v - low) * 255 / (high - low), rounded halves up.
    Image win(qxiConvert16To8Window(src.get(), 1000, 41000, nullptr));
    ASSERT_NE(win, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) {
            const long v = row16(src.get(), y)[x];
            // Rounding with halves up in integers: ((v - 1000) * 510 + 40000) / 80000 is (v -
            // 1000) * 255 / 40000 + 0.5 truncated; v = 21000 gives 127.5, and 10240000 / 80000 =
            // 128.
            const long want = v <= 1000 ? 0 : v >= 41000 ? 255 : ((v - 1000) * 510 + 40000) / 80000;
            ASSERT_EQ(at8(win.get(), x, y), want) << x << "," << y;
        }
    // The image's own range spreads its smallest to 0 and largest to 255.
    int32_t low = -1, high = -1;
    // Returns 1 with the smallest and largest sample, found at (0, 0) and (36, 4).
    ASSERT_EQ(qxiGetRange16(src.get(), &low, &high), 1);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 36 * 1789 + 4 * 257 + 3);
    Image range(qxiConvert16To8Range(src.get(), nullptr));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(at8(range.get(), 0, 0), 0);
    EXPECT_EQ(at8(range.get(), 36, 4), 255);

    // Back to 16 bits by a shift, into an existing owning gray image that is
    // retyped.
    Image gray(qxCreateImage(QIT_GRAY, 3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            gray->data.ptr[y * gray->pitch + x] = static_cast<uint8_t>(x * 100 + y);
    // A 9 x 9 RGB image as destination: it is retyped to 16-bit gray and resized to the source's 3
    // x 3, and the same pointer is returned.
    Image wide(qxCreateImage(QIT_RGB, 9, 9));
    ASSERT_EQ(qxiConvert8To16(gray.get(), 8, wide.get()), wide.get());
    EXPECT_EQ(wide->imageType, QIT_GRAY16);
    EXPECT_EQ(wide->width, 3);
    // 202 shifted left by 8 is 51712.
    EXPECT_EQ(row16(wide.get(), 2)[2], (200 + 2) << 8);
}

TEST(Gray16, ConversionsRefuseWhatDoesNotFit)
{
    Image src = ramp();
    Image gray(qxCreateImage(QIT_GRAY, 4, 4));
    std::vector<uint8_t> bytes(8 * 8);
    // A view of 8 x 8 bytes; as destination for the 37 x 5 source its size does not match.
    Image smallView(qxCreateImageEx(QIT_GRAY, 8, 8, 1, bytes.data(), bytes.size()));
    QxImage *in = src.get();
    // Every case must return null and leave its own code in the last error.
    struct Case {
        const char *what;
        std::function<QxImage *()> call;
        int32_t error;
    } cases[] = {
        {"null", [] { return qxiConvert16To8(nullptr, 0, nullptr); }, QX_ERR_BAD_ARGUMENT},
        {"8-bit source", [&] { return qxiConvert16To8(gray.get(), 0, nullptr); }, QX_ERR_BAD_TYPE},
        {"shift 9", [&] { return qxiConvert16To8(in, 9, nullptr); }, QX_ERR_OUT_OF_RANGE},
        {"shift -1", [&] { return qxiConvert8To16(gray.get(), -1, nullptr); }, QX_ERR_OUT_OF_RANGE},
        {"low = high", [&] { return qxiConvert16To8Window(in, 5, 5, nullptr); },
         QX_ERR_OUT_OF_RANGE},
        {"high 65536", [&] { return qxiConvert16To8Window(in, 0, 65536, nullptr); },
         QX_ERR_OUT_OF_RANGE},
        {"dst is src", [&] { return qxiConvert16To8(in, 0, in); }, QX_ERR_BAD_ARGUMENT},
        {"view of another size", [&] { return qxiConvert16To8(in, 0, smallView.get()); },
         QX_ERR_MISMATCH},
        {"16-bit to 16-bit", [&] { return qxiConvert8To16(in, 0, nullptr); }, QX_ERR_BAD_TYPE},
    };
    for (const Case &c : cases) {
        QxImage *result = c.call();
        EXPECT_EQ(result, nullptr) << c.what;
        EXPECT_EQ(qxGetLastError(), c.error) << c.what;
        // A stray result is freed unless it is one of the images an Image already owns, which
        // would otherwise be freed twice.
        if (result != in && result != smallView.get())
            qxDestroyImage(result);
    }
    // A flat image has no range to spread: all 0.
    Image flat(qxCreateImage(QIT_GRAY16, 5, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            row16(flat.get(), y)[x] = 40000;
    Image spread(qxiConvert16To8Range(flat.get(), nullptr));
    ASSERT_NE(spread, nullptr);
    EXPECT_EQ(at8(spread.get(), 4, 1), 0);
}

// The window's row loops (both forms the processor can run, compiled into
// this test) against the exact rule, for every 16-bit level, on windows of
// odd and even spans from 1 to 65535.  The row length leaves a tail for
// the scalar end of each loop, and the loops are started off their
// vectors' alignment.
TEST(Gray16, WindowRowsAreExactForEveryLevel)
{
    // Spans from 1 to 65535, odd and even, with windows touching 0 and 65535 at either end.
    const uint32_t windows[][2] = {{0, 1},     {0, 65535},       {1000, 41000},      {200, 3800},
                                   {0, 255},   {0, 256},         {65534, 65535},     {12345, 12346},
                                   {7, 65534}, {300, 300 + 511}, {1, 2 + 2 * 32767}, {40000, 65535},
                                   {0, 65279}};
    // 65543 samples; 40503 is odd, so i * 40503 mod 65536 visits every 16-bit level once in any
    // 65536 consecutive i.
    std::vector<uint16_t> levels(65536 + 7);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint16_t>((i * 40503u) & 0xFFFF); // every level, shuffled
    // One byte more than levels, so writing from offset 1 for 65541 samples stays inside.
    std::vector<uint8_t> out(levels.size() + 1);
    struct Form {
        const char *name;
        // Null when the processor cannot run that loop.
        qx::gray16::WindowRow row;
    } forms[] = {{"baseline", qx::gray16::windowRowBaseline()},
                 {"avx2", qx::gray16::windowRowAvx2()}};
    for (const Form &form : forms) {
        if (!form.row) {
            std::printf("the processor lacks AVX2: only the baseline loop is checked\n");
            continue;
        }
        for (const auto &win : windows) {
            const uint64_t low = win[0], high = win[1], span = high - low;
            const qx::gray16::Window w = qx::gray16::makeWindow(win[0], win[1]);
            // Starting one element in puts both pointers off their vectors' alignment; 65541 is
            // odd, so whatever the vector width a scalar tail remains, and indices 1 to 65541
            // cover every level.
            form.row(levels.data() + 1, out.data() + 1, 65536 + 5, w);
            for (size_t i = 1; i < 65536 + 6; ++i) {
                const uint64_t v = levels[i];
                // The exact rule: 0 at or below low, 255 at or above high, else (v - low) * 255 /
                // span with halves rounded up.
                const uint64_t want = v <= low    ? 0
                                      : v >= high ? 255
                                                  : ((v - low) * 510 + span) / (2 * span);
                ASSERT_EQ(out[i], want)
                    << form.name << " window " << low << ".." << high << " level " << v;
            }
        }
    }
}

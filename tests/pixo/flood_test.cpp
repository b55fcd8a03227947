// Flood fill: one value, a caller's bytes, typed buffers scaled per channel.
#include "image_helpers.h"

#include <qx/envo.h>
#include <qx/tablo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(Flood, OneValueFillsTheWholeBlock)
{
    Image img(qxCreateImage(QIT_RGB, 5, 3));
    // The value keeps only its low byte, 300 - 256 = 44, and the check below compares the whole
    // block of size bytes, row padding included.
    qxiFlood(img.get(), 300);
    EXPECT_EQ(std::vector<uint8_t>(img->data.ptr, img->data.ptr + img->size),
              std::vector<uint8_t>(static_cast<size_t>(img->size), 44));
    // An E2 image with height 2 and pitch 7 holds 14 bytes, so byte 13 is the block's last byte
    // and -1 must reach it as 255.
    Image ext(qxCreateImageE2(3, 2, 7));
    qxiFlood(ext.get(), -1);
    EXPECT_EQ(ext->data.ptr[13], 255);
    Image hsv(qxCreateImageE3(QIT_HSV, 1, 1));
    // Zeroes 12 bytes so that byte 0 shows whether the flood wrote anything.
    std::memset(hsv->data.ptr, 0, 12);
    qxiFlood(hsv.get(), 5); // special float types are left alone
    EXPECT_EQ(hsv->data.ptr[0], 0);
    // A view with no data: the flood must return without writing through the null pointer.
    Image empty(qxCreateImageEx(QIT_GRAY, 4, 4, 1, nullptr, 0));
    qxiFlood(empty.get(), 5);
}

TEST(Flood, CallerBytes)
{
    Image img(qxCreateImage(QIT_GRAY, 4, 4));
    std::memset(img->data.ptr, 1, 16);
    std::vector<uint8_t> bytes(16, 9);
    qxiFloodEx(img.get(), bytes.data(), 15); // one byte short: nothing happens
    EXPECT_EQ(img->data.ptr[0], 1);
    // With the exact length the bytes are copied into the image's own block: the pointer stays the
    // image's and byte 15 takes the 9.
    qxiFloodEx(img.get(), bytes.data(), 16);
    EXPECT_NE(img->data.ptr, bytes.data());
    EXPECT_EQ(img->data.ptr[15], 9);
    qxiFloodEx(img.get(), nullptr, 16); // an owning image keeps its pixels
    EXPECT_NE(img->data.ptr, nullptr);

    // A view created without data takes the caller's pointer itself instead of copying, and null
    // with length 0 sets it back to null.
    Image view(qxCreateImageEx(QIT_GRAY, 4, 4, 1, nullptr, 0));
    qxiFloodEx(view.get(), bytes.data(), 16);
    EXPECT_EQ(view->data.ptr, bytes.data());
    qxiFloodEx(view.get(), nullptr, 0);
    EXPECT_EQ(view->data.ptr, nullptr);

    // A view of caller-defined rows takes the buffer and its length.
    Image extOwned(qxCreateImageE2(4, 2, 8));
    // A shallow copy of the owning E2 image, marked as a view; extOwned still frees the block, and
    // extView is never destroyed.
    QxImage extView = *extOwned;
    extView.bVirtual = 1;
    std::vector<uint8_t> rows(30, 3);
    // The view takes the 30 bytes as they are and derives its pitch from them: 30 bytes over
    // height 2 gives 15.
    qxiFloodEx(&extView, rows.data(), 30);
    EXPECT_EQ(extView.data.ptr, rows.data());
    EXPECT_EQ(extView.size, 30);
    EXPECT_EQ(extView.pitch, 15);
    // An owning one only copies a buffer of its own size: it must never
    // come to free the caller's bytes.
    qxiFloodEx(extOwned.get(), rows.data(), 30);
    EXPECT_NE(extOwned->data.ptr, rows.data());
    qxiFloodEx(extOwned.get(), rows.data(), 16);
    EXPECT_NE(extOwned->data.ptr, rows.data());
    EXPECT_EQ(extOwned->data.ptr[15], 3);
}

TEST(FloodMat, ScalesEachChannelOntoTheByteRange)
{
    Image gray(qxCreateImage(QIT_GRAY, 3, 1));
    int32_t ints[3] = {0, 50, 100};
    // Each channel is stretched from its smallest to its largest value: 0 maps to 0, 100 to 255,
    // and 50 to 127.5, rounded to 128.
    qxiFloodMat(gray.get(), QX_32SC1, ints, sizeof ints);
    EXPECT_EQ(pixelBytes(gray.get(), 1), (std::vector<uint8_t>{0, 128, 255}));

    int32_t sevens[3] = {7, 7, 7}, big[3] = {300, 300, 300};
    // A channel whose values are all equal has no range to stretch; its value is written keeping
    // only the low byte, so 300 becomes 44.
    qxiFloodMat(gray.get(), QX_32SC1, sevens, sizeof sevens);
    EXPECT_EQ(pixelBytes(gray.get(), 1), (std::vector<uint8_t>{7, 7, 7}));
    qxiFloodMat(gray.get(), QX_32SC1, big, sizeof big);
    EXPECT_EQ(pixelBytes(gray.get(), 1), (std::vector<uint8_t>{44, 44, 44}));

    Image two(qxCreateImage(QIT_GRAY, 2, 1));
    uint8_t bytes[2] = {10, 250};
    // Byte input is stretched too: 10 and 250 become 0 and 255, not left as they were.
    qxiFloodMat(two.get(), QX_8UC1, bytes, 2);
    EXPECT_EQ(pixelBytes(two.get(), 1), (std::vector<uint8_t>{0, 255}));

    double huge[2] = {1e300, 1e300}; // constant and far beyond 64 bits: low bits 0
    qxiFloodMat(two.get(), QX_64FC1, huge, sizeof huge);
    EXPECT_EQ(pixelBytes(two.get(), 1), (std::vector<uint8_t>{0, 0}));
    // Only the finite pixel is checked: the 2.0 must come out as 2, whatever byte the NaN gives.
    float withNan[2] = {std::numeric_limits<float>::quiet_NaN(), 2.0f};
    qxiFloodMat(two.get(), QX_32FC1, withNan, sizeof withNan);
    EXPECT_EQ(pixelRow(two.get(), 0)[1], 2);

    // Three channels, each with its own range; source rows may be padded.
    Image rgb(qxCreateImage(QIT_RGB, 2, 2));
    // Two rows of two pixels: six values each, then two zeros of row padding that must not enter
    // any channel's range. Channel 0 runs -10..10, so 0 gives 127.5, rounded to 128; channel 1
    // runs 0..3, so 1 gives 85 and 2 gives 170; channel 2 is all 5 and stays 5.
    int16_t s16[2][8] = {{-10, 0, 5, 10, 1, 5, 0, 0}, {0, 2, 5, 10, 3, 5, 0, 0}};
    qxiFloodMat(rgb.get(), QX_MAKETYPE(QX_DEPTH_S16, 3), s16, sizeof s16);
    EXPECT_EQ(pixelBytes(rgb.get(), 3),
              (std::vector<uint8_t>{0, 0, 5, 255, 85, 5, 128, 170, 5, 255, 255, 5}));
}

TEST(FloodMat, Refusals)
{
    Image gray(qxCreateImage(QIT_GRAY, 3, 1));
    std::memset(gray->data.ptr, 1, 3);
    uint8_t rgbBytes[9] = {};
    // The error is reset before each call so every check sees only that call's code.
    qxeSetLastError(0);
    // Three channels onto a one-channel image is reported as a size error.
    qxiFloodMat(gray.get(), QX_8UC3, rgbBytes, 9);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    qxeSetLastError(0);
    // 2 bytes cannot hold the image's 3 pixels.
    qxiFloodMat(gray.get(), QX_8UC1, rgbBytes, 2);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    qxeSetLastError(0);
    qxiFloodMat(gray.get(), 7, rgbBytes, 12);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    qxeSetLastError(0);
    qxiFloodMat(gray.get(), QX_8UC1, nullptr, 3);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // None of the refused calls wrote: the pixels still hold 1.
    EXPECT_EQ(pixelBytes(gray.get(), 1), (std::vector<uint8_t>{1, 1, 1}));

    Image bin(qxCreateImage(QIT_BIN, 3, 1));
    std::memset(bin->data.ptr, 1, 3);
    qxeSetLastError(0);
    qxiFloodMat(bin.get(), QX_8UC3, rgbBytes, 9); // left alone, nothing reported
    EXPECT_EQ(qxGetLastError(), 0);
    EXPECT_EQ(bin->data.ptr[0], 1);
}

TEST(FloodMat, FromMatrices)
{
    Image gray(qxCreateImage(QIT_GRAY, 5, 3));
    // A view over unpadded rows records a padded size: only the rows that
    // are really there are read.
    uint8_t rows[15];
    for (int i = 0; i < 15; ++i)
        rows[i] = static_cast<uint8_t>(i * 10);
    // A 3-row, 5-column byte matrix over the caller's 15 values, one matrix row per image row; its
    // pitch is 5.
    QxMatrix *view = qxCreateMatrixEx(QX_8UC1, 3, 5, rows, 0, 0);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->pitch, 5);
    EXPECT_EQ(qxiFloodMat2(gray.get(), view), 0);
    EXPECT_EQ(pixelRow(gray.get(), 2)[4], 255);
    // The largest value, 140 at row 2 column 4, maps to 255; row 1 column 0 holds 50, which gives
    // 50 * 255 / 140 + 0.5 = 91.57, truncated to 91.
    EXPECT_EQ(pixelRow(gray.get(), 1)[0], static_cast<uint8_t>(50 * 255.0 / 140 + 0.5));
    qxDestroyMatrix(view);

    QxMatrix *three = qxCreateMatrix(QX_8UC3, 3, 5);
    // A three-channel matrix onto the gray image gives 3 as its result instead of 0.
    EXPECT_EQ(qxiFloodMat2(gray.get(), three), 3);
    qxDestroyMatrix(three);
    QxMatrix *wide = qxCreateMatrix(QX_32SC1, 3, 6);
    // Six columns against an image 5 wide is refused with a non-zero result.
    EXPECT_NE(qxiFloodMat2(gray.get(), wide), 0);
    qxDestroyMatrix(wide);
    // Null arguments are refused the same way.
    EXPECT_NE(qxiFloodMat2(nullptr, nullptr), 0);
}

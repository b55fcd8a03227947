// Models saved to bytes and files and loaded back; damaged and foreign
// blocks refused.
#include "shapo_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace shapotest;

namespace {

// A small model with every parameter away from its default.
QxShapeModel *smallModel()
{
    // 40 x 30 template with background 30 and a bright L of value 220. The L is columns 8..15 over
    // rows 6..21, joined to rows 16..21 over columns 8..29.
    Gray g;
    g.width = 40;
    g.height = 30;
    g.px.assign(40 * 30, 30);
    for (int32_t y = 6; y < 22; ++y)
        for (int32_t x = 8; x < 30; ++x)
            if (x < 16 || y > 15)
                g.at(x, y) = 220;
    ImageHolder t(toImage(g));
    QxShapeModelParams p;
    qxInitShapeModelParams(&p);
    p.angleStart = -30;
    p.angleExtent = 60;
    p.scaleMin = 0.9;
    p.scaleMax = 1.1;
    p.polarity = QX_SHAPE_POLARITY_IGNORE_LOCAL;
    p.minContrast = 20;
    return qxCreateShapeModel(t.img, nullptr, &p);
}

std::vector<uint8_t> save(const QxShapeModel *m)
{
    // A null buffer with size 0 returns the byte count needed. A non-positive answer leaves an
    // empty vector.
    const int64_t n = qxSaveShapeModelInMemory(m, nullptr, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(n > 0 ? n : 0));
    // The second call must write exactly the reported count.
    EXPECT_EQ(qxSaveShapeModelInMemory(m, bytes.data(), n), n);
    return bytes;
}

void expectSameModel(const QxShapeModel *a, const QxShapeModel *b)
{
    QxShapeModelInfo ia, ib;
    ASSERT_EQ(qxGetShapeModelInfo(a, &ia), 1);
    ASSERT_EQ(qxGetShapeModelInfo(b, &ib), 1);
    // The info records are compared bitwise, so the loaded parameters must reproduce the saved
    // doubles exactly.
    EXPECT_EQ(std::memcmp(&ia, &ib, sizeof ia), 0);
    // A fractional position, a 12 degree turn and scale 1.05 put every point through the full
    // transform before the bitwise comparison.
    const QxShapeMatch pose{50.25, 40.5, 12.0, 1.05, 0};
    std::vector<__qx_point_f64_> pa(static_cast<size_t>(ia.numPoints[0])),
        pb(static_cast<size_t>(ia.numPoints[0]));
    qxGetShapeModelPoints(a, &pose, pa.data(), ia.numPoints[0]);
    qxGetShapeModelPoints(b, &pose, pb.data(), ia.numPoints[0]);
    EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof pa[0]), 0);
}

TEST(ShapeModelFiles, RoundTripsThroughMemoryAndFile)
{
    QxShapeModel *m = smallModel();
    ASSERT_NE(m, nullptr) << qxGetLastError();
    const std::vector<uint8_t> bytes = save(m);
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(std::memcmp(bytes.data(), "QXSHAPEM", 8), 0);

    // Bytes past the block are not read.
    std::vector<uint8_t> padded = bytes;
    // 100 extra 0xAB bytes follow the block. Loading is still expected to succeed with the longer
    // length.
    padded.resize(bytes.size() + 100, 0xAB);
    QxShapeModel *fromMemory =
        qxLoadShapeModelInMemory(padded.data(), static_cast<int64_t>(padded.size()));
    ASSERT_NE(fromMemory, nullptr) << qxGetLastError();
    expectSameModel(m, fromMemory);

    const std::string path = ::testing::TempDir() + "shapo_model.bin";
    ASSERT_EQ(qxSaveShapeModel(m, path.c_str()), 1);
    QxShapeModel *fromFile = qxLoadShapeModel(path.c_str());
    ASSERT_NE(fromFile, nullptr) << qxGetLastError();
    expectSameModel(m, fromFile);
    // Saving the loaded model must reproduce the original bytes exactly.
    EXPECT_EQ(save(fromFile), bytes);
    std::remove(path.c_str());

    // A buffer one byte short, a missing file, a folder.
    std::vector<uint8_t> shortBuf(bytes.size() - 1);
    EXPECT_EQ(qxSaveShapeModelInMemory(m, shortBuf.data(), static_cast<int64_t>(shortBuf.size())),
              -1);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_SIZE);
    EXPECT_EQ(qxLoadShapeModel((path + ".missing").c_str()), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    // A directory path cannot be written as a file, and this reports QX_ERR_ENCODE_FAILED.
    EXPECT_EQ(qxSaveShapeModel(m, ::testing::TempDir().c_str()), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_ENCODE_FAILED);
    qxDestroyShapeModel(fromFile);
    qxDestroyShapeModel(fromMemory);
    qxDestroyShapeModel(m);
}

// Every cut length and every flipped bit of the header and of a sample of
// the contents is refused with QX_ERR_LOAD_FAILED, and so are foreign
// blocks and a later format version.
TEST(ShapeModelFiles, RefusesDamagedAndForeignBlocks)
{
    QxShapeModel *m = smallModel();
    ASSERT_NE(m, nullptr);
    const std::vector<uint8_t> bytes = save(m);
    qxDestroyShapeModel(m);
    auto refused = [](const std::vector<uint8_t> &b, size_t n) {
        // Resetting the code to NONE means only a failure from this load can satisfy the check. A
        // model that loads anyway is destroyed.
        qxeSetLastError(QX_ERR_NONE);
        QxShapeModel *got = qxLoadShapeModelInMemory(b.data(), static_cast<int64_t>(n));
        const bool ok = got == nullptr && qxGetLastError() == QX_ERR_LOAD_FAILED;
        qxDestroyShapeModel(got);
        return ok;
    };
    // Every prefix length from 0 to size - 1 must fail.
    for (size_t n = 0; n < bytes.size(); ++n)
        ASSERT_TRUE(refused(bytes, n)) << "cut to " << n;
    // The first 64 bytes are all visited, then every 37th (64, 101, 138, ...). Each visited byte
    // gets 8 loads, one per flipped bit.
    for (size_t i = 0; i < bytes.size(); i += (i < 64 ? 1 : 37))
        for (int32_t bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= static_cast<uint8_t>(1u << bit);
            ASSERT_TRUE(refused(flipped, flipped.size())) << "byte " << i << " bit " << bit;
        }
    std::vector<uint8_t> later = bytes;
    // Byte 8 follows the 8-byte magic; writing 2 there is expected to read as a later version.
    later[8] = 2;
    EXPECT_TRUE(refused(later, later.size()));
    const char png[] = "\x89PNG\r\n\x1a\n and more bytes than a header holds.....";
    // sizeof includes the string's closing zero, so that byte is passed too.
    EXPECT_TRUE(refused(std::vector<uint8_t>(png, png + sizeof png), sizeof png));
    // A null buffer is a bad argument, not a failed load.
    EXPECT_EQ(qxLoadShapeModelInMemory(nullptr, 10), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
}

} // namespace

// The matrix and image records are read field by field by every library:
// their layout is pinned here.
#include <qx/qx.h>

#include <gtest/gtest.h>

#include <cstddef>

// Pins at compile time the size and byte offset of the fields of the matrix and image records, and
// the sizes of the small point, rect, size, line, box and colour structs, so any change to their
// layout stops the build. The one runtime test pins the element-type codes and the bytes each type
// occupies.
static_assert(sizeof(QxMatrix) == 56);
static_assert(offsetof(QxMatrix, objKind) == 0);
static_assert(offsetof(QxMatrix, dataType) == 4);
static_assert(offsetof(QxMatrix, size) == 8);
static_assert(offsetof(QxMatrix, pHeap) == 16);
static_assert(offsetof(QxMatrix, reserved) == 24);
static_assert(offsetof(QxMatrix, data) == 32);
static_assert(offsetof(QxMatrix, height) == 40);
static_assert(offsetof(QxMatrix, width) == 44);
static_assert(offsetof(QxMatrix, pitch) == 48);
static_assert(offsetof(QxMatrix, bVirtual) == 52);

// The image record repeats the matrix head at the same offsets and puts its own fields from byte
// 56 on, so an image pointer can be read as a matrix.
static_assert(sizeof(QxImage) == 72);
static_assert(offsetof(QxImage, objKind) == offsetof(QxMatrix, objKind));
static_assert(offsetof(QxImage, data) == offsetof(QxMatrix, data));
static_assert(offsetof(QxImage, bVirtual) == offsetof(QxMatrix, bVirtual));
static_assert(offsetof(QxImage, imageType) == 56);
static_assert(offsetof(QxImage, originType) == 60);
static_assert(offsetof(QxImage, alignBytes) == 64);

static_assert(sizeof(QxScalar) == 16);
static_assert(sizeof(__qx_point_) == 8 && sizeof(__qx_point_f_) == 8 &&
              sizeof(__qx_point_f64_) == 16);
static_assert(sizeof(__qx_rect) == 16 && offsetof(__qx_rect, bottom) == 12);
static_assert(sizeof(__qx_rect_f64_) == 32 && sizeof(_qx_size_) == 8 && sizeof(_qx_dim_) == 8);
static_assert(sizeof(__qx_line_) == 16 && offsetof(__qx_line_f64_, end) == 16);
static_assert(sizeof(__qx_box2d_) == 40 && offsetof(__qx_box2d_, angle) == 32);
static_assert(sizeof(__qx_rgb_) == 3 && sizeof(__qx_rgba_) == 4);

TEST(ElementTypes, CodesAndSizes)
{
    EXPECT_EQ(QX_8UC3, 16);
    EXPECT_EQ(QX_8UC4, 24);
    EXPECT_EQ(QX_32FC3, 21);
    EXPECT_EQ(QX_MAKETYPE(QX_DEPTH_F64, 4), 30);
    // The cases fit type = depth + 8 * (channels - 1) and size = depth bytes times channels: 21 is
    // depth 5, of 4 bytes, with 3 channels, which gives 12 bytes.
    struct Case {
        int32_t type, bytes;
    } cases[] = {{0, 1},
                 {1, 1},
                 {2, 2},
                 {3, 2},
                 {4, 4},
                 {5, 4},
                 {6, 8},
                 {7, 4},
                 {16, 3},
                 {24, 4},
                 {21, 12},
                 {30, 32},
                 {QX_MAKETYPE(0, 64), 64}};
    for (auto c : cases)
        EXPECT_EQ(qxElemSizeOf(c.type), c.bytes) << "type " << c.type;
}

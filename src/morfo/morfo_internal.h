// morfo_internal.h - what the morfo sources share: the checked planes the
// kernels work on, the destination rule of every image-making function,
// and the failure helper that sets the last error.
#ifndef QX_MORFO_INTERNAL_H
#define QX_MORFO_INTERNAL_H

#include <qx/envo.h>
#include <qx/morfo.h>

#include "qx_pool.h"

#include <cstdint>

namespace qx::morfo {

// Sets the calling thread's last error and answers failure.
template <typename T> inline T fail(int32_t code, T failure) noexcept
{
    qxeSetLastError(code);
    return failure;
}

// Bytes of one pixel of the image types the library reads: 2 for 16-bit
// gray, 1 for the others.
inline int32_t pixelBytes(int32_t imageType) noexcept
{
    return imageType == QIT_GRAY16 ? 2 : 1;
}

// Rows of pixels: the pixels of an image after its checks, or of a work
// buffer.  pitch is in bytes; row16 reads the rows of a 16-bit image (whose
// pitch and first row the checks keep even).
struct Plane {
    uint8_t *data = nullptr;
    int64_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t *row(int64_t y) const noexcept { return data + y * pitch; }
    uint16_t *row16(int64_t y) const noexcept
    {
        return reinterpret_cast<uint16_t *>(data + y * pitch);
    }
};

// A plane of its own, from the pool.
class OwnedPlane {
public:
    // bytes per pixel: 1, or 2 for 16-bit pixels.
    bool allocate(int32_t width, int32_t height, int32_t bytes = 1) noexcept
    {
        if (!buffer_.allocate(static_cast<int64_t>(width) * bytes * height))
            return false;
        plane_ = Plane{buffer_.get(), static_cast<int64_t>(width) * bytes, width, height};
        return true;
    }
    const Plane &plane() const noexcept { return plane_; }

private:
    PoolArray<uint8_t> buffer_;
    Plane plane_;
};

// Checks a source image: not null (QX_ERR_BAD_ARGUMENT), one of the two
// given types (QX_ERR_BAD_TYPE; typeB 0 for one type), rows that fit its
// block, for 16-bit gray an even pitch and first row (QX_ERR_BAD_SIZE).
// QX_ERR_NONE and *out filled, or the code.
int32_t sourcePlane(const QxImage *src, int32_t typeA, int32_t typeB, Plane *out) noexcept;

// Where an image-making function writes: made from dst before any work so
// a refused destination costs nothing; plane() is what the kernels fill,
// finish() hands the result over (see the destination rule in morfo.h).
class Target {
public:
    // QX_ERR_NONE, or the code to fail with (nothing changed then).
    int32_t prepare(const QxImage *src, QxImage *dst, int32_t type, int32_t width,
                    int32_t height) noexcept;
    const Plane &plane() const noexcept { return plane_; }
    // The image written: dst, or a new image when dst was null.
    QxImage *finish() noexcept;
    ~Target();

private:
    QxImage *dst_ = nullptr;
    QxImage *fresh_ = nullptr; // an image of our own the result goes to first
    Plane plane_;
};

// The element for a call: the given one, or the 3 x 3 rectangle for null.
const QxElement *elementOrDefault(const QxElement *element, QxElement *fallback,
                                  uint8_t *cells) noexcept;

// True when the element record is usable: sizes, anchor, cells.
bool elementUsable(const QxElement *e) noexcept;

// Erodes (dilate false) or dilates src into dst (same size, may not share
// pixels with src); identity is what an empty neighbourhood gives.  False
// when memory ran out.
bool morph(const Plane &src, const Plane &dst, const QxElement &element, bool dilate,
           uint8_t identity) noexcept;

// The same for 16-bit pixels.
bool morph16(const Plane &src, const Plane &dst, const QxElement &element, bool dilate,
             uint16_t identity) noexcept;

// A run of set cells of an element row: cells x0 .. x0 + len - 1 of row
// `row`; level is floor(log2(len)), the doubling level its window reads.
struct ElementRun {
    int32_t row, x0, len, level;
};

// The runs of an element, row by row, from the pool (null when it ran
// out); *count gets their number and *levels the doubling levels the
// longest needs (floor(log2(longest)) + 1).  A plain class with its code
// in morph.cpp, so the kernels built for several instruction sets share it.
class ElementRuns {
public:
    ElementRuns(const QxElement &e, int64_t *count, int32_t *levels) noexcept;
    ~ElementRuns();
    ElementRuns(const ElementRuns &) = delete;
    ElementRuns &operator=(const ElementRuns &) = delete;
    explicit operator bool() const noexcept { return runs_ != nullptr; }
    const ElementRun &operator[](int64_t i) const noexcept { return runs_[i]; }

private:
    ElementRun *runs_ = nullptr;
};

// Erosions (false) and dilations (true) in turn, dilate[0 .. steps), of a
// plane of 0 and 1, on packed bits; the element's anchor cell is set.  Unsuited (nothing
// written) when a byte above 1 is met.
enum class BitsOutcome { Done, Unsuited, NoMemory };
BitsOutcome morphBits(const Plane &src, const Plane &dst, const QxElement &e, const bool *dilate,
                      int32_t steps) noexcept;

// Largest of each (2 radius + 1)^2 square of a float plane (pitch in
// elements), pixels outside left out.  False when memory ran out.
bool squareMaxF(const float *src, float *dst, int32_t width, int32_t height,
                int32_t radius) noexcept;

// Exact Euclidean distance of every pixel of a plane to its nearest 0
// pixel, into out (rows pitch floats apart).  False when memory ran out.
bool distanceField(const Plane &src, float *out, int64_t pitch) noexcept;

} // namespace qx::morfo

#endif // QX_MORFO_INTERNAL_H

// flood.cpp - filling an image with one value, with a caller's bytes, or
// from a typed numeric buffer scaled into 0..255 per channel.
#include "convert_internal.h"

#include "qx_wide.h"
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace qx;

namespace {

// Sizes the per-channel min, max and range arrays; floodChannels never returns more than this.
constexpr int32_t kMaxChannels = 4;

// Element c of pixel x of a source row, as a double; the buffer may be
// unaligned for its element type.
template <typename T> double readAs(const uint8_t *row, int64_t index)
{
    T v;
    std::memcpy(&v, row + index * static_cast<int64_t>(sizeof(T)), sizeof(T));
    return static_cast<double>(v);
}

using Reader = double (*)(const uint8_t *, int64_t);

// Picks the element reader for a depth; any depth not listed is read as a double.
Reader readerFor(int32_t depth)
{
    switch (depth) {
    case QX_DEPTH_U8: return readAs<uint8_t>;
    case QX_DEPTH_S8: return readAs<int8_t>;
    case QX_DEPTH_U16: return readAs<uint16_t>;
    case QX_DEPTH_S16: return readAs<int16_t>;
    case QX_DEPTH_S32: return readAs<int32_t>;
    case QX_DEPTH_F32: return readAs<float>;
    default: return readAs<double>;
    }
}

// Bytes per element, looked up by the low three bits of the depth; it sizes only the length check
// in qxiFloodMat, while the readers step by sizeof(T).
int32_t depthBytes(int32_t depth)
{
    static constexpr int32_t widths[8] = {1, 1, 2, 2, 4, 4, 8, 4};
    return widths[depth & 7];
}

// The low 8 bits of a value truncated to an integer.  Doubles of 2^63 and
// more are multiples of 256 (and NaN has no integer): both give 0.
uint8_t lowByte(double v)
{
    if (!(std::fabs(v) < 9.2e18))
        return 0;
    // Going through int64_t first makes negatives wrap, so -1 gives 255.
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// Maps mn..mn+range onto 0..255, rounding by adding 0.5 and clamping. With mn 0 and range 1000, v
// = 500 gives 127.5 + 0.5, so 128.
uint8_t scaledByte(double v, double mn, double range)
{
    double s = (v - mn) / range * 255.0 + 0.5;
    s = s > 0.0 ? s : 0.0;
    s = s < 255.0 ? s : 255.0;
    return static_cast<uint8_t>(s);
}

// RGB gives 3 and RGBA gives 4; every other type, as qxiFloodMat2 passes them, gives 1.
int32_t floodChannels(int32_t type)
{
    return type == QIT_RGB ? 3 : type == QIT_RGBA ? 4 : 1;
}

} // namespace

extern "C" {

QX_API void qxiFlood(QxImage *image, int32_t value) noexcept
{
    if (qx::refuse16(image))
        return;
    if (!image || image->imageType > QIT_RGBA || !image->data.ptr || image->size <= 0)
        return;
    // Only the low byte of value is used, and the whole block is filled, row padding included. A
    // value of 0x1FF fills 0xFF.
    std::memset(image->data.ptr, value & 0xff, static_cast<size_t>(image->size));
}

QX_API void qxiFloodEx(QxImage *image, void *data, uint64_t dataLen) noexcept
{
    if (!image)
        return;
    // With no data, a view drops its pointer and an owning image is left untouched.
    if (!data) {
        if (image->bVirtual)
            image->data.ptr = nullptr;
        return;
    }
    // A view of caller-defined rows takes the buffer as it is.  An owning
    // image never points at outside bytes: it would free them later.
    if (image->imageType == QIT_EXT && image->bVirtual) {
        // Rejects a length that would not fit a signed size or whose per-row share would not fit
        // the pitch. With dataLen 1000 and height 3, the pitch becomes 333 and the size 1000.
        if (image->height < 1 || dataLen > static_cast<uint64_t>(INT64_MAX) ||
            dataLen / static_cast<uint64_t>(image->height) > static_cast<uint64_t>(INT32_MAX))
            return;
        image->data.ptr = static_cast<uint8_t *>(data);
        image->size = static_cast<int64_t>(dataLen);
        image->pitch = static_cast<int32_t>(dataLen / static_cast<uint64_t>(image->height));
        return;
    }
    // Any other image needs exactly its own byte count: a view then points at the caller's buffer,
    // and an owning image copies it.
    if (image->size <= 0 || dataLen != static_cast<uint64_t>(image->size))
        return;
    if (image->bVirtual)
        image->data.ptr = static_cast<uint8_t *>(data);
    else if (image->data.ptr)
        std::memcpy(image->data.ptr, data, static_cast<size_t>(image->size));
}

QX_API void qxiFloodMat(QxImage *image, int32_t dataType, const void *data,
                        uint64_t dataLen) noexcept
{
    if (qx::refuse16(image))
        return;
    if (!image || (image->imageType != QIT_GRAY && image->imageType != QIT_RGB &&
                   image->imageType != QIT_RGBA))
        return;
    const int32_t channels = floodChannels(image->imageType);
    const int32_t depth = QX_TYPE_DEPTH(dataType);
    if (depth == QX_DEPTH_RAW32) {
        qxeSetLastError(QX_ERR_BAD_TYPE);
        return;
    }
    const int64_t elemBytes = static_cast<int64_t>(depthBytes(depth)) * channels;
    int64_t need;
    // Extra bytes beyond need are allowed; they are spread evenly as row padding by the stride
    // below.
    if (QX_TYPE_CHANNELS(dataType) != channels || image->width < 1 || image->height < 1 ||
        !mulSize(elemBytes * image->width, image->height, &need) ||
        dataLen < static_cast<uint64_t>(need)) {
        qxeSetLastError(QX_ERR_BAD_SIZE);
        return;
    }
    if (!data) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return;
    }
    // A block that cannot hold the pixels is refused with no error set.
    if (!pixelsUsable(image, channels))
        return;

    const auto *bytes = static_cast<const uint8_t *>(data);
    // For a gray 10 x 4 image of 16-bit elements with dataLen 100, need is 80 and the stride is
    // 25, so rows may start unaligned; readAs copies each element out for that reason.
    const uint64_t stride = dataLen / static_cast<uint64_t>(image->height);
    const Reader read = readerFor(depth);
    const int64_t w = image->width, h = image->height;
    double mn[kMaxChannels], mx[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c) {
        mn[c] = DBL_MAX;
        mx[c] = -DBL_MAX;
    }
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *row = bytes + static_cast<uint64_t>(y) * stride;
        // Elements are interleaved, so i % channels is the channel of element i.
        for (int64_t i = 0; i < w * channels; ++i) {
            double v = read(row, i);
            int32_t c = static_cast<int32_t>(i % channels);
            mn[c] = v < mn[c] ? v : mn[c];
            mx[c] = v > mx[c] ? v : mx[c];
        }
    }
    double range[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c)
        range[c] = mx[c] == mn[c] ? 0.0 : mx[c] - mn[c];
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *row = bytes + static_cast<uint64_t>(y) * stride;
        uint8_t *out = rowAt(image, y);
        for (int64_t i = 0; i < w * channels; ++i) {
            double v = read(row, i);
            int32_t c = static_cast<int32_t>(i % channels);
            // A flat channel keeps the low byte of each value instead of scaling it; a channel
            // that is all 300 gives 44.
            out[i] = range[c] > DBL_MIN ? scaledByte(v, mn[c], range[c]) : lowByte(v);
        }
    }
}

QX_API int32_t qxiFloodMat2(QxImage *image, const QxMatrix *matrix) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!image || !matrix)
        return -1;
    int32_t matrixChannels = QX_TYPE_CHANNELS(matrix->dataType);
    // Returns the matrix's channel count when it differs from the image's. A size mismatch or a
    // null argument gives -1.
    if (matrixChannels != floodChannels(image->imageType))
        return matrixChannels;
    if (matrix->width != image->width || matrix->height != image->height)
        return -1;
    qxiFloodMat(image, matrix->dataType, matrix->data.ptr,
                static_cast<uint64_t>(blockBytes(matrix)));
    // Returns 0 even when qxiFloodMat refused the data; that refusal shows only in the last error.
    return 0;
}

} // extern "C"

// Fuzz target: the path cut tool.  The bytes pick a shape, then a sequence
// of calls on it: geometry set and read (any index, values small, odd or
// not numbers at all), map rebuilds, moves, turns, scales, clones, the
// alignment, and shots on a small image; every path the map holds is read
// through to its last sample.
#include <qx/pixo.h>
#include <qx/trax.h>

#include "fuzz_bytes.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;

// Geometry values: not numbers, infinities, and finite values within 1024
// (a map then holds at most a few million samples; the layout's own cap of
// 2^24 samples takes seconds to fill and is the trax tests' business).
double value(Bytes &in)
{
    switch (in.u8() & 15) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return -static_cast<double>(in.u8());
    case 4: return static_cast<double>(in.u16()) / 64.0;
    case 5: return static_cast<double>(static_cast<int16_t>(in.u16()) % 1025);
    case 6: return 1024.0;
    default: return static_cast<double>(in.u8()) + static_cast<double>(in.u8()) / 256.0;
    }
}

// Reads every sample of every path of the map.
void readMap(const QxCut *cut)
{
    int32_t count = qctGetCount(cut);
    check(count >= 0);
    volatile double sink = 0;
    for (int32_t i = 0; i < count; ++i) {
        QxPath *path = qctGetAt(cut, i);
        check(path != nullptr);
        int32_t length = qctGetPathLength(path);
        QxPathItem *items = qctGetPathArray(path);
        check(length >= 0 && (length == 0 || items));
        for (int32_t k = 0; k < length; ++k)
            sink = sink + items[k].x + items[k].y;
    }
    check(qctGetCount(cut) == count);
    check(qctGetAt(cut, count) == nullptr && qctGetAt(cut, -1) == nullptr);
    (void)qctGetBoundRect(cut);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    QxCut *cut = qxCreateCut(in.u8() % 14);
    check(cut != nullptr);
    const int32_t imageTypes[] = {QIT_GRAY, QIT_RGB, QIT_RGBA, QIT_BIN};
    QxImage *image = qxCreateImage(imageTypes[in.u8() % 4], 1 + in.u8() % 48, 1 + in.u8() % 40);
    check(image != nullptr);
    for (int64_t i = 0; i < image->size; ++i)
        image->data.ptr[i] = static_cast<uint8_t>(i * 31 + 7);
    for (int step = 0; step < 48 && in.n > 0; ++step) {
        switch (in.u8() % 12) {
        case 0: {
            int32_t index = in.arg() % 64;
            qctSetGeometry(cut, index, value(in));
            break;
        }
        case 1: {
            volatile double v = qctGetGeometry(cut, in.arg());
            (void)v;
            break;
        }
        case 2: qctUpdateMap(cut); break;
        case 3: qctMove(cut, value(in), value(in)); break;
        case 4: qctRotate(cut, value(in), value(in), value(in)); break;
        case 5: qctScale(cut, value(in) / 1024.0); break;
        case 6: qctScaleEx(cut, value(in) / 1024.0, value(in) / 1024.0); break;
        case 7: {
            QxCut *copy = qctClone(cut);
            if (copy) {
                check(qctGetType(copy) == qctGetType(cut));
                readMap(copy);
                qxDestroyCut(copy);
            }
            break;
        }
        case 8:
            qctAlign(cut, static_cast<float>(value(in)), static_cast<float>(value(in)),
                     static_cast<float>(value(in)), static_cast<float>(value(in)),
                     static_cast<float>(value(in)), in.u8() & 7);
            qctSetAlignType(cut, in.u8() & 7);
            break;
        case 9: qctShot(cut, image, value(in), value(in)); break;
        case 10: qctShotE2(cut, image, value(in), value(in), in.u8() & 1, nullptr); break;
        default: readMap(cut); break;
        }
    }
    readMap(cut);
    qxDestroyImage(image);
    qxDestroyCut(cut);
    return 0;
}

// raw.cpp - raw blobs: the whole foreground as one blob, one blob per
// labelled component, and the E1 form that keeps the record holders.
#include "blob_internal.h"
#include "survo/seglab.h"

#include <cstring>

using namespace qx::blob;
using namespace qx::seglab;

namespace {

// Inclusive box of the non-zero pixels; false when there are none.
bool foregroundBox(const QxImage *image, __qx_rect *box) noexcept
{
    __qx_rect r{image->width, image->height, 0, 0};
    bool any = false;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t *row = qx::rowAt(image, y);
        int32_t first = 0;
        while (first < image->width && !row[first])
            ++first;
        if (first == image->width)
            continue;
        int32_t last = image->width - 1;
        while (!row[last])
            --last;
        any = true;
        r.left = first < r.left ? first : r.left;
        r.right = last > r.right ? last : r.right;
        r.top = y < r.top ? y : r.top;
        r.bottom = y;
    }
    *box = r;
    return any;
}

// A raw blob of one component: its box and an image set to 1 at its pixels.
template <typename P> QxBlob *rawBlobOf(const Component<P> &c) noexcept
{
    const __qx_rect box = c.box();
    QxBlobRawData *raw = newRawData(box);
    if (!raw)
        return nullptr;
    QxBlob *blob = newBlob();
    if (!blob) {
        freeRawData(raw);
        return nullptr;
    }
    uint8_t *origin = raw->image.data.ptr;
    const int64_t pitch = raw->image.pitch;
    for (int64_t i = 0; i < c.count; ++i)
        origin[static_cast<int64_t>(c.y(i) - box.top) * pitch + (c.x(i) - box.left)] = 1;
    adopt(blob, BLOB_RAW, box, raw);
    return blob;
}

} // namespace

extern "C" {

QX_API QxBlob *qxTransToRawBlob(const QxImage *image, QxBlob *dst) noexcept
{
    if (!isReadableBinary(image))
        return dst;
    KeepLastError keep;
    __qx_rect box;
    if (!foregroundBox(image, &box))
        return dst;
    QxBlobRawData *raw = newRawData(box);
    if (!raw)
        return nullptr;
    // The pixels of the box as they are, zeros and all.
    const int32_t width = box.right - box.left + 1;
    for (int32_t y = box.top; y <= box.bottom; ++y)
        std::memcpy(raw->image.data.ptr + static_cast<int64_t>(y - box.top) * raw->image.pitch,
                    qx::rowAt(image, y) + box.left, static_cast<size_t>(width));
    QxBlob *out = dst ? qxbClear(dst) : newBlob();
    if (!out || out->pDataHandler) { // no memory, or a data record of unknown kind
        freeRawData(raw);
        return nullptr;
    }
    adopt(out, BLOB_RAW, box, raw);
    return out;
}

QX_API QxSequence *qxTransToRawList(const QxImage *image, int32_t eightConnected,
                                    uint32_t minArea) noexcept
{
    if (!isReadableBinary(image) || (image->width < 2 && image->height < 2))
        return nullptr;
    KeepLastError keep;
    WorkImage work;
    if (!work.load(image) || work.setCount() == 0)
        return nullptr;
    QxSequence *list = qxCreateSequence(nullptr);
    if (!list)
        return nullptr;
    QxSequenceWriter writer;
    qxdBeginWrite_(list, &writer);
    auto visit = [&](const auto &component) {
        if (static_cast<uint64_t>(component.count) < minArea)
            return true;
        QxBlob *blob = rawBlobOf(component);
        if (blob && appendBlob(&writer, blob))
            return true;
        qxDestroyBlob(blob);
        return false;
    };
    const bool done =
        forEachComponent(work, eightConnected != 0, [](uint8_t) { return true; }, visit);
    qxdEndWrite_(list, &writer);
    if (!done)
        qxReleaseBlobList(&list); // out of memory: nothing half-built is handed out
    return list;
}

QX_API int32_t qxTransToRawBlobE1(const QxImage *image, int32_t maxCount,
                                  QxSequence *out) noexcept
{
    if (!out)
        return 0;
    KeepLastError keep;
    QxSequence *list = qxTransToRawList(image, 0, 4);
    if (!list)
        return qsqGetCount(out);
    return selectRecordHolders(list, maxCount, out);
}

} // extern "C"

// raw.cpp - raw blobs: the whole foreground as one blob, one blob per
// labelled component, and the E1 form that keeps the record holders.
#include "blob_internal.h"
#include "qx_runlab.h"
#include "qx_seglab.h"

#include "qx_wide.h"
#include <cstring>

using namespace qx::blob;
using namespace qx::runlab;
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

// Frees the raw data records of raws[from, count) that are still set.
void freeRawRecords(const PoolArray<QxBlobRawData *> &raws, int64_t from, int64_t count) noexcept
{
    for (int64_t c = from; c < count; ++c)
        freeRawData(raws[c]);
}

// Makes the raw data of every component of at least minArea pixels and
// paints its runs; false (nothing left allocated) when memory runs out.
bool paintRawRecords(const RunLabelling &labels, uint32_t minArea,
                     PoolArray<QxBlobRawData *> *raws) noexcept
{
    const int32_t count = labels.componentCount();
    if (!raws->allocate(count))
        return false;
    for (int32_t c = 0; c < count; ++c) {
        const RunComponent &s = labels.components()[c];
        QxBlobRawData *raw = nullptr;
        if (static_cast<uint64_t>(s.area) >= minArea &&
            !(raw = newRawData(__qx_rect{s.left, s.top, s.right, s.bottom}))) {
            freeRawRecords(*raws, 0, c);
            return false;
        }
        (*raws)[c] = raw;
    }
    for (int32_t y = 0; y < labels.height(); ++y)
        for (int64_t i = labels.rowBegin(y); i < labels.rowBegin(y + 1); ++i) {
            const Run &run = labels.runs()[i];
            QxBlobRawData *raw = (*raws)[run.label];
            if (raw)
                std::memset(raw->image.data.ptr +
                                static_cast<int64_t>(y - raw->rect.top) * raw->image.pitch +
                                (run.start - raw->rect.left),
                            1, static_cast<size_t>(run.end - run.start));
        }
    return true;
}

// The raw list from labelled runs, in component order; null when memory
// runs out (nothing half-built is handed out).
QxSequence *rawListOfRuns(const RunLabelling &labels, uint32_t minArea) noexcept
{
    PoolArray<QxBlobRawData *> raws;
    if (!paintRawRecords(labels, minArea, &raws))
        return nullptr;
    const int32_t count = labels.componentCount();
    QxSequence *list = qxCreateSequence(nullptr);
    if (!list) {
        freeRawRecords(raws, 0, count);
        return nullptr;
    }
    QxSequenceWriter writer;
    qxdBeginWrite_(list, &writer);
    int32_t c = 0;
    for (; c < count; ++c) {
        if (!raws[c])
            continue;
        QxBlob *blob = newBlob();
        if (!blob)
            break;
        adopt(blob, BLOB_RAW, raws[c]->rect, raws[c]);
        raws[c] = nullptr;
        if (!appendBlob(&writer, blob)) {
            qxDestroyBlob(blob);
            break;
        }
    }
    qxdEndWrite_(list, &writer);
    if (c < count) {
        freeRawRecords(raws, c, count);
        qxReleaseBlobList(&list);
    }
    return list;
}

} // namespace

extern "C" {

QX_API QxBlob *qxTransToRawBlob(const QxImage *image, QxBlob *dst) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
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
    if (qx::refuse16(image))
        return nullptr;
    if (!isReadableBinary(image) || (image->width < 2 && image->height < 2))
        return nullptr;
    KeepLastError keep;
    {
        // Images of 0 and 1 (the usual binary image) label by runs; the
        // fill below gives the same blobs, and also serves other values.
        RunLabelling labels;
        switch (labels.label(image, eightConnected != 0)) {
        case RunLabelling::Labelled:
            return labels.componentCount() ? rawListOfRuns(labels, minArea) : nullptr;
        case RunLabelling::NoMemory: return nullptr;
        case RunLabelling::Unsuited: break;
        }
    }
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
    const bool done = forEachComponent(
        work, eightConnected != 0, [](uint8_t) { return true; }, visit);
    qxdEndWrite_(list, &writer);
    if (!done)
        qxReleaseBlobList(&list); // out of memory: nothing half-built is handed out
    return list;
}

QX_API int32_t qxTransToRawBlobE1(const QxImage *image, int32_t maxCount, QxSequence *out) noexcept
{
    if (qx::refuse16(image))
        return 0;
    if (!out)
        return 0;
    KeepLastError keep;
    QxSequence *list = qxTransToRawList(image, 0, 4);
    if (!list)
        return qsqGetCount(out);
    return selectRecordHolders(list, maxCount, out);
}

} // extern "C"

// chain.cpp - iqxGetContourChain and iqxReleaseGccDescriptor: the traced
// outlines handed out as chain descriptors appended to a sequence;
// iqxTraceContourChains: the same chains handed to a callback.
#include <qx/kernx.h>

#include "qx_guard.h"
#include "qx_rows.h"
#include "tracer.h"

#include "qx_wide.h"
#include <cstring>
#include <new>

namespace {

// A descriptor and its points in one pool block.
QxGccDescriptor *newDescriptor(const __qx_point_ *points, int32_t count, bool hole, int32_t mode)
{
    const int64_t bytes =
        static_cast<int64_t>(sizeof(QxGccDescriptor)) + static_cast<int64_t>(count) * 8;
    auto *d = static_cast<QxGccDescriptor *>(qxAlloc(bytes));
    if (d == nullptr)
        return nullptr;
    d->count = count;
    d->bHole = hole ? 1 : 0;
    d->mode = mode;
    d->reserved = 0;
    d->pPoints = reinterpret_cast<__qx_point_ *>(d + 1);
    std::memcpy(d->pPoints, points, static_cast<size_t>(count) * sizeof(__qx_point_));
    return d;
}

// Appends each chain to the sequence through its writer.  Nothing is
// committed until commit(); rollBack() frees what was staged and leaves the
// sequence exactly as it was given.
class SequenceSink : public kernx::ChainSink {
public:
    SequenceSink(QxSequence *seq, int32_t mode) : seq_(seq), mode_(mode)
    {
        qxdBeginWrite_(seq_, &writer_);
        oldLast_ = seq_->last;
    }

    bool chain(const __qx_point_ *points, int32_t count, bool hole) override
    {
        QxGccDescriptor *d = newDescriptor(points, count, hole, mode_);
        if (d == nullptr)
            return false;
        if (qsqWriteValue_(&writer_, d) == nullptr) {
            iqxReleaseGccDescriptor(d);
            return false;
        }
        ++added_;
        return true;
    }

    int32_t commit()
    {
        qxdEndWrite_(seq_, &writer_);
        return added_;
    }

    void rollBack()
    {
        QxSequenceNode *node =
            oldLast_ != nullptr ? oldLast_->next : (added_ ? writer_.pHead : nullptr);
        while (node != nullptr) {
            QxSequenceNode *next = node->next;
            iqxReleaseGccDescriptor(static_cast<QxGccDescriptor *>(node->value));
            qxMemoryStoreFree(writer_.nodeStore, node);
            node = next;
        }
        if (oldLast_ != nullptr)
            oldLast_->next = nullptr;
    }

private:
    QxSequence *seq_;
    int32_t mode_;
    QxSequenceWriter writer_{};
    QxSequenceNode *oldLast_ = nullptr;
    int32_t added_ = 0;
};

// Hands each chain straight to the caller's callback.
class CallbackSink : public kernx::ChainSink {
public:
    CallbackSink(QxChainCallback callback, void *context) : callback_(callback), context_(context)
    {
    }

    bool chain(const __qx_point_ *points, int32_t count, bool hole) override
    {
        if (callback_(context_, points, count, hole ? 1 : 0) == 0)
            return false;
        ++handed_;
        return true;
    }

    int32_t handed() const { return handed_; }

private:
    QxChainCallback callback_;
    void *context_;
    int32_t handed_ = 0;
};

bool usableBinary(const QxImage *img)
{
    return img != nullptr && img->imageType == QIT_BIN && img->width > 2 && img->height > 2 &&
           qx::rowsFit(img, 1);
}

} // namespace

extern "C" {

QX_API int32_t iqxGetContourChain(const QxImage *image, int32_t flag, int32_t mode, int32_t param,
                                  QxSequence *seq) noexcept
{
    if (qx::refuse16(image))
        return 0;
    kernx::TraceOptions opt;
    if (!usableBinary(image) || seq == nullptr || seq->kind != QX_KIND_SEQUENCE ||
        !kernx::decodeOptions(flag, mode, param, &opt))
        return -1;
    // Only the tracer's own buffers can throw (std::bad_alloc), and it
    // reports that through run(); nothing is staged when the guard answers.
    return qx::guarded(-1, [&] {
        SequenceSink sink(seq, mode);
        kernx::Tracer tracer(image, opt);
        if (!tracer.run(&sink)) {
            sink.rollBack();
            return -1;
        }
        return sink.commit();
    });
}

QX_API int32_t iqxTraceContourChains(const QxImage *image, int32_t flag, int32_t mode,
                                     int32_t param, QxChainCallback callback,
                                     void *context) noexcept
{
    if (qx::refuse16(image))
        return -1;
    kernx::TraceOptions opt;
    if (!usableBinary(image) || callback == nullptr ||
        !kernx::decodeOptions(flag, mode, param, &opt))
        return -1;
    return qx::guarded(-1, [&] {
        CallbackSink sink(callback, context);
        kernx::Tracer tracer(image, opt);
        return tracer.run(&sink) ? sink.handed() : -1;
    });
}

QX_API void iqxReleaseGccDescriptor(QxGccDescriptor *desc) noexcept
{
    qxFree(desc);
}

} // extern "C"

// gizmo_internal.h - helpers shared by the overlay controls' sources.
#ifndef QX_GIZMO_INTERNAL_H
#define QX_GIZMO_INTERNAL_H

#include <qx/gizmo.h>
#include <qx/geon.h>

#include "qx_internal.h"

#include <cmath>

namespace qx::gizmo {

constexpr int kVersion = 0x10000;
constexpr int kBaseTag = -9999;

// Streams written by this library carry major version 1 in the high half;
// a later minor version may append fields, which the block end skips.
inline bool knownVersion(int version) noexcept
{
    return (version >> 16) == 1;
}

inline __qx_rgba_ rgba(uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return {r, g, b, 255};
}

// The colour with r, g and b replaced by their integer mean.
inline __qx_rgba_ gray(__qx_rgba_ c) noexcept
{
    auto m = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
    return {m, m, m, c.a};
}

// Truncation toward zero that saturates and maps NaN to 0, so no double
// ever converts to an integer out of range.
inline int32_t truncI(double v) noexcept
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline QxGraphicDescriptor *descriptorOf(void *p) noexcept
{
    return static_cast<QxGraphicDescriptor *>(p);
}

inline QxgContext *contextOf(CDelegate *d) noexcept
{
    return d ? d->GetDC() : nullptr;
}

// Selects a pen for the life of the scope and gives the previous one back;
// a null pen leaves the current one selected.
class PenScope {
public:
    PenScope(QxgContext *dc, __g_pen_ *pen) noexcept
        : dc_(pen ? dc : nullptr), old_(pen ? qxgSelectPen(dc, pen) : nullptr)
    {
    }
    ~PenScope()
    {
        if (dc_)
            qxgSelectPen(dc_, old_);
    }
    PenScope(const PenScope &) = delete;
    PenScope &operator=(const PenScope &) = delete;

private:
    QxgContext *dc_;
    __g_pen_ *old_;
};

class BrushScope {
public:
    BrushScope(QxgContext *dc, __g_brush_ *brush) noexcept
        : dc_(brush ? dc : nullptr), old_(brush ? qxgSelectBrush(dc, brush) : nullptr)
    {
    }
    ~BrushScope()
    {
        if (dc_)
            qxgSelectBrush(dc_, old_);
    }
    BrushScope(const BrushScope &) = delete;
    BrushScope &operator=(const BrushScope &) = delete;

private:
    QxgContext *dc_;
    __g_brush_ *old_;
};

// Integer point turned about a centre (distance kept, polar angle
// increased, truncated).
inline __qx_point_ turn(__qx_point_ p, __qx_point_ c, double angle) noexcept
{
    return qxRotatePoint(p, c.x, c.y, static_cast<float>(angle));
}

inline __qx_point_ midpoint(__qx_point_ a, __qx_point_ b) noexcept
{
    return {static_cast<int32_t>((int64_t{a.x} + b.x) / 2),
            static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
}

// Little-endian packing of the fixed records a control stores as bytes.
void packInts(const int32_t *v, int n, uint8_t *out) noexcept;
void unpackInts(const uint8_t *in, int n, int32_t *v) noexcept;

// Copies the CUCObj part of an object, to put back when a load fails.
struct BaseSnapshot {
    explicit BaseSnapshot(CUCObj &obj) noexcept : obj_(obj), saved_(obj) {}
    void restore() noexcept { obj_ = saved_; }
    CUCObj &obj_;
    CUCObj saved_;
};

} // namespace qx::gizmo

#endif

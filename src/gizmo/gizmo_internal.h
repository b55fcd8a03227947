// gizmo_internal.h - helpers shared by the overlay controls' sources.
#ifndef QX_GIZMO_INTERNAL_H
#define QX_GIZMO_INTERNAL_H

#include <qx/geon.h>
#include <qx/gizmo.h>

#include "qx_internal.h"

#include <cmath>
#include <new>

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

// Truncation toward zero that saturates (qx_internal.h).
using qx::truncI;

inline QxGraphicDescriptor *descriptorOf(void *p) noexcept
{
    return static_cast<QxGraphicDescriptor *>(p);
}

inline QxgContext *contextOf(CDelegate *d) noexcept
{
    return d ? d->GetDC() : nullptr;
}

// Selects a pen or brush record for the life of the scope and gives the
// previous one back; a null record leaves the current one selected.
template <typename R, R *(*Select)(QxgContext *, R *) noexcept> class Selection {
public:
    Selection(QxgContext *dc, R *record) noexcept
        : dc_(record ? dc : nullptr), old_(record ? Select(dc, record) : nullptr)
    {
    }
    ~Selection()
    {
        if (dc_)
            Select(dc_, old_);
    }
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

private:
    QxgContext *dc_;
    R *old_;
};
using PenScope = Selection<__g_pen_, qxgSelectPen>;
using BrushScope = Selection<__g_brush_, qxgSelectBrush>;

// Whether Show has anything to do.
inline bool showWanted(CDelegate *d, int changed, int force) noexcept
{
    return contextOf(d) && (changed || force);
}

// A new control of class T filled from self through its own Clone.
template <typename T> T *cloneNew(CUCObj *self) noexcept
{
    T *made = new (std::nothrow) T;
    if (made)
        made->Clone(self);
    return made;
}

// The twin as a T when it may be copied from: the same type code, and (the
// code can come from a stream) really a T.
template <typename T> T *twinOf(int type, CUCObj *twin) noexcept
{
    QX_PRECONDITION(type == twin->GetSubclassType());
    return type == twin->GetSubclassType() ? dynamic_cast<T *>(twin) : nullptr;
}

// Integer point turned about a centre (distance kept, polar angle
// increased, truncated).
inline __qx_point_ turn(__qx_point_ p, __qx_point_ c, double angle) noexcept
{
    return qxRotatePoint(p, c.x, c.y, static_cast<float>(angle));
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

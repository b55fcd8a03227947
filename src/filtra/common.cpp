// common.cpp - the source checks and the destination rules every filter
// and transform follows.
#include "filtra_internal.h"

namespace qx::filtra {

namespace {

// A 16-bit gray image whose rows fit its block and start on even addresses.
bool wideRowsUsable(const QxImage *img) noexcept
{
    // Both the pitch and the base address must be even, so that every row starts on a 2-byte
    // boundary and can be read as uint16_t values; rowsFit is asked with 2-byte elements.
    return rowsFit(img, 2) && img->pitch % 2 == 0 &&
           reinterpret_cast<uintptr_t>(img->data.ptr) % 2 == 0;
}

} // namespace

// Fills out and answers 0, or answers an error code with out untouched. With wide set, 16-bit gray
// passes as one 2-byte channel; otherwise only 8-bit gray, RGB and RGBA pass, with cn taking the
// pixel's byte count.
int32_t sourcePlane(const QxImage *src, Plane *out, bool wide) noexcept
{
    if (!src || src->objKind != QX_KIND_IMAGE)
        return QX_ERR_BAD_ARGUMENT;
    // Without wide, a 16-bit gray source falls through to the type check below and gets
    // QX_ERR_BAD_TYPE.
    if (wide && src->imageType == QIT_GRAY16) {
        if (!wideRowsUsable(src))
            return QX_ERR_BAD_ARGUMENT;
        *out = Plane{src->data.ptr, src->pitch, src->width, src->height, 1, 2};
        return 0;
    }
    if (src->imageType != QIT_GRAY && src->imageType != QIT_RGB && src->imageType != QIT_RGBA)
        return QX_ERR_BAD_TYPE;
    const int32_t bpp = usableOrdinaryBytes(src);
    if (bpp == 0)
        return QX_ERR_BAD_ARGUMENT;
    out->data = src->data.ptr;
    out->pitch = src->pitch;
    out->width = src->width;
    out->height = src->height;
    out->cn = bpp;
    return 0;
}

// Each block is the half-open range [start, start + blockBytes), and they overlap when each starts
// before the other ends: a 50-byte block at 100 and one at 150 do not, since 150 < 150 fails. A
// null matrix or one without data never overlaps.
bool blocksOverlap(const QxMatrix *a, const QxMatrix *b) noexcept
{
    if (!a || !b || !a->data.ptr || !b->data.ptr)
        return false;
    const uintptr_t a0 = reinterpret_cast<uintptr_t>(a->data.ptr);
    const uintptr_t b0 = reinterpret_cast<uintptr_t>(b->data.ptr);
    const uintptr_t a1 = a0 + static_cast<uintptr_t>(blockBytes(a));
    const uintptr_t b1 = b0 + static_cast<uintptr_t>(blockBytes(b));
    return a0 < b1 && b0 < a1;
}

namespace {

// Copies from's row bytes for each of from's rows, so to needs at least that many rows and bytes
// per row; each side keeps its own pitch.
void copyPlane(const Plane &from, const Plane &to) noexcept
{
    for (int32_t y = 0; y < from.height; ++y)
        std::memcpy(to.row(y), from.row(y), static_cast<size_t>(from.rowBytes()));
}

Plane planeOf(QxMatrix *m, int32_t elemBytes) noexcept
{
    Plane p;
    p.data = m->data.ptr;
    p.pitch = m->pitch;
    p.width = m->width;
    p.height = m->height;
    p.cn = elemBytes;
    return p;
}

// The plane of an image of the given type: 16-bit gray has 2-byte values.
Plane imagePlane(QxImage *img, int32_t type) noexcept
{
    Plane p = planeOf(reinterpret_cast<QxMatrix *>(img), ordinaryPixelBytes(type));
    if (type == QIT_GRAY16) {
        p.cn = 1;
        p.depth = 2;
    }
    return p;
}

} // namespace

ImageOut::~ImageOut()
{
    if (made_)
        qxDestroyImage(made_);
}

// Three outcomes: with no dst a new image is made; a dst not overlapping src is written directly;
// an overlapping dst gets a same-typed temporary that close copies back, so the filter never reads
// pixels it has already written.
int32_t ImageOut::open(const QxImage *src, int32_t type, int32_t width, int32_t height,
                       QxImage *dst) noexcept
{
    if (!resultSizeOk(width, height))
        return QX_ERR_BAD_SIZE;
    const int32_t bpp = ordinaryPixelBytes(type);
    if (dst) {
        if (dst->objKind != QX_KIND_IMAGE || dst->imageType != type || dst->width != width ||
            dst->height != height)
            return QX_ERR_MISMATCH;
        // A 16-bit gray dst is judged by its 2-byte row alignment, any other type by its usable
        // pixel bytes agreeing with the type's.
        if (type == QIT_GRAY16 ? !wideRowsUsable(dst) : usableOrdinaryBytes(dst) != bpp)
            return QX_ERR_BAD_ARGUMENT;
        dst_ = dst;
        if (!blocksOverlap(reinterpret_cast<const QxMatrix *>(src),
                           reinterpret_cast<const QxMatrix *>(dst))) {
            plane_ = imagePlane(dst, type);
            return 0;
        }
        made_ = qxCreateImageE1(type, width, height, 0);
    } else {
        made_ = qxCreateImage(type, width, height);
    }
    if (!made_ || !made_->data.ptr)
        return QX_ERR_NO_MEMORY;
    plane_ = imagePlane(made_, type);
    return 0;
}

// The temporary is copied into dst before it is destroyed, and made_ is cleared on every path so
// the destructor leaves the returned image alone.
QxImage *ImageOut::close() noexcept
{
    if (dst_ && made_) {
        copyPlane(plane_, imagePlane(dst_, dst_->imageType));
        qxDestroyImage(made_);
        made_ = nullptr;
        return dst_;
    }
    QxImage *result = dst_ ? dst_ : made_;
    made_ = nullptr;
    return result;
}

MatrixOut::~MatrixOut()
{
    if (made_)
        qxDestroyMatrix(made_);
}

// Like ImageOut::open with two sources, either of which may be null because blocksOverlap ignores
// null; a dst overlapping either source is replaced by a fresh matrix that close copies into it.
int32_t MatrixOut::open(const QxMatrix *src1, const QxMatrix *src2, int32_t elemType, int32_t width,
                        int32_t height, QxMatrix *dst) noexcept
{
    if (!resultSizeOk(width, height))
        return QX_ERR_BAD_SIZE;
    const int32_t elemBytes = qxElemSizeOf(elemType);
    if (dst) {
        if (dst->objKind != QX_KIND_MATRIX || dst->dataType != elemType || dst->width != width ||
            dst->height != height)
            return QX_ERR_MISMATCH;
        if (!rowsFit(dst, elemBytes))
            return QX_ERR_BAD_ARGUMENT;
        dst_ = dst;
        if (!blocksOverlap(src1, dst) && !blocksOverlap(src2, dst)) {
            plane_ = planeOf(dst, elemBytes);
            return 0;
        }
    }
    made_ = qxCreateMatrix(elemType, height, width);
    if (!made_ || !made_->data.ptr)
        return QX_ERR_NO_MEMORY;
    plane_ = planeOf(made_, elemBytes);
    return 0;
}

QxMatrix *MatrixOut::close() noexcept
{
    if (dst_ && made_) {
        copyPlane(plane_, planeOf(dst_, plane_.cn));
        qxDestroyMatrix(made_);
        made_ = nullptr;
        return dst_;
    }
    QxMatrix *result = dst_ ? dst_ : made_;
    made_ = nullptr;
    return result;
}

} // namespace qx::filtra

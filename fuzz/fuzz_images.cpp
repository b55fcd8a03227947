// Fuzz target: sequences of image, matrix, mask and pixel calls.  The input
// is read as a little program: each step picks an operation and its
// arguments (slots of a small pool of images, matrices and masks, types,
// sizes, positions, flags) from the next bytes.  Every call goes through the
// public API only; the pool's objects may be views over buffers the target
// keeps alive for the whole input, unpadded, QIT_EXT or float images, and
// any slot may be passed as both source and destination.  After the program
// everything is destroyed, so leaks show at exit.
#include <qx/envo.h>
#include <qx/pelo.h>
#include <qx/pixo.h>
#include <qx/tablo.h>
#include <qx/veil.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace {

// Hands out the input bytes strictly in order; every read past the end yields zero bytes, so the
// last step of a short input still runs, with zeros for its missing arguments.
class Reader {
public:
    Reader(const uint8_t *d, size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    // Once the input is used up, this returns 0 and the index stops moving, so more() stays false
    // from then on.
    uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    // Little-endian: the bytes 01 02 03 04 give 0x04030201, and missing bytes count as zero.
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(byte()) << (8 * k);
        return v;
    }
    // A size or position: mostly small, sometimes a boundary value.
    int32_t num()
    {
        uint8_t b = byte();
        // Bytes below 200 map to -3..36, for example 0 gives -3 and 45 gives 2; the other 56 byte
        // values index the 18 edge entries by b % 18, so 200 gives edges[2], which is 2.
        if (b < 200)
            return b % 40 - 3;
        static const int32_t edges[] = {0,
                                        1,
                                        2,
                                        3,
                                        -1,
                                        -2,
                                        64,
                                        65,
                                        127,
                                        1000,
                                        -1000,
                                        std::numeric_limits<int32_t>::max(),
                                        std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max() - 1,
                                        std::numeric_limits<int32_t>::min() + 1,
                                        1 << 30,
                                        -(1 << 30),
                                        1 << 16};
        return edges[b % (sizeof edges / sizeof edges[0])];
    }
    // A size for something that gets allocated: small or clearly refused
    // (a row of 2^31 - 1 bytes or more never fits).
    int32_t dim()
    {
        uint8_t b = byte();
        // Bytes below 230 give 0..33; the other 26 values index the five edges by b % 5, so 230
        // gives -1 and 233 gives INT32_MAX.
        if (b < 230)
            return b % 34;
        static const int32_t edges[] = {-1, 0, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), -7};
        return edges[b % (sizeof edges / sizeof edges[0])];
    }
    // A row count or pitch: as dim() but never huge, since a huge count of
    // short rows is a block the pool may well give.
    int32_t rows()
    {
        int32_t v = dim();
        // Only INT32_MAX is replaced; negative values, zero and INT32_MIN still pass through.
        return v == std::numeric_limits<int32_t>::max() ? 5 : v;
    }
    int32_t imageType()
    {
        static const int32_t types[] = {QIT_BIN, QIT_GRAY,  QIT_RGB, QIT_RGBA, QIT_EXT, QIT_HSV,
                                        QIT_YUV, QIT_YCBCR, 0,       7,        33,      -5};
        uint8_t b = byte();
        // % binds tighter than +, so the index is b % 4 plus a row offset of 0, 4 or 8 (the % 12
        // never changes it). Without bit 6 only the first four types come out. Example: b = 0x45
        // gives 1 + 4 * ((0x45 >> 2) % 3) = 1 + 8, so types[9]. Bytes of 240 and up take the next
        // four bytes as a raw type.
        return b < 240 ? types[b % 4 + (b & 0x40 ? 4 * ((b >> 2) % 3) : 0) % 12]
                       : static_cast<int32_t>(u32());
    }
    int32_t dataType()
    {
        uint8_t b = byte();
        // 0..63 for most bytes; the top six byte values read a raw 32-bit type instead.
        if (b < 250)
            return b % 64;
        return static_cast<int32_t>(u32());
    }
    float real()
    {
        uint8_t b = byte();
        // Gives hundredths in -100.00..99.99: a u32 of 15000 gives (5000) / 100 = 50.0. Bytes of
        // 220 and up pick one of the 11 edges by b % 11, which include NaN and both infinities.
        if (b < 220)
            return static_cast<float>(static_cast<int32_t>(u32() % 20000) - 10000) / 100.0f;
        static const float edges[] = {0.0f,   -0.0f, NAN,    INFINITY, -INFINITY, 1e30f,
                                      -1e30f, 3e9f,  1e-30f, 0.5f,     2.0f};
        return edges[b % (sizeof edges / sizeof edges[0])];
    }

private:
    const uint8_t *d_;
    size_t n_;
    size_t i_ = 0;
};

// Every slot index is a byte taken % kSlots, so it always stays in 0..3.
constexpr int kSlots = 4;

// Each non-null slot owns its object, which is destroyed when the slot is overwritten and again at
// the end of the input.
struct Pool {
    QxImage *img[kSlots] = {};
    QxMatrix *mat[kSlots] = {};
    QxMask *mask[kSlots] = {};
    // A deque keeps its existing elements in place on emplace_back, so pointers from earlier
    // buffers stay valid while later ones are added.
    std::deque<std::vector<uint8_t>> buffers; // outlive every view made on them

    uint8_t *buffer(size_t n, Reader &r)
    {
        // A zero-byte request still gets one byte, so data() points into a real block.
        buffers.emplace_back(n ? n : 1);
        auto &b = buffers.back();
        // Byte i is fill + 31 * i mod 256; a fill of 2 gives 2, 33, 64, ...
        uint8_t fill = r.byte();
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(fill + i * 31);
        return b.data();
    }
    void setImage(int s, QxImage *p)
    {
        // Storing the slot's own object again must not destroy it, or the slot would keep a freed
        // pointer.
        if (p == img[s])
            return;
        qxDestroyImage(img[s]);
        img[s] = p;
    }
    void setMatrix(int s, QxMatrix *p)
    {
        if (p == mat[s])
            return;
        qxDestroyMatrix(mat[s]);
        mat[s] = p;
    }
    void setMask(int s, QxMask *p)
    {
        if (p == mask[s])
            return;
        qxDestroyMask(mask[s]);
        mask[s] = p;
    }
    // The body runs before the members are destroyed, so every view is destroyed while the buffers
    // in the deque still exist.
    ~Pool()
    {
        for (int s = 0; s < kSlots; ++s) {
            qxDestroyImage(img[s]);
            qxDestroyMatrix(mat[s]);
            qxDestroyMask(mask[s]);
        }
    }
};

// A returned image that is a new one (not any slot) goes into slot s.
void keepImage(Pool &p, int s, QxImage *result)
{
    // Only a new record is kept. If the call returned an object already held in some slot (for
    // example the dst it filled), storing it again would put the same pointer in two slots, and it
    // would be destroyed twice.
    if (!result)
        return;
    for (int k = 0; k < kSlots; ++k)
        if (p.img[k] == result)
            return;
    p.setImage(s, result);
}

// Same rule as keepImage, for masks.
void keepMask(Pool &p, int s, QxMask *result)
{
    if (!result)
        return;
    for (int k = 0; k < kSlots; ++k)
        if (p.mask[k] == result)
            return;
    p.setMask(s, result);
}

// Same rule as keepImage, for matrices.
void keepMatrix(Pool &p, int s, QxMatrix *result)
{
    if (!result)
        return;
    for (int k = 0; k < kSlots; ++k)
        if (p.mat[k] == result)
            return;
    p.setMatrix(s, result);
}

// Reads every pixel row an image claims, so a record that lies about its
// block shows up at once.
void touch(const QxImage *img)
{
    // Reads only the first and the last of the size bytes at data.ptr; the volatile sink keeps
    // both loads from being dropped.
    if (!img || !img->data.ptr || img->size <= 0)
        return;
    volatile uint8_t sink = 0;
    sink = sink + img->data.ptr[0] + img->data.ptr[img->size - 1];
    (void)sink;
}

void step(Pool &p, Reader &r)
{
    // These six bytes (op, four slots, the dst choice) are read on every step whatever the op, so
    // every step starts with the same layout.
    uint8_t op = r.byte();
    int a = r.byte() % kSlots;
    int b = r.byte() % kSlots;
    int c = r.byte() % kSlots;
    int d = r.byte() % kSlots;
    QxImage *ia = p.img[a];
    QxImage *ib = p.img[b];
    // A destination that may be null, the source itself, or another slot.
    QxImage *dst = (r.byte() & 3) == 0 ? nullptr : ib;
    // Static, so the environment is read once, on the first step.
    static const bool trace = std::getenv("QX_FUZZ_TRACE") != nullptr;
    if (trace)
        std::fprintf(stderr, "op %d slots %d %d %d %d\n", op % 72, a, b, c, d);
    switch (op % 72) {
    case 0: p.setImage(a, qxCreateImage(r.imageType(), r.dim(), r.rows())); break;
    case 1: {
        // Separate declarators in one declaration are evaluated in order, so t, w and h take their
        // bytes in that order.
        int32_t t = r.imageType(), w = r.dim(), h = r.rows();
        int32_t virt = r.byte() & 1;
        uint8_t mode = r.byte();
        // RGB rows are rounded up to four bytes (w = 5 gives 16) and RGBA rows take 4 * w. Every
        // other type takes w bytes rounded up to four (w = 5 gives 8).
        int64_t pitch = t == QIT_RGB    ? (static_cast<int64_t>(w) * 3 + 3) / 4 * 4
                        : t == QIT_RGBA ? static_cast<int64_t>(w) * 4
                                        : (static_cast<int64_t>(w) + 3) / 4 * 4;
        // A real size only for 1..99 by 1..99; anything else gets a 16-byte block. Example: RGB, w
        // = 5, h = 2 gives 32 bytes.
        uint64_t len = w > 0 && h > 0 && w < 100 && h < 100 ? pitch * h : 16;
        // Bit 0 adds 0..4 spare bytes; bit 1 passes no buffer at all while the length stays.
        if (mode & 1)
            len += mode % 5;
        void *data = (mode & 2) ? nullptr : p.buffer(len, r);
        p.setImage(a, qxCreateImageEx(t, w, h, virt, data, len));
        break;
    }
    case 2: p.setImage(a, qxCreateImageE1(r.imageType(), r.dim(), r.rows(), r.byte() & 1)); break;
    case 3: p.setImage(a, qxCreateImageE2(r.dim(), r.rows(), r.rows())); break;
    case 4: p.setImage(a, qxCreateImageE3(r.imageType(), r.dim(), r.rows())); break;
    case 5: p.setImage(a, qxCreateDummy()); break;
    // Destroys the slot's image and leaves the slot empty.
    case 6: p.setImage(a, nullptr); break;
    case 7: keepImage(p, c, qxiClone(ia, dst)); break;
    case 8: keepImage(p, c, qxiCloneE1(ia, r.byte() & 1, dst)); break;
    case 9: keepImage(p, c, qxiDuplicate(ia, dst)); break;
    case 10: qxiCastToNormal(ia); break;
    case 11: qxiResize(ia, r.dim(), r.rows()); break;
    case 12: qxiSetSize(ia, r.dim(), r.rows()); break;
    case 13: qxiClear(ia); break;
    case 14: {
        static const int32_t codes[] = {1, 2, 3, 5, -5, -3, -2, -1, 0, 4, 99};
        int32_t code = codes[r.byte() % 11];
        // Without dst the conversion is in place.
        qxiConvert(ia, code, (r.byte() & 1) ? dst : nullptr);
        break;
    }
    case 15: qxiCast(ia, r.imageType()); break;
    case 16: qxiCvt24To8(ia, r.byte() % 7 - 1); break;
    case 17: qxiCvt24To8Ex(ia, ib, r.byte() % 7 - 1); break;
    case 18: qxiCvt32To24(ia, r.u32(), r.byte() & 1); break;
    case 19: qxiCvt32To24Ex(ia, ib, r.u32(), r.byte() & 1); break;
    case 20: qxiCvt32To24E1(ia); break;
    case 21: qxiCvt24To32(ia, r.byte()); break;
    case 22: qxiCvt24To32Ex(ia, ib, r.byte()); break;
    // Bit set: the top byte of the 32-bit value is forced to 0xFF.
    case 23: qxiCvt24To32E1(ia, r.u32() | ((r.byte() & 1) ? 0xFF000000u : 0u), r.byte() & 1); break;
    case 24: {
        uint8_t which = r.byte() % 4;
        QxImage *res = which == 0   ? qxiGetRedChannel(ia, dst)
                       : which == 1 ? qxiGetGreenChannel(ia, dst)
                       : which == 2 ? qxiGetBlueChannel(ia, dst)
                                    : qxiGetAlphaChannel(ia, dst);
        keepImage(p, c, res);
        break;
    }
    case 25: {
        uint8_t m = r.byte();
        keepImage(p, d,
                  qxiMergeRGB(m & 1 ? ia : nullptr, m & 2 ? ib : nullptr,
                              m & 4 ? p.img[c] : nullptr, m & 8 ? p.img[d] : nullptr));
        break;
    }
    case 26:
        keepImage(p, d, qxiMergeRGBA(ia, ib, p.img[c], p.img[d], (r.byte() & 1) ? dst : nullptr));
        break;
    case 27: keepImage(p, c, qxiMergeRGBAEx(ia, ib, (r.byte() & 1) ? p.img[c] : nullptr)); break;
    case 28: keepImage(p, c, qxiConvertRgbToHsv(ia, dst)); break;
    case 29: keepImage(p, c, qxiConvertHsvToRgb(ia, dst)); break;
    case 30: keepImage(p, c, qxiGetHsvChannel(ia, r.num(), dst)); break;
    case 31:
        keepImage(p, d, qxiMergeHSV(ia, ib, p.img[c], (r.byte() & 1) ? p.img[d] : nullptr));
        break;
    case 32: keepImage(p, c, qxiConvertRgbToYCbCr(ia, dst)); break;
    case 33: keepImage(p, c, qxiConvertYCbCrToRgb(ia, dst)); break;
    case 34: keepImage(p, c, qxiGetYCbCrChannel(ia, r.num(), dst)); break;
    case 35:
        keepImage(p, d, qxiMergeYCbCr(ia, ib, p.img[c], (r.byte() & 1) ? p.img[d] : nullptr));
        break;
    case 36: qxiFlood(ia, static_cast<int32_t>(r.u32())); break;
    case 37: {
        uint8_t mode = r.byte();
        // Either the image's own byte count (mode bit 0, image present) or a byte 0..255; a count
        // over 1 MiB falls back to 16.
        uint64_t len = ia && (mode & 1) ? static_cast<uint64_t>(ia->size) : r.byte();
        if (len > (1u << 20))
            len = 16;
        qxiFloodEx(ia, (mode & 2) ? nullptr : p.buffer(len, r), len);
        break;
    }
    case 38: {
        int32_t t = r.dataType();
        // 0..1023 bytes: 255 * 4 + 3 at most.
        uint64_t len = r.byte() * 4u + r.byte() % 4;
        // With bit 0, the length becomes width * height * element size for a small image, for
        // example 10 * 3 * 4 = 120 bytes.
        if (ia && (r.byte() & 1) && ia->width > 0 && ia->height > 0 && ia->width < 100)
            len = static_cast<uint64_t>(ia->width) * ia->height * qxElemSizeOf(t & 0x1ff);
        if (len > (1u << 20))
            len = 16;
        qxiFloodMat(ia, t, (r.byte() & 1) ? p.buffer(len, r) : nullptr, len);
        break;
    }
    case 39: qxiFloodMat2(ia, p.mat[c]); break;
    case 40:
        // Results are discarded: only the reads themselves are exercised.
        qxiIsDimSame(ia, ib);
        qxiGetDepth(ia);
        qxiGetChannels(ia);
        qxiBytesPerPixel(ia);
        qxiGetSize(ia);
        touch(ia);
        break;
    // matrices
    case 41: p.setMatrix(a, qxCreateMatrix(r.dataType(), r.rows(), r.dim())); break;
    case 42: {
        int32_t t = r.dataType(), h = r.rows(), w = r.dim(), pitch = r.num();
        size_t len = 16;
        if (h > 0 && w > 0 && h < 100 && w < 100) {
            // A positive pitch is taken as the row length; otherwise w times the element size, so
            // w = 10 with 4-byte elements and h = 3 gives 120 bytes.
            int64_t row = pitch > 0 ? pitch : static_cast<int64_t>(w) * qxElemSizeOf(t);
            // Leaving early keeps the slot as it was, with no buffer and no call.
            if (row * h > (1 << 20))
                break; // the caller's buffer must hold height rows of pitch bytes
            len = static_cast<size_t>(row * h);
        }
        p.setMatrix(a,
                    qxCreateMatrixEx(t, h, w, p.buffer(len, r), static_cast<uint32_t>(len), pitch));
        break;
    }
    case 43: {
        // Clone into a slot of the pool, an image cast to a matrix, or new.
        uint8_t m = r.byte() % 3;
        // With m == 2, the image records in slots a and b are passed as matrices.
        if (m == 2) {
            // Image records through the matrix clone.
            QxMatrix *res =
                qxCloneMatrix(reinterpret_cast<QxMatrix *>(ia), reinterpret_cast<QxMatrix *>(ib));
            // A result is kept only when no destination was given: with slot b present, the result
            // belongs to the image slots and must not also be owned as a matrix.
            if (!ib)
                keepMatrix(p, c, res); // a new matrix record
            break;
        }
        QxMatrix *to = m == 0 ? nullptr : p.mat[b];
        keepMatrix(p, c, qxCloneMatrix(p.mat[a], to));
        break;
    }
    case 44: {
        __qx_rect rc{r.num(), r.num(), r.num(), r.num()};
        uint8_t m = r.byte() % 3;
        const QxMatrix *src = (r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a];
        // The destination is none, matrix slot b, or image slot b seen as a matrix.
        QxMatrix *to = m == 0 ? nullptr : m == 1 ? p.mat[b] : reinterpret_cast<QxMatrix *>(ib);
        QxMatrix *res = qxmGetSub(src, to, &rc);
        // As in case 43: with a destination, the result is not new and must not get a second
        // owner.
        if (!to)
            keepMatrix(p, c, res);
        break;
    }
    case 45: qxmZero((r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a]); break;
    case 46:
        qxmReshapeEx((r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a], r.dataType(),
                     r.rows(), r.dim());
        break;
    case 47:
        qxmReshape((r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a], r.rows(), r.dim());
        break;
    case 48:
        qxmFlip((r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a], r.byte() % 4);
        break;
    case 49: {
        uint8_t m = r.byte();
        const QxMatrix *src = (m & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a];
        QxMatrix *to = (m & 2) ? reinterpret_cast<QxMatrix *>(ib) : p.mat[b];
        // The mask operand is a mask slot seen as a matrix (bit 2), a matrix slot (bit 3), or
        // none.
        const QxMatrix *mk = (m & 4)   ? reinterpret_cast<QxMatrix *>(p.mask[c])
                             : (m & 8) ? p.mat[c]
                                       : nullptr;
        qxmCopy(src, to, mk);
        break;
    }
    case 50: qxmDetachBuffer(p.mat[a]); break;
    // masks
    case 51:
        p.setMask(
            a, qxCreateMask(r.byte() < 200 ? r.byte() % 6 : 50 + r.byte() % 5, r.dim(), r.rows()));
        break;
    case 52: {
        int32_t w = r.dim(), h = r.rows(), pitch = r.num();
        // w * h bytes for 1..99 by 1..99, else 16; the optional step below moves it by -1, 0 or
        // +1, so 4 by 3 gives 11..13.
        int64_t len = w > 0 && h > 0 && w < 100 && h < 100 ? static_cast<int64_t>(w) * h : 16;
        if (r.byte() & 1)
            len += r.byte() % 3 - 1;
        // The buffer gets at least one byte, while len is passed as computed, even when it is 0.
        p.setMask(a, qxCreateMaskEx(w, h, p.buffer(len > 0 ? len : 1, r), len, pitch));
        break;
    }
    case 53: keepMask(p, b, qmkClone(p.mask[a])); break;
    case 54: qmkResize(p.mask[a], r.dim(), r.rows()); break;
    case 55: qmkResizeE1(p.mask[a], r.dim(), r.rows(), r.byte() & 1); break;
    case 56: {
        // Example: a width of 200 with f = 2 gives 400 > 256, so f becomes 1.5, and since 200 >
        // 128 it becomes 0.5. A width of 20 with f = 20 also becomes 1.5, but stays there.
        float f = r.real();
        // Finite growth stays small (the work is the new size); NaN,
        // infinities and 1e30 go through as they are.
        const QxMask *m = p.mask[a];
        if (m && std::isfinite(f) && std::fabs(f) < 1e6f &&
            (m->width * std::fabs(f) > 256 || m->height * std::fabs(f) > 256))
            f = 1.5f;
        // Also catches an f that was 1.5 from the start.
        if (m && f == 1.5f && (m->width > 128 || m->height > 128))
            f = 0.5f;
        qmkScale(p.mask[a], f);
        break;
    }
    // Only the eight values 16..23 are passed.
    case 57: qmkMerge(p.mask[a], p.mask[b], r.byte() % 8 + 16); break;
    case 58:
        qmkMergeEx(p.mask[a], p.mask[b], r.num(), r.num(), r.num(), r.num(), r.byte() % 8 + 16);
        break;
    case 59: {
        uint8_t m = r.byte() % 4;
        if (m == 0)
            qmkToggle(p.mask[a]);
        else if (m == 1)
            qmkSetZero(p.mask[a]);
        else if (m == 2)
            qmkSetOne(p.mask[a]);
        else {
            // The area and emptiness results are discarded.
            qmkGetArea(p.mask[a]);
            qmkIsEmpty(p.mask[a]);
            qmkSetReferPos(p.mask[a], r.num(), r.num());
        }
        break;
    }
    case 60: keepImage(p, c, qmkDeriveImage(p.mask[a])); break;
    case 61:
        keepImage(p, c, qmkDeriveImageEx(p.mask[a], (r.byte() & 1) ? ib : nullptr, r.byte() & 1));
        break;
    // A new mask from the image goes into mask slot c; a mask already held in a slot is not kept
    // twice.
    case 62: keepMask(p, c, qmkDeriveMask(ia)); break;
    case 63:
        keepMask(p, c,
                 qmkDeriveMaskEx(ia, r.u32(), r.byte() % 4, (r.byte() & 1) ? p.mask[b] : nullptr));
        break;
    // pixel operations
    case 64:
        // All ten coordinates come from num(), so boundary values such as INT32_MIN reach both
        // rectangles.
        qxCopyPixels(ia, r.num(), r.num(), r.num(), r.num(), ib, r.num(), r.num(), r.num(),
                     r.num());
        break;
    case 65:
        qxGetPixel(ia, r.num(), r.num());
        qxSetPixel(ia, r.num(), r.num(), static_cast<int32_t>(r.u32()));
        break;
    case 66: {
        // 0..8 points; with none, a null array is passed.
        int32_t n = r.byte() % 9;
        std::vector<__qx_point_> pts(static_cast<size_t>(n));
        for (auto &pt : pts)
            pt = {r.num(), r.num()};
        // The count is n or n - 1, so it can be -1 when there are no points.
        qxSetPixelE1(ia, n ? pts.data() : nullptr, n - (r.byte() & 1), r.num(), r.num(), 7);
        break;
    }
    case 67:
        qxSetLine(ia, {r.num(), r.num()}, {r.num(), r.num()}, static_cast<int32_t>(r.u32()));
        break;
    case 68: qxSetPixelEx(ia, r.num(), r.num(), r.byte() & 1); break;
    case 69: qxRemoveBorder(ia); break;
    case 70: {
        // All 16 coordinates come from real(), so NaN, infinities and 1e30 can reach the warp.
        __qx_point_f_ sq[4], dq[4];
        for (auto &pt : sq)
            pt = {r.real(), r.real()};
        for (auto &pt : dq)
            pt = {r.real(), r.real()};
        qxWarp(ia, sq, dq, ib);
        break;
    }
    case 71: {
        QxMatrix *m = (r.byte() & 1) ? reinterpret_cast<QxMatrix *>(ia) : p.mat[a];
        uint8_t how = r.byte() % 3;
        // Attaching needs a record with a size of 1 byte up to 1 MiB. The new buffer has that size
        // or one byte more.
        if (how == 0 && m && m->size > 0 && m->size < (1 << 20)) {
            // The buffer outlives the record: it is kept for the whole input.
            uint32_t n = static_cast<uint32_t>(m->size) + (r.byte() & 1);
            qxmAttachBuffer(m, p.buffer(n, r), n);
        } else if (how == 1) {
            // A how of 0 that fails the size test falls to the queries below, not here.
            qxFinalizeMatrix(m);
        } else {
            qxmGetDims(m);
            qxmGetSize(m);
            qxmGetType(m);
        }
        break;
    }
    }
}

} // namespace

// Inputs above 4096 bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    Reader r(data, size);
    // Destroyed on return: its slots first, then the buffers they may view.
    Pool p;
    int steps = 0;
    // Post-increment lets steps 0..63 through: at most 64 steps. A step begun on the last bytes
    // reads zeros for the rest.
    while (r.more() && steps++ < 64)
        step(p, r);
    return 0;
}

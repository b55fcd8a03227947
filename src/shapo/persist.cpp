// persist.cpp - a shape model saved to and loaded from bytes and files.
//
// The block, every number little-endian:
//   0   8 bytes  magic "QXSHAPEM"
//   8   u32      format version (1)
//   12  u32      0
//   16  u64      length of the contents that follow the header
//   24  u32      CRC-32 (zlib's) of the contents
//   28  u32      0
//   32  contents: i32 template width, height, level count, polarity;
//       f64 angle start, extent, step, scale min, max, step, min contrast;
//       then per level a u32 point count and the points as f32 x, y, dx, dy.
// A loader trusts nothing: a block that disagrees with itself anywhere is
// refused before a model is made from it.
#include "shapo_internal.h"

#include "qx_guard.h"

#include <qx/envo.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qx::shapo {

namespace {

// The eight bytes at offset 0 of every block; decode compares them with memcmp before it reads
// anything else, so a block of another kind is refused at once.
constexpr char kMagic[8] = {'Q', 'X', 'S', 'H', 'A', 'P', 'E', 'M'};
constexpr uint32_t kVersion = 1;
// The header fields are magic 8, version 4, zero 4, length 8, CRC 4 and zero 4 bytes, which add up
// to 32; the contents start at this offset.
constexpr size_t kHeader = 32;

// Appends little-endian numbers to a growing byte vector; encode fills one Writer with the
// contents and a second with header plus contents, because the header needs the contents' length
// and CRC first.
class Writer {
public:
    std::vector<uint8_t> bytes;
    // Emits the low byte first whatever the host order: 0x01020304 becomes the bytes 04 03 02 01.
    void u32(uint32_t v)
    {
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v)
    {
        for (int32_t i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Copies the float's bit pattern into an integer so the IEEE bits are written unchanged;
    // memcpy avoids reading the float through an integer pointer.
    void f32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void f64(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }
};

// Reads little-endian numbers forward from a fixed span; a read either consumes its full width and
// returns true, or leaves the position where it was and returns false, so a short block fails
// instead of being read past its end.
class Reader {
public:
    Reader(const uint8_t *p, size_t n) : p_(p), n_(n) {}
    bool u32(uint32_t &v)
    {
        // Compares the bytes left rather than adding 4 to at_; at_ never passes n_, so the
        // subtraction cannot wrap.
        if (n_ - at_ < 4)
            return false;
        v = 0;
        for (int32_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(p_[at_ + i]) << (8 * i);
        at_ += 4;
        return true;
    }
    bool i32(int32_t &v)
    {
        uint32_t u;
        if (!u32(u))
            return false;
        // Reinterprets the stored bits as two's complement, matching encode's cast of each signed
        // field to u32, so -1 round-trips through 0xFFFFFFFF.
        v = static_cast<int32_t>(u);
        return true;
    }
    bool u64(uint64_t &v)
    {
        if (n_ - at_ < 8)
            return false;
        v = 0;
        for (int32_t i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(p_[at_ + i]) << (8 * i);
        at_ += 8;
        return true;
    }
    bool f32(float &f)
    {
        uint32_t v;
        if (!u32(v))
            return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool f64(double &d)
    {
        uint64_t v;
        if (!u64(v))
            return false;
        std::memcpy(&d, &v, 8);
        return true;
    }
    // decode uses this to bound a level's point count before resizing and to demand that no bytes
    // remain after the last level.
    size_t left() const { return n_ - at_; }

private:
    const uint8_t *p_;
    size_t n_;
    size_t at_ = 0;
};

// Writes the contents in the order the format lists; the level loop runs to numLevels, so entries
// of levels beyond that count are not stored.
std::vector<uint8_t> encode(const QxShapeModel &m)
{
    Writer body;
    const QxShapeModelParams &p = m.params;
    body.u32(static_cast<uint32_t>(m.width));
    body.u32(static_cast<uint32_t>(m.height));
    body.u32(static_cast<uint32_t>(p.numLevels));
    body.u32(static_cast<uint32_t>(p.polarity));
    for (double v : {p.angleStart, p.angleExtent, p.angleStep, p.scaleMin, p.scaleMax, p.scaleStep,
                     p.minContrast})
        body.f64(v);
    for (int32_t l = 0; l < p.numLevels; ++l) {
        // Each point takes 16 bytes, so a level of 100 points adds 4 + 1600 bytes.
        body.u32(static_cast<uint32_t>(m.levels[l].size()));
        for (const EdgePoint &e : m.levels[l]) {
            body.f32(e.x);
            body.f32(e.y);
            body.f32(e.dx);
            body.f32(e.dy);
        }
    }
    Writer out;
    out.bytes.assign(kMagic, kMagic + 8);
    out.u32(kVersion);
    out.u32(0);
    out.u64(body.bytes.size());
    // zlib's crc32 seeded with 0 over exactly the contents; the header itself is not covered, and
    // its fields are checked one by one on load instead.
    out.u32(
        static_cast<uint32_t>(crc32(0L, body.bytes.data(), static_cast<uInt>(body.bytes.size()))));
    out.u32(0);
    out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    return std::move(out.bytes);
}

// A model from a block; null when anything in it is off.
std::unique_ptr<QxShapeModel> decode(const uint8_t *data, size_t size)
{
    // The magic compare needs the full 32-byte header to be present, so a smaller size is refused
    // before memcmp touches the data.
    if (size < kHeader || std::memcmp(data, kMagic, 8) != 0)
        return nullptr;
    // Reads only the 24 header bytes after the magic, so no header read can run into the contents.
    Reader head(data + 8, kHeader - 8);
    // The two zero fields start at 1, so they can only pass the check below once they have really
    // been read as 0.
    uint32_t version = 0, zero1 = 1, crc = 0, zero2 = 1;
    uint64_t length = 0;
    // size - kHeader cannot wrap since size is at least 32; the 1 GiB cap also keeps length within
    // the uInt passed to crc32.
    if (!head.u32(version) || !head.u32(zero1) || !head.u64(length) || !head.u32(crc) ||
        !head.u32(zero2) || version != kVersion || zero1 || zero2 || length > size - kHeader ||
        length > (1u << 30))
        return nullptr;
    const uint8_t *body = data + kHeader;
    // The CRC covers only the first length bytes of contents; any bytes after them in the caller's
    // buffer are ignored, not refused.
    if (crc32(0L, body, static_cast<uInt>(length)) != crc)
        return nullptr;
    Reader r(body, static_cast<size_t>(length));
    auto m = std::make_unique<QxShapeModel>();
    QxShapeModelParams &p = m->params;
    // Fields go straight into the new model; on any later refusal the unique_ptr frees it, so a
    // partial model never leaves decode.
    if (!r.i32(m->width) || !r.i32(m->height) || !r.i32(p.numLevels) || !r.i32(p.polarity))
        return nullptr;
    double *fields[] = {&p.angleStart, &p.angleExtent, &p.angleStep,  &p.scaleMin,
                        &p.scaleMax,   &p.scaleStep,   &p.minContrast};
    for (double *f : fields)
        if (!r.f64(*f))
            return nullptr;
    // The seven doubles get no range check here; only size and level count are bounded, before any
    // level memory is allocated.
    if (m->width < 8 || m->height < 8 || m->width > QX_SHAPE_MAX_SIDE ||
        m->height > QX_SHAPE_MAX_SIDE || p.numLevels < 1 || p.numLevels > QX_SHAPE_MAX_LEVELS)
        return nullptr;
    const double limit = QX_SHAPE_MAX_SIDE;
    for (int32_t l = 0; l < p.numLevels; ++l) {
        uint32_t count = 0;
        // Each point needs 16 bytes, so a count above left() / 16 cannot be met: with 800 bytes
        // left at most 50 points pass, and a forged count cannot force a huge resize. A level with
        // no points is refused.
        if (!r.u32(count) || count < 1 || count > r.left() / 16)
            return nullptr;
        std::vector<EdgePoint> &pts = m->levels[l];
        pts.resize(count);
        for (EdgePoint &e : pts) {
            if (!r.f32(e.x) || !r.f32(e.y) || !r.f32(e.dx) || !r.f32(e.dy))
                return nullptr;
            // The negated comparison also refuses a NaN length, and an infinite or NaN dx or dy
            // gives one, so the direction needs no separate isfinite test.
            const double len = std::hypot(e.dx, e.dy);
            if (!std::isfinite(e.x) || !std::isfinite(e.y) || std::fabs(e.x) > limit ||
                std::fabs(e.y) > limit || !(std::fabs(len - 1) < 1e-3))
                return nullptr;
        }
    }
    // Levels that end before the stated length are refused, so the header length and the contents
    // must agree exactly.
    if (r.left() != 0)
        return nullptr;
    // deriveGeometry runs before checkResolved because the check reads m->radius along with level
    // 0's point count.
    deriveGeometry(*m);
    if (checkResolved(p, static_cast<int64_t>(m->levels[0].size()), m->radius) != 0)
        return nullptr;
    // The tag is set last, on a model that passed every check.
    m->tag = kModelTag;
    return m;
}

} // namespace

} // namespace qx::shapo

using namespace qx::shapo;

extern "C" {

// A null buffer with capacity 0 asks for the size and gets it back; otherwise the block is copied
// only when it fits, else QX_ERR_BAD_SIZE and -1.
QX_API int64_t qxSaveShapeModelInMemory(const QxShapeModel *model, void *buffer,
                                        int64_t capacity) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    // A positive capacity demands a buffer; the only null-buffer call accepted is the size query
    // with capacity 0.
    if (!liveModel(model) || capacity < 0 || (capacity > 0 && !buffer)) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return -1;
    }
    return qx::guardedNoMemory<int64_t>(-1, [&]() -> int64_t {
        const std::vector<uint8_t> bytes = encode(*model);
        const int64_t n = static_cast<int64_t>(bytes.size());
        // A non-null buffer with capacity 0 is not a size query: it falls through to the size
        // check and gets QX_ERR_BAD_SIZE.
        if (!buffer && capacity == 0)
            return n;
        if (capacity < n) {
            qxeSetLastError(QX_ERR_BAD_SIZE);
            return -1;
        }
        std::memcpy(buffer, bytes.data(), bytes.size());
        return n;
    });
}

QX_API int32_t qxSaveShapeModel(const QxShapeModel *model, const char *path) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!liveModel(model) || !path) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return 0;
    }
    return qx::guardedNoMemory<int32_t>(0, [&]() -> int32_t {
        const std::vector<uint8_t> bytes = encode(*model);
        FILE *f = std::fopen(path, "wb");
        if (!f) {
            qxeSetLastError(QX_ERR_ENCODE_FAILED);
            return 0;
        }
        // The write result is judged only after fclose, which flushes buffered data and can fail
        // by itself; either failure yields QX_ERR_ENCODE_FAILED and 0, and the file stays on disk.
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) {
            qxeSetLastError(QX_ERR_ENCODE_FAILED);
            return 0;
        }
        return 1;
    });
}

QX_API QxShapeModel *qxLoadShapeModelInMemory(const void *data, int64_t size) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!data || size < 0) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    return qx::guardedNoMemory<QxShapeModel *>(nullptr, [&]() -> QxShapeModel * {
        std::unique_ptr<QxShapeModel> m =
            decode(static_cast<const uint8_t *>(data), static_cast<size_t>(size));
        if (!m) {
            qxeSetLastError(QX_ERR_LOAD_FAILED);
            return nullptr;
        }
        return m.release();
    });
}

QX_API QxShapeModel *qxLoadShapeModel(const char *path) noexcept
{
    qxeSetLastError(QX_ERR_NONE);
    if (!path) {
        qxeSetLastError(QX_ERR_BAD_ARGUMENT);
        return nullptr;
    }
    return qx::guardedNoMemory<QxShapeModel *>(nullptr, [&]() -> QxShapeModel * {
        FILE *f = std::fopen(path, "rb");
        if (!f) {
            qxeSetLastError(QX_ERR_LOAD_FAILED);
            return nullptr;
        }
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        size_t got;
        // A model file is far below 1 GiB; stop reading a larger one there.
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < (1u << 30))
            bytes.insert(bytes.end(), chunk, chunk + got);
        // A read error ends the loop just as end of file does; decode then judges whatever bytes
        // arrived.
        std::fclose(f);
        // An empty file gives size 0, which decode refuses at its header-size test before it reads
        // any data.
        std::unique_ptr<QxShapeModel> m = decode(bytes.data(), bytes.size());
        if (!m) {
            qxeSetLastError(QX_ERR_LOAD_FAILED);
            return nullptr;
        }
        return m.release();
    });
}

} // extern "C"

// vet_formats.cpp - the checks in front of FreeImage's readers for icons,
// Photoshop documents, Radiance HDR, portable float maps and DirectDraw
// surfaces: each reads the header and the structure the reader will
// follow, and refuses what the reader would mishandle.
#include "vet.h"

#include "porta_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {

namespace {

// The bytes of a row of width pixels of bits each, padded to 4 bytes, as
// Windows bitmaps store them.
int64_t dibRow(int64_t width, int64_t bits) noexcept
{
    return (vetTimes(width, bits) + 31) / 32 * 4;
}

// ---- icons -------------------------------------------------------------------

// One icon image at offset, bytes long: an embedded PNG (its header's size
// against the limits) or a device-independent bitmap whose palette, colour
// rows and mask rows must all be inside the entry.  The reader makes the
// bitmap at the header's depth but reads rows computed from it, so a depth
// a bitmap cannot have would overrun it.
int32_t vetIconImage(const VetData &data, int64_t offset, int64_t bytes) noexcept
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[8];
    if (bytes < 8 || !data.read(offset, head, 8))
        return QX_ERR_LOAD_FAILED;
    if (std::memcmp(head, png, 8) == 0) {
        VetCursor c(data, offset + 8);
        uint32_t length = c.be32();
        uint32_t type = c.be32();
        int64_t width = c.be32(), height = c.be32();
        if (!c.ok || length != 13 || type != 0x49484452u || width < 1 || height < 1)
            return QX_ERR_LOAD_FAILED;
        return vetLimits(width, height, 64);
    }
    VetCursor c(data, offset);
    uint32_t headerSize = c.le32();
    int64_t width = static_cast<int32_t>(c.le32());
    int64_t height2 = static_cast<int32_t>(c.le32());
    c.le16(); // planes
    uint32_t bits = c.le16();
    if (!c.ok || headerSize < 40 || width < 1 || height2 < 2)
        return QX_ERR_LOAD_FAILED;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return QX_ERR_LOAD_FAILED;
    int64_t height = height2 / 2;
    // The AND mask may be merged into a 32-bit copy.
    if (int32_t error = vetLimits(width, height, 32))
        return error;
    int64_t need = 40;
    if (bits <= 8)
        need += int64_t{4} << bits;
    need += vetTimes(dibRow(width, bits), height);
    if (bits < 32)
        need += vetTimes(dibRow(width, 1), height);
    return need > bytes ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

} // namespace

// Every entry of the directory, since a document's pages are read by
// index: each must lie inside the data.
int32_t vetIco(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t reserved = c.le16(), type = c.le16(), count = c.le16();
    if (!c.ok || reserved != 0 || type != 1 || count < 1)
        return QX_ERR_LOAD_FAILED;
    int32_t verdict = QX_ERR_NONE;
    for (uint32_t i = 0; i < count; ++i) {
        c.seek(6 + 16 * int64_t{i} + 8);
        int64_t bytes = c.le32(), offset = c.le32();
        if (!c.ok || offset < 6 + 16 * int64_t{count} || bytes > data.size() - offset)
            return QX_ERR_LOAD_FAILED;
        int32_t error = vetIconImage(data, offset, bytes);
        if (error == QX_ERR_LOAD_FAILED)
            return error;
        if (error)
            verdict = error;
    }
    return verdict;
}

// ---- Photoshop documents -------------------------------------------------------

namespace {

// PackBits rows: every row's count in the table, the counts together
// inside the data, and each row unpacking to exactly rowBytes bytes (the
// reader unpacks into a row buffer of that size).
bool packBitsRowsFit(const VetData &data, int64_t tableAt, int64_t rows, int countBytes,
                     int64_t rowBytes) noexcept
{
    int64_t at = tableAt + vetTimes(rows, countBytes);
    if (at > data.size())
        return false;
    VetCursor table(data, tableAt);
    uint8_t buffer[4096];
    for (int64_t r = 0; r < rows; ++r) {
        int64_t length = countBytes == 2 ? table.be16() : table.be32();
        if (!table.ok || length > data.size() - at)
            return false;
        int64_t out = 0;
        int64_t end = at + length;
        int64_t have = 0, used = 0; // buffered bytes of the row
        auto next = [&](uint8_t *b) {
            if (used == have) {
                int64_t n = std::min<int64_t>(sizeof buffer, end - at);
                if (n <= 0 || !data.read(at, buffer, static_cast<size_t>(n)))
                    return false;
                at += n;
                have = n;
                used = 0;
            }
            *b = buffer[used++];
            return true;
        };
        uint8_t n;
        while (next(&n)) {
            if (n < 128) {
                out += n + 1;
                for (int k = 0; k <= n; ++k) {
                    uint8_t skipped;
                    if (!next(&skipped))
                        return false;
                }
            } else if (n > 128) {
                uint8_t value;
                if (!next(&value))
                    return false;
                out += 257 - n;
            }
            if (out > rowBytes)
                return false;
        }
        at = end;
        if (out != rowBytes)
            return false;
    }
    return true;
}

} // namespace

// Header, the three sections of declared length (colour mode data, image
// resources block by block, layers and masks) inside the data, then the
// merged image: raw planes all present, or PackBits rows that add up.
int32_t vetPsd(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t signature = c.be32();
    uint32_t version = c.be16();
    c.skip(6);
    int64_t channels = c.be16();
    int64_t height = c.be32(), width = c.be32();
    int64_t depth = c.be16(), mode = c.be16();
    bool big = version == 2;
    int64_t maxSide = big ? 300000 : 30000;
    if (!c.ok || signature != 0x38425053u || (version != 1 && version != 2) || channels < 1 ||
        channels > 56 || width < 1 || height < 1 || width > maxSide || height > maxSide)
        return QX_ERR_LOAD_FAILED;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        return QX_ERR_LOAD_FAILED;
    if (mode != 0 && mode != 1 && mode != 2 && mode != 3 && mode != 4 && mode != 7 && mode != 8 &&
        mode != 9)
        return QX_ERR_LOAD_FAILED;
    if ((mode == 0) != (depth == 1))
        return QX_ERR_LOAD_FAILED;
    // Up to four channels are kept; CMYK and Lab are converted through a
    // second bitmap of the same size.
    int64_t bits = depth * std::min<int64_t>(channels, 4);
    if (mode == 4 || mode == 9)
        bits *= 2;
    if (int32_t error = vetLimits(width, height, std::max<int64_t>(bits, 1)))
        return error;
    // Colour mode data (the palette of an indexed image: 768 bytes).
    int64_t colorData = c.be32();
    if (mode == 2 && colorData != 768)
        return QX_ERR_LOAD_FAILED;
    c.skip(colorData);
    // Image resources: "8BIM", id, a padded Pascal name, a padded length.
    int64_t resources = c.be32();
    int64_t resourcesEnd = c.at() + resources;
    if (!c.ok || resourcesEnd > data.size())
        return QX_ERR_LOAD_FAILED;
    while (c.at() < resourcesEnd) {
        uint32_t tag = c.be32();
        c.be16();
        int64_t nameLength = c.u8();
        c.skip(nameLength + ((nameLength + 1) & 1));
        int64_t length = c.be32();
        c.skip(length + (length & 1));
        if (!c.ok || (tag != 0x3842494Du && tag != 0x4D654469u) || c.at() > resourcesEnd)
            return QX_ERR_LOAD_FAILED;
    }
    c.seek(resourcesEnd);
    int64_t layers = big ? (int64_t{c.be32()} << 32 | c.be32()) : c.be32();
    if (!c.ok || layers < 0 || layers > data.size() - c.at())
        return QX_ERR_LOAD_FAILED;
    c.skip(layers);
    uint32_t compression = c.be16();
    if (!c.ok)
        return QX_ERR_LOAD_FAILED;
    int64_t rowBytes = (vetTimes(width, depth) + 7) / 8;
    int64_t rows = vetTimes(channels, height);
    if (compression == 0) {
        if (vetTimes(rowBytes, rows) > data.size() - c.at())
            return QX_ERR_LOAD_FAILED;
    } else if (compression == 1) {
        if (!packBitsRowsFit(data, c.at(), rows, big ? 4 : 2, rowBytes))
            return QX_ERR_LOAD_FAILED;
    } else {
        return QX_ERR_LOAD_FAILED; // the reader takes raw and PackBits only
    }
    return QX_ERR_NONE;
}

// ---- Radiance HDR -------------------------------------------------------------

// "#?" and header lines up to an empty line, then "-Y height +X width",
// then scanlines: flat (4 bytes a pixel) or run-length (a 4-byte mark, then
// each of the four components in runs of at most 127 pixels, 2 bytes
// each).  A file shorter than the least its scanlines can take is refused.
int32_t vetHdr(const VetData &data) noexcept
{
    char head[4096];
    int64_t n = std::min<int64_t>(data.size(), sizeof head - 1);
    if (n < 2 || !data.read(0, head, static_cast<size_t>(n)))
        return QX_ERR_LOAD_FAILED;
    head[n] = 0;
    if (head[0] != '#' || head[1] != '?')
        return QX_ERR_LOAD_FAILED;
    const char *blank = static_cast<const char *>(memmem(head, static_cast<size_t>(n), "\n\n", 2));
    if (!blank)
        return QX_ERR_LOAD_FAILED;
    const char *line = blank + 2;
    const char *eol = static_cast<const char *>(std::memchr(line, '\n', head + n - line));
    if (!eol)
        return QX_ERR_LOAD_FAILED;
    long height = 0, width = 0;
    char tail = 0;
    std::string resolution(line, eol);
    if (std::sscanf(resolution.c_str(), "-Y %ld +X %ld%c", &height, &width, &tail) != 2 ||
        height < 1 || width < 1 || height > 0x7fffffff || width > 0x7fffffff)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 96))
        return error;
    int64_t dataAt = eol + 1 - head;
    int64_t left = data.size() - dataAt;
    bool runLength = false;
    if (width >= 8 && width <= 0x7fff) {
        uint8_t mark[4];
        runLength = data.read(dataAt, mark, 4) && mark[0] == 2 && mark[1] == 2 &&
                    (mark[2] << 8 | mark[3]) == width;
    }
    int64_t least =
        runLength ? vetTimes(height, 4 + 8 * ((width + 126) / 127)) : vetTimes(width, height) * 4;
    return left < least ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

// ---- portable float maps --------------------------------------------------------

// "PF" (colour) or "Pf" (gray), width, height and scale as text, one white
// space, then every row of 32-bit floats.
int32_t vetPfm(const VetData &data) noexcept
{
    char head[256];
    int64_t n = std::min<int64_t>(data.size(), sizeof head - 1);
    if (n < 3 || !data.read(0, head, static_cast<size_t>(n)))
        return QX_ERR_LOAD_FAILED;
    head[n] = 0;
    if (head[0] != 'P' || (head[1] != 'F' && head[1] != 'f'))
        return QX_ERR_LOAD_FAILED;
    long width = 0, height = 0;
    double scale = 0;
    int used = 0;
    if (std::sscanf(head + 2, "%ld %ld %lf%n", &width, &height, &scale, &used) != 3 || width < 1 ||
        height < 1 || width > 0x7fffffff || height > 0x7fffffff || scale == 0)
        return QX_ERR_LOAD_FAILED;
    int64_t dataAt = 2 + used + 1;
    int64_t channels = head[1] == 'F' ? 3 : 1;
    if (int32_t error = vetLimits(width, height, 32 * channels))
        return error;
    bool short_ = data.size() - dataAt < vetTimes(vetTimes(width, height), channels * 4);
    return short_ ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

// ---- DirectDraw surfaces ----------------------------------------------------------

// "DDS ", a 124-byte header, a pixel format the reader takes (DXT1, DXT3,
// DXT5, or uncompressed 8 to 32 bits) and the first surface's data.
int32_t vetDds(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t magic = c.le32();
    uint32_t size = c.le32();
    c.le32(); // flags
    int64_t height = static_cast<int32_t>(c.le32());
    int64_t width = static_cast<int32_t>(c.le32());
    c.seek(4 + 72 + 4); // the pixel format's flags
    uint32_t formatFlags = c.le32();
    uint32_t fourCC = c.le32();
    uint32_t bitCount = c.le32();
    if (!c.ok || magic != 0x20534444u || size != 124 || width < 1 || height < 1)
        return QX_ERR_LOAD_FAILED;
    bool rgb = !(formatFlags & 0x4) && (formatFlags & 0x40);
    if (int32_t error =
            vetLimits(width, height, rgb && bitCount >= 8 && bitCount <= 32 ? bitCount : 32))
        return error;
    int64_t least;
    if (formatFlags & 0x4) {
        int64_t blocks = vetTimes((width + 3) / 4, (height + 3) / 4);
        if (fourCC == 0x31545844u) // DXT1
            least = vetTimes(blocks, 8);
        else if (fourCC == 0x33545844u || fourCC == 0x35545844u) // DXT3, DXT5
            least = vetTimes(blocks, 16);
        else
            return QX_ERR_LOAD_FAILED;
    } else if (formatFlags & 0x40) {
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return QX_ERR_LOAD_FAILED;
        least = vetTimes(vetTimes(width, height), bitCount / 8);
    } else {
        return QX_ERR_LOAD_FAILED;
    }
    return data.size() - 128 < least ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

} // namespace qx

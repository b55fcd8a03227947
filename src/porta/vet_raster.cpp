// vet_raster.cpp - the checks in front of FreeImage's readers for the
// older raster formats: PCX, Targa, Sun raster, SGI, WBMP, XPM, XBM, Koala
// and Dr. Halo CUT.  Run-length data is held to the least number of bytes
// that can unpack to the pixels the header claims, or walked in full where
// the reader trusts it to stay inside its rows.
#include "vet.h"

#include "porta_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qx {

namespace {

// Bytes that unpack to at least `bytes` when each packet of packetBytes
// gives at most perPacket bytes.
int64_t leastPacked(int64_t bytes, int64_t perPacket, int64_t packetBytes) noexcept
{
    return vetTimes((bytes + perPacket - 1) / perPacket, packetBytes);
}

} // namespace

// ---- PCX -------------------------------------------------------------------------

int32_t vetPcx(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t maker = c.u8();
    c.u8(); // version
    uint32_t encoding = c.u8();
    int64_t bits = c.u8();
    int64_t xmin = c.le16(), ymin = c.le16(), xmax = c.le16(), ymax = c.le16();
    c.seek(65);
    int64_t planes = c.u8();
    int64_t lineBytes = c.le16();
    if (!c.ok || maker != 10 || encoding > 1 || xmax < xmin || ymax < ymin)
        return QX_ERR_LOAD_FAILED;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return QX_ERR_LOAD_FAILED;
    if (planes != 1 && planes != 3 && planes != 4)
        return QX_ERR_LOAD_FAILED;
    int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    // The reader unpacks each plane's row into lineBytes bytes and reads
    // width pixels out of them.
    if (lineBytes * 8 < width * bits)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 32))
        return error;
    int64_t packed = vetTimes(vetTimes(lineBytes, planes), height);
    // A 256-colour palette follows the pixels (0x0C and 768 bytes).
    int64_t palette = bits == 8 && planes == 1 ? 769 : 0;
    int64_t end = data.size() - palette;
    if (!encoding || end - 128 < leastPacked(packed, 63, 2))
        return end - 128 < packed ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
    // The reader reads ahead in blocks and takes zeros past the end, so a
    // cut shows only here: the runs must give every byte of every row.
    VetCursor run(data, 128);
    for (int64_t out = 0; out < packed;) {
        uint32_t b = run.u8();
        if ((b & 0xC0) == 0xC0) {
            run.u8();
            out += b & 0x3F;
        } else {
            ++out;
        }
        if (!run.ok || run.at() > end)
            return QX_ERR_LOAD_FAILED;
    }
    return QX_ERR_NONE;
}

// ---- Targa ----------------------------------------------------------------------

// Header, image ID and colour map inside the data, pixel data (raw, or
// run-length packets of at most 128 pixels), and the extension area and
// postage stamp a version 2 footer points at.
int32_t vetTarga(const VetData &data) noexcept
{
    VetCursor c(data);
    int64_t idLength = c.u8();
    uint32_t mapType = c.u8(), imageType = c.u8();
    c.le16(); // first map entry
    int64_t mapLength = c.le16();
    int64_t mapBits = c.u8();
    c.skip(4); // origin
    int64_t width = c.le16(), height = c.le16();
    int64_t depth = c.u8();
    if (!c.ok || mapType > 1 || width < 1 || height < 1)
        return QX_ERR_LOAD_FAILED;
    uint32_t kind = imageType & 7;
    if ((imageType & ~8u) == 0 || kind > 3 || imageType > 11)
        return QX_ERR_LOAD_FAILED;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return QX_ERR_LOAD_FAILED;
    if (kind == 1 && (mapType != 1 || depth != 8))
        return QX_ERR_LOAD_FAILED;
    int64_t mapBytes = 0;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return QX_ERR_LOAD_FAILED;
        mapBytes = mapLength * ((mapBits + 7) / 8);
    }
    if (int32_t error = vetLimits(width, height, 32))
        return error;
    int64_t pixelBytes = (depth + 7) / 8;
    int64_t pixels = vetTimes(width, height);
    int64_t dataAt = 18 + idLength + mapBytes;
    int64_t least =
        imageType & 8 ? leastPacked(pixels, 128, 1 + pixelBytes) : vetTimes(pixels, pixelBytes);
    if (data.size() - dataAt < least)
        return QX_ERR_LOAD_FAILED;
    // Run-length packets walked to the last pixel: the reader reads them
    // ahead in blocks and would take zeros past the end for pixels.
    if (imageType & 8) {
        VetCursor packet(data, dataAt);
        for (int64_t out = 0; out < pixels;) {
            uint32_t head = packet.u8();
            int64_t count = (head & 0x7f) + 1;
            packet.skip(head & 0x80 ? pixelBytes : count * pixelBytes);
            out += count;
            if (!packet.ok || packet.at() > data.size())
                return QX_ERR_LOAD_FAILED;
        }
    }
    // Version 2 footer: the extension area (495 bytes) and its stamp.
    char footer[18];
    VetCursor tail(data, data.size() - 26);
    int64_t extension = tail.le32();
    tail.le32();
    if (tail.bytes(footer, sizeof footer) && std::memcmp(footer, "TRUEVISION-XFILE.", 18) == 0 &&
        extension != 0) {
        if (extension < 18 || extension > data.size() - 26 - 495)
            return QX_ERR_LOAD_FAILED;
        VetCursor ext(data, extension + 482);
        int64_t stamp = ext.le32();
        if (stamp != 0) {
            VetCursor s(data, stamp);
            int64_t sw = s.u8(), sh = s.u8();
            if (!s.ok || vetTimes(vetTimes(sw, sh), pixelBytes) > data.size() - stamp - 2)
                return QX_ERR_LOAD_FAILED;
        }
    }
    return QX_ERR_NONE;
}

// ---- Sun raster -----------------------------------------------------------------

int32_t vetRas(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t magic = c.be32();
    int64_t width = static_cast<int32_t>(c.be32());
    int64_t height = static_cast<int32_t>(c.be32());
    int64_t depth = static_cast<int32_t>(c.be32());
    c.be32(); // length
    uint32_t type = c.be32(), mapType = c.be32();
    int64_t mapLength = static_cast<int32_t>(c.be32());
    if (!c.ok || magic != 0x59a66a95u || width < 1 || height < 1 || type > 3 || mapType > 2 ||
        mapLength < 0)
        return QX_ERR_LOAD_FAILED;
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 32))
        return error;
    // A colour map fills the palette: only 1- and 8-bit pictures have one
    // (the reader wrote a map of a 24-bit picture through a null palette),
    // red, green and blue thirds of at most 2^depth entries.
    if (mapLength > 0 &&
        (depth > 8 || mapType != 1 || mapLength % 3 != 0 || mapLength / 3 > (int64_t{1} << depth)))
        return QX_ERR_LOAD_FAILED;
    if (mapLength > data.size() - 32)
        return QX_ERR_LOAD_FAILED;
    int64_t line = (vetTimes(width, depth) + 15) / 16 * 2;
    int64_t packed = vetTimes(line, height);
    // Run-length: an escape of 3 bytes gives at most 256 bytes.
    int64_t least = type == 2 ? leastPacked(packed, 256, 3) : packed;
    return data.size() - 32 - mapLength < least ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

// ---- SGI ------------------------------------------------------------------------

// The header, then raw planes, or the run-length tables and every row
// they point at, walked packet by packet: a row must unpack inside its
// width and inside the data.
int32_t vetSgi(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t magic = c.be16();
    uint32_t storage = c.u8(), perChannel = c.u8();
    uint32_t dimension = c.be16();
    int64_t width = c.be16(), height = c.be16(), planes = c.be16();
    if (!c.ok || magic != 474 || storage > 1 || perChannel != 1 || dimension < 1 || dimension > 3 ||
        width < 1)
        return QX_ERR_LOAD_FAILED;
    if (dimension == 1)
        height = planes = 1;
    else if (dimension == 2)
        planes = 1;
    if (height < 1 || planes < 1 || planes > 4)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 32))
        return error;
    int64_t rows = height * planes;
    if (storage == 0) {
        if (vetTimes(width, rows) > data.size() - 512)
            return QX_ERR_LOAD_FAILED;
    } else {
        if (rows * 8 > data.size() - 512)
            return QX_ERR_LOAD_FAILED;
        VetCursor starts(data, 512), lengths(data, 512 + rows * 4);
        for (int64_t r = 0; r < rows; ++r) {
            int64_t start = starts.be32(), length = lengths.be32();
            if (start < 512 || length > data.size() - start)
                return QX_ERR_LOAD_FAILED;
            VetCursor row(data, start);
            int64_t out = 0;
            while (row.at() < start + length) {
                uint32_t packet = row.u8();
                int64_t count = packet & 0x7f;
                if (count == 0)
                    break;
                row.skip(packet & 0x80 ? count : 1);
                out += count;
                if (out > width)
                    return QX_ERR_LOAD_FAILED;
            }
            if (!row.ok || row.at() > start + length)
                return QX_ERR_LOAD_FAILED;
        }
    }
    return QX_ERR_NONE;
}

// ---- WBMP -----------------------------------------------------------------------

// Type 0 with no extension headers, width and height as multi-byte numbers
// (at most four bytes), one bit a pixel.
int32_t vetWbmp(const VetData &data) noexcept
{
    VetCursor c(data);
    auto number = [&c]() -> int64_t {
        int64_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t b = c.u8();
            value = value << 7 | (b & 0x7f);
            if (!(b & 0x80))
                return c.ok ? value : -1;
        }
        return -1;
    };
    int64_t type = number();
    uint32_t fixed = c.u8();
    int64_t width = number(), height = number();
    if (!c.ok || type != 0 || (fixed & 0x80) || width < 1 || height < 1)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 8))
        return error;
    return vetTimes((width + 7) / 8, height) > data.size() - c.at() ? QX_ERR_LOAD_FAILED
                                                                    : QX_ERR_NONE;
}

// ---- XPM and XBM ------------------------------------------------------------------

namespace {

// The text at the start of the data (enough for the header lines).
std::string headText(const VetData &data, int64_t most)
{
    std::string text(static_cast<size_t>(std::min(most, data.size())), '\0');
    if (!data.read(0, text.data(), text.size()))
        text.clear();
    return text;
}

} // namespace

// The reader takes the quoted strings after the first '{' in order: the
// values "width height colours chars", one string per colour, one per row.
// It reads a colour's keys after its first `chars` characters and a row's
// pixels `chars` at a time without looking at the string's length, so
// every string is checked here: colours given as "c #hex" or "c None"
// (colour names are refused), rows of exactly the width, pixels that are
// in the table.
int32_t vetXpm(const VetData &data) noexcept
{
    if (data.size() > (int64_t{1} << 30))
        return QX_ERR_LOAD_FAILED;
    std::string text(static_cast<size_t>(data.size()), '\0');
    if (!data.read(0, text.data(), text.size()))
        return QX_ERR_LOAD_FAILED;
    size_t at = text.find('{');
    auto next = [&](std::string_view *out) {
        size_t open = at == std::string::npos ? at : text.find('"', at);
        size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close == std::string::npos)
            return false;
        *out = std::string_view(text).substr(open + 1, close - open - 1);
        at = close + 1;
        return true;
    };
    std::string_view item;
    if (!next(&item))
        return QX_ERR_LOAD_FAILED;
    long width = 0, height = 0, colours = 0, chars = 0;
    if (std::sscanf(std::string(item).c_str(), "%ld %ld %ld %ld", &width, &height, &colours,
                    &chars) != 4 ||
        width < 1 || height < 1 || colours < 1 || chars < 1 || chars > 8 || width > 0xffffff ||
        height > 0xffffff || colours > (1 << 20))
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, colours <= 256 ? 8 : 24))
        return error;
    if (vetTimes(colours, chars + 5) + vetTimes(height, vetTimes(width, chars) + 2) > data.size())
        return QX_ERR_LOAD_FAILED;
    std::unordered_set<std::string_view> table;
    for (long i = 0; i < colours; ++i) {
        if (!next(&item) || item.size() < static_cast<size_t>(chars))
            return QX_ERR_LOAD_FAILED;
        std::string keys(item.substr(static_cast<size_t>(chars)));
        std::replace(keys.begin(), keys.end(), '\t', ' ');
        size_t visual = keys.find(" c ");
        if (visual == std::string::npos)
            return QX_ERR_LOAD_FAILED;
        size_t value = keys.find_first_not_of(' ', visual + 3);
        if (value == std::string::npos)
            return QX_ERR_LOAD_FAILED;
        std::string colour = keys.substr(value, keys.find(' ', value) - value);
        if (colour[0] == '#') {
            size_t digits = colour.size() - 1;
            if (digits < 3 || digits > 12 || digits % 3 != 0 ||
                colour.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                return QX_ERR_LOAD_FAILED;
        } else if (colour.compare(0, 4, "None") != 0 && colour.compare(0, 4, "none") != 0) {
            return QX_ERR_LOAD_FAILED;
        }
        table.insert(item.substr(0, static_cast<size_t>(chars)));
    }
    for (long y = 0; y < height; ++y) {
        if (!next(&item) || item.size() != static_cast<size_t>(width * chars))
            return QX_ERR_LOAD_FAILED;
        for (long x = 0; x < width; ++x)
            if (!table.count(
                    item.substr(static_cast<size_t>(x * chars), static_cast<size_t>(chars))))
                return QX_ERR_LOAD_FAILED;
    }
    return QX_ERR_NONE;
}

// "#define name_width w" and "..._height h", then at least "0x0," for each
// of the rows' bytes.
int32_t vetXbm(const VetData &data) noexcept
{
    std::string text = headText(data, 4096);
    size_t w = text.find("_width"), h = text.find("_height");
    if (w == std::string::npos || h == std::string::npos)
        return QX_ERR_LOAD_FAILED;
    long width = std::strtol(text.c_str() + w + 6, nullptr, 10);
    long height = std::strtol(text.c_str() + h + 7, nullptr, 10);
    if (width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 8))
        return error;
    return data.size() < vetTimes((width + 7) / 8, height) * 3 ? QX_ERR_LOAD_FAILED : QX_ERR_NONE;
}

// ---- Koala and Dr. Halo -------------------------------------------------------------

// A Commodore 64 Koala picture is 10001 bytes (bitmap, screen and colour
// memory, background), after a two-byte load address in most files; it
// decodes to 320 x 200 colour pixels.
int32_t vetKoala(const VetData &data) noexcept
{
    if (int32_t error = vetLimits(320, 200, 24))
        return error;
    return data.size() >= 10001 ? QX_ERR_NONE : QX_ERR_LOAD_FAILED;
}

// Width, height and a reserved word, then run-length rows, each ended by
// a zero byte and two bytes the reader skips.  The reader moves a row up at
// every end of row without looking at the height, and stops only when it
// has as many pixels as the picture, so the walk here counts both.
int32_t vetCut(const VetData &data) noexcept
{
    VetCursor c(data);
    int64_t width = c.le16(), height = c.le16();
    c.le16();
    if (!c.ok || width < 1 || height < 1)
        return QX_ERR_LOAD_FAILED;
    if (int32_t error = vetLimits(width, height, 8))
        return error;
    int64_t size = width * height, done = 0, column = 0, row = 0;
    while (done < size) {
        uint32_t count = c.u8();
        if (!c.ok)
            return QX_ERR_LOAD_FAILED;
        if (count == 0) {
            c.skip(2);
            column = 0;
            ++row;
            continue;
        }
        int64_t n = count & 0x7f;
        c.skip(count & 0x80 ? 1 : n);
        if (row >= height || column + n > width || c.at() > data.size())
            return QX_ERR_LOAD_FAILED;
        column += n;
        done += n;
    }
    return QX_ERR_NONE;
}

} // namespace qx

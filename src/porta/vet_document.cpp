// vet_document.cpp - multi-page TIFF and GIF documents, whose pages
// FreeImage's readers decode one by one when a page is locked: every page
// is held to the load limits from its header before the document opens.
#include "vet.h"

#include "porta_internal.h"

#include <unordered_set>

namespace qx {

namespace {

constexpr int kMostPages = 4096;

// A TIFF number of n bytes in the file's byte order.
uint64_t number(VetCursor &c, bool big, int n) noexcept
{
    uint64_t v = 0;
    if (big) {
        for (int i = 0; i < n; ++i)
            v = v << 8 | c.u8();
    } else {
        for (int i = 0; i < n; ++i)
            v |= uint64_t{c.u8()} << (8 * i);
    }
    return v;
}

} // namespace

// Every directory of a classic or big TIFF: width, length, bits per sample
// and samples per pixel (the bitmap FreeImage makes has at most that many
// bits a pixel).  The walk stops where the chain loops, runs past the end,
// or has given 65536 entries; libtiff stops there itself.
int32_t vetTiffPages(const VetData &data) noexcept
{
    VetCursor c(data);
    uint32_t order = c.be16();
    if (order != 0x4949 && order != 0x4D4D)
        return QX_ERR_LOAD_FAILED;
    bool big = order == 0x4D4D;
    uint64_t version = number(c, big, 2);
    bool wide = version == 43; // BigTIFF: 8-byte offsets and counts
    if (version != 42 && !wide)
        return QX_ERR_LOAD_FAILED;
    if (wide)
        c.skip(4);
    int offsetBytes = wide ? 8 : 4;
    uint64_t next = number(c, big, offsetBytes);
    const int64_t entryBytes = wide ? 20 : 12;
    std::unordered_set<uint64_t> seen;
    int64_t budget = int64_t{1} << 16; // entries read over all directories
    for (int page = 0; page < kMostPages && next != 0 && c.ok; ++page) {
        if (next > static_cast<uint64_t>(data.size()) || !seen.insert(next).second)
            break;
        c.seek(static_cast<int64_t>(next));
        uint64_t entries = number(c, big, wide ? 8 : 2);
        if (!c.ok || entries > static_cast<uint64_t>((data.size() - c.at()) / entryBytes))
            break;
        budget -= static_cast<int64_t>(entries);
        if (budget < 0)
            break;
        int64_t width = 0, height = 0, bits = 1, samples = 1;
        int64_t at = c.at();
        for (uint64_t e = 0; e < entries; ++e) {
            c.seek(at + static_cast<int64_t>(e) * entryBytes);
            uint32_t tag = static_cast<uint32_t>(number(c, big, 2));
            uint32_t type = static_cast<uint32_t>(number(c, big, 2));
            uint64_t count = number(c, big, wide ? 8 : 4);
            // The first value, where it sits inside the entry (or the
            // first of several, for bits per sample).
            int64_t value = 0;
            if (type == 3) {
                if (count * 2 <= static_cast<uint64_t>(offsetBytes)) {
                    value = static_cast<int64_t>(number(c, big, 2));
                } else {
                    uint64_t where = number(c, big, offsetBytes);
                    VetCursor far(data, static_cast<int64_t>(where));
                    value = static_cast<int64_t>(number(far, big, 2));
                }
            } else if (type == 4 || type == 16) {
                value = static_cast<int64_t>(number(c, big, type == 16 ? 8 : 4));
            }
            switch (tag) {
            case 256: width = value; break;
            case 257: height = value; break;
            case 258: bits = value; break;
            case 277: samples = value; break;
            default: break;
            }
        }
        // FreeImage's TIFF reader copies pixels of several samples as
        // (bits / 8) x samples bytes, of 1, 2, 3, 4, 6, 8, 12 or 16 bytes,
        // and stops the process (an assertion) on any other.
        int64_t pixelBytes = bits / 8 * samples;
        if (samples > 1 &&
            (bits % 8 != 0 ||
             (pixelBytes != 2 && pixelBytes != 3 && pixelBytes != 4 && pixelBytes != 6 &&
              pixelBytes != 8 && pixelBytes != 12 && pixelBytes != 16)))
            return QX_ERR_LOAD_FAILED;
        if (width > 0 && height > 0 && bits > 0 && samples > 0 && bits <= 64 && samples <= 64)
            if (int32_t error = vetLimits(width, height, bits * samples < 8 ? 8 : bits * samples))
                return error;
        c.seek(at + static_cast<int64_t>(entries) * entryBytes);
        next = number(c, big, offsetBytes);
    }
    return QX_ERR_NONE;
}

// Every frame (within the limits, with image data), and the logical screen
// when the frames are composited onto a 32-bit screen (read for playback).
int32_t vetGifFrames(const VetData &data, int32_t flags) noexcept
{
    VetCursor c(data);
    uint8_t signature[6];
    if (!c.bytes(signature, 6) || signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F')
        return QX_ERR_LOAD_FAILED;
    int64_t screenWidth = c.le16(), screenHeight = c.le16();
    uint32_t screen = c.u8();
    c.skip(2);
    if (screen & 0x80)
        c.skip(3 << ((screen & 7) + 1));
    bool framed = false;
    for (int blocks = 0; c.ok && blocks < 1 << 20; ++blocks) {
        uint32_t kind = c.u8();
        if (!c.ok || kind == 0x3B)
            break;
        if (kind == 0x21) {
            c.u8(); // label
        } else if (kind == 0x2C) {
            c.skip(4);
            int64_t width = c.le16(), height = c.le16();
            uint32_t local = c.u8();
            if (local & 0x80)
                c.skip(3 << ((local & 7) + 1));
            c.u8(); // code size
            if (!c.ok)
                break;
            if (int32_t error = vetLimits(width, height, 8))
                return error;
            // Image data at all: one code (at least 2 bits) stands for at
            // most 4096 pixels.
            int64_t bytes = 0;
            for (uint32_t n = c.u8(); c.ok && n != 0; n = c.u8()) {
                c.skip(n);
                bytes += n;
            }
            if (!c.ok || bytes < width * height / 16384 + 1)
                return QX_ERR_LOAD_FAILED;
            framed = true;
            continue;
        } else {
            break;
        }
        for (uint32_t n = c.u8(); c.ok && n != 0; n = c.u8())
            c.skip(n);
    }
    return framed && (flags & GIF_PLAYBACK) ? vetLimits(screenWidth, screenHeight, 32)
                                            : QX_ERR_NONE;
}

} // namespace qx

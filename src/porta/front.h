// front.h - the one front every load goes through (front.cpp), the header
// inspection it starts with (header.cpp), the load limits (limits.cpp) and
// the readers that decode straight into an image's rows (read_*.cpp,
// direct_*.cpp).
//
// Every load path (a file, bytes in memory, into an existing image, an image
// page) hands its bytes to the front.  The front settles the format, reads
// the file's header for the formats it knows, and refuses before anything
// is decoded a picture above the load limits (counting the buffers the
// decode allocates besides the pixels), a header that is damaged, a file
// without image data, and a file whose decode would take too long (too many
// progressive JPEG scans).  Then one of two roads decodes it:
//  - a direct reader (PNG, JPEG, TIFF, BMP, PNM, GIF, WebP) writes the new
//    image's rows itself, with the codec libraries or a reader of our own,
//    giving exactly the image FreeImage's decode and the bitmap conversion
//    give for the same bytes and flags;
//  - FreeImage's road (decodeWithFreeImage) for every other format, for
//    flags the readers do not take, and for pages, which keep FreeImage's
//    own bitmap.
#ifndef QX_PORTA_FRONT_H
#define QX_PORTA_FRONT_H

#include <cstdint>

namespace qx {

// ---- load limits (limits.cpp) ---------------------------------------------

struct LoadLimits {
    int64_t maxPixels;
    int64_t maxBytes;
};
// The pair in force, read together.
LoadLimits currentLoadLimits() noexcept;

// ---- the header (header.cpp) ----------------------------------------------

// What a header says before anything is decoded.
struct HeaderFacts {
    bool known = false; // the front read this format's header
    int64_t width = 0;  // of the picture the load makes
    int64_t height = 0;
    int bitsPerPixel = 0;   // of the picture the load makes
    int64_t extraBytes = 0; // buffers the decode allocates besides the picture
};

// Reads the header of a format the front knows.  QX_ERR_NONE with facts
// filled (facts->known false for other formats), QX_ERR_LOAD_FAILED for a
// damaged header or a file without image data, QX_ERR_BAD_SIZE for a
// picture above the limits or a decode above the work bound.
int32_t inspectHeader(const uint8_t *data, int64_t size, int32_t format, int32_t flags,
                      HeaderFacts *facts);

// True when a picture of that size and depth, with extra bytes of decode
// buffers, fits the limits: width x height pixels at most, and the picture
// (rows padded to 4 bytes) plus the extra bytes at most the byte limit.
bool fitsLoadLimits(int64_t width, int64_t height, int64_t bitsPerPixel,
                    int64_t extraBytes) noexcept;

// The most progressive JPEG scans a decode reads; a file with more is
// refused (the scans of a 4000 x 3000 picture each cost a pass over it).
constexpr int kMaxJpegScans = 64;

// ---- bytes shared by the readers ------------------------------------------

inline uint32_t be32(const uint8_t *p) noexcept
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline uint32_t le16(const uint8_t *p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline uint32_t le32(const uint8_t *p) noexcept
{
    return le16(p) | le16(p + 2) << 16;
}

// The next number of a PNM header or ASCII sample from *at, skipping blanks
// and comments; -1 when there is none (or above INT32_MAX) (read_pnm.cpp).
int64_t pnmNumber(const uint8_t *d, int64_t n, int64_t *at);

// ---- palettes shared by the readers ---------------------------------------

// A palette of up to 256 colours, blue first, as a bitmap of the reader's
// depth holds it: entries the file does not give keep the gray ramp a new
// bitmap starts with.  Gray when every entry has equal red, green and blue:
// such a picture loads as QIT_GRAY (the entries' gray values), any other as
// QIT_RGB.
struct Palette {
    uint8_t bgr[256][3];
    int entries = 0; // 2 to the depth
    void rampFor(int bits) noexcept;
    bool gray() const noexcept;
};

} // namespace qx

#endif // QX_PORTA_FRONT_H

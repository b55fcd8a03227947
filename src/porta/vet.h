// vet.h - the checks a file passes before one of FreeImage's own readers
// (or a codec library FreeImage drives) sees it.
//
// FreeImage's readers for the formats the library does not decode itself
// trust their headers: they allocate what a header claims, read rows of
// the size a header field gives into bitmaps of another depth, and follow
// offsets and lengths without looking at the end of the data.  Each such
// format either has a check here that reads its header and structure
// against the bytes present (signature, sizes, offsets and lengths, enough
// data for the pixels claimed, the bitmap FreeImage will allocate within
// the load limits) or is read only from trusted files, off until the host
// turns it on (qxSetTrustedLoadFormat).
#ifndef QX_PORTA_VET_H
#define QX_PORTA_VET_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qx {

// Random access to the encoded bytes: memory, or an open file read with
// pread so the file's own position is left alone.
class VetData {
public:
    VetData(const uint8_t *bytes, int64_t size) noexcept : bytes_(bytes), size_(size) {}
    explicit VetData(std::FILE *file) noexcept;
    int64_t size() const noexcept { return size_; }
    // Copies n bytes at offset into out; false (nothing promised in out)
    // when they are not all there.
    bool read(int64_t offset, void *out, size_t n) const noexcept;

private:
    const uint8_t *bytes_ = nullptr;
    int fd_ = -1;
    int64_t size_ = 0;
};

// Numbers read from the data at a moving offset; any read past the end
// leaves ok false and reads zeros from then on.
class VetCursor {
public:
    VetCursor(const VetData &data, int64_t at = 0) noexcept : data_(data), at_(at) {}
    bool ok = true;
    int64_t at() const noexcept { return at_; }
    void seek(int64_t at) noexcept { at_ = at; }
    void skip(int64_t n) noexcept { at_ = n < 0 || at_ > INT64_MAX - n ? INT64_MAX : at_ + n; }
    bool bytes(void *out, size_t n) noexcept
    {
        ok = ok && data_.read(at_, out, n);
        skip(static_cast<int64_t>(n));
        return ok;
    }
    uint32_t u8() noexcept { return big(1); }
    uint32_t be16() noexcept { return big(2); }
    uint32_t be32() noexcept { return big(4); }
    uint32_t le16() noexcept { return little(2); }
    uint32_t le32() noexcept { return little(4); }

private:
    uint32_t big(int n) noexcept
    {
        uint8_t b[4] = {};
        if (!bytes(b, static_cast<size_t>(n)))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[i];
        return v;
    }
    uint32_t little(int n) noexcept
    {
        uint8_t b[4] = {};
        if (!bytes(b, static_cast<size_t>(n)))
            return 0;
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | b[i];
        return v;
    }
    const VetData &data_;
    int64_t at_;
};

// a * b for sizes (both at least 0), saturated far above any data size.
int64_t vetTimes(int64_t a, int64_t b) noexcept;
// QX_ERR_BAD_SIZE when a bitmap of that size and depth is above the load
// limits, else QX_ERR_NONE.
int32_t vetLimits(int64_t width, int64_t height, int64_t bits) noexcept;

// QX_ERR_NONE when FreeImage's reader for format may run on the data,
// else the code the load fails with: QX_ERR_LOAD_FAILED (the data does not
// hold what its header claims, or the format is read from trusted files
// only and is not enabled), QX_ERR_BAD_SIZE (the picture, or what the
// reader allocates for it, is above the load limits).  Formats the library
// decodes itself pass.
int32_t vetBeforeFreeImage(const VetData &data, int32_t format, int32_t flags) noexcept;
// The same for a document FreeImage opens by name, whose pages its readers
// decode one by one: every page of an icon is checked, and every page of a
// TIFF or GIF document is held to the load limits.
int32_t vetFileBeforeFreeImage(const char *fileName, int32_t format, int32_t flags) noexcept;

// How the library takes a format that FreeImage reads.
enum class VetRoad {
    Ours,      // decoded by the library's own front (not FreeImage's reader)
    Validated, // checked here, then FreeImage's reader
    Trusted,   // off unless enabled for trusted files
};
VetRoad vetRoad(int32_t format) noexcept;
bool trustedFormatEnabled(int32_t format) noexcept;

// The per-format checks (vet_formats.cpp): QX_ERR_NONE or the code above.
int32_t vetIco(const VetData &data) noexcept;
int32_t vetPsd(const VetData &data) noexcept;
int32_t vetHdr(const VetData &data) noexcept;
int32_t vetPcx(const VetData &data) noexcept;
int32_t vetTarga(const VetData &data) noexcept;
int32_t vetRas(const VetData &data) noexcept;
int32_t vetSgi(const VetData &data) noexcept;
int32_t vetDds(const VetData &data) noexcept;
int32_t vetPfm(const VetData &data) noexcept;
int32_t vetWbmp(const VetData &data) noexcept;
int32_t vetXpm(const VetData &data) noexcept;
int32_t vetXbm(const VetData &data) noexcept;
int32_t vetKoala(const VetData &data) noexcept;
int32_t vetCut(const VetData &data) noexcept;
// Multi-page documents (vet_document.cpp).
int32_t vetTiffPages(const VetData &data) noexcept;
int32_t vetGifFrames(const VetData &data, int32_t flags) noexcept;

} // namespace qx

#endif // QX_PORTA_VET_H

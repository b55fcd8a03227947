// vet.cpp - which road each format FreeImage reads takes (the library's own
// decode, a check of ours in front of FreeImage's reader, or trusted files
// only), the switch for the trusted-only formats, and the byte access the
// checks read through.
#include "vet.h"

#include "porta_internal.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// FreeImage format codes of the trusted-only formats that are switched on,
// one bit each (codes below 64).  Process-wide, like the load limits.
std::atomic<uint64_t> trustedOn{0};

} // namespace

VetData::VetData(std::FILE *file) noexcept
{
    struct stat st;
    if (file && (fd_ = fileno(file)) >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        size_ = st.st_size;
    else
        fd_ = -1;
}

bool VetData::read(int64_t offset, void *out, size_t n) const noexcept
{
    if (offset < 0 || offset > size_ || static_cast<int64_t>(n) > size_ - offset)
        return false;
    if (n == 0)
        return true;
    if (bytes_) {
        std::memcpy(out, bytes_ + offset, n);
        return true;
    }
    auto *to = static_cast<uint8_t *>(out);
    while (n > 0) {
        ssize_t got = pread(fd_, to, n, offset);
        if (got <= 0)
            return false;
        to += got;
        offset += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

int64_t vetTimes(int64_t a, int64_t b) noexcept
{
    constexpr int64_t kHuge = INT64_MAX / 4;
    int64_t out;
    return mulSize(a, b, &out) && out < kHuge ? out : kHuge;
}

int32_t vetLimits(int64_t width, int64_t height, int64_t bits) noexcept
{
    return withinLoadLimits(width, height, bits) ? QX_ERR_NONE : QX_ERR_BAD_SIZE;
}

VetRoad vetRoad(int32_t format) noexcept
{
    switch (format) {
    case FIF_BMP:
    case FIF_JPEG:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_PNG:
    case FIF_TIFF:
    case FIF_GIF:
    case FIF_WEBP: return VetRoad::Ours;
    case FIF_ICO:
    case FIF_KOALA:
    case FIF_PCX:
    case FIF_RAS:
    case FIF_TARGA:
    case FIF_WBMP:
    case FIF_PSD:
    case FIF_CUT:
    case FIF_XBM:
    case FIF_XPM:
    case FIF_DDS:
    case FIF_HDR:
    case FIF_SGI:
    case FIF_PFM: return VetRoad::Validated;
    default:
        // JNG, MNG, IFF/LBM, PCD, G3, EXR, J2K, JP2, PICT, RAW, JXR and any
        // reader FreeImage adds: their readers (or the codec libraries
        // behind them) allocate from header fields we do not check, so
        // they read trusted files only.
        return VetRoad::Trusted;
    }
}

bool trustedFormatEnabled(int32_t format) noexcept
{
    return format >= 0 && format < 64 &&
           (trustedOn.load(std::memory_order_relaxed) >> format & 1u) != 0;
}

int32_t vetBeforeFreeImage(const VetData &data, int32_t format, int32_t flags) noexcept
{
    int32_t error = QX_ERR_NONE;
    switch (vetRoad(format)) {
    case VetRoad::Ours:
        // Where FreeImage still reads one of these (flags the library's own
        // decoders do not take), the frames and pages FreeImage's readers
        // cannot report before they allocate are held to the limits here.
        if (format == FIF_GIF)
            error = vetGifFrames(data, flags);
        else if (format == FIF_TIFF)
            error = vetTiffPages(data);
        return error == QX_ERR_BAD_SIZE && (flags & FIF_LOAD_NOPIXELS) ? QX_ERR_NONE : error;
    case VetRoad::Trusted: return trustedFormatEnabled(format) ? QX_ERR_NONE : QX_ERR_LOAD_FAILED;
    case VetRoad::Validated: break;
    }
    switch (format) {
    case FIF_ICO: error = vetIco(data); break;
    case FIF_KOALA: error = vetKoala(data); break;
    case FIF_PCX: error = vetPcx(data); break;
    case FIF_RAS: error = vetRas(data); break;
    case FIF_TARGA: error = vetTarga(data); break;
    case FIF_WBMP: error = vetWbmp(data); break;
    case FIF_PSD: error = vetPsd(data); break;
    case FIF_CUT: error = vetCut(data); break;
    case FIF_XBM: error = vetXbm(data); break;
    case FIF_XPM: error = vetXpm(data); break;
    case FIF_DDS: error = vetDds(data); break;
    case FIF_HDR: error = vetHdr(data); break;
    case FIF_SGI: error = vetSgi(data); break;
    case FIF_PFM: error = vetPfm(data); break;
    default: error = QX_ERR_LOAD_FAILED; break;
    }
    // A header-only load allocates no pixels: only the structure counts.
    if (error == QX_ERR_BAD_SIZE && (flags & FIF_LOAD_NOPIXELS))
        error = QX_ERR_NONE;
    return error;
}

int32_t vetFileBeforeFreeImage(const char *fileName, int32_t format, int32_t flags) noexcept
{
    std::FILE *file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file)
        return QX_ERR_LOAD_FAILED;
    VetData data(file);
    int32_t error = format == FIF_TIFF  ? vetTiffPages(data)
                    : format == FIF_GIF ? vetGifFrames(data, flags)
                                        : vetBeforeFreeImage(data, format, flags);
    std::fclose(file);
    return error;
}

} // namespace qx

extern "C" {

QX_API int32_t qxSetTrustedLoadFormat(int32_t format, int32_t enabled) noexcept
{
    qx::clearError();
    if (format < 0 || format >= 64 || !qx::knownFormat(format) ||
        qx::vetRoad(format) != qx::VetRoad::Trusted)
        return qx::fail(QX_ERR_BAD_ARGUMENT, 0);
    uint64_t bit = uint64_t{1} << format;
    if (enabled)
        qx::trustedOn.fetch_or(bit);
    else
        qx::trustedOn.fetch_and(~bit);
    return 1;
}

QX_API int32_t qxGetTrustedLoadFormat(int32_t format) noexcept
{
    return qx::trustedFormatEnabled(format) ? 1 : 0;
}

} // extern "C"

// read_gif.cpp - the first frame of a GIF read with giflib straight into an
// image.
//
// Covered: loads without GIF_PLAYBACK (which composites frames and is left
// to FreeImage).  The image is what FreeImage's GIF reader and the bitmap
// conversion make of the first frame: a picture of the frame's own size,
// each pixel its colour table entry (the frame's local table, else the
// global one; a file with neither takes the gray ramp).  FreeImage keeps
// the frame in a bitmap of 1, 4 or 8 bits by the table's size, whose
// entries past the table hold that depth's defaults; the same entries are
// used here.  A gray table gives QIT_GRAY (QIT_BIN for a 1-bit bitmap or
// two levels), any other QIT_RGB.  Interlaced frames come out in picture
// order.  Data that ends inside the frame, or that giflib finds damaged,
// fails the load.
#include "porta_internal.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

struct GifMemory {
    const uint8_t *bytes;
    int64_t size;
    int64_t pos;
};

int readMemory(GifFileType *gif, GifByteType *out, int n)
{
    auto *m = static_cast<GifMemory *>(gif->UserData);
    const int64_t left = m->size - m->pos;
    const int got = static_cast<int>(std::min<int64_t>(n, left > 0 ? left : 0));
    if (got > 0)
        std::memcpy(out, m->bytes + m->pos, static_cast<size_t>(got));
    m->pos += got;
    return got;
}

struct GifCloser {
    void operator()(GifFileType *gif) const noexcept
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

// Moves past extensions to the first frame's descriptor; false when the
// data ends or is damaged first, or holds no frame.
bool toFirstFrame(GifFileType *gif)
{
    // Bounded: every record takes at least one byte of the data.
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (record != EXTENSION_RECORD_TYPE)
            return false; // the trailer or something else: no frame
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return false;
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return false;
    }
}

} // namespace

Direct decodeGifDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                       int32_t *error)
{
    if (flags != 0)
        return Direct::Declined; // playback and header-only loads
    GifMemory memory{data, count, 0};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&memory, readMemory, &openError));
    *error = QX_ERR_LOAD_FAILED;
    if (!gif)
        return Direct::Failed;
    if (!toFirstFrame(gif.get()))
        return Direct::Failed;
    const GifImageDesc &desc = gif->Image;
    const ColorMapObject *table = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // FreeImage's bitmap depth for the table, and its palette.
    const int size = table ? table->ColorCount : 256;
    const int bits = size <= 2 ? 1 : size <= 16 ? 4 : 8;
    Palette palette;
    palette.rampFor(bits);
    if (table) {
        for (int i = 0; i < std::min(size, palette.entries); ++i) {
            palette.bgr[i][0] = table->Colors[i].Blue;
            palette.bgr[i][1] = table->Colors[i].Green;
            palette.bgr[i][2] = table->Colors[i].Red;
        }
    } else {
        palette.rampFor(8);
        for (int i = 0; i < 256; ++i)
            palette.bgr[i][0] = palette.bgr[i][1] = palette.bgr[i][2] = static_cast<uint8_t>(i);
    }
    const bool gray = palette.gray();
    const int32_t type = !gray ? QIT_RGB : bits == 1 ? QIT_BIN : QIT_GRAY;
    int32_t madeError = QX_ERR_LOAD_FAILED;
    QxImage *made =
        newDirectImage(type, desc.Width, desc.Height, type == QIT_RGB ? 24 : 8, &madeError);
    if (!made)
        return settleDirect(Direct::Failed, nullptr, madeError, image, error);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Rows in the order the file holds them.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    bool read = true;
    const int mask = palette.entries - 1;
    for (int pass = 0; pass < passes && read; ++pass)
        for (int y = desc.Interlace ? kStart[pass] : 0; y < desc.Height && read;
             y += desc.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) {
                read = false;
                break;
            }
            uint8_t *row = made->data.ptr + static_cast<int64_t>(y) * made->pitch;
            for (int x = 0; x < desc.Width; ++x) {
                const uint8_t *c = palette.bgr[line[static_cast<size_t>(x)] & mask];
                if (type == QIT_RGB)
                    std::memcpy(row + 3 * x, c, 3);
                else
                    row[x] = type == QIT_BIN ? c[0] != 0 : c[0];
            }
        }
    return settleDirect(read ? Direct::Decoded : Direct::Failed, made, QX_ERR_LOAD_FAILED, image,
                        error);
}

} // namespace qx

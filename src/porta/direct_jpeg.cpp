// direct_jpeg.cpp - gray and colour JPEG decoded with libjpeg straight into
// an image.
//
// Covered: baseline and progressive files stored as gray, YCbCr or RGB, any
// sampling, with restart markers or without, loaded with JPEG_FAST,
// JPEG_ACCURATE and JPEG_GREYSCALE.  FreeImage's JPEG reader makes an 8-bit
// gray or a 24-bit bitmap of exactly libjpeg's output for these, with the
// same settings as here: the fast integer transform without smoothing of
// the colour samples unless JPEG_ACCURATE, gray output for JPEG_GREYSCALE.
// Colour is written blue first, as the image stores it.  Declined: CMYK and
// YCCK files, scaled loads, EXIF rotation, and files with the metadata
// FreeImage parses (Exif or XMP, ICC profiles, IPTC), whose parsing can
// itself end a load.
//
// Failures are FreeImage's, which reads libjpeg's messages as the load's
// watch does (watch.cpp): libjpeg's errors fail the load, except an unknown
// marker, which FreeImage reports and reads on past; the first warning is
// reported (libjpeg's standard rule), and fails the load unless libjpeg
// marks it "Warning:" (an unknown JFIF revision); and data that ends too
// soon fails it, whatever was reported before (libjpeg then asks for more
// bytes than there are, and makes up an end marker).  The load limits are
// met from the header: a progressive file above them is refused before
// libjpeg reads its scans into memory of its own, where FreeImage reads
// them first (so it reports such a file as damaged when its scans are).
#include "porta_internal.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace qx {

namespace {

struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf back;
    bool damaged;
    boolean (*fill)(j_decompress_ptr); // the memory source's own
};

JpegErrors *errorsOf(j_common_ptr cinfo)
{
    return reinterpret_cast<JpegErrors *>(cinfo->err);
}

bool reportsDamage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    return qx::reportsDamage(text);
}

void onError(j_common_ptr cinfo)
{
    if (cinfo->err->msg_code == JERR_UNKNOWN_MARKER) {
        errorsOf(cinfo)->damaged = true;
        return; // skipped, as FreeImage does
    }
    longjmp(errorsOf(cinfo)->back, 1);
}

// Trace messages are ignored; nothing is printed.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (cinfo->err->num_warnings == 0 && reportsDamage(cinfo))
        errorsOf(cinfo)->damaged = true;
    ++cinfo->err->num_warnings;
}

// The memory source asks for more only once the bytes are used up.
boolean onDataEnd(j_decompress_ptr cinfo)
{
    JpegErrors *errors = errorsOf(reinterpret_cast<j_common_ptr>(cinfo));
    errors->damaged = true;
    return errors->fill(cinfo);
}

// Everything one decode keeps, in one place that survives libjpeg's longjmp.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    int32_t flags;
    QxImage *image;
    int32_t error;
};

// Markers whose contents FreeImage's reader parses into metadata.
bool holdsParsedMetadata(const jpeg_decompress_struct &cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 || m->marker == JPEG_APP0 + 2 || m->marker == JPEG_APP0 + 13)
            return true;
    return false;
}

bool covered(const jpeg_decompress_struct &cinfo)
{
    if (holdsParsedMetadata(cinfo))
        return false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: return cinfo.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB: return cinfo.num_components == 3;
    default: return false;
    }
}

void setOutput(jpeg_decompress_struct *cinfo, int32_t flags)
{
    if (!(flags & JPEG_ACCURATE)) {
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    if ((flags & JPEG_GREYSCALE) || cinfo->jpeg_color_space == JCS_GRAYSCALE)
        cinfo->out_color_space = JCS_GRAYSCALE;
    else
        cinfo->out_color_space = JCS_EXT_BGR;
}

void readRows(jpeg_decompress_struct *cinfo, QxImage *image)
{
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION left = cinfo->output_height - first;
        const int count = left < kBatch ? static_cast<int>(left) : kBatch;
        for (int i = 0; i < count; ++i)
            rows[i] = image->data.ptr + static_cast<int64_t>(first + i) * image->pitch;
        if (jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(count)) == 0)
            break; // never with a memory source; kept from spinning
    }
}

// The decode itself, free of objects with destructors: libjpeg leaves it by
// longjmp on any error.  Direct::Failed with job->error set on a failure.
Direct runJpeg(JpegJob *job, const uint8_t *data, int64_t count)
{
    jpeg_decompress_struct *cinfo = &job->cinfo;
    if (setjmp(job->errors.back))
        return Direct::Failed;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(count));
    job->errors.fill = cinfo->src->fill_input_buffer;
    cinfo->src->fill_input_buffer = onDataEnd;
    // Saved as FreeImage saves them, so a damaged marker reads the same.
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(cinfo, JPEG_APP0 + m, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    if (!covered(*cinfo))
        return Direct::Declined;
    setOutput(cinfo, job->flags);
    jpeg_calc_output_dimensions(cinfo);
    const int channels = cinfo->output_components;
    job->image = newDirectImage(channels == 1 ? QIT_GRAY : QIT_RGB, cinfo->output_width,
                                cinfo->output_height, channels * 8, &job->error);
    if (!job->image)
        return Direct::Failed;
    if (job->errors.damaged)
        return Direct::Failed; // the header was already damaged
    jpeg_start_decompress(cinfo);
    readRows(cinfo, job->image);
    jpeg_finish_decompress(cinfo);
    // Markers met after the frame header (between progressive scans).
    if (holdsParsedMetadata(*cinfo))
        return Direct::Declined;
    return job->errors.damaged ? Direct::Failed : Direct::Decoded;
}

} // namespace

Direct decodeJpegDirect(const uint8_t *data, int64_t count, int32_t flags, ImageHolder *image,
                        int32_t *error)
{
    // Scaled loads keep the requested size in the upper 16 bits.
    if (flags & ~(JPEG_FAST | JPEG_ACCURATE | JPEG_GREYSCALE))
        return Direct::Declined;
    JpegJob job{};
    job.flags = flags;
    job.error = QX_ERR_LOAD_FAILED;
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = onError;
    job.errors.pub.emit_message = onMessage;
    if (setjmp(job.errors.back)) {
        jpeg_destroy_decompress(&job.cinfo);
        *error = QX_ERR_NO_MEMORY; // the only error creating the decoder can meet
        return Direct::Failed;
    }
    jpeg_create_decompress(&job.cinfo);
    Direct how = runJpeg(&job, data, count);
    jpeg_destroy_decompress(&job.cinfo);
    return settleDirect(how, job.image, job.error, image, error);
}

} // namespace qx

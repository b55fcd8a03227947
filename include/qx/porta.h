/*
 * porta.h - image files: load and save through FreeImage, encoded memory
 * buffers, raw device-independent bitmaps, image pages and multi-page
 * documents.
 *
 * Contents:
 *   whole images   qxLoadImage, qxLoadImageEx, qxLoadImageInMemory,
 *                  qxLoadImageInMemoryEx, qxSaveImage, qxExportImageToMemory
 *   raw bitmaps    qxLoadBitmapInMemory, qxLoadBitmapInMemoryEx
 *   pages          qxOpenImagePage, qxOpenImagePageInMemory, qxCloseImagePage,
 *                  qxLoadFromImagePage(Ex), qxExportToImagePage(Ex),
 *                  qxQuantizeImagePageColor(Ex), qxGetImagePage* (raw
 *                  properties), qxReadImagePageProperty*, qxWriteImagePagePropertyInt
 *   multi-page     qxOpenMultiImagePage, qxOpenMultiImagePageInMemory,
 *                  qxCloseMultiImagePage, qxGetMultiImagePageCount,
 *                  qxLockMultiImagePage, qxUnlockMultiImagePage, qxAppendImagePage
 *   load limits    qxSetLoadLimits, qxGetLoadLimits
 *   trusted files  qxSetTrustedLoadFormat, qxGetTrustedLoadFormat
 *
 * Formats.  File functions take a format name, looked up ignoring case:
 *   bmp 0, ico 1, jpg/jpeg 2, jng 3, koa 4, lbm/iff 5, mng 6, pbm 7, pcd 9,
 *   pcx 10, pgm 11, png 13, ppm 14, ras 16, targa/tga 17, tiff/tif 18,
 *   wbmp 19, psd 20, cut 21, xbm 22, xpm 23, dds 24, gif 25, hdr 26,
 *   faxg3 27, sgi 28, exr 29, j2k 30, jp2 31, pfm 32, pict 33, raw 34.
 * The numbers are FreeImage's format codes, which the memory functions take
 * directly (-1 asks for detection).  A null name lets the loaders detect the
 * format from the file's bytes, then from its extension; qxSaveImage takes
 * the text after the file name's last '.'.  Load and save flags are
 * FreeImage's, handed over unchanged.
 *
 * Loading gives QIT_GRAY for bitmaps of 1 to 8 bits whose palette is gray
 * (QIT_BIN, pixels 0 and 1, when the bitmap had 1 bit or holds only the
 * values 0 and 255), QIT_RGB for palettes with colour entries (each pixel
 * its entry) and 24 bits, QIT_RGBA for 32 bits and QIT_RGB, through
 * FreeImage's 24-bit conversion, for every other depth, except 16-bit gray:
 * a 16-bit gray PNG, TIFF or PGM (and any bitmap FreeImage reads as 16-bit
 * gray) loads as QIT_GRAY16 with its values unchanged.  16-bit colour keeps
 * the 8-bit conversion.  Rows come out top-down whatever the file's order;
 * colour bytes blue first.  Saving accepts the four ordinary types: QIT_BIN
 * as 0 and 255, QIT_GRAY as 8-bit gray, QIT_RGB as 24-bit, QIT_RGBA as
 * 32-bit; and QIT_GRAY16 as 16-bit gray in PNG, TIFF and PGM/PNM (value for
 * value: it loads back equal), refused with QX_ERR_BAD_TYPE by every other
 * format.  GIF output of colour images is reduced to 256 colours; fully
 * transparent RGBA pixels become the transparent index.
 *
 * One front, two roads.  Every load (a file, bytes in memory, into an
 * existing image, an image page) takes the file's bytes whole and reads
 * its header first (a file of 256 KiB or more is mapped, a smaller one
 * read; one larger than the byte limit and 1 MiB is refused with
 * QX_ERR_BAD_SIZE; a mapped file must not be cut short by another program
 * while it loads).  Then one of two roads decodes it:
 *   format  road, for load flags 0 (and the flags listed)
 *   PNG     libpng into the image: 8-bit gray, gray+alpha, RGB, RGBA
 *           (flag PNG_IGNOREGAMMA too); palette, low-bit and 16-bit
 *           files take FreeImage's road
 *   JPEG    libjpeg into the image: gray, YCbCr, RGB (flags JPEG_FAST,
 *           JPEG_ACCURATE, JPEG_GREYSCALE too); CMYK, Exif, ICC and
 *           IPTC files and scaled loads take FreeImage's road
 *   TIFF    libtiff into the image: the first page, strips or tiles, one
 *           plane, top-left: 1-bit and 8-bit gray, 16-bit gray, 8-bit RGB
 *           and RGBA (unassociated alpha); others FreeImage's road
 *   GIF     giflib into the image: the first frame; GIF_PLAYBACK takes
 *           FreeImage's road
 *   WebP    libwebp into the image: still pictures; animations FreeImage's
 *   BMP     our reader: uncompressed 1, 4, 8, 16 (5-5-5, 5-6-5), 24 and
 *           32 bits; run-length files and OS/2 headers FreeImage's road
 *   PNM     our reader: PBM, PGM (up to 16 bits), PPM (8 bits), ASCII and
 *           raw; 16-bit PPM FreeImage's road
 *   others  FreeImage's road after the library's check of the file (ICO,
 *           PSD, DDS, PCX, TGA, XPM, HDR, ...), or trusted files only
 *           (EXR, J2K/JP2, RAW, ...): see "How each format is read"
 * The direct roads give exactly the image FreeImage's decode and the
 * conversion above give for the same bytes and flags; FreeImage's road
 * decodes into a bitmap of its own, which the image then copies.  Image
 * pages always take FreeImage's road (a page keeps FreeImage's bitmap),
 * after the same header checks.
 *
 * Honest, bounded loads.  Every decode fails rather than hand back a
 * partial picture: a file cut short, or one its decoder reports damaged,
 * fails with QX_ERR_LOAD_FAILED, and so does a file without image data (a
 * GIF without a frame, a JPEG without a scan, a PNG without pixel data).
 * On the direct roads the readers' own error reports decide (libtiff's
 * errors are taken for the one decode, never through process-wide
 * handlers).  On FreeImage's road, when the decoder ran out of data (it
 * asked for bytes past the end, which many of FreeImage's readers would
 * fill with zeros or gray) or reported damaged data through FreeImage's
 * message hook or libtiff's error handler, the load answers
 * QX_ERR_LOAD_FAILED; messages FreeImage marks "Warning:" about data it
 * can use do not count.  Pages of multi-page documents are read by
 * FreeImage itself, so for them only the decoders' messages count.  A
 * decoder of FreeImage's own that keeps reading past the end of its data
 * is stopped.  The library installs FreeImage's message hook and libtiff's
 * handlers when it is loaded; a host that replaces them afterwards loses
 * the message part of this check on FreeImage's road, not the rest.
 *
 * Every decode keeps to the load limits (qxSetLoadLimits): a picture above
 * them is refused with QX_ERR_BAD_SIZE from its header, before any decoder
 * runs (every page of a multi-page document when it is opened).  For PNG,
 * JPEG, TIFF, GIF, WebP, BMP and PNM the count includes, besides the
 * picture, the buffers its decode keeps for the whole picture (a
 * progressive JPEG's coefficients, a TIFF strip or tile and its compressed
 * data, a lossless WebP's 32-bit pixels, GIF_PLAYBACK's screen).  Decode
 * work is bounded too: a JPEG of more than 64 scans, and a GIF whose
 * frames drawn under GIF_PLAYBACK would cover more than 2^30 pixels in
 * all, are refused with QX_ERR_BAD_SIZE from their markers and blocks.
 * The library takes over no function of FreeImage's, so this holds however
 * FreeImage and the library are linked or loaded (RTLD_LOCAL included).
 * For the trusted-only formats (below) the limits are checked from the
 * header where FreeImage can read it alone; memory their codec libraries
 * allocate for themselves is not counted.  qxLoadBitmapInMemory uses no
 * decoder; it refuses a byte count that does not match its header.
 *
 * How each format is read.  Formats left to FreeImage's own readers are
 * either checked by the library first or read from trusted files only:
 *   checked    ico, koa, pcx, ras, targa, wbmp, psd, cut, xbm, xpm, dds,
 *              hdr, sgi, pfm: before FreeImage's reader runs, the library
 *              reads the header and the structure the reader follows
 *              (signature, sizes, offsets and lengths against the bytes
 *              present, enough data for the pixels claimed, run-length
 *              rows walked where the reader trusts them) and refuses the
 *              file with QX_ERR_LOAD_FAILED, or with QX_ERR_BAD_SIZE when
 *              the bitmap the reader will allocate is above the load limits;
 *   trusted    jng, mng, lbm/iff, pcd, faxg3, exr, j2k, jp2, pict, raw (and
 *              any other format FreeImage reads): their readers, or the
 *              codec libraries behind them, allocate from header fields
 *              the library does not check, so they are off: a load fails
 *              with QX_ERR_LOAD_FAILED until qxSetTrustedLoadFormat turns
 *              the format on, for files from a trusted source only.
 *
 * Errors.  Every function clears the calling thread's last error on entry
 * (the plain page getters leave it alone) and fails with a null or 0 result:
 *   QX_ERR_BAD_TYPE      unknown format name, nothing detected, format not
 *                        readable, bitmap of a kind that has no image type.
 *                        The format is settled before the file is opened,
 *                        so a missing file or a directory whose name has no
 *                        known extension ("pictures") fails here
 *   QX_ERR_LOAD_FAILED   the decoder gave no bitmap: a missing file or a
 *                        directory whose name or format argument gives a
 *                        format ("missing.png", "folder.png"), data cut
 *                        short or damaged (see above), or a bitmap without
 *                        pixels (header-only load flag)
 *   QX_ERR_BAD_SIZE      the picture is larger than the load limits
 *   QX_ERR_BAD_ARGUMENT  null image or file, no bytes (null or a count
 *                        below 1), an image without pixels, a destination
 *                        view that cannot take the new layout
 *   QX_ERR_NO_MEMORY     image type that cannot be saved, allocation
 *                        failed, export buffer too small
 *   QX_ERR_ENCODE_FAILED encoding into memory failed
 *   QX_ERR_FAILED        writing the file failed (the file is not opened
 *                        when the format cannot be written at that depth)
 * The raw bitmap loaders report a layout they do not take, or a byte count
 * that does not match the header, by their result alone.
 *
 * Ownership.  Images returned belong to the caller (qxDestroyImage).  A
 * page from qxOpenImagePage, qxOpenImagePageInMemory or qxExportToImagePage
 * is closed with qxCloseImagePage; a page from qxLockMultiImagePage is given
 * back with qxUnlockMultiImagePage, never closed.  Close a multi-page
 * document after every locked page is given back.
 *
 * Threads.  No state of its own: any thread may call any function; one
 * image, page or document must not be used by two threads at once.  The
 * library keeps the codec libraries quiet: on load it routes libtiff's
 * warning and error messages to nothing (a host that wants them sets its
 * own handlers afterwards), and it never writes to stdout or stderr.
 *
 * This header compiles as C99 and as C++; it does not need FreeImage.h, but
 * its FreeImage types are the same structures when both are included.
 */
#ifndef QX_PORTA_H
#define QX_PORTA_H

#include "qxtypes.h"

/* FreeImage's bitmap handles and the Windows bitmap records it uses. */
struct FIBITMAP;
struct FIMULTIBITMAP;
struct tagRGBQUAD;
struct tagBITMAPINFOHEADER;
struct tagBITMAPINFO;

/* One image kept in FreeImage's own form. */
typedef struct QxImagePage {
    int32_t bGroup;             /* 1: locked out of a multi-page document */
    int32_t bInMemory;          /* 1: opened from encoded bytes in memory */
    struct FIBITMAP *pFiBitmap; /* owned unless bGroup is 1 */
} QxImagePage;

/* An open multi-page document (TIFF, GIF, ICO). */
typedef struct QxMultiImagePage {
    struct FIMULTIBITMAP *pFiMultiBitmap; /* owned */
} QxMultiImagePage;

QX_BEGIN_DECLS

/* ---- whole images --------------------------------------------------------- */

/* New image from a file, or null. */
QX_API QxImage *qxLoadImage(const char *fileName, const char *format, int32_t flags) QX_NOEXCEPT;
/* Reads the file into image, which takes the loaded type and size: an
 * owning image is retyped and resized, a view only when it already has the
 * loaded type and size (then its pixels are overwritten).  A destination of
 * a special type is refused with QX_ERR_BAD_TYPE.  1 or 0.  Unlike
 * qxLoadImage, bitmaps of 16-bit-per-channel colour are taken through
 * FreeImage's 24-bit conversion. */
QX_API int32_t qxLoadImageEx(QxImage *image, const char *fileName, const char *format,
                             int32_t flags) QX_NOEXCEPT;
/* New image decoded from count bytes at data (format -1: detect).  Never
 * reads outside the count bytes given. */
QX_API QxImage *qxLoadImageInMemory(const void *data, int32_t count, int32_t format,
                                    int32_t flags) QX_NOEXCEPT;
QX_API int32_t qxLoadImageInMemoryEx(QxImage *image, const void *data, int32_t count,
                                     int32_t format, int32_t flags) QX_NOEXCEPT;
/* Writes image to fileName; format null: by the file name's extension.
 * 1 or 0. */
QX_API int32_t qxSaveImage(const QxImage *image, const char *fileName, const char *format,
                           int32_t flags) QX_NOEXCEPT;
/* Encodes image into buffer; the number of bytes written, or 0 (format -1
 * answers 0 without an error code; a buffer smaller than the encoded bytes
 * QX_ERR_NO_MEMORY, nothing written). */
QX_API int32_t qxExportImageToMemory(const QxImage *image, int32_t format, void *buffer,
                                     uint32_t bufferSize, int32_t flags) QX_NOEXCEPT;

/* ---- raw device-independent bitmaps ------------------------------------------
 * info points at the 40-byte bitmap info header, followed for bit counts of
 * 8 or less by its palette (4 bytes a colour, biClrUsed colours, or 2 to the
 * bit count when 0; never more than 2 to the bit count are read).  Rows are
 * ((bits x width + 31) / 32) x 4 bytes and count must be exactly that times
 * the height.  Taken:
 *   8 bits, gray palette (every entry blue = green = red): QIT_GRAY, bytes
 *       and row order as given;
 *   16 bits with compression 'YUY2' (0x32595559): QIT_RGB, rows in the
 *       given order, each 4 bytes Y0 U Y1 V making two pixels;
 *   24 bits: QIT_RGB, rows in the given order;
 *   32 bits: QIT_RGBA, rows reversed (bottom-up data comes out top-down).
 * Width and height must be at least 1.  No bitmap library is involved. */
QX_API QxImage *qxLoadBitmapInMemory(const struct tagBITMAPINFO *info, const void *pixels,
                                     int32_t count) QX_NOEXCEPT;
/* Into image: its type is cast (qxiCast) and its size set as needed; a view
 * is filled only when it already has the type and size.  1 or 0. */
QX_API int32_t qxLoadBitmapInMemoryEx(QxImage *image, const struct tagBITMAPINFO *info,
                                      const void *pixels, int32_t count) QX_NOEXCEPT;

/* ---- image pages ---------------------------------------------------------- */

/* New page from a file.  With a format name the load flags are used; without
 * one the format is detected and the flags are ignored (0).  Null on
 * failure, with the codes of the whole-image loaders: QX_ERR_BAD_ARGUMENT
 * for a null file name (or, in memory, no bytes), QX_ERR_BAD_TYPE,
 * QX_ERR_LOAD_FAILED, QX_ERR_BAD_SIZE.  The load flag FIF_LOAD_NOPIXELS
 * (0x8000) gives a page with the header only, for the formats that can. */
QX_API QxImagePage *qxOpenImagePage(const char *fileName, const char *format,
                                    int32_t flags) QX_NOEXCEPT;
/* As qxOpenImagePage from count bytes (format -1: detect, flags then 0). */
QX_API QxImagePage *qxOpenImagePageInMemory(const void *data, int32_t count, int32_t format,
                                            int32_t flags) QX_NOEXCEPT;
/* Unloads the bitmap and frees the page.  A locked page (bGroup 1) is left
 * alone: it goes back with qxUnlockMultiImagePage. */
QX_API void qxCloseImagePage(QxImagePage *page) QX_NOEXCEPT;
/* New image converted from the page, as qxLoadImage converts. */
QX_API QxImage *qxLoadFromImagePage(const QxImagePage *page) QX_NOEXCEPT;
/* Into image, as qxLoadImageEx converts.  1 or 0. */
QX_API int32_t qxLoadFromImagePageEx(const QxImagePage *page, QxImage *image) QX_NOEXCEPT;
/* New page holding a bitmap made from the image as for saving. */
QX_API QxImagePage *qxExportToImagePage(const QxImage *image) QX_NOEXCEPT;
/* Copies image into the page's bitmap, which must have the image's width,
 * height and pitch and the matching depth (8 for QIT_BIN and QIT_GRAY, 24
 * for QIT_RGB, 32 for QIT_RGBA).  QIT_BIN is written as 0 and 255.  1 or 0
 * (another image type: QX_ERR_BAD_TYPE). */
QX_API int32_t qxExportToImagePageEx(const QxImage *image, QxImagePage *page) QX_NOEXCEPT;
/* qxQuantizeImagePageColorEx with the key colour white. */
QX_API intptr_t qxQuantizeImagePageColor(QxImagePage *page, int32_t quantizer) QX_NOEXCEPT;
/* Reduces the page's bitmap to 8 bits a pixel: quantizer 0 (Wu) or 1
 * (NeuQuant) quantize colours, any other value takes FreeImage's plain 8-bit
 * conversion.  Fully transparent pixels of a 32-bit bitmap are first painted
 * keyColor (red in the lowest byte, then green, then blue) and come out as
 * transparent palette entries.  Answers 8 when the bitmap already had 8 bits
 * (unchanged), the page's address when it was reduced, 0 for a null or
 * locked page or when FreeImage could not reduce it (page unchanged). */
QX_API intptr_t qxQuantizeImagePageColorEx(QxImagePage *page, int32_t quantizer,
                                           uint32_t keyColor) QX_NOEXCEPT;

/* FreeImage's answers for the page's bitmap (0 or null for a null page).
 * Pointers stay owned by the page and live as long as its bitmap. */
QX_API uint8_t *qxGetImagePageBits(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageBPP(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageWidth(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageHeight(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageLine(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePagePitch(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageSize(const QxImagePage *page) QX_NOEXCEPT;
QX_API struct tagRGBQUAD *qxGetImagePagePalette(const QxImagePage *page) QX_NOEXCEPT;
QX_API uint32_t qxGetImagePageColorsUsed(const QxImagePage *page) QX_NOEXCEPT;
QX_API struct tagBITMAPINFOHEADER *qxGetImagePageInfoHeader(const QxImagePage *page) QX_NOEXCEPT;
QX_API struct tagBITMAPINFO *qxGetImagePageInfo(const QxImagePage *page) QX_NOEXCEPT;

/* Metadata tags (model: FreeImage's FIMD_* codes).  Each reader answers 1
 * when the tag exists with a type it takes, and writes the value where the
 * pointer is not null:
 *   Int     unsigned and signed byte, 16-bit and signed 32-bit tags
 *   Uint    unsigned 32-bit and IFD-offset tags
 *   Double  single-precision float tags
 *   String  ASCII tags, cut to length - 1 characters and NUL-terminated
 *           (nothing copied for a null buffer or a length below 1). */
QX_API int32_t qxReadImagePagePropertyInt(const QxImagePage *page, int32_t model, const char *key,
                                          int32_t *value) QX_NOEXCEPT;
QX_API int32_t qxReadImagePagePropertyUint(const QxImagePage *page, int32_t model, const char *key,
                                           uint32_t *value) QX_NOEXCEPT;
QX_API int32_t qxReadImagePagePropertyDouble(const QxImagePage *page, int32_t model,
                                             const char *key, double *value) QX_NOEXCEPT;
QX_API int32_t qxReadImagePagePropertyString(const QxImagePage *page, int32_t model,
                                             const char *key, char *buffer,
                                             int32_t length) QX_NOEXCEPT;
/* Sets a tag of type 1 (unsigned byte: the value's lowest byte) or 4
 * (unsigned 32-bit).  FreeImage's answer, 0 on failure or another type. */
QX_API int32_t qxWriteImagePagePropertyInt(QxImagePage *page, int32_t model, int32_t type,
                                           const char *key, int32_t value) QX_NOEXCEPT;

/* ---- multi-page documents ------------------------------------------------
 * openFlags: bit 0 read-only, bit 1 create a new document (read-only is
 * then dropped), bit 2 keep the page cache in memory.  The format comes
 * from its name, else from the file name's extension.  An existing GIF
 * opened with load flags 0 is read with 2 (frames composited as 32-bit).
 * Null on failure: QX_ERR_BAD_ARGUMENT for a null file name,
 * QX_ERR_BAD_TYPE for an unknown format, QX_ERR_LOAD_FAILED when an
 * existing document cannot be opened, QX_ERR_FAILED when a new one cannot
 * be created. */
QX_API QxMultiImagePage *qxOpenMultiImagePage(const char *fileName, const char *format,
                                              uint32_t openFlags, int32_t loadFlags) QX_NOEXCEPT;
/* Not offered: always null (QX_ERR_BAD_ARGUMENT for null data or a count
 * below 1, else no error code). */
QX_API QxMultiImagePage *qxOpenMultiImagePageInMemory(const void *data, int32_t count,
                                                      int32_t format, int32_t flags) QX_NOEXCEPT;
/* Closes the document (writing the changes of a writable one) and frees
 * the record.  1 when FreeImage closed it cleanly, else 0. */
QX_API int32_t qxCloseMultiImagePage(QxMultiImagePage *multi) QX_NOEXCEPT;
QX_API int32_t qxGetMultiImagePageCount(const QxMultiImagePage *multi) QX_NOEXCEPT;
/* New page (bGroup 1) holding page index of the document, or null:
 * QX_ERR_BAD_ARGUMENT for a null document, QX_ERR_OUT_OF_RANGE for an index
 * outside the document, QX_ERR_LOAD_FAILED when the page cannot be decoded
 * or its data is damaged, QX_ERR_BAD_SIZE above the load limits. */
QX_API QxImagePage *qxLockMultiImagePage(QxMultiImagePage *multi, int32_t index) QX_NOEXCEPT;
/* Gives a locked page back (changed non-zero: its bitmap replaces the
 * document's page) and frees the page record.  A page not locked out of
 * this document is left alone. */
QX_API void qxUnlockMultiImagePage(QxMultiImagePage *multi, QxImagePage *page,
                                   int32_t changed) QX_NOEXCEPT;
/* Appends a copy of the page's bitmap.  1 when the document grew by one
 * page; 0 for null arguments, a read-only document or one with locked
 * pages. */
QX_API int32_t qxAppendImagePage(QxMultiImagePage *multi, const QxImagePage *page) QX_NOEXCEPT;

/* ---- load limits -------------------------------------------------------------
 * The largest picture any decode of this library accepts: at most
 * maxPixels pixels (width x height) and maxBytes bytes for the picture the
 * load makes (rows padded to 4 bytes) plus the decode's whole-picture
 * buffers (see "Every decode keeps to the load limits" above).  Defaults:
 * 2^28 pixels (16384 x 16384) and 1 GiB.  0 restores a default; a negative
 * value is refused (0, QX_ERR_BAD_ARGUMENT, nothing changed).  1 otherwise.
 * The limits are one pair for the whole process, not per thread: set and
 * read together under a lock, so a decode never sees one limit of a
 * setting with the other of another; every thread's next decode uses them. */
QX_API int32_t qxSetLoadLimits(int64_t maxPixels, int64_t maxBytes) QX_NOEXCEPT;
/* The pair in force, read together, written where the pointers are not
 * null. */
QX_API void qxGetLoadLimits(int64_t *maxPixels, int64_t *maxBytes) QX_NOEXCEPT;

/* ---- trusted-only formats -----------------------------------------------------
 * Turns reading of one of the trusted-only formats (see "How each format is
 * read" above; format is its FreeImage code, e.g. 29 for EXR) on (enabled
 * non-zero) or off.  Only for files from a trusted source: their readers
 * are not checked against damaged or hostile data.  Process-wide and read
 * by every thread's next load; set it at start-up.  1, or 0 with
 * QX_ERR_BAD_ARGUMENT for a code that is not a trusted-only format. */
QX_API int32_t qxSetTrustedLoadFormat(int32_t format, int32_t enabled) QX_NOEXCEPT;
/* 1 when the trusted-only format is on, else 0 (any other code: 0). */
QX_API int32_t qxGetTrustedLoadFormat(int32_t format) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_PORTA_H */

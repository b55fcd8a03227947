// page.cpp - image pages: a bitmap kept in FreeImage's own form, opened from
// a file or memory, converted to and from images, reduced to a palette, and
// its raw properties.
#include "porta_internal.h"

#include "qx_wide.h"
#include <utility>

using namespace qx;

namespace qx {

QxImagePage *newPage(FIBITMAP *bitmap, int32_t inMemory, const QxMultiImagePage *owner) noexcept
{
    // The page lives inside a PageRecord next to its owner; callers only ever see the page.
    auto *record = static_cast<PageRecord *>(qxAlloc(sizeof(PageRecord)));
    if (!record)
        return nullptr;
    // bGroup marks a page locked out of a document: qxCloseImagePage and quantizePage leave such a
    // page alone, and qxUnlockMultiImagePage frees it.
    record->page.bGroup = owner ? 1 : 0;
    record->page.bInMemory = inMemory;
    record->page.pFiBitmap = bitmap;
    record->owner = owner;
    return &record->page;
}

void freePage(QxImagePage *page) noexcept
{
    // The cast back from page to record holds only for pages made by newPage, with page as
    // PageRecord's first member; no other pointer may reach here or pageOwner.
    qxFree(reinterpret_cast<PageRecord *>(page));
}

const QxMultiImagePage *pageOwner(const QxImagePage *page) noexcept
{
    return reinterpret_cast<const PageRecord *>(page)->owner;
}

} // namespace qx

namespace {

// Hands the bitmap to a new page, or unloads it when no record can be had.
QxImagePage *pageOf(Bitmap bitmap, int32_t inMemory)
{
    // An empty bitmap means its opener has already reported the error, so nothing is reported
    // again.
    if (!bitmap)
        return nullptr;
    QxImagePage *page = newPage(bitmap.get(), inMemory, nullptr);
    if (!page)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImagePage *>(nullptr));
    // The Bitmap lets go only after the page exists, so the bitmap has exactly one owner at every
    // step.
    bitmap.release();
    return page;
}

// With a format name its code and the caller's flags; without one the
// detected format and flags 0.  Through the front's header checks.
Bitmap openFile(const char *fileName, const char *formatName, int32_t flags)
{
    if (!formatName)
        flags = 0;
    FileBytes file;
    const int32_t opened = file.open(fileName);
    // fileFormat is told whether the open worked, and its answer is checked first: a format that
    // cannot be read is reported as a type error even when the file could not be opened.
    const int32_t format = fileFormat(file, opened == QX_ERR_NONE, fileName, formatName);
    if (!readable(format))
        return fail(QX_ERR_BAD_TYPE, Bitmap());
    // opened is an error code, QX_ERR_NONE on success.
    if (opened)
        return fail(opened, Bitmap());
    return frontBitmap(file.data, file.size, format, flags);
}

Bitmap openBytesAsPage(const void *data, int32_t count, int32_t format, int32_t flags)
{
    if (!data || count < 1)
        return fail(QX_ERR_BAD_ARGUMENT, Bitmap());
    Source source;
    source.openBytes(data, count);
    // -1 asks for detection, which also drops the caller's flags, as openFile does without a
    // format name; a format the caller gives is used as given, with its flags.
    if (format == -1) {
        format = settleFormat(source, format);
        flags = 0;
    }
    return frontBitmap(static_cast<const uint8_t *>(data), count, format, flags);
}

bool depthFits(int32_t type, unsigned bits)
{
    // The page's depth must be the one its image type loads as: 8 bits for binary and gray, 24 for
    // RGB, 32 for RGBA.
    switch (type) {
    case QIT_BIN:
    case QIT_GRAY: return bits == 8;
    case QIT_RGB: return bits == 24;
    default: return bits == 32;
    }
}

int32_t exportInto(const QxImage *image, QxImagePage *page)
{
    if (!image || !page || !page->pFiBitmap)
        return 0;
    int32_t type = image->imageType;
    if (type != QIT_BIN && type != QIT_GRAY && type != QIT_RGB && type != QIT_RGBA)
        return fail(QX_ERR_BAD_TYPE, 0);
    FIBITMAP *bitmap = page->pFiBitmap;
    // The copy writes into the page's existing bitmap, so width, height, depth and pitch must all
    // match; any mismatch returns 0 without an error code, unlike an unsupported type.
    if (!usableOrdinaryBytes(image) || !FreeImage_HasPixels(bitmap) ||
        FreeImage_GetWidth(bitmap) != static_cast<unsigned>(image->width) ||
        FreeImage_GetHeight(bitmap) != static_cast<unsigned>(image->height) ||
        !depthFits(type, FreeImage_GetBPP(bitmap)) ||
        FreeImage_GetPitch(bitmap) != static_cast<unsigned>(image->pitch))
        return 0;
    copyImageToBitmap(image, bitmap);
    return 1;
}

intptr_t quantizePage(QxImagePage *page, int32_t q, uint32_t keyColor)
{
    // A locked page belongs to its document, which keeps its bitmap.
    if (!page || !page->pFiBitmap || page->bGroup)
        return 0;
    if (FreeImage_GetBPP(page->pFiBitmap) == 8)
        return 8;
    // Only the Wu and NeuQuant quantizers use keyColor; any other value converts with
    // FreeImage_ConvertTo8Bits.
    Bitmap reduced = q == FIQ_WUQUANT || q == FIQ_NNQUANT
                         ? reduceToPalette(page->pFiBitmap, q, keyColor)
                         : Bitmap(FreeImage_ConvertTo8Bits(page->pFiBitmap));
    if (!reduced)
        return 0;
    // The old bitmap is unloaded only once the reduced one exists, so a failed reduction leaves
    // the page as it was.
    FreeImage_Unload(page->pFiBitmap);
    page->pFiBitmap = reduced.release();
    // On success the page itself is handed back as an integer.
    return reinterpret_cast<intptr_t>(page);
}

inline FIBITMAP *bitmapOf(const QxImagePage *page)
{
    return page ? page->pFiBitmap : nullptr;
}

} // namespace

extern "C" {

QX_API QxImagePage *qxOpenImagePage(const char *fileName, const char *format,
                                    int32_t flags) noexcept
{
    clearError();
    if (!fileName)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImagePage *>(nullptr));
    return guardedNoMemory(static_cast<QxImagePage *>(nullptr),
                           [&] { return pageOf(openFile(fileName, format, flags), 0); });
}

QX_API QxImagePage *qxOpenImagePageInMemory(const void *data, int32_t count, int32_t format,
                                            int32_t flags) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<QxImagePage *>(nullptr),
                           [&] { return pageOf(openBytesAsPage(data, count, format, flags), 1); });
}

QX_API void qxCloseImagePage(QxImagePage *page) noexcept
{
    clearError();
    // A page locked out of a document goes back through qxUnlockMultiImagePage instead; closing it
    // here would unload a bitmap its document still holds.
    if (!page || page->bGroup)
        return;
    FreeImage_Unload(page->pFiBitmap);
    freePage(page);
}

QX_API QxImage *qxLoadFromImagePage(const QxImagePage *page) noexcept
{
    clearError();
    // A null page, or a page without a bitmap, returns null without setting an error.
    if (!bitmapOf(page))
        return nullptr;
    return guardedNoMemory(static_cast<QxImage *>(nullptr),
                           [&] { return imageFromBitmap(page->pFiBitmap, true); });
}

QX_API int32_t qxLoadFromImagePageEx(const QxImagePage *page, QxImage *image) noexcept
{
    clearError();
    if (!bitmapOf(page))
        return 0;
    // The page is checked before the image: a missing page gives 0 with no error, a missing image
    // QX_ERR_BAD_ARGUMENT.
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, 0);
    return guardedNoMemory(0, [&] { return loadBitmapInto(page->pFiBitmap, image) ? 1 : 0; });
}

QX_API QxImagePage *qxExportToImagePage(const QxImage *image) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    clearError();
    if (!image)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImagePage *>(nullptr));
    // The new page has no owner, so it is closed with qxCloseImagePage.
    return guardedNoMemory(static_cast<QxImagePage *>(nullptr),
                           [&] { return pageOf(bitmapFromImage(image), 0); });
}

QX_API int32_t qxExportToImagePageEx(const QxImage *image, QxImagePage *page) noexcept
{
    clearError();
    return guardedNoMemory(0, [&] { return exportInto(image, page); });
}

QX_API intptr_t qxQuantizeImagePageColor(QxImagePage *page, int32_t quantizer) noexcept
{
    // The plain form uses kWhiteKey as the key colour.
    return qxQuantizeImagePageColorEx(page, quantizer, kWhiteKey);
}

QX_API intptr_t qxQuantizeImagePageColorEx(QxImagePage *page, int32_t quantizer,
                                           uint32_t keyColor) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<intptr_t>(0),
                           [&] { return quantizePage(page, quantizer, keyColor); });
}

// Plain getters: FreeImage's answers for the page's bitmap.  They take a
// null bitmap themselves (0 or null).

QX_API uint8_t *qxGetImagePageBits(const QxImagePage *page) noexcept
{
    return FreeImage_GetBits(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageBPP(const QxImagePage *page) noexcept
{
    return FreeImage_GetBPP(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageWidth(const QxImagePage *page) noexcept
{
    return FreeImage_GetWidth(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageHeight(const QxImagePage *page) noexcept
{
    return FreeImage_GetHeight(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageLine(const QxImagePage *page) noexcept
{
    // Line is a row's pixel bytes; Pitch below is that rounded up to a 32-bit boundary, the step
    // between rows in the bits.
    return FreeImage_GetLine(bitmapOf(page));
}

QX_API uint32_t qxGetImagePagePitch(const QxImagePage *page) noexcept
{
    return FreeImage_GetPitch(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageSize(const QxImagePage *page) noexcept
{
    // FreeImage's DIB size counts the info header and palette as well as the pixels.
    return FreeImage_GetDIBSize(bitmapOf(page));
}

QX_API struct tagRGBQUAD *qxGetImagePagePalette(const QxImagePage *page) noexcept
{
    // Null for a bitmap without a palette, such as a 24- or 32-bit one.
    return FreeImage_GetPalette(bitmapOf(page));
}

QX_API uint32_t qxGetImagePageColorsUsed(const QxImagePage *page) noexcept
{
    return FreeImage_GetColorsUsed(bitmapOf(page));
}

QX_API struct tagBITMAPINFOHEADER *qxGetImagePageInfoHeader(const QxImagePage *page) noexcept
{
    return FreeImage_GetInfoHeader(bitmapOf(page));
}

QX_API struct tagBITMAPINFO *qxGetImagePageInfo(const QxImagePage *page) noexcept
{
    return FreeImage_GetInfo(bitmapOf(page));
}

} // extern "C"

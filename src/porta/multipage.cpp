// multipage.cpp - multi-page documents (TIFF, GIF, ICO): open, count, lock
// and unlock pages, append pages, close.
#include "porta_internal.h"
#include "vet.h"

using namespace qx;

namespace {

constexpr uint32_t kReadOnly = 1;
constexpr uint32_t kCreateNew = 2;
constexpr uint32_t kKeepCache = 4;

QxMultiImagePage *openDocument(const char *fileName, const char *formatName, uint32_t openFlags,
                               int32_t loadFlags)
{
    int32_t format = formatName ? formatFromName(formatName) : formatFromExtension(fileName);
    if (!knownFormat(format))
        return fail(QX_ERR_BAD_TYPE, static_cast<QxMultiImagePage *>(nullptr));
    bool createNew = (openFlags & kCreateNew) != 0;
    bool readOnly = !createNew && (openFlags & kReadOnly) != 0;
    bool keepCache = (openFlags & kKeepCache) != 0;
    // An existing GIF is read frame by frame as composited 32-bit pages
    // unless the caller asks for something else.
    if (format == FIF_GIF && loadFlags == 0 && !createNew)
        loadFlags = GIF_PLAYBACK;
    // Pages are read by FreeImage's readers: the document passes its
    // format's check first (every page of an icon; every page of a TIFF or
    // GIF document within the load limits).
    if (!createNew)
        if (int32_t error = vetFileBeforeFreeImage(fileName, format, loadFlags))
            return fail(error, static_cast<QxMultiImagePage *>(nullptr));
    auto *multi = static_cast<QxMultiImagePage *>(qxAlloc(sizeof(QxMultiImagePage)));
    if (!multi)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMultiImagePage *>(nullptr));
    multi->pFiMultiBitmap =
        FreeImage_OpenMultiBitmap(fif(format), fileName, createNew, readOnly, keepCache, loadFlags);
    if (!multi->pFiMultiBitmap) {
        qxFree(multi);
        return fail(createNew ? QX_ERR_FAILED : QX_ERR_LOAD_FAILED,
                    static_cast<QxMultiImagePage *>(nullptr));
    }
    return multi;
}

QxImagePage *lockPage(QxMultiImagePage *multi, int32_t index)
{
    if (!multi || !multi->pFiMultiBitmap)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxImagePage *>(nullptr));
    if (index < 0 || index >= FreeImage_GetPageCount(multi->pFiMultiBitmap))
        return fail(QX_ERR_OUT_OF_RANGE, static_cast<QxImagePage *>(nullptr));
    // The page is decoded now, under the same watch as a whole-image load:
    // one its decoder found cut short or damaged is given back and refused.
    // (Every page was held to the load limits when the document opened.)
    DecodeWatch watch;
    FIBITMAP *bitmap = FreeImage_LockPage(multi->pFiMultiBitmap, index);
    if (int32_t error = watch.verdict(bitmap != nullptr)) {
        if (bitmap)
            FreeImage_UnlockPage(multi->pFiMultiBitmap, bitmap, FALSE);
        return fail(error, static_cast<QxImagePage *>(nullptr));
    }
    QxImagePage *page = newPage(bitmap, 0, multi);
    if (!page) {
        FreeImage_UnlockPage(multi->pFiMultiBitmap, bitmap, FALSE);
        return fail(QX_ERR_NO_MEMORY, static_cast<QxImagePage *>(nullptr));
    }
    return page;
}

} // namespace

extern "C" {

QX_API QxMultiImagePage *qxOpenMultiImagePage(const char *fileName, const char *format,
                                              uint32_t openFlags, int32_t loadFlags) noexcept
{
    clearError();
    if (!fileName)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMultiImagePage *>(nullptr));
    return guardedNoMemory(static_cast<QxMultiImagePage *>(nullptr),
                           [&] { return openDocument(fileName, format, openFlags, loadFlags); });
}

// Not offered: null for any input; no bytes at all is still an argument
// error.
QX_API QxMultiImagePage *qxOpenMultiImagePageInMemory(const void *data, int32_t count, int32_t,
                                                      int32_t) noexcept
{
    clearError();
    if (!data || count < 1)
        return fail(QX_ERR_BAD_ARGUMENT, static_cast<QxMultiImagePage *>(nullptr));
    return nullptr;
}

QX_API int32_t qxCloseMultiImagePage(QxMultiImagePage *multi) noexcept
{
    clearError();
    if (!multi)
        return 0;
    BOOL closed = guardedNoMemory(FALSE, [&] {
        return multi->pFiMultiBitmap ? FreeImage_CloseMultiBitmap(multi->pFiMultiBitmap, 0) : FALSE;
    });
    qxFree(multi);
    return closed ? 1 : 0;
}

QX_API int32_t qxGetMultiImagePageCount(const QxMultiImagePage *multi) noexcept
{
    clearError();
    return multi ? FreeImage_GetPageCount(multi->pFiMultiBitmap) : 0;
}

QX_API QxImagePage *qxLockMultiImagePage(QxMultiImagePage *multi, int32_t index) noexcept
{
    clearError();
    return guardedNoMemory(static_cast<QxImagePage *>(nullptr),
                           [&] { return lockPage(multi, index); });
}

QX_API void qxUnlockMultiImagePage(QxMultiImagePage *multi, QxImagePage *page,
                                   int32_t changed) noexcept
{
    clearError();
    // Only a page locked out of this very document goes back to it; any
    // other page stays valid for its own owner.
    if (!multi || !page || !page->bGroup || pageOwner(page) != multi)
        return;
    guardedNoMemory(0, [&] {
        FreeImage_UnlockPage(multi->pFiMultiBitmap, page->pFiBitmap, changed ? TRUE : FALSE);
        return 0;
    });
    freePage(page);
}

QX_API int32_t qxAppendImagePage(QxMultiImagePage *multi, const QxImagePage *page) noexcept
{
    clearError();
    if (!multi || !multi->pFiMultiBitmap || !page || !page->pFiBitmap)
        return 0;
    return guardedNoMemory(0, [&] {
        int before = FreeImage_GetPageCount(multi->pFiMultiBitmap);
        FreeImage_AppendPage(multi->pFiMultiBitmap, page->pFiBitmap);
        return FreeImage_GetPageCount(multi->pFiMultiBitmap) == before + 1 ? 1 : 0;
    });
}

} // extern "C"

// multipage.cpp - multi-page documents (TIFF, GIF, ICO): open, count, lock
// and unlock pages, append pages, close.
#include "porta_internal.h"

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
        return nullptr;
    bool createNew = (openFlags & kCreateNew) != 0;
    bool readOnly = !createNew && (openFlags & kReadOnly) != 0;
    bool keepCache = (openFlags & kKeepCache) != 0;
    // An existing GIF is read frame by frame as composited 32-bit pages
    // unless the caller asks for something else.
    if (format == FIF_GIF && loadFlags == 0 && !createNew)
        loadFlags = GIF_PLAYBACK;
    auto *multi = static_cast<QxMultiImagePage *>(qxAlloc(sizeof(QxMultiImagePage)));
    if (!multi)
        return fail(QX_ERR_NO_MEMORY, static_cast<QxMultiImagePage *>(nullptr));
    multi->pFiMultiBitmap =
        FreeImage_OpenMultiBitmap(fif(format), fileName, createNew, readOnly, keepCache, loadFlags);
    if (!multi->pFiMultiBitmap) {
        qxFree(multi);
        return nullptr;
    }
    return multi;
}

QxImagePage *lockPage(QxMultiImagePage *multi, int32_t index)
{
    if (!multi || !multi->pFiMultiBitmap || index < 0)
        return nullptr;
    FIBITMAP *bitmap = FreeImage_LockPage(multi->pFiMultiBitmap, index);
    if (!bitmap)
        return nullptr;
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
        return nullptr;
    return guardedNoMemory(static_cast<QxMultiImagePage *>(nullptr),
                   [&] { return openDocument(fileName, format, openFlags, loadFlags); });
}

QX_API QxMultiImagePage *qxOpenMultiImagePageInMemory(const void *, int32_t, int32_t,
                                                      int32_t) noexcept
{
    clearError();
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
    return guardedNoMemory(static_cast<QxImagePage *>(nullptr), [&] { return lockPage(multi, index); });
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

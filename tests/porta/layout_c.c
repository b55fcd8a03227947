/* The image file header compiles as C99, also together with FreeImage's own
 * header, and C sees the page records as C++ does (checked in
 * layout_test.cpp). */
#include <qx/porta.h>

#include <FreeImage.h>

#include <stddef.h>

size_t portaLayoutFromC(int field)
{
    switch (field) {
    case 0: return sizeof(QxImagePage);
    case 1: return offsetof(QxImagePage, bInMemory);
    case 2: return offsetof(QxImagePage, pFiBitmap);
    case 3: return sizeof(QxMultiImagePage);
    default: return 0;
    }
}

/* FreeImage's handles and records are the very types the header names. */
FIBITMAP *portaPageBitmap(const QxImagePage *page)
{
    return page->pFiBitmap;
}

RGBQUAD *portaPalette(const QxImagePage *page)
{
    return qxGetImagePagePalette(page);
}

BITMAPINFO *portaInfo(const QxImagePage *page)
{
    return qxGetImagePageInfo(page);
}

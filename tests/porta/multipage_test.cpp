// Multi-page documents: a three-page TIFF written and read back, changes
// written through locked pages, GIF load flags, and the refusals.
#include "porta_helpers.h"

#include <gtest/gtest.h>

namespace {

// These are bits for qxOpenMultiImagePage's third argument. writeDocument ORs create-new with
// keep-cache, and ChangedPageIsWrittenBack passes 0 to open an existing document it can write
// back.
constexpr uint32_t kReadOnly = 1;
constexpr uint32_t kCreateNew = 2;
constexpr uint32_t kKeepCache = 4;

// Lets Multi close a document when it leaves scope. Tests that check the close result call
// release() first.
struct MultiCloser {
    void operator()(QxMultiImagePage *m) const { qxCloseMultiImagePage(m); }
};
using Multi = std::unique_ptr<QxMultiImagePage, MultiCloser>;

// Writes a new document of the given pages; true when it was written.
bool writeDocument(const std::string &file, const char *format,
                   const std::vector<const QxImage *> &images)
{
    // A null format leaves the type to the file name's extension. Refusals shows that a name
    // without one fails.
    QxMultiImagePage *multi =
        qxOpenMultiImagePage(file.c_str(), format, kCreateNew | kKeepCache, 0);
    if (!multi)
        return false;
    bool ok = true;
    for (const QxImage *img : images) {
        // Page closes each exported page at the end of its pass. Because of the short-circuit on
        // ok, nothing is appended after a failure.
        Page page(qxExportToImagePage(img));
        ok = ok && page && qxAppendImagePage(multi, page.get()) == 1;
    }
    // The document is closed even after a failed page. The result is true only when the close and
    // every append succeeded.
    return qxCloseMultiImagePage(multi) == 1 && ok;
}

// Three pages of different types and sizes go through one TIFF and come back with the same type
// and pixel bytes.
TEST(MultiPage, ThreePageTiff)
{
    ScratchDir dir;
    std::string file = dir.path("three.tif");
    Image a = patternImage(QIT_RGB, 8, 5, 1);
    Image b = patternImage(QIT_GRAY, 9, 4, 2);
    Image c = patternImage(QIT_RGBA, 3, 7, 3);
    ASSERT_TRUE(writeDocument(file, nullptr, {a.get(), b.get(), c.get()}));

    Multi multi(qxOpenMultiImagePage(file.c_str(), nullptr, kReadOnly, 0));
    ASSERT_TRUE(multi);
    ASSERT_EQ(qxGetMultiImagePageCount(multi.get()), 3);
    const QxImage *expect[] = {a.get(), b.get(), c.get()};
    for (int i = 0; i < 3; ++i) {
        QxImagePage *page = qxLockMultiImagePage(multi.get(), i);
        ASSERT_NE(page, nullptr) << i;
        // bGroup is 1 on a page locked out of a document. Exported or opened pages have 0.
        EXPECT_EQ(page->bGroup, 1);
        Image img(qxLoadFromImagePage(page));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->imageType, expect[i]->imageType);
        EXPECT_EQ(pixels(img.get()), pixels(expect[i]));

        // A locked page is not quantized, not closed, not appended while
        // locked, and goes back only to its own document.
        FIBITMAP *bitmap = page->pFiBitmap;
        // On a locked page, quantizing returns 0 and closing does nothing, and pFiBitmap stays the
        // same. The unlock below therefore still has the bitmap.
        EXPECT_EQ(qxQuantizeImagePageColor(page, 0), 0);
        EXPECT_EQ(page->pFiBitmap, bitmap);
        qxCloseImagePage(page);
        EXPECT_EQ(page->pFiBitmap, bitmap);
        EXPECT_EQ(qxAppendImagePage(multi.get(), page), 0);
        // Unlocking with 0 hands the page back without marking it changed. The next test uses 1 to
        // have a page written.
        qxUnlockMultiImagePage(multi.get(), page, 0);
    }
    // Valid indices run from 0 to count-1, so 3 and -1 both give null.
    EXPECT_EQ(qxLockMultiImagePage(multi.get(), 3), nullptr);
    EXPECT_EQ(qxLockMultiImagePage(multi.get(), -1), nullptr);
    // extra is a page exported from a, not locked from any document. Appending it fails and the
    // count stays at 3.
    Page extra(qxExportToImagePage(a.get()));
    EXPECT_EQ(qxAppendImagePage(multi.get(), extra.get()), 0) << "read-only document";
    EXPECT_EQ(qxGetMultiImagePageCount(multi.get()), 3);
    // A page that is not locked out of this document is left alone.
    qxUnlockMultiImagePage(multi.get(), extra.get(), 1);
    // After the unlock, the foreign page is still ungrouped and still 8 pixels wide, like image a.
    EXPECT_EQ(extra->bGroup, 0);
    EXPECT_EQ(qxGetImagePageWidth(extra.get()), 8u);
}

// Page 1 of a writable document is replaced, then unlocked with 1. Reopening shows the new page
// between the two unchanged ones.
TEST(MultiPage, ChangedPageIsWrittenBack)
{
    ScratchDir dir;
    std::string file = dir.path("doc.tiff");
    Image a = patternImage(QIT_GRAY, 6, 6, 1);
    Image b = patternImage(QIT_GRAY, 6, 6, 2);
    Image c = patternImage(QIT_GRAY, 6, 6, 3);
    ASSERT_TRUE(writeDocument(file, "TIFF", {a.get(), b.get(), c.get()}));

    Multi writable(qxOpenMultiImagePage(file.c_str(), nullptr, 0, 0));
    ASSERT_TRUE(writable);
    QxImagePage *page = qxLockMultiImagePage(writable.get(), 1);
    ASSERT_NE(page, nullptr);
    // A page can be locked only once at a time.
    EXPECT_EQ(qxLockMultiImagePage(writable.get(), 1), nullptr) << "already locked";
    Image changed = patternImage(QIT_GRAY, 6, 6, 9);
    // The Ex form writes the new pixels into the locked page's own bitmap, which has the same 6x6
    // gray layout.
    ASSERT_EQ(qxExportToImagePageEx(changed.get(), page), 1);
    // Another document's unlock does not take the page.
    Multi other(qxOpenMultiImagePage(file.c_str(), "tif", kReadOnly, 0));
    ASSERT_TRUE(other);
    // The same file is opened here with a lower-case format name. Its unlock must leave the page,
    // which stays grouped.
    qxUnlockMultiImagePage(other.get(), page, 1);
    EXPECT_EQ(page->bGroup, 1);
    // other is closed before writable writes the file.
    other.reset();
    qxUnlockMultiImagePage(writable.get(), page, 1);
    // release() hands the document to an explicit close, so its result of 1 can be checked before
    // the file is reread.
    EXPECT_EQ(qxCloseMultiImagePage(writable.release()), 1);

    Multi reread(qxOpenMultiImagePage(file.c_str(), nullptr, kReadOnly, 0));
    ASSERT_TRUE(reread);
    ASSERT_EQ(qxGetMultiImagePageCount(reread.get()), 3);
    const QxImage *expect[] = {a.get(), changed.get(), c.get()};
    for (int i = 0; i < 3; ++i) {
        QxImagePage *p = qxLockMultiImagePage(reread.get(), i);
        ASSERT_NE(p, nullptr);
        Image img(qxLoadFromImagePage(p));
        // img is checked after the unlock, so the loaded image must not depend on the page staying
        // locked.
        qxUnlockMultiImagePage(reread.get(), p, 0);
        ASSERT_TRUE(img);
        EXPECT_EQ(pixels(img.get()), pixels(expect[i])) << i;
    }
}

// An existing GIF opened with load flags 0 is played: its frames come out
// as composited 32-bit pages.  Given flags are kept.
TEST(MultiPage, GifLoadFlags)
{
    ScratchDir dir;
    std::string file = dir.path("anim.gif");
    Image a = patternImage(QIT_GRAY, 10, 6, 1);
    Image b = patternImage(QIT_GRAY, 10, 6, 2);
    ASSERT_TRUE(writeDocument(file, nullptr, {a.get(), b.get()}));

    // With load flags 0, page 1 comes out at 32 bits per pixel.
    Multi played(qxOpenMultiImagePage(file.c_str(), nullptr, kReadOnly, 0));
    ASSERT_TRUE(played);
    ASSERT_EQ(qxGetMultiImagePageCount(played.get()), 2);
    QxImagePage *p = qxLockMultiImagePage(played.get(), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(qxGetImagePageBPP(p), 32u);
    qxUnlockMultiImagePage(played.get(), p, 0);

    // With GIF_LOAD256, page 1 stays at 8 bits, and its pixels load back as b's gray bytes.
    Multi raw(qxOpenMultiImagePage(file.c_str(), "GIF", kReadOnly, GIF_LOAD256));
    ASSERT_TRUE(raw);
    p = qxLockMultiImagePage(raw.get(), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(qxGetImagePageBPP(p), 8u);
    Image img(qxLoadFromImagePage(p));
    qxUnlockMultiImagePage(raw.get(), p, 0);
    ASSERT_TRUE(img);
    EXPECT_EQ(pixels(img.get()), pixels(b.get()));
}

// The expected codes are QX_ERR_BAD_ARGUMENT for null or negative input and QX_ERR_LOAD_FAILED for
// a missing file. QX_ERR_BAD_TYPE is expected when no type comes from the name or the format.
TEST(MultiPage, Refusals)
{
    ScratchDir dir;
    EXPECT_EQ(qxOpenMultiImagePage(nullptr, "tif", 0, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxOpenMultiImagePage(dir.path("missing.tif").c_str(), nullptr, kReadOnly, 0),
              nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_LOAD_FAILED);
    EXPECT_EQ(qxOpenMultiImagePage(dir.path("noext").c_str(), nullptr, kCreateNew, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    EXPECT_EQ(qxOpenMultiImagePage(dir.path("a.tif").c_str(), "nosuch", kCreateNew, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_TYPE);
    const uint8_t bytes[] = {1, 2, 3, 4};
    // Four stray bytes do not open as a TIFF, and only the null result is checked.
    EXPECT_EQ(qxOpenMultiImagePageInMemory(bytes, 4, FIF_TIFF, 0), nullptr);
    // Null data or a negative count is refused as a bad argument. The format is -1 here.
    EXPECT_EQ(qxOpenMultiImagePageInMemory(nullptr, 0, -1, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qxOpenMultiImagePageInMemory(bytes, -4, -1, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // With a null document, close and count give 0 and lock gives null. Unlock returns nothing to
    // check, and append gives 0.
    EXPECT_EQ(qxCloseMultiImagePage(nullptr), 0);
    EXPECT_EQ(qxGetMultiImagePageCount(nullptr), 0);
    EXPECT_EQ(qxLockMultiImagePage(nullptr, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    qxUnlockMultiImagePage(nullptr, nullptr, 1);
    EXPECT_EQ(qxAppendImagePage(nullptr, nullptr), 0);
    // A new document that is never given a page writes nothing.
    Multi empty(qxOpenMultiImagePage(dir.path("empty.tif").c_str(), nullptr, kCreateNew, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(qxGetMultiImagePageCount(empty.get()), 0);
    // Appending a null page is refused, and the new document stays at 0 pages.
    EXPECT_EQ(qxAppendImagePage(empty.get(), nullptr), 0);
}

} // namespace

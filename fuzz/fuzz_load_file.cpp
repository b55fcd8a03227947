// Fuzz target: the bytes as a file on disk, through the loaders that take a
// file name (qxLoadImage, its Ex form, the page) and, for the formats with
// pages, the multi-page document with every page locked.  The first byte
// picks the format name (or none: detection, then the file's extension);
// the rest are the file.
#include <qx/envo.h>
#include <qx/pixo.h>
#include <qx/porta.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "load_formats.h"

namespace {

using qxfuzz::Choice;
using qxfuzz::kChoices;
constexpr size_t kCount = qxfuzz::kChoiceCount;

bool multiPage(const Choice &c)
{
    std::string f = c.name ? c.name : c.ext;
    return f == "ico" || f == "tif" || f == "gif";
}

} // namespace

// The same limits as the memory target: any header may ask for that much.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qxSetLoadLimits(int64_t{1} << 22, int64_t{1} << 26);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1u << 22))
        return 0;
    const Choice &c = kChoices[data[0] % kCount];
    const char *dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string path = std::string(dir) + "/qx-fuzz-file-" + std::to_string(getpid()) + "." + c.ext;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    QxImage *img = qxLoadImage(path.c_str(), c.name, 0);
    qxfuzz::checkImage(img);
    if (!img && qxGetLastError() == 0)
        std::abort(); // a failure always names its reason
    qxDestroyImage(img);
    if (data[0] & 0x80) {
        QxImage *into = qxCreateImage(QIT_GRAY, 3, 2);
        if (qxLoadImageEx(into, path.c_str(), c.name, 0))
            qxfuzz::checkImage(into);
        qxDestroyImage(into);
        if (QxImagePage *page = qxOpenImagePage(path.c_str(), c.name, 0)) {
            QxImage *fromPage = qxLoadFromImagePage(page);
            qxfuzz::checkImage(fromPage);
            qxDestroyImage(fromPage);
            qxCloseImagePage(page);
        }
    }
    if (multiPage(c)) {
        if (QxMultiImagePage *multi = qxOpenMultiImagePage(path.c_str(), c.name, 1, 0)) {
            int32_t pages = qxGetMultiImagePageCount(multi);
            for (int32_t i = 0; i < pages && i < 4; ++i)
                if (QxImagePage *page = qxLockMultiImagePage(multi, i)) {
                    QxImage *fromPage = qxLoadFromImagePage(page);
                    qxfuzz::checkImage(fromPage);
                    qxDestroyImage(fromPage);
                    qxUnlockMultiImagePage(multi, page, 0);
                }
            qxCloseMultiImagePage(multi);
        }
    }
    std::remove(path.c_str());
    return 0;
}

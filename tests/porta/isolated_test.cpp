// The load limits when FreeImage is in the process before the library and
// the library is opened with RTLD_LOCAL: this program links FreeImage
// itself and opens libporta with dlopen.  Every format read behind the
// library's checks is held to the limits from its header, and FreeImage's
// allocation functions are FreeImage's own.
#include <qx/pixo.h>
#include <qx/porta.h>

#include "format_samples.h"

#include <FreeImage.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Porta {
    void *handle = nullptr;
    int32_t (*setLimits)(int64_t, int64_t) = nullptr;
    QxImagePage *(*openPage)(const void *, int32_t, int32_t, int32_t) = nullptr;
    void (*closePage)(QxImagePage *) = nullptr;
    int32_t (*lastError)() = nullptr;

    Porta()
    {
        handle = dlopen(QX_PORTA_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        setLimits = reinterpret_cast<decltype(setLimits)>(dlsym(handle, "qxSetLoadLimits"));
        openPage = reinterpret_cast<decltype(openPage)>(dlsym(handle, "qxOpenImagePageInMemory"));
        closePage = reinterpret_cast<decltype(closePage)>(dlsym(handle, "qxCloseImagePage"));
        lastError = reinterpret_cast<decltype(lastError)>(dlsym(handle, "qxGetLastError"));
    }
    ~Porta()
    {
        if (handle)
            dlclose(handle);
    }
};

} // namespace

TEST(IsolatedLibrary, LimitsHoldWithFreeImageLoadedFirst)
{
    // FreeImage is linked into this program, so it is loaded first.
    ASSERT_GT(FreeImage_GetFIFCount(), 0);
    Porta porta;
    ASSERT_TRUE(porta.handle) << dlerror();
    ASSERT_TRUE(porta.setLimits && porta.openPage && porta.closePage && porta.lastError);
    // The library defines no FreeImage name: a lookup through it finds
    // FreeImage's own function.
    void *allocate = dlsym(porta.handle, "FreeImage_Allocate");
    Dl_info info{};
    ASSERT_TRUE(allocate && dladdr(allocate, &info) && info.dli_fname);
    EXPECT_NE(std::strstr(info.dli_fname, "freeimage"), nullptr) << info.dli_fname;

    for (const samples::Sample &s : samples::all()) {
        const int32_t n = static_cast<int32_t>(s.bytes.size());
        const int64_t area = int64_t{s.width} * s.height;
        ASSERT_EQ(porta.setLimits(area - 1, 0), 1);
        QxImagePage *page = porta.openPage(s.bytes.data(), n, s.format, 0);
        EXPECT_FALSE(page) << s.name;
        EXPECT_EQ(porta.lastError(), QX_ERR_BAD_SIZE) << s.name;
        porta.closePage(page);
        ASSERT_EQ(porta.setLimits(area, 0), 1);
        page = porta.openPage(s.bytes.data(), n, s.format, 0);
        EXPECT_TRUE(page) << s.name << ": error " << porta.lastError();
        porta.closePage(page);
    }
    porta.setLimits(0, 0);
}

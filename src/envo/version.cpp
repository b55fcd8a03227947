// version.cpp - version constants and the application path.
#include <qx/envo.h>

#include <cstring>
#include <unistd.h>

// The project version (CMake) fills in the numbers.
#define QX_TEXT_(v) #v
#define QX_TEXT(v) QX_TEXT_(v)

namespace {
constexpr int32_t kMajor = QX_VERSION_MAJOR;
constexpr int32_t kMinor = QX_VERSION_MINOR;
constexpr const char kVersionText[] =
    "Version " QX_TEXT(QX_VERSION_MAJOR) "." QX_TEXT(QX_VERSION_MINOR);
constexpr size_t kPathCapacity = 261; // 260 characters and the terminator

char appPath[kPathCapacity];
bool appPathFilled = false;

// Reads the working directory into appPath; an unreadable or over-long
// directory leaves it empty.
void fillAppPath()
{
    char buffer[kPathCapacity];
    if (!getcwd(buffer, sizeof buffer) || std::strlen(buffer) > kPathCapacity - 1) {
        appPath[0] = '\0';
        return;
    }
    size_t n = std::strlen(buffer);
    // Drop a trailing separator, but keep the root itself.
    if (n > 1 && buffer[n - 1] == '/')
        buffer[--n] = '\0';
    std::memcpy(appPath, buffer, n + 1);
}
} // namespace

extern "C" {

QX_API const char *qxGetVersion(int32_t *major, int32_t *minor) noexcept
{
    if (major)
        *major = kMajor;
    if (minor)
        *minor = kMinor;
    return kVersionText;
}

QX_API const char *qxGetAppPath(void) noexcept
{
    if (!appPathFilled) {
        fillAppPath();
        appPathFilled = true;
    }
    return appPath;
}

} // extern "C"

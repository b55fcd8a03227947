// error.cpp - the calling thread's last error and the error texts.
//
// The slot is a C++ thread_local: every thread starts with 0 and can never
// see another thread's code.  Language thread-locals cannot run out the way
// an index-based slot can, so the two fatal paths of a slot-based design
// never trigger here.
#include <qx/envo.h>

namespace {
thread_local int32_t lastError = QX_ERR_NONE;
}

extern "C" {

QX_API int32_t qxGetLastError(void) noexcept
{
    return lastError;
}

QX_API void qxeSetLastError(int32_t code) noexcept
{
    lastError = code;
}

QX_API const char *qxGetErrorDescription(int32_t code) noexcept
{
    return code == QX_ERR_FAILED ? "Failed" : "Unknown error";
}

} // extern "C"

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

// qxGetErrorDescription keeps its fixed texts, which callers may compare;
// these are the sentences meant for a person.
QX_API const char *qxGetErrorMessage(int32_t code) noexcept
{
    switch (code) {
    case QX_ERR_NONE: return "no error";
    case QX_ERR_FAILED:
        return "The operation was tried and failed (for example, the file could not be written).";
    case QX_ERR_NO_MEMORY: return "Not enough memory for the operation.";
    case QX_ERR_BAD_ARGUMENT:
        return "A required argument is missing or an object is in a state that forbids the "
               "operation.";
    case QX_ERR_MISMATCH:
        return "Two objects, or an object and the request, do not agree in size or kind.";
    case QX_ERR_BAD_SIZE: return "A width, height, length or count is outside its allowed range.";
    case QX_ERR_BAD_TYPE:
        return "The image type, element type or file format is not supported here.";
    case QX_ERR_OUT_OF_RANGE: return "An index lies outside the container.";
    case QX_ERR_LOAD_FAILED:
        return "The image data could not be decoded: the file is missing, truncated or "
               "damaged, or its format is read from trusted files only (enable it with "
               "qxSetTrustedLoadFormat).";
    case QX_ERR_ENCODE_FAILED: return "The image could not be encoded into memory.";
    default: return "Unknown error code.";
    }
}

} // extern "C"

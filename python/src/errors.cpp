// errors.cpp - the SDK's failures as Python exceptions.
//
// qx.Error carries the error code the SDK left in the calling thread's last
// error, its symbolic name and the SDK's own text for it.  Input the binding
// refuses before calling the SDK (a wrong dtype, a closed object) raises
// Python's own TypeError or ValueError instead.
#include "binding.h"

namespace qxpy {

namespace {

PyObject *errorType = nullptr;

struct CodeInfo {
    int32_t code;
    const char *name;
    const char *meaning;
};

constexpr CodeInfo kCodes[] = {
    {QX_ERR_NONE, "QX_ERR_NONE", "no error"},
    {QX_ERR_FAILED, "QX_ERR_FAILED", "the operation failed"},
    {QX_ERR_NO_MEMORY, "QX_ERR_NO_MEMORY", "out of memory, or a buffer too small"},
    {QX_ERR_BAD_ARGUMENT, "QX_ERR_BAD_ARGUMENT", "an argument is missing or unusable"},
    {QX_ERR_MISMATCH, "QX_ERR_MISMATCH", "the objects do not match"},
    {QX_ERR_BAD_SIZE, "QX_ERR_BAD_SIZE", "a size is out of range"},
    {QX_ERR_BAD_TYPE, "QX_ERR_BAD_TYPE", "a type or format is not supported"},
    {QX_ERR_OUT_OF_RANGE, "QX_ERR_OUT_OF_RANGE", "an index is out of range"},
    {QX_ERR_LOAD_FAILED, "QX_ERR_LOAD_FAILED", "the data could not be read or decoded"},
    {QX_ERR_ENCODE_FAILED, "QX_ERR_ENCODE_FAILED", "encoding failed"},
};

const CodeInfo *find(int32_t code)
{
    for (const CodeInfo &info : kCodes)
        if (info.code == code)
            return &info;
    return nullptr;
}

} // namespace

const char *errorName(int32_t code)
{
    const CodeInfo *info = find(code);
    return info ? info->name : "QX_ERR_UNKNOWN";
}

void throwLastError(const std::string &call)
{
    int32_t code = qxGetLastError();
    throw SdkError{code == QX_ERR_NONE ? QX_ERR_FAILED : code, call};
}

void registerErrors(py::module_ &m)
{
    errorType = PyErr_NewExceptionWithDoc(
        "qx.Error",
        "A failure reported by the qx SDK.\n\n"
        "Attributes: code (the negative QX_ERR_* code), name (its symbolic name),\n"
        "text (the SDK's description of the code) and call (what failed).",
        PyExc_Exception, nullptr);
    if (!errorType)
        throw py::error_already_set();
    m.add_object("Error", py::handle(errorType));
    for (const CodeInfo &info : kCodes)
        m.attr(info.name) = info.code;

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const SdkError &e) {
            const CodeInfo *info = find(e.code);
            const char *text = qxGetErrorDescription(e.code);
            std::string message = e.call + " failed: " + errorName(e.code) + " (" +
                                  std::to_string(e.code) + "): " + (info ? info->meaning : text);
            py::object error = py::handle(errorType)(message);
            error.attr("code") = e.code;
            error.attr("name") = errorName(e.code);
            error.attr("text") = text;
            error.attr("call") = e.call;
            PyErr_SetObject(errorType, error.ptr());
        }
    });
}

} // namespace qxpy

// qx_guard.h - the exception guard at the C boundary.
//
// Inside, the libraries use C++ containers and libraries that allocate with
// new; no exception may cross an exported function.  Wrap the part of an
// exported function that can throw:
//
//   return qx::guarded(nullptr_value, [&] { ... return result; });
//
// guarded         answers body()'s result, or failure when anything was
//                 thrown; the calling thread's last error is left alone
//                 (for the libraries that report only through results);
// guardedNoMemory the same, and leaves QX_ERR_NO_MEMORY as the last error
//                 (for the libraries that report errors).
// Objects that RAII holders own inside body are released before failure is
// answered.  Never installed.
#ifndef QX_INTERNAL_GUARD_H
#define QX_INTERNAL_GUARD_H

#include <qx/envo.h>

namespace qx {

template <typename T, typename Body> inline T guarded(T failure, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

template <typename T, typename Body> inline T guardedNoMemory(T failure, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        qxeSetLastError(QX_ERR_NO_MEMORY);
        return failure;
    }
}

} // namespace qx

#endif // QX_INTERNAL_GUARD_H

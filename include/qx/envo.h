/*
 * envo.h - the environment: last error per thread, error texts, version,
 * application path.
 *
 * Every library that reports errors clears the calling thread's last error
 * on entry to an operation that can fail and sets a negative QX_ERR_* code
 * when it fails.  Plain getters leave it alone.  The last error is strictly
 * per thread; a thread that never set one reads 0.
 */
#ifndef QX_ENVO_H
#define QX_ENVO_H

#include "qxtypes.h"

QX_BEGIN_DECLS

QX_API int32_t qxGetLastError(void) QX_NOEXCEPT;
QX_API void qxeSetLastError(int32_t code) QX_NOEXCEPT;
/* "Failed" for -1, "Unknown error" for every other code.  Static text. */
QX_API const char *qxGetErrorDescription(int32_t code) QX_NOEXCEPT;
/* Writes 5 and 0 where the pointers are not null; returns "Version 5.0". */
QX_API const char *qxGetVersion(int32_t *major, int32_t *minor) QX_NOEXCEPT;
/* The working directory as it was at the first call, without a trailing
 * separator (the root "/" stays as it is); empty when it could not be read.
 * Owned by the library; the same pointer on every call. */
QX_API const char *qxGetAppPath(void) QX_NOEXCEPT;

QX_END_DECLS

#endif /* QX_ENVO_H */

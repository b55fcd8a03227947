// qx_internal.h - helpers shared by the libraries' sources; never installed.
#ifndef QX_INTERNAL_H
#define QX_INTERNAL_H

#include <qx/envo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qx {

// A stated precondition.  Diagnostic builds stop on a breach; every build
// still takes the safe path written after the check.
#if defined(QX_DIAGNOSTIC)
#define QX_PRECONDITION(cond)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "qx precondition failed: %s (%s:%d)\n", #cond, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
#else
#define QX_PRECONDITION(cond) ((void)0)
#endif

// Sets the calling thread's last error and hands back a failure value, so a
// failing path reads `return qx::fail(QX_ERR_BAD_SIZE, nullptr);`.
template <typename T> inline T fail(int32_t code, T result) noexcept
{
    qxeSetLastError(code);
    return result;
}

inline void clearError() noexcept
{
    qxeSetLastError(QX_ERR_NONE);
}

// a * b in 64 bits; false when it does not fit or an operand is negative.
inline bool mulSize(int64_t a, int64_t b, int64_t *out) noexcept
{
    if (a < 0 || b < 0)
        return false;
    return !__builtin_mul_overflow(a, b, out);
}

// Keeps the calling thread's last error across calls into libraries that
// clear or set it, for the libraries that report only through results.
class KeepLastError {
public:
    KeepLastError() noexcept : saved_(qxGetLastError()) {}
    ~KeepLastError() { qxeSetLastError(saved_); }
    KeepLastError(const KeepLastError &) = delete;
    KeepLastError &operator=(const KeepLastError &) = delete;

private:
    int32_t saved_;
};

// Stores a real into an integer field, truncating toward zero.  Values
// beyond the 32-bit range saturate and not-a-number stores 0, so no
// conversion is ever undefined.
inline int32_t truncI(double v) noexcept
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A 64-bit integer stored into 32 bits, saturating at the range's ends.
inline int32_t clampI(int64_t v) noexcept
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

constexpr int64_t kMaxRowBytes = std::numeric_limits<int32_t>::max() - 1;

} // namespace qx

#endif // QX_INTERNAL_H

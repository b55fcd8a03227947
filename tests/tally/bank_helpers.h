// Helpers shared by the reading bank tests.
#ifndef QX_TESTS_TALLY_BANK_HELPERS_H
#define QX_TESTS_TALLY_BANK_HELPERS_H

#include <qx/envo.h>
#include <qx/tally.h>

#include <memory>

struct BankDeleter {
    void operator()(QxReadingBank *b) const { qxDestroyReadingBank(b); }
};
using Bank = std::unique_ptr<QxReadingBank, BankDeleter>;

inline Bank newBank()
{
    return Bank(qxCreateReadingBank());
}

inline QxReading *handle(intptr_t answer)
{
    return reinterpret_cast<QxReading *>(answer);
}

// Counts the releases of attached values; each value is its own counter.
inline void countRelease(void *data)
{
    ++*static_cast<int *>(data);
}

#endif

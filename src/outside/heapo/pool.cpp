// pool.cpp - the general memory pool: qxAlloc and qxFree.
//
// Blocks come from the C heap.  glibc's malloc is thread-safe and returns
// 16-byte aligned blocks on 64-bit targets, which is what the matrix heap
// and the pixel loops rely on; aligned_alloc would add nothing there.
#include <qx/heapo.h>

#include <cstdlib>

extern "C" {

QX_API void *qxAlloc(int64_t size) noexcept
{
    if (size < 0 || static_cast<uint64_t>(size) > PTRDIFF_MAX)
        return nullptr;
    // A zero-byte request still gets a unique block so that callers can
    // treat "non-null" as "allocated" and free it as usual.
    return std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
}

QX_API void qxFree(void *block) noexcept
{
    std::free(block);
}

} // extern "C"

// pool.cpp - the general memory pool: qxAlloc and qxFree.
//
// Blocks come from the C heap.  glibc's malloc is thread-safe and returns
// 16-byte aligned blocks on 64-bit targets, which is what the matrix heap
// and the pixel loops rely on; aligned_alloc would add nothing there.
#include <qx/heapo.h>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Asks the kernel for huge pages under a large block (as numpy does for its
// arrays): filling fresh memory then takes one page fault per 2 MiB instead
// of one per 4 KiB, which is most of the cost of a new image or matrix of
// several megabytes.  Only a hint; a kernel that declines changes nothing.
void preferHugePages(void *block, size_t size) noexcept
{
#if defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t{4} << 20;
    if (!block || size < kLarge)
        return;
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t last = (begin + size) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace

extern "C" {

QX_API void *qxAlloc(int64_t size) noexcept
{
    if (size < 0 || static_cast<uint64_t>(size) > PTRDIFF_MAX)
        return nullptr;
    // A zero-byte request still gets a unique block so that callers can
    // treat "non-null" as "allocated" and free it as usual.
    const size_t bytes = size == 0 ? 1 : static_cast<size_t>(size);
    void *block = std::malloc(bytes);
    preferHugePages(block, bytes);
    return block;
}

QX_API void qxFree(void *block) noexcept
{
    std::free(block);
}

} // extern "C"

// qx_pool.h - PoolArray<T>: a temporary array from the memory pool (heapo)
// that gives its block back when it goes out of scope.
//
//   PoolArray<int32_t> a(n);      // or: PoolArray<int32_t> a; a.allocate(n);
//   if (!a) return failure;       // the pool could not give the block
//   a[i] = ...; a.get();
//
// Elements are not initialised.  A count below 1 still takes a block of one
// element, so "no elements" is not mistaken for "out of memory"; a byte
// size that overflows is refused like an exhausted pool.  Never installed.
#ifndef QX_INTERNAL_POOL_H
#define QX_INTERNAL_POOL_H

#include <qx/heapo.h>

#include <cstdint>

namespace qx {

template <typename T> class PoolArray {
public:
    PoolArray() = default;
    explicit PoolArray(int64_t count) noexcept { allocate(count); }
    ~PoolArray() { qxFree(data_); }
    PoolArray(const PoolArray &) = delete;
    PoolArray &operator=(const PoolArray &) = delete;

    // Replaces the block by one of count elements; false when none could be had.
    bool allocate(int64_t count) noexcept
    {
        qxFree(data_);
        data_ = nullptr;
        int64_t bytes = 0;
        if (__builtin_mul_overflow(count < 1 ? 1 : count, static_cast<int64_t>(sizeof(T)), &bytes))
            return false;
        data_ = static_cast<T *>(qxAlloc(bytes));
        return data_ != nullptr;
    }
    T *get() const noexcept { return data_; }
    explicit operator bool() const noexcept { return data_ != nullptr; }
    T &operator[](int64_t i) const noexcept { return data_[i]; }

private:
    T *data_ = nullptr;
};

} // namespace qx

#endif // QX_INTERNAL_POOL_H

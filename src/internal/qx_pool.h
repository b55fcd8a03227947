// qx_pool.h - PoolArray<T>: a temporary array from the memory pool (heapo)
// that gives its block back when it goes out of scope.
//
//   PoolArray<int32_t> a(n);      // or: PoolArray<int32_t> a; a.allocate(n);
//   if (!a) return failure;       // the pool could not give the block
//   a[i] = ...; a.get();
//
// Elements are not initialised.  A count below 1 still takes a block of one
// element, so "no elements" is not mistaken for "out of memory"; a byte
// size that overflows is refused like an exhausted pool.
//
// PoolVector<T>: the growable form for trivially copyable T, for passes that
// learn their output size as they go.  reserveMore(n) makes room for n more
// elements (doubling, so appends stay amortised constant time), after which
// up to n pushUnchecked calls need no test.  Never installed.
#ifndef QX_INTERNAL_POOL_H
#define QX_INTERNAL_POOL_H

#include <qx/heapo.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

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

template <typename T> class PoolVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

public:
    PoolVector() = default;
    ~PoolVector() { qxFree(data_); }
    PoolVector(const PoolVector &) = delete;
    PoolVector &operator=(const PoolVector &) = delete;

    // Room for n more elements; false (contents kept) when none could be had.
    bool reserveMore(int64_t n) noexcept
    {
        if (n <= capacity_ - size_)
            return true;
        int64_t want = 0;
        if (__builtin_add_overflow(size_, n, &want))
            return false;
        const int64_t doubled = capacity_ > INT64_MAX / 2 ? INT64_MAX : capacity_ * 2;
        const int64_t count = want > doubled ? want : doubled;
        int64_t bytes = 0;
        if (__builtin_mul_overflow(count < 16 ? 16 : count, static_cast<int64_t>(sizeof(T)),
                                   &bytes))
            return false;
        T *grown = static_cast<T *>(qxAlloc(bytes));
        if (!grown)
            return false;
        if (size_)
            std::memcpy(grown, data_, static_cast<size_t>(size_) * sizeof(T));
        qxFree(data_);
        data_ = grown;
        capacity_ = bytes / static_cast<int64_t>(sizeof(T));
        return true;
    }
    // Appends within the room reserveMore made.
    void pushUnchecked(const T &value) noexcept { data_[size_++] = value; }
    T *get() const noexcept { return data_; }
    int64_t size() const noexcept { return size_; }
    T &operator[](int64_t i) const noexcept { return data_[i]; }

private:
    T *data_ = nullptr;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
};

} // namespace qx

#endif // QX_INTERNAL_POOL_H

// store.cpp - fixed-size memory stores.
//
// A store carves items out of chunks with a bump pointer and keeps freed
// items on an intrusive free list, so both allocation and release are O(1)
// and no general allocation happens per item.  Chunks are linked through a
// small header and all released together when the store is destroyed.
#include <qx/heapo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

// In sanitizer builds, items that are not handed out are poisoned so that a
// use after release or a double release shows up, and a release checks that
// the item belongs to the store it is given back to.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QX_STORE_CHECKS 1
#define QX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QX_STORE_CHECKS 0
#define QX_POISON(p, n) ((void)(p), (void)(n))
#define QX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct Chunk {
    Chunk *next;
    // items follow, aligned to alignof(max_align_t)
};

constexpr size_t kHeader =
    (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

struct FreeItem {
    FreeItem *next;
};

// Chunks of destroyed stores are kept for the next store of the same chunk
// size, up to kCacheLimit bytes in all.  Without the cache, releasing a big
// store hands its chunks back to the C heap, which trims them back to the
// system, and the next store of the same shape pays a page fault for every
// page again.  Sanitizer builds keep no cache, so a use after destruction
// still shows up.
class ChunkCache {
public:
    Chunk *take(size_t bytes)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (Shelf &s : shelves_)
            if (s.bytes == bytes && s.head) {
                Chunk *c = s.head;
                s.head = c->next;
                cached_ -= bytes;
                return c;
            }
        return nullptr;
    }

    // Keeps the chain of chunks of one size as far as the limit allows and
    // frees the rest.
    void give(Chunk *chain, size_t bytes)
    {
        std::lock_guard<std::mutex> hold(lock_);
        Shelf *shelf = shelfFor(bytes);
        while (chain) {
            Chunk *next = chain->next;
            if (shelf && cached_ + bytes <= kCacheLimit) {
                chain->next = shelf->head;
                shelf->head = chain;
                cached_ += bytes;
            } else {
                std::free(chain);
            }
            chain = next;
        }
    }

private:
    static constexpr size_t kCacheLimit = size_t{64} << 20;
    struct Shelf {
        size_t bytes;
        Chunk *head;
    };

    Shelf *shelfFor(size_t bytes)
    {
        Shelf *empty = nullptr;
        for (Shelf &s : shelves_) {
            if (s.bytes == bytes)
                return &s;
            if (!s.head && !empty)
                empty = &s;
        }
        if (empty)
            empty->bytes = bytes;
        return empty;
    }

    std::mutex lock_;
    Shelf shelves_[8] = {};
    size_t cached_ = 0;
};

ChunkCache &chunkCache()
{
    static ChunkCache *cache = new ChunkCache; // never destroyed: usable until exit
    return *cache;
}

} // namespace

struct QxMemoryStore {
    int32_t itemSize;   // size asked for by the creator
    size_t slot;        // stride between items: itemSize rounded up to 8
    size_t perChunk;    // items in one chunk
    Chunk *chunks;      // every chunk, newest first
    char *bump;         // next never-used item of the newest chunk
    char *bumpEnd;      // end of the newest chunk
    FreeItem *freeList; // items given back
};

#if QX_STORE_CHECKS
static bool ownsItem(const QxMemoryStore *store, const void *item)
{
    auto *p = static_cast<const char *>(item);
    for (const Chunk *c = store->chunks; c; c = c->next) {
        auto *first = reinterpret_cast<const char *>(c) + kHeader;
        if (p >= first && p < first + store->perChunk * store->slot)
            return (static_cast<size_t>(p - first) % store->slot) == 0;
    }
    return false;
}
#endif

extern "C" {

QX_API QxMemoryStore *qxCreateMemoryStore(int32_t itemSize, int32_t chunk) noexcept
{
    if (itemSize < 1 || itemSize > (1 << 30))
        return nullptr;
    auto *store = static_cast<QxMemoryStore *>(std::malloc(sizeof(QxMemoryStore)));
    if (!store)
        return nullptr;
    // Every slot must hold a free-list link and keep the next item aligned.
    size_t slot = (static_cast<size_t>(itemSize) + 7) & ~size_t{7};
    size_t kib = static_cast<size_t>(std::clamp(chunk, 1, 1024));
    size_t perChunk = std::max<size_t>(1, kib * 1024 / slot);
    *store = QxMemoryStore{itemSize, slot, perChunk, nullptr, nullptr, nullptr, nullptr};
    return store;
}

QX_API void *qxMemoryStoreAlloc(QxMemoryStore *store) noexcept
{
    if (!store)
        return nullptr;
    if (FreeItem *item = store->freeList) {
        QX_UNPOISON(item, store->slot);
        store->freeList = item->next;
        return item;
    }
    if (store->bump == store->bumpEnd) {
        size_t bytes = kHeader + store->perChunk * store->slot;
        Chunk *c = QX_STORE_CHECKS ? nullptr : chunkCache().take(bytes);
        if (!c)
            c = static_cast<Chunk *>(std::malloc(bytes));
        if (!c)
            return nullptr;
        c->next = store->chunks;
        store->chunks = c;
        store->bump = reinterpret_cast<char *>(c) + kHeader;
        store->bumpEnd = store->bump + store->perChunk * store->slot;
        QX_POISON(store->bump, store->perChunk * store->slot);
    }
    void *item = store->bump;
    store->bump += store->slot;
    QX_UNPOISON(item, store->slot);
    return item;
}

QX_API void qxMemoryStoreFree(QxMemoryStore *store, void *item) noexcept
{
    if (!store || !item)
        return;
#if QX_STORE_CHECKS
    if (!ownsItem(store, item))
        __builtin_trap(); // released into a store it does not come from
    if (__asan_address_is_poisoned(item))
        __builtin_trap(); // released twice
#endif
    auto *f = static_cast<FreeItem *>(item);
    f->next = store->freeList;
    store->freeList = f;
    QX_POISON(item, store->slot);
}

QX_API void qxDestroyMemoryStore(QxMemoryStore *store) noexcept
{
    if (!store)
        return;
#if QX_STORE_CHECKS
    for (Chunk *c = store->chunks; c;) {
        Chunk *next = c->next;
        QX_UNPOISON(c, kHeader + store->perChunk * store->slot);
        std::free(c);
        c = next;
    }
#else
    chunkCache().give(store->chunks, kHeader + store->perChunk * store->slot);
#endif
    std::free(store);
}

QX_API int32_t qxMemoryStoreItemSize(const QxMemoryStore *store) noexcept
{
    return store ? store->itemSize : 0;
}

} // extern "C"

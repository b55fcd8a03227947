/*
 * Checks the general block allocator (qxAlloc, qxFree) and the fixed-size item stores built on it.
 * Each store is created first, items are taken from it and released into it, and it is destroyed
 * last; destroying it also reclaims items still handed out. The threaded case gives each thread
 * its own store while all of them share the pool, and the death cases expect a double release or a
 * release into another store to end the process.
 */
#include <qx/heapo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(Pool, BlocksAreAlignedAndImpossibleSizesGiveNull)
{
    void *block = qxAlloc(100);
    ASSERT_NE(block, nullptr);
    // Blocks come back 16-byte aligned, and the memset then shows that all 100 bytes are writable.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xab, 100);
    qxFree(block);
    // Releasing null is expected to do nothing.
    qxFree(nullptr);

    // A zero-byte request still yields a non-null block, which must be freed like any other.
    void *empty = qxAlloc(0);
    EXPECT_NE(empty, nullptr);
    qxFree(empty);

    // Negative sizes, and sizes far beyond any real heap up to 2^50 bytes, must fail with null.
    EXPECT_EQ(qxAlloc(-1), nullptr);
    EXPECT_EQ(qxAlloc(INT64_MAX), nullptr);
    EXPECT_EQ(qxAlloc(int64_t{1} << 50), nullptr);
}

TEST(MemoryStore, RefusesBadItemSizes)
{
    // Item sizes of zero or below are refused with null, and each store call is expected to accept
    // a null store or item.
    EXPECT_EQ(qxCreateMemoryStore(0, 6), nullptr);
    EXPECT_EQ(qxCreateMemoryStore(-24, 6), nullptr);
    EXPECT_EQ(qxMemoryStoreAlloc(nullptr), nullptr);
    qxMemoryStoreFree(nullptr, nullptr);
    qxDestroyMemoryStore(nullptr);
}

TEST(MemoryStore, HandsOutDistinctItemsAcrossChunksAndReusesFreedOnes)
{
    // (24, 6), (48, 3) and (8, 16) are the shapes the collections ask for;
    // odd sizes must still give aligned, non-overlapping items.
    for (auto [itemSize, chunk] : {std::pair{24, 6}, {48, 3}, {8, 16}, {3, 1}, {5000, 1}}) {
        QxMemoryStore *store = qxCreateMemoryStore(itemSize, chunk);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(qxMemoryStoreItemSize(store), itemSize);
        std::vector<unsigned char *> items;
        for (int i = 0; i < 3000; ++i) {
            auto *p = static_cast<unsigned char *>(qxMemoryStoreAlloc(store));
            ASSERT_NE(p, nullptr);
            // Items are 8-byte aligned even for item sizes 3 and 5.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            std::memset(p, i & 0xff, static_cast<size_t>(itemSize));
            items.push_back(p);
        }
        // The last byte of item i must still hold i & 0xff after all 3000 were written, so any
        // later item overlapping it would show here.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(items[i][itemSize - 1], i & 0xff) << "items overlap, size " << itemSize;
        std::set<void *> freed;
        for (int i = 0; i < 3000; i += 2) {
            qxMemoryStoreFree(store, items[i]);
            freed.insert(items[i]);
        }
        // After the 1500 even-indexed items are released, the next 1500 taken must all come from
        // that freed set.
        for (int i = 0; i < 1500; ++i)
            EXPECT_TRUE(freed.count(qxMemoryStoreAlloc(store))) << "freed items are reused first";
        // Destroying releases everything still handed out (the leak checker
        // of the sanitizer build would report otherwise).
        qxDestroyMemoryStore(store);
    }
}

TEST(MemoryStore, ThreadsUseThePoolAndTheirOwnStoresAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            QxMemoryStore *store = qxCreateMemoryStore(24, 6);
            std::vector<int64_t *> items;
            for (int round = 0; round < 200; ++round) {
                void *block = qxAlloc(64 + round);
                if (!block)
                    ++failures[t];
                for (int i = 0; i < 100; ++i) {
                    auto *p = static_cast<int64_t *>(qxMemoryStoreAlloc(store));
                    *p = t * 1000000 + round * 100 + i;
                    items.push_back(p);
                }
                for (size_t i = 0; i < items.size(); i += 3) {
                    if (*items[i] / 1000000 != t)
                        ++failures[t];
                }
                // The list gains 100 items each round and is cut back to 150 from the end, so
                // rounds mix fresh slots with reused ones.
                while (items.size() > 150) {
                    qxMemoryStoreFree(store, items.back());
                    items.pop_back();
                }
                qxFree(block);
            }
            qxDestroyMemoryStore(store);
        });
    for (auto &th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

#if defined(__SANITIZE_ADDRESS__)
// Only compiled under AddressSanitizer; each block must end the process for the expectation to
// pass.
TEST(MemoryStoreDeathTest, ReleasingTwiceOrIntoAnotherStoreIsCaught)
{
    EXPECT_DEATH(
        {
            QxMemoryStore *store = qxCreateMemoryStore(24, 6);
            void *item = qxMemoryStoreAlloc(store);
            qxMemoryStoreFree(store, item);
            qxMemoryStoreFree(store, item);
        },
        "");
    EXPECT_DEATH(
        {
            QxMemoryStore *a = qxCreateMemoryStore(24, 6);
            QxMemoryStore *b = qxCreateMemoryStore(24, 6);
            qxMemoryStoreFree(b, qxMemoryStoreAlloc(a));
        },
        "");
}
#endif

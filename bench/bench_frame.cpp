// bench_frame - memory-store items against malloc/free, and qxmCopy of a
// 4000 x 3000 gray matrix against memcpy of the same bytes.
#include "ratio_main.h"

#include <qx/heapo.h>
#include <qx/tablo.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each timed iteration allocates and frees this many items, so SetItemsProcessed reports items
// rather than iterations.
constexpr int kItems = 100000;

// Allocates kItems nodes, touches them, then releases them all.
void BM_StoreAllocFree(benchmark::State &state)
{
    // The store is made once, outside the timed loop, so only allocation and release are measured;
    // it is destroyed after the loop ends.
    QxMemoryStore *store = qxCreateMemoryStore(24, 6);
    std::vector<void *> items(kItems);
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            items[i] = qxMemoryStoreAlloc(store);
            // Writing int64_t slot 2 touches bytes 16 to 23, the last eight of the 24-byte item,
            // so every item is written before it is released; BM_MallocFree does the same.
            static_cast<int64_t *>(items[i])[2] = i;
        }
        // Items are released in the order they were allocated, and only after all of them exist,
        // so all 100 000 are live at the peak.
        for (int i = 0; i < kItems; ++i)
            qxMemoryStoreFree(store, items[i]);
        benchmark::ClobberMemory();
    }
    qxDestroyMemoryStore(store);
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_MallocFree(benchmark::State &state)
{
    std::vector<void *> items(kItems);
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            // Each item gets the same 24 bytes the store hands out, so the two rows compare like
            // for like.
            items[i] = std::malloc(24);
            static_cast<int64_t *>(items[i])[2] = i;
        }
        for (int i = 0; i < kItems; ++i)
            std::free(items[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_MatrixCopy(benchmark::State &state)
{
    QxMatrix *src = qxCreateMatrix(QX_8UC1, 3000, 4000);
    QxMatrix *dst = qxCreateMatrix(QX_8UC1, 3000, 4000);
    // src is filled with 7s and dst with zeros over src->size bytes before timing. BM_Memcpy gives
    // its vectors the same contents.
    std::memset(src->data.ptr, 7, static_cast<size_t>(src->size));
    std::memset(dst->data.ptr, 0, static_cast<size_t>(dst->size));
    for (auto _ : state) {
        qxmCopy(src, dst, nullptr);
        benchmark::DoNotOptimize(dst->data.ptr);
        benchmark::ClobberMemory();
    }
    // The byte count per iteration comes from the matrix's own size field. BM_Memcpy reports 3000
    // x 4000 = 12 000 000 bytes to set against it.
    state.SetBytesProcessed(state.iterations() * src->size);
    qxDestroyMatrix(src);
    qxDestroyMatrix(dst);
}

void BM_Memcpy(benchmark::State &state)
{
    const size_t bytes = 3000 * 4000;
    std::vector<unsigned char> src(bytes, 7), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_StoreAllocFree);
BENCHMARK(BM_MallocFree);
BENCHMARK(BM_MatrixCopy);
BENCHMARK(BM_Memcpy);

// Each pair names two of the benchmarks registered above, to be set against each other by
// QX_BENCH_MAIN.
static const qxbench::Pair kPairs[] = {{"BM_StoreAllocFree", "BM_MallocFree"},
                                       {"BM_MatrixCopy", "BM_Memcpy"}};
QX_BENCH_MAIN(kPairs)

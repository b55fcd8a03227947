// bench_colx - appending one million values to a sequence through its
// writer (the in-line qsqWriteValue_), against std::vector::push_back and
// std::list::push_back.
//
// The BM_*Append runs time the appending alone: every container starts empty
// and new, and is released with the timer paused, so first-touch page faults
// on fresh memory count.  The BM_*Refill runs append into one container that
// is emptied (timer paused) between rounds, so both sides reuse their memory,
// as a producer refilling a result sequence frame after frame does.  The
// BM_*RoundTrip runs time creation, appending and release together.
#include "ratio_main.h"

#include <qx/colx.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace {

constexpr intptr_t kValues = 1000000;

void *valueOf(intptr_t i)
{
    return reinterpret_cast<void *>(i + 1);
}

QxSequence *fillThroughWriter(QxSequence *seq)
{
    QxSequenceWriter writer;
    qxdBeginWrite_(seq, &writer);
    for (intptr_t i = 0; i < kValues; ++i)
        qsqWriteValue_(&writer, valueOf(i));
    qxdEndWrite_(seq, &writer);
    return seq;
}

void BM_SequenceWriterAppend(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QxSequence *seq = qxCreateSequence(nullptr);
        state.ResumeTiming();
        fillThroughWriter(seq);
        benchmark::DoNotOptimize(seq->last);
        state.PauseTiming();
        qxDestroySequence(seq);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The same through one library call per value.
void BM_SequenceAddLastAppend(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QxSequence *seq = qxCreateSequence(nullptr);
        state.ResumeTiming();
        for (intptr_t i = 0; i < kValues; ++i)
            qsqAddLast_(seq, valueOf(i));
        benchmark::DoNotOptimize(seq->last);
        state.PauseTiming();
        qxDestroySequence(seq);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

template <typename Container> void pushBackAppend(benchmark::State &state)
{
    for (auto _ : state) {
        auto c = std::make_unique<Container>();
        for (intptr_t i = 0; i < kValues; ++i)
            c->push_back(valueOf(i));
        benchmark::DoNotOptimize(&c->back());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_VectorPushBackAppend(benchmark::State &state)
{
    pushBackAppend<std::vector<void *>>(state);
}

void BM_ListPushBackAppend(benchmark::State &state)
{
    pushBackAppend<std::list<void *>>(state);
}

void BM_SequenceWriterRefill(benchmark::State &state)
{
    QxSequence *seq = qxCreateSequence(nullptr);
    for (auto _ : state) {
        fillThroughWriter(seq);
        benchmark::DoNotOptimize(seq->last);
        state.PauseTiming();
        qsqClear(seq);
        state.ResumeTiming();
    }
    qxDestroySequence(seq);
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_ListPushBackRefill(benchmark::State &state)
{
    std::list<void *> l;
    for (auto _ : state) {
        for (intptr_t i = 0; i < kValues; ++i)
            l.push_back(valueOf(i));
        benchmark::DoNotOptimize(&l.back());
        state.PauseTiming();
        l.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_SequenceWriterRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        QxSequence *seq = fillThroughWriter(qxCreateSequence(nullptr));
        benchmark::DoNotOptimize(seq->last);
        qxDestroySequence(seq);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_ListPushBackRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        std::list<void *> l;
        for (intptr_t i = 0; i < kValues; ++i)
            l.push_back(valueOf(i));
        benchmark::DoNotOptimize(&l.back());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

} // namespace

BENCHMARK(BM_SequenceWriterAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceAddLastAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPushBackAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPushBackAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceWriterRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPushBackRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceWriterRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPushBackRoundTrip)->Unit(benchmark::kMillisecond);

static const qxbench::Pair kPairs[] = {{"BM_SequenceWriterAppend", "BM_VectorPushBackAppend"},
                                       {"BM_SequenceWriterAppend", "BM_ListPushBackAppend"},
                                       {"BM_SequenceAddLastAppend", "BM_ListPushBackAppend"},
                                       {"BM_SequenceWriterRefill", "BM_ListPushBackRefill"},
                                       {"BM_SequenceWriterRoundTrip", "BM_ListPushBackRoundTrip"}};
QX_BENCH_MAIN(kPairs)

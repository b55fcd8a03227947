// ratio_main.h - a benchmark main that prints, after the usual table, the
// ratio of each of our timings to its peer's from the same run.
//
// A program lists its pairs and then expands QX_BENCH_MAIN:
//   static const qxbench::Pair kPairs[] = {{"BM_OurCopy", "BM_Memcpy"}, ...};
//   QX_BENCH_MAIN(kPairs)
// Names match the benchmark's run name up to the first '/' argument suffix
// being equal on both sides ("BM_A/1024" is paired with "BM_B/1024").
//
// Each side's time is its best over --benchmark_repetitions, in real time
// and in the CPU time of the process: on a machine that others share, real
// time counts their work too, and the best of several repetitions of CPU
// time is the steadier figure.
#ifndef QX_BENCH_RATIO_MAIN_H
#define QX_BENCH_RATIO_MAIN_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qxbench {

struct Pair {
    const char *ours;
    const char *peer;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                auto [it, fresh] = times.try_emplace(r.benchmark_name(), r.GetAdjustedRealTime(),
                                                     r.GetAdjustedCPUTime());
                if (!fresh) {
                    it->second.real = std::min(it->second.real, r.GetAdjustedRealTime());
                    it->second.cpu = std::min(it->second.cpu, r.GetAdjustedCPUTime());
                }
            }
    }
    struct Best {
        double real, cpu;
        Best(double r, double c) : real(r), cpu(c) {}
    };
    std::map<std::string, Best> times;
};

inline void splitName(const std::string &name, std::string *base, std::string *args)
{
    size_t slash = name.find('/');
    *base = name.substr(0, slash);
    *args = slash == std::string::npos ? "" : name.substr(slash);
}

inline int runWithRatios(int argc, char **argv, const Pair *pairs, size_t count)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (ours / peer, best real time and best CPU time; below 1 means faster "
                "than the peer)\n");
    for (const auto &[name, t] : reporter.times) {
        std::string base, args;
        splitName(name, &base, &args);
        for (size_t i = 0; i < count; ++i) {
            if (base != pairs[i].ours)
                continue;
            auto peer = reporter.times.find(std::string(pairs[i].peer) + args);
            if (peer != reporter.times.end() && peer->second.real > 0 && peer->second.cpu > 0)
                std::printf("  %-40s / %-32s %6.2f  cpu %6.2f\n", name.c_str(), peer->first.c_str(),
                            t.real / peer->second.real, t.cpu / peer->second.cpu);
        }
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace qxbench

#define QX_BENCH_MAIN(pairs)                                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return qxbench::runWithRatios(argc, argv, pairs, sizeof(pairs) / sizeof(pairs[0]));        \
    }

#endif

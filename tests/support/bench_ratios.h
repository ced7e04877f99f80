#pragma once
// What the side-by-side benchmarks share: every benchmark repeated with the repetitions of all
// of them shuffled together (so that a change of machine load falls on both sides alike), the
// median CPU time of each, and ratios of those medians printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One printed figure: how many times faster `ours` is than `theirs` (their CPU time / ours).
struct Ratio {
    const char* what;
    const char* ours;
    const char* theirs;
};

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    // Median CPU time in seconds, or 0 when the benchmark did not run.
    double Median(const std::string& name) const
    {
        auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};

// Runs what is registered with the shared defaults (any given on the command line win) and
// prints each ratio; 0 on success.
inline int RunAndPrintRatios(int argc, char** argv, const char* heading, const std::vector<Ratio>& ratios)
{
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"};
    for (std::string& flag : defaults)
        args.push_back(flag.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s\nmedian CPU time per operation; ratio = their time / our time (above 1: ours is faster)\n", heading);
    for (const Ratio& r : ratios) {
        const double ours = reporter.Median(r.ours), theirs = reporter.Median(r.theirs);
        if (ours > 0 && theirs > 0)
            std::printf("  %-44s %6.2fx  (ours %.1f us, theirs %.1f us)\n", r.what, theirs / ours, ours * 1e6, theirs * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

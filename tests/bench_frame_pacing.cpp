// The frame-rate cap on the real clock: frames with a little work each, held at 60 per second
// by the frame step's wait. Reports the spacing of frame ends (its mean and how far the worst
// strays) and, as the benchmark's CPU time, what one capped frame costs the processor.
#include <benchmark/benchmark.h>

#include "app/AppBase.h"
#include "platform/timer.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void CappedFrames(benchmark::State& state)
{
    const double workMs = static_cast<double>(state.range(0));
    CAppBase app;
    app.SetTargetFps(60);
    std::vector<double> ends;
    for (auto _ : state) {
        const double start = NowMs();
        while (NowMs() - start < workMs) {
        }
        app.FrameStep();
        ends.push_back(NowMs());
    }
    double sum = 0, worst = 0;
    for (size_t i = 1; i < ends.size(); ++i)
        sum += ends[i] - ends[i - 1];
    const double mean = ends.size() > 1 ? sum / static_cast<double>(ends.size() - 1) : 0;
    for (size_t i = 1; i < ends.size(); ++i)
        worst = std::max(worst, std::abs(ends[i] - ends[i - 1] - mean));
    state.counters["spacing_ms"] = mean;
    state.counters["worst_off_ms"] = worst;
}
// No work (an idle screen) and 5 ms of it; 120 frames are two seconds.
BENCHMARK(CappedFrames)->Arg(0)->Arg(5)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

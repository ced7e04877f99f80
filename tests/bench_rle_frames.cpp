// Run-length frame blits against a plain memcpy of the same rectangle, and against the
// per-pixel path that mirrored or effect blits take.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "platform/bytes.h"

namespace {

// Builds one synthetic run-length frame in memory and times how fast it is drawn into a 16-bit
// surface, next to a row-by-row memcpy of the same 256 by 256 area. The frame is made once,
// outside the timed loop, so that only the blit is measured. Both benchmarks report the same byte
// count for each pass, which makes their rates directly comparable.
constexpr int kSize = 256;

// Rows of 16 transparent pixels and 48 literal ones, repeated: a typical sprite.
CRleFrame MakeFrame()
{
    std::vector<std::uint8_t> pid(kPidHeaderSize, 0);
    bytes::PutU32(pid.data(), pid.data() + 4, PID_RUN_LENGTH | PID_HAS_PALETTE);
    bytes::PutI32(pid.data() + 8, pid.data() + 12, kSize);
    bytes::PutI32(pid.data() + 12, pid.data() + 16, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int run = 0; run < kSize / 64; ++run) {
            // A row is four such groups: 144 skips 16 pixels, then 48 announces the 48 literal
            // bytes that follow, and 4 * (16 + 48) = 256.
            pid.push_back(128 + 16);
            pid.push_back(48);
            for (int i = 0; i < 48; ++i)
                pid.push_back(static_cast<std::uint8_t>(i + y));
        }
    for (int i = 0; i < 768; ++i)
        pid.push_back(static_cast<std::uint8_t>(i));
    CRleFrame frame;
    frame.Load(pid.data(), pid.size(), 16, DisplayPixelFormat{});
    return frame;
}

void BlitRle(benchmark::State& state)
{
    const CRleFrame frame = MakeFrame();
    std::vector<std::uint8_t> memory(kSize * kSize * 2);
    RleTarget target{memory.data(), kSize * 2, kSize, kSize, 2};
    const RECT all{0, 0, kSize - 1, kSize - 1};
    const bool mirrored = state.range(0) != 0;
    for (auto _ : state) {
        frame.BlitTo(all, target, all, mirrored, false, DisplayPixelFormat{});
        benchmark::DoNotOptimize(memory.data());
    }
    // Counts the whole rectangle, 131072 bytes a pass, although only 192 pixels of each row are
    // opaque.
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 2);
}
BENCHMARK(BlitRle)->Arg(0)->Arg(1);

void CopyRectangle(benchmark::State& state)
{
    std::vector<std::uint8_t> source(kSize * kSize * 2, 7), memory(kSize * kSize * 2);
    for (auto _ : state) {
        for (int y = 0; y < kSize; ++y)
            std::memcpy(memory.data() + y * kSize * 2, source.data() + y * kSize * 2, kSize * 2);
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 2);
}
BENCHMARK(CopyRectangle);

}  // namespace

BENCHMARK_MAIN();

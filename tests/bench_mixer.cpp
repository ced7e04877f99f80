// What mixing costs: 32 voices of game-like sounds rendered at 44.1 kHz. The counter
// "core_percent" is the share of one core that real-time playback of the same mix takes.
#include <benchmark/benchmark.h>

#include "platform/audio.h"
#include "support/sound_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kFrames = 1024;

struct Scene {
    IDirectSound* device = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;

    explicit Scene(int voices)
    {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        DirectSoundCreate(nullptr, &device, nullptr);
        for (int i = 0; i < voices; ++i) {
            // Mono and stereo, 8 and 16 bits, 22.05 and 44.1 kHz, some off their own rate.
            const int channels = 1 + i % 2;
            const int bits = i % 4 == 3 ? 8 : 16;
            const int rate = i % 3 == 0 ? 22050 : 44100;
            const auto format = soundtest::PcmFormat(channels, bits, rate);
            const DWORD bytes = static_cast<DWORD>(rate) * format.nBlockAlign;  // one second
            DSBUFFERDESC desc;
            desc.dwFlags = 0x100EA;
            desc.dwBufferBytes = bytes;
            desc.lpwfxFormat = &format;
            IDirectSoundBuffer* b = nullptr;
            device->CreateSoundBuffer(&desc, &b, nullptr);
            void* p = nullptr;
            DWORD n = 0;
            b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            auto* bytesOut = static_cast<std::uint8_t*>(p);
            for (DWORD k = 0; k < n; ++k)
                bytesOut[k] = static_cast<std::uint8_t>(128 + 100 * std::sin(k * 0.01 * (i + 1)));
            b->Unlock(p, n, nullptr, 0);
            b->SetVolume(-100 * (i % 20));
            b->SetPan(-2000 + 150 * i);
            if (i % 5 == 4)
                b->SetFrequency(static_cast<DWORD>(rate + 1234));
            b->Play(0, 0, DSBPLAY_LOOPING);
            buffers.push_back(b);
        }
    }
    ~Scene()
    {
        for (auto* b : buffers)
            b->Release();
        device->Release();
    }
};

void BM_Mix(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<std::int16_t> out(kFrames * 2);
    for (auto _ : state) {
        platform::RenderAudio(scene.device, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrames));
    // Work time over the time the rendered audio lasts, in percent.
    state.counters["core_percent"] = benchmark::Counter(
        static_cast<double>(kFrames) / platform::kHeadlessAudioRate / 100.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(8)->Arg(32);

// Reference: copying 32 voices' worth of 16-bit stereo output, the least a mixer must touch.
void BM_MemcpyReference(benchmark::State& state)
{
    std::vector<std::int16_t> in(kFrames * 2 * 32, 7);
    std::vector<std::int16_t> out(kFrames * 2);
    for (auto _ : state) {
        for (int v = 0; v < 32; ++v)
            std::memcpy(out.data(), in.data() + v * kFrames * 2, kFrames * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MemcpyReference);

}  // namespace

BENCHMARK_MAIN();

// Our 16-bit blits side by side with SDL's own blitters on the same pixels. Prints, after the
// usual table, how many times faster ours is (SDL time / our time; above 1 means faster).
#include <benchmark/benchmark.h>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/pixelops.h"
#include "platform/sdl_reference.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr std::uint16_t kKey = 0xF81F;
using platform::SdlReferenceSurface;

// Sprite-like content: runs of colour with about a third of the pixels transparent.
std::vector<std::uint16_t> MakePicture(int width, int height, unsigned seed)
{
    std::vector<std::uint16_t> px(static_cast<size_t>(width) * height);
    unsigned state = seed;
    std::uint16_t colour = 0;
    int run = 0;
    for (auto& p : px) {
        if (run-- <= 0) {
            state = state * 1103515245u + 12345u;
            run = static_cast<int>((state >> 16) % 24);
            colour = (state >> 8) % 3 == 0 ? kKey : static_cast<std::uint16_t>(state >> 13);
            if (colour == kKey && (state >> 8) % 3 != 0)
                colour ^= 1;
        }
        p = colour;
    }
    return px;
}

struct Fixture {
    DirectDrawMgr mgr;
    CDirSurf* ourSource = nullptr;
    CDirSurf* ourTarget = nullptr;
    std::unique_ptr<SdlReferenceSurface> sdlSource, sdlTarget, sdlArgbSource, sdlXrgb;
    std::vector<std::uint32_t> converted;

    Fixture()
    {
        mgr.SetMirrorSwitch(0);
        mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL);
        ourSource = mgr.CreateSurface(kWidth, kHeight, 0, 0, kKey);
        ourTarget = mgr.CreateSurface(kWidth, kHeight, 0, 0, kNoColorKey);
        const auto sprite = MakePicture(kWidth, kHeight, 1);
        const auto background = MakePicture(kWidth, kHeight, 2);
        ourSource->CopyRows(reinterpret_cast<const BYTE*>(sprite.data()), sprite.size() * 2, 0);
        ourTarget->CopyRows(reinterpret_cast<const BYTE*>(background.data()), background.size() * 2, 0);
        using F = SdlReferenceSurface::Format;
        sdlSource = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kRgb565);
        sdlTarget = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kRgb565);
        sdlArgbSource = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kArgb8888);
        sdlXrgb = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kArgb8888);
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(sdlSource->Pixels() + y * sdlSource->Pitch(), sprite.data() + y * kWidth, kWidth * 2);
            std::memcpy(sdlTarget->Pixels() + y * sdlTarget->Pitch(), background.data() + y * kWidth, kWidth * 2);
            auto* argb = reinterpret_cast<std::uint32_t*>(sdlArgbSource->Pixels() + y * sdlArgbSource->Pitch());
            platform::pixels::Expand565ToXrgb8888(argb, sprite.data() + y * kWidth, kWidth);
            for (int x = 0; x < kWidth; ++x)
                argb[x] = (argb[x] & 0x00FFFFFFu) | (static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24);
        }
        converted.resize(static_cast<size_t>(kWidth) * kHeight);
    }
};

Fixture& F()
{
    static Fixture fixture;
    return fixture;
}

const RECT kWhole{0, 0, kWidth, kHeight};

void Pixels(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

// --- ours ---
void OursKeyed(benchmark::State& state)
{
    for (auto _ : state)
        F().ourTarget->BltFast(0, 0, F().ourSource, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    Pixels(state);
}
void OursOpaque(benchmark::State& state)
{
    for (auto _ : state)
        F().ourTarget->BltFast(0, 0, F().ourSource, nullptr, DDBLTFAST_WAIT);
    Pixels(state);
}
void OursBlend50(benchmark::State& state)
{
    F().ourSource->SetColorKey(kNoColorKey);
    for (auto _ : state)
        F().ourTarget->AlphaBlend(&kWhole, F().ourSource, &kWhole, 128);
    F().ourSource->SetColorKey(kKey);
    Pixels(state);
}
void OursBlendLevel(benchmark::State& state)
{
    F().ourSource->SetColorKey(kNoColorKey);
    for (auto _ : state)
        F().ourTarget->AlphaBlend(&kWhole, F().ourSource, &kWhole, 77);
    F().ourSource->SetColorKey(kKey);
    Pixels(state);
}
void OursBlendKeyed(benchmark::State& state)
{
    for (auto _ : state)
        F().ourTarget->AlphaBlend(&kWhole, F().ourSource, &kWhole, 77);
    Pixels(state);
}
void OursPresentConversion(benchmark::State& state)
{
    IDirectDrawSurface3* page = F().ourTarget->MainSurface();
    for (auto _ : state)
        for (int y = 0; y < kHeight; ++y)
            platform::pixels::Expand565ToXrgb8888(F().converted.data() + y * kWidth,
                                                  reinterpret_cast<const std::uint16_t*>(page->Pixels() + y * page->Pitch()), kWidth);
    Pixels(state);
}
// A whole frame's fixed cost: the background copied onto the back page and the page converted for presenting.
void OursFrame(benchmark::State& state)
{
    IDirectDrawSurface3* page = F().ourTarget->MainSurface();
    for (auto _ : state) {
        F().ourTarget->BltFast(0, 0, F().ourSource, nullptr, DDBLTFAST_WAIT);
        for (int y = 0; y < kHeight; ++y)
            platform::pixels::Expand565ToXrgb8888(F().converted.data() + y * kWidth,
                                                  reinterpret_cast<const std::uint16_t*>(page->Pixels() + y * page->Pitch()), kWidth);
    }
    Pixels(state);
}

// --- SDL ---
void SdlKeyed(benchmark::State& state)
{
    F().sdlSource->SetColorKey(true, kKey);
    for (auto _ : state)
        F().sdlSource->BlitTo(*F().sdlTarget);
    F().sdlSource->SetColorKey(false, 0);
    Pixels(state);
}
void SdlOpaque(benchmark::State& state)
{
    for (auto _ : state)
        F().sdlSource->BlitTo(*F().sdlTarget);
    Pixels(state);
}
void SdlBlendAlpha(benchmark::State& state, int alpha, bool keyed)
{
    F().sdlSource->SetSurfaceAlpha(alpha);
    F().sdlSource->SetColorKey(keyed, kKey);
    for (auto _ : state)
        F().sdlSource->BlitTo(*F().sdlTarget);
    F().sdlSource->SetSurfaceAlpha(255);
    F().sdlSource->SetColorKey(false, 0);
    Pixels(state);
}
void SdlBlend50(benchmark::State& state) { SdlBlendAlpha(state, 128, false); }
void SdlBlendLevel(benchmark::State& state) { SdlBlendAlpha(state, 178, false); }  // 178/255 of the source, as level 77 keeps 9/32 of the target
void SdlBlendKeyed(benchmark::State& state) { SdlBlendAlpha(state, 178, true); }
void SdlPixelAlpha(benchmark::State& state)
{
    F().sdlArgbSource->UsePixelAlpha();
    for (auto _ : state)
        F().sdlArgbSource->BlitTo(*F().sdlTarget);
    Pixels(state);
}
void SdlPresentConversion(benchmark::State& state)
{
    for (auto _ : state)
        F().sdlTarget->BlitTo(*F().sdlXrgb);
    Pixels(state);
}

struct Pair {
    const char* what;
    const char* ours;
    const char* sdl;
};
constexpr Pair kPairs[] = {
    {"colour-keyed blit", "Ours/KeyedBlit", "SDL/KeyedBlit"},
    {"opaque blit", "Ours/OpaqueBlit", "SDL/OpaqueBlit"},
    {"50% blend", "Ours/Blend50", "SDL/Blend50"},
    {"blend at any level", "Ours/BlendLevel", "SDL/BlendLevel"},
    {"per-pixel keyed blend", "Ours/BlendKeyed", "SDL/BlendKeyed"},
    {"per-pixel keyed blend vs ARGB alpha", "Ours/BlendKeyed", "SDL/PixelAlphaArgb"},
    {"present conversion", "Ours/PresentConversion", "SDL/PresentConversion"},
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Ours/KeyedBlit", OursKeyed);
    benchmark::RegisterBenchmark("SDL/KeyedBlit", SdlKeyed);
    benchmark::RegisterBenchmark("Ours/OpaqueBlit", OursOpaque);
    benchmark::RegisterBenchmark("SDL/OpaqueBlit", SdlOpaque);
    benchmark::RegisterBenchmark("Ours/Blend50", OursBlend50);
    benchmark::RegisterBenchmark("SDL/Blend50", SdlBlend50);
    benchmark::RegisterBenchmark("Ours/BlendLevel", OursBlendLevel);
    benchmark::RegisterBenchmark("SDL/BlendLevel", SdlBlendLevel);
    benchmark::RegisterBenchmark("Ours/BlendKeyed", OursBlendKeyed);
    benchmark::RegisterBenchmark("SDL/BlendKeyed", SdlBlendKeyed);
    benchmark::RegisterBenchmark("SDL/PixelAlphaArgb", SdlPixelAlpha);
    benchmark::RegisterBenchmark("Ours/PresentConversion", OursPresentConversion);
    benchmark::RegisterBenchmark("SDL/PresentConversion", SdlPresentConversion);
    benchmark::RegisterBenchmark("Ours/Frame800x600", OursFrame);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n800x600 RGB565, SDL time / our time (above 1: ours is faster)\n");
    for (const Pair& p : kPairs) {
        auto ours = reporter.times.find(p.ours), sdl = reporter.times.find(p.sdl);
        if (ours != reporter.times.end() && sdl != reporter.times.end() && ours->second > 0)
            std::printf("  %-38s %6.2fx\n", p.what, sdl->second / ours->second);
    }
    if (auto frame = reporter.times.find("Ours/Frame800x600"); frame != reporter.times.end())
        std::printf("  whole frame (background copy + present conversion): %.3f ms\n",
                    frame->second / 1e6);
    benchmark::Shutdown();
    return 0;
}

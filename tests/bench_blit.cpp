// Our 16-bit blits side by side with SDL's own blitters on the same pixels, one whole-surface
// operation each. Prints, after the table, how many times faster ours is.
#include "support/bench_ratios.h"

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/pixelops.h"
#include "platform/sdl_reference.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each picture has 480,000 pixels, or 960,000 bytes at 16 bits per pixel. Both sides use these
// same dimensions, so their rates can be compared directly.
constexpr int kWidth = 800, kHeight = 600;
// The generator writes this value for transparent runs, and both libraries get it as their source
// key, so they skip the same pixels.
constexpr std::uint16_t kKey = 0xF81F;
using platform::SdlReferenceSurface;

// Sprite-like content: runs of colour with about a third of the pixels transparent.
std::vector<std::uint16_t> MakePicture(int width, int height, unsigned seed)
{
    std::vector<std::uint16_t> px(static_cast<size_t>(width) * height);
    // The sequence depends only on the seed, so every program run measures the same pictures.
    unsigned state = seed;
    std::uint16_t colour = 0;
    int run = 0;
    for (auto& p : px) {
        // The pixel that draws a new run belongs to it as well, so a drawn value of 5 gives 6
        // equal pixels, and lengths range from 1 to 24.
        if (run-- <= 0) {
            state = state * 1103515245u + 12345u;
            run = static_cast<int>((state >> 16) % 24);
            colour = (state >> 8) % 3 == 0 ? kKey : static_cast<std::uint16_t>(state >> 13);
            // An opaque run can draw the key value by chance. Flipping its lowest bit makes it
            // 0xF81E, so it stays opaque.
            if (colour == kKey && (state >> 8) % 3 != 0)
                colour ^= 1;
        }
        p = colour;
    }
    return px;
}

// Holds the surfaces that all benchmarks share, with the same sprite and background loaded on our
// side and on SDL's. Pixels and surface settings carry over from one benchmark to the next, so
// whoever changes a key, alpha or RLE setting on a shared source must put it back.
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
            // Copied row by row because a surface's pitch may be larger than the 1,600 bytes of
            // pixels in a row.
            std::memcpy(sdlSource->Pixels() + y * sdlSource->Pitch(), sprite.data() + y * kWidth, kWidth * 2);
            std::memcpy(sdlTarget->Pixels() + y * sdlTarget->Pitch(), background.data() + y * kWidth, kWidth * 2);
            auto* argb = reinterpret_cast<std::uint32_t*>(sdlArgbSource->Pixels() + y * sdlArgbSource->Pitch());
            platform::pixels::Expand565ToXrgb8888(argb, sprite.data() + y * kWidth, kWidth);
            // Keeps the expanded colour and replaces the top byte with a varying alpha; x = 40, y
            // = 10 gives 290 & 0xFF = 34. As 7 is odd, 256 neighbouring pixels in a row take all
            // 256 alpha values, so the blit meets transparent, partial and opaque pixels.
            for (int x = 0; x < kWidth; ++x)
                argb[x] = (argb[x] & 0x00FFFFFFu) | (static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24);
        }
        // Sized once here so that the conversion benchmark does not time an allocation.
        converted.resize(static_cast<size_t>(kWidth) * kHeight);
    }
};

// Built on the first call and then kept for the rest of the run.
Fixture& F()
{
    static Fixture fixture;
    return fixture;
}

const RECT kWhole{0, 0, kWidth, kHeight};

// Counts pixels as items, so the reported item rate is pixels per second. Call it after the timing
// loop, when the iteration count is final.
void Pixels(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

// --- ours ---
void OursKeyed(benchmark::State& state)
{
    // The null source rectangle stands for the whole surface. The key comes from the source
    // surface, so this needs the kKey set in Fixture and restored by the unkeyed blends.
    for (auto _ : state)
        F().ourTarget->BltFast(0, 0, F().ourSource, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    Pixels(state);
}
void OursOpaque(benchmark::State& state)
{
    // Without DDBLTFAST_SRCCOLORKEY the source's key is ignored and key-coloured pixels are copied
    // like the others.
    for (auto _ : state)
        F().ourTarget->BltFast(0, 0, F().ourSource, nullptr, DDBLTFAST_WAIT);
    Pixels(state);
}
void OursBlend50(benchmark::State& state)
{
    // The key is taken off for the loop so that this measures a plain blend of every pixel, and
    // put back afterwards for the keyed benchmarks. Both calls stay outside the timed loop.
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
    // Same level as OursBlendLevel, but the source keeps its key, so the difference between the
    // two shows what keying costs.
    for (auto _ : state)
        F().ourTarget->AlphaBlend(&kWhole, F().ourSource, &kWhole, 77);
    Pixels(state);
}
void OursPresentConversion(benchmark::State& state)
{
    // Reads the 16-bit pixels directly, stepping the source by the page's pitch while the output
    // rows are packed at kWidth pixels.
    IDirectDrawSurface3* page = F().ourTarget->MainSurface();
    for (auto _ : state)
        for (int y = 0; y < kHeight; ++y)
            platform::pixels::Expand565ToXrgb8888(F().converted.data() + y * kWidth,
                                                  reinterpret_cast<const std::uint16_t*>(page->Pixels() + y * page->Pitch()), kWidth);
    Pixels(state);
}
// --- SDL ---
void SdlKeyedWith(benchmark::State& state, bool rle)
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each call sets up its own state and undoes it. A key left on here would turn
    // SdlOpaque into a keyed blit.
    F().sdlSource->SetColorKey(true, kKey);
    F().sdlSource->SetRle(rle);
    for (auto _ : state)
        F().sdlSource->BlitTo(*F().sdlTarget);
    F().sdlSource->SetRle(false);
    F().sdlSource->SetColorKey(false, 0);
    Pixels(state);
}
void SdlKeyed(benchmark::State& state) { SdlKeyedWith(state, false); }
// SDL at its best for keyed sprites: the source run-length encoded once, at the first blit.
void SdlKeyedRle(benchmark::State& state) { SdlKeyedWith(state, true); }
void SdlOpaque(benchmark::State& state)
{
    // Relies on the source having no key, no RLE and full surface alpha, which the other SDL
    // benchmarks restore.
    for (auto _ : state)
        F().sdlSource->BlitTo(*F().sdlTarget);
    Pixels(state);
}
// SDL's alpha weighs the source while our level weighs the target, hence 255 - 77 = 178. The
// shares are close but not equal: 178/255 is about 0.70 of the source, against 23/32, about 0.72.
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
    // Not undone afterwards, because no other benchmark uses this surface.
    F().sdlArgbSource->UsePixelAlpha();
    for (auto _ : state)
        F().sdlArgbSource->BlitTo(*F().sdlTarget);
    Pixels(state);
}
void SdlPresentConversion(benchmark::State& state)
{
    // The two surfaces differ in format, so this blit converts 16-bit pixels to 32-bit ones, as
    // OursPresentConversion does with its own routine.
    for (auto _ : state)
        F().sdlTarget->BlitTo(*F().sdlXrgb);
    Pixels(state);
}

// Each row holds a label, our benchmark and the SDL one it is compared with. The names must match
// those registered in main exactly. Two of our benchmarks appear twice, each against two SDL
// variants.
const std::vector<bench::Ratio> kRatios = {
    {"colour-keyed blit, SDL with RLE", "Ours/KeyedBlit", "SDL/KeyedBlitRle"},
    {"colour-keyed blit, SDL without RLE", "Ours/KeyedBlit", "SDL/KeyedBlit"},
    {"opaque blit", "Ours/OpaqueBlit", "SDL/OpaqueBlit"},
    {"50% blend", "Ours/Blend50", "SDL/Blend50"},
    {"blend at any level", "Ours/BlendLevel", "SDL/BlendLevel"},
    {"per-pixel keyed blend", "Ours/BlendKeyed", "SDL/BlendKeyed"},
    {"per-pixel keyed blend vs ARGB alpha", "Ours/BlendKeyed", "SDL/PixelAlphaArgb"},
    {"present conversion", "Ours/PresentConversion", "SDL/PresentConversion"},
};

}  // namespace

int main(int argc, char** argv)
{
    // A new comparison needs its benchmarks registered here, before the run starts, as well as a
    // row in kRatios.
    benchmark::RegisterBenchmark("Ours/KeyedBlit", OursKeyed);
    benchmark::RegisterBenchmark("SDL/KeyedBlit", SdlKeyed);
    benchmark::RegisterBenchmark("SDL/KeyedBlitRle", SdlKeyedRle);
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
    return bench::RunAndPrintRatios(argc, argv, "800x600 RGB565, one whole-surface operation", kRatios);
}

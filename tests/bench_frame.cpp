// A whole game frame drawn through our own frame-image code, side by side with the same frame
// drawn by SDL at its best: the 800x600 background copied onto the page, 200 colour-keyed
// sprites of game sizes (40 distinct images, some cut by the page edges, 20 of them at 50%),
// six shadowed texts (pre-rendered into keyed images, as labels are) and the page converted
// for presenting. Ours runs with the surface mirrors on (the game's configuration) and off.
#include "support/bench_ratios.h"

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/pixelops.h"
#include "platform/sdl_reference.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// Full red and blue with no green in RGB565. The generators keep their drawn pixels off this
// value, since a drawn pixel equal to it would turn into a hole.
constexpr std::uint16_t kKey = 0xF81F;
constexpr int kImages = 40, kSprites = 200, kTranslucentEvery = 10, kTexts = 6;
using platform::SdlReferenceSurface;

struct Picture {
    int width, height;
    std::vector<std::uint16_t> pixels;
};

// Advances the caller's state and returns it, so a seed fixes the whole sequence and both
// renderers get the same scene on every run. Unsigned overflow wraps by definition. The low bits
// of such a generator repeat quickly, which is why callers shift them away.
unsigned Next(unsigned& state) { return state = state * 1103515245u + 12345u; }

// A rounded body with a darker rim, a highlight and a transparent notch: what a game piece,
// button or icon looks like to a blitter.
Picture MakeSprite(int width, int height, unsigned seed)
{
    // Filled with the key first, so the pixels that the loop skips stay transparent.
    Picture p{width, height, std::vector<std::uint16_t>(static_cast<size_t>(width) * height, kKey)};
    // The mask clears the lowest bit of each channel. Red therefore never reaches 31, and the body
    // can't equal the key. It also leaves room for the x & 3 added below: blue 30 + 3 = 33 carries
    // into the cleared green bit and no further.
    const std::uint16_t body = static_cast<std::uint16_t>((Next(seed) >> 8) & 0xF7DE);
    // Halves all three channels at once; the mask drops the bits that the shift pushes from one
    // channel into the next.
    const std::uint16_t rim = static_cast<std::uint16_t>((body >> 1) & 0x7BEF);
    // The centre falls between pixels for even sizes: 11.5 for a width of 24.
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / (width / 2.0), dy = (y - cy) / (height / 2.0), r = dx * dx + dy * dy;
            // Outside the ellipse, or inside the notch. For a 24x24 sprite the notch is rows 9 to
            // 11 and columns 13 to 17.
            if (r > 1.0 || (y > height / 3 && y < height / 2 && x > width / 2 && x < width * 3 / 4))
                continue;
            std::uint16_t& out = p.pixels[static_cast<size_t>(y) * width + x];
            // The rim is tested first, then the white highlight at the upper left. The rest of the
            // body changes colour from pixel to pixel in a cycle of four, so it isn't one flat
            // run.
            out = r > 0.8 ? rim : (dx < -0.2 && dy < -0.2 && r < 0.3) ? 0xFFFF : static_cast<std::uint16_t>(body + (x & 3));
        }
    return p;
}

// A line of letter-like strokes with a black shadow one pixel down and right.
Picture MakeText(int width, int height, unsigned seed)
{
    Picture p{width, height, std::vector<std::uint16_t>(static_cast<size_t>(width) * height, kKey)};
    // Checks the right and bottom edges only; the loops below start at 2 and 4, so coordinates are
    // never negative.
    auto put = [&](int x, int y, std::uint16_t v) {
        if (x < width && y < height)
            p.pixels[static_cast<size_t>(y) * width + x] = v;
    };
    // The shadow goes first, so that the yellow letters of the second pass cover it where they
    // overlap.
    for (int pass = 0; pass < 2; ++pass) {
        // Restarting from the same seed gives both passes the same letters; otherwise the shadow
        // would not match its text.
        unsigned state = seed;
        const int shift = pass == 0 ? 1 : 0;
        const std::uint16_t colour = pass == 0 ? 0x0000 : 0xFFE0;
        // Letters are 9 pixels wide with a gap of 2. A width of 200 holds 18 of them, the last
        // starting at 189.
        for (int letter = 2; letter + 9 < width; letter += 11) {
            const unsigned shape = Next(state) >> 16;
            for (int y = 4; y < height - 5; ++y)
                for (int x = 0; x < 9; ++x) {
                    // The left stem is always drawn; the four low bits of shape each switch on one
                    // more stroke.
                    const bool stroke = x < 2 || (shape & 1 && x > 6) || (shape & 2 && (y == 4 || y == 5)) ||
                                        (shape & 4 && y == height / 2) || (shape & 8 && y >= height - 7);
                    if (stroke)
                        put(letter + x + shift, y + shift, colour);
                }
        }
    }
    return p;
}

Picture MakeBackground()
{
    Picture p{kWidth, kHeight, std::vector<std::uint16_t>(static_cast<size_t>(kWidth) * kHeight)};
    // Red is y / 4 cut to five bits by the cast, so it starts again every 128 rows: at y = 128, 32
    // << 11 is 65536, which becomes 0. Green reaches only 49 at the right edge and fits its six
    // bits.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<std::uint16_t>(((y / 4) << 11) | ((x / 16) << 5) | 12);
    return p;
}

// Game sizes: pieces, cells, buttons, icons, cars.
constexpr int kSizes[][2] = {{24, 24}, {32, 32}, {48, 48}, {64, 48}, {80, 64}, {96, 96}, {128, 64}, {40, 120}};

struct Scene {
    Picture background = MakeBackground();
    std::vector<Picture> images, texts;
    struct Placed {
        // The index refers to images for entries in sprites, and to texts for entries in labels.
        int image, x, y;  // top-left
        bool translucent;
    };
    std::vector<Placed> sprites, labels;

    Scene()
    {
        // Five images of each of the eight sizes, each with its own seed.
        for (int i = 0; i < kImages; ++i)
            images.push_back(MakeSprite(kSizes[i % 8][0], kSizes[i % 8][1], 7u * i + 3u));
        unsigned state = 99;
        for (int i = 0; i < kSprites; ++i) {
            const int image = static_cast<int>(Next(state) >> 16) % kImages;
            // Spread a little past the page on every side, so that some sprites are cut.
            const int x = static_cast<int>(Next(state) >> 16) % (kWidth + 80) - 60;
            // y runs from -60 to 619 and x from -60 to 819, so a small sprite can also land wholly
            // outside the page.
            const int y = static_cast<int>(Next(state) >> 16) % (kHeight + 80) - 60;
            sprites.push_back({image, x, y, i % kTranslucentEvery == 0});
        }
        for (int i = 0; i < kTexts; ++i) {
            texts.push_back(MakeText(200 + 20 * i, 28, 5u + i));
            labels.push_back({i, 300 - 10 * i, 40 + 90 * i, false});
        }
    }
};

// Built on the first call and constant from then on, so both renderers read the same pixels and
// positions.
const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

void Copy(CDirSurf& surface, const Picture& p)
{
    // The picture's rows are packed without padding, so the byte count is simply two per pixel:
    // 1152 for 24x24.
    surface.CopyRows(reinterpret_cast<const BYTE*>(p.pixels.data()), p.pixels.size() * 2, 0);
}

// Ours: frame images and sprites as the game makes and draws them.
class OurFrame {
public:
    OurFrame(DirectDrawMgr& mgr, bool mirrors)
    {
        const Scene& scene = TheScene();
        // The manager is shared by both OurFrame objects, so the switch is set again before each
        // one creates its surfaces.
        mgr.SetMirrorSwitch(mirrors ? 1 : 0);
        page = mgr.CreateSurface(kWidth, kHeight, 0, 0, kNoColorKey);
        background = mgr.CreateSurface(kWidth, kHeight, 0, 0, kNoColorKey);
        Copy(*background, scene.background);
        auto frameOf = [&](const Picture& p) {
            auto frame = std::make_unique<CSpriteFrame>();
            frame->CreateBlank(mgr, p.width, p.height, true, false);
            Copy(*frame->Surface(), p);
            return frame;
        };
        for (const Picture& p : scene.images)
            frames.push_back(frameOf(p));
        for (const Picture& p : scene.texts)
            textFrames.push_back(frameOf(p));
        // Keeps a plain pointer to the frame. The frames sit behind unique_ptr, so their addresses
        // hold even when the vectors grow.
        auto place = [this](const Scene::Placed& s, CSpriteFrame* frame) {
            auto d = std::make_unique<CDrawable>();
            d->Init(s.x + frame->m_nHotX, s.y + frame->m_nHotY, nullptr);  // positions are hot spots
            if (s.translucent)
                d->m_nRenderFlags |= kRenderTranslucent;
            // Set on every drawable, but only those flagged above ask for translucency; 128 of 255
            // is about half.
            d->m_nAlpha = 128;
            sprites.push_back({frame, std::move(d)});
        };
        for (const Scene::Placed& s : scene.sprites)
            place(s, frames[static_cast<size_t>(s.image)].get());
        // Labels are placed after the sprites and so are drawn over them, the same order as in
        // SdlFrame.
        for (const Scene::Placed& s : scene.labels)
            place(s, textFrames[static_cast<size_t>(s.image)].get());
        // Sized once here so that Draw doesn't allocate.
        converted.resize(static_cast<size_t>(kWidth) * kHeight);
    }

    void Draw()
    {
        // With a mirror in use the background is copied twice per frame, to the mirror and to the
        // page itself, and that cost belongs to the measured frame.
        if (page->DrawsOnMirror())
            page->BltFastMirror(0, 0, background, nullptr, DDBLTFAST_WAIT);
        page->BltFast(0, 0, background, nullptr, DDBLTFAST_WAIT);
        for (auto& [frame, drawable] : sprites)
            frame->Draw(*drawable, page, 0);
        IDirectDrawSurface3* shown = page->MainSurface();
        // Goes row by row because the surface's pitch may be wider than its pixels, while the
        // converted image is packed.
        for (int y = 0; y < kHeight; ++y)
            platform::pixels::Expand565ToXrgb8888(converted.data() + static_cast<size_t>(y) * kWidth,
                                                  reinterpret_cast<const std::uint16_t*>(shown->Pixels() + y * shown->Pitch()),
                                                  kWidth);
        // Nothing reads the result, so this keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(converted.data());
    }

private:
    CDirSurf* page = nullptr;
    CDirSurf* background = nullptr;
    std::vector<std::unique_ptr<CSpriteFrame>> frames, textFrames;
    std::vector<std::pair<CSpriteFrame*, std::unique_ptr<CDrawable>>> sprites;
    std::vector<std::uint32_t> converted;
};

// SDL at its best: every keyed source run-length encoded, and the translucent sprites drawn
// from their own copies whose alpha never changes (a change would re-encode them).
class SdlFrame {
public:
    SdlFrame()
    {
        using F = SdlReferenceSurface::Format;
        const Scene& scene = TheScene();
        page = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kRgb565);
        shown = std::make_unique<SdlReferenceSurface>(kWidth, kHeight, F::kArgb8888);
        background = Make(scene.background, false, false);
        // Both lists get a copy of every image, so one index serves either of them in Draw.
        for (const Picture& p : scene.images) {
            opaque.push_back(Make(p, true, false));
            translucent.push_back(Make(p, true, true));
        }
        for (const Picture& p : scene.texts)
            texts.push_back(Make(p, true, false));
    }

    void Draw()
    {
        const Scene& scene = TheScene();
        background->BlitTo(*page);
        for (const Scene::Placed& s : scene.sprites)
            (s.translucent ? translucent : opaque)[static_cast<size_t>(s.image)]->BlitTo(*page, s.x, s.y);
        for (const Scene::Placed& s : scene.labels)
            texts[static_cast<size_t>(s.image)]->BlitTo(*page, s.x, s.y);
        // The blit from RGB565 to ARGB8888 does the conversion, the counterpart of the expansion
        // loop in OurFrame.
        page->BlitTo(*shown);
        benchmark::DoNotOptimize(shown->Pixels());
    }

private:
    static std::unique_ptr<SdlReferenceSurface> Make(const Picture& p, bool keyed, bool half)
    {
        auto s = std::make_unique<SdlReferenceSurface>(p.width, p.height, SdlReferenceSurface::Format::kRgb565);
        for (int y = 0; y < p.height; ++y)
            std::memcpy(s->Pixels() + y * s->Pitch(), p.pixels.data() + static_cast<size_t>(y) * p.width,
                        static_cast<size_t>(p.width) * 2);
        if (keyed) {
            s->SetColorKey(true, kKey);
            s->SetRle(true);
        }
        // The same 128 that OurFrame gives its drawables, so both sides blend alike.
        if (half)
            s->SetSurfaceAlpha(128);
        return s;
    }

    std::unique_ptr<SdlReferenceSurface> page, shown, background;
    std::vector<std::unique_ptr<SdlReferenceSurface>> opaque, translucent, texts;
};

struct Worlds {
    // Declared first, so it is destroyed after the frames that were built from it.
    DirectDrawMgr mgr;
    std::unique_ptr<OurFrame> withMirrors, withoutMirrors;
    SdlFrame sdl;

    Worlds()
    {
        // The key and the manager's Init come before the frames, whose constructors create
        // surfaces at once. The SDL frame is already built by now; it takes kKey directly and
        // needs neither.
        g_nTransparentColor = kKey;
        mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL);
        withMirrors = std::make_unique<OurFrame>(mgr, true);
        withoutMirrors = std::make_unique<OurFrame>(mgr, false);
    }
};

Worlds& W()
{
    static Worlds worlds;
    return worlds;
}

void OursWithMirrors(benchmark::State& state)
{
    for (auto _ : state)
        W().withMirrors->Draw();
}
void OursWithoutMirrors(benchmark::State& state)
{
    for (auto _ : state)
        W().withoutMirrors->Draw();
}
void SdlWithRle(benchmark::State& state)
{
    for (auto _ : state)
        W().sdl.Draw();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Ours/FrameMirrorsOn", OursWithMirrors)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ours/FrameMirrorsOff", OursWithoutMirrors)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SDL/FrameRle", SdlWithRle)->Unit(benchmark::kMicrosecond);
    // Each row pairs two benchmarks by the names registered above, so a renamed benchmark must be
    // renamed here too.
    return bench::RunAndPrintRatios(argc, argv, "A realistic 800x600 RGB565 frame",
                                    {{"frame, game's configuration (mirrors on)", "Ours/FrameMirrorsOn", "SDL/FrameRle"},
                                     {"frame, mirrors off", "Ours/FrameMirrorsOff", "SDL/FrameRle"}});
}

/*
 * Checks the DirectDraw-style surface layer pixel by pixel, then the presenter that carries the
 * primary surface to the frame buffer and the window. The fixture tests build small surfaces from
 * one device, load known 16-bit values, run a blit, fill or lock, and compare the whole result
 * with a hand-worked picture. The two presenter tests open a test window first and manage device
 * and surfaces themselves, because the window has to outlive both. Their data path runs from a
 * page or back buffer through Blt or Flip on the primary to the frame read back from the platform
 * layer.
 */
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "platform/pixelops.h"
#include "platform/present.h"

#include <cstring>
#include <vector>

namespace {

// A device at the normal (windowed) level and helpers to make and read small 16-bit surfaces.
class Surfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectDrawCreate(0, &device, nullptr), DD_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    // Surfaces go before the device, and the live count is read last, so a surface a test created
    // without adding it to `made` shows up here as a failure. A test must not release a surface
    // that is in `made`, or it would be released twice.
    void TearDown() override
    {
        for (auto* s : made)
            s->Release();
        device->Release();
        EXPECT_EQ(LiveSurfaceCountForTest(), 0);
    }
    // With `bits` at 0 the pixel format flag stays off and the device picks the depth, which the
    // 16-bit helpers below take to be two bytes a pixel. The fixture owns the returned surface
    // through `made`.
    IDirectDrawSurface3* Make(int w, int h, DWORD caps = 0, int bits = 0)
    {
        DDSURFACEDESC desc{};
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (bits ? DDSD_PIXELFORMAT : 0);
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        desc.ddsCaps.dwCaps = caps;
        desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits);
        IDirectDrawSurface3* s = nullptr;
        EXPECT_EQ(device->CreateSurface(&desc, &s, nullptr), DD_OK);
        made.push_back(s);
        return s;
    }
    // Rows are found through the pitch, not the width, since a row may be padded: pixel (2, 1)
    // sits at Pitch() + 4 bytes. Coordinates are not checked, and the two-byte step makes this
    // meaningful on 16-bit surfaces only.
    static std::uint16_t At(IDirectDrawSurface3* s, int x, int y)
    {
        std::uint16_t v;
        std::memcpy(&v, s->Pixels() + y * s->Pitch() + x * 2, 2);
        return v;
    }
    static void Set(IDirectDrawSurface3* s, int x, int y, std::uint16_t v) { std::memcpy(s->Pixels() + y * s->Pitch() + x * 2, &v, 2); }
    // Row-major 16-bit values into a surface of the same size.
    static void Load(IDirectDrawSurface3* s, const std::vector<std::uint16_t>& values)
    {
        // `values` must hold at least width times height entries, as the index is unchecked; on a
        // 3x2 surface pixel (2, 1) takes entry 1 * 3 + 2 = 5.
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                Set(s, x, y, values[static_cast<size_t>(y * s->Width() + x)]);
    }
    // Leaves the row padding out, so the result compares directly with a row-major list whatever
    // the pitch is.
    static std::vector<std::uint16_t> Read(IDirectDrawSurface3* s)
    {
        std::vector<std::uint16_t> out;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                out.push_back(At(s, x, y));
        return out;
    }
    IDirectDraw2* device = nullptr;
    std::vector<IDirectDrawSurface3*> made;
};

constexpr std::uint16_t K = 0xF81F;  // magenta, the key

// Runs each case on fresh surfaces so that one result can't leak into the next. The 9s show which
// destination pixels were left alone. With both mirrors the source turns into K 5 4 / 3 K 1, and
// the key then leaves 9 in place of each K. The one-column case squeezes three columns into column
// 1 and keeps source column 0, giving 1 and 4.
TEST_F(Surfaces, BltSemanticsTable)
{
    // Source 3x2: 1 K 3 / 4 5 K ; destination starts at 9 everywhere.
    const std::vector<std::uint16_t> source = {1, K, 3, 4, 5, K};
    struct Case {
        const char* what;
        DWORD flags;
        DWORD fx;
        RECT dest;
        std::vector<std::uint16_t> expected;  // destination 3x2 afterwards
    } cases[] = {
        {"opaque copy", DDBLT_WAIT, 0, {0, 0, 3, 2}, {1, K, 3, 4, 5, K}},
        {"source key", DDBLT_WAIT | DDBLT_KEYSRC, 0, {0, 0, 3, 2}, {1, 9, 3, 4, 5, 9}},
        {"mirror left-right", DDBLT_DDFX, DDBLTFX_MIRRORLEFTRIGHT, {0, 0, 3, 2}, {3, K, 1, K, 5, 4}},
        {"mirror up-down", DDBLT_DDFX, DDBLTFX_MIRRORUPDOWN, {0, 0, 3, 2}, {4, 5, K, 1, K, 3}},
        {"both mirrors keyed", DDBLT_DDFX | DDBLT_KEYSRC, DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN, {0, 0, 3, 2}, {9, 5, 4, 3, 9, 1}},
        {"shrink to one column", DDBLT_WAIT, 0, {1, 0, 2, 2}, {9, 1, 9, 9, 4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* src = Make(3, 2);
        auto* dst = Make(3, 2);
        Load(src, source);
        Load(dst, std::vector<std::uint16_t>(6, 9));
        // The key is set in every case, even the unkeyed ones, to prove that a key stored on the
        // source has no effect until DDBLT_KEYSRC asks for it.
        DDCOLORKEY key{K, K};
        ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        DDBLTFX fx{};
        fx.dwDDFX = c.fx;
        ASSERT_EQ(dst->Blt(&c.dest, src, nullptr, c.flags, &fx), DD_OK);
        EXPECT_EQ(Read(dst), c.expected);
    }
}

// Destination column x takes source column x * 2 / 5 rounded down, so columns 0 to 4 read 0, 0, 0,
// 1, 1. A filtering stretch would produce values between 10 and 20. The single source row serves
// both destination rows.
TEST_F(Surfaces, StretchIsPointSampled)
{
    auto* src = Make(2, 1);
    auto* dst = Make(5, 2);
    Load(src, {10, 20});
    RECT d{0, 0, 5, 2};
    ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Read(dst), (std::vector<std::uint16_t>{10, 10, 10, 20, 20, 10, 10, 10, 20, 20}));
}

TEST_F(Surfaces, RectanglesOutsideAreRefusedNotClipped)
{
    auto* src = Make(4, 4);
    auto* dst = Make(4, 4);
    Load(dst, std::vector<std::uint16_t>(16, 7));
    // In order: starts left of the surface, ends one column past the width of 4, has no width, and
    // has its right edge before its left. Each is tried as blit destination, blit source, fill
    // area and lock area.
    const RECT bad[] = {{-1, 0, 3, 3}, {0, 0, 5, 4}, {2, 2, 2, 3}, {3, 1, 1, 2}};
    for (const RECT& r : bad) {
        EXPECT_EQ(dst->Blt(&r, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(dst->Blt(nullptr, src, &r, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
        DDBLTFX fx{};
        EXPECT_EQ(dst->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
        DDSURFACEDESC desc{};
        EXPECT_EQ(dst->Lock(&r, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    }
    // A 2x2 block placed at column 3 or row 3 would need index 4, one past the last. BltFast takes
    // only a position, so the size that overflows comes from the source rectangle.
    RECT s{0, 0, 2, 2};
    EXPECT_EQ(dst->BltFast(3, 0, src, &s, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->BltFast(0, 3, src, &s, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    // An error code alone would not rule out a partial write; the untouched 7s do.
    EXPECT_EQ(Read(dst), std::vector<std::uint16_t>(16, 7));
}

// The keyed copy at column 1 skips K, leaving 1 there, and puts 5 in column 2. The plain copy at
// column 0 then writes K and 5 over columns 0 and 1, while column 2 keeps its 5 from before.
TEST_F(Surfaces, BltFastHonoursTheKeyOnlyWhenAsked)
{
    auto* src = Make(2, 1);
    auto* dst = Make(3, 1);
    Load(src, {K, 5});
    DDCOLORKEY key{K, K};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    Load(dst, {1, 1, 1});
    ASSERT_EQ(dst->BltFast(1, 0, src, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(Read(dst), (std::vector<std::uint16_t>{1, 1, 5}));
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Read(dst), (std::vector<std::uint16_t>{K, 5, 5}));
}

// Source columns 0 to 3 move one to the right onto themselves. A plain left-to-right pixel copy
// would read back what it had just written and end as 1 1 1 1 1, so the blit has to cope with the
// overlap.
TEST_F(Surfaces, OverlappingBlitWithinOneSurface)
{
    auto* s = Make(5, 1);
    Load(s, {1, 2, 3, 4, 5});
    RECT from{0, 0, 4, 1};
    ASSERT_EQ(s->BltFast(1, 0, s, &from, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Read(s), (std::vector<std::uint16_t>{1, 1, 2, 3, 4}));
}

TEST_F(Surfaces, FillAndLockWithPitch)
{
    auto* s = Make(3, 3);  // 6 bytes a row, padded
    EXPECT_GE(s->Pitch(), 6);
    DDBLTFX fx{};
    fx.dwFillColor = 0x1234;
    RECT r{1, 1, 3, 3};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // Right and bottom edges are exclusive: the rectangle 1,1,3,3 covers columns and rows 1 and 2.
    // The zeros also show that a new surface starts out black.
    EXPECT_EQ(Read(s), (std::vector<std::uint16_t>{0, 0, 0, 0, 0x1234, 0x1234, 0, 0x1234, 0x1234}));
    DDSURFACEDESC desc{};
    // Locking a part returns a pointer to that part's first pixel, here column 2 of row 1, while
    // the pitch stays that of the whole surface. One pitch further on is therefore column 2 of row
    // 2.
    RECT one{2, 1, 3, 3};
    ASSERT_EQ(s->Lock(&one, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.lPitch, s->Pitch());
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xF800u);
    auto* p = static_cast<BYTE*>(desc.lpSurface);
    const std::uint16_t v = 0x0042;
    std::memcpy(p + desc.lPitch, &v, 2);  // row 2, column 2
    s->Unlock(nullptr);
    EXPECT_EQ(At(s, 2, 2), 0x0042);
}

TEST_F(Surfaces, DepthsOtherThan16CopyAndMismatchIsRefused)
{
    auto* a = Make(2, 1, 0, 24);
    auto* b = Make(2, 1, 0, 24);
    auto* c = Make(2, 1, 0, 32);
    BYTE px[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(a->Pixels(), px, 6);
    // The key is the second pixel's bytes 4, 5, 6 read as a little-endian number, 0x060504.
    DDCOLORKEY key{0x060504, 0x060504};
    a->SetColorKey(DDCKEY_SRCBLT, &key);
    // DDBLT_DDFX promises an effects structure, so passing none is an error, not a blit without
    // effects.
    ASSERT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_KEYSRC | DDBLT_DDFX, nullptr), DDERR_INVALIDPARAMS);
    DDBLTFX fx{};
    fx.dwDDFX = DDBLTFX_MIRRORLEFTRIGHT;
    ASSERT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_KEYSRC | DDBLT_DDFX, &fx), DD_OK);
    EXPECT_EQ(b->Pixels()[3], 1);  // pixel 0 lands mirrored at pixel 1; the keyed pixel is skipped
    // The keyed second pixel would have landed here after mirroring; the zero shows it was
    // skipped.
    EXPECT_EQ(b->Pixels()[0], 0);
    EXPECT_EQ(c->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
}

// Surfaces go to video memory unless system memory is asked for, and only the video ones are lost.
// While lost, a surface refuses locks and can't serve as a blit source either, even for a healthy
// destination.
TEST_F(Surfaces, PlacementAndLossRestore)
{
    auto* video = Make(2, 2);
    auto* system = Make(2, 2, DDSCAPS_SYSTEMMEMORY);
    DDSCAPS caps{};
    video->GetCaps(&caps);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_VIDEOMEMORY);
    system->GetCaps(&caps);
    EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    Set(video, 0, 0, 77);
    LoseSurfacesForTest();
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    DDSURFACEDESC desc{};
    EXPECT_EQ(video->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(system->BltFast(0, 0, video, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(video->Restore(), DD_OK);
    EXPECT_EQ(video->IsLost(), DD_OK);
    EXPECT_EQ(At(video, 0, 0), 0);  // the pixels are gone: the owner reloads them
    // After a loss with this argument set, Restore itself fails, so a caller can't assume that
    // restoring will bring the surface back.
    LoseSurfacesForTest(true);
    EXPECT_EQ(video->Restore(), DDERR_WRONGMODE);
}

// Runs without opening a window, so the frame has to be readable from the frame buffer alone. The
// primary is described by its caps only and gets its size from the layer.
TEST_F(Surfaces, HeadlessPrimaryPresentsIntoTheFrameBuffer)
{
    DDSURFACEDESC desc{};
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface3* primary = nullptr;
    ASSERT_EQ(device->CreateSurface(&desc, &primary, nullptr), DD_OK);
    made.push_back(primary);
    EXPECT_EQ(primary->Width(), 800);
    // The refused second primary is not added to `made`, as there is nothing to release.
    IDirectDrawSurface3* secondPrimary = nullptr;
    EXPECT_EQ(device->CreateSurface(&desc, &secondPrimary, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    auto* page = Make(800, 600);
    DDBLTFX fx{};
    fx.dwFillColor = 0xF800;  // red
    page->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // The count is read after the page fill and compared as a difference, so the test doesn't
    // depend on presents made earlier in the process.
    const int before = platform::PresentCount();
    ASSERT_EQ(primary->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(platform::PresentCount(), before + 1);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPresentedFrameRgb888(rgb, w, h));
    ASSERT_EQ(w * h * 3, static_cast<int>(rgb.size()));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
}

TEST(Presenter, WindowAndFullScreenUnderTheDummyDriver)
{
    ASSERT_TRUE(platform::OpenTestWindow(800, 600));
    IDirectDraw2* device = nullptr;
    ASSERT_EQ(DirectDrawCreate(0, &device, nullptr), DD_OK);
    // Both passes use the same device, window first, so the second also checks the switch from one
    // mode to the other.
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, fullScreen ? DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE : DDSCL_NORMAL), DD_OK);
        EXPECT_EQ(platform::IsPresenterFullScreen(), fullScreen);
        EXPECT_EQ(platform::MainWindowIsFullScreen(), fullScreen);
        if (fullScreen) {
            ASSERT_EQ(device->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
        }
        DDSURFACEDESC desc{};
        // The back buffer count below is filled in for both passes but flagged as valid only for
        // full screen, where the primary is created as a flipping chain.
        desc.dwFlags = DDSD_CAPS | (fullScreen ? DDSD_BACKBUFFERCOUNT : 0);
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (fullScreen ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
        desc.dwBackBufferCount = 1;
        IDirectDrawSurface3* primary = nullptr;
        ASSERT_EQ(device->CreateSurface(&desc, &primary, nullptr), DD_OK);
        EXPECT_TRUE(platform::PresenterHasRenderer());
        std::uint16_t green = 0x07E0;
        if (fullScreen) {
            DDSCAPS caps{DDSCAPS_BACKBUFFER};
            IDirectDrawSurface3* back = nullptr;
            ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
            DDBLTFX fx{};
            fx.dwFillColor = green;
            back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
            ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            std::uint16_t old;
            std::memcpy(&old, back->Pixels(), 2);
            EXPECT_NE(old, green);  // the back buffer now holds the old front page
        } else {
            // A partial present reaching past the screen is clipped by the clipper.
            IDirectDrawClipper* clipper = nullptr;
            device->CreateClipper(0, &clipper, nullptr);
            primary->SetClipper(clipper);
            // The test gives up its own reference before the blit, which therefore relies on the
            // primary holding on to the clipper.
            clipper->Release();
            DDBLTFX fx{};
            fx.dwFillColor = green;
            // Only columns 700 to 799 and rows 500 to 599 are on the 800x600 screen. The last
            // pixel lies in that part, so the shared check below works for the fill as well as for
            // the flip.
            RECT r{700, 500, 900, 700};
            ASSERT_EQ(primary->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        }
        std::vector<std::uint16_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::ReadPresentedFrame565(frame, w, h));
        EXPECT_EQ(frame[static_cast<size_t>(599 * 800 + 799)], green);
        // The renderer goes away with the primary, not with the device, so the next pass starts
        // without one.
        primary->Release();
        EXPECT_FALSE(platform::PresenterHasRenderer());
        if (fullScreen)
            device->RestoreDisplayMode();
    }
    // The device is still at the exclusive level here; its release must bring the window out of
    // full screen.
    device->Release();
    EXPECT_FALSE(platform::IsPresenterFullScreen());
    EXPECT_FALSE(platform::MainWindowIsFullScreen());
    platform::CloseTestWindow();
}

// An idle game copies the same page onto the screen every frame; the copy skips the rows that
// came out the same, so what changed (anywhere, down to the last row) and a lost screen must
// still reach the frame buffer and the window.
TEST(Presenter, RepeatedPageCopiesShowWhatChanged)
{
    ASSERT_TRUE(platform::OpenTestWindow(800, 600));
    IDirectDraw2* device = nullptr;
    ASSERT_EQ(DirectDrawCreate(0, &device, nullptr), DD_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    // A width of 0 leaves the size flags off, as the primary needs. The caller owns the surface,
    // since there is no fixture to release it.
    auto make = [&](DWORD caps, int w, int h) {
        DDSURFACEDESC desc{};
        desc.dwFlags = DDSD_CAPS | (w ? DDSD_WIDTH | DDSD_HEIGHT : 0);
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        desc.ddsCaps.dwCaps = caps;
        IDirectDrawSurface3* s = nullptr;
        EXPECT_EQ(device->CreateSurface(&desc, &s, nullptr), DD_OK);
        return s;
    };
    IDirectDrawSurface3* primary = make(DDSCAPS_PRIMARYSURFACE, 0, 0);
    IDirectDrawSurface3* page = make(0, 800, 600);
    IDirectDrawSurface3* patch = make(0, 10, 10);
    ASSERT_TRUE(primary && page && patch);
    const auto fill = [](IDirectDrawSurface3* s, std::uint16_t colour) {
        DDBLTFX fx{};
        fx.dwFillColor = colour;
        s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    };
    // Writes straight into memory and bypasses Blt, so the layer gets no notice of the change and
    // the next copy has to find it by itself.
    const auto set = [](IDirectDrawSurface3* s, int x, int y, std::uint16_t v) {
        std::memcpy(s->Pixels() + y * s->Pitch() + x * 2, &v, 2);
    };
    constexpr std::uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF, black = 0;
    // Each present must show these pixels in the frame buffer, in the window and on the primary.
    const auto expectShown = [&](std::initializer_list<std::tuple<int, int, std::uint16_t>> points) {
        std::vector<std::uint16_t> frame;
        std::vector<std::uint32_t> window;
        int fw = 0, fh = 0, ww = 0, wh = 0;
        ASSERT_TRUE(platform::ReadPresentedFrame565(frame, fw, fh));
        ASSERT_TRUE(platform::ReadWindowPixelsForTest(window, ww, wh));
        ASSERT_EQ(ww, 800);
        for (const auto& [x, y, colour] : points) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            std::uint32_t expanded = 0;
            platform::pixels::Expand565ToXrgb8888(&expanded, &colour, 1);
            // The frame buffer and the primary must match exactly. Only the window is compared
            // with a tolerance of 8 per channel, because its pixels have been widened to 32 bits
            // on the way.
            EXPECT_EQ(frame[static_cast<size_t>(y * fw + x)], colour);
            const std::uint32_t shown = window[static_cast<size_t>(y * ww + x)];
            for (int shift : {0, 8, 16})  // SDL widens 5-6-5 its own way: within a step
                EXPECT_NEAR(static_cast<int>((shown >> shift) & 0xFF), static_cast<int>((expanded >> shift) & 0xFF), 8)
                    << std::hex << shown;
            std::uint16_t onPrimary;
            std::memcpy(&onPrimary, primary->Pixels() + y * primary->Pitch() + x * 2, 2);
            EXPECT_EQ(onPrimary, colour);
        }
    };
    const auto copyPage = [&] {
        const int before = platform::PresentCount();
        ASSERT_EQ(primary->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(platform::PresentCount(), before + 1) << "an unchanged copy still counts as a present";
    };

    fill(page, red);
    copyPage();
    copyPage();
    expectShown({{0, 0, red}, {799, 599, red}});
    set(page, 799, 599, green);
    set(page, 0, 300, blue);
    copyPage();
    // Checks the two changed pixels, one of them the very last, and also an unchanged neighbour in
    // the last row, which must keep its red.
    expectShown({{0, 0, red}, {0, 300, blue}, {799, 599, green}, {798, 599, red}});

    // A partial copy from another surface's corner, then the whole page over it again.
    fill(patch, white);
    RECT corner{10, 590, 20, 600}, source{0, 0, 10, 10};
    ASSERT_EQ(primary->Blt(&corner, patch, &source, DDBLT_WAIT, nullptr), DD_OK);
    expectShown({{10, 599, white}, {19, 590, white}, {20, 599, red}});
    // The page is the same as at its last copy, but the primary is not: the patch lies on it.
    // Comparing the page only with its own earlier contents would wrongly skip these rows.
    copyPage();
    expectShown({{10, 599, red}, {19, 590, red}, {799, 599, green}});

    // Lost surfaces come back black: the black page copied onto the black primary must still
    // replace the red picture the window shows.
    LoseSurfacesForTest();
    ASSERT_EQ(primary->Restore(), DD_OK);
    ASSERT_EQ(page->Restore(), DD_OK);
    // Both surfaces are now black, so a comparison of rows finds nothing to copy, yet the window
    // still shows red. The loss itself has to force a full present.
    copyPage();
    expectShown({{0, 0, black}, {799, 599, black}});

    patch->Release();
    page->Release();
    primary->Release();
    device->Release();
    platform::CloseTestWindow();
}

}  // namespace

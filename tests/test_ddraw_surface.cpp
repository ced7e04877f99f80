/*
 * Covers the manager and its surfaces: initialisation and error codes, the pixel format, mirrors,
 * fills, blits, row copies and recovery from loss. A mirror is a second copy that a video memory
 * surface gains once it has been lost and restored, so many tests first force a loss and then
 * compare both copies. The manager owns the surfaces, and releasing it ends them. The restore
 * handler is static, so teardown clears it for the next test.
 */
#include <gtest/gtest.h>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/Primsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "support/surface_loss.h"

#include <cstring>
#include <vector>

namespace {

class Manager : public ::testing::Test {
protected:
    void SetUp() override { Start(1); }
    void TearDown() override
    {
        mgr.Release(1);
        EXPECT_EQ(LiveSurfaceCountForTest(), 0);
        DirectDrawMgr::SetRestoreHandler(nullptr);
    }
    // Releases first, so a test can call it again with another switch value. Surface pointers from
    // before the call are dead afterwards.
    void Start(int mirrors)
    {
        mgr.Release(1);
        mgr.SetMirrorSwitch(mirrors);
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
    }
    static std::uint16_t At(CDirSurf* s, int x, int y, bool mirror = false)
    {
        // Reads the raw surface underneath, so that each copy can be checked by itself. Asking for
        // the mirror needs HasMirror() to be true.
        IDirectDrawSurface3* raw = mirror ? s->MirrorSurface() : s->MainSurface();
        std::uint16_t v;
        std::memcpy(&v, raw->Pixels() + y * raw->Pitch() + x * 2, 2);
        return v;
    }
    DirectDrawMgr mgr;
};

TEST_F(Manager, InitInAWindowKeepsTheDesktopModeAndSortsModes)
{
    EXPECT_EQ(mgr.DisplayDepth(), 16);
    EXPECT_TRUE(mgr.IsWindowed());
    EXPECT_EQ(DirectDrawMgr::Current(), &mgr);
    const auto& modes = mgr.DisplayModes();
    // With fewer than two modes the loop below would compare nothing and pass.
    ASSERT_GE(modes.size(), 2u);
    for (size_t i = 1; i < modes.size(); ++i)
        EXPECT_LE(modes[i - 1].dwWidth, modes[i].dwWidth);
    mgr.Release(1);
    EXPECT_EQ(DirectDrawMgr::Current(), nullptr);
}

TEST_F(Manager, RefusedModeKeepsTheFirstError)
{
    mgr.Release(1);
    EXPECT_EQ(mgr.Init(nullptr, 0, 801, 600, 16, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), 0);
    EXPECT_EQ(mgr.FirstError(), kDisplayErrorDisplayMode);
    mgr.Release(1);
    EXPECT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, 0), 0);  // a bad cooperative level comes later
    // The code survives both Release and the later failure, so the first cause stays readable.
    EXPECT_EQ(mgr.FirstError(), kDisplayErrorDisplayMode);
    mgr.Release(1);
    ASSERT_EQ(mgr.Init(nullptr, 0, 800, 600, 16, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), 1);
    EXPECT_TRUE(GetDisplayPixelFormat().Is565());
    EXPECT_EQ(mgr.DisplayDepth(), 16);
}

TEST_F(Manager, PixelFormatFromMasks)
{
    SetDisplayPixelFormatFromMasks(0x7C00, 0x03E0, 0x001F);
    const DisplayPixelFormat f555 = GetDisplayPixelFormat();
    // The lowest set bit of 0x7C00 is bit 10, and its five bits leave a loss of 8 - 5 = 3.
    EXPECT_EQ(f555.redShift, 10);
    EXPECT_EQ(f555.greenLoss, 3);
    EXPECT_TRUE(f555.Is555());
    SetDisplayPixelFormatFromMasks(0, 0x07E0, 0x001F);
    // An empty mask has no lowest bit, hence -1, and all eight bits of the channel are lost.
    EXPECT_EQ(GetDisplayPixelFormat().redShift, -1);
    EXPECT_EQ(GetDisplayPixelFormat().redLoss, 8);
    SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_TRUE(GetDisplayPixelFormat().Is565());
    EXPECT_EQ(GetDisplayPixelFormat().Pack(255, 0, 255), 0xF81Fu);
}

TEST_F(Manager, MirrorsFromTheFirstLossOnOnlyForVideoMemoryAndNeverThePrimary)
{
    CDirSurf* video = mgr.CreateSurface(8, 4, 0, 0, kNoColorKey);
    CDirSurf* system = mgr.CreateSystemMemorySurface(8, 4, 0, 0, kNoColorKey);
    CDirSurf* primary = mgr.CreatePrimarySurface(0, 0, 0);
    ASSERT_TRUE(video && system && primary);
    EXPECT_FALSE(video->HasMirror()) << "a surface that was never lost has no second copy";
    // The three are lost and restored together, so only their kind can explain which of them gets
    // a mirror.
    ASSERT_TRUE(LoseAndRestore({video, system, primary}));
    EXPECT_TRUE(video->HasMirror());
    EXPECT_FALSE(system->HasMirror());
    EXPECT_FALSE(primary->HasMirror());
    EXPECT_EQ(primary->GetKind(), 1);
    EXPECT_EQ(mgr.SurfaceCount(), 3u);
    mgr.DeleteSurface(system);
    EXPECT_EQ(mgr.SurfaceCount(), 2u);

    LoseSurfacesForTest(true);
    ASSERT_EQ(video->Restore(), DD_OK);
    EXPECT_TRUE(video->HasMirror()) << "re-created after a mode change";

    // This ends the surfaces above. With the switch at 0 not even a loss creates a mirror.
    Start(0);
    CDirSurf* plain = mgr.CreateSurface(8, 4, 0, 0, kNoColorKey);
    ASSERT_TRUE(LoseAndRestore({plain}));
    EXPECT_FALSE(plain->HasMirror());
}

TEST_F(Manager, FillFollowsTheMirrorAndItsBypass)
{
    CDirSurf* s = mgr.CreateSurface(4, 4, 0, 0, kNoColorKey);
    ASSERT_TRUE(LoseAndRestore({s}));
    ASSERT_TRUE(s->HasMirror());
    EXPECT_EQ(s->Fill(0x1111), 1);
    EXPECT_EQ(At(s, 1, 1), 0x1111);
    EXPECT_EQ(At(s, 1, 1, true), 0x1111);
    // With the bypass on, Fill writes the main surface alone, so the mirror keeps the earlier
    // 0x1111.
    s->m_bMirrorBypass = 1;
    EXPECT_EQ(s->Fill(0x2222), 1);
    EXPECT_EQ(At(s, 1, 1), 0x2222);
    EXPECT_EQ(At(s, 1, 1, true), 0x1111);
    EXPECT_EQ(s->FillRect(nullptr, 0), 0);
}

TEST_F(Manager, KeyedBlitsAndSourceChoice)
{
    CDirSurf* sprite = mgr.CreateSurface(2, 1, 0, 0, 0xF81F);
    CDirSurf* page = mgr.CreateSystemMemorySurface(4, 1, 0, 0, kNoColorKey);
    ASSERT_TRUE(LoseAndRestore({sprite}));
    EXPECT_EQ(sprite->GetColorKey(), 0xF81Fu);
    EXPECT_TRUE(sprite->HasColorKey());
    // Draw into the sprite's mirror only: a system-memory page reads the mirror, not video memory.
    const std::uint16_t px[2] = {0xF81F, 0x0042};
    ASSERT_EQ(sprite->CopyRows(reinterpret_cast<const BYTE*>(px), sizeof px, 0), 1);
    DDBLTFX fx{};
    fx.dwFillColor = 0x7777;
    // Fills the raw main surface behind the wrapper's back, so the two copies now differ: 0x7777
    // here, the sprite's own pixels in the mirror.
    sprite->MainSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    page->Fill(0x0001);
    EXPECT_EQ(page->BltFast(1, 0, sprite, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(At(page, 1, 0), 0x0001);
    // 0x7777 here would mean that the blit had read video memory.
    EXPECT_EQ(At(page, 2, 0), 0x0042);
    // Two pixels from column 3 would reach column 4 of a page 4 wide. BltFast refuses this and
    // does not clip.
    EXPECT_EQ(page->BltFast(3, 0, sprite, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
}

TEST_F(Manager, CopyRowsFlipRowsAndShortData)
{
    CDirSurf* s = mgr.CreateSurface(2, 4, 0, 0, kNoColorKey);
    ASSERT_TRUE(LoseAndRestore({s}));
    std::vector<std::uint16_t> rows = {1, 1, 2, 2, 3, 3, 4, 4};
    const auto* bytes = reinterpret_cast<const BYTE*>(rows.data());
    // The closing argument 2 turns the rows over during the copy.
    ASSERT_EQ(s->CopyRows(bytes, rows.size() * 2, 2), 1);
    EXPECT_EQ(At(s, 0, 3), 1);  // the data's first row went into the last surface row
    EXPECT_EQ(At(s, 0, 0), 4);
    EXPECT_EQ(At(s, 0, 0, true), 4);
    // One byte less than four rows of four bytes is refused.
    EXPECT_EQ(s->CopyRows(bytes, rows.size() * 2 - 1, 0), 0);
    ASSERT_EQ(s->FlipRows(), 1);
    EXPECT_EQ(At(s, 0, 0), 1);
    EXPECT_EQ(At(s, 1, 1), 2);
    EXPECT_EQ(At(s, 0, 3), 4);
    // Rows of a given stride.
    s->m_nSourceStride = 6;
    // Rows are 4 bytes wide but 6 apart, and the last needs no padding: 6 * 3 + 4 = 22 bytes. Byte
    // 18 is the start of row 3.
    std::vector<BYTE> strided(6 * 3 + 4, 0);
    strided[18] = 9;
    ASSERT_EQ(s->CopyRows(strided.data(), strided.size(), 0), 1);
    EXPECT_EQ(At(s, 0, 3), 9);
    EXPECT_EQ(s->CopyRows(strided.data(), strided.size() - 1, 0), 0);
}

int g_restores = 0;
int CountRestore()
{
    ++g_restores;
    return 1;
}

TEST_F(Manager, LostSurfaceCallsTheHandlerOnceAndRestoreRecreatesAfterAModeChange)
{
    CDirSurf* s = mgr.CreateSurface(4, 2, 0, 0, kNoColorKey);
    CDirSurf* other = mgr.CreateSurface(4, 2, 0, 0, kNoColorKey);
    EXPECT_EQ(DirectDrawMgr::OnSurfacesLost(), 0);  // no handler yet
    DirectDrawMgr::SetRestoreHandler(CountRestore);
    g_restores = 0;
    LoseSurfacesForTest();
    EXPECT_TRUE(s->IsLost());
    // The handler runs once but only counts and restores nothing, so the blit still reports the
    // loss.
    EXPECT_EQ(s->BltFast(0, 0, other, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(g_restores, 1);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_FALSE(s->IsLost());

    LoseSurfacesForTest(true);
    // Kept only for comparing addresses; Restore() replaces the surface behind it.
    IDirectDrawSurface3* before = s->MainSurface();
    EXPECT_EQ(s->Restore(), DD_OK);  // wrong mode: re-created blank at the same size
    EXPECT_NE(s->MainSurface(), before);
    EXPECT_EQ(s->Width(), 4);
    EXPECT_FALSE(s->IsLost());
    EXPECT_EQ(s->Lock(nullptr) != nullptr, true);
    s->Unlock();
}

TEST_F(Manager, RectangleLockAfterALossPointsAtTheRectangle)
{
    CDirSurf* s = mgr.CreateSurface(8, 8, 0, 0, kNoColorKey);
    // Static because the handler is a plain function pointer, and a lambda that captures cannot
    // become one.
    static CDirSurf* target;
    target = s;
    DirectDrawMgr::SetRestoreHandler([] { return target->Restore() == DD_OK ? 1 : 0; });
    LoseSurfacesForTest();
    const RECT r{2, 3, 4, 5};
    // The lock meets a lost surface, and the handler restores it in the middle of the call. The
    // address must still be that of the rectangle's corner, not of the surface's first pixel.
    BYTE* p = s->Lock(&r);
    ASSERT_NE(p, nullptr);
    s->Unlock();
    // Three rows down and two pixels of two bytes across.
    EXPECT_EQ(p, s->MainSurface()->Pixels() + 3 * s->Pitch() + 2 * 2);
}

TEST_F(Manager, ReloadRulesWithoutALoader)
{
    CDirSurf* s = mgr.CreateSurface(4, 2, 0, 0, kNoColorKey);
    const BYTE data[4] = {1, 2, 3, 4};
    // No image loader is set here, so reloading answers 0 and creating from memory gives null.
    // File names fail alike with no extension and with an unknown one.
    EXPECT_EQ(s->ReloadFromMemory(data, 6, 0, kNoColorKey), 0);
    EXPECT_EQ(s->ReloadFromMemory(data, 3, 4, kNoColorKey), 0);
    EXPECT_EQ(s->ReloadFromFile("picture", kNoColorKey), 0);
    EXPECT_EQ(s->ReloadFromFile("picture.xyz", kNoColorKey), 0);
    EXPECT_EQ(mgr.CreateImageSurfaceFromMemory(data, 6, 4, 0, kNoColorKey), nullptr);
}

}  // namespace

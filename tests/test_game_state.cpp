// The screen base: a screen's assets come from its archive folder under its name and go
// again by that prefix; backgrounds; the per-frame render.
#include <gtest/gtest.h>

#include <vector>

#include "app/Framework.h"
#include "app/GameState.h"
#include "app/StateMgr.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/imaging.h"
#include "platform/present.h"
#include "rez/RezWriter.h"
#include "support/ani_builder.h"
#include "support/image_fixtures.h"

namespace {

std::vector<std::uint8_t> Png(int width, int height, platform::Rgb colour)
{
    platform::RasterImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, colour);
    std::vector<std::uint8_t> out;
    image.EncodePng(out);
    return out;
}

class ScreenBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::OpenTestWindow(800, 600));
        ASSERT_EQ(root.Init(reinterpret_cast<HWND>(1), 800, 600, 16, 0x600), 1);
        const std::vector<std::uint8_t> button = Png(8, 8, {10, 20, 30});
        const std::vector<std::uint8_t> ani = testing_support::BuildAni({{}});
        CRezWriter writer;
        ASSERT_TRUE(writer.AddEntry("TITLE/IMAGES/BUTTONS/PLAY", "01", REZ_PNG, button));
        ASSERT_TRUE(writer.AddEntry("TITLE/IMAGES/LOGO", "01", REZ_PNG, button));
        ASSERT_TRUE(writer.AddEntry("TITLE/ANIS", "SPIN", REZ_ANI, ani));
        // TITLE is stored twice with different pictures, a flat blue PNG and a PCX that is not
        // blue at its top-left, so one pixel shows which type was loaded. BLUE exists as a PNG
        // alone.
        ASSERT_TRUE(writer.AddEntry("TITLE/SCREENS", "TITLE", REZ_PNG, Png(800, 600, {0, 0, 255})));
        ASSERT_TRUE(writer.AddEntry("TITLE/SCREENS", "TITLE", REZ_PCX,
                                    fixtures::MakePcx(fixtures::MakeTestPicture(800, 600), 3)));
        ASSERT_TRUE(writer.AddEntry("TITLE/SCREENS", "BLUE", REZ_PNG, Png(800, 600, {0, 0, 255})));
        ASSERT_TRUE(writer.AddEntry("SCORES/IMAGES/X", "01", REZ_PNG, button));
        ASSERT_TRUE(writer.Write(image));
        ASSERT_TRUE(archive.Open(image.data(), image.size()));
        // The global points into this fixture, so TearDown has to clear it before the members are
        // destroyed.
        g_ScreenServices = {&root, &archive, nullptr};
        // Global assets that no screen may take with it.
        root.m_pImageSetMgr->GetOrCreate("GAME_BUTTONS_OK");
        root.m_pAniMgr->CreateFromMemory("GAME_SPIN", ani.data(), ani.size());
    }
    // Term goes first because leaving the current screen unloads its assets through the root and
    // the services, which must still be in place. The window closes last, after the root has shut
    // down.
    void TearDown() override
    {
        states.Term();
        g_ScreenServices = {};
        root.Shutdown();
        platform::CloseTestWindow();
    }
    std::uint16_t BackPixel(int x, int y)
    {
        CDirSurf* back = root.m_pDisplayPages->BackPage()->Surface();
        const BYTE* bits = back->Lock();
        // Pitch counts bytes, so the row offset is added before the cast; x then steps in 16-bit
        // pixels. (400, 300) lies 300 pitches plus 800 bytes in.
        const std::uint16_t value = reinterpret_cast<const std::uint16_t*>(bits + y * back->Pitch())[x];
        back->Unlock();
        return value;
    }

    CFramework root;
    std::vector<std::uint8_t> image;
    CRezArchive archive;
    CGameStateMgr states;
};

TEST_F(ScreenBase, EnterLoadsTheScreensFolderUnderItsNameAndExitUnloadsByPrefix)
{
    ASSERT_TRUE(states.Change(GS_TITLE));
    // The IMAGES folder drops out of the name and slashes turn into underscores:
    // TITLE/IMAGES/BUTTONS/PLAY gives TITLE_BUTTONS_PLAY. For animations the entry name takes
    // part: SPIN in TITLE/ANIS gives TITLE_SPIN.
    EXPECT_NE(root.m_pImageSetMgr->Find("TITLE_BUTTONS_PLAY"), nullptr);
    EXPECT_NE(root.m_pImageSetMgr->Find("TITLE_LOGO"), nullptr);
    EXPECT_NE(root.m_pAniMgr->Find("TITLE_SPIN"), nullptr);
    EXPECT_EQ(root.m_pImageSetMgr->Find("SCORES_X"), nullptr);

    ASSERT_TRUE(states.Change(GS_SCORES));
    EXPECT_EQ(root.m_pImageSetMgr->Find("TITLE_BUTTONS_PLAY"), nullptr);
    EXPECT_EQ(root.m_pImageSetMgr->Find("TITLE_LOGO"), nullptr);
    EXPECT_EQ(root.m_pAniMgr->Find("TITLE_SPIN"), nullptr);
    EXPECT_NE(root.m_pImageSetMgr->Find("SCORES_X"), nullptr);
    EXPECT_NE(root.m_pImageSetMgr->Find("GAME_BUTTONS_OK"), nullptr) << "global assets survive";
    EXPECT_NE(root.m_pAniMgr->Find("GAME_SPIN"), nullptr);
}

TEST_F(ScreenBase, FlagsSkipLoadingAndUnloading)
{
    ASSERT_TRUE(states.Change(GS_TITLE, 0, 0, STATEF_NOLOAD));
    EXPECT_EQ(root.m_pImageSetMgr->Find("TITLE_LOGO"), nullptr);
    root.m_pImageSetMgr->GetOrCreate("TITLE_KEPT");
    // This replaces the flags given to Change. They are read again on exit, so a flag set after
    // entry still decides whether the screen unloads.
    states.CurrentScreen()->m_nFlags = STATEF_NOUNLOAD;
    ASSERT_TRUE(states.Change(GS_SCORES));
    EXPECT_NE(root.m_pImageSetMgr->Find("TITLE_KEPT"), nullptr);
}

TEST_F(ScreenBase, AScreenWithoutAFolderRunsWithoutAssets)
{
    // The archive has no folder for this screen, yet Change succeeds. LoadBackground fails even
    // for TITLE, which exists in another screen's folder, because the search stays within the
    // screen's own.
    ASSERT_TRUE(states.Change(GS_MENU));
    EXPECT_EQ(states.CurrentScreen()->m_pFolder, nullptr);
    EXPECT_FALSE(states.CurrentScreen()->LoadBackground("TITLE", 1, false));
}

TEST_F(ScreenBase, BackgroundsTryPcxFirstAndKeepTheirName)
{
    ASSERT_TRUE(states.Change(GS_TITLE));
    CGameState* title = states.CurrentScreen();
    // No PCX is named BLUE, so the load falls back to the PNG. Pure blue in 5-6-5 is the low five
    // bits, 0x001F.
    ASSERT_TRUE(title->LoadBackground("Blue", 1, false)) << "names ignore case";
    EXPECT_EQ(BackPixel(0, 0), 0x001F) << "blue";
    EXPECT_STREQ(title->m_szBackground, "Blue");
    ASSERT_TRUE(title->LoadBackground("TITLE", 1, false));
    EXPECT_NE(BackPixel(0, 0), 0x001F) << "the PCX picture, not the PNG one";
    EXPECT_FALSE(title->LoadBackground("MISSING", 1, false));
    EXPECT_FALSE(title->LoadBackground(nullptr, 1, false));
    // Neither the missing name nor the null one replaced the name of the last background that
    // loaded.
    EXPECT_STREQ(title->m_szBackground, "TITLE");
}

TEST_F(ScreenBase, RenderPresentsAndRestoresTheBackPageFromTheBackground)
{
    ASSERT_TRUE(states.Change(GS_TITLE));
    // The third page holds the background. Green there and red on the back page make the copy
    // visible: after the present, the back page must be green.
    root.m_pDisplayPages->ThirdPage()->Surface()->Fill(0x07E0);
    root.m_pDisplayPages->BackPage()->Surface()->Fill(0xF800);
    const int presents = platform::PresentCount();
    states.CurrentScreen()->Render();
    EXPECT_EQ(platform::PresentCount(), presents + 1);
    EXPECT_EQ(BackPixel(400, 300), 0x07E0);

    root.m_pDisplayPages->BackPage()->Surface()->Fill(0xF800);
    // A busy root makes Render skip both the present and the copy, so the red stays.
    root.m_bBusy = 1;
    states.CurrentScreen()->Render();
    EXPECT_EQ(platform::PresentCount(), presents + 1) << "nothing while the root is busy";
    EXPECT_EQ(BackPixel(400, 300), 0xF800);
    root.m_bBusy = 0;
}

TEST_F(ScreenBase, DebugOverlayWritesTheStateLineAtTheBottom)
{
    ASSERT_TRUE(states.Change(GS_TITLE));
    root.m_pDisplayPages->BackPage()->Surface()->Fill(0);
    int fps = 58;
    g_ScreenServices.fps = &fps;
    states.CurrentScreen()->DrawDebugOverlay(" x");
    int red = 0, elsewhere = 0;
    // Reading every second column halves the page locks. Rows 570 to 589 must give more than 20
    // red samples and the remaining rows none.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; x += 2) {
            // The shift is done before the comparison and leaves the five red bits, 0 to 31:
            // 0xF800 gives 31, black gives 0.
            const bool isRed = BackPixel(x, y) >> 11 > 20;
            (y >= 570 && y < 590 ? red : elsewhere) += isRed ? 1 : 0;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(ScreenBase, AfterShutdownExitUnloadsNothingAndDoesNotCrash)
{
    ASSERT_TRUE(states.Change(GS_TITLE));
    // The root goes first here, the reverse of the order in TearDown, so the screen exits when the
    // root that held its assets is already down. TearDown then calls Term and Shutdown again, so
    // both must bear being called twice.
    root.Shutdown();
    states.Term();
    EXPECT_EQ(states.Current(), nullptr);
}

}  // namespace

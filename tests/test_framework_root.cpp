// The framework root: its managers, flags, first failure code and the window/full-screen switch.
#include <gtest/gtest.h>

#include "app/Framework.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/present.h"
#include "platform/window.h"

#include <vector>

namespace {

// Gives a test its own 800 by 600 test window and a root that has not been through Init. The tests
// call Init themselves, because the flags and depth they pass are what they examine. The root is a
// plain member, so gtest builds a new one with the fixture and no error code or flag carries over.
class FrameworkRoot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::OpenTestWindow(800, 600)); }
    void TearDown() override
    {
        // Runs after tests that already shut the root down, that never called Init or whose Init
        // failed, so Shutdown has to accept all of these. It comes before the window closes
        // because the display draws into that window.
        root.Shutdown();
        platform::CloseTestWindow();
    }
    // Any non-null handle: the display draws into the test window.
    HWND window = reinterpret_cast<HWND>(1);
    CFramework root;
};

// A refused Init returns 0, creates nothing and records no error code, so the same root can go
// through a full Init straight afterwards.
TEST_F(FrameworkRoot, InvalidUntilInitAndAfterShutdown)
{
    EXPECT_FALSE(root.IsValid());
    EXPECT_EQ(root.Init(nullptr, 800, 600, 16, FWF_WINDOWED), 0) << "no window";
    EXPECT_EQ(root.m_pSpriteMgr, nullptr) << "nothing is created without a window";
    EXPECT_EQ(root.m_nErrorCode, 0);

    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED | FWF_SYSMEMMIRRORS), 1);
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(root.m_bBusy, 0);
    EXPECT_TRUE(root.IsReadyToDraw());
    root.m_bBusy = 1;  // as while the display switches
    EXPECT_FALSE(root.IsReadyToDraw());
    root.m_bBusy = 0;
    EXPECT_EQ(root.m_nErrorCode, 0);
    EXPECT_EQ(root.m_nDepth, 16);
    EXPECT_TRUE(root.IsWindowed());
    EXPECT_EQ(root.m_pDDrawMgr->MirrorSwitch(), 1);
    EXPECT_EQ(root.m_pDisplayPages->BackPage()->Width(), 800);

    root.Shutdown();
    EXPECT_FALSE(root.IsValid());
    EXPECT_EQ(root.m_pDDrawMgr, nullptr);
    EXPECT_EQ(root.m_pSoundSetMgr, nullptr);
}

TEST_F(FrameworkRoot, DisplayObjectsAnswerTheirTypeIds)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    const CDisplayPages& pages = *root.m_pDisplayPages;
    // Built by hand because the real pages answer the ids of their own types, 2 and 3, and none of
    // them would show the base's id 1.
    const CDisplayBufferBase bare(&root, &root, CDisplayBufferBase::kBackPage, 0);
    // 768 bytes are 256 colours of three bytes. The vector is a temporary that dies at the end of
    // this statement, so its pointer is good just for the call.
    const CPaletteResource* palette = root.m_pPaletteMgr->CreateFromRgb(std::vector<BYTE>(768).data(), 768, "P", 0);
    ASSERT_NE(palette, nullptr);
    struct Row {
        const CFrameworkObject* object;
        int type;
        int id;
    };
    // The numbers walks over mixed lists rely on.
    for (const Row& row : {Row{&bare, 1, 1}, Row{pages.Primary(), 2, 0}, Row{pages.BackPage(), 3, 1},
                           Row{pages.ThirdPage(), 3, 2}, Row{&pages, 15, 0}, Row{root.m_pPaletteMgr.get(), 20, 0},
                           Row{palette, 21, 0}}) {
        // The expected ids are plain numbers, so renumbering a constant fails here. Back and third
        // page share type 3 and differ by their own id, 1 and 2.
        EXPECT_EQ(row.object->GetType(), row.type);
        EXPECT_EQ(row.object->m_nId, row.id) << "type " << row.type;
        EXPECT_EQ(row.object->m_pFramework, &root) << "type " << row.type;
    }
}

TEST_F(FrameworkRoot, ManagersKnowTheirRootAndEachOther)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED | FWF_ANIEVENTSONCE | FWF_TILEMAPFLAG), 1);
    // The list type is spelled out because the managers have different classes; their pointers
    // share no type that could be deduced without it.
    for (const CFrameworkObject* manager :
         std::initializer_list<const CFrameworkObject*>{root.m_pSpriteMgr.get(), root.m_pEffectsList.get(),
                                                        root.m_pImageSetMgr.get(), root.m_pLogicRegistry.get(),
                                                        root.m_pSoundSetMgr.get(), root.m_pAniMgr.get(),
                                                        root.m_pTileMap.get(), root.m_pDisplayPages.get(),
                                                        root.m_pPaletteMgr.get()})
        EXPECT_EQ(manager->m_pFramework, &root);
    // The sprite manager reaches the other managers through this set of services, so its entries
    // must be the root's own objects and not second copies.
    const CSpriteMgr::Services& services = root.m_pSpriteMgr->GetServices();
    EXPECT_EQ(services.logics, root.m_pLogicRegistry.get());
    EXPECT_EQ(services.imageSets, root.m_pImageSetMgr.get());
    EXPECT_EQ(services.animations, root.m_pAniMgr.get());
    EXPECT_NE(services.sounds, nullptr);
    EXPECT_TRUE(services.aniEventsOnce);
    EXPECT_EQ(services.worldView, root.m_pTileMap.get());
    EXPECT_TRUE(root.m_pTileMap->IsValid()) << "an empty map over the whole display";
    // The view's right edge is inclusive: a width of 800 ends at column 799.
    EXPECT_EQ(root.m_pTileMap->ViewRect().right, 799);
    EXPECT_EQ(root.m_pTileMap->m_nFlags & 0x4, 0x4);
    EXPECT_EQ(root.GetDisplayPages(), root.m_pDisplayPages.get());
    EXPECT_TRUE(root.m_pSoundSetMgr->IsValid()) << "bound to a sound system or in no-sound mode";
}

// Follows one unload through three managers. Queued effects and sprites hold pointers to frames of
// the image set, so both must let go when the set disappears.
TEST_F(FrameworkRoot, UnloadedSetsLeaveNoQueuedEffectsOrSpritesBehind)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    CSpriteFrame* kept = root.m_pImageSetMgr->AddBlank("GAME_KEPT", 8, 8, 1, false);
    CSpriteFrame* gone = root.m_pImageSetMgr->AddBlank("LOGO_GONE", 8, 8, 1, false);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    root.m_pEffectsList->AddImage(10, 10, kept, 0);
    root.m_pEffectsList->AddImage(20, 20, gone, 0);
    root.m_pLogicRegistry->Register(DoNothing, "Idle", 0);
    CSprite* shower = root.m_pSpriteMgr->CreateSprite(1, 0, 0, 0, "Idle", 0);
    ASSERT_NE(shower, nullptr);
    ASSERT_NE(shower->SetImageSetFrame("LOGO_GONE", 1), nullptr);
    // The prefix matches LOGO_GONE and not GAME_KEPT, hence one set unloaded. Of the two queued
    // effects one remains, and the sprite that showed the lost frame ends with null set and frame.
    EXPECT_EQ(root.m_pImageSetMgr->UnloadPrefix("LOGO", "_"), 1);
    ASSERT_EQ(root.m_pEffectsList->Items().size(), 1u);
    EXPECT_EQ(shower->m_pImageSet, nullptr);
    EXPECT_EQ(shower->m_pFrameImage, nullptr);
    EXPECT_NE(root.m_pImageSetMgr->Find("GAME_KEPT"), nullptr);
    // Shut down with sets and sprites left: the hook must not outlive the sprite manager.
    root.Shutdown();
}

// The sound set manager still exists without a sound manager and answers for silence itself, so
// the root counts as valid with m_pSoundMgr null.
TEST_F(FrameworkRoot, NoSoundFlagDropsTheSoundManagerAndRunsSilent)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED | FWF_NOSOUND), 1);
    EXPECT_EQ(root.m_pSoundMgr, nullptr);
    EXPECT_TRUE(root.m_pSoundSetMgr->IsNoSound());
    EXPECT_TRUE(root.IsValid());
}

TEST_F(FrameworkRoot, ProgressCallbackIsClearedByShutdown)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    root.m_pProgressCallback = [](CFramework*) {};
    root.Shutdown();
    EXPECT_EQ(root.m_pProgressCallback, nullptr);
}

TEST_F(FrameworkRoot, FailedDisplayKeepsTheFirstCodeAndTheRootBusy)
{
    // A depth the display cannot take fails the pages in full screen.
    EXPECT_EQ(root.Init(window, 800, 600, 13, 0), 0);
    // Kept for the comparison after the retry. Init may be called again on the failed root with no
    // Shutdown in between, and its success does not wipe the recorded code.
    const int first = root.m_nErrorCode;
    EXPECT_EQ(first, 33004) << "the display's own code (its manager's 1004) comes first";
    // Busy stays set after the failure, which keeps IsReadyToDraw false for a root without a
    // working display.
    EXPECT_EQ(root.m_bBusy, 1);
    EXPECT_FALSE(root.IsValid());
    // The retry in a window works; the first code stays.
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(root.m_nErrorCode, first);
}

// Asking for the mode already in use counts as success and returns 1. A real switch leaves the
// root valid, with busy back at 0 and the pages still 800 wide after going both ways.
TEST_F(FrameworkRoot, SwitchesBetweenWindowAndFullScreen)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    EXPECT_EQ(root.SwitchToWindowed(), 1) << "already windowed: nothing changes";
    EXPECT_TRUE(root.IsWindowed());

    ASSERT_EQ(root.SwitchToFullScreen(), 1);
    EXPECT_FALSE(root.IsWindowed());
    EXPECT_TRUE(platform::IsPresenterFullScreen());
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(root.m_bBusy, 0);
    EXPECT_EQ(root.SwitchToFullScreen(), 1) << "already full screen";

    ASSERT_EQ(root.SwitchToWindowed(), 1);
    EXPECT_TRUE(root.IsWindowed());
    EXPECT_FALSE(platform::IsPresenterFullScreen());
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(root.m_pDisplayPages->BackPage()->Width(), 800);
}

// A switch puts back the busy value it found and does not simply clear it. Clearing would let
// drawing start while the application's own toggle is still under way.
TEST_F(FrameworkRoot, SwitchesKeepABusyFlagThatWasSet)
{
    ASSERT_EQ(root.Init(window, 800, 600, 16, FWF_WINDOWED), 1);
    root.m_bBusy = 1;  // the application's toggle holds it around the switch
    ASSERT_EQ(root.SwitchToFullScreen(), 1);
    EXPECT_EQ(root.m_bBusy, 1);
}

TEST_F(FrameworkRoot, SwitchWithoutInitFails)
{
    // Set by hand so that the request is a real change from windowed to full screen, yet with no
    // managers to carry it out. The answer must then be 0.
    root.m_nFlags = FWF_WINDOWED;
    EXPECT_EQ(root.SwitchToFullScreen(), 0);
}

}  // namespace

// The sprite walks by id and state, Logic runs outside the frame, the frame hit test and
// tiling the screen.
#include <gtest/gtest.h>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "sprites/EffectsList.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteUtil.h"
#include "support/sprite_world.h"
#include "support/surface_loss.h"

using testing_support::SpriteWorld;

namespace {

// Runs of the two counting callbacks; the fixture resets it, so tests can compare it with exact
// totals.
int g_calls = 0;

// Copies the state it was called with to m_anUser[2] before overwriting it with 999, so a test can
// see both what a run passed in and whether the old state came back. The 7 shows that the return
// value is handed through.
int StateChanging(CSprite* sprite)
{
    ++g_calls;
    sprite->m_anUser[2] = sprite->m_pLogic->m_nEvent;  // what it was called with
    sprite->m_pLogic->m_nEvent = 999;
    return 7;
}

// Deletes its own sprite while it runs, after which neither the callback nor its caller may use
// the pointer.
int SelfDeleting(CSprite* sprite)
{
    ++g_calls;
    sprite->Manager()->DeleteSprite(sprite);
    return 1;
}

class SpriteUtilTest : public ::testing::Test {
protected:
    SpriteUtilTest()
    {
        g_calls = 0;
        world.logics.Register(DoNothing, "Idle", 0);
        world.logics.Register(StateChanging, "StateChanging", 0);
        world.logics.Register(SelfDeleting, "SelfDeleting", 0);
    }

    CSprite* Make(std::int32_t id, std::int32_t state)
    {
        CSprite* sprite = world.sprites.CreateSprite(id, 0, 0, 0, "Idle", 0);
        sprite->m_pLogic->m_nEvent = state;
        return sprite;
    }

    SpriteWorld world;
    CSpriteMgr* sprites = &world.sprites;
};

TEST_F(SpriteUtilTest, CountsAndFindsByIdAndState)
{
    Make(5, 1);
    CSprite* second = Make(5, 2);
    Make(5, 2);
    Make(6, 2);
    // The container shares id 5 but has state 3, so the state 3 count below can only come from it.
    CSpriteContainer* container = CreateContainer(world.sprites, 5, 0, 0, 0, "Idle", 0);
    ASSERT_NE(container, nullptr);
    container->m_pLogic->m_nEvent = 3;

    EXPECT_EQ(CountSpritesWithId(sprites, 5), 4);  // the container is counted
    EXPECT_EQ(CountSpritesWithIdAndState(sprites, 5, 2), 2);
    EXPECT_EQ(CountSpritesWithIdAndState(sprites, 5, 3), 1);
    EXPECT_TRUE(SpriteWithIdExists(sprites, 6));
    EXPECT_FALSE(SpriteWithIdExists(sprites, 7));
    EXPECT_EQ(FindSpriteWithIdAndState(sprites, 5, 2), second);
    EXPECT_EQ(FindSpriteWithIdAndState(sprites, 6, 1), nullptr);

    EXPECT_EQ(CountSpritesWithId(nullptr, 5), 0);
    EXPECT_EQ(FindSpriteWithIdAndState(nullptr, 5, 2), nullptr);
}

TEST_F(SpriteUtilTest, KillPurgesAtOnceOrAtTheNextUpdate)
{
    Make(5, 1);
    Make(5, 2);
    Make(6, 1);
    ASSERT_NE(CreateContainer(world.sprites, 5, 0, 0, 0, "Idle", 0), nullptr);

    // Two sprites and the container have id 5, which makes 3. Without purging they stay listed
    // until the next step, which then leaves just the sprite with id 6.
    EXPECT_EQ(KillSpritesWithId(sprites, 5, false), 3);
    EXPECT_EQ(world.sprites.ListedCount(), 4u);  // flagged only
    world.Step(16);
    EXPECT_EQ(world.sprites.ListedCount(), 1u);

    Make(6, 2);
    Make(6, 3);
    // States 1, 2 and 3 are present for id 6; state 2 is spared and the other two go at once, with
    // no step in between.
    EXPECT_EQ(KillSpritesWithIdExceptState(sprites, 6, 2, true), 2);
    ASSERT_EQ(world.sprites.ListedCount(), 1u);
    EXPECT_EQ(world.sprites.ListedSprites().front()->m_pLogic->m_nEvent, 2);

    EXPECT_EQ(KillSpritesWithId(nullptr, 6, true), 0);
}

TEST_F(SpriteUtilTest, LogicRunsKeepTheState)
{
    CSprite* sprite = world.sprites.CreateSprite(1, 0, 0, 0, "StateChanging", 0);
    sprite->m_pLogic->m_nEvent = 15;
    EXPECT_EQ(RunSpriteLogic(sprite), 7);
    EXPECT_EQ(sprite->m_pLogic->m_nEvent, 999);  // a plain run keeps what the callback set

    sprite->m_pLogic->m_nEvent = 15;
    // Here the state is lent for one run: the callback sees 21111, and the 15 set before is back
    // in spite of the 999 it wrote.
    RunSpriteLogicWithState(sprite, 21111);
    EXPECT_EQ(sprite->m_anUser[2], 21111);
    EXPECT_EQ(sprite->m_pLogic->m_nEvent, 15);

    RunSpriteLogicWithStateByUniqueId(sprites, sprite->m_nUid, 20002);
    EXPECT_EQ(sprite->m_anUser[2], 20002);
    EXPECT_EQ(sprite->m_pLogic->m_nEvent, 15);
    EXPECT_EQ(g_calls, 3);

    RunSpriteLogicWithStateByUniqueId(sprites, sprite->m_nUid + 1000, 1);
    RunSpriteLogicWithState(nullptr, 1);
    EXPECT_EQ(RunSpriteLogic(nullptr), 0);
    EXPECT_EQ(g_calls, 3);
}

// Both ways of running must cope with a callback that removes its own sprite. The list is empty
// right after each call, with no update needed, so nothing may be written to the sprite once it
// has been deleted.
TEST_F(SpriteUtilTest, LogicRunThatDeletesItsSpriteRestoresTheStateFirst)
{
    CSprite* sprite = world.sprites.CreateSprite(1, 0, 0, 0, "SelfDeleting", 0);
    RunSpriteLogicWithState(sprite, 21111);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
    sprite = world.sprites.CreateSprite(2, 0, 0, 0, "SelfDeleting", 0);
    EXPECT_EQ(RunSpriteLogic(sprite), 1);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
    EXPECT_EQ(g_calls, 2);
}

TEST_F(SpriteUtilTest, PointInSpriteFrameIncludesTheEdgesAndMargins)
{
    world.MakeSet("GAME_BOX", {1});
    CSprite* sprite = Make(1, 0);
    EXPECT_FALSE(PointInSpriteFrame(sprite, 0, 0, 0, 0));  // no frame image
    sprite->SetImageSetFrame("GAME_BOX", 1);
    sprite->m_nX = 100;  // the 10x10 frame's hot spot (5, 5): columns 95..104, rows 195..204
    sprite->m_nY = 200;
    struct Case {
        int x, y, marginX, marginY;
        bool inside;
    };
    // A margin moves the edge outwards: with marginX 2 the last column goes from 104 to 106, so
    // 106 hits and 107 misses; with marginY 3 the first row goes from 195 to 192.
    const Case cases[] = {
        {95, 195, 0, 0, true},  {104, 204, 0, 0, true},  {105, 200, 0, 0, false}, {94, 200, 0, 0, false},
        {100, 205, 0, 0, false}, {106, 200, 2, 0, true}, {107, 200, 2, 0, false}, {100, 192, 0, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInSpriteFrame(sprite, c.x, c.y, c.marginX, c.marginY), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInSpriteFrame(nullptr, 0, 0, 0, 0));
}

TEST_F(SpriteUtilTest, TilingCoversTheScreen)
{
    CEffectsList effects;
    CSpriteFrame frame;
    frame.SetSize(100, 100);
    TileImageOverScreen(&effects, &frame);
    // Tiles of 100 by 100 make 8 columns and 6 rows, 48 in all; the last one starts at (700, 500)
    // and so ends at 800 by 600.
    ASSERT_EQ(effects.Items().size(), 48u);
    EXPECT_EQ(effects.Items().back()->m_nX, 700);
    EXPECT_EQ(effects.Items().back()->m_nY, 500);

    effects.Clear();
    frame.SetSize(300, 250);  // partial tiles at the right and bottom edges
    TileImageOverScreen(&effects, &frame);
    // Columns start at 0, 300 and 600, rows at 0, 250 and 500: 3 times 3 is 9, with the last of
    // each running past the edge.
    EXPECT_EQ(effects.Items().size(), 9u);

    effects.Clear();
    frame.SetSize(0, 100);
    TileImageOverScreen(&effects, &frame);
    TileImageOverScreen(&effects, nullptr);
    EXPECT_TRUE(effects.Items().empty());
}

class SurfaceCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr.SetMirrorSwitch(1);
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        target = mgr.CreateSurface(4, 4, 0, 0, kNoColorKey);
        source = mgr.CreateSystemMemorySurface(4, 4, 0, 0, kNoColorKey);
        ASSERT_TRUE(target && source && LoseAndRestore({target}) && target->DrawsOnMirror());
        source->Fill(0x1234);
    }
    void TearDown() override { mgr.Release(1); }

    // Rows are Pitch() bytes apart, which may be more than the width times two, and each 16-bit
    // pixel is stored low byte first.
    static std::uint16_t At(IDirectDrawSurface3* surface, int x, int y)
    {
        const BYTE* p = surface->Pixels() + y * surface->Pitch() + x * 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }

    DirectDrawMgr mgr;
    CDirSurf* target = nullptr;
    CDirSurf* source = nullptr;
};

TEST_F(SurfaceCopyTest, CopiesReachTheSurfaceAndItsMirror)
{
    // Right and bottom are exclusive: the target rectangle covers columns 1 and 2 of row 1, so (3,
    // 1) and (1, 2) stay 0.
    ASSERT_TRUE(BlitRect(target, RECT{1, 1, 3, 2}, source, RECT{0, 0, 2, 1}));
    for (IDirectDrawSurface3* surface : {target->MainSurface(), target->MirrorSurface()}) {
        EXPECT_EQ(At(surface, 1, 1), 0x1234);
        EXPECT_EQ(At(surface, 2, 1), 0x1234);
        EXPECT_EQ(At(surface, 3, 1), 0);
        EXPECT_EQ(At(surface, 1, 2), 0);
    }
    ASSERT_TRUE(CopySurface(target, source));
    EXPECT_EQ(At(target->MainSurface(), 3, 3), 0x1234);
    EXPECT_EQ(At(target->MirrorSurface(), 0, 3), 0x1234);
    EXPECT_FALSE(CopySurface(target, nullptr));
    EXPECT_FALSE(BlitRect(nullptr, RECT{0, 0, 1, 1}, source, RECT{0, 0, 1, 1}));
}

TEST_F(SurfaceCopyTest, FramesLandAroundTheirHotSpot)
{
    CSpriteFrame frame;
    ASSERT_EQ(frame.CreateBlank(mgr, 2, 2, false, true), 1);
    frame.Surface()->Fill(0x07E0);
    ASSERT_TRUE(DrawFrameAtHotSpot(target, &frame, 2, 2));  // hot spot (1, 1): cells 1..2
    for (IDirectDrawSurface3* surface : {target->MainSurface(), target->MirrorSurface()}) {
        EXPECT_EQ(At(surface, 1, 1), 0x07E0);
        EXPECT_EQ(At(surface, 2, 2), 0x07E0);
        EXPECT_EQ(At(surface, 0, 0), 0);
        EXPECT_EQ(At(surface, 3, 3), 0);
    }

    // The colour key of the frame keeps its keyed pixels off the target.
    frame.Surface()->SetColorKey(0x07E0);
    // Repainting first removes the 0x07E0 left by the earlier draw, which would otherwise look as
    // if the keyed pixels had been copied.
    target->Fill(0x1111);
    ASSERT_TRUE(DrawFrameAtHotSpot(target, &frame, 2, 2));
    EXPECT_EQ(At(target->MainSurface(), 1, 1), 0x1111);

    frame.Surface()->SetColorKey(kNoColorKey);
    frame.Surface()->Fill(0xF800);  // blending keeps five bits per channel
    // 0xF800 is full red in five bits and survives the blend unchanged. The hot spot (1, 1) puts
    // the frame on cells 2 to 3, so the target's (1, 1) keeps 0x1111.
    ASSERT_TRUE(AlphaBlendFrame(target, &frame, 3, 3, 0));  // level 0 is opaque
    EXPECT_EQ(At(target->MainSurface(), 3, 3), 0xF800);
    EXPECT_EQ(At(target->MainSurface(), 1, 1), 0x1111);

    CSpriteFrame empty;
    EXPECT_FALSE(DrawFrameAtHotSpot(target, &empty, 2, 2));
    EXPECT_FALSE(AlphaBlendFrame(target, nullptr, 2, 2, 0));
    EXPECT_FALSE(DrawFrameAtHotSpot(nullptr, &frame, 2, 2));
}

}  // namespace

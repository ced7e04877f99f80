// A screen's use of the engine end to end: an archive folder loaded as image sets and
// animations, sprites created by Logic name, run every frame and drawn in z order.
#include <gtest/gtest.h>

#include "platform/timer.h"
#include "rez/RezWriter.h"
#include "support/ani_builder.h"
#include "support/surface_fixture.h"
#include "sprites/Ani.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/SoundSetSounds.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

using testing_support::AniRecord;
using testing_support::BuildAni;
using testing_support::HeadlessDisplay;
using testing_support::PixelAt;

namespace {

constexpr std::int32_t kStateRunning = 5;

int AniCycle(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == 0) {
        sprite->SetImageSet("GAME_LIGHT");
        sprite->SetAni("GAME_CYCLE100", false);
        logic.m_nEvent = kStateRunning;
    }
    if (logic.m_nEvent == kStateRunning)
        sprite->m_AniPlayer.Step(g_nSpriteElapsed);
    return 1;
}

TEST(SpriteScene, LoadsAFolderAndAnimatesSpritesByLogicName)
{
    HeadlessDisplay screen;
    CRezWriter writer;
    const std::uint16_t colours[3] = {0x0800, 0x1000, 0x1800};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.AddEntry("GAME/IMAGES/LIGHT", "FRAME0" + std::to_string(i + 1), REZ_PNG, HeadlessDisplay::Image(6, 6, colours[i])));
    ASSERT_TRUE(writer.AddEntry("GAME/ANIS", "CYCLE100", REZ_ANI, BuildAni({{.action = 1, .duration = 100}})));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));

    CLogicRegistry logics;
    CImageSetMgr imageSets;
    CSoundSetMgr soundSet;
    ASSERT_EQ(soundSet.Bind(nullptr, 1), 1);  // no sound device: silent
    CSoundSetSounds sounds(soundSet);
    CAniMgr animations;
    animations.SetSounds(&sounds);
    CSpriteMgr sprites;
    sprites.SetServices({&logics, &imageSets, &animations, &sounds, nullptr, false, {}});
    imageSets.SetDisplay(&screen.display);
    imageSets.SetColorKey(255, 0, 255);
    ASSERT_EQ(imageSets.LoadFolder(archive.FindFolder("GAME_IMAGES"), "GAME", "_"), 1);
    ASSERT_EQ(animations.LoadFolder(archive.FindFolder("GAME_ANIS"), "GAME", "_"), 1);
    logics.Register(AniCycle, "AniCycle", 0);

    platform::UseFakeClock(5000);
    g_nSpriteTimeStamp = timeGetTime();
    ASSERT_NE(sprites.CreateSprite(1, 20, 20, 1, "AniCycle", 0), nullptr);
    ASSERT_NE(sprites.CreateSprite(2, 22, 20, 0, "AniCycle", 0), nullptr);  // below the first
    CDirSurf* page = screen.display.CreateSurface(64, 48, 0, 0, kNoColorKey);
    std::vector<std::uint16_t> seen;
    for (int frame = 0; frame < 5; ++frame) {
        platform::AdvanceFakeClock(50);
        sprites.Update(true);
        page->Fill(0);
        sprites.DrawAll(page);
        seen.push_back(PixelAt(page, 20, 20));
    }
    // The first step shows frame 2 at once; every 100 ms the next, wrapping to the lowest.
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{colours[1], colours[1], colours[2], colours[2], colours[0]}));
    EXPECT_EQ(PixelAt(page, 24, 20), colours[0]);  // only the lower sprite reaches here
    sprites.RemoveAll();
    EXPECT_EQ(imageSets.UnloadPrefix("GAME", "_"), 1);
    EXPECT_EQ(animations.UnloadPrefix("GAME", "_"), 1);
    platform::UseRealClock();
}

}  // namespace

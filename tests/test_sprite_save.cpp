// Save and load of single sprites: the four records in stream order, the event calls around
// the phases, relinking by unique id, and failures of the stream.
#include <gtest/gtest.h>

#include "support/ani_builder.h"
#include "support/sprite_world.h"
#include "sprites/SpriteStream.h"

using testing_support::BuildAni;
using testing_support::SpriteWorld;

namespace {

// The states RecordsEvents was called with, in call order. The callback is a plain function and
// needs a global, so the fixture clears it for each test.
std::vector<std::int32_t> g_events;

// Each phase reaches the callback as a temporary m_nEvent, so logging that value shows which
// phases ran and in what order.
int RecordsEvents(CSprite* sprite)
{
    g_events.push_back(sprite->m_pLogic->m_nEvent);
    return 1;
}

int HitHook(CSprite*) { return 1; }

// Runs the two saving phases in order; the && keeps the save from writing after a failed prepare.
bool SaveSprite(CSprite* sprite, CSpriteStream& stream)
{
    return sprite->Serialize(&stream, kPhasePrepare, 0, 0) && sprite->Serialize(&stream, kPhaseSave, 0, 0);
}

// Load reads the records first; relink then turns the stored unique id of the linked sprite back
// into a pointer, so it needs that id to have been read.
bool LoadSprite(CSprite* sprite, CSpriteStream& stream)
{
    return sprite->Serialize(&stream, kPhaseLoad, 0, 0) && sprite->Serialize(&stream, kPhaseRelink, 0, 0);
}

class SpriteSaveTest : public ::testing::Test {
protected:
    // Loading resolves callbacks, image sets, sounds and animations by name, so what a test saves
    // has to be registered here under the name it will be looked up by.
    SpriteSaveTest()
    {
        g_events.clear();
        world.logics.Register(RecordsEvents, "Saved", 0);
        world.logics.Register(HitHook, "HitHook", 0);
        world.MakeSet("GAME_PIECES", {0, 1, 2, 3});
        world.sounds.Add("GAME_DROP");
        // Two records, so that a saved position on the second (index 1) can be told from a fresh
        // start at index 0.
        const auto ani = BuildAni({{.action = 1, .duration = 100, .event = 5}, {.action = 1, .duration = 100, .event = 6}});
        world.animations.CreateFromMemory("GAME_CYCLE100", ani.data(), ani.size());
    }
    CSprite* Make(std::int32_t id) { return world.sprites.CreateSprite(id, 0, 0, 0, "Saved", 0); }

    SpriteWorld world;
};

TEST_F(SpriteSaveTest, RoundTripsEveryRecord)
{
    CSprite* partner = Make(2);
    CSprite* saved = Make(1);
    saved->m_nFlags = 0x40008;
    saved->SetImageSetFrame("GAME_PIECES", 2);
    saved->SetSound("GAME_DROP");
    saved->SetAni("GAME_CYCLE100", false);
    saved->m_AniPlayer.Step(16);  // frame 3, on to the second record
    saved->m_sName = "crate";
    saved->m_nHitPoints = 3;
    saved->m_nDamage = 2;
    saved->m_rcHurt = RECT{-4, -4, 4, 4};
    saved->m_anUser[3] = 77;
    saved->m_nOffsetX = -6;
    saved->m_nRenderFlags = kRenderMirrorX | kRenderBlink;
    saved->m_nBlinkPeriod = 80;
    saved->m_rcClip = RECT{10, 20, 30, 40};
    saved->m_pHitHook = std::make_unique<CLogic>();
    saved->m_pHitHook->Init(HitHook, 0);
    saved->SetLinked(partner);
    // An ordinary state, distinct from the phase events, to show that the sprite's own state is
    // back after the callbacks of saving and loading.
    saved->m_pLogic->m_nEvent = 15;
    saved->m_pLogic->m_anData[10] = 1234;
    saved->m_pLogic->m_Buffer = {4, 5, 6};

    CMemoryStream stream;
    ASSERT_TRUE(SaveSprite(saved, stream));
    // The three bytes on top of the fixed-size records are the contents of m_Buffer.
    EXPECT_EQ(stream.Data().size(), CAniPlayer::kRecordSize + CSprite::kSpriteRecordSize + CSprite::kBaseRecordSize +
                                        CLogic::kStateRecordSize + 3);
    EXPECT_EQ(g_events, (std::vector<std::int32_t>{kLogicEventSavePrepare, kLogicEventSaved}));
    EXPECT_EQ(saved->m_pLogic->m_nEvent, 15);

    g_events.clear();
    // Created with id 9, so reading 1 afterwards proves the id came from the stream.
    CSprite* loaded = Make(9);
    ASSERT_TRUE(LoadSprite(loaded, stream));
    EXPECT_EQ(stream.ReadPosition(), stream.Data().size());
    EXPECT_EQ(g_events, (std::vector<std::int32_t>{kLogicEventLoaded, kLogicEventRelinked}));
    EXPECT_EQ(loaded->m_nId, 1);
    EXPECT_EQ(loaded->m_nFlags, 0x40008);
    EXPECT_EQ(loaded->m_pImageSet, world.imageSets.Find("GAME_PIECES"));
    EXPECT_EQ(loaded->m_nFrame, 3);
    EXPECT_EQ(loaded->m_pFrameImage, world.imageSets.Find("GAME_PIECES")->GetImage(3));
    EXPECT_EQ(loaded->m_pSound, world.sounds.FindSound("GAME_DROP"));
    EXPECT_EQ(loaded->m_AniPlayer.Animation(), world.animations.Find("GAME_CYCLE100").get());
    EXPECT_EQ(loaded->m_AniPlayer.Index(), 1);
    EXPECT_EQ(loaded->m_AniPlayer.TimeLeft(), 0u);  // the record is applied again at the next step
    EXPECT_EQ(loaded->m_sName, "crate");
    EXPECT_EQ(loaded->m_nHitPoints, 3);
    EXPECT_EQ(loaded->m_nDamage, 2);
    EXPECT_EQ(loaded->m_rcHurt.right, 4);
    EXPECT_EQ(loaded->m_anUser[3], 77);
    EXPECT_EQ(loaded->m_nOffsetX, -6);
    EXPECT_EQ(loaded->m_nRenderFlags, kRenderMirrorX | kRenderBlink);
    EXPECT_EQ(loaded->m_nBlinkPeriod, 80u);
    EXPECT_EQ(loaded->m_rcClip.bottom, 40);
    ASSERT_NE(loaded->m_pHitHook, nullptr);
    EXPECT_EQ(loaded->m_pHitHook->m_pfnCallback, &HitHook);
    EXPECT_EQ(loaded->m_pHurtHook, nullptr);
    EXPECT_EQ(loaded->GetLinked(), partner);  // still alive, so the link is kept
    EXPECT_EQ(loaded->m_pLogic->m_nEvent, 15);
    EXPECT_EQ(loaded->m_pLogic->m_anData[10], 1234);
    EXPECT_EQ(loaded->m_pLogic->m_Buffer, (std::vector<std::uint8_t>{4, 5, 6}));
}

// The partner's unique id is in the stream but no longer belongs to a live sprite, so relinking
// must clear both the id and the pointer instead of failing the load.
TEST_F(SpriteSaveTest, LinkToASpriteThatIsGoneIsDropped)
{
    CSprite* partner = Make(2);
    CSprite* saved = Make(1);
    saved->SetLinked(partner);
    CMemoryStream stream;
    ASSERT_TRUE(SaveSprite(saved, stream));
    world.sprites.DeleteSprite(partner);
    CSprite* loaded = Make(3);
    ASSERT_TRUE(LoadSprite(loaded, stream));
    EXPECT_EQ(loaded->m_nLinkedUid, 0);
    EXPECT_EQ(loaded->GetLinked(), nullptr);
}

// A name that can't be found is not an error here: the load succeeds with null pointers, while the
// frame number 3 is still taken from the stream.
TEST_F(SpriteSaveTest, MissingNamesLeaveTheirDefaults)
{
    CSprite* saved = Make(1);
    saved->SetImageSetFrame("GAME_PIECES", 3);
    CMemoryStream stream;
    ASSERT_TRUE(SaveSprite(saved, stream));
    world.imageSets.RemoveSet("GAME_PIECES");
    CSprite* loaded = Make(2);
    ASSERT_TRUE(LoadSprite(loaded, stream));
    EXPECT_EQ(loaded->m_pImageSet, nullptr);
    EXPECT_EQ(loaded->m_pFrameImage, nullptr);
    EXPECT_EQ(loaded->m_nFrame, 3);
    EXPECT_EQ(loaded->m_AniPlayer.Animation(), nullptr);
}

TEST_F(SpriteSaveTest, ShortStreamOrUnknownHookFailsTheLoad)
{
    CSprite* saved = Make(1);
    saved->m_pHurtHook = std::make_unique<CLogic>();
    saved->m_pHurtHook->Init(HitHook, 0);
    CMemoryStream stream;
    ASSERT_TRUE(SaveSprite(saved, stream));
    const std::vector<std::uint8_t>& all = stream.Data();
    // The cuts keep ten bytes, five bytes more than one animation player record, and everything
    // but the last byte, so a shortage is tested early and at the very end.
    for (std::size_t cut : {std::size_t{10}, CAniPlayer::kRecordSize + 5, all.size() - 1}) {
        CMemoryStream shortStream(std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(Make(2)->Serialize(&shortStream, kPhaseLoad, 0, 0)) << "cut at " << cut;
    }
    // With no callbacks registered, the saved name of HitHook resolves to nothing, and unlike a
    // missing image set this fails the load.
    CLogicRegistry empty;
    world.sprites.SetServices({&empty, &world.imageSets, &world.animations, &world.sounds, nullptr, false, {}});
    // Creation by name would search the empty registry, so the callback is passed in directly from
    // the world's own.
    CSprite* loaded = world.sprites.CreateSpriteFromLogic(3, 0, 0, 0, world.logics.Find("Saved"), 0);
    CMemoryStream again(all);
    EXPECT_FALSE(loaded->Serialize(&again, kPhaseLoad, 0, 0));
    EXPECT_FALSE(loaded->Serialize(nullptr, kPhaseSave, 0, 0));
}

}  // namespace

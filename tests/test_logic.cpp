// Logic objects and the registry: prototypes by name, the event protocol of save and load,
// and the Logic state record.
#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "support/sprite_world.h"
#include "sprites/SpriteStream.h"

using testing_support::SpriteWorld;

namespace {

// The tests tell First and Second apart by address; their return values are not checked.
int First(CSprite*) { return 1; }
int Second(CSprite*) { return 2; }
// Overwrites the event code from inside the call, the case in which CallWithEvent must not put the
// old code back.
int SetsOwnCode(CSprite* sprite)
{
    sprite->m_pLogic->m_nEvent = 5;
    return 1;
}

// A sprite gets its callback when it is created, so one made before the second Register keeps
// First. The name is replaced rather than added: the count stays 1 and Find returns the new
// prototype.
TEST(LogicRegistry, ReRegisteringANameServesLaterSpritesOnly)
{
    SpriteWorld world;
    ASSERT_NE(world.logics.Register(First, "Pop", 0), nullptr);
    CSprite* before = world.sprites.CreateSprite(1, 0, 0, 0, "Pop", 0);
    CLogic* replacement = world.logics.Register(Second, "Pop", 0);
    ASSERT_NE(replacement, nullptr);
    CSprite* after = world.sprites.CreateSprite(1, 0, 0, 0, "Pop", 0);
    EXPECT_EQ(before->m_pLogic->m_pfnCallback, &First);
    EXPECT_EQ(after->m_pLogic->m_pfnCallback, &Second);
    EXPECT_EQ(world.logics.Count(), 1u);
    EXPECT_EQ(world.logics.Find("Pop"), replacement);
}

// Without a callback there is no prototype, and the refused name must not turn up in a later Find.
TEST(LogicRegistry, NullCallbackRegistersNothing)
{
    CLogicRegistry logics;
    EXPECT_EQ(logics.Register(nullptr, "Nothing", 0), nullptr);
    EXPECT_EQ(logics.Find("Nothing"), nullptr);
}

// Ids start at 0 and go up by one per registration, even when the callback is already known under
// another name. NameOf searches by callback, so for DoNothing, held by ids 1 and 2, it gives the
// name registered first. A callback that was never registered gives an empty name.
TEST(LogicRegistry, NamesAPrototypeByItsCallbackAndCountsIds)
{
    CLogicRegistry logics;
    EXPECT_EQ(logics.Register(First, "A", 0)->m_nId, 0);
    EXPECT_EQ(logics.Register(DoNothing, "DoNothing", 0)->m_nId, 1);
    EXPECT_EQ(logics.Register(DoNothing, "SpriteNumDigitLogic", 0)->m_nId, 2);
    CLogic logic;
    ASSERT_TRUE(logic.Init(DoNothing, 0));
    EXPECT_EQ(logics.NameOf(logic), "DoNothing");
    logic.Init(Second, 0);
    EXPECT_EQ(logics.NameOf(logic), "");
}

// Init resets part of the record: the delay and data word 4 go to 0, while data word 5 and the
// event code survive. Code that reuses a CLogic must not count on Init for a blank record.
TEST(Logic, InitTakesCallbackAndFlagsButKeepsTheEvent)
{
    CLogic logic;
    logic.m_nEvent = 42;
    logic.m_nDelay = 7;
    logic.m_anData[4] = 3;
    logic.m_anData[5] = 9;
    // The null callback is refused before the reset, which is why the delay is still 7 afterwards.
    EXPECT_FALSE(logic.Init(nullptr, 1));
    EXPECT_EQ(logic.m_nDelay, 7u);
    EXPECT_TRUE(logic.Init(First, 2));
    EXPECT_EQ(logic.m_nFlags, 2);
    EXPECT_EQ(logic.m_nEvent, 42);
    EXPECT_EQ(logic.m_nDelay, 0u);
    EXPECT_EQ(logic.m_anData[4], 0);
    EXPECT_EQ(logic.m_anData[5], 9);
}

// CallWithEvent lends the callback an event code for one call. With 15 stored, DoNothing leaves
// the lent code alone and 15 returns; SetsOwnCode writes 5, and that 5 must stay, because a
// callback may move its own state on during an event.
TEST(Logic, EventCallPutsThePreviousCodeBackUnlessTheCallbackChangedIt)
{
    SpriteWorld world;
    world.logics.Register(DoNothing, "Keeps", 0);
    world.logics.Register(SetsOwnCode, "Changes", 0);
    CSprite* keeps = world.sprites.CreateSprite(1, 0, 0, 0, "Keeps", 0);
    CSprite* changes = world.sprites.CreateSprite(2, 0, 0, 0, "Changes", 0);
    keeps->m_pLogic->m_nEvent = changes->m_pLogic->m_nEvent = 15;
    keeps->m_pLogic->CallWithEvent(keeps, kLogicEventSaved);
    changes->m_pLogic->CallWithEvent(changes, kLogicEventSaved);
    EXPECT_EQ(keeps->m_pLogic->m_nEvent, 15);
    EXPECT_EQ(changes->m_pLogic->m_nEvent, 5);
}

// Saving and loading go through the same Serialize and differ in the phase alone, so the helpers
// hide the arguments that stay constant. The world supplies the sprite manager that Serialize
// takes.
class LogicStateTest : public ::testing::Test {
protected:
    bool Save(CLogic& logic, CMemoryStream& stream) { return logic.Serialize(&stream, kPhaseSave, 0, 0, world.sprites); }
    bool Load(CLogic& logic, CMemoryStream& stream) { return logic.Serialize(&stream, kPhaseLoad, 0, 0, world.sprites); }
    SpriteWorld world;
};

// Fills fields of different kinds with distinct values, negative ones included, so that a swapped
// offset or a lost sign shows up after loading.
TEST_F(LogicStateTest, RecordRoundTripsWithItsBuffer)
{
    CLogic saved;
    saved.Init(First, 0);
    saved.m_nEvent = 20001;
    saved.m_nDelay = 250;
    saved.m_nSkip = 3;
    // Each word gets its own value: word 0 is -100 and the last one checked below, word 41, is
    // 187.
    for (int i = 0; i < CLogic::kDataWords; ++i)
        saved.m_anData[i] = i * 7 - 100;
    saved.m_arcRects[5] = RECT{-1, 2, 300, 400};
    saved.m_anTimes[13] = -77;
    saved.m_nLinkedSpriteUid = 12;
    saved.m_Buffer = {1, 2, 3, 250};
    CMemoryStream stream;
    ASSERT_TRUE(Save(saved, stream));
    // The buffer's bytes follow the fixed-size record, and the record itself holds their count at
    // offset 336. Both must agree for the load to find the end.
    ASSERT_EQ(stream.Data().size(), CLogic::kStateRecordSize + 4);
    EXPECT_EQ(bytes::ReadU32(stream.Data().data() + 336), 4u);  // buffer size field

    CLogic loaded;
    loaded.m_Buffer = {9, 9, 9, 9, 9, 9};  // replaced, not leaked or merged
    ASSERT_TRUE(Load(loaded, stream));
    EXPECT_EQ(loaded.m_nEvent, 20001);
    EXPECT_EQ(loaded.m_nDelay, 250u);
    EXPECT_EQ(loaded.m_nSkip, 3u);
    EXPECT_EQ(loaded.m_anData[41], 41 * 7 - 100);
    EXPECT_EQ(loaded.m_arcRects[5].right, 300);
    EXPECT_EQ(loaded.m_anTimes[13], -77);
    EXPECT_EQ(loaded.m_nLinkedSpriteUid, 12);
    EXPECT_EQ(loaded.m_Buffer, (std::vector<std::uint8_t>{1, 2, 3, 250}));
}

// With no buffer the stream ends at the fixed record. Loading it must also empty a buffer the
// target already had, or old bytes would pass for saved ones.
TEST_F(LogicStateTest, EmptyBufferReadsBackAsNone)
{
    CLogic saved, loaded;
    CMemoryStream stream;
    ASSERT_TRUE(Save(saved, stream));
    EXPECT_EQ(stream.Data().size(), CLogic::kStateRecordSize);
    loaded.m_Buffer = {1};
    ASSERT_TRUE(Load(loaded, stream));
    EXPECT_TRUE(loaded.m_Buffer.empty());
}

// A load has to check the whole record, buffer included, before it writes to the object. The event
// code 99 stands for the old state: if 7 appeared, a failed load would have left a half-changed
// logic.
TEST_F(LogicStateTest, ShortOrOversizedRecordFailsAndChangesNothing)
{
    CLogic saved;
    saved.m_nEvent = 7;
    saved.m_Buffer = {1, 2, 3};
    CMemoryStream full;
    ASSERT_TRUE(Save(saved, full));

    std::vector<std::uint8_t> cut(full.Data().begin(), full.Data().end() - 1);  // buffer short
    CMemoryStream shortStream(cut);
    CLogic loaded;
    loaded.m_nEvent = 99;
    EXPECT_FALSE(Load(loaded, shortStream));
    EXPECT_EQ(loaded.m_nEvent, 99);

    // Keeps the fixed record alone and lets its size field claim 0x7fffffff bytes. The load must
    // notice that the stream does not hold them and fail.
    std::vector<std::uint8_t> huge(full.Data().begin(), full.Data().begin() + CLogic::kStateRecordSize);
    bytes::PutU32(huge.data() + 336, huge.data() + huge.size(), 0x7fffffff);
    CMemoryStream hugeStream(huge);
    EXPECT_FALSE(Load(loaded, hugeStream));
    EXPECT_EQ(loaded.m_nEvent, 99);
}

// Links are saved as sprite uids, so after a load they are checked against the sprites that exist.
// An empty stream is enough, as this phase needs no record, but a null stream is still refused.
TEST_F(LogicStateTest, RelinkKeepsOnlySpritesThatStillExist)
{
    world.logics.Register(DoNothing, "DoNothing", 0);
    CSprite* target = world.sprites.CreateSprite(1, 0, 0, 0, "DoNothing", 0);
    CLogic logic;
    logic.m_nLinkedSpriteUid = target->m_nUid;
    CMemoryStream none;
    EXPECT_TRUE(logic.Serialize(&none, kPhaseRelink, 0, 0, world.sprites));
    EXPECT_EQ(logic.m_nLinkedSpriteUid, target->m_nUid);
    // Once the target is deleted its uid leads nowhere, and the next relink sets the link to 0,
    // meaning no sprite.
    world.sprites.DeleteSprite(target);
    EXPECT_TRUE(logic.Serialize(&none, kPhaseRelink, 0, 0, world.sprites));
    EXPECT_EQ(logic.m_nLinkedSpriteUid, 0);
    EXPECT_FALSE(logic.Serialize(nullptr, kPhaseRelink, 0, 0, world.sprites));
}

}  // namespace

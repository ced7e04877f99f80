// The sprite manager: z order, re-sorting, deletion during an update, lookups and the Logic
// clock (delays and skip counts).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/sprite_world.h"

using testing_support::SpriteWorld;

namespace {

// Callbacks are plain functions; they reach the test through this one hook.
std::function<void(CSprite*)> g_onCall;
// Entries stand in call order, so comparing the whole list checks both who was called and when.
std::vector<std::pair<std::int32_t, std::int32_t>> g_calls;  // sprite id, event

// Records the call before running the hook, so a hook can look at g_calls and find its own call
// there. The hook may delete the sprite, so nothing reads it afterwards.
int Recording(CSprite* sprite)
{
    g_calls.push_back({sprite->m_nId, sprite->m_pLogic->m_nEvent});
    if (g_onCall)
        g_onCall(sprite);
    return 1;
}

// Gives each test a fresh world, an empty call list and one Logic that records. Tests place a
// lambda in g_onCall to change the list in the middle of an update, then compare the list order
// and the recorded calls.
class SpriteMgrTest : public ::testing::Test {
protected:
    SpriteMgrTest()
    {
        g_calls.clear();
        g_onCall = nullptr;
        world.logics.Register(Recording, "Recording", 0);
    }
    // Runs before the world member is destroyed. The hooks capture locals of the test by
    // reference, which are gone by now, so a late callback must not find one.
    ~SpriteMgrTest() override { g_onCall = nullptr; }

    // Ids may repeat, since the tests pick them for readable expectations. The result is null when
    // the Logic deletes the sprite in its first call.
    CSprite* Make(std::int32_t id, std::int32_t z, std::uint32_t flags = 0)
    {
        return world.sprites.CreateSprite(id, 0, 0, z, "Recording", flags);
    }
    // Reads the manager's list as it stands, so a hook may also call it in the middle of a walk.
    std::vector<std::int32_t> Order() const
    {
        std::vector<std::int32_t> ids;
        for (CSprite* sprite : world.sprites.ListedSprites())
            ids.push_back(sprite->m_nId);
        return ids;
    }
    std::vector<std::int32_t> CalledIds() const
    {
        std::vector<std::int32_t> ids;
        for (const auto& call : g_calls)
            ids.push_back(call.first);
        return ids;
    }

    SpriteWorld world;
};

TEST_F(SpriteMgrTest, ListsByZAndEqualZInCreationOrder)
{
    Make(1, 5);
    Make(2, 1);
    Make(3, 3);
    Make(4, 3);
    Make(5, 3);
    // Sprites 3, 4 and 5 share z = 3 and keep their creation order; a new sprite goes behind its
    // equals.
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{2, 3, 4, 5, 1}));
}

TEST_F(SpriteMgrTest, UnknownLogicCreatesNothing)
{
    // Logic names are matched with their case: "recording" is not "Recording".
    EXPECT_EQ(world.sprites.CreateSprite(1, 0, 0, 0, "recording", 0), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(SpriteMgrTest, ChangedZMovesOnlyAtTheEndOfTheUpdate)
{
    CSprite* first = Make(1, 3);
    Make(2, 3);
    Make(3, 3);
    std::vector<std::int32_t> seenByLast;
    // Sprite 1 asks for its move during its own turn, and sprite 3 notes the order later in the
    // same walk.
    g_onCall = [&](CSprite* sprite) {
        if (sprite->m_nId == 1) {
            sprite->m_nZ = 10;
            sprite->SetFlag(kSpriteResort);
        }
        if (sprite->m_nId == 3)
            seenByLast = Order();
    };
    // Step returns the number of sprites re-sorted, here one.
    EXPECT_EQ(world.Step(16), 1);
    EXPECT_EQ(seenByLast, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{2, 3, 1}));
    // The flag is cleared by the move; left set, it would cause another move in the next update.
    EXPECT_FALSE(first->HasFlag(kSpriteResort));
}

TEST_F(SpriteMgrTest, SpritesWaitingForResortAreNoInsertionPoints)
{
    CSprite* moving = Make(1, 10);
    Make(2, 20);
    // At this moment sprite 1 still stands first in the list but already has z = 30, so the list
    // is out of order until the update ends.
    g_onCall = [&](CSprite* sprite) {
        if (sprite->m_nId == 1) {
            sprite->m_nZ = 30;
            sprite->SetFlag(kSpriteResort);
            Make(3, 5);  // must not be placed relative to the sprite that is about to move
        }
    };
    world.Step(16);
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(moving->m_nZ, 30);
}

TEST_F(SpriteMgrTest, FlaggedSpriteIsDeletedAfterItsTurnWithEvent29First)
{
    Make(1, 1, kSpriteEventBeforeDelete);
    Make(2, 2);
    g_onCall = [&](CSprite* sprite) {
        // Checking for event 0 keeps the hook from setting the flags again during the deletion
        // call, which also arrives here.
        if (sprite->m_nId == 1 && sprite->m_pLogic->m_nEvent == 0)
            sprite->SetFlag(kSpriteDelete | kSpriteResort);
    };
    EXPECT_EQ(world.Step(16), 0);  // deleted, not re-sorted
    // Sprite 2 has its turn before sprite 1 gets its deletion event, so the removal waits until
    // the walk has moved past the flagged sprite.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {2, 0}, {1, kLogicEventDeleting}}));
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{2}));
}

TEST_F(SpriteMgrTest, FlagSetByALaterSpriteIsHandledInTheNextUpdate)
{
    CSprite* early = Make(1, 1);
    const std::int32_t earlyUid = early->m_nUid;
    Make(2, 2);
    g_onCall = [&](CSprite* sprite) {
        // Looked up by unique id and not held as a pointer, because in the second update the
        // target is already deleted when sprite 2 runs.
        if (sprite->m_nId == 2)
            if (CSprite* target = world.sprites.FindByUniqueId(earlyUid))
                target->SetFlag(kSpriteDelete);
    };
    world.Step(16);
    // Sprite 1 had its turn before the flag was set, so it survives this update and goes in the
    // next.
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
    world.Step(16);
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{2}));
}

TEST_F(SpriteMgrTest, SpriteMadeDuringACallbackRunsThisUpdateOnlyBehindTheNextOne)
{
    Make(1, 10);
    Make(2, 20);
    g_onCall = [&](CSprite* sprite) {
        // The size check limits this to the first recorded call, so no further sprites are made
        // later.
        if (sprite->m_nId == 1 && sprite->m_pLogic->m_nEvent == 0 && g_calls.size() == 1) {
            Make(3, 15);  // between the caller and the sprite after it: next update
            Make(4, 25);  // behind the sprite after it: this update
        }
    };
    world.Step(16);
    // The walk had already picked sprite 2 as its next stop. Sprite 3 lands before that point and
    // is missed, while sprite 4 lands behind it and is reached.
    EXPECT_EQ(CalledIds(), (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2, 4}));
}

TEST_F(SpriteMgrTest, PurgingFromInsideACallbackIsSafe)
{
    // The callback of sprite 1 removes sprite 2 (the next in the walk) and itself at once,
    // as the game's utilities do with DeleteFlagged.
    Make(1, 1, kSpriteEventBeforeDelete);
    Make(2, 2, kSpriteEventBeforeDelete);
    Make(3, 3);
    g_onCall = [&](CSprite* sprite) {
        if (sprite->m_nId == 1 && sprite->m_pLogic->m_nEvent == 0) {
            world.sprites.FindById(2)->SetFlag(kSpriteDelete);
            sprite->SetFlag(kSpriteDelete);
            // Frees the running sprite and the walk's next stop together, so the update must step
            // on to sprite 3 without touching either.
            world.sprites.DeleteFlagged();
        }
    };
    world.Step(16);
    // Sprite 2 was flagged first, yet the deletion events come in list order. Both arrive inside
    // sprite 1's own call, and sprite 2 never gets a normal turn.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {1, kLogicEventDeleting}, {2, kLogicEventDeleting}, {3, 0}}));
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(world.sprites.FindById(2), nullptr);
}

TEST_F(SpriteMgrTest, RemoveAllFromInsideACallbackEndsTheWalk)
{
    Make(1, 1);
    Make(2, 2, kSpriteEventBeforeDelete);
    g_onCall = [&](CSprite* sprite) {
        if (sprite->m_nId == 1)
            world.sprites.RemoveAll();
    };
    world.Step(16);
    // Sprite 1 has no event flag and goes silently. Sprite 2 gets its deletion event but no normal
    // call, because the walk finds nothing left.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {2, kLogicEventDeleting}}));
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(SpriteMgrTest, EventCallbackThatDeletesItsPartnerAgainIsSafe)
{
    CSprite* a = Make(1, 1, kSpriteEventBeforeDelete);
    Make(2, 2, kSpriteEventBeforeDelete);
    g_onCall = [&](CSprite* sprite) {
        // Each of the two deletes the other while it is being deleted itself. Without a guard
        // against a deletion already under way, this would recurse for ever or free a sprite
        // twice.
        if (sprite->m_pLogic->m_nEvent == kLogicEventDeleting)
            world.sprites.DeleteSprite(world.sprites.FindById(sprite->m_nId == 1 ? 2 : 1));
    };
    world.sprites.DeleteSprite(a);
    // One event each: the inner request to delete sprite 1 again has no effect.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, kLogicEventDeleting}, {2, kLogicEventDeleting}}));
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(SpriteMgrTest, SpriteUnlistedAfterListingIsUnlinkedOnDeletion)
{
    CSprite* sprite = Make(1, 1);
    Make(2, 2);
    // The flag now says unlisted although the sprite is still in the list. Deletion has to go by
    // the real list membership and not by the flag.
    sprite->SetFlag(kSpriteUnlisted);
    world.sprites.DeleteSprite(sprite);
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{2}));
    world.Step(16);  // walks the list: must not meet the freed sprite
    EXPECT_EQ(CalledIds(), (std::vector<std::int32_t>{2}));
}

TEST_F(SpriteMgrTest, UnlistedSpritesAreOwnedAndPurged)
{
    CSprite* hidden = Make(7, 1, kSpriteUnlisted);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
    // Lookup by id searches the list, so an unlisted sprite is not found that way.
    EXPECT_EQ(world.sprites.FindById(7), nullptr);
    // Registration is a separate step that makes the sprite reachable by its unique id.
    world.sprites.RegisterUid(hidden);
    // Copied while the sprite still exists; the purge below frees it.
    const auto uid = hidden->m_nUid;
    EXPECT_EQ(world.sprites.FindRegistered(uid), hidden);
    EXPECT_EQ(world.sprites.PurgeUnlisted(), 1);
    // The purge must also clear the registry entry, or a lookup would return a freed sprite.
    EXPECT_EQ(world.sprites.FindRegistered(uid), nullptr);
}

TEST_F(SpriteMgrTest, FindsByIdAndUniqueId)
{
    CSprite* a = Make(40, 1);
    CSprite* b = Make(40, 2);
    CSprite* c = Make(41, 0);
    // Unique ids are handed out one after another and start above zero.
    EXPECT_EQ(b->m_nUid, a->m_nUid + 1);
    EXPECT_GT(a->m_nUid, 0);
    // With two sprites of id 40, the lower z wins, since the search follows the list.
    EXPECT_EQ(world.sprites.FindById(40), a);  // first in list order
    EXPECT_EQ(world.sprites.FindById(41), c);
    EXPECT_EQ(world.sprites.FindById(42), nullptr);
    EXPECT_EQ(world.sprites.FindByUniqueId(b->m_nUid), b);
    const std::int32_t goneUid = b->m_nUid;
    world.sprites.DeleteSprite(b);
    EXPECT_EQ(world.sprites.FindByUniqueId(goneUid), nullptr);
    EXPECT_GT(Make(43, 0)->m_nUid, c->m_nUid);  // never given again
}

TEST_F(SpriteMgrTest, LinksFollowUniqueIdsAndNeverDangle)
{
    CSprite* sign = Make(1, 5);
    CSprite* shadow = Make(2, 4);
    shadow->SetLinked(sign);
    // A link can also be kept as a bare unique id in the Logic. Both forms are resolved at the
    // time of use, so each gives null once the sign is deleted.
    shadow->m_pLogic->m_nLinkedSpriteUid = sign->m_nUid;
    EXPECT_EQ(shadow->GetLinked(), sign);
    world.sprites.DeleteSprite(sign);
    EXPECT_EQ(shadow->GetLinked(), nullptr);
    EXPECT_EQ(world.sprites.FindRegistered(shadow->m_pLogic->m_nLinkedSpriteUid), nullptr);
}

TEST_F(SpriteMgrTest, IterationSkipsNothingWhenTheCursorSpriteIsDeleted)
{
    Make(1, 1);
    CSprite* second = Make(2, 2);
    Make(3, 3);
    world.sprites.ResetIteration();
    // Returns sprite 1 and already moves the cursor on to sprite 2.
    EXPECT_EQ(world.sprites.GetNextSprite()->m_nId, 1);
    // Deletion must push the cursor on to the following sprite before freeing this one.
    world.sprites.DeleteSprite(second);  // the cursor stood on it
    EXPECT_EQ(world.sprites.GetNextSprite()->m_nId, 3);
    EXPECT_EQ(world.sprites.GetNextSprite(), nullptr);
}

TEST_F(SpriteMgrTest, RunAtCreationCallsOnceWithEventZero)
{
    // No update is run here, so the one recorded call comes from creation itself.
    Make(9, 0, kSpriteRunAtCreation);
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{9, 0}}));
}

TEST_F(SpriteMgrTest, SpriteThatDeletesItselfInItsFirstCallIsNotHandedOut)
{
    g_onCall = [&](CSprite* sprite) { world.sprites.DeleteSprite(sprite); };
    // Creation has to check after the first call whether the sprite still exists, and return null
    // when it does not.
    EXPECT_EQ(Make(9, 0, kSpriteRunAtCreation), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(SpriteMgrTest, RemoveAllFromAnEvent29CallEnds)
{
    CSprite* first = Make(1, 1, kSpriteEventBeforeDelete);
    Make(2, 2, kSpriteUnlisted);
    Make(3, 3, kSpriteEventBeforeDelete);
    g_onCall = [&](CSprite* sprite) {
        // Empties the manager while the deletion of sprite 1 is still in progress, so the outer
        // call must finish without using what the inner one removed.
        if (sprite->m_nId == 1 && sprite->m_pLogic->m_nEvent == kLogicEventDeleting)
            world.sprites.RemoveAll();
    };
    world.sprites.DeleteSprite(first);
    // Sprite 1 is not announced twice, and sprite 2 has no event flag, so it goes without a call.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, kLogicEventDeleting}, {3, kLogicEventDeleting}}));
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
    // RemoveAll takes the unlisted sprite as well, so nothing is left to purge.
    EXPECT_EQ(world.sprites.PurgeUnlisted(), 0);
}

TEST_F(SpriteMgrTest, LogicFlagsChooseTheGridClass)
{
    world.logics.Register(Recording, "Grid1", 1);
    world.logics.Register(Recording, "Grid2", 2);
    world.logics.Register(Recording, "Grid3", 3);
    EXPECT_TRUE(world.sprites.CreateSprite(1, 0, 0, 0, "Grid1", 0)->HasFlag(kSpriteGridClass1));
    CSprite* two = world.sprites.CreateSprite(1, 0, 0, 0, "Grid2", 0);
    EXPECT_TRUE(two->HasFlag(kSpriteGridClass2));
    EXPECT_FALSE(two->HasFlag(kSpriteGridClass1));
    // The value is compared as a whole. Testing it bit by bit would find the 2 inside 3 and set
    // class 2.
    EXPECT_FALSE(world.sprites.CreateSprite(1, 0, 0, 0, "Grid3", 0)->HasFlag(kSpriteGridClass2));
}

// ---- the Logic clock ----

TEST_F(SpriteMgrTest, DelayCountsDownOnTheSpriteClock)
{
    CSprite* sprite = Make(1, 0);
    // Sets the clock's reference point, so that the steps below each measure 16 ms. Its own call
    // is cleared from the list afterwards.
    world.Step(16);
    g_calls.clear();
    sprite->m_pLogic->m_nDelay = 100;
    std::vector<std::uint32_t> left;
    for (int i = 0; i < 6; ++i) {
        world.Step(16);
        left.push_back(sprite->m_pLogic->m_nDelay);
    }
    // Six steps take off 6 * 16 = 96 ms and leave 4, and the Logic has not run yet.
    EXPECT_EQ(left, (std::vector<std::uint32_t>{84, 68, 52, 36, 20, 4}));
    EXPECT_TRUE(g_calls.empty());
    world.Step(16);
    EXPECT_EQ(g_calls.size(), 1u);
    // The seventh step is longer than the remaining 4 ms: the delay stops at 0 without wrapping
    // below it, and the Logic runs in that same update.
    EXPECT_EQ(sprite->m_pLogic->m_nDelay, 0u);
}

TEST_F(SpriteMgrTest, SkipCountSkipsWholeUpdates)
{
    CSprite* sprite = Make(1, 0);
    // Counts updates and not milliseconds: two are skipped and the third one runs.
    sprite->m_pLogic->m_nSkip = 2;
    world.Step(16);
    world.Step(16);
    EXPECT_TRUE(g_calls.empty());
    world.Step(16);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(SpriteMgrTest, UpdateWithoutAdvanceReusesTheLastElapsedTime)
{
    CSprite* sprite = Make(1, 0);
    world.Step(30);
    EXPECT_EQ(g_nSpriteElapsed, 30u);
    sprite->m_pLogic->m_nDelay = 100;
    platform::AdvanceFakeClock(500);  // not measured without advance
    world.sprites.Update(false);
    // The delay loses the stored 30 ms and not the 500 the clock has moved on.
    EXPECT_EQ(sprite->m_pLogic->m_nDelay, 70u);
    EXPECT_EQ(g_nSpriteElapsed, 30u);
}

TEST_F(SpriteMgrTest, FirstUpdateMeasuresFromZero)
{
    // With a zero time stamp the first measured step is the clock's whole reading.
    g_nSpriteTimeStamp = 0;
    CSprite* sprite = Make(1, 0);
    sprite->m_pLogic->m_nDelay = 900;  // the fake clock reads 1000
    world.sprites.Update(true);
    EXPECT_EQ(g_nSpriteElapsed, timeGetTime());
    // The 1000 ms cover the delay of 900, so the Logic runs in this very first update.
    EXPECT_EQ(sprite->m_pLogic->m_nDelay, 0u);
    EXPECT_EQ(g_calls.size(), 1u);
}

}  // namespace

namespace {

// Kept apart from g_calls, because the hit hook is a second Logic beside the sprite's own.
int g_hitHookCalls = 0;
int CountsHits(CSprite*)
{
    ++g_hitHookCalls;
    return 1;
}

TEST_F(SpriteMgrTest, CollisionTakesHitPointsAndReportsHits)
{
    CSprite* crate = Make(1, 0, kSpriteHitPoints);
    CSprite* hammer = Make(2, 1);
    // The masks pair up crosswise: the hammer hits category 0x1, which is the crate, and the crate
    // can be hurt by category 0x2, which is the hammer.
    crate->m_nCategory = 0x1;
    crate->m_nHurtMask = 0x2;
    crate->m_rcHurt = RECT{-5, -5, 5, 5};
    crate->m_nHitPoints = 3;
    hammer->m_nCategory = 0x2;
    hammer->m_nHitMask = 0x1;
    hammer->m_nDamage = 2;
    hammer->m_rcHit = RECT{0, 0, 1, 1};
    // Boxes are relative to the sprite, so the hit box spans 5 to 6 while the hurt box ends at 5.
    // A shared edge counts as contact.
    hammer->m_nX = 5;  // its hit box touches the crate's hurt box at x = 5
    // Called on the hammer's side for each hit; the sprite owns the hook.
    hammer->m_pHitHook = std::make_unique<CLogic>();
    hammer->m_pHitHook->Init(CountsHits, 0);
    g_hitHookCalls = 0;

    world.sprites.Collide();
    // 3 - 2 leaves 1, so the crate survives and its event stays at 0.
    EXPECT_EQ(crate->m_nHitPoints, 1);
    EXPECT_EQ(crate->m_pLogic->m_nEvent, 0);
    EXPECT_EQ(hammer->m_nHitTargetUid, crate->m_nUid);
    EXPECT_EQ(g_hitHookCalls, 1);
    world.sprites.Collide();
    // 1 - 2 gives -1: the points are not held at zero, and the crate's Logic receives the event
    // for having none left.
    EXPECT_EQ(crate->m_nHitPoints, -1);
    EXPECT_EQ(crate->m_pLogic->m_nEvent, kLogicEventHitPointsGone);

    // The hit box now spans 7 to 8, clear of the hurt box, so the hook count stays at 2.
    hammer->m_nX = 7;  // apart
    world.sprites.Collide();
    EXPECT_EQ(g_hitHookCalls, 2);
    // Back in reach, so the flag set on the crate is what prevents the hit this time.
    hammer->m_nX = 5;
    crate->SetFlag(kSpriteNoCollision);
    world.sprites.Collide();
    EXPECT_EQ(g_hitHookCalls, 2);
}

}  // namespace

// The bonus round on a Quorvik bonus level: the conductor's steps from the flying sign to the
// countdown, the switch to red and the ticks of the last 30 seconds, and a save in the
// countdown resumed by a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/AppGlobals.h"
#include "game/BonusRound.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"
#include "support/train_world.h"

namespace {

// Sorts its own copy, so the caller's list keeps its order. Expected minutes and seconds pass
// through it because either can be the larger: 121 seconds give 2, 2, 1, 1, while Numbers returns
// 1, 1, 2, 2.
std::vector<int> Sorted(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

TEST(BonusTick, VolumeOfTheLastThirtySeconds)
{
    // The five pairs fit 55 minus seconds * 47 / 30 in integer division: 29 gives 55 - 45 = 10 and
    // 15 gives 55 - 23 = 32.
    const std::array<std::array<int, 2>, 5> cases{{{30, 8}, {29, 10}, {15, 32}, {1, 54}, {0, 55}}};
    for (const auto& [seconds, percent] : cases)
        EXPECT_EQ(BonusTickVolume(seconds), percent) << seconds;
}

class BonusRound : public testing_support::TrainWorld {
protected:
    void SetUp() override
    {
        // The base class goes first, since the level starts in the world set up there. A failed
        // assertion here keeps the test body from running, so the tests can take a bonus level for
        // granted.
        TrainWorld::SetUp();
        ASSERT_TRUE(StartLevel(3, PLAYMODE_QUORVIK));
        ASSERT_TRUE(g_LevelParams.m_nBonusRound);
    }
    // Null while the conductor is in a different step, which lets RunUntil wait for a step by
    // comparing with nullptr.
    CSprite* Conductor(std::int32_t step) const { return FindSpriteWithIdAndState(root.m_pSpriteMgr.get(), kBonusRoundId, step); }
    CSprite* Sign() const
    {
        // The digits carry the same id as the sign, so the logic callback tells them apart. The id
        // is tested first, and m_pLogic is read only for sprites of the round.
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            if (sprite->m_nId == kBonusRoundId && sprite->m_pLogic->m_pfnCallback == BonusSignLogic)
                return sprite;
        return nullptr;
    }
    CTrainCar* Car() const { return g_TrackLayout.GetTrain(0).CurrentCar(); }
    // The values of the round's numbers in ascending order, and how many of them are drawn
    // with the set.
    std::vector<int> Numbers(const char* setName, int* withSet = nullptr) const
    {
        // The set name does not filter the result: the values of all the round's numbers are
        // returned, and the set decides only the count. That count is zeroed first, so one
        // variable can serve several calls.
        const CImageSet* set = root.m_pImageSetMgr->Find(setName);
        std::vector<int> values;
        if (withSet)
            *withSet = 0;
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            if (auto* number = dynamic_cast<CSpriteNum*>(sprite); number && number->m_nId == kBonusRoundId) {
                values.push_back(number->m_nValue);
                if (withSet && number->m_pImageSet == set)
                    ++*withSet;
            }
        std::sort(values.begin(), values.end());
        return values;
    }
};

TEST_F(BonusRound, TheConductorStagesTheRoundAndTurnsRedAtThirtySeconds)
{
    ASSERT_TRUE(SpawnBonusConductor());
    TrainFrame();
    EXPECT_TRUE(g_MainBelt.IsStopped()) << "while the sign flies in";
    EXPECT_FALSE(IsBonusRoundSavable());
    ASSERT_TRUE(RunUntil([&] { return Conductor(BONUS_COUNTUP) != nullptr; }));
    EXPECT_FALSE(g_MainBelt.IsStopped());
    const std::uint32_t countUp = g_nGameClock;
    ASSERT_TRUE(RunUntil([&] { return Conductor(BONUS_STARTCAR) != nullptr; }));
    EXPECT_NEAR(static_cast<int>(g_nGameClock - countUp), 333 + 1500, 40) << "a third of a second, then 1.5 s of counting";
    const int total = g_LevelParams.GetBonusSeconds();
    EXPECT_EQ(Numbers("GAME_NUMBERS_BONUSTIMERGOLD"), Sorted({total / 60, total / 60, total % 60, total % 60}));
    ASSERT_TRUE(RunUntil([&] { return Conductor(BONUS_COUNTDOWN) != nullptr; }));
    ASSERT_NE(Car(), nullptr);
    EXPECT_TRUE(Car()->TimerRunning()) << "the car's time runs from the round's start";
    EXPECT_TRUE(IsBonusRoundSavable());
    Shoot("bonus_round");

    int red = 0;
    // 31.5 s counts as 31 and stays gold, while 30.9 s is cut to 30 and turns red, so the switch
    // goes by whole seconds. Two frames run after each change before the digits are read.
    Car()->SetCarTime(31500);
    TrainFrames(2);
    Numbers("GAME_NUMBERS_BONUSTIMERRED", &red);
    EXPECT_EQ(red, 0);
    Hush();
    Car()->SetCarTime(30900);
    TrainFrames(2);
    EXPECT_EQ(Numbers("GAME_NUMBERS_BONUSTIMERRED", &red), (std::vector<int>{0, 0, 30, 30}));
    EXPECT_EQ(red, 2) << "the gold digits turn red, the shadow stays";
    EXPECT_TRUE(Sounding("GAME_TICTOC"));
    Shoot("bonus_round_red");
}

TEST_F(BonusRound, ASaveInTheCountdownResumesThere)
{
    ASSERT_TRUE(SpawnBonusConductor());
    std::array<std::uint8_t, 4> saved{};
    ASSERT_TRUE(RunUntil([&] { return Conductor(BONUS_COUNTUP) != nullptr; }));
    // A save outside the countdown still succeeds and returns a position, but it leaves the flag
    // at 0.
    ASSERT_NE(SaveBonusRound(saved.data(), saved.data() + saved.size()), nullptr);
    EXPECT_EQ(saved[0], 0) << "not savable before the countdown";
    ASSERT_TRUE(RunUntil([&] { return Conductor(BONUS_COUNTDOWN) != nullptr; }));
    ASSERT_EQ(SaveBonusRound(saved.data(), saved.data() + saved.size()), saved.data() + saved.size());
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(SaveBonusRound(saved.data(), saved.data() + 3), nullptr);

    // The record was written before this change, so the 1 and 15 found after the load come from
    // the car's 75 seconds and not from the four bytes.
    Car()->SetCarTime(75000);
    RemoveBonusConductor();
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kBonusRoundId));
    // Stopped here so that the next check shows the load itself setting the belt moving.
    g_MainBelt.SetStopped(true);
    ASSERT_EQ(LoadBonusRound(saved.data(), saved.data() + saved.size()), saved.data() + saved.size());
    EXPECT_FALSE(g_MainBelt.IsStopped());
    ASSERT_NE(Conductor(BONUS_COUNTDOWN), nullptr);
    const CSprite* sign = Sign();
    ASSERT_NE(sign, nullptr);
    const bool horizontal = g_TrackLayout.Orientation() == TRAIN_HORIZONTAL;
    EXPECT_EQ(sign->m_nX, horizontal ? 400 : 130);
    EXPECT_EQ(sign->m_nY, horizontal ? 35 : 230);
    const CSprite* shadow = sign->GetLinked();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_nX, sign->m_nX + 5) << "the shadow placed beside the sign after the load";
    EXPECT_EQ(shadow->m_nY, sign->m_nY + 5);
    EXPECT_EQ(Numbers("GAME_NUMBERS_BONUSTIMERGOLD"), (std::vector<int>{1, 1, 15, 15})) << "the saved car time";
    Shoot("bonus_round_resumed");
}

TEST_F(BonusRound, ALoadRefusesAFlagThatDoesNotFit)
{
    // A flag of 2 is refused although the length is right.
    std::array<std::uint8_t, 4> word{2, 0, 0, 0};
    EXPECT_EQ(LoadBonusRound(word.data(), word.data() + word.size()), nullptr);
    word[0] = 1;
    EXPECT_EQ(LoadBonusRound(word.data(), word.data() + 3), nullptr);
    // The word now has flag 1 and all four bytes, so the level alone causes the refusal.
    g_LevelParams.Set(4, PLAYMODE_QUORVIK);
    ASSERT_FALSE(g_LevelParams.m_nBonusRound);
    EXPECT_EQ(LoadBonusRound(word.data(), word.data() + word.size()), nullptr) << "a round outside a bonus level";
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kBonusRoundId));
    EXPECT_TRUE(IsBonusRoundSavable());
    // Flag 0 is accepted on a level without a bonus round, and the read position moves past the
    // word.
    word[0] = 0;
    EXPECT_EQ(LoadBonusRound(word.data(), word.data() + word.size()), word.data() + word.size());
}

}  // namespace

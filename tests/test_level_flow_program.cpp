// The flow around play in the running program, by scripted input on the fake clock: Scenic
// levels into the CITY dialog and on into the chosen city, a Quorvik level passed with its
// bonus and one failed into game over, and a Quorvik bonus round played to its end.
#include <gtest/gtest.h>

#include <string>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameState.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "game/CityDialog.h"
#include "game/Cities.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelEnd.h"
#include "game/LevelParams.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "platform/messages.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"
#include "support/scripted_player.h"

namespace {

class LevelFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(3);
    }

    void TearDown() override
    {
        if (HasFailure())
            harness.SaveFramePng(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
    }

    // The trains sent off by the cheat word, up to the level-end sign counted out.
    void EndLevelByCheat(const std::string& shot)
    {
        player.Type("ALLABOARD");
        ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
        harness.RunFrames(240);  // dropped in and counted out
        player.Shoot(shot);
    }

    // The Quorvik sign's verdict shows the named picture.
    bool VerdictShows(const char* setName)
    {
        CSpriteMgr* sprites = harness.Program().framework.m_pSpriteMgr.get();
        const CSprite* verdict = sprites->FindById(kVerdictSignId);
        return verdict && verdict->m_pImageSet && verdict->m_pImageSet == sprites->ImageSets()->Find(setName);
    }

    ProgramHarness harness;
    ScriptedPlayer player{harness};
};

TEST_F(LevelFlow, ScenicLevelsLeadThroughTheCityDialogIntoTheChosenCity)
{
    ASSERT_TRUE(player.NewGame(PLAYMODE_SCENIC, 1234));
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(player.WaitForTrainAtStation()) << level;
        const int before = g_nScore;
        EndLevelByCheat("flow_scenic_levelend" + std::to_string(level));
        // After an even level the CITY dialog offers two cities; the next level waits for it.
        ASSERT_TRUE(player.PlayUntil([&] { return level == 1 ? g_nLevel == 2 : player.ScreenId() == GS_CITY; }));
        EXPECT_GT(g_nScore, before) << "the level bonus, at least the best move";
    }
    harness.RunFrames(30);
    player.Shoot("flow_city_dialog");
    auto* dialog = dynamic_cast<CCityDialog*>(player.Screen());
    ASSERT_NE(dialog, nullptr);
    const int cityA = dialog->CityA(), cityB = dialog->CityB();
    EXPECT_NE(cityA, cityB);
    EXPECT_EQ(g_nLevel, 3);

    harness.Press(VK_ESCAPE);
    ASSERT_TRUE(player.PlayUntil([&] { return player.Phase() == PHASE_CITYPLATE; }));
    EXPECT_EQ(g_CityChooser.Current().nId, cityA);
    harness.RunFrames(20);
    player.Shoot("flow_scenic_cityplate");
    ASSERT_TRUE(player.WaitForTrainAtStation());
    EXPECT_EQ(g_nLevel, 3);
    EXPECT_EQ(g_CityChooser.Current().nId, cityA);
}

TEST_F(LevelFlow, QuorvikLevelPassesWithItsBonusAndTheNextFailsIntoGameOver)
{
    ASSERT_TRUE(player.NewGame(PLAYMODE_QUORVIK, 99));
    ASSERT_TRUE(player.WaitForTrainAtStation());
    const int before = g_nScore;
    EndLevelByCheat("flow_quorvik_counted");
    ASSERT_TRUE(player.RunUntil([&] { return VerdictShows("GAME_QUORVIK_ENDLEVEL_PASSED"); }, 600));
    harness.RunFrames(200);
    player.Shoot("flow_quorvik_passed");
    ASSERT_TRUE(player.PlayUntil([&] { return g_nLevel == 2 && player.Phase() == PHASE_PLAYING; }));
    EXPECT_GE(g_nScore - before, kQuorvikMinimumBonus);
    EXPECT_LE(g_nScore - before, kQuorvikMaximumBonus);

    // A slow player: the standing car's timer past twice the target, so the average of the
    // level's two cars is over it (minutes of play the fake clock would take too long for).
    ASSERT_TRUE(player.WaitForTrainAtStation());
    ASSERT_EQ(g_TrackLayout.CountCars(), 2);
    player.StandingTrain()->CurrentCar()->StartTimer();
    ASSERT_TRUE(g_TrackLayout.AddCarTime(2 * (g_LevelParams.m_nSeconds + 2) * 1000));
    const int failedScore = g_nScore;
    EndLevelByCheat("flow_quorvik_counted_failing");
    ASSERT_TRUE(player.RunUntil([&] { return VerdictShows("GAME_QUORVIK_ENDLEVEL_FAILED"); }, 600));
    harness.RunFrames(100);
    player.Shoot("flow_quorvik_failed");
    ASSERT_TRUE(player.PlayUntil([&] { return player.Phase() == PHASE_GAMEOVERSIGN; }));
    EXPECT_EQ(g_nGameOverKind, GAMEOVER_TIMEOUT);
    EXPECT_EQ(g_nScore, failedScore) << "a failed level earns no bonus";
    EXPECT_EQ(g_nLevel, 2);
    harness.RunFrames(40);
    player.Shoot("flow_quorvik_gameover");
    EXPECT_TRUE(player.PlayUntil([&] { return player.ScreenId() == GS_SCORENAME; }));
}

TEST_F(LevelFlow, QuorvikBonusRoundPlaysToItsEnd)
{
    CLevelParams third;
    third.Set(3, PLAYMODE_QUORVIK);
    ASSERT_EQ(third.m_nBonusRound, 1);
    ASSERT_TRUE(player.NewGame(PLAYMODE_QUORVIK, 7, 3));
    ASSERT_TRUE(player.WaitForTrainAtStation());
    harness.RunFrames(30);
    player.Shoot("flow_bonus_round");
    // The car filled by the cheat word under the mouse: the round ends at 100 percent.
    CTrain* train = player.StandingTrain();
    ASSERT_NE(train, nullptr);
    harness.MouseMove(train->CurrentCar()->GetX(), train->CurrentCar()->GetY());
    harness.RunFrames(2);
    const int before = g_nScore;
    player.Type("FULLCAR");
    ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
    EXPECT_EQ(g_nBonusCarPercent, 100);
    harness.RunFrames(80);
    player.Shoot("flow_bonus_levelend");
    ASSERT_TRUE(player.PlayUntil([&] { return g_nLevel == 4 && player.Phase() == PHASE_PLAYING; }));
    EXPECT_GE(g_nScore - before, BonusRoundPoints(100));
}

}  // namespace

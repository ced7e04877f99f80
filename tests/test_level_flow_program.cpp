// The flow around play in the running program, by scripted input on the fake clock: Scenic
// levels into the CITY dialog and on into the chosen city, a Quorvik level passed with its
// bonus and one failed into game over, and a Quorvik bonus round played to its end.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "platform/random.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"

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

    CStateBase* Screen() { return harness.Program().states.Current(); }
    int ScreenId() { return Screen() ? Screen()->m_nId : GS_NONE; }
    CPlayScreen* Play() { return dynamic_cast<CPlayScreen*>(Screen()); }
    int Phase() { return Play() ? Play()->Phase() : -1; }

    void NewGame(int mode, std::uint32_t seed, int startLevel = 1)
    {
        g_nPlayMode = mode;
        g_nStartLevel = startLevel;
        SRand(seed);
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_STARTGAME, 0);
        harness.RunFrames(2);
        ASSERT_NE(Play(), nullptr);
    }

    // Frames until the condition holds, as a player goes: the tips closed with Return, the
    // city plate and the level-end and game-over signs clicked away. False after `limit` frames.
    template <class Condition>
    bool PlayUntil(Condition done, int limit = 4000)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            if (ScreenId() == GS_GAMEPLAY)
                harness.Press(VK_RETURN);
            else if ((Phase() == PHASE_CITYPLATE || Phase() == PHASE_ENDLEVEL || Phase() == PHASE_GAMEOVERSIGN) && i % 30 == 29)
                harness.Click(VK_LBUTTON, 400, 300);
            harness.RunFrames(1);
        }
        if (!done())
            ADD_FAILURE() << "stuck in phase " << Phase() << " on screen " << ScreenId();
        return done();
    }

    // Frames without input until the condition holds.
    template <class Condition>
    bool RunUntil(Condition done, int limit = 3000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            harness.RunFrames(1);
        return done();
    }

    bool WaitForTrainAtStation()
    {
        return PlayUntil([&] { return Phase() == PHASE_PLAYING && g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION); });
    }

    void Type(const char* word)
    {
        for (const char* p = word; *p; ++p)
            harness.Press(*p);
        harness.RunFrames(2);
    }

    // With BRAKKEL_SHOTS set: the last presented frame as <BRAKKEL_SHOTS>/<name>.png.
    void Shoot(const std::string& name)
    {
        if (const char* folder = std::getenv("BRAKKEL_SHOTS"); folder && *folder)
            harness.SaveFramePng(std::string(folder) + "/" + name + ".png");
    }

    // The trains sent off by the cheat word, up to the level-end sign counted out.
    void EndLevelByCheat(const std::string& shot)
    {
        Type("ALLABOARD");
        ASSERT_TRUE(RunUntil([&] { return Phase() == PHASE_ENDLEVEL; }));
        harness.RunFrames(240);  // dropped in and counted out
        Shoot(shot);
    }

    CTrain* StandingTrain()
    {
        for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot)
            if (CTrain* train = g_TrackLayout.FindTrain(slot); train && train->State() == TRAINSTATE_ATSTATION && train->CurrentCar())
                return train;
        return nullptr;
    }

    // The Quorvik sign's verdict shows the named picture.
    bool VerdictShows(const char* setName)
    {
        CSpriteMgr* sprites = harness.Program().framework.m_pSpriteMgr.get();
        const CSprite* verdict = sprites->FindById(kVerdictSignId);
        return verdict && verdict->m_pImageSet && verdict->m_pImageSet == sprites->ImageSets()->Find(setName);
    }

    ProgramHarness harness;
};

TEST_F(LevelFlow, ScenicLevelsLeadThroughTheCityDialogIntoTheChosenCity)
{
    NewGame(PLAYMODE_SCENIC, 1234);
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(WaitForTrainAtStation()) << level;
        const int before = g_nScore;
        EndLevelByCheat("flow_scenic_levelend" + std::to_string(level));
        // After an even level the CITY dialog offers two cities; the next level waits for it.
        ASSERT_TRUE(PlayUntil([&] { return level == 1 ? g_nLevel == 2 : ScreenId() == GS_CITY; }));
        EXPECT_GT(g_nScore, before) << "the level bonus, at least the best move";
    }
    harness.RunFrames(30);
    Shoot("flow_city_dialog");
    auto* dialog = dynamic_cast<CCityDialog*>(Screen());
    ASSERT_NE(dialog, nullptr);
    const int cityA = dialog->CityA(), cityB = dialog->CityB();
    EXPECT_NE(cityA, cityB);
    EXPECT_EQ(g_nLevel, 3);

    harness.Press(VK_ESCAPE);
    ASSERT_TRUE(PlayUntil([&] { return Phase() == PHASE_CITYPLATE; }));
    EXPECT_EQ(g_CityChooser.Current().nId, cityA);
    harness.RunFrames(20);
    Shoot("flow_scenic_cityplate");
    ASSERT_TRUE(WaitForTrainAtStation());
    EXPECT_EQ(g_nLevel, 3);
    EXPECT_EQ(g_CityChooser.Current().nId, cityA);
}

TEST_F(LevelFlow, QuorvikLevelPassesWithItsBonusAndTheNextFailsIntoGameOver)
{
    NewGame(PLAYMODE_QUORVIK, 99);
    ASSERT_TRUE(WaitForTrainAtStation());
    const int before = g_nScore;
    EndLevelByCheat("flow_quorvik_counted");
    ASSERT_TRUE(RunUntil([&] { return VerdictShows("GAME_QUORVIK_ENDLEVEL_PASSED"); }, 600));
    harness.RunFrames(200);
    Shoot("flow_quorvik_passed");
    ASSERT_TRUE(PlayUntil([&] { return g_nLevel == 2 && Phase() == PHASE_PLAYING; }));
    EXPECT_GE(g_nScore - before, kQuorvikMinimumBonus);
    EXPECT_LE(g_nScore - before, kQuorvikMaximumBonus);

    // A slow player: the standing car's timer past twice the target, so the average of the
    // level's two cars is over it (minutes of play the fake clock would take too long for).
    ASSERT_TRUE(WaitForTrainAtStation());
    ASSERT_EQ(g_TrackLayout.CountCars(), 2);
    StandingTrain()->CurrentCar()->StartTimer();
    ASSERT_TRUE(g_TrackLayout.AddCarTime(2 * (g_LevelParams.m_nSeconds + 2) * 1000));
    const int failedScore = g_nScore;
    EndLevelByCheat("flow_quorvik_counted_failing");
    ASSERT_TRUE(RunUntil([&] { return VerdictShows("GAME_QUORVIK_ENDLEVEL_FAILED"); }, 600));
    harness.RunFrames(100);
    Shoot("flow_quorvik_failed");
    ASSERT_TRUE(PlayUntil([&] { return Phase() == PHASE_GAMEOVERSIGN; }));
    EXPECT_EQ(g_nGameOverKind, GAMEOVER_TIMEOUT);
    EXPECT_EQ(g_nScore, failedScore) << "a failed level earns no bonus";
    EXPECT_EQ(g_nLevel, 2);
    harness.RunFrames(40);
    Shoot("flow_quorvik_gameover");
    EXPECT_TRUE(PlayUntil([&] { return ScreenId() == GS_SCORENAME; }));
}

TEST_F(LevelFlow, QuorvikBonusRoundPlaysToItsEnd)
{
    CLevelParams third;
    third.Set(3, PLAYMODE_QUORVIK);
    ASSERT_EQ(third.m_nBonusRound, 1);
    NewGame(PLAYMODE_QUORVIK, 7, 3);
    ASSERT_TRUE(WaitForTrainAtStation());
    harness.RunFrames(30);
    Shoot("flow_bonus_round");
    // The car filled by the cheat word under the mouse: the round ends at 100 percent.
    CTrain* train = StandingTrain();
    ASSERT_NE(train, nullptr);
    harness.MouseMove(train->CurrentCar()->GetX(), train->CurrentCar()->GetY());
    harness.RunFrames(2);
    const int before = g_nScore;
    Type("FULLCAR");
    ASSERT_TRUE(RunUntil([&] { return Phase() == PHASE_ENDLEVEL; }));
    EXPECT_EQ(g_nBonusCarPercent, 100);
    harness.RunFrames(80);
    Shoot("flow_bonus_levelend");
    ASSERT_TRUE(PlayUntil([&] { return g_nLevel == 4 && Phase() == PHASE_PLAYING; }));
    EXPECT_GE(g_nScore - before, BonusRoundPoints(100));
}

}  // namespace

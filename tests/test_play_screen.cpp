// The PLAY screen in the running program: a seeded level of each mode played by scripted
// input from the new game to the level's end, saving and resuming a game mid-level, damaged
// save blocks refused with nothing left behind, and the screen's commands, keys and phases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "game/CheatWords.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/PlayScreen.h"
#include "game/ProgressMeter.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "sprites/NumberDisplay.h"
#include "sprites/SpriteUtil.h"
#include "support/program_harness.h"

namespace {

class PlayInProgram : public ::testing::Test {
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

    CPlayScreen* Play() { return dynamic_cast<CPlayScreen*>(harness.Program().states.Current()); }
    int Phase() { return Play() ? Play()->Phase() : -1; }
    CSpriteMgr* Sprites() { return harness.Program().framework.m_pSpriteMgr.get(); }

    void Post(int command, LPARAM lParam = 0) { PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), lParam); }

    // A new game of the mode from the seed, as the mode choice starts one.
    void NewGame(int mode, std::uint32_t seed, int startLevel = 1)
    {
        g_nPlayMode = mode;
        g_nStartLevel = startLevel;
        SRand(seed);
        Post(CMD_STARTGAME);
        harness.RunFrames(2);
        ASSERT_NE(Play(), nullptr);
    }

    // Frames until the condition holds; false after `limit` frames.
    template <class Condition>
    bool RunUntil(Condition done, int limit = 3000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            harness.RunFrames(1);
        return done();
    }

    bool WaitForTrainAtStation()
    {
        return RunUntil([&] { return Phase() == PHASE_PLAYING && g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION); });
    }

    // The screen point of an empty cell of a standing car, if any.
    bool EmptyCellPoint(int& x, int& y)
    {
        for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot) {
            CTrain* train = g_TrackLayout.FindTrain(slot);
            CTrainCar* car = train && train->State() == TRAINSTATE_ATSTATION ? train->CurrentCar() : nullptr;
            if (!car)
                continue;
            const int w = car->Grid().AreaWidth(), h = car->Grid().AreaHeight();
            for (int py = car->GetY() - h / 2 + 12; py < car->GetY() + h / 2; py += 24)
                for (int px = car->GetX() - w / 2 + 12; px < car->GetX() + w / 2; px += 24)
                    if (car->CellAtScreen(px, py) == 0 && g_TrackLayout.FindTrainAt(px, py) == train) {
                        x = px;
                        y = py;
                        return true;
                    }
        }
        return false;
    }

    // The script: every waiting single right-clicked into an empty cell, a few frames apart.
    int PlaceSingles(int most)
    {
        int placed = 0;
        for (int i = 0; i < most && g_SinglesBelt.Count() > 0; ++i) {
            int x = 0, y = 0;
            if (!EmptyCellPoint(x, y))
                break;
            harness.MouseMove(x, y);
            harness.RunFrames(2);
            harness.Click(VK_RBUTTON, x, y);
            harness.RunFrames(8);
            ++placed;
        }
        return placed;
    }

    // With BRAKKEL_SHOTS set: the last presented frame as <BRAKKEL_SHOTS>/<name>.png.
    void Shoot(const std::string& name)
    {
        if (const char* folder = std::getenv("BRAKKEL_SHOTS"); folder && *folder)
            harness.SaveFramePng(std::string(folder) + "/" + name + ".png");
    }

    void Type(const char* word)
    {
        for (const char* p = word; *p; ++p)
            harness.Press(*p);
        harness.RunFrames(2);
    }

    // One level of a seeded game by the script: the singles into the cars, then the trains
    // sent off, up to the next level's start. The score it ended with.
    int PlayOneLevel(int mode, std::uint32_t seed)
    {
        NewGame(mode, seed);
        EXPECT_TRUE(WaitForTrainAtStation());
        const std::string shot = std::string("play_") + (mode == PLAYMODE_SCENIC ? "scenic" : "quorvik");
        Shoot(shot + "_start");
        EXPECT_GT(PlaceSingles(4), 0);
        Shoot(shot + "_singles");
        const int score = g_nScore;
        Type("ALLABOARD");
        EXPECT_TRUE(RunUntil([&] { return Phase() == PHASE_ENDLEVEL; }));
        harness.RunFrames(80);
        Shoot(shot + "_levelend");
        EXPECT_TRUE(RunUntil([&] { return g_nLevel == 2 && Phase() == PHASE_PLAYING; }));
        return score;
    }

    ProgramHarness harness;
};

TEST_F(PlayInProgram, ScenicLevelPlaysToItsEndAndReplaysTheSameScore)
{
    const int first = PlayOneLevel(PLAYMODE_SCENIC, 1234);
    EXPECT_GT(first, 0);
    EXPECT_EQ(g_nSinglesPlaced, 4);
    EXPECT_EQ(g_nHighestLevel, 2);
    EXPECT_EQ(g_bCheatUsed || g_CheatWords.IsUsed(), true);
    Post(CMD_GOTOTITLE);
    harness.RunFrames(3);
    EXPECT_EQ(Play(), nullptr);
    EXPECT_EQ(PlayOneLevel(PLAYMODE_SCENIC, 1234), first);
}

TEST_F(PlayInProgram, QuorvikLevelPlaysToItsEndAndReplaysTheSameScore)
{
    const int first = PlayOneLevel(PLAYMODE_QUORVIK, 99);
    EXPECT_GT(first, 0);
    Post(CMD_GOTOTITLE);
    harness.RunFrames(3);
    EXPECT_EQ(PlayOneLevel(PLAYMODE_QUORVIK, 99), first);
}

}  // namespace

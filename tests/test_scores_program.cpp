// The road of one finished game through the running program: the name entered over the play
// screen, the home table, the puts and gets against our service on loopback, the score
// screen with the new entry's ranks and the home table stored in Brakkel.ini; and the same
// road without a service, which ends in the failure box and keeps the home entry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/GameUtil.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "net/HighScoreMgr.h"
#include "platform/filetime.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "screens/NetDialogs.h"
#include "screens/ScoreNameDialog.h"
#include "screens/ScoresScreen.h"
#include "support/free_port.h"
#include "support/http_fixture.h"
#include "support/program_harness.h"
#include "support/service_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fixture that runs the whole program under a harness. Input goes in as window messages and takes
// effect when frames are run, so nearly every step is a post or key press followed by RunFrames. A
// failed test saves the last picture in TearDown, while the harness still exists.
class ScoresInProgram : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (HasFailure())
            harness.SaveFramePng("scores_in_program.png");
    }

    void StartWithScoresHost(const std::string& host)
    {
        // The host is written before the start, so that the program finds it in its settings when
        // it comes up.
        WritePrivateProfileStringA("Net", "ScoresHost", host.c_str(), IniPath().c_str());
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // to its next line.
        ASSERT_TRUE(harness.Start());
        ASSERT_GT(harness.RunFrames(5), 0);
    }

    // The name is appended directly, so DataFolder has to end with a separator.
    std::string IniPath() const { return harness.DataFolder() + "Brakkel.ini"; }

    // A Quorvik game ends as the PLAY screen ends it: its result in the game's globals.
    void EndAGame()
    {
        ASSERT_TRUE(harness.Program().states.Change(GS_PLAY));
        // The result is set after the change to PLAY, so nothing done on entering that state can
        // overwrite it.
        g_nPlayMode = PLAYMODE_QUORVIK;
        g_nScore = 4200;
        g_nLevel = 6;
        // 195000 ms over 3 cars is 65 seconds a car, the value the first test expects in the
        // entry's third field.
        g_nCarTimeTotal = 195000;
        g_nCarsCompleted = 3;
        g_bCheatUsed = false;
        MakeGuidString(g_pGameApp->m_szGameGuid);
        GetSystemTimeAsFileTime(&g_pGameApp->m_GameStartTime);
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_SCORENAME, 0);
        harness.RunFrames(3);
    }

    // Null when another state is current, which the tests use as the sign that the dialog has
    // closed. It is asked for afresh each time because the dialog can go away during any frame.
    CScoreNameDialog* ScoreName() { return dynamic_cast<CScoreNameDialog*>(harness.Program().states.Current()); }

    void TypeName(const char* name)
    {
        for (const char* p = name; *p; ++p)
            PostMessage(g_hMainWnd, WM_CHAR, static_cast<WPARAM>(*p), 0);
        harness.RunFrames(2);
    }

    // Frames, with real time for the network between them, while the condition is false.
    template <class Condition>
    bool RunUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        // The pause is the loop's step, so it falls between frames and is skipped when the
        // condition holds at once. The check after the loop catches a condition that came true in
        // the last frame.
        for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            if (done())
                return true;
            harness.RunFrames(1);
        }
        return done();
    }

    ProgramHarness harness;
};

TEST_F(ScoresInProgram, AFinishedGameReachesTheWorldBoardsAndTheScoreScreen)
{
    LocalService service("program");
    ASSERT_TRUE(service.Start());
    // The service's address is asked for only once it has started.
    StartWithScoresHost(service.BaseHost());
    EndAGame();
    ASSERT_NE(ScoreName(), nullptr);
    EXPECT_FALSE(ScoreName()->InSubmitMode());
    TypeName("Ann");
    EXPECT_EQ(ScoreName()->Name(), "Ann");
    const char* shots = std::getenv("BRAKKEL_SHOTS");
    if (shots)
        harness.SaveFramePng(std::string(shots) + "/scorename_entry.png");
    harness.Press(VK_RETURN);
    harness.RunFrames(2);
    ASSERT_NE(ScoreName(), nullptr);
    EXPECT_TRUE(ScoreName()->InSubmitMode());
    if (shots)
        harness.SaveFramePng(std::string(shots) + "/scorename_working.png");

    // The dialog closes by itself when the exchange is over, so its absence is the signal that
    // boards and ranks can be read.
    ASSERT_TRUE(RunUntil([&] { return ScoreName() == nullptr; }));
    EXPECT_EQ(harness.Program().states.Current()->m_nId, GS_PLAY);
    // A lower bound, since repeated tries would add to the count.
    EXPECT_GE(service.Server().RequestCount(server::Service::LeaderBoard), 6);
    ASSERT_NE(g_pNewestScoreEntry, nullptr);
    EXPECT_STREQ(g_pNewestScoreEntry->name, "Ann");
    EXPECT_EQ(g_pNewestScoreEntry->third, 65);
    EXPECT_EQ(g_nDailyRank, 1);
    EXPECT_EQ(g_nAllTimeRank, 1);
    ASSERT_GE(g_aHighScoreBoards[kAllTimeBoards].Count(), 1);
    EXPECT_STREQ(g_aHighScoreBoards[kAllTimeBoards].Entry(0).name, "Ann");
    EXPECT_STREQ(g_aHighScoreBoards[kDailyBoards].Entry(0).name, "Ann");

    // What the play screen does on its Resume.
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_SCORES, 0);
    harness.RunFrames(3);
    auto* scores = dynamic_cast<CScoresScreen*>(harness.Program().states.Current());
    ASSERT_NE(scores, nullptr);
    // All-time rank 1 in Quorvik mode opens tab 3, and the same rank gives the highlighted row.
    EXPECT_EQ(scores->CurrentTab(), 3);
    EXPECT_EQ(scores->HighlightedRow(), 1);
    if (shots)
        harness.SaveFramePng(std::string(shots) + "/scores_alltime_quorvik.png");

    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(harness.Program().states.Current()->m_nId, GS_TITLE);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    // A fresh manager reads the file after the program has ended, so these checks cover what was
    // stored and not what the globals still hold. One successful post on each board shows that
    // both puts were counted.
    CHighScoreMgr stored;
    ASSERT_TRUE(stored.Init("qrv", SCOREKIND_AVGTIME, 25));
    ASSERT_EQ(stored.LoadFromIni(IniPath().c_str()), 1);
    EXPECT_STREQ(stored.Entry(0).name, "Ann");
    EXPECT_EQ(stored.Entry(0).successfulpostsdaily, 1);
    EXPECT_EQ(stored.Entry(0).successfulpostsalltime, 1);
}

TEST_F(ScoresInProgram, WithoutAServiceTheFailureBoxComesAndTheHomeEntryStays)
{
    StartWithScoresHost("brakkel.localhost:" + std::to_string(fixtures::FreeLoopbackPort()));
    EndAGame();
    ASSERT_NE(ScoreName(), nullptr);
    // An empty name keeps the score under the fallback name.
    harness.Press(VK_RETURN);
    const auto start = Clock::now();
    ASSERT_TRUE(RunUntil([&] { return ScoreName() && ScoreName()->FailureShown(); }));
    // With no listener on the port, the failure must show sooner than the client's own time-out
    // would bring it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(CLeaderBoardClient::kTimeOutSeconds));
    if (const char* shots = std::getenv("BRAKKEL_SHOTS"))
        harness.SaveFramePng(std::string(shots) + "/scorename_failure.png");
    const CHighScoreMgr& home = g_aHighScoreBoards[kHomeBoards];
    ASSERT_EQ(home.Count(), 1);
    EXPECT_STREQ(home.Entry(0).name, CScoreNameDialog::kFallbackName);
    // The entry is kept at home with no successful post counted.
    EXPECT_EQ(home.Entry(0).successfulpostsdaily, 0);

    // This second Return answers the failure box and closes the dialog, leaving CMD_OK as the last
    // dialog command.
    harness.Press(VK_RETURN);
    harness.RunFrames(3);
    EXPECT_EQ(ScoreName(), nullptr);
    EXPECT_EQ(g_nLastDialogCommand, CMD_OK);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    CHighScoreMgr stored;
    ASSERT_TRUE(stored.Init("qrv", SCOREKIND_AVGTIME, 25));
    EXPECT_EQ(stored.LoadFromIni(IniPath().c_str()), 1);
}

TEST_F(ScoresInProgram, WithWorldRecordsOffTheBoardsButtonLeavesTheGameClockWhereItWas)
{
    StartWithScoresHost("brakkel.localhost:" + std::to_string(fixtures::FreeLoopbackPort()));
    // Set after the start, so settings loaded while starting cannot replace it.
    OnlineSettings().m_bDisableWorldRecords = true;
    g_nGameClock = 5000;
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_SCORENAME, 0);
    harness.RunFrames(3);
    EXPECT_EQ(ScoreName(), nullptr) << "nothing to send: the dialog closes at once";
    // The clock may move on during the three frames, so the check asks only that it has not fallen
    // below 5000.
    EXPECT_GE(g_nGameClock, 5000u);
}

}  // namespace

// Whole games through the running program by a scripted player, headless on the fake clock
// with the seeded rand(), every input through the program's queue: the logos to the title,
// the options, a Scenic game played level by level until no move is left, the name entry and
// the score screen against our own service, CREATE with a picture from the game's own
// chooser and the exit; a Quorvik game through its bonus round, saved mid-level, resumed and
// played on until its belt runs full. The same script replays frame for frame in two fresh
// programs side by side.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/GameState.h"
#include "game/Cities.h"
#include "game/CityDialog.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "net/HighScoreMgr.h"
#include "pictures/CreateScreen.h"
#include "pictures/PictureDatabase.h"
#include "pictures/PictureFileDialog.h"
#include "platform/ini.h"
#include "screens/MenuDialogs.h"
#include "screens/ScoreNameDialog.h"
#include "screens/ScoresScreen.h"
#include "screens/TitleScreen.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"
#include "support/scripted_player.h"
#include "support/service_fixture.h"

namespace {

using Packing = ScriptedPlayer::Packing;
using Clock = std::chrono::steady_clock;

// Commands of the options dialog's controls: the NeverDownload box checked, the effects
// slider pressed.
constexpr int kNeverDownloadChecked = 42198;
constexpr int kEffectsSliderPressed = 42112;
constexpr int kTakenEvery = 30;  // frames between two digests of the replay

class WholeGame : public ::testing::Test {
protected:
    // The program seeds rand() with the clock it starts on: the clock is the journey's seed.
    WholeGame() : WholeGame(50000) {}
    explicit WholeGame(std::uint32_t clockStart) : harness(clockStart) {}

    // A journey replays only in a process of its own: the piece decks and the run's counters
    // last as long as the process (ctest runs every test alone).
    void SetUp() override
    {
        static int journeys = 0;
        if (journeys++ > 0)
            GTEST_SKIP() << "a journey needs a process of its own; run one test at a time";
    }

    void TearDown() override
    {
        CPictureChooser::SetShownHook(nullptr);
        if (HasFailure())
            harness.SaveFramePng(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
    }

    std::string IniPath() const { return harness.DataFolder() + "Brakkel.ini"; }

    void StartWithService()
    {
        ASSERT_TRUE(service.Start());
        WritePrivateProfileStringA("Net", "ScoresHost", service.BaseHost().c_str(), IniPath().c_str());
        ASSERT_TRUE(harness.Start());
    }

    bool On(int screen) { return player.ScreenId() == screen; }
    // Frames until the screen is current, then a few for it to fade or reveal itself in.
    bool Reach(int screen, int limit = 600)
    {
        const bool reached = player.RunUntil([&] { return On(screen); }, limit);
        player.Frames(40);
        EXPECT_TRUE(reached && On(screen)) << "screen " << screen << " not reached; on " << player.ScreenId();
        return reached && On(screen);
    }
    bool Shown(const std::string& shot, int screen, int limit = 600)
    {
        const bool reached = Reach(screen, limit);
        player.Shoot(shot);
        return reached;
    }

    // The loading screen and the logo on their own time, up to the title.
    void LogosToTitle()
    {
        player.Frames(200);
        player.Shoot("journey_logo");
        ASSERT_TRUE(Shown("journey_title", GS_TITLE, 1000));
    }

    // From the title's New Game through the mode choice into the first level.
    void NewGameOfMode(int modeCommand, const std::string& shot)
    {
        ASSERT_TRUE(player.ClickButton(CMD_NEWGAME));
        ASSERT_TRUE(Shown(shot, GS_SELECT));
        ASSERT_TRUE(player.ClickButton(modeCommand));
        ASSERT_TRUE(player.RunUntil([&] { return player.Play() != nullptr; }, 300));
    }

    // The current level played to its sign; the frame of the counted sign kept.
    void PlayLevel(Packing packing, const std::string& shot)
    {
        ASSERT_TRUE(player.WaitForTrainAtStation());
        player.Frames(30);
        player.Shoot(shot);
        ASSERT_TRUE(player.PlayLevel(packing, 40000));
        player.Frames(150);
        player.Shoot(shot + "_end");
    }

    // A Scenic game from the title: two levels packed tight, the city chosen, and the third
    // left with holes until no move is left. The score it ended with.
    int ScenicGame()
    {
        NewGameOfMode(CMD_MODESCENIC, "journey_mode_choice");
        if (!player.Play())
            return -1;
        // The first game of the program shows its first tip.
        EXPECT_TRUE(Shown("journey_tips", GS_GAMEPLAY));
        for (int level = 1; level <= 2; ++level) {
            PlayLevel(Packing::Tight, "journey_scenic_level" + std::to_string(level));
            EXPECT_EQ(player.Phase(), PHASE_ENDLEVEL) << level;
            EXPECT_TRUE(player.PlayUntil([&] { return g_nLevel == level + 1 && (level == 1 || On(GS_CITY)); })) << level;
        }
        if (!Shown("journey_city", GS_CITY))
            return -1;
        auto* dialog = dynamic_cast<CCityDialog*>(player.Screen());
        const int chosen = dialog ? dialog->CityB() : 0;
        EXPECT_TRUE(player.ClickButton(CMD_CITYB));
        EXPECT_TRUE(player.PlayUntil([&] { return player.Phase() == PHASE_CITYPLATE; }));
        player.Frames(30);
        player.Shoot("journey_cityplate");
        EXPECT_EQ(g_CityChooser.Current().nId, chosen);
        PlayLevel(Packing::Holes, "journey_scenic_level3");
        EXPECT_EQ(player.Phase(), PHASE_GAMEOVERSIGN);
        EXPECT_EQ(g_nGameOverKind, GAMEOVER_NOMOVES);
        EXPECT_EQ(g_nLevel, 3);
        EXPECT_FALSE(g_bCheatUsed);
        EXPECT_TRUE(player.PlayUntil([&] { return On(GS_SCORENAME); }));
        return g_nScore;
    }

    CScoreNameDialog* ScoreName() { return dynamic_cast<CScoreNameDialog*>(player.Screen()); }

    // The name typed and sent; frames, with real time for the network between them, until
    // the score table shows it.
    void NameToScoreTable(const std::string& name, const std::string& shot)
    {
        ASSERT_TRUE(Reach(GS_SCORENAME));
        ASSERT_NE(ScoreName(), nullptr);
        player.TypeText(name);
        EXPECT_EQ(ScoreName()->Name(), name);
        player.Shoot(shot + "_name");
        harness.Press(VK_RETURN);
        for (const auto end = Clock::now() + std::chrono::seconds(20); !On(GS_SCORES) && Clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(5)))
            player.Frames(1);
        ASSERT_TRUE(Shown(shot, GS_SCORES));
    }

    fixtures::TempFolder folder;
    LocalService service{"wholegame"};
    ProgramHarness harness;
    ScriptedPlayer player{harness};
};

class QuorvikJourney : public WholeGame {
protected:
    QuorvikJourney() : WholeGame(83000) {}
};

TEST_F(WholeGame, AScenicGameFromTheLogosToTheWorldBoardThenCreateAndExit)
{
    StartWithService();
    LogosToTitle();

    // The options: a box checked and a slider dragged, kept by OK.
    ASSERT_TRUE(player.ClickButton(CMD_OPTIONS));
    ASSERT_TRUE(Reach(GS_OPTIONS));
    ASSERT_TRUE(player.ClickButton(kNeverDownloadChecked));
    ASSERT_TRUE(player.DragSlider(kEffectsSliderPressed, 40));
    player.Shoot("journey_options");
    ASSERT_TRUE(player.ClickButton(CMD_OK));
    ASSERT_TRUE(Reach(GS_TITLE));

    const int score = ScenicGame();
    ASSERT_GT(score, 0);
    NameToScoreTable("Ruth", "journey_scores");
    EXPECT_GE(service.Server().RequestCount(server::Service::LeaderBoard), 6) << "puts and gets";
    ASSERT_NE(g_pNewestScoreEntry, nullptr);
    EXPECT_STREQ(g_pNewestScoreEntry->name, "Ruth");
    EXPECT_EQ(g_pNewestScoreEntry->score, score);
    EXPECT_EQ(g_nAllTimeRank, 1);
    const CHighScoreMgr& world = g_aHighScoreBoards[kAllTimeBoards + 1];  // Quorvik's, then Scenic's
    ASSERT_GE(world.Count(), 1);
    EXPECT_STREQ(world.Entry(0).name, "Ruth") << "the world board as the service keeps it";
    auto* scores = dynamic_cast<CScoresScreen*>(player.Screen());
    ASSERT_NE(scores, nullptr);
    EXPECT_GT(scores->HighlightedRow(), 0);
    harness.Press(VK_RETURN);
    ASSERT_TRUE(Reach(GS_TITLE));

    // CREATE: a picture file chosen in the game's own chooser by two clicks on its row, cut
    // for a car and stored.
    std::filesystem::create_directories(folder.File("config"));
    std::filesystem::create_directories(folder.File("pictures"));
    fixtures::WriteBytes(folder.File("pictures/valley.png"), fixtures::PngPicture(1000, 400));
    std::ofstream(folder.File("config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"" << folder.File("pictures") << "\"\n";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configBefore = config ? config : "";
    setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ASSERT_TRUE(player.ClickButton(CMD_CUSTOMPICTURES));
    ASSERT_TRUE(Shown("journey_create", GS_CREATE));
    int shown = 0;
    CPictureChooser::SetShownHook([&] {
        if (++shown > 10)
            harness.Press(VK_ESCAPE);  // lost in the chooser: the check below fails
        if (shown != 2)
            return;
        player.Shoot("journey_chooser");
        const int x = CPictureChooser::kListLeft + 60, y = CPictureChooser::kListTop + CPictureChooser::kRowHeight * 3 / 2;
        harness.Click(VK_LBUTTON, x, y);  // selects the file below "Up one folder"
        harness.Click(VK_LBUTTON, x, y);  // and opens it
    });
    ASSERT_TRUE(player.ClickButton(CMD_CREATE_ADD));
    CPictureChooser::SetShownHook(nullptr);
    if (config)
        setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(shown, 2) << "the chooser took the file at the second click";
    ASSERT_EQ(g_nCreateMode, CREATE_MODE_MAKE);
    ASSERT_TRUE(player.ClickButton(CMD_CREATE_HORZTRAIN));
    player.Frames(10);
    player.Shoot("journey_create_cut");
    ASSERT_TRUE(player.ClickButton(CMD_CREATE_OK));
    player.Frames(10);
    player.Shoot("journey_create_stored");
    EXPECT_EQ(g_nCreateMode, CREATE_MODE_BROWSE);
    EXPECT_EQ(g_PictureDatabase.CountCustomOfSize(288, 144), 1);
    ASSERT_TRUE(player.ClickButton(CMD_CREATE_MENU));
    ASSERT_TRUE(Reach(GS_TITLE));

    // Exit, confirmed: the program ends the normal way and has written its settings.
    ASSERT_TRUE(player.ClickButton(CMD_EXIT));
    ASSERT_TRUE(Shown("journey_exit_question", GS_MESSAGEBOX));
    ASSERT_TRUE(player.ClickButton(CMD_YES));
    ASSERT_TRUE(harness.RunUntilEnd());
    std::printf("journey: %d frames\n", player.FramesRun());
    char value[32] = {};
    GetPrivateProfileStringA("Pictures", "NeverDownload", "", value, sizeof value, IniPath().c_str());
    EXPECT_STREQ(value, "1");
    GetPrivateProfileStringA("Audio", "EffectsVolume", "", value, sizeof value, IniPath().c_str());
    EXPECT_STREQ(value, "40");
    CHighScoreMgr home;
    ASSERT_TRUE(home.Init("scn", SCOREKIND_SINGLES, 25));
    ASSERT_EQ(home.LoadFromIni(IniPath().c_str()), 1);
    EXPECT_STREQ(home.Entry(0).name, "Ruth");
}

TEST_F(QuorvikJourney, ThroughItsBonusRoundSavedResumedAndPlayedOnUntilTheBeltIsFull)
{
    StartWithService();
    ASSERT_TRUE(player.RunUntil([&] { return On(GS_LOGO); }, 100));
    harness.Press(VK_SPACE);  // the logo skipped, as a player may
    ASSERT_TRUE(Reach(GS_TITLE));
    NewGameOfMode(CMD_MODEQUORVIK, "journey_quorvik_mode_choice");
    ASSERT_NE(player.Play(), nullptr);
    for (int level = 1; level <= 3; ++level) {
        const bool bonus = level == 3;
        PlayLevel(Packing::Tight, bonus ? "journey_bonus_round" : "journey_quorvik_level" + std::to_string(level));
        EXPECT_EQ(g_LevelParams.m_nBonusRound, bonus ? 1 : 0) << level;
        ASSERT_EQ(player.Phase(), PHASE_ENDLEVEL) << level;
        if (bonus) {
            EXPECT_GT(g_nBonusCarPercent, 50);
        }
        ASSERT_TRUE(player.PlayUntil([&] { return g_nLevel == level + 1; })) << "level " << level << " passed";
    }

    // Level 4 begun, saved through the in-game menu, and resumed from the title.
    ASSERT_TRUE(player.WaitForTrainAtStation());
    for (int frames = 0; g_nPiecesPlaced < 3 && frames < 3000; ++frames)
        if (!player.PackBeltPiece(Packing::Tight))
            player.Frames(1);
    ASSERT_EQ(g_nPiecesPlaced, 3);
    player.Frames(20);
    const int scoreAtSave = g_nScore;
    ASSERT_TRUE(player.ClickButton(CMD_MENU));
    ASSERT_TRUE(Shown("journey_menu", GS_MENU));
    ASSERT_TRUE(player.ClickButton(CMD_MENUSAVE));
    ASSERT_TRUE(Shown("journey_save_question", GS_MESSAGEBOX));
    ASSERT_TRUE(player.ClickButton(CMD_YES));
    ASSERT_TRUE(Shown("journey_title_with_save", GS_TITLE));
    EXPECT_TRUE(g_pGameApp->SaveGameExists(PLAYMODE_QUORVIK));
    ASSERT_TRUE(player.ClickButton(CMD_RESUMESAVEDGAME));
    ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_PLAYING; }, 300));
    player.Frames(40);
    player.Shoot("journey_resumed");
    EXPECT_EQ(g_nLevel, 4);
    EXPECT_EQ(g_nScore, scoreAtSave);
    EXPECT_EQ(g_nPlayMode, PLAYMODE_QUORVIK);
    ASSERT_TRUE(player.PlayLevel(Packing::Tight, 40000));
    // The verdict as the rules give it: passed while the cars' average, in whole seconds, is
    // within the level's time. This seed's player makes it; on another seed the game may end
    // here, on time or out of moves.
    const bool ended = player.Phase() == PHASE_ENDLEVEL;
    const int cars = std::max(g_TrackLayout.CountCars(), 1);
    const bool passed = ended && static_cast<int>(g_TrackLayout.TotalCarTime() / static_cast<unsigned>(cars) / 1000) <= g_LevelParams.m_nSeconds;
    player.Frames(150);
    player.Shoot("journey_quorvik_level4_end");
    if (!passed) {
        ASSERT_TRUE(player.PlayUntil([&] { return player.Phase() == PHASE_GAMEOVERSIGN; }));
        EXPECT_EQ(g_nGameOverKind, ended ? GAMEOVER_TIMEOUT : GAMEOVER_NOMOVES);
        ASSERT_TRUE(player.PlayUntil([&] { return On(GS_SCORENAME); }));
        NameToScoreTable("Otto", "journey_quorvik_scores");
        std::printf("journey: level 4 failed, so no frame of three trains\n");
        return;
    }
    ASSERT_TRUE(player.PlayUntil([&] { return g_nLevel == 5; })) << "level 4 passed";

    // Level 5 brings three trains. Pieces packed into all three cars, then the belt left to
    // run full.
    ASSERT_TRUE(player.WaitForTrainAtStation());
    EXPECT_EQ(g_LevelParams.m_nTrains, 3);
    for (int frames = 0; g_nPiecesPlaced < 10 && frames < 3000; ++frames)
        if (!player.PackBeltPiece(Packing::Spread))
            player.Frames(1);
    // The frame the belt runs full on: the game-over sign is due.
    ASSERT_TRUE(player.RunUntil([&] { return player.Play()->ScheduledPhase() == PHASE_GAMEOVERSIGN; }, 6000));
    int standing = 0;
    for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot)
        standing += g_TrackLayout.FindTrain(slot)->State() == TRAINSTATE_ATSTATION;
    EXPECT_EQ(standing, 3);
    player.Shoot("play_busy");
    ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_GAMEOVERSIGN; }, 3000));
    EXPECT_EQ(g_nGameOverKind, GAMEOVER_BELTFULL);
    player.Frames(120);
    player.Shoot("journey_quorvik_gameover");
    ASSERT_TRUE(player.PlayUntil([&] { return On(GS_SCORENAME); }));
    EXPECT_FALSE(g_pGameApp->SaveGameExists(PLAYMODE_QUORVIK)) << "a resumed game's save goes at its end";
    NameToScoreTable("Otto", "journey_quorvik_scores");
    ASSERT_NE(g_pNewestScoreEntry, nullptr);
    EXPECT_EQ(g_pNewestScoreEntry->level, 5);
    EXPECT_EQ(g_nAllTimeRank, 1);
    std::printf("journey: %d frames\n", player.FramesRun());
}

// The Scenic game from the start to its name entry in a program of its own (the piece decks
// and the run's counters last as long as the process): its frame count, score and a digest of
// every 30th frame on standard output.
TEST_F(WholeGame, DISABLED_ScenicGameAlone)
{
    const auto start = Clock::now();
    player.DigestEvery(kTakenEvery);
    ASSERT_TRUE(harness.Start());
    LogosToTitle();
    const int score = ScenicGame();
    ASSERT_GT(score, 0);
    // Frames really read back: a missing one would give the digest of nothing.
    EXPECT_GT(std::set<std::uint64_t>(player.Digests().begin(), player.Digests().end()).size(), player.Digests().size() / 4);
    std::uint64_t digest = 14695981039346656037ull;
    for (std::uint64_t frame : player.Digests())
        digest = (digest ^ frame) * 1099511628211ull;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!HasFailure())
        std::printf("JOURNEY %d %d %zu %016llx %.1f\n", player.FramesRun(), score, player.Digests().size(),
                    static_cast<unsigned long long>(digest), seconds);
}

struct Replay {
    int frames = -1, score = -1;
    std::size_t digests = 0;
    unsigned long long digest = 0;
    double seconds = 0;
};

TEST(WholeGameReplay, TheSameScriptGivesTheSameFramesAndScoreTwice)
{
    const std::string command = "BRAKKEL_SHOTS= " + std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_also_run_disabled_tests --gtest_filter=WholeGame.DISABLED_ScenicGameAlone";
    // Both started before either is read: they run side by side.
    FILE* children[2] = {popen(command.c_str(), "r"), popen(command.c_str(), "r")};
    Replay replays[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(children[i], nullptr);
        char line[256];
        while (std::fgets(line, sizeof line, children[i]))
            std::sscanf(line, "JOURNEY %d %d %zu %llx %lf", &replays[i].frames, &replays[i].score, &replays[i].digests,
                        &replays[i].digest, &replays[i].seconds);
        EXPECT_EQ(pclose(children[i]), 0) << "child " << i;
        std::printf("child %d: %d frames, score %d, %zu frames digested, %.1f s\n", i, replays[i].frames, replays[i].score,
                    replays[i].digests, replays[i].seconds);
    }
    ASSERT_GT(replays[0].frames, 0);
    EXPECT_EQ(replays[0].digests, static_cast<std::size_t>(replays[0].frames / kTakenEvery));
    EXPECT_EQ(replays[1].frames, replays[0].frames);
    EXPECT_EQ(replays[1].score, replays[0].score);
    EXPECT_EQ(replays[1].digest, replays[0].digest);
}

}  // namespace

// The PLAY screen in the running program: a seeded level of each mode played by scripted
// input from the new game to the level's end, saving and resuming a game mid-level, damaged
// save blocks refused with nothing left behind, and the screen's commands, keys and phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "game/CheatWords.h"
#include "game/Cities.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/PlayScreen.h"
#include "game/ProgressMeter.h"
#include "game/ScorePopups.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "screens/TitleScreen.h"
#include "sprites/NumberDisplay.h"
#include "sprites/SpriteUtil.h"
#include "support/program_harness.h"
#include "support/scripted_player.h"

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

    CSpriteMgr* Sprites() { return harness.Program().framework.m_pSpriteMgr.get(); }

    void Post(int command, LPARAM lParam = 0) { PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), lParam); }

    // One level of a seeded game by the script: the singles into the cars, then the trains
    // sent off, up to the next level's start. The score it ended with.
    int PlayOneLevel(int mode, std::uint32_t seed)
    {
        if (!player.NewGame(mode, seed)) {
            ADD_FAILURE() << "no play screen";
            return -1;
        }
        EXPECT_TRUE(player.WaitForTrainAtStation());
        const std::string shot = std::string("play_") + (mode == PLAYMODE_SCENIC ? "scenic" : "quorvik");
        player.Shoot(shot + "_start");
        EXPECT_GT(player.PlaceSingles(4), 0);
        player.Shoot(shot + "_singles");
        EXPECT_EQ(player.PlaceBeltPieces(5), 5);
        player.Shoot(shot + "_pieces");
        const int score = g_nScore;
        player.Type("ALLABOARD");
        EXPECT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
        harness.RunFrames(80);
        player.Shoot(shot + "_levelend");
        EXPECT_TRUE(player.PlayUntil([&] { return g_nLevel == 2; }));
        EXPECT_TRUE(player.WaitForTrainAtStation());
        return score;
    }

    ProgramHarness harness;
    ScriptedPlayer player{harness};
};

// The score of one seeded level played by the script in a program of its own: the pieces'
// decks live as long as the process, so only a fresh one replays a game.
int ReplayedScore(int mode, std::uint32_t seed)
{
    const std::string command = "BRAKKEL_SHOTS= BRAKKEL_REPLAY=" + std::to_string(mode) + "," + std::to_string(seed) +
                                " " + std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_also_run_disabled_tests --gtest_filter=PlayInProgram.DISABLED_OneLevelAlone";
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    int score = -1;
    char line[256];
    while (std::fgets(line, sizeof line, child))
        std::sscanf(line, "REPLAY SCORE %d", &score);
    return pclose(child) == 0 ? score : -1;
}

TEST_F(PlayInProgram, DISABLED_OneLevelAlone)
{
    int mode = 0;
    unsigned seed = 0;
    const char* replay = std::getenv("BRAKKEL_REPLAY");
    ASSERT_TRUE(replay && std::sscanf(replay, "%d,%u", &mode, &seed) == 2);
    const int score = PlayOneLevel(mode, seed);
    if (!HasFailure())
        std::printf("REPLAY SCORE %d\n", score);
}

TEST_F(PlayInProgram, ScenicLevelPlaysToItsEnd)
{
    EXPECT_GT(PlayOneLevel(PLAYMODE_SCENIC, 1234), 0);
    EXPECT_EQ(g_nSinglesPlaced, 4);
    EXPECT_EQ(g_nHighestLevel, 2);
    EXPECT_TRUE(g_bCheatUsed || g_CheatWords.IsUsed());
}

TEST_F(PlayInProgram, QuorvikLevelPlaysToItsEnd) { EXPECT_GT(PlayOneLevel(PLAYMODE_QUORVIK, 99), 0); }

TEST(PlayReplay, TheSameSeedAndScriptGiveTheSameScore)
{
    for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK}) {
        const int first = ReplayedScore(mode, 1234);
        EXPECT_GT(first, 0) << mode;
        EXPECT_EQ(ReplayedScore(mode, 1234), first) << mode;
    }
}

// The block's tail: the screen's 50 ints; before them the held piece (3 ints).
constexpr std::size_t kIntsSize = 50 * 4;
constexpr std::size_t kBeltHeader = 12 * 4;
constexpr std::size_t kBeltPiece = 9 * 4;
constexpr std::size_t kCityChooserSize = CCityChooser::kSavedSize;

std::size_t BeltSize(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::int32_t count = 0;
    std::memcpy(&count, &b[at + 4], 4);
    return kBeltHeader + kBeltPiece * static_cast<std::size_t>(count);
}

template <class T>
std::vector<std::uint8_t> Bytes(const T& object)
{
    std::vector<std::uint8_t> out(1 << 16);
    const std::uint8_t* end = object.Save(out.data(), out.data() + out.size());
    out.resize(end ? static_cast<std::size_t>(end - out.data()) : 0);
    return out;
}

// Two save blocks hold the same game: the same to the byte, except that belt pieces settle
// into their slots when rebuilt and rebuilt cars take fresh image-set names, so the layout is
// compared by its records (trains, parts, cars with their grids, pieces and times).
void ExpectSameGame(std::vector<std::uint8_t> resumed, std::vector<std::uint8_t> saved)
{
    ASSERT_EQ(resumed.size(), saved.size());
    std::size_t at = 0;
    for (int belt = 0; belt < 2; ++belt) {
        ASSERT_EQ(BeltSize(resumed, at), BeltSize(saved, at));
        const std::size_t pieces = (BeltSize(saved, at) - kBeltHeader) / kBeltPiece;
        for (std::size_t i = 0; i < pieces; ++i)
            for (std::size_t field : {2u, 3u}) {
                std::memset(&saved[at + kBeltHeader + kBeltPiece * i + 4 * field], 0, 4);
                std::memset(&resumed[at + kBeltHeader + kBeltPiece * i + 4 * field], 0, 4);
            }
        at += BeltSize(saved, at);
    }
    const std::size_t layoutStart = at + CLevelParams::kSaveSize + kCityChooserSize;
    TrackLayoutRecord a, b;
    const std::uint8_t* layoutEndA = a.Read(&resumed[layoutStart], resumed.data() + resumed.size());
    const std::uint8_t* layoutEndB = b.Read(&saved[layoutStart], saved.data() + saved.size());
    ASSERT_TRUE(layoutEndA && layoutEndB);
    const std::size_t layoutEnd = static_cast<std::size_t>(layoutEndB - saved.data());
    ASSERT_EQ(static_cast<std::size_t>(layoutEndA - resumed.data()), layoutEnd);
    EXPECT_EQ(a.nTrainCount, b.nTrainCount);
    EXPECT_EQ(a.nLayoutType, b.nLayoutType);
    ASSERT_EQ(a.trains.size(), b.trains.size());
    for (std::size_t t = 0; t < a.trains.size(); ++t) {
        const TrainRecord& x = a.trains[t];
        const TrainRecord& y = b.trains[t];
        EXPECT_EQ(std::tie(x.nState, x.nCurrentPart, x.nPartCount, x.nX, x.nY, x.nDirection),
                  std::tie(y.nState, y.nCurrentPart, y.nPartCount, y.nX, y.nY, y.nDirection));
        ASSERT_EQ(x.parts.size(), y.parts.size());
        for (std::size_t p = 0; p < x.parts.size(); ++p) {
            ASSERT_EQ(x.parts[p].car.has_value(), y.parts[p].car.has_value());
            if (!x.parts[p].car)
                continue;
            const TrainCarRecord& c = *x.parts[p].car;
            const TrainCarRecord& d = *y.parts[p].car;
            EXPECT_EQ(std::tie(c.nKind, c.bTimerRunning, c.nCarTime, c.nCarNumber, c.nPictureId, c.abRowDone),
                      std::tie(d.nKind, d.bTimerRunning, d.nCarTime, d.nCarNumber, d.nPictureId, d.abRowDone));
            EXPECT_EQ(Bytes(c.grid), Bytes(d.grid));
            ASSERT_EQ(c.pieces.size(), d.pieces.size());
            for (std::size_t i = 0; i < c.pieces.size(); ++i)
                EXPECT_EQ(Bytes(c.pieces[i]), Bytes(d.pieces[i]));
        }
    }
    std::memset(&resumed[layoutStart], 0, layoutEnd - layoutStart);
    std::memset(&saved[layoutStart], 0, layoutEnd - layoutStart);
    for (std::size_t i = 0; i < saved.size(); ++i)
        ASSERT_EQ(resumed[i], saved[i]) << "at byte " << i << " of " << saved.size();
}

// A Scenic level at play with a train standing at the station.
class PlayingLevel : public PlayInProgram {
protected:
    void SetUp() override
    {
        PlayInProgram::SetUp();
        ASSERT_TRUE(player.NewGame(PLAYMODE_SCENIC, 1234));
        ASSERT_TRUE(player.WaitForTrainAtStation());
        car = g_TrackLayout.FindTrain(0)->CurrentCar();
        ASSERT_NE(car, nullptr);
    }

    // A screen point over a cell of the standing car that holds something.
    bool FilledCellPoint(int& x, int& y)
    {
        const int w = car->Grid().AreaWidth(), h = car->Grid().AreaHeight();
        for (int py = car->GetY() - h / 2 + 12; py < car->GetY() + h / 2; py += 24)
            for (int px = car->GetX() - w / 2 + 12; px < car->GetX() + w / 2; px += 24)
                if (car->CellAtScreen(px, py) > 0) {
                    x = px;
                    y = py;
                    return true;
                }
        return false;
    }

    CTrainCar* car = nullptr;
};

TEST_F(PlayingLevel, KeysSetTheFrameFlagsAndTheFrameClearsThem)
{
    EXPECT_TRUE(player.Play()->OnKeyDown(VK_SPACE, 0));
    EXPECT_TRUE(g_bKeyThisFrame);
    EXPECT_TRUE(g_bSpaceThisFrame);
    player.Play()->OnLButtonDown(0, 5, 5);
    EXPECT_TRUE(g_bLeftClickThisFrame);
    harness.RunFrames(1);
    EXPECT_FALSE(g_bKeyThisFrame || g_bSpaceThisFrame || g_bLeftClickThisFrame || g_bRightClickThisFrame);

    // Escape opens the menu; closing it goes back to the level.
    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    ASSERT_NE(harness.Program().states.Current(), nullptr);
    EXPECT_EQ(harness.Program().states.Current()->m_nId, GS_MENU);
    harness.Press(VK_ESCAPE);
    harness.RunFrames(30);
    ASSERT_NE(player.Play(), nullptr);
    EXPECT_EQ(player.Phase(), PHASE_PLAYING);

    // Waiting for the score table, the keys do nothing.
    player.Play()->m_nPhase = PHASE_WAITSCORES;
    EXPECT_FALSE(player.Play()->OnKeyDown(VK_ESCAPE, 0));
    harness.RunFrames(3);
    EXPECT_NE(player.Play(), nullptr);
}

TEST_F(PlayingLevel, RightClickPlacesTheFrontSingleOnAnEmptyCellOnly)
{
    const int waiting = g_SinglesBelt.Count();
    int x = 0, y = 0;
    ASSERT_TRUE(FilledCellPoint(x, y));
    harness.MouseMove(x, y);
    harness.Click(VK_RBUTTON, x, y);
    harness.RunFrames(4);
    EXPECT_EQ(g_SinglesBelt.Count(), waiting) << "an occupied cell takes nothing";
    EXPECT_FALSE(g_bPieceHeld);

    harness.MouseMove(5, 200);
    harness.Click(VK_RBUTTON, 5, 200);
    harness.RunFrames(4);
    EXPECT_EQ(g_SinglesBelt.Count(), waiting) << "away from the trains nothing happens";
    EXPECT_FALSE(g_bPieceHeld);

    ASSERT_TRUE(player.EmptyCellPoint(x, y));
    // The mouse has moved on by the frame that handles the click: the click's point counts.
    harness.MouseMove(x + 200, y);
    harness.Click(VK_RBUTTON, x, y);
    harness.RunFrames(4);
    EXPECT_EQ(g_SinglesBelt.Count(), waiting - 1);
    EXPECT_EQ(g_nSinglesPlaced, 1);
    EXPECT_GT(car->CellAtScreen(x, y), 0);
    EXPECT_FALSE(g_bPieceHeld);
}

TEST_F(PlayingLevel, OutOfMovesCountsSinglesOnTheirWay)
{
    // Every cell blocked but one enclosed hole, no single waiting: no move is left.
    for (int c = 0; c < car->Grid().Columns(); ++c)
        for (int r = 0; r < car->Grid().Rows(); ++r)
            if (c != 1 || r != 1)
                car->PlaceBlocker(c, r, false, false);
    KillSpritesWithId(Sprites(), kPieceSpriteId, true);
    g_SinglesBelt.Init(BELT_SINGLES);
    player.Play()->SinglesDisplay().SetValue(0, false);
    ASSERT_EQ(g_TrackLayout.CountHoles(), 1);
    ASSERT_EQ(g_TrackLayout.CountEmptyCells(), 1);
    EXPECT_TRUE(player.Play()->IsOutOfMoves());

    struct Row {
        const char* what;
        std::function<void()> make, undo;
    };
    const Row rows[] = {
        {"a single waiting", [&] { player.Play()->SinglesDisplay().SetValue(1, false); },
         [&] { player.Play()->SinglesDisplay().SetValue(0, false); }},
        {"a piece held", [] { g_bPieceHeld = true; }, [] { g_bPieceHeld = false; }},
        {"a phase scheduled", [&] { player.Play()->SchedulePhase(PHASE_ENDLEVEL, 5000); },
         [&] { player.Play()->SchedulePhase(PHASE_NONE, 0); }},
        {"the meter still drawing", [] { ++g_ProgressMeter.m_nTargetSegments; }, [] { --g_ProgressMeter.m_nTargetSegments; }},
        {"the full meter about to award", [] { g_ProgressMeter.m_nEmptyCountdown = 10; },
         [] { g_ProgressMeter.m_nEmptyCountdown = 0; }},
        {"an award on its way", [] { ShowSingleAward(1, static_cast<std::int64_t>(g_nGameClock) + 500, 600, 500); },
         [&] { KillSpritesWithId(Sprites(), kPopupSpriteId, true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        EXPECT_FALSE(player.Play()->IsOutOfMoves());
        row.undo();
        EXPECT_TRUE(player.Play()->IsOutOfMoves());
    }
    // The award lands on the singles belt before the game can end.
    ShowSingleAward(1, static_cast<std::int64_t>(g_nGameClock) + 100, 600, 100);
    EXPECT_TRUE(player.RunUntil([] { return g_SinglesBelt.Count() == 1; }, 200));
    EXPECT_NE(player.Play()->ScheduledPhase(), PHASE_GAMEOVERSIGN);
}

TEST_F(PlayingLevel, HelpAtTheLevelEndLeavesThePhasesAlone)
{
    player.Type("ALLABOARD");
    ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
    Post(CMD_HELP);
    harness.RunFrames(3);
    ASSERT_EQ(harness.Program().states.Current()->m_nId, GS_GAMEPLAY);
    harness.Press(VK_RETURN);
    harness.RunFrames(30);
    ASSERT_NE(player.Play(), nullptr);
    EXPECT_NE(player.Play()->ScheduledPhase(), PHASE_CITYPLATE) << "no restart of the trains that left";
    EXPECT_TRUE(player.PlayUntil([] { return g_nLevel == 2; }));
}

TEST_F(PlayingLevel, APhaseCommandReachesPlayBelowADialog)
{
    // Due now: the menu's two frames post it, and the menu opens before it arrives.
    player.Play()->SchedulePhase(PHASE_GAMEOVERSIGN, 0);
    Post(CMD_MENU);
    harness.RunFrames(3);
    ASSERT_EQ(harness.Program().states.Current()->m_nId, GS_MENU);
    harness.Press(VK_ESCAPE);
    harness.RunFrames(30);
    ASSERT_NE(player.Play(), nullptr);
    EXPECT_EQ(player.Phase(), PHASE_GAMEOVERSIGN);
    EXPECT_TRUE(SpriteWithIdExists(Sprites(), kGameOverSignId));
}

TEST_F(PlayingLevel, CheatsAndLevelStepsStayInBounds)
{
    // Cheats that act on the train under the mouse, at a moment without a car there.
    g_TrackLayout.Clear();
    g_bCheatMode = true;
    Post(CMD_CHEATFILLCAR);
    Post(CMD_CHEATTOSSCAR);
    harness.RunFrames(2);
    for (int key : {VK_F8, VK_F9, VK_F11})
        EXPECT_FALSE(player.Play()->OnKeyDown(static_cast<WPARAM>(key), 0)) << key;
    // The next level after the last one is the last one again.
    g_nLevel = CLevelParams::kMaxLevel;
    ASSERT_TRUE(player.Play()->SetPhase(PHASE_NEXTLEVEL));
    EXPECT_EQ(g_nLevel, CLevelParams::kMaxLevel);
}

TEST_F(PlayInProgram, ALevelStartsWithTheSinglesMeterAndGapOfItsLevelAndMode)
{
    struct Start {
        int mode, level, singles, meter, gap;
    };
    for (const Start& start : {Start{PLAYMODE_SCENIC, 8, 4, 4342, 21}, Start{PLAYMODE_QUORVIK, 2, 5, 2052, 11}}) {
        SCOPED_TRACE(start.level);
        ASSERT_TRUE(player.NewGame(start.mode, 5, start.level));
        ASSERT_TRUE(player.WaitForTrainAtStation());
        EXPECT_EQ(g_nLevel, start.level);
        EXPECT_EQ(g_SinglesBelt.Count(), start.singles);
        EXPECT_EQ(player.Play()->SinglesDisplay().m_nValue, start.singles);
        EXPECT_EQ(g_ProgressMeter.m_nMaximum, start.meter);
        EXPECT_EQ(g_nBeltGap, start.gap);
        EXPECT_EQ(player.TipsClosed(), 0) << "no tips in a game started past level 1";
        Post(CMD_GOTOTITLE);
        harness.RunFrames(3);
    }
}

TEST_F(PlayingLevel, HintsComeOnceAndNotPastLevelFour)
{
    std::fill(std::begin(g_abHintShown), std::end(g_abHintShown), false);
    g_nRotations = 0;
    g_nPiecesPlaced = 5;
    harness.RunFrames(1);
    EXPECT_TRUE(SpriteWithIdExists(Sprites(), kHintPopupId));
    EXPECT_TRUE(g_abHintShown[0]);
    KillSpritesWithId(Sprites(), kHintPopupId, true);
    harness.RunFrames(3);
    EXPECT_FALSE(SpriteWithIdExists(Sprites(), kHintPopupId)) << "each hint once a run";

    g_abHintShown[0] = false;
    g_nLevel = 5;
    harness.RunFrames(3);
    EXPECT_FALSE(SpriteWithIdExists(Sprites(), kHintPopupId));
    EXPECT_FALSE(g_abHintShown[0]);
}

TEST_F(PlayingLevel, NoSaveOutsideThePlayPhase)
{
    player.Type("ALLABOARD");
    ASSERT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
    // Straight to the save, as a Yes given while the level was still on: refused all the same.
    Post(CMD_SAVEANDQUIT);
    harness.RunFrames(3);
    EXPECT_FALSE(g_pGameApp->SaveGameExists(PLAYMODE_SCENIC));
    ASSERT_EQ(harness.Program().states.Current()->m_nId, GS_MESSAGEBOX) << "the wait message";
    EXPECT_EQ(harness.Program().states.Suspended(), g_pPlayScreen);
}

TEST_F(PlayingLevel, TheGameOverSignLeadsToTheNameEntry)
{
    player.Type("ENDOFLINE");
    EXPECT_EQ(player.Phase(), PHASE_GAMEOVERSIGN);
    EXPECT_EQ(g_nGameOverKind, GAMEOVER_BYPLAYER);
    ASSERT_TRUE(SpriteWithIdExists(Sprites(), kGameOverSignId));
    harness.RunFrames(120);
    player.Shoot("play_gameover");
    harness.Click(VK_LBUTTON, 400, 300);
    ASSERT_TRUE(player.RunUntil([&] {
        CStateBase* current = harness.Program().states.Current();
        return current && current->m_nId == GS_SCORENAME;
    }, 600));
    EXPECT_EQ(g_pPlayScreen->Phase(), PHASE_GAMEOVER);
    EXPECT_TRUE(g_bCheatUsed) << "the cheat word marks the game for the score table";
}

// A game saved mid-level: its block as the save wrote it, and the file's bytes.
class SavedGame : public PlayInProgram {
protected:
    void SaveMidLevel(int mode, std::uint32_t seed)
    {
        ASSERT_TRUE(player.NewGame(mode, seed));
        ASSERT_TRUE(player.WaitForTrainAtStation());
        ASSERT_GT(player.PlaceSingles(2), 0);
        harness.RunFrames(20);
        scoreAtSave = g_nScore;
        Post(CMD_SAVEANDQUIT);
        harness.RunFrames(3);
        ASSERT_EQ(player.Play(), nullptr) << "the save goes back to the title";
        ASSERT_TRUE(ReadFile(SavePath(mode), file));
        ASSERT_EQ(file.size(), kSaveFileSize);
        block.resize(kSaveFileSize);
        std::size_t n = 0;
        ASSERT_TRUE(ParseSaveFile(file, mode, block.data(), block.size(), &n));
        block.resize(n);
    }

    std::string SavePath(int mode) { return g_pGameApp->SaveFilePath(mode); }

    static bool ReadFile(const std::string& path, std::vector<std::uint8_t>& data)
    {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.good() || in.eof();
    }

    // The play screen entered with `plain` as the resume buffer.
    void ResumeFrom(const std::vector<std::uint8_t>& plain)
    {
        std::copy(plain.begin(), plain.end(), g_SaveStateBuffer.begin());
        g_nSaveStateLength = plain.size();
        g_bResumeSavedGame = true;
        harness.Program().states.Change(GS_PLAY);
    }

    std::vector<std::uint8_t> SaveNow()
    {
        std::vector<std::uint8_t> now(kSaveFileSize);
        const std::uint8_t* end = player.Play()->SaveState(now.data(), now.size());
        now.resize(end ? static_cast<std::size_t>(end - now.data()) : 0);
        return now;
    }

    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> block;
    int scoreAtSave = 0;
};

TEST_F(SavedGame, EachModeResumesIntoTheStateItWasSavedIn)
{
    for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK}) {
        SCOPED_TRACE(mode);
        SaveMidLevel(mode, 4321);
        ASSERT_TRUE(g_pGameApp->LoadGame(mode));
        ASSERT_NE(player.Play(), nullptr);
        EXPECT_EQ(player.Phase(), PHASE_PLAYING);
        EXPECT_EQ(g_nScore, scoreAtSave);
        EXPECT_FALSE(g_bPieceHeld);
        // Field by field: belts, level record, layout with its cars, grids and pieces, the
        // displays, meter and the 50 ints, all as the save wrote them.
        ExpectSameGame(SaveNow(), block);
        harness.RunFrames(2);
        player.Shoot(std::string("play_resumed_") + (mode == PLAYMODE_SCENIC ? "scenic" : "quorvik"));
        // And play goes on from there to the level's end.
        player.Type("ALLABOARD");
        EXPECT_TRUE(player.RunUntil([&] { return player.Phase() == PHASE_ENDLEVEL; }));
        Post(CMD_GOTOTITLE);
        harness.RunFrames(3);
    }
    // Each mode saved into its own file.
    EXPECT_TRUE(g_pGameApp->SaveGameExists(PLAYMODE_SCENIC));
    EXPECT_TRUE(g_pGameApp->SaveGameExists(PLAYMODE_QUORVIK));
}

TEST_F(SavedGame, DamagedBlocksAreRefusedWithNothingLeftBehind)
{
    SaveMidLevel(PLAYMODE_QUORVIK, 77);
    const std::size_t n = block.size();
    const std::size_t ints = n - kIntsSize;
    const std::size_t mainBelt = BeltSize(block, 0);
    const std::size_t levelParams = mainBelt + BeltSize(block, mainBelt);
    const std::size_t layout = levelParams + CLevelParams::kSaveSize + kCityChooserSize;
    auto putInt = [](std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut in the belts", [](auto& b) { b.resize(30); }},
        {"cut in the 50 ints", [&](auto& b) { b.resize(n - 1); }},
        {"main belt count 51", [&](auto& b) { putInt(b, 4, 51); }},
        {"singles belt count -1", [&](auto& b) { putInt(b, mainBelt + 4, -1); }},
        {"unknown piece kind on the belt", [&](auto& b) { putInt(b, 48, 99); }},
        {"level record of level 0", [&](auto& b) { putInt(b, levelParams, 0); }},
        {"four trains", [&](auto& b) { putInt(b, layout, 4); }},
        {"layout type 9", [&](auto& b) { putInt(b, layout + 4, 9); }},
        {"bonus-round word 1 outside a bonus round", [&](auto& b) { putInt(b, ints - 16, 1); }},
        {"held piece of kind 99", [&](auto& b) { putInt(b, ints - 12, 99); }},
        {"phase 12", [&](auto& b) { putInt(b, ints + 42 * 4, 12); }},
        {"scheduled phase -1", [&](auto& b) { putInt(b, ints + 43 * 4, -1); }},
        {"level 0", [&](auto& b) { putInt(b, ints + 4, 0); }},
        {"game name without its end", [&](auto& b) { std::memset(&b[ints + 26 * 4], 'A', 64); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> damaged = block;
        c.damage(damaged);
        ResumeFrom(damaged);
        harness.RunFrames(4);
        EXPECT_EQ(player.Play(), nullptr);
        EXPECT_EQ(g_pPlayScreen, nullptr);
        EXPECT_EQ(CountSpritesWithId(Sprites(), kPieceSpriteId), 0);
        EXPECT_EQ(CountSpritesWithId(Sprites(), kTrainPartSpriteId), 0);
        EXPECT_EQ(g_MainBelt.Count() + g_SinglesBelt.Count(), 0);
        EXPECT_FALSE(g_bResumeSavedGame);
    }
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(ReadFile(SavePath(PLAYMODE_QUORVIK), after));
    EXPECT_EQ(after, file) << "a refused resume leaves the save file as it was";
    // The intact block still resumes.
    ResumeFrom(block);
    harness.RunFrames(2);
    ASSERT_NE(player.Play(), nullptr);
    EXPECT_EQ(g_nScore, scoreAtSave);
}

}  // namespace

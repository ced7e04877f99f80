// The PLAY screen in the running program: a seeded level of each mode played by scripted
// input from the new game to the level's end, saving and resuming a game mid-level, damaged
// save blocks refused with nothing left behind, and the screen's commands, keys and phases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// The block's tail: the screen's 50 ints; before them the held piece (3 ints).
constexpr std::size_t kIntsSize = 50 * 4;
constexpr std::size_t kBeltHeader = 12 * 4;
constexpr std::size_t kBeltPiece = 9 * 4;
constexpr std::size_t kCityChooserSize = 0;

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

// A game saved mid-level: its block as the save wrote it, and the file's bytes.
class SavedGame : public PlayInProgram {
protected:
    void SaveMidLevel(int mode, std::uint32_t seed)
    {
        NewGame(mode, seed);
        ASSERT_TRUE(WaitForTrainAtStation());
        ASSERT_GT(PlaceSingles(2), 0);
        harness.RunFrames(20);
        scoreAtSave = g_nScore;
        Post(CMD_SAVEANDQUIT);
        harness.RunFrames(3);
        ASSERT_EQ(Play(), nullptr) << "the save goes back to the title";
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
        const std::uint8_t* end = Play()->SaveState(now.data(), now.size());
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
        ASSERT_NE(Play(), nullptr);
        EXPECT_EQ(Phase(), PHASE_PLAYING);
        EXPECT_EQ(g_nScore, scoreAtSave);
        EXPECT_FALSE(g_bPieceHeld);
        // Field by field: belts, level record, layout with its cars, grids and pieces, the
        // displays, meter and the 50 ints, all as the save wrote them.
        ExpectSameGame(SaveNow(), block);
        // And play goes on from there to the level's end.
        Type("ALLABOARD");
        EXPECT_TRUE(RunUntil([&] { return Phase() == PHASE_ENDLEVEL; }));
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
        EXPECT_EQ(Play(), nullptr);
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
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(g_nScore, scoreAtSave);
}

}  // namespace

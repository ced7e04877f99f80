// Save files of both play modes, written by the running program against a stand-in play state.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "platform/msgbox.h"
#include "support/program_harness.h"

namespace {

// The play screen's save block: n bytes of a pattern.
class FakePlayState : public CPlayStateWriter {
public:
    // Returns the address one past the last byte written, or null with nothing written when told
    // to fail or when the block does not fit.
    std::uint8_t* SaveState(std::uint8_t* start, std::size_t capacity) override
    {
        if (fail || size > capacity)
            return nullptr;
        for (std::size_t i = 0; i < size; ++i)
            start[i] = Byte(i);
        return start + size;
    }
    // The value wraps at 256, and the seed shifts the whole pattern, so saves made with different
    // seeds can be told apart.
    std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(i * 7 + seed); }
    std::size_t size = 1000;
    std::uint8_t seed = 1;
    bool fail = false;
};

using Bytes = std::vector<std::uint8_t>;

// A file that is missing or cannot be opened reads as an empty vector.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveGames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Start());
        harness.UsePlainPlayScreen();
        harness.RunFrames(1);
        // These globals outlive a single test, so they are reset here to keep one test's mode or
        // resume flag from leaking into the next.
        g_nPlayMode = PLAYMODE_SCENIC;
        g_bResumeSavedGame = false;
        g_pPlayStateWriter = &play;
    }
    // The global points to a member of this fixture and has to be cleared before the fixture is
    // destroyed.
    void TearDown() override { g_pPlayStateWriter = nullptr; }
    CGameApp& App() { return harness.Program().app; }
    int CurrentId() { return harness.Program().states.Current()->m_nId; }
    std::string Path(int mode) { return App().SaveFilePath(mode); }
    // Compares the loaded buffer with the pattern of the current seed. The length is checked last,
    // so n must not exceed the buffer's size.
    bool PlainStateIs(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (g_SaveStateBuffer[i] != play.Byte(i))
                return false;
        return g_nSaveStateLength == n;
    }

    ProgramHarness harness;
    FakePlayState play;
};

TEST_F(SaveGames, BothModesRoundTripIntoThePlayScreen)
{
    for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK}) {
        g_nPlayMode = mode;
        // A different seed per mode makes PlainStateIs fail if a load picks up the other mode's
        // file.
        play.seed = static_cast<std::uint8_t>(mode * 50);
        ASSERT_TRUE(App().SaveGame(0)) << mode;
        const Bytes file = ReadFile(Path(mode));
        ASSERT_EQ(file.size(), kSaveFileSize);
        EXPECT_EQ(file[kSaveFormatOffset], 7);
        EXPECT_EQ(file[kSaveModeOffset], mode);
        // Each byte is stored as two letters, and one check byte follows the state. For 1000 bytes
        // that makes 2002 letters, with the 0 at offset 2002; the file's size stays fixed whatever
        // the state's length.
        EXPECT_EQ(file[2 * (play.size + 1)], 0) << "the letters end in a 0 byte";

        // With the buffer wiped, the pattern found later can have come from the file alone.
        std::fill(g_SaveStateBuffer.begin(), g_SaveStateBuffer.end(), 0);
        g_bResumeSavedGame = false;
        ASSERT_TRUE(App().LoadGame(0)) << mode;
        EXPECT_TRUE(g_bResumeSavedGame);
        EXPECT_EQ(CurrentId(), GS_PLAY);
        EXPECT_EQ(g_nPlayMode, mode);
        EXPECT_TRUE(PlainStateIs(play.size));
    }
    EXPECT_EQ(App().CountSaveGames(), 2);
}

TEST_F(SaveGames, TheLoadCommandResumesWithoutABox)
{
    ASSERT_TRUE(App().SaveGame(0));
    // Discards boxes recorded so far, so the last check sees those raised by the load command.
    platform::TakeShownMessageBoxes();
    // The second message parameter carries the play mode. The checks follow with no frame in
    // between, so the command has to finish its work within this call.
    SendMessage(g_hMainWnd, WM_COMMAND, CMD_LOADGAME, PLAYMODE_SCENIC);
    EXPECT_EQ(CurrentId(), GS_PLAY);
    EXPECT_TRUE(g_bResumeSavedGame);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(SaveGames, AQuorvikSaveLeavesTheScenicFileAlone)
{
    ASSERT_TRUE(App().SaveGame(0));
    const Bytes scenic = ReadFile(Path(PLAYMODE_SCENIC));
    g_nPlayMode = PLAYMODE_QUORVIK;
    play.seed = 99;
    ASSERT_TRUE(App().SaveGame(0));
    // The modes have separate files, so saving in one must leave the other's bytes exactly as they
    // were.
    EXPECT_EQ(ReadFile(Path(PLAYMODE_SCENIC)), scenic);
    EXPECT_NE(ReadFile(Path(PLAYMODE_QUORVIK)), scenic);
}

TEST_F(SaveGames, TheLargestStateThatFitsLoadsAndLargerOnesAreRefused)
{
    play.size = kMaxPlainState;  // 449,951
    ASSERT_TRUE(App().SaveGame(0));
    ASSERT_TRUE(App().LoadGame(0));
    EXPECT_TRUE(PlainStateIs(kMaxPlainState));

    const Bytes kept = ReadFile(Path(PLAYMODE_SCENIC));
    // Whether the play state finds too little room or the result is too long for the file, the
    // refusal must come before the old save is replaced.
    for (std::size_t size : {kMaxPlainState + 1, std::size_t(449998), std::size_t(449999), kSaveFileSize}) {
        play.size = size;
        play.seed = 5;
        EXPECT_FALSE(App().SaveGame(0)) << size;
        EXPECT_EQ(ReadFile(Path(PLAYMODE_SCENIC)), kept) << "the old save stays: " << size;
    }
}

TEST_F(SaveGames, SavingIsRefusedWithoutAPlayStateAndWhenItFails)
{
    ASSERT_TRUE(App().SaveGame(0));
    const Bytes kept = ReadFile(Path(PLAYMODE_SCENIC));
    // With a changed seed, a save that slipped through would alter the file and show up in the
    // comparison below.
    play.seed = 9;
    play.fail = true;
    EXPECT_FALSE(App().SaveGame(0));
    g_pPlayStateWriter = nullptr;
    EXPECT_FALSE(App().SaveGame(0));
    EXPECT_EQ(ReadFile(Path(PLAYMODE_SCENIC)), kept);
}

TEST_F(SaveGames, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(App().SaveGame(0));
    const Bytes kept = ReadFile(Path(PLAYMODE_SCENIC));
    // Files may grow to half a save: the write of the new one fails part-way.
    signal(SIGXFSZ, SIG_IGN);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead, which is the path tested here.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Just the soft limit is lowered; the hard limit stays, so an ordinary process may raise it
    // again afterwards.
    rlimit small = old;
    small.rlim_cur = kSaveFileSize / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    play.seed = 77;
    const bool saved = App().SaveGame(0);
    // The limit and the signal are put back before the checks, so reading files and printing
    // failures run under normal conditions.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Path(PLAYMODE_SCENIC)), kept);
    // Counts names that begin with the save's own name, so a leftover with a suffix added to it
    // would make the count 2.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(harness.DataFolder()))
        files += entry.path().filename().string().rfind("Brakkel.svs", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left beside the save";
}

// One way to spoil a good save file; apply changes the bytes in place and may change their number.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
};

TEST_F(SaveGames, DamagedFilesAreRefusedWithoutAnyChange)
{
    ASSERT_TRUE(App().SaveGame(0));
    const Bytes good = ReadFile(Path(PLAYMODE_SCENIC));
    // Offset 2000 in the last entry is the first letter of the check pair behind the 1000 state
    // bytes. Choosing between 'a' and 'b' guarantees that the letter really changes.
    const std::vector<Damage> damages = {
        {"one byte short", [](Bytes& f) { f.pop_back(); }},
        {"one byte long", [](Bytes& f) { f.push_back(0); }},
        {"empty", [](Bytes& f) { f.clear(); }},
        {"format byte 6", [](Bytes& f) { f[kSaveFormatOffset] = 6; }},
        {"mode byte 3", [](Bytes& f) { f[kSaveModeOffset] = 3; }},
        {"the other mode's file", [](Bytes& f) { f[kSaveModeOffset] = PLAYMODE_QUORVIK; }},
        {"no letters", [](Bytes& f) { f[0] = 0; }},
        {"no terminator before the tags", [](Bytes& f) { std::fill(f.begin(), f.begin() + kSaveFormatOffset, 'm'); }},
        {"a character outside the alphabets", [](Bytes& f) { f[10] = '#'; }},
        {"a wrong check", [](Bytes& f) { f[2 * 1000] = f[2 * 1000] == 'a' ? 'b' : 'a'; }},
    };
    for (const Damage& damage : damages) {
        // Starting from the good file keeps the damages apart, so a refusal can be put down to the
        // one named.
        Bytes file = good;
        damage.apply(file);
        WriteFile(Path(PLAYMODE_SCENIC), file);
        g_nPlayMode = PLAYMODE_SCENIC;
        EXPECT_FALSE(App().LoadGame(0)) << damage.what;
        // A refused load must leave the resume flag, play mode and current screen alone, so the
        // program carries on as if nothing had been asked.
        EXPECT_FALSE(g_bResumeSavedGame) << damage.what;
        EXPECT_EQ(g_nPlayMode, PLAYMODE_SCENIC) << damage.what;
        EXPECT_EQ(CurrentId(), GS_LOGO) << damage.what;
    }
    std::filesystem::remove(Path(PLAYMODE_SCENIC));
    EXPECT_FALSE(App().LoadGame(0)) << "no file";
}

TEST_F(SaveGames, LoadFailsWhenThePlayScreenCannotStart)
{
    ASSERT_TRUE(App().SaveGame(0));
    // Returning null for the play screen makes the state change fail although the save file itself
    // is good. The resume flag must then end up false, or a later play screen would see it still
    // set.
    harness.Program().states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
        return id == GS_PLAY ? nullptr : new CGameState;
    });
    EXPECT_FALSE(App().LoadGame(0));
    EXPECT_FALSE(g_bResumeSavedGame);
    EXPECT_EQ(CurrentId(), GS_LOGO);
}

TEST_F(SaveGames, ExistenceCountAndDeletion)
{
    EXPECT_EQ(App().CountSaveGames(), 0);
    EXPECT_FALSE(App().AnySaveGameExists());
    ASSERT_TRUE(App().SaveGame(0));
    g_nPlayMode = PLAYMODE_QUORVIK;
    ASSERT_TRUE(App().SaveGame(0));
    EXPECT_EQ(App().CountSaveGames(), 2);
    EXPECT_TRUE(App().DeleteSaveGame(PLAYMODE_SCENIC));
    EXPECT_EQ(App().CountSaveGames(), 1);
    EXPECT_FALSE(App().SaveGameExists(PLAYMODE_SCENIC));
    EXPECT_TRUE(App().SaveGameExists(PLAYMODE_QUORVIK));
    EXPECT_TRUE(App().AnySaveGameExists());
    // Mode numbers outside the two known ones give false, both here and when deleting with mode 0.
    EXPECT_FALSE(App().SaveGameExists(3));
    EXPECT_FALSE(App().DeleteSaveGame(0));
    EXPECT_FALSE(App().DeleteSaveGame(PLAYMODE_SCENIC)) << "already gone";
}

TEST(SaveFileFormat, BuildRefusesEmptyAndTooLongStates)
{
    const Bytes plain(kMaxPlainState + 1, 0x42);
    // Known contents show that a refused build leaves the caller's vector as it was. The plain
    // data is one byte over the limit, and a length of 0 is refused as well.
    Bytes file = {1, 2, 3};
    EXPECT_FALSE(BuildSaveFile(plain.data(), 0, 1, file));
    EXPECT_FALSE(BuildSaveFile(plain.data(), plain.size(), 1, file));
    EXPECT_EQ(file, (Bytes{1, 2, 3})) << "untouched";
    ASSERT_TRUE(BuildSaveFile(plain.data(), 3, 2, file));
    EXPECT_EQ(file.size(), kSaveFileSize);
    std::vector<std::uint8_t> decoded(10);
    std::size_t n = 0;
    // The mode passed in has to match the one stored in the file. The same bytes parse with mode
    // 2, and n then reports the three decoded bytes, not the buffer's capacity of 10.
    EXPECT_FALSE(ParseSaveFile(file, 1, decoded.data(), decoded.size(), &n)) << "a Quorvik file is not a Scenic save";
    ASSERT_TRUE(ParseSaveFile(file, 2, decoded.data(), decoded.size(), &n));
    EXPECT_EQ(n, 3u);
}

TEST(SaveFileFormat, ReplacingIntoAMissingFolderFails)
{
    const Bytes data(10, 1);
    // A missing folder is reported as a failure and is not created on the way.
    EXPECT_FALSE(ReplaceFileAtomically("/nonexistent-brakkel-folder/Brakkel.svs", data.data(), data.size()));
}

}  // namespace

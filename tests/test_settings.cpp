#include <gtest/gtest.h>

#include "app/Settings.h"
#include "platform/ini.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time off each other's file. Tests
    // inside one process share the name, so each one depends on the removal in SetUp and TearDown.
    std::string path = ::testing::TempDir() + "settings_test_" + std::to_string(getpid()) + ".ini";

    void SetUp() override { std::remove(path.c_str()); }
    void TearDown() override { std::remove(path.c_str()); }

    // The temporary stream truncates the old file and closes at the end of the statement, so the
    // text is on disk before the caller goes on to load. Binary mode keeps the \r\n endings
    // exactly as given.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    bool Exists() const { return std::ifstream(path).good(); }
    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Get(const char* section, const char* key)
    {
        char out[128];
        GetPrivateProfileStringA(section, key, "<none>", out, sizeof out, path.c_str());
        return out;
    }
    CGameSettings Loaded()
    {
        CGameSettings settings;
        settings.Load(path.c_str());
        return settings;
    }
    // Only bRootValid is set; the remaining members keep their defaults, which the first test sees
    // saved as full screen, sound on and an effects volume of 100.
    static CSettingsShutdownState FullScreenRun()
    {
        CSettingsShutdownState state;
        state.bRootValid = true;
        return state;
    }
};

// Eleven groups of upper-case hex digits without required zero padding, so {1-2-3-4-5-6-7-8-9-A-B}
// fits as well as a full-width value.
const std::regex kGuidForm(R"(\{[0-9A-F]{1,8}-[0-9A-F]{1,4}-[0-9A-F]{1,4}(-[0-9A-F]{1,2}){8}\})");

TEST_F(SettingsTest, FirstRunHasEveryDefaultAndWritesEverySectionInOrder)
{
    std::vector<std::string> steps;
    CSettingsLinks links;
    links.pickFirstMusicTrack = [&](int stored) { steps.push_back("music " + std::to_string(stored)); };
    links.loadHomeScores = [&](const char* file) { steps.push_back(std::string("load scores ") + (file == path ? "here" : file)); };
    // Writes a real section instead of only recording the call, so the position of [Scores] in the
    // finished file also shows that this step runs after the other sections are written.
    links.saveHomeScores = [&](const char* file) {
        steps.push_back("save scores");
        return WritePrivateProfileStringA("Scores", "qrv", "table", file) != FALSE;
    };

    CGameSettings settings;
    settings.Load(path.c_str(), links);
    EXPECT_TRUE(settings.m_bLoaded);
    EXPECT_EQ(settings.m_nLastLevel, 1);
    EXPECT_EQ(settings.m_nMaxLevel, 1);
    EXPECT_FALSE(settings.m_bAlwaysDownload);
    EXPECT_FALSE(settings.m_bNeverDownload);
    EXPECT_TRUE(settings.m_bShowCustom);
    EXPECT_FALSE(settings.m_bMuteSound);
    EXPECT_EQ(settings.m_nMusicVolume, 100);
    EXPECT_EQ(settings.m_nMusicTrack, 1);
    EXPECT_EQ(settings.m_nEffectsVolume, 100);
    EXPECT_TRUE(settings.m_bFullScreen);
    EXPECT_FALSE(settings.m_bDisableSysMemToVid);
    EXPECT_FALSE(settings.m_bPreLoadAllImages);
    EXPECT_FALSE(settings.m_bAlwaysConnected);
    // Load counts the current run itself: nothing stored counts as 0, and 0 + 1 gives 1.
    EXPECT_EQ(settings.m_nNumRuns, 1);
    EXPECT_EQ(settings.m_sHighScoreDefaultName, "");
    EXPECT_FALSE(settings.m_bDisableWorldRecords);
    EXPECT_TRUE(std::regex_match(settings.m_sAppGuid, kGuidForm)) << settings.m_sAppGuid;
    EXPECT_FALSE(settings.m_bNeverDoGameHints);
    EXPECT_EQ(settings.m_nLastDownloadTime, 0);
    EXPECT_FALSE(Exists()) << "loading writes nothing";

    CSettingsShutdownState state = FullScreenRun();
    // Differs from the loaded track, 1, so MusicTrack=3 in the file proves that Save takes the
    // track from the shutdown state.
    state.nMusicTrack = 3;
    ASSERT_TRUE(settings.Save(path.c_str(), state, links));
    EXPECT_EQ(steps, (std::vector<std::string>{"music 1", "load scores here", "save scores"}));

    // Compared byte for byte, so section order, key order and line endings all matter. The
    // identifier is the one part that is taken from the loaded settings.
    const std::string expected = "[Levels]\r\nLastLevel0=1\r\nMaxLevel0=1\r\n"
                                 "[Info]\r\nGame=Brakkel\r\nVersion=v1.0.kvo\r\n"
                                 "[Pictures]\r\nAlwaysDownload=0\r\nNeverDownload=0\r\nShowCustom=1\r\n"
                                 "[Audio]\r\nMuteSound=0\r\nEffectsVolume=100\r\nMusicVolume=100\r\nMusicTrack=3\r\n"
                                 "[Display]\r\nFullScreen=1\r\n"
                                 "[Net]\r\nAlwaysConnected=0\r\nScoresHost=brakkel.localhost:47810\r\n"
                                 "PicturesHost=brakkel.localhost:47810\r\n"
                                 "[Misc]\r\nNumRuns=1\r\nHighScoreDefaultName=\r\nDisableWorldRecords=0\r\n"
                                 "AppGuid=" + settings.m_sAppGuid + "\r\nNeverDoGameHints=0\r\nLastDownloadTime=0\r\n"
                                 "[Scores]\r\nqrv=table\r\n";
    EXPECT_EQ(Contents(), expected);

    // The next run keeps the identity and counts itself.
    const CGameSettings next = Loaded();
    EXPECT_EQ(next.m_sAppGuid, settings.m_sAppGuid);
    EXPECT_EQ(next.m_nNumRuns, 2);
}

TEST_F(SettingsTest, StoredValuesSurviveARun)
{
    // Keys left out here must fall back to their defaults. The download time is above 4294967295,
    // so it would be damaged by any 32-bit step on the way in or out.
    Write("[Levels]\r\nLastLevel0=7\r\nMaxLevel0=12\r\n[Pictures]\r\nAlwaysDownload=5\r\nShowCustom=0\r\n"
          "[Audio]\r\nMusicTrack=4\r\n[Internal]\r\nPreLoadAllImages=1\r\n[Misc]\r\nNumRuns=41\r\n"
          "HighScoreDefaultName=Ada Lovelace\r\nAppGuid={1-2-3-4-5-6-7-8-9-A-B}\r\n"
          "LastDownloadTime=4294967296123\r\n");
    CGameSettings settings = Loaded();
    EXPECT_EQ(settings.m_nLastLevel, 7);
    EXPECT_EQ(settings.m_nMaxLevel, 12);
    EXPECT_TRUE(settings.m_bAlwaysDownload) << "any non-zero value is true";
    EXPECT_FALSE(settings.m_bShowCustom);
    EXPECT_EQ(settings.m_nMusicTrack, 4);
    EXPECT_TRUE(settings.m_bPreLoadAllImages);
    EXPECT_EQ(settings.m_nNumRuns, 42);
    EXPECT_EQ(settings.m_sHighScoreDefaultName, "Ada Lovelace");
    EXPECT_EQ(settings.m_sAppGuid, "{1-2-3-4-5-6-7-8-9-A-B}");
    EXPECT_EQ(settings.m_nLastDownloadTime, 4294967296123LL);

    // The run was already counted by Load, 41 to 42, so Save must write 42 and not add another.
    ASSERT_TRUE(settings.Save(path.c_str(), FullScreenRun()));
    EXPECT_EQ(Get("Misc", "NumRuns"), "42");
    EXPECT_EQ(Get("Misc", "LastDownloadTime"), "4294967296123");
    EXPECT_EQ(Get("Misc", "AppGuid"), "{1-2-3-4-5-6-7-8-9-A-B}");
    EXPECT_EQ(Get("Levels", "MaxLevel0"), "12");
    EXPECT_EQ(Get("Pictures", "AlwaysDownload"), "1");
    EXPECT_EQ(Get("Internal", "PreLoadAllImages"), "1") << "only the start-up options write it";
}

TEST_F(SettingsTest, ValuesOutOfRangeAreBounded)
{
    struct Case {
        const char* stored;
        // Text that is not a number gives 0, not the default of 100, which applies when the key is
        // missing.
        int volume;
    } cases[] = {{"55", 55}, {"150", 100}, {"-20", 0}, {"abc", 0}, {"0", 0}, {"100", 100}};
    for (const Case& c : cases) {
        Write(std::string("[Audio]\r\nMusicVolume=") + c.stored + "\r\nEffectsVolume=" + c.stored + "\r\n");
        const CGameSettings settings = Loaded();
        EXPECT_EQ(settings.m_nMusicVolume, c.volume) << c.stored;
        EXPECT_EQ(settings.m_nEffectsVolume, c.volume) << c.stored;
    }

    const std::string longName(40, 'n');
    Write("[Misc]\r\nHighScoreDefaultName=" + longName + "\r\nLastDownloadTime=-5\r\n");
    CGameSettings settings = Loaded();
    EXPECT_EQ(settings.m_sHighScoreDefaultName, std::string(kMaxHighScoreNameLength, 'n'));

    // Levels are held within 1 to 999. A run count that is negative or not a number is taken as 0
    // before this run is added, so "-7" and "x" both give 1.
    struct Counts {
        const char *lastLevel, *maxLevel, *runs, *downloadTime;
        int expectedLast, expectedMax, expectedRuns;
        // A time too large for 64 bits becomes 0 like a negative or unreadable one; it is not held
        // at the maximum.
        std::int64_t expectedTime;
    } counts[] = {
        {"5", "12", "41", "5000000000", 5, 12, 42, 5000000000},
        {"0", "-3", "-7", "-5", 1, 1, 1, 0},
        {"5000", "1000", "x", "99999999999999999999", 999, 999, 1, 0},
        {"", "", "", "later", 1, 1, 1, 0},
    };
    for (const Counts& c : counts) {
        Write(std::string("[Levels]\r\nLastLevel0=") + c.lastLevel + "\r\nMaxLevel0=" + c.maxLevel +
              "\r\n[Misc]\r\nNumRuns=" + c.runs + "\r\nLastDownloadTime=" + c.downloadTime + "\r\n");
        settings = Loaded();
        SCOPED_TRACE(c.downloadTime);
        EXPECT_EQ(settings.m_nLastLevel, c.expectedLast);
        EXPECT_EQ(settings.m_nMaxLevel, c.expectedMax);
        EXPECT_EQ(settings.m_nNumRuns, c.expectedRuns);
        EXPECT_EQ(settings.m_nLastDownloadTime, c.expectedTime);
    }
}

TEST_F(SettingsTest, ATextEndsAtAZeroByteAndComesBackAsRead)
{
    using namespace std::string_literals;
    Write("[Net]\r\nScoresHost=scores.\0example\r\n[Misc]\r\nHighScoreDefaultName=An\0n\r\nAppGuid={1-2}\0\r\n"s);
    const CGameSettings first = Loaded();
    EXPECT_EQ(first.m_sScoresHost, "scores.");
    EXPECT_EQ(first.m_sHighScoreDefaultName, "An");
    EXPECT_EQ(first.m_sAppGuid, "{1-2}");
    ASSERT_TRUE(first.Save(path.c_str(), FullScreenRun()));
    const CGameSettings again = Loaded();
    EXPECT_EQ(again.m_sScoresHost, first.m_sScoresHost);
    EXPECT_EQ(again.m_sHighScoreDefaultName, first.m_sHighScoreDefaultName);
    EXPECT_EQ(again.m_sAppGuid, first.m_sAppGuid);
}

TEST_F(SettingsTest, TheFileIsReadOnceForTheWholeLoad)
{
    // A second reading after the callback would give 1 + 1 = 2 runs and no NeverDoGameHints key,
    // so 42 and true can only come from the first text.
    Write("[Misc]\r\nNumRuns=41\r\nNeverDoGameHints=1\r\n");
    CSettingsLinks links;
    // Keys after the score step must come from the same reading as those before it.
    links.loadHomeScores = [this](const char*) { Write("[Misc]\r\nNumRuns=1\r\n"); };
    CGameSettings settings;
    settings.Load(path.c_str(), links);
    EXPECT_EQ(settings.m_nNumRuns, 42);
    EXPECT_TRUE(settings.m_bNeverDoGameHints);
}

TEST_F(SettingsTest, AnUnreadableFileGivesDefaultsSaysSoAndIsNeverSaved)
{
    // A folder where the file should be: it exists and cannot be read as a file.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    // Capturing has to start before Loaded(), since the message is printed during the load.
    testing::internal::CaptureStderr();
    CGameSettings settings = Loaded();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    // The flag is set even though reading failed, so it alone does not promise that Save will
    // succeed.
    EXPECT_TRUE(settings.m_bLoaded);
    EXPECT_EQ(settings.m_nNumRuns, 1);
    EXPECT_TRUE(settings.m_bFullScreen);
    EXPECT_FALSE(settings.Save(path.c_str(), FullScreenRun()));
    rmdir(path.c_str());
}

TEST_F(SettingsTest, AFailedSaveIsReported)
{
    CGameSettings settings = Loaded();
    // The parent folder does not exist, so the file cannot be created. The save to the usual path
    // that follows shows that a failed attempt leaves the settings usable.
    const std::string nowhere = path + ".missing/Brakkel.ini";
    EXPECT_FALSE(settings.Save(nowhere.c_str(), FullScreenRun()));
    EXPECT_TRUE(settings.Save(path.c_str(), FullScreenRun()));
    // The home score tables are the player's too.
    CSettingsLinks links;
    // The same save just succeeded without this callback, so its false result alone must make Save
    // return false.
    links.saveHomeScores = [](const char*) { return false; };
    EXPECT_FALSE(settings.Save(path.c_str(), FullScreenRun(), links));
}

TEST_F(SettingsTest, ShutdownStateDecidesAudioAndDisplayKeys)
{
    struct Case {
        bool rootValid, windowed, soundEnabled;
        const char *fullScreen, *muteSound, *effects;
    } cases[] = {
        {true, false, true, "1", "0", "60"},
        {true, true, true, "0", "0", "60"},  // a run that ended in a window starts the next one there
        {true, false, false, "1", "1", "60"},
        {false, true, true, "7", "7", "7"},  // no root: the stored keys stay as they were
    };
    for (const Case& c : cases) {
        // 7 is a marker: the switches are saved as 0 or 1 and the volume here as 60, so a 7 read
        // back means the key was not written.
        Write("[Audio]\r\nMuteSound=7\r\nEffectsVolume=7\r\n[Display]\r\nFullScreen=7\r\n");
        CGameSettings settings = Loaded();
        CSettingsShutdownState state;
        state.bRootValid = c.rootValid;
        state.bWindowed = c.windowed;
        state.bSoundEnabled = c.soundEnabled;
        state.nEffectsVolume = 60;
        // Save succeeds in the row without a root too; skipping these keys does not count as a
        // failure.
        ASSERT_TRUE(settings.Save(path.c_str(), state));
        EXPECT_EQ(Get("Display", "FullScreen"), c.fullScreen) << c.rootValid << c.windowed;
        EXPECT_EQ(Get("Audio", "MuteSound"), c.muteSound) << c.rootValid << c.soundEnabled;
        EXPECT_EQ(Get("Audio", "EffectsVolume"), c.effects) << c.rootValid;
    }
}

TEST_F(SettingsTest, SettingsThatWereNeverLoadedAreNeverSaved)
{
    bool scoresSaved = false;
    CSettingsLinks links;
    // The flag is never reset, so the last check covers both refused saves: the one with no file
    // and the one over existing data.
    links.saveHomeScores = [&](const char*) { return scoresSaved = true; };

    CGameSettings never;
    EXPECT_FALSE(never.Save(path.c_str(), FullScreenRun(), links));
    EXPECT_FALSE(Exists());

    const std::string players = "[Misc]\r\nNumRuns=41\r\nAppGuid={ABC}\r\n[Scores]\r\nqrv=precious\r\n";
    Write(players);
    EXPECT_FALSE(never.Save(path.c_str(), FullScreenRun(), links));
    EXPECT_EQ(Contents(), players);
    EXPECT_FALSE(scoresSaved);
}

}  // namespace

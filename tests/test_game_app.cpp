// The game's application object in the running program: start-up into LOADING and LOGO,
// settings kept across runs, failed start-ups, commands and accelerators, input, the display
// toggle, the lost-surface handler and the order of shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/audio.h"
#include "platform/ddraw.h"
#include "platform/ini.h"
#include "platform/present.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "rez/GameArchive.h"
#include "gui/StringTable.h"
#include "screens/MessageBox.h"
#include "support/program_harness.h"

namespace {

// Binary mode keeps every line end as stored, so the comparison of the settings file is byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content completely. The stream closes when the function returns, so the whole
// text is on disk before a test starts the program.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A missing file, section or key gives -999, which no test expects, so an absent entry fails the
// comparison instead of passing as 0. The cast brings the unsigned result back to a negative
// number.
int IniInt(const std::string& path, const char* section, const char* key)
{
    return static_cast<int>(GetPrivateProfileIntA(section, key, -999, path.c_str()));
}

// An absent key gives an empty string, and a value longer than 127 characters is cut to fit the
// buffer.
std::string IniText(const std::string& path, const char* section, const char* key)
{
    char value[128] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, path.c_str());
    return value;
}

// A screen that notes what reaches it.
struct ScreenLog {
    // One entry for each call, in order of arrival, as screen name, kind and value: "TITLE key
    // 81".
    std::vector<std::string> calls;
    int frames = 0;
    // Refuses every command by default, which leaves it to the application. A test swaps in its
    // own function to let the screen take some ids.
    std::function<bool(int id)> takesCommand = [](int) { return false; };
};

// Stands in for every known screen. All instances write to the one log they are given, so entries
// are told apart by GetName(), while the frame count runs on across screen changes.
class RecordingScreen : public CGameState {
public:
    explicit RecordingScreen(ScreenLog& log) : m_Log(log) {}
    bool Frame() override
    {
        ++m_Log.frames;
        return CGameState::Frame();
    }
    bool OnCommand(int, int id, LPARAM) override { return m_Log.takesCommand(id); }
    bool OnKeyDown(WPARAM key, LPARAM) override { return Note("key", static_cast<int>(key)); }
    bool OnChar(WPARAM c, LPARAM) override { return Note("char", static_cast<int>(c)); }
    // Both coordinates are packed into one number, x times 1000 plus y, so (30, 40) is logged as
    // 30040. This stays readable as long as y is from 0 to 999.
    bool OnLButtonDown(WPARAM, int x, int y) override { return Note("ldown", x * 1000 + y); }
    bool OnRButtonUp(WPARAM, int x, int y) override { return Note("rup", x * 1000 + y); }
    bool OnMouseMove(WPARAM, int x, int y) override { return Note("move", x * 1000 + y); }
    // Logs 0 for a redraw that may present and 1 for one that must not.
    bool Redraw(bool noPresent) override { return Note("redraw", noPresent ? 1 : 0); }

private:
    bool Note(const char* what, int value)
    {
        m_Log.calls.push_back(std::string(GetName()) + " " + what + " " + std::to_string(value));
        // Keys other than letters are left to the application.
        return std::string(what) != "key" || (value >= 'A' && value <= 'Z');
    }
    ScreenLog& m_Log;
};

// Each test gets a fresh harness with its own program, but the g_ variables are globals that
// outlive it. A test that changes one puts it back where a later test could notice.
class GameApp : public ::testing::Test {
protected:
    // Runs one frame after a successful start-up, by which time the logo is the current screen. A
    // failed start-up returns before that frame, so tests assert on the result before they use the
    // accessors below.
    bool Start(const char* commandLine = "")
    {
        if (!harness.Start(commandLine))
            return false;
        harness.RunFrames(1);
        return true;
    }
    CGameApp& App() { return harness.Program().app; }
    CFramework& Root() { return harness.Program().framework; }
    CGameStateMgr& States() { return harness.Program().states; }
    // With no current screen this gives -1, so a comparison fails cleanly instead of reading
    // through a null pointer.
    int CurrentId() { return States().Current() ? States().Current()->m_nId : -1; }
    std::string IniPath() { return harness.DataFolder() + "Brakkel.ini"; }
    // From here on screens are recording screens.
    void RecordScreens()
    {
        // Affects only screens created from now on; the one already showing stays until the next
        // change. Ids that are not known game states give null, as a refused creation would.
        States().SetCreateCallback([this](int id, int, int, int) -> CStateBase* {
            return IsKnownGameState(id) ? new RecordingScreen(screens) : nullptr;
        });
    }
    // SendMessage returns after the window has handled the command, so its effect can be checked
    // on the next line without running a frame. PostMessage would leave it queued until the
    // messages are pumped.
    LRESULT Send(int id, LPARAM lParam = 0) { return SendMessage(g_hMainWnd, WM_COMMAND, id, lParam); }
    // Control must be down before the key arrives and released after it, or the accelerator would
    // not match. The frame at the end lets the queued input be handled.
    void CtrlKey(int key)
    {
        harness.KeyDown(VK_CONTROL);
        harness.Press(key);
        harness.KeyUp(VK_CONTROL);
        harness.RunFrames(1);
    }

    ProgramHarness harness;
    ScreenLog screens;
};

// Sums the magnitude of what the headless device mixes next.
long long RenderedLoudness(CFramework& root, std::size_t frames)
{
    // Two 16-bit samples for each frame, left and right, so 4410 frames fill 8820 entries.
    std::vector<std::int16_t> out(frames * 2);
    EXPECT_TRUE(platform::RenderAudio(root.m_pSoundMgr->GetDevice(), out.data(), frames));
    // Adding magnitudes keeps the two halves of a wave from cancelling out: -5 and 5 count as 10.
    // The sum is 0 only if every sample is silent.
    long long sum = 0;
    for (std::int16_t v : out)
        sum += v < 0 ? -v : v;
    return sum;
}

TEST_F(GameApp, ArchiveSoundsAndMusicPlayThroughTheDevice)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Root().m_pSoundMgr, nullptr) << "the headless device stands in for a sound card";
    CSoundSetMgr& sounds = *Root().m_pSoundSetMgr;
    // Rendering moves the device forward, so each call hears the stretch after the previous one.
    // Silence has to be measured before the first Play.
    EXPECT_EQ(RenderedLoudness(Root(), 4410), 0) << "silence before anything plays";

    CSoundItem* click = sounds.Find("GAME_BUTTONCLICK");
    ASSERT_NE(click, nullptr) << "the global sounds come from the program's archive";
    EXPECT_TRUE(click->Play(100, 0, 0, 0));
    EXPECT_GT(RenderedLoudness(Root(), 4410), 0);

    // Music is decoded from the archive's Ogg Vorbis tracks.
    ASSERT_GT(sounds.LoadFolder(harness.Program().archive.FindFolder("MUSIC"), "MUSIC", "_"), 0);
    CSoundItem* title = sounds.Find("MUSIC_TITLE");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Play(100, 0, 0, 1));
    RenderedLoudness(Root(), 44100);  // past the click
    EXPECT_GT(RenderedLoudness(Root(), 44100), 0) << "a second into the looping title music";
}

TEST_F(GameApp, StartsThroughLoadingIntoLogoWithTheGlobalAssets)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(g_bAppInitialised);
    EXPECT_EQ(CurrentId(), GS_LOGO);
    // The loading screen is already over when Start() returns, so the previous id is the trace
    // left of it.
    EXPECT_EQ(States().PreviousId(), GS_LOADING);
    EXPECT_TRUE(Root().IsValid());
    EXPECT_FALSE(Root().IsWindowed()) << "full screen without a settings file";
    EXPECT_GT(Root().m_pImageSetMgr->Count(), 0u);
    EXPECT_NE(Root().m_pImageSetMgr->Find("GAME_BUTTONS_OK"), nullptr);
    EXPECT_EQ(App().m_nTargetFps, 60);
    // Getting back the number asked for shows that the program did not end during those frames.
    EXPECT_EQ(harness.RunFrames(3), 3);
}

TEST_F(GameApp, SettingsFromNoFileAreWrittenAtTheEnd)
{
    ASSERT_TRUE(Start());
    // With no file the count starts from 0 and this run adds itself, giving 1.
    EXPECT_EQ(App().m_Settings.m_nNumRuns, 1);
    harness.CloseWindow();
    // The settings are looked for in the file only after the program has ended, since shut-down
    // writes them.
    ASSERT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(IniInt(IniPath(), "Misc", "NumRuns"), 1);
    EXPECT_EQ(IniInt(IniPath(), "Display", "FullScreen"), 1);
    EXPECT_EQ(IniInt(IniPath(), "Audio", "EffectsVolume"), 100);
    EXPECT_EQ(IniText(IniPath(), "Info", "Version"), "v1.0.kvo");
    // The id is made up for a player who has none, so the test can only ask that it is there, not
    // what it is.
    EXPECT_FALSE(IniText(IniPath(), "Misc", "AppGuid").empty());
}

TEST_F(GameApp, AWindowedRunCountsItselfAndStaysWindowed)
{
    // The file must be in place before Start() reads it. The count 41 becomes 42 in this run,
    // while the given AppGuid has to come back unchanged at the end.
    WriteText(IniPath(), "[Display]\nFullScreen=0\n[Misc]\nNumRuns=41\nAppGuid={ABC}\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Root().IsWindowed());
    EXPECT_EQ(App().m_Settings.m_nNumRuns, 42);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(IniInt(IniPath(), "Misc", "NumRuns"), 42);
    EXPECT_EQ(IniInt(IniPath(), "Display", "FullScreen"), 0);
    EXPECT_EQ(IniText(IniPath(), "Misc", "AppGuid"), "{ABC}");
}

TEST_F(GameApp, AltEnterTogglesTheDisplayExceptOnTheLogo)
{
    ASSERT_TRUE(Start());
    // Alt is held around the Return key, because the toggle depends on the modifier being down
    // when Return arrives.
    harness.KeyDown(VK_MENU);
    harness.Press(VK_RETURN);
    harness.KeyUp(VK_MENU);
    harness.RunFrames(1);
    EXPECT_FALSE(Root().IsWindowed()) << "the logo refuses the toggle";

    // Posted, not sent, so the change to the title happens when the next frame pumps the queue.
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_CHANGESTATE, GS_TITLE);
    harness.RunFrames(1);
    ASSERT_EQ(CurrentId(), GS_TITLE);
    harness.KeyDown(VK_MENU);
    harness.Press(VK_RETURN);
    harness.KeyUp(VK_MENU);
    harness.RunFrames(2);
    EXPECT_TRUE(Root().IsWindowed());
    EXPECT_TRUE(Root().IsValid());
    // The busy mark has to be back at 0 when the switch is over, and the image sets must still be
    // found under their names.
    EXPECT_EQ(Root().m_bBusy, 0);
    EXPECT_NE(Root().m_pImageSetMgr->Find("GAME_BUTTONS_OK"), nullptr);

    // The command toggles without the keyboard. The display was windowed after Alt+Enter, is full
    // screen after this one and windowed after the next, which is why FullScreen=0 is expected in
    // the file.
    Send(CMD_TOGGLESCREEN);
    EXPECT_FALSE(Root().IsWindowed());
    Send(CMD_TOGGLESCREEN);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(IniInt(IniPath(), "Display", "FullScreen"), 0) << "the run ended in a window";
}

// Start-ups that fail before the settings are read leave the player's file as it was.
TEST(GameAppStart, FailuresBeforeTheSettingsAreReadKeepTheFile)
{
    // Keeps the address and size of the real archive, so that it can be registered again after
    // each case has replaced it.
    const platform::ResourceData archive = platform::FindResource(kGameArchiveName, kGameArchiveType);
    ASSERT_TRUE(archive);
    static const std::uint8_t kNotAnArchive[] = "not an archive at all";
    struct Case {
        const char* what;
        const void* data;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"no archive", nullptr, 0},
        {"a damaged archive", kNotAnArchive, sizeof kNotAnArchive},
    };
    // The text holds a run count, an id and a score entry. Had the program saved its settings,
    // NumRuns at least would no longer be 7, so any write shows in the comparison.
    const std::string settings = "[Misc]\nNumRuns=7\nAppGuid={PLAYER}\n[Scores]\nqrv=abcdef\n";
    for (const Case& c : cases) {
        // The real archive goes first. The row with null data then registers nothing and the
        // start-up finds no archive, while the other row finds only the damaged bytes.
        platform::UnregisterResource(kGameArchiveName, kGameArchiveType);
        if (c.data)
            platform::RegisterResource(kGameArchiveName, kGameArchiveType, c.data, c.size);
        {
            // The harness lives in an inner block so that its program is gone before the archive
            // is registered again. Its data folder exists from construction, so the file can be
            // written ahead of Start().
            ProgramHarness harness;
            WriteText(harness.DataFolder() + "Brakkel.ini", settings);
            EXPECT_FALSE(harness.Start()) << c.what;
            // A start-up that stops half way still has to clean up, and exactly once.
            EXPECT_EQ(harness.Program().app.m_nTermCount, 1) << c.what;
            EXPECT_EQ(ReadText(harness.DataFolder() + "Brakkel.ini"), settings) << c.what;
            EXPECT_FALSE(g_bAppInitialised) << c.what;
        }
        // Undone after every case, not just the last, because later tests in this process need the
        // real archive.
        platform::UnregisterResource(kGameArchiveName, kGameArchiveType);
        platform::RegisterResource(kGameArchiveName, kGameArchiveType, archive.data, archive.size);
    }
}

TEST_F(GameApp, CommandsGoToTheScreenFirst)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    ASSERT_EQ(CurrentId(), GS_TITLE);
    // The screen takes only CMD_OPTIONS, so the application never sees it and no dialog suspends
    // the title. Once the screen refuses, the same command opens the options.
    screens.takesCommand = [](int id) { return id == CMD_OPTIONS; };
    Send(CMD_OPTIONS);
    EXPECT_EQ(States().Suspended(), nullptr) << "the screen took it";
    screens.takesCommand = [](int) { return false; };
    Send(CMD_OPTIONS);
    EXPECT_EQ(CurrentId(), GS_OPTIONS);
    // The address is compared, not the id, because a second options dialog would have the same id.
    CStateBase* options = States().Current();
    Send(CMD_OPTIONS);
    EXPECT_EQ(States().Current(), options) << "no second dialog";
    EXPECT_EQ(Send(12345), 0);
    EXPECT_FALSE(App().OnCommand(0, 12345, 0)) << "unknown ids are not handled";
}

TEST_F(GameApp, ScreenChangingCommands)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    struct Step {
        int command;
        LPARAM lParam;
        int current;
    };
    // The steps run one after another in the same program, each from the screen the last one left.
    // The second asks for state 15, which cannot be created, and the title has to stay.
    const std::vector<Step> steps = {
        {CMD_CHANGESTATE, GS_TITLE, GS_TITLE},  {CMD_CHANGESTATE, 15, GS_TITLE}, {CMD_SCORES, 0, GS_SCORES},
        {CMD_BACKTOTITLE, 0, GS_TITLE},         {CMD_CHANGESTATE, GS_CREATE, GS_CREATE},
        {CMD_GOTOTITLE, 0, GS_TITLE},           {CMD_SCORENAME, 0, GS_SCORENAME},
    };
    for (const Step& step : steps) {
        Send(step.command, step.lParam);
        EXPECT_EQ(CurrentId(), step.current) << step.command;
    }
    // Name entry opens over the title and suspends it instead of replacing it. Popping it brings
    // the title back, so the download dialog can then be checked in the same way.
    EXPECT_EQ(States().Suspended()->m_nId, GS_TITLE);
    ASSERT_TRUE(States().Pop());
    Send(CMD_DOWNLOADPICTURES);
    EXPECT_EQ(CurrentId(), GS_DOWNLOAD);
    EXPECT_EQ(States().Suspended()->m_nId, GS_TITLE);
}

TEST_F(GameApp, TopLevelChangesRunTwoFramesOfTheOldScreenFirst)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    // Each command starts where the one before ended: title to scores, scores to a game, then name
    // entry over the game. That is why the play screen is the suspended one at the end.
    for (int command : {CMD_SCORES, CMD_STARTGAME, CMD_SCORENAME}) {
        const int before = screens.frames;
        const std::uint32_t clock = g_nGameClock;
        Send(command);
        // The new screen has had no frame yet when Send() returns, so both counted frames belong
        // to the old one.
        EXPECT_EQ(screens.frames, before + 2) << command;
        EXPECT_GT(g_nGameClock, clock) << "the clock moves in those frames";
    }
    EXPECT_EQ(CurrentId(), GS_SCORENAME);
    EXPECT_EQ(States().Suspended()->m_nId, GS_PLAY);
}

TEST_F(GameApp, NewGamesGetTheirOwnIdentity)
{
    ASSERT_TRUE(Start());
    // Set beforehand to show that starting a new game turns cheating off.
    g_bCheatMode = true;
    Send(CMD_STARTGAME);
    EXPECT_EQ(CurrentId(), GS_PLAY);
    EXPECT_FALSE(g_bCheatMode);
    const std::string first = App().m_szGameGuid;
    EXPECT_EQ(first.front(), '{');
    // Starting again from within a game has to give another id, not keep the one of the running
    // game.
    Send(CMD_STARTGAME);
    EXPECT_NE(App().m_szGameGuid, first);
}

TEST_F(GameApp, QuitConfirmationClosesOnlyOnYes)
{
    ASSERT_TRUE(Start());
    // Closing needs both things at once: the answer in g_nLastDialogCommand and the box id in
    // lParam. No to the quit question and Yes from a plain box each leave the program running;
    // only the last message has both.
    g_nLastDialogCommand = CMD_NO;
    Send(CMD_MESSAGEBOXCLOSED, BOX_QUITCONFIRM);
    EXPECT_EQ(harness.RunFrames(2), 2);
    g_nLastDialogCommand = CMD_YES;
    Send(CMD_MESSAGEBOXCLOSED, BOX_OK);
    EXPECT_EQ(harness.RunFrames(2), 2) << "a plain box closes nothing";
    Send(CMD_MESSAGEBOXCLOSED, BOX_QUITCONFIRM);
    EXPECT_TRUE(harness.RunUntilEnd());
}

TEST_F(GameApp, BoxesShowTheirStrings)
{
    ASSERT_TRUE(Start());
    // Each row is a command sent while the logo shows, the string its box must display and the box
    // id it must carry. CMD_OPTIONSCLOSED with CMD_CLEARHIGHSCORES, for example, asks with string
    // 41060 under BOX_CLEARSCORES.
    struct Case {
        int command;
        LPARAM lParam;
        int stringId;
        int boxId;
    } cases[] = {
        {CMD_SHOWTEXTBOX, 41043, 41043, BOX_OK},
        {CMD_LOADFAILED, 0, 3, BOX_OK},
        {CMD_ADDPICTUREFAILED, 0, 43092, BOX_OK},
        {CMD_LOADGAME, 1, 3, BOX_OK},  // there is no saved game
        {CMD_OPTIONSCLOSED, CMD_CLEARHIGHSCORES, 41060, BOX_CLEARSCORES},
        {CMD_PICTURESCLOSED, 43084, 43062, BOX_REMOVEPICTURES},
        {CMD_EXIT, 0, 41041, BOX_QUITCONFIRM},
    };
    for (const Case& c : cases) {
        Send(c.command, c.lParam);
        harness.RunFrames(1);
        ASSERT_EQ(CurrentId(), GS_MESSAGEBOX) << c.command;
        EXPECT_EQ(g_MessageBoxRequest.nBoxId, c.boxId) << c.command;
        // Case is ignored because a box may show its string in other letters than the table holds.
        // The about box at the end shows its version in capitals.
        EXPECT_STRCASEEQ(g_MessageBoxRequest.szText, FindGameString(c.stringId)) << c.command;
        harness.Press('N');  // the No of a question; an OK box takes any key it knows
        harness.Press(VK_RETURN);
        harness.RunFrames(3);
        EXPECT_EQ(CurrentId(), GS_LOGO) << "the box closed and a failed load keeps the screen";
        EXPECT_FALSE(harness.Ended());
    }
    Send(CMD_PICTURESCLOSED, 1);  // other buttons ask nothing
    harness.RunFrames(1);
    EXPECT_EQ(CurrentId(), GS_LOGO);

    CtrlKey('A');
    ASSERT_EQ(CurrentId(), GS_MESSAGEBOX);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text and ignores what follows.
    EXPECT_EQ(std::string(g_MessageBoxRequest.szText).rfind("BRAKKEL V1.0.KVO", 0), 0u) << g_MessageBoxRequest.szText;
}

TEST_F(GameApp, AcceleratorsReachTheirCommands)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    harness.Press(VK_F5);
    harness.RunFrames(1);
    // The whole log is compared, so this also shows that F5 did not reach the screen as a key,
    // which would have added "TITLE key 116".
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"TITLE redraw 0"}));
    CtrlKey('O');
    EXPECT_EQ(CurrentId(), GS_OPTIONS);
}

TEST_F(GameApp, InputReachesTheCurrentScreen)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    // One press gives two entries: the key code 81 for Q and, with Shift up, the character 113 for
    // a small q.
    harness.Press('Q');
    harness.MouseMove(10, 20);
    harness.Click(VK_LBUTTON, 30, 40);
    harness.Click(VK_RBUTTON, 50, 60);
    harness.RunFrames(1);
    // In this order, with any number of cursor moves between them.
    const std::vector<std::string> expected = {"TITLE key 81", "TITLE char 113", "TITLE move 10020", "TITLE ldown 30040",
                                               "TITLE rup 50060"};
    auto next = screens.calls.begin();
    for (const std::string& call : expected) {
        // The search goes on from the last match instead of the beginning, so an entry that
        // arrived too early is not found and the order is enforced. Extra moves in between are
        // stepped over.
        next = std::find(next, screens.calls.end(), call);
        ASSERT_NE(next, screens.calls.end()) << call;
    }
}

TEST_F(GameApp, PauseFreezesFramesOnlyInCheatMode)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    g_bCheatMode = false;
    EXPECT_FALSE(App().OnKeyDown(VK_PAUSE, 0));
    EXPECT_FALSE(g_bFrameFreeze);
    g_bCheatMode = true;
    EXPECT_TRUE(App().OnKeyDown(VK_PAUSE, 0));
    EXPECT_TRUE(g_bFrameFreeze);
    const int frames = screens.frames;
    // Called directly so that just one update runs. The screen's frame count must not move while
    // the freeze is on.
    App().Update();
    EXPECT_EQ(screens.frames, frames) << "frozen";
    EXPECT_TRUE(App().OnKeyDown(VK_PAUSE, 0));
    EXPECT_FALSE(g_bFrameFreeze);
    // Cheat mode is a global, so it is switched off for the tests that follow. The second Pause
    // has already lifted the freeze.
    g_bCheatMode = false;
}

TEST_F(GameApp, RestoreHandlerTriesAgainAfterAFailure)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    EXPECT_EQ(App().RestoreSurfaces(), 1);
    States().Term();  // no current screen: the restore fails
    EXPECT_EQ(App().RestoreSurfaces(), 0);
    // Installed again before the change, so that the new title is a recording screen whose redraw
    // can be read from the log.
    RecordScreens();
    States().Change(GS_TITLE);
    // Goes through the handler that the display code calls, not the method on the application, to
    // show that the earlier failure did not disconnect it.
    EXPECT_EQ(DirectDrawMgr::OnSurfacesLost(), 1) << "the display comes back after a failed restore";
    harness.RunFrames(1);
    EXPECT_EQ(screens.calls.back(), "TITLE redraw 0") << "the restore posts a redraw";
}

TEST_F(GameApp, PaintingRedrawsOnlyInAWindow)
{
    ASSERT_TRUE(Start());
    // The count is a running total, so only the difference across OnPaint() matters. It is read
    // again after the toggle because changing the display may present too.
    int presents = platform::PresentCount();
    EXPECT_TRUE(App().OnPaint());
    EXPECT_EQ(platform::PresentCount(), presents) << "full screen presents every frame anyway";
    Send(CMD_CHANGESTATE, GS_TITLE);
    Send(CMD_TOGGLESCREEN);
    ASSERT_TRUE(Root().IsWindowed());
    presents = platform::PresentCount();
    EXPECT_TRUE(App().OnPaint());
    EXPECT_EQ(platform::PresentCount(), presents + 1);
}

TEST_F(GameApp, VolumesAreClamped)
{
    ASSERT_TRUE(Start());
    // Values outside 0 to 100 go to the nearest end: 150 becomes 100 and -5 becomes 0.
    App().SetVolumes(150, -5);
    EXPECT_EQ(g_nEffectsVolume, 100);
    EXPECT_EQ(App().m_Settings.m_nMusicVolume, 0);
    App().SetVolumes(40, 60);
    EXPECT_EQ(g_nEffectsVolume, 40);
    EXPECT_EQ(App().m_Settings.m_nMusicVolume, 60);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(IniInt(IniPath(), "Audio", "EffectsVolume"), 40);
    EXPECT_EQ(IniInt(IniPath(), "Audio", "MusicVolume"), 60);
    // This volume is a global and would stay at 40 for later tests.
    g_nEffectsVolume = 100;
}

TEST_F(GameApp, LostSurfacesComeBackWhileTheProgramRuns)
{
    ASSERT_TRUE(Start());
    RecordScreens();
    Send(CMD_CHANGESTATE, GS_TITLE);
    CImageSet* ok = Root().m_pImageSetMgr->Find("GAME_BUTTONS_OK");
    ASSERT_NE(ok, nullptr);
    CSpriteFrame* frame = ok->GetImage(ok->m_nLowest);
    ASSERT_NE(frame, nullptr);
    // A second loss shows that the first recovery left everything ready to recover again.
    for (int loss = 0; loss < 2; ++loss) {
        LoseSurfacesForTest();
        // Makes sure the surface really is lost; otherwise the checks after the frames would prove
        // nothing.
        ASSERT_TRUE(Root().m_pDisplayPages->BackPage()->Surface()->IsLost());
        harness.RunFrames(3);
        EXPECT_FALSE(Root().m_pDisplayPages->BackPage()->Surface()->IsLost()) << loss;
        if (frame->Surface()) {  // run-length frames have no surface to lose
            EXPECT_FALSE(frame->Surface()->IsLost()) << loss;
        }
        EXPECT_EQ(screens.calls.back(), "TITLE redraw 0") << loss;
    }
}

// A screen that logs when it is deleted, as a screen with a worker thread would.
class LoggingScreen : public CGameState {
public:
    explicit LoggingScreen(bool& logged) : m_bLogged(logged) {}
    // The flag becomes true only if the application still exists and the log accepts the line. A
    // screen deleted after the log has closed leaves it false.
    ~LoggingScreen() override { m_bLogged = g_pGameApp && ProgramLog() && ProgramLog()->Log("screen gone\n"); }
    // Returns a reference to a static pointer, so the test can set it and the destructor can read
    // it. It starts as null and does not own the log.
    static CLogFile*& ProgramLog()
    {
        static CLogFile* log = nullptr;
        return log;
    }

private:
    // Refers to a local of the test, so the screen has to be deleted before the test returns.
    bool& m_bLogged;
};

TEST_F(GameApp, ScreensAreGoneBeforeTheLogCloses)
{
    ASSERT_TRUE(Start("--log"));
    bool logged = false;
    LoggingScreen::ProgramLog() = &harness.Program().log;
    States().SetCreateCallback([&logged](int, int, int, int) -> CStateBase* { return new LoggingScreen(logged); });
    // The title is made by the new callback, so the screen alive when the window closes is a
    // logging one.
    Send(CMD_CHANGESTATE, GS_TITLE);
    harness.CloseWindow();
    ASSERT_TRUE(harness.RunUntilEnd());
    EXPECT_TRUE(logged) << "the screen was deleted while the log was open";
    EXPECT_FALSE(harness.Program().log.IsOpen());
    EXPECT_EQ(States().Current(), nullptr);
    // The log belongs to the harness and dies with this test, so the static pointer must not keep
    // its address.
    LoggingScreen::ProgramLog() = nullptr;
}

}  // namespace

// The whole program headless: entry, window, loop and shut-down, driven by the harness.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/AppGlobals.h"
#include "app/Program.h"
#include "platform/datadir.h"
#include "platform/present.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "platform/modal_dialog.h"
#include "screens/MessageBox.h"
#include "support/program_harness.h"

namespace {

// Starting runs no game frame yet, so the clock is still 0, although the window exists and frames
// are allowed to run.
TEST(Program, StartsWithItsWindowActiveAndTheGameClockAtZero)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    EXPECT_TRUE(IsWindow(g_hMainWnd));
    EXPECT_EQ(g_hMainWnd, harness.Program().main.m_pWindow->m_hWnd);
    EXPECT_EQ(g_nGameClock, 0u);
    EXPECT_TRUE(harness.Program().main.FramesRunning());
    EXPECT_EQ(harness.RunFrames(3), 3);
}

TEST(Program, EveryFramePresentsThePicture)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    // The count is taken after the start, so whatever was presented while loading does not matter
    // and the two frames must add exactly two.
    const int before = platform::PresentCount();
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    EXPECT_TRUE(harness.ReadFrame(rgb, width, height)) << "the loading screen shows while the program starts";
    ASSERT_EQ(harness.RunFrames(2), 2);
    EXPECT_EQ(platform::PresentCount(), before + 2);
    ASSERT_TRUE(harness.ReadFrame(rgb, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST(Program, CloseBoxEndsTheProgramWithOneAfterOneTerm)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.RunFrames(2);
    // The handle is kept in a local because the window object is gone after the end, and the test
    // still has to ask whether the window exists.
    const HWND window = g_hMainWnd;
    harness.CloseWindow();
    EXPECT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(harness.ExitValue(), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(harness.Program().app.m_nTermCount, 1);
    EXPECT_EQ(harness.Program().main.m_pWindow, nullptr);
    // Term has already run on the way out. The extra call must leave the count at 1, since the
    // shut-down work may not be repeated.
    harness.Program().app.Term();
    EXPECT_EQ(harness.Program().app.m_nTermCount, 1) << "Term runs at most once";
}

TEST(Program, CtrlXAsksToQuitAndOnlyYesCloses)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    // N comes first and has to leave the program running, or the second round would find no
    // message box; Enter then stands for Yes. The braces around 'N' make it an int like VK_RETURN,
    // because both items of the list need one type.
    for (int answer : {int{'N'}, VK_RETURN}) {
        harness.KeyDown(VK_CONTROL);
        harness.Press('X');
        harness.KeyUp(VK_CONTROL);
        // The posted command and the change of state take some turns, so a few frames run before
        // the current state is checked.
        harness.RunFrames(4);
        ASSERT_NE(harness.Program().states.Current(), nullptr);
        EXPECT_EQ(harness.Program().states.Current()->m_nId, GS_MESSAGEBOX);
        EXPECT_STRCASEEQ(g_MessageBoxRequest.szText, "Exit to desktop, are you sure?");
        harness.Press(answer);
        harness.RunFrames(4);
    }
    EXPECT_TRUE(harness.RunUntilEnd()) << "the second answer, Yes, closes the program";
}

TEST(Program, FrameLimitClosesTheProgramTheNormalWay)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start("--frames 5"));
    // A hundred frames are asked for and only five run, because the limit ends the loop.
    EXPECT_EQ(harness.RunFrames(100), 5);
    EXPECT_TRUE(harness.RunUntilEnd());
    EXPECT_EQ(harness.ExitValue(), 1);
    EXPECT_EQ(harness.Program().app.m_nTermCount, 1);
}

// The harness is not started here. It only supplies the surroundings and the program objects, and
// WinMain does the starting, the loop and the shut-down itself.
TEST(Program, WinMainRunsToTheEndAndAnswersOne)
{
    ProgramHarness harness;  // fake clock, headless, own data folder
    EXPECT_EQ(WinMain(harness.Program(), GetModuleHandle(nullptr), "--frames 3"), 1);
    EXPECT_EQ(harness.Program().main.m_nFramesRun, 3u);
}

TEST(Program, ExitStatusIsZeroForANormalEndAndOneWithTheReasonForAFailedStart)
{
    ProgramHarness harness;
    // The command line is read once: each complaint is said once to the trace and the terminal.
    int complaintsTraced = 0;
    platform::SetDebugOutputSink([&](const char* text) {
        complaintsTraced += std::string(text).find("unknown switch --bogus") != std::string::npos;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(harness.Program(), GetModuleHandle(nullptr), "--bogus --frames 2"), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    platform::SetDebugOutputSink({});
    EXPECT_EQ(complaintsTraced, 1);
    EXPECT_EQ(said.find("unknown switch --bogus"), said.rfind("unknown switch --bogus"));
    EXPECT_NE(said.find("unknown switch --bogus"), std::string::npos);
    EXPECT_EQ(harness.Program().main.m_nFramesRun, 2u);

    // While one program has its window, a second cannot make one.
    ProgramHarness first;
    ASSERT_TRUE(first.Start());
    CProgramObjects second;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(second, GetModuleHandle(nullptr), ""), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not start: the window could not be created"), std::string::npos);
}

// Without the focus the loop handles messages but runs no frames, so RunFrames answers 0; the
// focus alone brings them back.
TEST(Program, InactiveProgramRunsNoFrames)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    platform::InjectFocus(false);
    EXPECT_EQ(harness.RunFrames(3), 0);
    platform::InjectFocus(true);
    EXPECT_EQ(harness.RunFrames(3), 3);
}

// A file that cannot be opened reads as an empty string, so a log that was never written shows up
// as a failed comparison in the test.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Program, LogSwitchAppendsTheStartLineOfEveryRun)
{
    ProgramHarness first;
    // The path is asked for after the harness is built, because the harness sets up its own data
    // folder.
    const std::string log = platform::DataFilePath(platform::ProgramBaseName() + ".log");
    ASSERT_TRUE(first.Start("--log --frames 1"));
    // The program has to end before the log is read, since the last two lines are written during
    // shut-down.
    EXPECT_TRUE(first.RunUntilEnd());
    // Each run: the start line, then the server-post queue's start and stop.
    const std::string line = "Application " + platform::ProgramPath() +
                             " started.\nCTolServerPost::Init\nCTolServerPost::Term start\nCTolServerPost::Term end\n";
    EXPECT_EQ(ReadFile(log), line);

    // A second run in the same folder (the harness keeps its own, so reuse the first's).
    CProgramObjects second;
    // The path is set before Create so that the start line already goes to the file. It takes the
    // place of the --log switch, which this run does not pass.
    second.app.SetLogPath(log.c_str());
    ASSERT_TRUE(second.main.Create(GetModuleHandle(nullptr), "Brakkel", "BRAKKEL", "", kProgramCreateFlags, 800, 600));
    second.main.Exit();
    // Finding the text twice shows that the second run appended and did not start the file anew.
    EXPECT_EQ(ReadFile(log), line + line);
}

TEST(CommandLine, Switches)
{
    ProgramOptions o = ParseCommandLine("--options --frames 42 --log");
    EXPECT_TRUE(o.startupOptions);
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(ParseCommandLine("--log --help").help);
    EXPECT_TRUE(o.complaints.empty());
    // Just two complaints are expected: the x is taken as the bad count of --frames and not
    // reported again as an unknown switch.
    EXPECT_EQ(ParseCommandLine("--bogus --frames x").complaints,
              (std::vector<std::string>{"unknown switch --bogus ignored (--help lists the switches)",
                                        "--frames needs a positive count, ignored"}));
    EXPECT_TRUE(o.log);
    EXPECT_EQ(o.frameLimit, 42u);
    // The bad counts are a missing one, a word, zero, a negative one and one too large for 32
    // bits. Each leaves the limit at 0.
    for (const char* bad : {"--frames", "--frames x", "--frames 0", "--frames -3", "--frames 99999999999"})
        EXPECT_EQ(ParseCommandLine(bad).frameLimit, 0u) << bad;
    EXPECT_FALSE(ParseCommandLine("").startupOptions);
}

// The options dialog answers Cancel here, so a program that showed it ends before its window.
class StartupOptions : public ::testing::Test {
protected:
    // The script answers for the user, because a dialog waiting for input would stop a headless
    // test. It is cleared afterwards so that it does not reach other tests.
    void SetUp() override { platform::SetDialogScript("STARTUP_OPTIONS", {2}); }
    void TearDown() override { platform::ClearDialogScripts(); }
};

TEST_F(StartupOptions, ShiftHeldAtStartOpensThem)
{
    ProgramHarness harness;
    // The key must be down before Start, since the program looks at it while starting. Cancel then
    // ends the start with exit value 0 and no window.
    harness.KeyDown(VK_SHIFT);
    EXPECT_FALSE(harness.Start());
    EXPECT_EQ(harness.ExitValue(), 0);
    EXPECT_FALSE(IsWindow(g_hMainWnd));
}

TEST_F(StartupOptions, SwitchOpensThemAndNothingElseDoes)
{
    {
        ProgramHarness harness;
        EXPECT_FALSE(harness.Start("--options"));
    }
    // The script is set again so that the plain start would also be cancelled if the dialog did
    // appear; its success shows that no dialog came up.
    platform::SetDialogScript("STARTUP_OPTIONS", {2});
    ProgramHarness plain;
    EXPECT_TRUE(plain.Start());
    EXPECT_TRUE(IsWindow(g_hMainWnd));
}

}  // namespace

// The screens a player meets before and around a game, in the running program: the loading
// bar, the logo, the title with its buttons and music, the in-game menu and the options, the
// mode choice and the resume of saved games, the gameplay tips and the level choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "gui/GuiImageControls.h"
#include "libs/DSndMgr/SoundSet.h"
#include "pictures/DownloadDialog.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "screens/LoadingScreen.h"
#include "screens/LogoScreens.h"
#include "screens/MenuDialogs.h"
#include "screens/MessageBox.h"
#include "screens/ModeDialogs.h"
#include "screens/TipsDialogs.h"
#include "screens/TitleScreen.h"
#include "support/program_harness.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The rules on their own

TEST(LoadingBar, PercentAndBarEndFollowTheSinglePrecisionSteps)
{
    // The values fit calls * 100 / 405 with the fraction cut off: 101 calls give 24.9 and so 24,
    // 404 give 99.75 and so 99. Just the 405th call reaches 100.
    const struct {
        int calls, percent;
    } percents[] = {{0, 0}, {1, 0}, {101, 24}, {202, 49}, {303, 74}, {404, 99}, {405, 100}};
    for (const auto& c : percents)
        EXPECT_EQ(LoadingPercent(c.calls), c.percent) << c.calls << " calls";
    // The ends fit 240 + 3.2 pixels per percent, rounded up: 1 percent is 243.2 and gives 244, 49
    // percent is 396.8 and gives 397. Percentages outside 0 to 100 are clamped, and 0 still gives
    // 241, so the bar is never empty.
    const struct {
        int percent, right;
    } ends[] = {{-5, 241}, {0, 241}, {1, 244}, {5, 256}, {49, 397}, {50, 400}, {99, 557}, {100, 560}, {250, 560}};
    for (const auto& c : ends)
        EXPECT_EQ(ProgressBarRight(c.percent), c.right) << c.percent << " percent";
}

TEST(TitleRules, NewGameGoesToTheModeChoiceUntilTheDownloadIsWorthOffering)
{
    // The first two rows use high counts, 5 runs and 3 games, that would bring the offer by
    // themselves; so the flag alone explains the mode choice. The other rows have both flags off
    // and show that either a second run or one game already started is enough.
    const struct {
        bool never, offered;
        int runs, games;
        NewGameStep step;
    } cases[] = {
        {true, false, 5, 3, NewGameStep::ChooseMode},      // never download
        {false, true, 5, 3, NewGameStep::ChooseMode},      // offered in this run already
        {false, false, 1, 0, NewGameStep::ChooseMode},     // the very first game
        {false, false, 0, 0, NewGameStep::ChooseMode},
        {false, false, 1, 1, NewGameStep::OfferDownload},  // the second game of the first run
        {false, false, 2, 0, NewGameStep::OfferDownload},  // a later run
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseNewGameStep(c.never, c.offered, c.runs, c.games), c.step)
            << c.never << c.offered << " runs " << c.runs << " games " << c.games;
}

TEST(TitleRules, ButtonColumnsWithAndWithoutASavedGame)
{
    // Reduces the layout to its points in list order. Four buttons stand 45 pixels apart and five
    // stand 42 apart, while the last one, at 84, 561, stays put in both layouts.
    const auto centres = [](bool saved) {
        std::vector<std::pair<int, int>> points;
        for (const TitleButton& b : TitleButtonLayout(saved))
            points.emplace_back(b.nX, b.nY);
        return points;
    };
    EXPECT_EQ(centres(false), (std::vector<std::pair<int, int>>{{560, 425}, {560, 470}, {560, 515}, {560, 560}, {84, 561}}));
    EXPECT_EQ(centres(true),
              (std::vector<std::pair<int, int>>{{560, 410}, {560, 452}, {560, 494}, {560, 536}, {560, 578}, {84, 561}}));
    // The saved game adds its button as the second in the column, so code that uses positions in
    // this list must not assume the same index means the same command in both layouts.
    EXPECT_EQ(TitleButtonLayout(true)[1].nCommand, CMD_RESUMESAVEDGAME);
}

TEST(TipsRules, TipTwoIsForQuorvikOnly)
{
    const auto sequence = [](int mode) {
        std::vector<int> shown;
        for (int tip = 1; tip <= GetTipCount(); ++tip) {
            // The result goes back into the loop counter, because TipShown may move on to a later
            // tip. In Scenic, 2 becomes 3 and the loop goes on with 4; without the assignment tip
            // 3 would be listed twice.
            tip = TipShown(tip, mode);
            shown.push_back(tip);
        }
        return shown;
    };
    EXPECT_EQ(sequence(PLAYMODE_SCENIC), (std::vector<int>{1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(sequence(PLAYMODE_QUORVIK), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_STREQ(TipPageOf(5, PLAYMODE_SCENIC).pszSet, "GAME_TIPS_QUORVIK") << "tip 5 recommends the other mode";
    EXPECT_STREQ(TipPageOf(5, PLAYMODE_QUORVIK).pszSet, "GAME_TIPS_SCENIC");
    EXPECT_EQ(TipPageOf(4, PLAYMODE_QUORVIK).nFrame, 4);
}

TEST(TipsRules, ButtonsAreCentredWhateverIsShown)
{
    // Buttons are 131 pixels apart and one is there in any case. Three of them start 131 left of
    // the centre, two start 65 left (131 / 2, cut off), and a single one sits on the centre
    // itself.
    const struct {
        bool next, on;
        int firstX;
    } cases[] = {{true, true, 400 - 131}, {true, false, 400 - 65}, {false, true, 400 - 65}, {false, false, 400}};
    for (const auto& c : cases) {
        const TipButtons b = TipButtonsFor(400, c.next, c.on);
        EXPECT_EQ(b.nFirstX, c.firstX) << c.next << c.on;
        EXPECT_EQ(b.bNext, c.next);
        EXPECT_EQ(b.bDisable, c.on);
    }
}

TEST(LevelRules, ButtonsStartAtTheirLevels)
{
    // Button ids run from 43051 to 43060. The first means level 1 and the others ten levels per
    // step, so 43060 is (43060 - 43051) * 10 = 90. Ids outside that range fall back to level 1.
    EXPECT_EQ(GetStartLevel(43051), 1);
    EXPECT_EQ(GetStartLevel(43052), 10);
    EXPECT_EQ(GetStartLevel(43060), 90);
    EXPECT_EQ(GetStartLevel(43061), 1);
    EXPECT_EQ(GetStartLevel(0), 1);
}

// ---------------------------------------------------------------------------------------------
// The running program

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override { ResetAllGameGlobals(); }
    void TearDown() override
    {
        // The picture is taken here because the harness is a member and still runs during
        // TearDown; by the fixture's destruction it would be too late.
        if (HasFailure())
            harness.SaveFramePng(std::string("front_end_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".png");
        // An offer made in one test would otherwise send the next test's new game straight to the
        // mode choice, as the rule in ChooseNewGameStep has it.
        g_bDownloadOffered = false;
        ResetAllGameGlobals();
    }

    void Start()
    {
        // A failed ASSERT leaves just this helper, not the test that called it. The failure is
        // still recorded, so the test is reported as failed.
        ASSERT_TRUE(harness.Start());
        ASSERT_GT(harness.RunFrames(2), 0);
    }
    // Started and past the logo.
    void StartAtTitle()
    {
        Start();
        harness.Press(VK_SPACE);
        harness.RunFrames(3);
        ASSERT_NE(Title(), nullptr);
    }
    // Puts a file into the program's data folder. The tests call it before StartAtTitle, so that
    // the title finds the saved game when it is entered. With no bytes given, the file exists but
    // is empty.
    void WriteFile(const char* name, const std::vector<std::uint8_t>& bytes = {})
    {
        std::ofstream out(harness.DataFolder() + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Written when BRAKKEL_SHOTS names a folder, after the frames that settle fades and flashes.
    void Shot(const char* name, int settleFrames = 20)
    {
        // The settling frames run just when the variable is set, and they move the program's
        // clock. A test that measures time or examines an unfinished picture therefore passes 0.
        if (const char* folder = std::getenv("BRAKKEL_SHOTS")) {
            harness.RunFrames(settleFrames);
            EXPECT_TRUE(harness.SaveFramePng(std::string(folder) + "/" + name + ".png")) << name;
        }
    }
    void ClickAt(int x, int y)
    {
        // The frames after the click let the program handle it and finish a change of screen, so
        // the caller can look at the result at once.
        harness.Click(VK_LBUTTON, x, y);
        harness.RunFrames(3);
    }
    void Drag(int x0, int y, int x1)
    {
        platform::InjectMouseMove(x0, y);
        platform::InjectMouseButton(VK_LBUTTON, true, x0, y);
        harness.RunFrames(1);
        // Moves in steps of about ten pixels, one frame each, so the slider sees a path and not a
        // jump. From 100 to 150 there are 5 steps, at 108, 116, 125, 133 and 141, and the release
        // comes at 150. Under ten pixels there are no steps in between.
        const int steps = std::abs(x1 - x0) / 10;
        for (int i = 1; i <= steps; ++i) {
            platform::InjectMouseMove(x0 + (x1 - x0) * i / (steps + 1), y);
            harness.RunFrames(1);
        }
        platform::InjectMouseMove(x1, y);
        platform::InjectMouseButton(VK_LBUTTON, false, x1, y);
        harness.RunFrames(2);
    }

    CGameStateMgr& States() { return harness.Program().states; }
    CGameApp& App() { return harness.Program().app; }
    int CurrentId() { return States().Current() ? States().Current()->m_nId : GS_NONE; }
    int SuspendedId() { return States().Suspended() ? States().Suspended()->m_nId : GS_NONE; }
    // Null whenever another screen is current, a dialog over the title included, so it also serves
    // as a test for being at the title.
    CTitleScreen* Title() { return dynamic_cast<CTitleScreen*>(States().Current()); }
    // Null when the current screen is of another class. Tests compare the result with an earlier
    // pointer to prove that the very same dialog is still open.
    template <class Dialog>
    Dialog* Open()
    {
        return dynamic_cast<Dialog*>(States().Current());
    }
    // The centre of the control with that command (or check command) in a list.
    static const CGuiControl* ControlOf(CGuiMgr& list, int command)
    {
        // The list itself remembers the position between GetFirst and GetNext, so two walks over
        // one list must not be nested.
        for (CGuiControl* c = list.GetFirst(); c; c = list.GetNext()) {
            if (auto* button = dynamic_cast<CGuiButton*>(c); button && button->m_nCommand == command)
                return c;
            if (auto* box = dynamic_cast<CGuiCheckBox*>(c); box && box->m_nCheckCommand == command)
                return c;
        }
        return nullptr;
    }
    // The control's face is centred on the point.
    static bool CentredAt(const CGuiControl* control, int x, int y)
    {
        // Right and bottom edges are inclusive, hence the + 1: edges 10 and 109 make a width of
        // 100, which is centred on 60. An odd size is halved downwards.
        const int width = control->m_nRight - control->m_nLeft + 1, height = control->m_nBottom - control->m_nTop + 1;
        return control->m_nLeft == x - width / 2 && control->m_nTop == y - height / 2;
    }
    void ClickControl(CGuiMgr& list, int command)
    {
        const CGuiControl* control = ControlOf(list, command);
        ASSERT_NE(control, nullptr) << command;
        ClickAt(control->m_nCentreX, control->m_nCentreY);
    }

    ProgramHarness harness;
};

// The cursor's display counter: shown while it is 0 or more.
int CursorCount()
{
    // ShowCursor returns the counter after its change, so it can be read just by changing it. At
    // -1 the first call returns 0, minus 1 gives the -1 from before, and the second call restores
    // it. Calls must stay paired, or the count drifts with each reading.
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

TEST_F(FrontEnd, StartUpShowsTheLogoTimelineAndEndsAtTheTitle)
{
    Start();
    EXPECT_EQ(CurrentId(), GS_LOGO);
    ASSERT_FALSE(harness.Program().framework.IsWindowed()) << "the default is full screen";
    EXPECT_LT(CursorCount(), 0) << "no cursor over the loading bar and the logo in full screen";
    EXPECT_EQ(harness.Program().framework.m_pProgressCallback, nullptr) << "the loading hook left with LOADING";
    CSpriteMgr& sprites = *harness.Program().framework.m_pSpriteMgr;
    // Times below are measured from here, after the two frames of Start, and not from the moment
    // the logo was entered.
    const std::uint32_t start = timeGetTime();
    std::uint32_t ballAt = 0, starAt = 0, urlAt = 0, titleAt = 0;
    // The delays add up to about 9.5 seconds and 1000 frames of 17 ms make 17, so a logo that
    // hangs ends the loop with titleAt still 0 and fails the checks below.
    for (int frame = 0; frame < 1000 && !titleAt; ++frame) {
        harness.RunFrames(1);
        const std::uint32_t now = timeGetTime() - start;
        // The sprites with ids 101, 102 and 103 mark the steps of the timeline. Zero means not
        // seen yet, so a time is stored at the first sighting and not overwritten later.
        if (!ballAt && sprites.FindById(101))
            ballAt = now;
        if (!starAt && sprites.FindById(102))
            starAt = now;
        if (!urlAt && sprites.FindById(103)) {
            urlAt = now;
        }
        // Waits until the half-second reveal is over. The range is a little wider than one frame,
        // so at least one frame falls into it.
        if (urlAt && now - urlAt > 600 && now - urlAt < 620)
            Shot("logo", 0);
        if (CurrentId() == GS_TITLE)
            titleAt = now;
    }
    // Each step waits its whole delay (a frame is about 17 ms here).
    EXPECT_GE(ballAt, 1500u);
    // 60 ms over the delay leaves room for about three frames, since a step can run no earlier
    // than the first frame that reaches its delay and measuring started late.
    EXPECT_LT(ballAt, 1560u);
    EXPECT_GE(starAt - ballAt, 1350u);
    EXPECT_GE(urlAt - starAt, 700u);
    // LOGO2 opens with its half-second reveal before its own wait.
    EXPECT_GE(titleAt - urlAt, 6000u);
    EXPECT_LT(titleAt - urlAt, 6100u);
    EXPECT_EQ(sprites.FindById(103), nullptr) << "the logo's sprites leave with it";
    EXPECT_EQ(CursorCount(), 0) << "the title shows the cursor";
}

TEST_F(FrontEnd, LogoTimelineWaitsWholeSlowFrames)
{
    Start();
    auto* logo = dynamic_cast<CLogoScreen*>(States().Current());
    ASSERT_NE(logo, nullptr);
    // From the start, 100 ms frames: every step runs at the first frame that reaches its
    // delay, never before.
    logo->m_nStep = 1;
    // Step and elapsed delay are reset together; a leftover delay from the frames of Start would
    // make the first steps come too early. From here StepTimeline is called directly, without
    // running the program's frames.
    g_nLogoDelay = 0;
    std::vector<int> stepFrames;
    int step = logo->m_nStep;
    for (int frame = 1; frame <= 100 && step != CLogoScreen::kLastStep; ++frame) {
        logo->StepTimeline(100);
        // Notes the call in which the step moved on. At 100 ms a call, 1500 ms take 15 calls, so
        // step two follows call 1 at 16; 1300 ms lead to 29, 50 ms still cost a whole call and
        // lead to 30, then 700 and 1500 ms lead to 37 and 52.
        if (logo->m_nStep != step) {
            stepFrames.push_back(frame);
            step = logo->m_nStep;
        }
    }
    // Steps 1..6 at Enter + 0, 1500, 1300, 50 (a whole frame), 700 and 1500 ms.
    EXPECT_EQ(stepFrames, (std::vector<int>{1, 16, 29, 30, 37, 52}));
}

TEST_F(FrontEnd, SpaceOrAClickSkipsTheLogo)
{
    Start();
    harness.Press(VK_SPACE);
    harness.RunFrames(1);
    EXPECT_EQ(CurrentId(), GS_TITLE);

    // Goes back to the logo from the title, so the click is tried on a freshly entered screen. The
    // second logo screen is then left with Esc.
    States().Change(GS_LOGO);
    harness.RunFrames(1);
    ClickAt(100, 100);
    EXPECT_EQ(CurrentId(), GS_TITLE);

    States().Change(GS_LOGO2);
    harness.Press(VK_ESCAPE);
    harness.RunFrames(1);
    EXPECT_EQ(CurrentId(), GS_TITLE);
}

TEST_F(FrontEnd, LoadingBarIsDrawnOnTheVisiblePictureAndInputMadeMeanwhileIsDropped)
{
    Start();
    ASSERT_TRUE(States().Change(GS_LOADING));
    // 202 calls stand for 49 percent and so for a bar that ends at 397. The hook is called
    // directly and no frame is run, so what ReadFrame finds must have been drawn by the hook
    // itself onto the visible picture.
    for (int call = 0; call < 202; ++call) {
        platform::AdvanceFakeClock(2);
        LoadingProgressHook(&harness.Program().framework);
    }
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(harness.ReadFrame(rgb, width, height));
    const auto red = [&](int x, int y) {
        // Three bytes per pixel, rows following each other without gaps. With a width of 800,
        // pixel 240, 437 starts at byte (437 * 800 + 240) * 3 = 1049520.
        const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return p[0] > 240 && p[1] < 10 && p[2] < 10;
    };
    EXPECT_TRUE(red(240, 437));
    EXPECT_TRUE(red(396, 437));
    EXPECT_FALSE(red(397, 437)) << "49 percent ends the bar at 397";
    EXPECT_FALSE(red(300, 439));
    Shot("loading", 0);

    // The three messages wait in the queue, as if made while loading blocked the program. No
    // message loop runs before the change of screen, so it is leaving LOADING that has to throw
    // out the key and the click.
    PostMessage(g_hMainWnd, WM_KEYDOWN, VK_SPACE, 0);
    PostMessage(g_hMainWnd, WM_LBUTTONDOWN, 0, 0);
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_REDRAW, 0);
    ASSERT_TRUE(States().Change(GS_LOGO));
    MSG msg{};
    // Each peek is limited to one message and leaves the queue as it was, so the checks do not
    // influence each other.
    EXPECT_FALSE(PeekMessage(&msg, g_hMainWnd, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessage(&msg, g_hMainWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(&msg, g_hMainWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << "commands are kept";
    EXPECT_EQ(harness.Program().framework.m_pProgressCallback, nullptr);
}

TEST_F(FrontEnd, TitleShowsPlayWithoutASavedGame)
{
    StartAtTitle();
    CTitleScreen* title = Title();
    EXPECT_FALSE(title->m_bHasSavedGame);
    EXPECT_EQ(title->m_Buttons.GetCount(), 5);
    EXPECT_NE(ControlOf(title->m_Buttons, CMD_NEWGAME), nullptr);
    EXPECT_EQ(ControlOf(title->m_Buttons, CMD_RESUMESAVEDGAME), nullptr);
    EXPECT_TRUE(CentredAt(ControlOf(title->m_Buttons, CMD_NEWGAME), 560, 425));
    EXPECT_TRUE(CentredAt(ControlOf(title->m_Buttons, CMD_EXIT), 560, 560));
    EXPECT_TRUE(ControlOf(title->m_Buttons, CMD_NEWGAME)->IsFlashing());
    Shot("title");

    // SendMessage returns after the command has been handled, so the message box is already
    // current without a frame being run. Its text must name the button this layout really shows.
    SendMessage(g_hMainWnd, WM_COMMAND, CMD_HELP, 0);
    EXPECT_EQ(CurrentId(), GS_MESSAGEBOX);
    EXPECT_STREQ(g_MessageBoxRequest.szText, "CLICK THE \"PLAY\" BUTTON TO START A NEW GAME.");
}

TEST_F(FrontEnd, TitleShowsNewGameAndResumeWithASavedGame)
{
    // An empty file is enough: the title goes by the file being there and does not check that the
    // game can be loaded.
    WriteFile(kQuorvikSaveName);
    StartAtTitle();
    CTitleScreen* title = Title();
    EXPECT_TRUE(title->m_bHasSavedGame);
    ASSERT_EQ(title->m_Buttons.GetCount(), 6) << "every button picture exists";
    EXPECT_TRUE(CentredAt(ControlOf(title->m_Buttons, CMD_NEWGAME), 560, 410));
    EXPECT_TRUE(CentredAt(ControlOf(title->m_Buttons, CMD_RESUMESAVEDGAME), 560, 452));
    EXPECT_TRUE(CentredAt(ControlOf(title->m_Buttons, CMD_EXIT), 560, 578));
    Shot("title_saved_game");

    SendMessage(g_hMainWnd, WM_COMMAND, CMD_HELP, 0);
    EXPECT_EQ(CurrentId(), GS_MESSAGEBOX);
    EXPECT_NE(std::string(g_MessageBoxRequest.szText).find("RESUME SAVED GAME"), std::string::npos);
}

TEST_F(FrontEnd, TitleMusicStartsAfterHalfASecondAndRepeatsEvery36Seconds)
{
    StartAtTitle();
    CTitleScreen* title = Title();
    // The time of entry is not stored, so it is worked back from the schedule: the first due time
    // is the entry plus the first delay.
    const std::uint32_t entered = title->m_nNextMusicTime - CTitleScreen::kFirstMusicDelay;
    // The title's half-second reveal reaches the game clock as one frame clamped to 100 ms.
    EXPECT_LE(g_nGameClock - entered, 150u) << "the title was entered a few frames ago";
    // The tests run without a sound device: the music's schedule shows when it plays.
    std::uint32_t playedAt = 0;
    // A due time that moves shows that the music was started in this frame, and the game clock of
    // that frame is taken as the moment of playing.
    while (!playedAt) {
        const std::uint32_t due = title->m_nNextMusicTime;
        harness.RunFrames(1);
        if (title->m_nNextMusicTime != due)
            playedAt = g_nGameClock;
    }
    EXPECT_GE(playedAt - entered, 500u);
    EXPECT_LT(playedAt - entered, 540u);
    EXPECT_EQ(title->m_nNextMusicTime, playedAt + CTitleScreen::kMusicPeriod);

    // Jumps to one millisecond before the next start instead of running 36 seconds of frames. The
    // following frame, of about 17 ms, passes the due time.
    g_nGameClock = title->m_nNextMusicTime - 1;
    const std::uint32_t due = title->m_nNextMusicTime;
    harness.RunFrames(1);
    // The next start is counted from the frame that played and not from the old due time, so a
    // late frame moves the schedule on and the pause is never shorter than the period.
    EXPECT_EQ(title->m_nNextMusicTime, g_nGameClock + CTitleScreen::kMusicPeriod);
    EXPECT_GE(title->m_nNextMusicTime, due + CTitleScreen::kMusicPeriod);
}

TEST_F(FrontEnd, PlayOpensTheModeChoiceAndAModeStartsTheGame)
{
    StartAtTitle();
    ClickControl(Title()->m_Buttons, CMD_NEWGAME);
    auto* select = Open<CModeSelectDialog>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(SuspendedId(), GS_TITLE);
    Shot("mode_choice");

    // Input of the dialog never reaches the title below: its exit button does nothing.
    ClickAt(560, 560);
    harness.Press(VK_SPACE);
    harness.RunFrames(3);
    EXPECT_EQ(Open<CModeSelectDialog>(), select);

    // Set to the mode that is not chosen further down, so both results can be told apart: Esc must
    // leave it alone and the Scenic button must change it.
    g_nPlayMode = PLAYMODE_QUORVIK;
    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(CurrentId(), GS_TITLE) << "Esc changes nothing";
    EXPECT_EQ(g_nPlayMode, PLAYMODE_QUORVIK);

    ClickControl(Title()->m_Buttons, CMD_NEWGAME);
    ASSERT_NE(Open<CModeSelectDialog>(), nullptr);
    ClickControl(Open<CModeSelectDialog>()->m_Controls, CMD_MODESCENIC);
    harness.RunFrames(2);
    EXPECT_EQ(CurrentId(), GS_PLAY);
    EXPECT_EQ(g_nPlayMode, PLAYMODE_SCENIC);
}

TEST_F(FrontEnd, LaterNewGamesOfferTheDownloadFirst)
{
    StartAtTitle();
    // One started game is enough for the offer, even in the program's first run. It is set after
    // the start and before the click, because the choice is made when the command arrives.
    g_nGamesStarted = 1;
    ClickControl(Title()->m_Buttons, CMD_NEWGAME);
    harness.RunFrames(3);
    EXPECT_NE(Open<CDownloadDialog>(), nullptr);
}

TEST_F(FrontEnd, WhatFollowsADialogClosingOverTheTitle)
{
    const struct {
        int dialog, next;
    } cases[] = {
        {GS_SCORENAME, GS_SCORES},   // the name entered: the score table
        {GS_DOWNLOAD, GS_SELECT},    // after the picture download: the mode choice
        {GS_MESSAGEBOX, GS_TITLE},   // any other: the title again
    };
    StartAtTitle();
    for (const auto& c : cases) {
        // Pushed and popped at once, without running the dialog. What counts is how the title
        // reacts when it comes back and learns which dialog has closed.
        ASSERT_TRUE(States().Push(c.dialog));
        ASSERT_TRUE(States().Pop());
        harness.RunFrames(3);
        EXPECT_EQ(CurrentId(), c.next) << "after " << c.dialog;
        if (c.next == GS_TITLE) {
            EXPECT_EQ(Title()->m_Buttons.GetCount(), 5) << "the buttons are back";
        }
        // Restores the starting point for the next case. The follow-up may be a dialog over the
        // suspended title, which is popped first, or a screen that replaced it.
        if (CurrentId() != GS_TITLE) {
            if (States().Suspended())
                States().Pop();
            States().Change(GS_TITLE);
            harness.RunFrames(2);
        }
    }
}

TEST_F(FrontEnd, ResumeLoadsTheOneSavedGameOrAsksWhichOfTwo)
{
    // A Quorvik game that loads, and a Scenic file that does not.
    std::vector<std::uint8_t> state(64, 7), file;
    // Wraps 64 bytes of state in a proper file for the Quorvik mode. The other file, three bytes
    // long, cannot be loaded but exists, and two existing files are what makes the title ask.
    ASSERT_TRUE(BuildSaveFile(state.data(), state.size(), PLAYMODE_QUORVIK, file));
    WriteFile(kQuorvikSaveName, file);
    WriteFile(kScenicSaveName, {1, 2, 3});
    StartAtTitle();
    // The state is no game: PLAY is the plain screen here, to see which file it was handed.
    harness.UsePlainPlayScreen();
    ClickControl(Title()->m_Buttons, CMD_RESUMESAVEDGAME);
    auto* load = Open<CLoadDialog>();
    ASSERT_NE(load, nullptr);
    Shot("resume_choice");

    // The mode opposite to the one chosen later, so that the choice has something to change and
    // Esc something to preserve.
    g_nPlayMode = PLAYMODE_SCENIC;
    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_EQ(g_nPlayMode, PLAYMODE_SCENIC);

    ClickControl(Title()->m_Buttons, CMD_RESUMESAVEDGAME);
    ASSERT_NE(Open<CLoadDialog>(), nullptr);
    ClickControl(Open<CLoadDialog>()->m_Controls, CMD_MODEQUORVIK);
    harness.RunFrames(2);
    EXPECT_EQ(CurrentId(), GS_PLAY) << "the mode is set before the game of that mode loads";
    EXPECT_EQ(g_nPlayMode, PLAYMODE_QUORVIK);
    EXPECT_TRUE(g_bResumeSavedGame);
    // The length of 64 proves that the state came from the Quorvik file and reached the play
    // screen's globals.
    EXPECT_EQ(g_nSaveStateLength, state.size());
}

TEST_F(FrontEnd, ResumeWithOneBrokenSaveShowsTheErrorBox)
{
    WriteFile(kScenicSaveName, {1, 2, 3});
    StartAtTitle();
    // With a single file there is no question, and the mode is taken from the file found. Starting
    // from the other mode makes that visible: it has become Scenic although the load then failed.
    g_nPlayMode = PLAYMODE_QUORVIK;
    ClickControl(Title()->m_Buttons, CMD_RESUMESAVEDGAME);
    EXPECT_EQ(g_nPlayMode, PLAYMODE_SCENIC) << "the mode of the one file";
    EXPECT_EQ(CurrentId(), GS_MESSAGEBOX);
    EXPECT_EQ(SuspendedId(), GS_TITLE);
}

// Adds the options dialog, opened from the title by its button. The pointer belongs to the
// program's screens and is good while that dialog is open; after closing and reopening it has to
// be fetched again with Open.
class OptionsInProgram : public FrontEnd {
protected:
    void OpenOptions(int effectsVolume = 100, int musicVolume = 100)
    {
        // The volumes are set between the start and the click, because the dialog takes them over
        // when it opens. Values set after the click would not show in the sliders.
        StartAtTitle();
        g_nEffectsVolume = effectsVolume;
        App().m_Settings.m_nMusicVolume = musicVolume;
        ClickControl(Title()->m_Buttons, CMD_OPTIONS);
        options = Open<COptionsDialog>();
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options->m_pEffectsSlider, nullptr);
        ASSERT_NE(options->m_pMusicSlider, nullptr);
    }
    void ClickBox(COptionsDialog::Box box)
    {
        ASSERT_NE(options->m_pBoxes[box], nullptr);
        ClickAt(options->m_pBoxes[box]->m_nCentreX, options->m_pBoxes[box]->m_nCentreY);
    }
    void Press(int key)
    {
        harness.Press(key);
        harness.RunFrames(3);
    }

    COptionsDialog* options = nullptr;
};

TEST_F(OptionsInProgram, SlidersChangeTheVolumesLiveAndCancelRestoresThem)
{
    OpenOptions(80, 70);
    EXPECT_EQ(SuspendedId(), GS_TITLE);
    EXPECT_TRUE(g_MessageBoxRequest.bDim);
    Shot("options");

    const CDialogSlider& effects = *options->m_pEffectsSlider;
    // Pulls the thumb to 20 pixels from the left end, where the volume is low but need not be 0.
    // The effects volume is changed in the global at once, while the music volume is held in the
    // dialog until OK; Esc therefore has to put the first one back to 80.
    Drag(effects.m_nThumbX, effects.m_nThumbY, effects.m_nX0 + 20);
    EXPECT_LT(g_nEffectsVolume, 20) << "the volume follows the slider";
    const CDialogSlider& music = *options->m_pMusicSlider;
    Drag(music.m_nThumbX, music.m_nThumbY, music.m_nX1);
    EXPECT_EQ(options->m_nMusicVolume, 100);
    EXPECT_EQ(App().m_Settings.m_nMusicVolume, 70) << "the setting changes only on OK";
    Shot("options_moved");

    Press(VK_ESCAPE);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_EQ(g_nEffectsVolume, 80);
    EXPECT_EQ(App().m_Settings.m_nMusicVolume, 70);
}

TEST_F(OptionsInProgram, OkStoresTheMovedVolumes)
{
    OpenOptions();
    const CDialogSlider& effects = *options->m_pEffectsSlider;
    Drag(effects.m_nThumbX, effects.m_nThumbY, (effects.m_nX0 + effects.m_nX1) / 2);
    // Read before Return closes the dialog, since the pointer must not be used afterwards. The
    // middle of the track gives 50 within 3, as pixels and percent do not divide evenly.
    const int chosen = options->m_nEffectsVolume;
    EXPECT_NEAR(chosen, 50, 3);
    Press(VK_RETURN);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_EQ(g_nEffectsVolume, chosen);
}

TEST_F(OptionsInProgram, AlwaysAndNeverDownloadExcludeEachOther)
{
    // Both settings start off, and before the dialog opens, so the boxes start unticked and one
    // click ticks a box.
    App().m_Settings.m_bAlwaysDownload = false;
    App().m_Settings.m_bNeverDownload = false;
    OpenOptions();
    ClickBox(COptionsDialog::kAlwaysDownload);
    EXPECT_EQ(options->m_pBoxes[COptionsDialog::kAlwaysDownload]->m_nChecked, 1);
    // Ticking one box unticks the other inside the dialog right away; the settings learn of both
    // together when Return is pressed.
    ClickBox(COptionsDialog::kNeverDownload);
    EXPECT_EQ(options->m_pBoxes[COptionsDialog::kAlwaysDownload]->m_nChecked, 0);
    EXPECT_EQ(App().m_Settings.m_bNeverDownload, false) << "settings change only on OK";
    ClickBox(COptionsDialog::kTips);
    Press(VK_RETURN);
    EXPECT_FALSE(App().m_Settings.m_bAlwaysDownload);
    EXPECT_TRUE(App().m_Settings.m_bNeverDownload);
    EXPECT_TRUE(App().m_Settings.m_bNeverDoGameHints);
}

TEST_F(OptionsInProgram, TheDisplayModeChangesOnlyWhenTheBoxChangedAndOkIsPressed)
{
    OpenOptions();
    CFramework& root = harness.Program().framework;
    // Remembered instead of assumed, so the test checks a change against the starting mode,
    // whichever that is. The box opens showing the mode in use.
    const bool windowed = root.IsWindowed();
    EXPECT_EQ(options->m_abChecked[COptionsDialog::kFullScreen], !windowed);
    ClickBox(COptionsDialog::kFullScreen);
    Press(VK_ESCAPE);
    EXPECT_EQ(root.IsWindowed(), windowed) << "Cancel switches nothing";

    ClickControl(Title()->m_Buttons, CMD_OPTIONS);
    // Reopening gives a new dialog, so the old pointer is replaced before it is used by ClickBox.
    options = Open<COptionsDialog>();
    ASSERT_NE(options, nullptr);
    Press(VK_RETURN);
    EXPECT_EQ(root.IsWindowed(), windowed) << "OK without a change switches nothing";

    ClickControl(Title()->m_Buttons, CMD_OPTIONS);
    options = Open<COptionsDialog>();
    ASSERT_NE(options, nullptr);
    ClickBox(COptionsDialog::kFullScreen);
    Press(VK_RETURN);
    EXPECT_EQ(root.IsWindowed(), !windowed) << "switched once";
    EXPECT_EQ(CurrentId(), GS_TITLE);
    // The new display shows the title again, buttons and all.
    harness.RunFrames(3);
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(harness.ReadFrame(rgb, width, height));
    // The sum of the three colour bytes, from 0 to 765. More than 300 rules out a black or nearly
    // black picture, which is what a display that was not redrawn after the switch would show.
    const auto brightness = [&](int x, int y) {
        const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return p[0] + p[1] + p[2];
    };
    EXPECT_GT(brightness(20, 20), 300) << "the sky";
    const CGuiControl* exit = ControlOf(Title()->m_Buttons, CMD_EXIT);
    ASSERT_NE(exit, nullptr);
    // Ten pixels in from the corner lies on the button's face, so this checks that the buttons
    // were drawn as well as the background.
    EXPECT_GT(brightness(exit->m_nLeft + 10, exit->m_nTop + 10), 300) << "the exit button";
}

TEST_F(OptionsInProgram, StoredVolumesOutOfRangeAreShownClampedAndLeftAlone)
{
    // Sliders show 0 to 100, so 150 appears as 100 and -20 as 0. OK stores a volume just when its
    // slider was moved; otherwise opening and confirming the dialog would silently rewrite the
    // stored values.
    OpenOptions(150, -20);
    EXPECT_EQ(options->m_pEffectsSlider->m_nValue, 100);
    EXPECT_EQ(options->m_pMusicSlider->m_nValue, 0);
    Press(VK_RETURN);
    EXPECT_EQ(g_nEffectsVolume, 150);
    EXPECT_EQ(App().m_Settings.m_nMusicVolume, -20);
}

TEST_F(OptionsInProgram, ClearHighScoresAsksFirst)
{
    OpenOptions();
    ClickControl(options->m_Controls, CMD_CLEARHIGHSCORES);
    harness.RunFrames(3);
    auto* box = Open<CDialogScreen>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CurrentId(), GS_MESSAGEBOX);
    // The box id tells which question is being asked, so that the answer can be matched to the
    // clearing of the scores. Nothing is confirmed here.
    EXPECT_EQ(g_MessageBoxRequest.nBoxId, BOX_CLEARSCORES);
}

TEST_F(FrontEnd, MenuOverAnotherScreenReportsTheChoice)
{
    StartAtTitle();
    ASSERT_TRUE(PushMenuDialog(true));
    auto* menu = Open<CMenuDialog>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SuspendedId(), GS_TITLE);
    const CGuiControl* save = ControlOf(menu->m_Controls, CMD_MENUSAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->HasFlag(GUI_DISABLED)) << "no game to save";
    EXPECT_TRUE(CentredAt(ControlOf(menu->m_Controls, CMD_MENURESUME), menu->m_nBoxLeft + menu->m_nHalfBoxWidth + 2,
                          menu->m_nBoxTop + 116));
    Shot("menu");

    // The disabled button keeps its place, so a real click can be aimed at it. The same dialog
    // must still be open afterwards.
    ClickAt(save->m_nCentreX, save->m_nCentreY);
    EXPECT_EQ(Open<CMenuDialog>(), menu) << "a disabled button does nothing";

    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_EQ(g_nLastDialogCommand, CMD_MENURESUME);

    ASSERT_TRUE(PushMenuDialog(true));
    // The menu does not open the options itself. It closes, leaves the command in
    // g_nLastDialogCommand and the screen below is current again, free to act on it.
    ClickControl(Open<CMenuDialog>()->m_Controls, CMD_MENUOPTIONS);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_EQ(g_nLastDialogCommand, CMD_MENUOPTIONS);
}

TEST_F(FrontEnd, TheOptionsCommandOpensTheOptionsDimmedOnceOnly)
{
    StartAtTitle();
    SendMessage(g_hMainWnd, WM_COMMAND, CMD_OPTIONS, 0);
    ASSERT_NE(Open<COptionsDialog>(), nullptr);
    EXPECT_TRUE(g_MessageBoxRequest.bDim);
    SendMessage(g_hMainWnd, WM_COMMAND, CMD_OPTIONS, 0);
    // A second dialog on top would have suspended the first one in place of the title. The single
    // Esc below confirms it by leading straight back to the title.
    EXPECT_EQ(SuspendedId(), GS_TITLE) << "no second dialog over the first";
    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(CurrentId(), GS_TITLE);
}

class TipsInProgram : public FrontEnd {
protected:
    CTipsDialog* OpenTips(int tip, int mode, bool tipsOn)
    {
        // Index and highest tip start equal, so a later rise of the highest comes from walking on.
        // The setting is stored the other way round, as hints never wanted, hence the negation.
        g_nTipIndex = g_nTipHighest = tip;
        g_nPlayMode = mode;
        App().m_Settings.m_bNeverDoGameHints = !tipsOn;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns a
        // pointer. A failed push shows up as null in the caller.
        EXPECT_TRUE(PushTipsDialog(true));
        return Open<CTipsDialog>();
    }
    // Centres of the buttons, left to right.
    static std::vector<int> ButtonsX(CTipsDialog& tips)
    {
        std::vector<int> xs;
        // Worked out from the faces' edges, with the right edge inclusive, so the test measures
        // where the buttons are really drawn.
        for (CGuiControl* c = tips.m_Controls.GetFirst(); c; c = tips.m_Controls.GetNext())
            xs.push_back(c->m_nLeft + (c->m_nRight - c->m_nLeft + 1) / 2);
        return xs;
    }
};

TEST_F(TipsInProgram, NextWalksTheTipsOfTheModeAndTheLastHasNoNextButton)
{
    StartAtTitle();
    for (const auto& [mode, expected] :
         {std::pair{PLAYMODE_SCENIC, std::vector<int>{1, 3, 4, 5, 6, 7}}, std::pair{PLAYMODE_QUORVIK, std::vector<int>{1, 2, 3, 4, 5, 6, 7}}}) {
        CTipsDialog* tips = OpenTips(1, mode, true);
        ASSERT_NE(tips, nullptr);
        std::vector<int> seen{g_nTipIndex};
        // The walk ends when the dialog no longer offers its Next button. The guard of 10 is more
        // than the seven tips need and stops a button that never goes away.
        for (int guard = 0; guard < 10 && ControlOf(tips->m_Controls, CMD_TIPSNEXT); ++guard) {
            ClickControl(tips->m_Controls, CMD_TIPSNEXT);
            ASSERT_EQ(Open<CTipsDialog>(), tips);
            seen.push_back(g_nTipIndex);
            if (mode == PLAYMODE_QUORVIK && g_nTipIndex == 2)
                Shot("tips");
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(g_nTipHighest, 7);
        harness.Press(VK_SPACE);
        harness.RunFrames(3);
        EXPECT_EQ(CurrentId(), GS_TITLE);
        // Closing moves the index one past the tip shown, so after tip 7 it is 8 and higher than
        // any tip.
        EXPECT_EQ(g_nTipIndex, 8) << "the next game starts after the last tip";
    }
}

TEST_F(TipsInProgram, ButtonsMoveToTheCentreWhenFewerAreShown)
{
    StartAtTitle();
    const struct {
        int tip;
        bool on;
        // Two buttons 131 apart cannot lie evenly around a whole pixel: the first is at -65 and
        // the second at -65 + 131 = 66. Tip 7 is the last and has no Next button, and with the
        // tips off the button for switching them off is gone too.
        std::vector<int> offsets;  // from the box centre
    } cases[] = {
        {3, true, {-131, 0, 131}}, {3, false, {-65, 66}}, {7, true, {-65, 66}}, {7, false, {0}},
    };
    for (const auto& c : cases) {
        CTipsDialog* tips = OpenTips(c.tip, PLAYMODE_QUORVIK, c.on);
        ASSERT_NE(tips, nullptr);
        std::vector<int> offsets;
        for (int x : ButtonsX(*tips))
            offsets.push_back(x - (tips->m_nBoxLeft + tips->m_nHalfBoxWidth));
        EXPECT_EQ(offsets, c.offsets) << "tip " << c.tip << " on " << c.on;
        // The display is 600 high, so its centre is at 300 and the box's at 250.
        EXPECT_EQ(tips->m_nBoxTop + tips->m_nHalfBoxHeight, 250) << "50 px above the centre";
        harness.Press(VK_RETURN);
        harness.RunFrames(3);
        ASSERT_EQ(CurrentId(), GS_TITLE);
    }
}

TEST_F(TipsInProgram, NoMoreTipsSwitchesThemOff)
{
    StartAtTitle();
    CTipsDialog* tips = OpenTips(4, PLAYMODE_SCENIC, true);
    ASSERT_NE(tips, nullptr);
    // Unlike the boxes in the options, this button needs no OK: the click closes the dialog,
    // stores the setting and reports its command.
    ClickControl(tips->m_Controls, CMD_TIPSDISABLE);
    EXPECT_EQ(CurrentId(), GS_TITLE);
    EXPECT_TRUE(App().m_Settings.m_bNeverDoGameHints);
    EXPECT_EQ(g_nLastDialogCommand, CMD_TIPSDISABLE);
}

TEST_F(FrontEnd, LevelChoiceOffersTheLevelsReached)
{
    StartAtTitle();
    // Set before the dialog opens. With 35 reached, the starts 1, 10, 20 and 30 are offered and 40
    // is not. All ten buttons still exist; those beyond the limit are disabled.
    App().m_Settings.m_nMaxLevel = 35;
    ASSERT_TRUE(States().Push(GS_LEVEL));
    auto* level = Open<CLevelDialog>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->m_Controls.GetCount(), 10);
    std::vector<int> enabled;
    for (CGuiControl* c = level->m_Controls.GetFirst(); c; c = level->m_Controls.GetNext())
        if (!c->HasFlag(GUI_DISABLED))
            enabled.push_back(GetStartLevel(c->m_nId));
    EXPECT_EQ(enabled, (std::vector<int>{1, 10, 20, 30}));
    Shot("level_choice");

    harness.Press(VK_ESCAPE);
    harness.RunFrames(3);
    EXPECT_EQ(CurrentId(), GS_TITLE);

    ASSERT_TRUE(States().Push(GS_LEVEL));
    // The level commands follow each other, so + 3 is the fourth button, the one for level 30. It
    // is the highest enabled one, which checks the limit from the inside.
    ClickControl(Open<CLevelDialog>()->m_Controls, CMD_LEVEL1 + 3);
    harness.RunFrames(2);
    EXPECT_EQ(g_nStartLevel, 30);
    EXPECT_EQ(CurrentId(), GS_PLAY);
}

}  // namespace

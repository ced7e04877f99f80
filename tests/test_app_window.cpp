// The main object's message loop and the game window's routing, with an application object
// that records what reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/AppMain.h"
#include "app/Commands.h"
#include "platform/present.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// The log is global because the main object creates the application object itself and the tests
// hold no pointer to their own type.
std::vector<std::string> g_events;

// Writes down each call that reaches the application, in order, and answers with fixed results, so
// a test can compare a whole turn of the loop with a list of strings.
class RecordingApp : public CAppBase {
public:
    int Update() override
    {
        g_events.push_back("update");
        return CAppBase::Update();
    }
    bool OnCommand(int notify, int id, LPARAM lParam) override
    {
        // A notify code of 1 is what Windows sends for a command from an accelerator, which tells
        // key commands from posted ones.
        g_events.push_back("command " + std::to_string(id) + (notify == 1 ? " (key)" : ""));
        if (id == 1)  // a handler that sends another command and needs its result at once
            g_events.push_back("sent answered " + std::to_string(SendMessage(m_pWindow->m_hWnd, WM_COMMAND, 2, 7)));
        if (id == 2) {
            g_events.push_back("nested lParam " + std::to_string(lParam));
            return true;
        }
        // Id 99 plays the command that nobody handles; the other ids count as handled.
        return id != 99;
    }
    bool OnKeyDown(WPARAM key, LPARAM) override
    {
        // The modifier keys are left out so that the lists name only the key under test.
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
            g_events.push_back("key " + std::to_string(key));
        return false;
    }
    // With Alt held, keys arrive as system key messages. Recording them the same way lets one
    // table cover both kinds.
    bool OnSysKeyDown(WPARAM key, LPARAM l) override { return OnKeyDown(key, l); }
    bool OnChar(WPARAM c, LPARAM) override
    {
        g_events.push_back("char " + std::to_string(c));
        return true;
    }
    bool OnLButtonDown(WPARAM flags, int x, int y) override
    {
        g_events.push_back("ldown " + std::to_string(x) + "," + std::to_string(y) + ((flags & MK_LBUTTON) ? " L" : ""));
        return true;
    }
    bool OnLButtonUp(WPARAM, int x, int y) override
    {
        g_events.push_back("lup " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    void Term() override
    {
        g_events.push_back("term");
        CAppBase::Term();
    }
};

// Supplies the real game window with the recording application, so the routing under test is the
// program's own.
class TestMain : public CAppMainBase {
public:
    CWindowBase* CreateWindowObject() override { return new CGameWindow; }
    CAppBase* CreateAppObject() override { return new RecordingApp; }
    void DeleteAppObject() override
    {
        // Term has to run before the object is deleted, and it is what puts "term" in the log.
        // Clearing m_pApp is left to the base class; the close test checks that it becomes null.
        m_pApp->Term();
        delete m_pApp;
    }
};

class MessageLoop : public ::testing::Test {
protected:
    // Clock, input state and accelerators are prepared before the window exists, so that no key or
    // time from an earlier test reaches it. The handle is kept because some tests ask about the
    // window after its object is gone.
    void SetUp() override
    {
        platform::UseFakeClock(5000);
        platform::ResetInputState();
        RegisterProgramAccelerators();
        g_events.clear();
        ASSERT_TRUE(main.Create(GetModuleHandle(nullptr), "Test", kProgramResourceName, "", kProgramCreateFlags, 800, 600));
        hwnd = main.m_pWindow->m_hWnd;
        ASSERT_TRUE(main.FramesRunning()) << "a shown window makes the program active";
    }
    void TearDown() override
    {
        // Exit comes first, so the program shuts down while the fake clock still runs.
        main.Exit();
        platform::ResetInputState();
        platform::UseRealClock();
    }
    // Turns of the loop until one frame ran; answers the events of those turns.
    std::vector<std::string> RunToFrame()
    {
        // Only events of these turns are wanted, so the log is emptied first. The limit of ten
        // turns keeps a loop that never reaches a frame from hanging the test.
        g_events.clear();
        for (int i = 0; i < 10 && main.RunOnce() != CAppMainBase::LoopStep::Frame; ++i) {
        }
        return g_events;
    }

    TestMain main;
    HWND hwnd = nullptr;
};

using Events = std::vector<std::string>;

// Update comes last although both messages were posted before any turn: the queue is emptied
// before a frame runs.
TEST_F(MessageLoop, PostedMessagesAreHandledInOrderBeforeTheNextUpdate)
{
    PostMessage(hwnd, WM_COMMAND, 10, 0);
    PostMessage(hwnd, WM_COMMAND, 11, 0);
    EXPECT_EQ(RunToFrame(), (Events{"command 10", "command 11", "update"}));
}

// No turn of the loop is needed here. Command 1 sends command 2 from inside its handler, and the
// nested call finishes, lParam 7 included, before the outer one logs the 0 it got back.
TEST_F(MessageLoop, SendMessageRunsAtOnceAndNests)
{
    EXPECT_EQ(SendMessage(hwnd, WM_COMMAND, 1, 0), 0);
    EXPECT_EQ(g_events, (Events{"command 1", "command 2", "nested lParam 7", "sent answered 0"}));
}

// The window passes on the application's answer: false for 99 leaves the command to the default
// processing, true for 98 ends it.
TEST_F(MessageLoop, UnhandledCommandGetsDefaultProcessing)
{
    EXPECT_FALSE(main.m_pWindow->OnCommand(99, 0));
    EXPECT_TRUE(main.m_pWindow->OnCommand(98, 0));
}

// The modifiers are held around the key, and expected lists what should reach the application
// without the frame's update.
struct KeyCase {
    const char* name;
    std::vector<int> modifiers;
    int key;
    Events expected;
};

// An accelerator uses up its key, so neither a key nor a character follows the command. The match
// is exact: one extra modifier, as in Ctrl+Shift+X, leaves a plain key 88. Characters depend on
// Shift: X gives 120 alone and 88 with it.
TEST_F(MessageLoop, AcceleratorsTurnExactKeyCombinationsIntoCommands)
{
    const KeyCase cases[] = {
        {"Ctrl+X exits", {VK_CONTROL}, 'X', {"command 40002 (key)"}},
        {"Ctrl+A about", {VK_CONTROL}, 'A', {"command 40007 (key)"}},
        {"Ctrl+E end game", {VK_CONTROL}, 'E', {"command 40020 (key)"}},
        {"Ctrl+N next music", {VK_CONTROL}, 'N', {"command 43041 (key)"}},
        {"Ctrl+O options", {VK_CONTROL}, 'O', {"command 40014 (key)"}},
        {"Ctrl+S save", {VK_CONTROL}, 'S', {"command 43039 (key)"}},
        {"F1 help", {}, VK_F1, {"command 42060 (key)"}},
        {"F5 redraw", {}, VK_F5, {"command 42059 (key)"}},
        {"Alt+Enter full screen", {VK_MENU}, VK_RETURN, {"command 40009 (key)"}},
        {"Ctrl+Shift+X is no accelerator", {VK_CONTROL, VK_SHIFT}, 'X', {"key 88"}},
        {"Alt+X is no accelerator", {VK_MENU}, 'X', {"key 88"}},
        {"Enter alone is a key with its character", {}, VK_RETURN, {"key 13", "char 13"}},
        {"X alone types x", {}, 'X', {"key 88", "char 120"}},
        {"Shift+X types X", {VK_SHIFT}, 'X', {"key 88", "char 88"}},
        {"Escape", {}, VK_ESCAPE, {"key 27", "char 27"}},
        {"Backspace", {}, VK_BACK, {"key 8", "char 8"}},
        {"Tab", {}, VK_TAB, {"key 9", "char 9"}},
        {"Shift+1 types !", {VK_SHIFT}, '1', {"key 49", "char 33"}},
        {"arrows have no character", {}, VK_LEFT, {"key 37"}},
    };
    for (const KeyCase& c : cases) {
        for (int m : c.modifiers)
            platform::InjectKey(m, true);
        platform::InjectKey(c.key, true);
        platform::InjectKey(c.key, false);
        // The modifiers are released in reverse order, after the key, so they are still down while
        // the key is handled and up again for the next row.
        for (auto m = c.modifiers.rbegin(); m != c.modifiers.rend(); ++m)
            platform::InjectKey(*m, false);
        Events events = RunToFrame();
        events.pop_back();  // the frame's update
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

// The second click follows at the same place with no time between, which would be a double click
// for a window that asks for them. Here it must arrive as an ordinary press.
TEST_F(MessageLoop, MouseMessagesReachTheApplicationWithoutDoubleClicks)
{
    platform::InjectMouseButton(VK_LBUTTON, true, 10, 20);
    platform::InjectMouseButton(VK_LBUTTON, false, 10, 20);
    platform::InjectMouseButton(VK_LBUTTON, true, 10, 20);
    platform::InjectMouseButton(VK_LBUTTON, false, 10, 20);
    EXPECT_EQ(RunToFrame(), (Events{"ldown 10,20 L", "lup 10,20", "ldown 10,20 L", "lup 10,20", "update"}));
}

// A mouse message packs each coordinate into 16 bits. They have to be read back as signed, or -5
// would arrive as 65531 and -12 as 65524.
TEST_F(MessageLoop, MouseLeftOfAndAboveThePictureHasNegativeCoordinates)
{
    platform::InjectMouseButton(VK_LBUTTON, true, 10, 20);
    platform::InjectMouseButton(VK_LBUTTON, false, -5, -12);
    EXPECT_EQ(RunToFrame(), (Events{"ldown 10,20 L", "lup -5,-12", "update"}));
}

// The maximize request becomes command 40009, the same one Alt+Enter sends, so both ways lead to
// one handler. In full screen it is swallowed and only the update remains.
TEST_F(MessageLoop, MaximizeInAWindowAsksForFullScreen)
{
    PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(RunToFrame(), (Events{"command 40009", "update"}));

    platform::SetPresenterFullScreen(true);
    PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(RunToFrame(), (Events{"update"})) << "already full screen";
    EXPECT_TRUE(main.m_pWindow->OnMessage(WM_SYSCOMMAND, SC_KEYMENU, 0)) << "Alt alone opens no menu in full screen";
    // Window mode is restored for the last check, and so that the setting does not carry over into
    // later tests.
    platform::SetPresenterFullScreen(false);
    EXPECT_FALSE(main.m_pWindow->OnMessage(WM_SYSCOMMAND, SC_KEYMENU, 0)) << "in a window the default handling gets it";
}

TEST_F(MessageLoop, InactiveProgramRunsNoFramesAndStillQuitsPromptly)
{
    platform::InjectFocus(false);
    // Losing the focus may itself log something, so the log is emptied before the five turns that
    // must stay silent.
    g_events.clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(main.RunOnce(), CAppMainBase::LoopStep::Frame);
    EXPECT_TRUE(g_events.empty());
    // The quit message has to be noticed in the very next turn, even though no frames are running.
    PostQuitMessage(0);
    EXPECT_EQ(main.RunOnce(), CAppMainBase::LoopStep::Quit);
}

TEST_F(MessageLoop, CloseDestroysTheWindowRunsTermOnceAndEndsWithOne)
{
    platform::InjectCloseRequest();
    // Both requests are waiting before the loop starts. The first destroys the window, and the
    // second must not bring another "term".
    PostMessage(hwnd, WM_CLOSE, 0, 0);  // a second close on the way changes nothing
    g_events.clear();
    EXPECT_EQ(main.Run(), 1);
    EXPECT_EQ(g_events, (Events{"term"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(main.m_pApp, nullptr);
}

// The first call wins: its 3 stays as the exit code and the 5 of the second is dropped. Run still
// answers 1, since that value reports a loop that ran to its end and not the code given to Quit.
TEST_F(MessageLoop, QuitClosesOnceAndStopsFrames)
{
    main.Quit(3, 4);
    main.Quit(5, 6);
    EXPECT_FALSE(main.FramesRunning());
    EXPECT_EQ(main.m_nExitCode[0], 3);
    EXPECT_EQ(main.Run(), 1);
    EXPECT_EQ(g_events, (Events{"term"}));
}

// Four mouse moves stand in the queue with a command before the last one. The first call stops at
// its count of 2, the second may take 5 but finds only 2, and the command between them is still
// delivered.
TEST_F(MessageLoop, DrainMessagesRemovesOnlyItsIdUpToTheCount)
{
    for (int i = 0; i < 3; ++i)
        PostMessage(hwnd, WM_MOUSEMOVE, 0, 0);
    PostMessage(hwnd, WM_COMMAND, 12, 0);
    PostMessage(hwnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(main.m_pWindow->DrainMessages(WM_MOUSEMOVE, 2), 2);
    EXPECT_EQ(main.m_pWindow->DrainMessages(WM_MOUSEMOVE, 5), 2);
    EXPECT_EQ(RunToFrame(), (Events{"command 12", "update"}));
}

TEST(MainObject, RefusesBadCreationRecords)
{
    TestMain main;
    AppCreateParams params{};
    // A size that is one byte off marks a record of another layout and must be refused before its
    // fields are used.
    params.size = sizeof params - 1;
    params.instance = GetModuleHandle(nullptr);
    EXPECT_FALSE(main.CreateEx(&params, nullptr, nullptr));
    EXPECT_FALSE(main.Create(nullptr, "T", "BRAKKEL", "", kProgramCreateFlags, 800, 600));
    // The size is right again, so this refusal comes from the window class, which has no name.
    WNDCLASS unnamed{};
    params.size = sizeof params;
    EXPECT_FALSE(main.CreateEx(&params, &unnamed, nullptr));
}

// Only Init is replaced, so the failed start still goes through the inherited DeleteAppObject and
// logs its "term".
class FailingInitMain : public TestMain {
public:
    class App : public RecordingApp {
    public:
        bool Init(CWindowBase*, const char*) override { return false; }
    };
    CAppBase* CreateAppObject() override { return new App; }
};

// When Init fails, Create itself has to undo the window and the application object; both pointers
// are null before Exit is called. The later Exit must also cope with having nothing left to close.
TEST(MainObject, FailedApplicationInitLeavesNoWindowAndRunsTerm)
{
    platform::ResetInputState();
    g_events.clear();
    FailingInitMain main;
    EXPECT_FALSE(main.Create(GetModuleHandle(nullptr), "T", kProgramResourceName, "", kProgramCreateFlags, 800, 600));
    EXPECT_EQ(g_events, (Events{"term"}));
    EXPECT_EQ(main.m_pWindow, nullptr);
    EXPECT_EQ(main.m_pApp, nullptr);
    EXPECT_EQ(main.Run(), 0) << "no window, no loop";
    main.Exit();
    platform::ResetInputState();
}

TEST(MainObject, SecondWindowObjectCannotCreateAWindowWhileOneExists)
{
    platform::ResetInputState();
    // The two use different class names, so the second fails because a window already exists and
    // not because its name is taken.
    TestMain first, second;
    ASSERT_TRUE(first.Create(GetModuleHandle(nullptr), "A", "FIRST", "", kProgramCreateFlags, 800, 600));
    EXPECT_FALSE(second.Create(GetModuleHandle(nullptr), "B", "SECOND", "", kProgramCreateFlags, 800, 600));
    first.Exit();
    second.Exit();
    platform::ResetInputState();
}

// The records are filled from the parameters without creating a window, so the styles and the
// position can be read directly.
TEST(MainObject, CreationRecordOfTheGameWindow)
{
    TestMain main;
    main.m_params.flags = kProgramCreateFlags;
    main.m_params.width = 800;
    main.m_params.height = 600;
    main.FillCreateStruct();
    const CREATESTRUCT& cs = main.m_createStruct;
    EXPECT_EQ(cs.style & WS_THICKFRAME, 0u) << "not resizable";
    EXPECT_NE(cs.style & WS_CAPTION, 0u);
    // Half of the 800 by 600 window is taken from the middle of the screen; on a screen 1920 wide,
    // x is 960 - 400 = 560.
    EXPECT_EQ(cs.x, GetSystemMetrics(SM_CXSCREEN) / 2 - 400);
    EXPECT_EQ(cs.y, GetSystemMetrics(SM_CYSCREEN) / 2 - 300);
    main.FillWndClass();
    EXPECT_EQ(main.m_wndClass.style & CS_DBLCLKS, 0u) << "no double clicks";
}

}  // namespace

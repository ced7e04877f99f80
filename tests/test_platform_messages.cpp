// The message queue, key state and character translation without the application layer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// Messages that reached the window procedure, as "id:wParam" in order of arrival. Sent messages
// are recorded here too, not only those dispatched from the queue.
std::vector<std::string> g_seen;

// Close, system key and system command messages go on to the default procedure, because closing
// with Alt+F4 depends on its handling of them. The rest are answered with 0, so no default action
// adds messages to a test.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(std::to_string(message) + ":" + std::to_string(wParam));
    if (message == WM_CLOSE || message == WM_SYSKEYDOWN || message == WM_SYSCOMMAND)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return 0;
}

// Gives each test a visible window, a fake clock at 1000 and input state and queue with nothing
// left over.
class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseFakeClock(1000);
        platform::ResetInputState();
        g_seen.clear();
        WNDCLASS cls{0, RecordingProc, GetModuleHandle(nullptr), nullptr, "QueueTest"};
        ASSERT_NE(RegisterClass(&cls), 0);
        hwnd = CreateWindowEx(0, "QueueTest", "t", WS_VISIBLE, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Creating and showing the window may queue messages; they are taken here, and the record
        // is cleared again afterwards so that a test sees only what it caused itself.
        DrainAll();
        g_seen.clear();
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClass("QueueTest", GetModuleHandle(nullptr));
        platform::ResetInputState();
        platform::UseRealClock();
    }
    // Every queued message, taken, translated and dispatched as the program's loop does.
    std::vector<UINT> DrainAll()
    {
        std::vector<UINT> ids;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ids.push_back(msg.message);
            // Quit ends the loop undispatched, as it belongs to no window.
            if (msg.message == WM_QUIT)
                break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return ids;
    }
    // Presses the modifiers, taps the key, releases the modifiers and returns the characters that
    // translation produced. All keys are up again before the first message is taken, so Shift can
    // count only through the key state that follows taken messages. Nothing is dispatched, so the
    // window procedure does not see these messages.
    std::vector<WPARAM> CharactersOf(const std::vector<int>& modifiers, int key)
    {
        for (int m : modifiers)
            platform::InjectKey(m, true);
        platform::InjectKey(key, true);
        platform::InjectKey(key, false);
        for (int m : modifiers)
            platform::InjectKey(m, false);
        std::vector<WPARAM> chars;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CHAR)
                chars.push_back(msg.wParam);
            // Translating a key-down queues its character message, which a later turn of the loop
            // takes.
            TranslateMessage(&msg);
        }
        return chars;
    }
    HWND hwnd = nullptr;
};

TEST_F(Queue, PostedMessagesComeFirstInFirstOutAndPeekCanLeaveThem)
{
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    MSG msg;
    // Peeking without removal leaves the message in place, so the drain below finds it again.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "never waits";
}

TEST_F(Queue, FilterTakesOneIdAndLeavesTheRestInOrder)
{
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_MOUSEMOVE, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    MSG msg;
    // Equal lower and upper bounds select a single message id.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

TEST_F(Queue, QuitComesAfterEverythingQueued)
{
    // Quit is posted first yet delivered last: it waits until the queue is empty, carries the exit
    // code in wParam and is reported once.
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, DestroyedWindowGetsDestroyAndNothingMore)
{
    PostMessage(hwnd, WM_USER, 0, 0);
    EXPECT_TRUE(DestroyWindow(hwnd));
    // The destroy message is sent directly, so it is recorded without any draining.
    EXPECT_EQ(g_seen, (std::vector<std::string>{std::to_string(WM_DESTROY) + ":0"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
    EXPECT_TRUE(DrainAll().empty()) << "what was queued for it went with it";
}

TEST_F(Queue, CloseAndAltF4DestroyTheWindowByDefault)
{
    platform::InjectKey(VK_MENU, true);
    platform::InjectKey(VK_F4, true);
    // The close happens during dispatch: F4 with Alt held arrives as a system key, which
    // RecordingProc hands to the default procedure.
    DrainAll();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Queue, PostingFromAnotherThreadIsSafe)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 250; ++i)
                PostMessage(hwnd, WM_USER, 0, 0);
        });
    // All threads finish before the count, so 4 times 250 posts must give exactly 1000 messages.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(DrainAll().size(), 1000u);
}

TEST_F(Queue, KeyStateFollowsTakenMessagesWhileAsyncStateIsImmediate)
{
    platform::InjectKey(VK_SHIFT, true);
    // A held key sets the sign bit of the result, so a negative value means down.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the key-down message has not been taken yet";
    DrainAll();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    platform::InjectKey(VK_SHIFT, false);
    DrainAll();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(Queue, AltCombinationsAreSystemKeys)
{
    platform::InjectKey(VK_MENU, true);
    platform::InjectKey('K', true);
    platform::InjectKey('K', false);
    platform::InjectKey(VK_MENU, false);
    platform::InjectKey('K', true);
    // Alt's own press and release are system keys as well, and so is K while Alt is held. Only the
    // last K, pressed after Alt was released, yields a character.
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP, WM_KEYDOWN, WM_CHAR}));
}

TEST_F(Queue, CharactersOfKeys)
{
    // An empty list of characters means that no character message may appear, as for Ctrl+Q,
    // function keys, Shift alone and Delete.
    struct Case {
        std::vector<int> modifiers;
        int key;
        std::vector<WPARAM> chars;
    } cases[] = {
        {{}, 'Q', {'q'}},
        {{VK_SHIFT}, 'Q', {'Q'}},
        {{}, '7', {'7'}},
        {{VK_SHIFT}, '7', {'&'}},
        {{}, VK_SPACE, {' '}},
        {{}, VK_OEM_MINUS, {'-'}},
        {{VK_SHIFT}, VK_OEM_MINUS, {'_'}},
        {{}, VK_NUMPAD0 + 4, {'4'}},
        {{}, VK_RETURN, {13}},
        {{}, VK_BACK, {8}},
        {{}, VK_TAB, {9}},
        {{}, VK_ESCAPE, {27}},
        {{VK_CONTROL}, 'Q', {}},
        {{}, VK_F1 + 2, {}},
        {{}, VK_SHIFT, {}},
        {{}, VK_DELETE, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharactersOf(c.modifiers, c.key), c.chars) << "key " << c.key;
}

TEST_F(Queue, CapsLockTogglesCaseAndShiftReversesIt)
{
    // The toggle takes effect when these queued messages are taken, which happens inside the first
    // CharactersOf call. It stays on for the second call, where Shift turns the letter back to
    // lower case.
    platform::InjectKey(VK_CAPITAL, true);
    platform::InjectKey(VK_CAPITAL, false);
    EXPECT_EQ(CharactersOf({}, 'B'), (std::vector<WPARAM>{'B'}));
    EXPECT_EQ(CharactersOf({VK_SHIFT}, 'B'), (std::vector<WPARAM>{'b'}));
}

TEST_F(Queue, CharacterComesRightAfterItsKey)
{
    platform::InjectKey('A', true);
    PostMessage(hwnd, WM_USER, 0, 0);
    // The character is created only after WM_USER was already queued, and must still come ahead of
    // it.
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_USER}));
}

TEST_F(Queue, MouseMessagesCarryClientPointAndButtons)
{
    platform::InjectMouseButton(VK_LBUTTON, true, 300, 200);
    MSG msg;
    // The filter finds the button message even if other input messages are queued before it.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.lParam), 300);
    EXPECT_EQ(HIWORD(msg.lParam), 200);
    EXPECT_EQ(msg.wParam & MK_LBUTTON, MK_LBUTTON);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    // The cursor position is in screen coordinates, so it is converted back before comparing it
    // with the injected client point.
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
}

TEST_F(Queue, PaintComesOnceWhenNothingElseIsQueued)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessage(hwnd, WM_USER, 0, 0);
    // Two invalidations merge into one paint, which waits for the posted message. RecordingProc
    // does not validate the window, yet the paint is not repeated.
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_USER, WM_PAINT}));
}

TEST_F(Queue, FocusChangesBecomeActivateMessages)
{
    platform::InjectFocus(false);
    // Losing focus a second time changes nothing, so only one deactivation may be recorded.
    platform::InjectFocus(false);
    platform::InjectFocus(true);
    DrainAll();
    EXPECT_EQ(g_seen, (std::vector<std::string>{std::to_string(WM_ACTIVATEAPP) + ":0", std::to_string(WM_ACTIVATEAPP) + ":1"}));
}

TEST_F(Queue, WaitingOnTheFakeClockMovesItOn)
{
    const std::uint32_t before = timeGetTime();
    // With nothing queued, the whole timeout passes at once on the fake clock.
    platform::WaitForMessage(50);
    EXPECT_EQ(timeGetTime(), before + 50);
    PostMessage(hwnd, WM_USER, 0, 0);
    platform::WaitForMessage(50);
    EXPECT_EQ(timeGetTime(), before + 50) << "a queued message ends the wait at once";
}

}  // namespace

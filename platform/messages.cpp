#include "platform/messages.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/messages_internal.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

struct QueuedMessage {
    MSG msg;
    bool input;  // converted window-system input: moves the key state when taken
};

struct WindowRecord {
    WNDPROC procedure;
    bool destroying;
};

// Posting may come from worker threads; everything else runs on the window thread.
std::mutex g_queueLock;
std::condition_variable g_queueSignal;
std::deque<QueuedMessage> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
HWND g_paintPending = nullptr;
std::function<void()> g_modalLoopHook;

// Window handles are numbers that are never reused, so a stale handle never names a new window.
std::map<std::uintptr_t, WindowRecord> g_windows;
// Starts at 1 because id 0 would be the null handle, which stands for "no window".
std::uintptr_t g_nextWindowId = 1;

// Key state: bit 0x80 down, bit 0x01 toggled. Async follows the keyboard, sync the messages taken.
std::array<std::uint8_t, 256> g_asyncKeys{};
std::array<std::uint8_t, 256> g_syncKeys{};

std::uintptr_t Id(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// Call with g_queueLock held: the pointer leads into g_windows and dangles once DestroyWindow
// erases the record.
WindowRecord* FindWindow(HWND hwnd)
{
    auto it = g_windows.find(Id(hwnd));
    return it == g_windows.end() ? nullptr : &it->second;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

void PressKey(std::array<std::uint8_t, 256>& keys, int virtualKey, bool down)
{
    auto& k = keys[static_cast<std::uint8_t>(virtualKey)];
    // The toggle bit flips only on the change from up to down, so auto-repeat leaves it alone.
    // From 0x00 a press gives 0x81 and the release 0x01; the next press gives 0x80 and its release
    // 0x00.
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = static_cast<std::uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

bool Down(const std::array<std::uint8_t, 256>& keys, int virtualKey) { return keys[static_cast<std::uint8_t>(virtualKey)] & 0x80; }

// The key state GetKeyState answers moves as input messages are taken from the queue.
void FollowTakenMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        PressKey(g_syncKeys, static_cast<int>(msg.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        PressKey(g_syncKeys, static_cast<int>(msg.wParam), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        PressKey(g_syncKeys, VK_LBUTTON, msg.message == WM_LBUTTONDOWN);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        PressKey(g_syncKeys, VK_RBUTTON, msg.message == WM_RBUTTONDOWN);
        break;
    default:
        break;
    }
}

void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool input, bool atFront = false)
{
    // The time stamp is that of queueing, not of removal, so a message keeps it however long it
    // waits.
    QueuedMessage entry{{hwnd, message, wParam, lParam, timeGetTime(), {0, 0}}, input};
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        if (atFront)
            g_queue.push_front(entry);
        else
            g_queue.push_back(entry);
    }
    g_queueSignal.notify_one();
}

// The character a key gives on a US layout with the current Shift and Caps Lock; 0 for none.
// Control combinations give no character.
WPARAM CharacterOf(int virtualKey)
{
    if (Down(g_syncKeys, VK_CONTROL) || Down(g_syncKeys, VK_MENU))
        return 0;
    const bool shift = Down(g_syncKeys, VK_SHIFT);
    const bool caps = g_syncKeys[VK_CAPITAL] & 0x01;
    // Shift and Caps Lock cancel each other. For 'A' (65), one of them alone gives 65, while
    // neither or both give 65 - 65 + 97 = 97, 'a'.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<WPARAM>((shift != caps) ? virtualKey : virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9')
        return static_cast<WPARAM>(shift ? ")!@#$%^&*("[virtualKey - '0'] : virtualKey);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return static_cast<WPARAM>('0' + virtualKey - VK_NUMPAD0);
    struct Symbol {
        int key;
        char plain, shifted;
    };
    static constexpr Symbol kSymbols[] = {
        {VK_SPACE, ' ', ' '},      {VK_BACK, 8, 8},           {VK_TAB, 9, 9},           {VK_RETURN, 13, 13},
        {VK_ESCAPE, 27, 27},       {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
        {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    for (const Symbol& s : kSymbols)
        if (s.key == virtualKey)
            return static_cast<WPARAM>(static_cast<unsigned char>(shift ? s.shifted : s.plain));
    return 0;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd) {
        // The lock covers only the check and is released at the end of this block, since Enqueue
        // takes the same mutex again.
        std::lock_guard<std::mutex> hold(g_queueLock);
        if (!g_windows.count(Id(hwnd)))
            return FALSE;
    }
    Enqueue(hwnd, message, wParam, lParam, false);
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is copied out under the lock and called without it, because a handler may
    // itself post, send, invalidate or destroy, and each of these locks the same mutex.
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        if (WindowRecord* w = FindWindow(hwnd))
            procedure = w->procedure;
    }
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Pumping comes before the lock is taken: converted events enter through Enqueue, which would
    // otherwise block on a mutex this thread already holds.
    platform::detail::PumpWindowEvents();
    const bool remove = removeFlags & PM_REMOVE;
    std::unique_lock<std::mutex> hold(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if ((hwnd && it->msg.hwnd != hwnd) || !InRange(it->msg.message, filterMin, filterMax))
            continue;
        *msg = it->msg;
        if (remove) {
            // Copied before the erase, which invalidates the iterator. A message only looked at
            // with PM_NOREMOVE leaves the key state unchanged until it is really taken.
            const bool input = it->input;
            g_queue.erase(it);
            if (input)
                FollowTakenMessage(*msg);
        }
        return TRUE;
    }
    // The thread's quit request belongs to no window, so a call that names a window never sees it.
    if (g_quitPosted && !hwnd && InRange(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, timeGetTime(), {0, 0}};
        if (remove)
            g_quitPosted = false;
        return TRUE;
    }
    if (g_paintPending && (!hwnd || hwnd == g_paintPending) && InRange(WM_PAINT, filterMin, filterMax)) {
        *msg = MSG{g_paintPending, WM_PAINT, 0, 0, timeGetTime(), {0, 0}};
        if (remove)
            g_paintPending = nullptr;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    // The character goes to the front so that it is read before keys typed later and already
    // queued. It is not marked as input, since the key message has already moved the key state.
    if (WPARAM character = CharacterOf(static_cast<int>(msg->wParam)))
        Enqueue(msg->hwnd, WM_CHAR, character, msg->lParam, false, true);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        g_quitPosted = true;
        g_quitCode = exitCode;
    }
    g_queueSignal.notify_one();
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // GetKeyState sets bit 15 of a short for a held key, so "down" shows as a negative number.
        if (wParam == VK_F4 && GetKeyState(VK_MENU) < 0)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE)
            ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    default:
        return 0;
    }
}

BOOL DestroyWindow(HWND hwnd)
{
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        WindowRecord* w = FindWindow(hwnd);
        if (!w || w->destroying)
            return FALSE;
        // The mark makes a second DestroyWindow from inside the WM_DESTROY handler answer FALSE
        // instead of recursing. The record itself has to stay until that message is sent, since
        // SendMessage looks up the procedure in it.
        w->destroying = true;
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    platform::detail::WindowDestroyed(hwnd);
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_windows.erase(Id(hwnd));
    // Runs after WM_DESTROY so that messages the handler posted to its own window go too.
    std::erase_if(g_queue, [hwnd](const QueuedMessage& q) { return q.msg.hwnd == hwnd; });
    if (g_paintPending == hwnd)
        g_paintPending = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> hold(g_queueLock);
    return hwnd && g_windows.count(Id(hwnd)) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    std::lock_guard<std::mutex> hold(g_queueLock);
    if (!FindWindow(hwnd))
        return FALSE;
    g_paintPending = hwnd;
    return TRUE;
}

short GetKeyState(int virtualKey)
{
    auto k = g_syncKeys[static_cast<std::uint8_t>(virtualKey)];
    // A held and toggled key (0x81) gives 0x8001, a toggled but released one (0x01) gives 1.
    return static_cast<short>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

short GetAsyncKeyState(int virtualKey)
{
    platform::detail::PumpWindowEvents();
    return static_cast<short>(Down(g_asyncKeys, virtualKey) ? 0x8000 : 0);
}

namespace platform {

void WaitForMessage(std::uint32_t timeoutMs)
{
    detail::PumpWindowEvents();
    if (detail::QueueHasMessages())
        return;
    // Sleeping stands in for the wait here; blocking on real events would not advance a fake
    // clock.
    if (IsFakeClock()) {
        Sleep(timeoutMs);
        return;
    }
    if (detail::WaitWindowEvent(timeoutMs))
        return;
    // Reached when there is no window system to wait on. The predicate is checked under the lock
    // before sleeping, so a message queued since the check above is not missed, and a spurious
    // wake-up goes back to waiting.
    std::unique_lock<std::mutex> hold(g_queueLock);
    g_queueSignal.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                           [] { return !g_queue.empty() || g_quitPosted || g_paintPending; });
}

void WaitInModalLoop(std::uint32_t ms)
{
    Sleep(ms);
    if (g_modalLoopHook)
        g_modalLoopHook();
}

void SetModalLoopHook(std::function<void()> hook) { g_modalLoopHook = std::move(hook); }

}  // namespace platform

namespace platform::detail {

HWND NewWindowRecord(WNDPROC procedure)
{
    std::lock_guard<std::mutex> hold(g_queueLock);
    std::uintptr_t id = g_nextWindowId++;
    g_windows[id] = WindowRecord{procedure, false};
    return reinterpret_cast<HWND>(id);
}

void KeyInput(HWND hwnd, int virtualKey, bool down, bool repeat)
{
    // Read before PressKey overwrites it, because bit 30 of lParam reports the state before this
    // event.
    const bool wasDown = Down(g_asyncKeys, virtualKey);
    PressKey(g_asyncKeys, virtualKey, down);
    if (!hwnd)
        return;  // the keyboard exists before any window: only its state moves
    // Alt combinations (without Ctrl) and F10 are system keys, as on Win32.
    const bool alt = Down(g_asyncKeys, VK_MENU) || (virtualKey == VK_MENU && !down);
    // Ctrl+Alt combinations stay ordinary keys. Releasing Alt counts as a system key although its
    // state is already up by now, which is why alt tests for that release separately.
    const bool system = (alt && !Down(g_asyncKeys, VK_CONTROL)) || virtualKey == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1; bit 29 Alt held; bit 30 previous state; bit 31 released.
    DWORD lParam = 1u | (alt ? 1u << 29 : 0u) | ((wasDown || repeat || !down) ? 1u << 30 : 0u) | (down ? 0u : 1u << 31);
    // A first press of a plain key carries lParam 1 and its release 0xC0000001; a first press of
    // F4 with Alt held carries 0x20000001.
    Enqueue(hwnd, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(lParam), true);
}

void MouseInput(HWND hwnd, UINT message, int x, int y)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        PressKey(g_asyncKeys, VK_LBUTTON, message == WM_LBUTTONDOWN);
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
        PressKey(g_asyncKeys, VK_RBUTTON, message == WM_RBUTTONDOWN);
    WPARAM flags = (Down(g_asyncKeys, VK_LBUTTON) ? MK_LBUTTON : 0) | (Down(g_asyncKeys, VK_RBUTTON) ? MK_RBUTTON : 0) |
                   (Down(g_asyncKeys, VK_SHIFT) ? MK_SHIFT : 0) | (Down(g_asyncKeys, VK_CONTROL) ? MK_CONTROL : 0);
    // Each coordinate is cut to 16 bits, so -1 travels as 0xFFFF; a receiver has to read the
    // halves as signed to get positions left of or above the picture.
    Enqueue(hwnd, message, flags, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)), true);
}

void ReleaseAllKeys()
{
    // Masking with 0x01 clears the held bit but keeps the toggle, so Caps Lock survives a loss of
    // focus. No key-up messages are queued.
    for (auto& k : g_asyncKeys)
        k &= 0x01;
    for (auto& k : g_syncKeys)
        k &= 0x01;
}

void ClearQueue()
{
    // Registered windows and the handle counter are left alone, so existing handles stay valid.
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_queue.clear();
    g_quitPosted = false;
    g_quitCode = 0;
    g_paintPending = nullptr;
    g_asyncKeys.fill(0);
    g_syncKeys.fill(0);
}

bool QueueHasMessages()
{
    std::lock_guard<std::mutex> hold(g_queueLock);
    return !g_queue.empty() || g_quitPosted || g_paintPending;
}

}  // namespace platform::detail

#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/letterbox.h"
#include "platform/messages_internal.h"
#include "platform/present.h"
#include "platform/present_internal.h"
#include "platform/program_icon.h"
#include "platform/sdl_window_internal.h"
#include "platform/trace.h"

namespace {

struct ClassRecord {
    WNDPROC procedure;
};

std::map<std::string, ClassRecord> g_classes;

HWND g_mainWindow = nullptr;  // the first window; it alone has an SDL window and gets input
// The activation state last announced to the main window; SetActive compares against it.
bool g_active = false;
POINT g_scriptedCursor{0, 0}; // screen position set by scripted input
bool g_cursorScripted = false;

// The signal handler does no more than set this; PumpWindowEvents later turns it into WM_CLOSE in
// the normal flow of the program.
std::atomic<bool> g_signalClose{false};

// Unknown means not tried yet. None also records a failed start, so SDL is not tried again until
// ShutdownWindowSystem resets it.
enum class Video { Unknown, Sdl, None };
Video g_video = Video::Unknown;

// Starts SDL video on first use and remembers the outcome, so a missing display is reported once.
// The headless request is looked at first, and then SDL video is not started at all.
bool VideoUp()
{
    if (g_video == Video::Unknown) {
        if (platform::HeadlessRequested()) {
            g_video = Video::None;
        } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            g_video = Video::Sdl;
            Trace("Video driver: %s\n", SDL_GetCurrentVideoDriver());
        } else {
            Trace("WARNING - no display (%s), running without a window\n", SDL_GetError());
            std::fprintf(stderr, "brakkel: no display (%s); running without a window\n", SDL_GetError());
            g_video = Video::None;
        }
    }
    return g_video == Video::Sdl;
}

extern "C" void OnCloseSignal(int) { g_signalClose = true; }

void SetProgramIcon(SDL_Window* window)
{
    constexpr int kSize = 32;
    static std::vector<std::uint32_t> pixels = platform::DrawProgramIcon(kSize);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// Tells the main window of a real change of activation and ignores repeats. ShowWindow has the
// message sent at once; SDL events and InjectFocus have it posted, to be handled from the queue.
void SetActive(bool active, bool sendNow)
{
    if (active == g_active || !g_mainWindow)
        return;
    // Stored before the message goes out, so a procedure that calls ShowWindow while handling it
    // finds the new state and does not set off a second message.
    g_active = active;
    if (!active)
        platform::detail::ReleaseAllKeys();
    if (sendNow)
        SendMessage(g_mainWindow, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    else
        PostMessage(g_mainWindow, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// Answers the Win32 virtual key, or 0 when there is none. Letters go by the layout's symbol first:
// on a French keyboard the key that types a gives 'A', though it sits where a US keyboard has Q.
// The remaining keys go by physical position.
int VirtualKeyOf(const SDL_Keysym& key)
{
    const SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<int>('A' + (code - SDLK_a));
    // Reached when the layout gives no letter from a to z, as with a Cyrillic one: the key then
    // counts as the US letter at that place.
    const SDL_Scancode scan = key.scancode;
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
        return 'A' + (scan - SDL_SCANCODE_A);
    // SDL numbers 0 after 9, on the digit row and the keypad alike, so these ranges stop at 9 and
    // the switch below handles 0.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
        return '1' + (scan - SDL_SCANCODE_1);
    if (scan >= SDL_SCANCODE_F1 && scan <= SDL_SCANCODE_F12)
        return VK_F1 + (scan - SDL_SCANCODE_F1);
    if (scan >= SDL_SCANCODE_KP_1 && scan <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (scan - SDL_SCANCODE_KP_1);
    switch (scan) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return 0;
    }
}

// Window-area coordinates to the picture's client coordinates.
void AreaToPicture(SDL_Window* window, int ax, int ay, int& cx, int& cy)
{
    int w = platform::kClientWidth, h = platform::kClientHeight;
    SDL_GetWindowSize(window, &w, &h);
    platform::AreaToClient(platform::FitClient(w, h), ax, ay, cx, cy);
}

// Mouse messages carry points on the picture: a cursor over the letterbox bars counts as being
// at the picture's edge, as a cursor at the edge of a full screen would.
void PostMouse(SDL_Window* window, UINT message, int ax, int ay)
{
    int cx = 0, cy = 0;
    AreaToPicture(window, ax, ay, cx, cy);
    platform::detail::MouseInput(g_mainWindow, message, std::clamp(cx, 0, platform::kClientWidth - 1),
                                 std::clamp(cy, 0, platform::kClientHeight - 1));
}

// Other windows of the program (a dialog's) run their own loops: their events are not the game's.
bool ForOtherWindow(const SDL_Event& e, SDL_Window* window)
{
    Uint32 id = 0;
    switch (e.type) {
    case SDL_WINDOWEVENT: id = e.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = e.key.windowID; break;
    case SDL_MOUSEMOTION: id = e.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
    // Other kinds, SDL_QUIT among them, are not tied to a window here and go on to Convert.
    default: return false;
    }
    return id != SDL_GetWindowID(window);
}

// Close requests and activation are posted, not sent, so the window procedure handles them from
// the message queue and not in the middle of draining SDL events.
void Convert(const SDL_Event& e)
{
    SDL_Window* window = platform::MainSdlWindow();
    if (!g_mainWindow || !window || ForOtherWindow(e, window))
        return;
    switch (e.type) {
    case SDL_QUIT:
        PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActive(true, false);
            break;
        // One user action can bring several of these in a row; SetActive passes on just the first.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:  // a window nobody sees draws no frames
        case SDL_WINDOWEVENT_HIDDEN:
            SetActive(false, false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            SetActive(true, false);
            break;
        // The last frame goes up again at once, without waiting for the game to answer the repaint
        // requested after it.
        case SDL_WINDOWEVENT_EXPOSED:
            platform::RepresentLastFrame();
            InvalidateRect(g_mainWindow, nullptr, FALSE);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            platform::RepresentLastFrame();  // letterboxed anew into the new size
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The picture has a fixed size: a maximize request becomes the system command.
            SDL_RestoreWindow(window);
            PostMessage(g_mainWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int vk = VirtualKeyOf(e.key.keysym))
            platform::detail::KeyInput(g_mainWindow, vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    case SDL_MOUSEMOTION:
        PostMouse(window, WM_MOUSEMOVE, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
            PostMouse(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, e.button.x, e.button.y);
        else if (e.button.button == SDL_BUTTON_RIGHT)
            PostMouse(window, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, e.button.x, e.button.y);
        break;
    }
    default:
        break;
    }
}

}  // namespace

// The handle is the address of a static byte: non-null and the same on every call, whatever name
// is given.
HINSTANCE GetModuleHandle(const char*)
{
    static char token;
    return reinterpret_cast<HINSTANCE>(&token);
}

// Answers 0 for a missing name or procedure, and for a name already registered, whose first
// procedure stays because emplace does not overwrite. Otherwise it answers the number of classes
// now registered, 2 for a second one; read it as success, not as an identifier.
WORD RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    auto [it, added] = g_classes.emplace(windowClass->lpszClassName, ClassRecord{windowClass->lpfnWndProc});
    return added ? static_cast<WORD>(g_classes.size()) : 0;
}

// CreateWindowEx hands over the procedure itself, not the class record, so windows already made do
// not depend on the entry erased here.
BOOL UnregisterClass(const char* className, HINSTANCE)
{
    return className && g_classes.erase(className) ? TRUE : FALSE;
}

// Answers null for an unknown class, a failed SDL window, or a WM_CREATE answered with -1. The
// record exists, and for the main window is stored in g_mainWindow, before WM_CREATE is sent, so
// the procedure can already use the handle there.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HINSTANCE instance, void* param)
{
    auto cls = className ? g_classes.find(className) : g_classes.end();
    if (cls == g_classes.end())
        return nullptr;
    const bool isMain = !g_mainWindow;
    SDL_Window* sdlWindow = nullptr;
    if (isMain && VideoUp()) {
        // Created hidden, so nothing shows before WM_CREATE has succeeded; ShowWindow reveals it.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        if ((style & WS_POPUP) && !(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        const int px = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
        const int py = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
        sdlWindow = SDL_CreateWindow(windowName ? windowName : "", px, py, width, height, flags);
        // A working display that refuses the window is a failure. Running without a window is for
        // when video did not come up at all.
        if (!sdlWindow) {
            Trace("ERROR - Can't create the window: %s\n", SDL_GetError());
            return nullptr;
        }
        SetProgramIcon(sdlWindow);
        SDL_StopTextInput();  // keys arrive as key events; characters come from TranslateMessage
    }
    HWND hwnd = platform::detail::NewWindowRecord(cls->second.procedure);
    if (isMain) {
        g_mainWindow = hwnd;
        g_active = false;
        // Null when there is no display; the functions below take a null SDL window as the sign of
        // that.
        platform::SetMainSdlWindow(sdlWindow);
        if (!sdlWindow) {
            // Without a window system the usual ways to close a program still close it.
            g_signalClose = false;
            std::signal(SIGINT, OnCloseSignal);
            std::signal(SIGTERM, OnCloseSignal);
        }
    }
    // The initialisers follow the field order of CREATESTRUCT: height before width, y before x.
    // The struct lives on the stack, so the procedure must not keep its address.
    CREATESTRUCT cs{param, instance, parent, height, width, y, x, style, windowName, className, exStyle};
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// TRUE means the handle is valid, not that the window was visible before, as it would in Win32.
// For a window other than the main one there is nothing to show, and the call simply succeeds.
BOOL ShowWindow(HWND hwnd, int showCommand)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (hwnd != g_mainWindow)
        return TRUE;
    SDL_Window* window = platform::MainSdlWindow();
    if (showCommand == SW_HIDE || showCommand == SW_MINIMIZE) {
        if (window && showCommand == SW_MINIMIZE)
            SDL_MinimizeWindow(window);
        else if (window)
            SDL_HideWindow(window);
        SetActive(false, true);
        return TRUE;
    }
    if (window) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    // Sent here without waiting for SDL's focus event, so it happens without a display too. A
    // focus event that follows finds the state unchanged and adds nothing.
    SetActive(true, true);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        SDL_DisplayMode mode{};
        // VideoUp may start SDL at this point, so the screen size can be asked for before a window
        // exists.
        if (VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
            return index == SM_CXSCREEN ? mode.w : mode.h;
        return index == SM_CXSCREEN ? 1024 : 768;  // a desktop that allows the window
    }
    default:
        return 0;  // no frames, captions or menu bars around the client area
    }
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = platform::detail::CursorScreenPosition();
    return TRUE;
}

// Works in two steps: taking off the window's position gives a point in the window area, and
// AreaToPicture undoes the letterboxing. With the window at (100, 50), screen point (300, 200) is
// area point (200, 150). Unlike PostMouse, this applies no clamp to the picture's edges.
BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!point || !IsWindow(hwnd))
        return FALSE;
    SDL_Window* window = platform::MainSdlWindow();
    if (hwnd != g_mainWindow || !window)
        return TRUE;  // a window without a picture sits at the screen's origin
    int wx = 0, wy = 0, cx = 0, cy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    AreaToPicture(window, point->x - wx, point->y - wy, cx, cy);
    point->x = cx;
    point->y = cy;
    return TRUE;
}

// The reverse of ScreenToClient: the picture point is placed in the window area first, then the
// window's position is added. Area point (200, 150) in a window at (100, 50) becomes (300, 200).
BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!point || !IsWindow(hwnd))
        return FALSE;
    SDL_Window* window = platform::MainSdlWindow();
    if (hwnd != g_mainWindow || !window)
        return TRUE;
    int wx = 0, wy = 0, w = platform::kClientWidth, h = platform::kClientHeight, ax = 0, ay = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &w, &h);
    platform::ClientToArea(platform::FitClient(w, h), point->x, point->y, ax, ay);
    point->x = wx + ax;
    point->y = wy + ay;
    return TRUE;
}

// Confines the cursor to a screen rectangle, or frees it when given null. Without an SDL window it
// succeeds and does nothing.
BOOL ClipCursor(const RECT* rect)
{
    SDL_Window* window = platform::MainSdlWindow();
    if (!window)
        return TRUE;
    if (!rect) {
        SDL_SetWindowMouseRect(window, nullptr);
        SDL_SetWindowGrab(window, SDL_FALSE);
        return TRUE;
    }
    // Screen coordinates to the window's own, at least one pixel each way.
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // With the window at (100, 50), left 110, top 70, right 110, bottom 90 gives an area at (10,
    // 20), 1 wide and 20 high. SDL takes it in window coordinates, so no letterbox conversion is
    // needed.
    const SDL_Rect area{static_cast<int>(rect->left) - wx, static_cast<int>(rect->top) - wy,
                        std::max(1, static_cast<int>(rect->right - rect->left)),
                        std::max(1, static_cast<int>(rect->bottom - rect->top))};
    SDL_SetWindowMouseRect(window, &area);
    SDL_SetWindowGrab(window, SDL_TRUE);
    return TRUE;
}

// Keeps a display count as Win32 does, so hides and shows must pair up. One hide from the start
// gives -1 and the cursor goes; a second gives -2, and it then takes two shows to reach 0 and see
// it again.
int ShowCursor(BOOL show)
{
    static int count = 0;
    count += show ? 1 : -1;
    if (platform::MainSdlWindow())
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

namespace platform {

// Unset, empty and exactly "0" mean no; another value means yes, even "false".
bool HeadlessRequested()
{
    const char* value = std::getenv("BRAKKEL_HEADLESS");
    return value && *value && std::strcmp(value, "0") != 0;
}

// The first call can itself start SDL video. Also true when a display was wanted but could not be
// opened.
bool IsHeadless() { return !VideoUp(); }

// Back at Unknown, the next VideoUp reads the environment and tries SDL afresh. Destroy the main
// window before this, as SDL's windows do not outlive its video subsystem.
void ShutdownWindowSystem()
{
    if (g_video == Video::Sdl)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_video = Video::Unknown;
}

void InjectKey(int virtualKey, bool down) { detail::KeyInput(g_mainWindow, virtualKey, down, false); }

void InjectMouseMove(int x, int y)
{
    if (!g_mainWindow)
        return;
    int wx = 0, wy = 0;
    if (SDL_Window* window = MainSdlWindow())
        SDL_GetWindowPosition(window, &wx, &wy);
    // From here until ResetInputState, GetCursorPos answers this position and not the real mouse.
    // With the window at (100, 50), a move to (20, 30) puts the cursor at (120, 80).
    g_scriptedCursor = POINT{wx + x, wy + y};
    g_cursorScripted = true;
    detail::MouseInput(g_mainWindow, WM_MOUSEMOVE, x, y);
}

void InjectMouseButton(int virtualButton, bool down, int x, int y)
{
    if (!g_mainWindow)
        return;
    // The move comes first, so the cursor is already at the point when the button message arrives.
    // A button other than left or right gives the move alone.
    InjectMouseMove(x, y);
    if (virtualButton == VK_LBUTTON)
        detail::MouseInput(g_mainWindow, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, x, y);
    else if (virtualButton == VK_RBUTTON)
        detail::MouseInput(g_mainWindow, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, x, y);
}

void InjectCloseRequest()
{
    if (g_mainWindow)
        PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
}

void InjectFocus(bool focused) { SetActive(focused, false); }

void ResizeMainWindowForTest(int width, int height)
{
    if (SDL_Window* window = MainSdlWindow())
        SDL_SetWindowSize(window, width, height);
}

// Queues the SDL event without minimizing the real window, so what gets exercised is Convert's
// handling of it. The change takes effect when events are next pumped.
void MinimizeMainWindowForTest(bool minimized)
{
    SDL_Window* window = MainSdlWindow();
    if (!window)
        return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
}

// Queues a key press, a click and a close under an id one above the main window's, which need not
// belong to a real window. ForOtherWindow keeps all three from the game.
void QueueOtherWindowEventsForTest()
{
    SDL_Window* window = MainSdlWindow();
    if (!window)
        return;
    const Uint32 other = SDL_GetWindowID(window) + 1;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = other;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = other;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = other;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// Gives GetCursorPos back to the real mouse and drops a close signal not yet collected. The window
// and its activation state stay as they are.
void ResetInputState()
{
    detail::ClearQueue();
    g_scriptedCursor = POINT{0, 0};
    g_cursorScripted = false;
    g_signalClose = false;
}

}  // namespace platform

namespace platform::detail {

void PumpWindowEvents()
{
    // Comes before the SDL window check because the signal handlers are installed just when there
    // is no such window. The exchange reads and clears in one step, so a signal landing right
    // after it is kept for the next pump.
    if (g_signalClose.exchange(false) && g_mainWindow)
        PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
    if (!MainSdlWindow())
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Convert(e);
}

// False means there was no SDL window to wait on and no time has passed, so the caller has to wait
// some other way. True covers both an event and a timeout. At most one event is converted; the
// rest stay queued for PumpWindowEvents.
bool WaitWindowEvent(std::uint32_t timeoutMs)
{
    if (!MainSdlWindow())
        return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)))
        Convert(e);
    return true;
}

// Undoes what CreateWindowEx set up for the main window; other windows have nothing to undo here.
void WindowDestroyed(HWND hwnd)
{
    if (hwnd != g_mainWindow)
        return;
    if (SDL_Window* window = MainSdlWindow()) {
        ClosePresenter();  // its renderer goes with the window; the last frame stays readable
        // Cleared ahead of the destroy, so MainSdlWindow does not hand out a window that is
        // already gone.
        SetMainSdlWindow(nullptr);
        SDL_DestroyWindow(window);
    } else {
        // Matches the windowless branch of CreateWindowEx, which installed the handlers: SIGINT
        // and SIGTERM end the program directly again.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    // With this null, the next CreateWindowEx makes a new main window.
    g_mainWindow = nullptr;
    g_active = false;
}

// A scripted position wins over the real mouse. Without an SDL window it is the only source, and
// is (0, 0) until a script moves it.
POINT CursorScreenPosition()
{
    if (g_cursorScripted || !MainSdlWindow())
        return g_scriptedCursor;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

}  // namespace platform::detail

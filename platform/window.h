#pragma once
// The program's window on SDL2: window classes and creation with Win32's names, the screen and
// cursor queries, desktop full screen, and scripted input for tests and headless runs.
//
// Without a display (BRAKKEL_HEADLESS=1, or no video driver that starts) windows are records
// without a picture: messages, activation and the cursor still work, input comes from the
// Inject* calls, and SIGINT/SIGTERM ask the main window to close. SDL's dummy driver gives a
// real, invisible SDL window.
//
// The window's client area is the 800x600 picture: there are no frames, captions or menu bars
// to account for, so a window's size is its client size. In full screen (the presenter's
// switch, platform/present.h) the picture is fitted into the desktop (platform/letterbox.h)
// and mouse messages are mapped back onto it.
#include <cstdint>

#include "platform/messages.h"
#include "platform/win32types.h"

// Window styles (only the ones that change the SDL window do anything).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;  // resizable
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles. There are never double-click messages, whatever the class asks for.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_SWAPBUTTON = 23;  // the window system here never swaps the buttons

// The part of Win32's class record the program fills. The icon is the program's own.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    HINSTANCE hInstance;
    const char* lpszIconName;
    const char* lpszClassName;
};

// Handed to WM_CREATE as lParam.
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HWND hwndParent;
    int cy, cx, y, x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// A non-null token for the running program.
HINSTANCE GetModuleHandle(const char* moduleName);

// 0 when the class name is missing or already registered.
WORD RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// Sends WM_CREATE (a procedure answering -1 refuses the window); shown at once with
// WS_VISIBLE. Only the first window gets an SDL window; it is the main window.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HINSTANCE instance, void* param);
// Showing the main window makes the program active (WM_ACTIVATEAPP sent) unless it already is.
BOOL ShowWindow(HWND hwnd, int showCommand);
int GetSystemMetrics(int index);
BOOL GetCursorPos(POINT* point);
// Screen to client coordinates through the picture's placement; may lie outside 0..799/0..599.
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
// A rectangle (screen coordinates) keeps the cursor inside it; none releases it.
BOOL ClipCursor(const RECT* rect);
// The display counter of the cursor (0 at start): shown while it is 0 or more. Answers the
// new count.
int ShowCursor(BOOL show);

namespace platform {

// BRAKKEL_HEADLESS is set to anything but "0": no window, sound or dialog device is opened.
bool HeadlessRequested();
bool IsHeadless();  // no window system: windows have no picture
// Releases the window system at the very end of the program.
void ShutdownWindowSystem();

// Scripted input for the main window, delivered the way window-system input is: through the
// queue when it is next polled. Coordinates are client coordinates of the picture. Keys may
// be held before the window exists (Shift at start).
void InjectKey(int virtualKey, bool down);
void InjectMouseMove(int x, int y);
void InjectMouseButton(int virtualButton, bool down, int x, int y);  // VK_LBUTTON or VK_RBUTTON
void InjectCloseRequest();  // the window's close box
void InjectFocus(bool focused);
// Test hooks on the SDL window: the window system resizes it (as a user dragging its frame
// would), minimizes or restores it (as its caption buttons would), or queues a key press, a
// click and a close request for another window of the program (a dialog's).
void ResizeMainWindowForTest(int width, int height);
void MinimizeMainWindowForTest(bool minimized);
void QueueOtherWindowEventsForTest();
// Back to the state of a fresh program: queue, quit request, keys, cursor, activation.
void ResetInputState();

}  // namespace platform

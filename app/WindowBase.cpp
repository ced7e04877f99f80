/*
 * Ties one native window to the application object. WindowProc finds the window object through
 * g_pCurrentWindow, offers each message to OnMessage and then to the handler for its type; true
 * means consumed, false passes the message to DefWindowProc. Create registers the object before
 * the native window exists, because messages already arrive during creation. When the window is
 * destroyed, OnDestroy deletes the application and posts the quit message, and Reset then drops
 * the links.
 */
#include "app/WindowBase.h"

#include <cstdint>

#include "app/AppBase.h"
#include "app/AppMainBase.h"

CWindowBase* g_pCurrentWindow = nullptr;

CWindowBase::CWindowBase() = default;

CWindowBase::~CWindowBase() { Destroy(); }

bool CWindowBase::Create(const CREATESTRUCT* cs, CAppMainBase* main, int showCommand)
{
    // Only one window can be registered at a time, so Create also fails on an object that already
    // has its window.
    if (!cs || !main || g_pCurrentWindow)
        return false;
    m_pMain = main;
    m_pApp = main->m_pApp;
    g_pCurrentWindow = this;
    m_bClosing = false;
    // WM_CREATE is sent before this call returns, so the links above must be set by now. m_hWnd
    // itself is still unset while OnCreate runs.
    m_hWnd = CreateWindowEx(cs->dwExStyle, cs->lpszClass, cs->lpszName, cs->style, cs->x, cs->y, cs->cx, cs->cy,
                            cs->hwndParent, cs->hInstance, cs->lpCreateParams);
    if (!m_hWnd) {
        // Gives up the registration, so that a later Create can succeed.
        Reset();
        return false;
    }
    ShowWindow(m_hWnd, showCommand);
    return true;
}

void CWindowBase::Destroy()
{
    // The window may already be gone, closed by OnClose, which leaves m_hWnd set. DestroyWindow
    // sends WM_DESTROY before it returns, so OnDestroy still finds m_pMain; resetting first would
    // skip the application's deletion.
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    Reset();
}

void CWindowBase::Reset()
{
    m_bClosing = false;
    m_hWnd = nullptr;
    m_pMain = nullptr;
    m_pApp = nullptr;
    // An object that was never registered must not remove another window's registration when it is
    // destroyed.
    if (g_pCurrentWindow == this)
        g_pCurrentWindow = nullptr;
}

bool CWindowBase::OnMessage(UINT, WPARAM, LPARAM) { return false; }
bool CWindowBase::OnCommandHook(int, int, LPARAM) { return false; }
bool CWindowBase::OnCreate(LPARAM) { return false; }

bool CWindowBase::OnClose()
{
    // The flag keeps a repeated WM_CLOSE from destroying the window twice. The result is true
    // because DefWindowProc would answer WM_CLOSE with a DestroyWindow of its own.
    if (!m_bClosing) {
        m_bClosing = true;
        DestroyWindow(m_hWnd);
    }
    return true;
}

bool CWindowBase::OnMove(int, int) { return false; }
bool CWindowBase::OnSize(WPARAM, int, int) { return false; }
// The application may be null, before it exists or after OnDestroy. The message then counts as
// unhandled, and for WM_PAINT the default procedure validates the window so that it is not sent
// again endlessly.
bool CWindowBase::OnPaint() { return m_pApp && m_pApp->OnPaint(); }
bool CWindowBase::OnChar(WPARAM c, LPARAM l) { return m_pApp && m_pApp->OnChar(c, l); }
bool CWindowBase::OnKeyDown(WPARAM k, LPARAM l) { return m_pApp && m_pApp->OnKeyDown(k, l); }
bool CWindowBase::OnKeyUp(WPARAM k, LPARAM l) { return m_pApp && m_pApp->OnKeyUp(k, l); }
bool CWindowBase::OnSysKeyDown(WPARAM k, LPARAM l) { return m_pApp && m_pApp->OnSysKeyDown(k, l); }
bool CWindowBase::OnSysCommand(WPARAM c) { return m_pApp && m_pApp->OnSysCommand(c); }

bool CWindowBase::OnActivateApp(WPARAM active, LPARAM)
{
    if (m_pMain)
        m_pMain->m_bActive = active != 0;
    // The flag is only noted; the default processing still takes place.
    return false;
}

bool CWindowBase::OnDestroy()
{
    if (m_pMain) {
        // The application is deleted first, and OnQuitDestroyed follows only if the program is
        // quitting. m_pApp is cleared afterwards so that late messages do not reach the deleted
        // object.
        m_pMain->DeleteApp();
        if (m_pMain->m_bQuitting)
            m_pMain->OnQuitDestroyed();
    }
    m_pApp = nullptr;
    PostQuitMessage(0);
    return false;
}

bool CWindowBase::OnLButtonDown(WPARAM, int, int) { return false; }
bool CWindowBase::OnRButtonDown(WPARAM, int, int) { return false; }
bool CWindowBase::OnLButtonUp(WPARAM, int, int) { return false; }
bool CWindowBase::OnRButtonUp(WPARAM, int, int) { return false; }
bool CWindowBase::OnMouseMove(WPARAM, int, int) { return false; }
bool CWindowBase::OnLButtonDblClk(WPARAM, int, int) { return false; }
bool CWindowBase::OnRButtonDblClk(WPARAM, int, int) { return false; }

bool CWindowBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word is the notification code and the low word the id: 0x00010065 gives code 1, an
    // accelerator, and id 101.
    const int notify = HIWORD(wParam);
    const int id = LOWORD(wParam);
    // The main object is asked first, then this window's hook, then the application; the first to
    // answer true ends the search.
    if (m_pMain && m_pMain->OnCommandHook(notify, id, lParam))
        return true;
    if (OnCommandHook(notify, id, lParam))
        return true;
    return m_pApp && m_pApp->OnCommand(notify, id, lParam);
}

// Removes up to n queued messages of one kind for this window and returns how many went; an n of 0
// or less removes none.
int CWindowBase::DrainMessages(UINT message, int n)
{
    if (!m_hWnd || message == WM_NULL)  // 0..0 would match every message
        return 0;
    int removed = 0;
    MSG msg;
    while (removed < n && PeekMessage(&msg, m_hWnd, message, message, PM_REMOVE))
        ++removed;
    return removed;
}

LRESULT CWindowBase::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowBase* w = g_pCurrentWindow;
    // Messages that arrive while no object is registered get the default treatment.
    if (!w)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // A true result ends the message here, even WM_DESTROY, whose normal handler would then not
    // run.
    if (w->OnMessage(message, wParam, lParam))
        return 0;
    // Signed: a captured mouse left of or above the picture has negative coordinates.
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    // A low or high word of 0xFFFB reads as 65531 unsigned, but as -5 after the cast. Both values
    // are computed for every message, yet used only by those that pack a position or size into
    // lParam.
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
    bool handled = false;
    switch (message) {
    case WM_CREATE: handled = w->OnCreate(lParam); break;
    case WM_DESTROY: handled = w->OnDestroy(); break;
    case WM_MOVE: handled = w->OnMove(x, y); break;
    case WM_SIZE: handled = w->OnSize(wParam, x, y); break;
    case WM_PAINT: handled = w->OnPaint(); break;
    case WM_CLOSE: handled = w->OnClose(); break;
    case WM_ACTIVATEAPP: handled = w->OnActivateApp(wParam, lParam); break;
    case WM_KEYDOWN: handled = w->OnKeyDown(wParam, lParam); break;
    case WM_KEYUP: handled = w->OnKeyUp(wParam, lParam); break;
    case WM_CHAR: handled = w->OnChar(wParam, lParam); break;
    case WM_SYSKEYDOWN: handled = w->OnSysKeyDown(wParam, lParam); break;
    case WM_COMMAND: handled = w->OnCommand(wParam, lParam); break;
    case WM_SYSCOMMAND: handled = w->OnSysCommand(wParam); break;
    case WM_MOUSEMOVE: handled = w->OnMouseMove(wParam, x, y); break;
    case WM_LBUTTONDOWN: handled = w->OnLButtonDown(wParam, x, y); break;
    case WM_LBUTTONUP: handled = w->OnLButtonUp(wParam, x, y); break;
    case WM_LBUTTONDBLCLK: handled = w->OnLButtonDblClk(wParam, x, y); break;
    case WM_RBUTTONDOWN: handled = w->OnRButtonDown(wParam, x, y); break;
    case WM_RBUTTONUP: handled = w->OnRButtonUp(wParam, x, y); break;
    case WM_RBUTTONDBLCLK: handled = w->OnRButtonDblClk(wParam, x, y); break;
    default: break;
    }
    return handled ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
}

/*
 * Plugs the game's own window and application into the framework's main object and routes window
 * events to the application. CAppMain hands out two objects it received by reference, so its
 * delete overrides destroy the window and end the application without freeing either object.
 * CGameWindow passes keys and mouse on through m_pApp, answering false while there is none, and
 * turns a maximise request into the full-screen command. The accelerator table is registered in
 * CAppMain's constructor because creation later loads it by name.
 */
#include "app/AppMain.h"

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include <iterator>

#include "platform/accel.h"
#include "platform/present.h"

void RegisterProgramAccelerators()
{
    // With FVIRTKEY the second column is a virtual key code; for letters that equals the
    // upper-case character, so Caps Lock plays no part.
    static constexpr ACCEL kTable[] = {
        {FVIRTKEY | FCONTROL, 'A', CMD_ABOUT},
        {FVIRTKEY | FCONTROL, 'E', 40020},  // end the game
        {FVIRTKEY | FCONTROL, 'N', 43041},  // next music track
        {FVIRTKEY | FCONTROL, 'O', CMD_OPTIONS},
        {FVIRTKEY | FCONTROL, 'S', 43039},  // save the game
        {FVIRTKEY | FCONTROL, 'X', CMD_EXIT},
        {FVIRTKEY, VK_F1, 42060},  // help
        {FVIRTKEY, VK_F5, CMD_REDRAW},
        {FVIRTKEY | FALT, VK_RETURN, CMD_TOGGLESCREEN},
    };
    platform::RegisterAcceleratorTable(kProgramResourceName, kTable, std::size(kTable));
}

bool CGameWindow::IsFullScreen() const
{
    return platform::IsPresenterFullScreen();
}

bool CGameWindow::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Erase requests can arrive while the window is still being created; nothing is painted
        // until the application's Init has finished.
        return g_bAppInitialised && OnPaint();
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off first:
        // 0xF032 & 0xFFF0 gives 0xF030, which is SC_MAXIMIZE.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return IsFullScreen();
        if ((wParam & 0xFFF0) == SC_MAXIMIZE && !IsFullScreen()) {
            // Posted, not sent, so the display switch starts from the message queue and not in the
            // middle of the system command.
            PostMessage(m_hWnd, WM_COMMAND, CMD_TOGGLESCREEN, 0);
            return true;
        }
        return false;
    case WM_INITMENU:
        return true;
    default:
        return false;
    }
}

bool CGameWindow::OnKeyDown(WPARAM key, LPARAM lParam) { return m_pApp && m_pApp->OnKeyDown(key, lParam); }

bool CGameWindow::OnActivateApp(WPARAM active, LPARAM thread)
{
    // The clip rectangle is shared by the whole desktop, so it is lifted before the user works in
    // another program.
    if (!active)
        ClipCursor(nullptr);
    return CWindowBase::OnActivateApp(active, thread);
}

bool CGameWindow::OnLButtonDown(WPARAM k, int x, int y) { return m_pApp && m_pApp->OnLButtonDown(k, x, y); }
bool CGameWindow::OnRButtonDown(WPARAM k, int x, int y) { return m_pApp && m_pApp->OnRButtonDown(k, x, y); }
bool CGameWindow::OnLButtonUp(WPARAM k, int x, int y) { return m_pApp && m_pApp->OnLButtonUp(k, x, y); }
bool CGameWindow::OnRButtonUp(WPARAM k, int x, int y) { return m_pApp && m_pApp->OnRButtonUp(k, x, y); }
bool CGameWindow::OnMouseMove(WPARAM k, int x, int y) { return m_pApp && m_pApp->OnMouseMove(k, x, y); }

CAppMain::CAppMain(CGameWindow& window, CAppBase& app) : m_window(window), m_app(app) { RegisterProgramAccelerators(); }

// Exit here, while the object is still a CAppMain: the base would delete the objects.
CAppMain::~CAppMain() { Exit(); }

CWindowBase* CAppMain::CreateWindowObject() { return &m_window; }

CAppBase* CAppMain::CreateAppObject() { return &m_app; }

void CAppMain::DeleteWindowObject() { m_window.Destroy(); }

void CAppMain::DeleteAppObject() { m_app.Term(); }

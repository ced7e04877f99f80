#pragma once
// The framework's window object: owns the main window's handle and turns its messages into
// calls on itself, and through those on the main object and the application object.
#include "platform/messages.h"
#include "platform/window.h"

class CAppMainBase;
class CAppBase;

class CWindowBase {
public:
    CWindowBase();
    virtual ~CWindowBase();
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // Refused without a record or main object, or while another window object has a window.
    virtual bool Create(const CREATESTRUCT* createStruct, CAppMainBase* main, int showCommand);
    virtual void Destroy();
    virtual void Reset();

    // Every handler answers "handled"; unhandled messages get the default processing.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);  // sees every message first
    virtual bool OnCommandHook(int notifyCode, int id, LPARAM lParam);
    virtual bool OnCreate(LPARAM createStruct);
    virtual bool OnClose();
    virtual bool OnMove(int x, int y);
    virtual bool OnSize(WPARAM type, int width, int height);
    virtual bool OnPaint();
    virtual bool OnChar(WPARAM character, LPARAM lParam);
    virtual bool OnKeyDown(WPARAM key, LPARAM lParam);
    virtual bool OnKeyUp(WPARAM key, LPARAM lParam);
    virtual bool OnSysKeyDown(WPARAM key, LPARAM lParam);
    virtual bool OnSysCommand(WPARAM command);
    virtual bool OnActivateApp(WPARAM active, LPARAM thread);
    virtual bool OnDestroy();
    virtual bool OnLButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonUp(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonUp(WPARAM keyFlags, int x, int y);
    virtual bool OnMouseMove(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonDblClk(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonDblClk(WPARAM keyFlags, int x, int y);
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);

    // Removes up to n queued messages of one id for this window; stops at the first miss.
    int DrainMessages(UINT message, int n);

    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    CAppMainBase* m_pMain = nullptr;
    CAppBase* m_pApp = nullptr;
    bool m_bClosing = false;
};

// The one window object whose window exists; the window procedure dispatches through it.
extern CWindowBase* g_pCurrentWindow;

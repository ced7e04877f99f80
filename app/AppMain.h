#pragma once
// The game's main object and window object.
#include "app/AppBase.h"
#include "app/AppMainBase.h"
#include "app/WindowBase.h"

// Name of the program's icon and accelerator table, and its window title.
constexpr const char* kProgramResourceName = "BRAKKEL";
constexpr const char* kProgramTitle = "Brakkel";
constexpr std::uint32_t kProgramCreateFlags = APPF_WINDOWED | APPF_CENTRED | APPF_OWNDC | APPF_NOSIZEFRAME;  // 0x115

// The accelerator table "BRAKKEL". There is no menu bar: its commands are reached through
// these keys.
void RegisterProgramAccelerators();

class CGameWindow : public CWindowBase {
public:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnActivateApp(WPARAM active, LPARAM thread) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnRButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool OnRButtonUp(WPARAM keyFlags, int x, int y) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;

private:
    bool IsFullScreen() const;
};

// Uses the program's one window object and one application object, which outlive it only in
// construction order: it neither creates nor deletes them.
class CAppMain : public CAppMainBase {
public:
    CAppMain(CGameWindow& window, CAppBase& app);
    ~CAppMain() override;
    CWindowBase* CreateWindowObject() override;
    CAppBase* CreateAppObject() override;
    void DeleteWindowObject() override;
    void DeleteAppObject() override;

private:
    CGameWindow& m_window;
    CAppBase& m_app;
};

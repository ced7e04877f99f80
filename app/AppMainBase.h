#pragma once
// The framework's main object: registers the window class, creates the window object and the
// application object, runs the message loop and calls the application's frame when the queue
// is empty and the program is active.
#include <cstdint>

#include "platform/accel.h"
#include "platform/window.h"

class CWindowBase;
class CAppBase;

// Creation flags of AppCreateParams (the game passes 0x115).
constexpr std::uint32_t APPF_WINDOWED = 0x01;      // the record's size, caption style
constexpr std::uint32_t APPF_MINIMIZEBOX = 0x02;   // caption, system menu and minimize box only
constexpr std::uint32_t APPF_CENTRED = 0x04;
constexpr std::uint32_t APPF_DBLCLKS = 0x08;
constexpr std::uint32_t APPF_OWNDC = 0x10;
constexpr std::uint32_t APPF_NOMENU = 0x20;
constexpr std::uint32_t APPF_POPUP = 0x40;         // thin border, no extended style
constexpr std::uint32_t APPF_HIDDEN = 0x80;
constexpr std::uint32_t APPF_NOSIZEFRAME = 0x100;

struct AppCreateParams {
    std::uint32_t size;  // sizeof(AppCreateParams), else CreateEx refuses
    std::uint32_t flags;
    HINSTANCE instance;
    char commandLine[256];
    char resourceName[128];  // icon and accelerators
    char title[256];         // empty: the resource name
    char className[128];     // empty: the resource name followed by "Class"
    std::int32_t width, height;  // outer size with APPF_WINDOWED
};

class CAppMainBase {
public:
    // What one turn of the message loop did.
    enum class LoopStep { Quit, Frame, Waited };
    static constexpr std::uint32_t kIdleWaitMs = 50;  // longest wait for events while no frames run

    CAppMainBase();
    virtual ~CAppMainBase();
    CAppMainBase(const CAppMainBase&) = delete;
    CAppMainBase& operator=(const CAppMainBase&) = delete;

    virtual bool CreateEx(const AppCreateParams* params, const WNDCLASS* windowClass, const CREATESTRUCT* createStruct);
    virtual bool Create(HINSTANCE instance, const char* title, const char* resourceName, const char* commandLine,
                        std::uint32_t flags, int width, int height);
    virtual bool CreateDefault(HINSTANCE instance, const char* name);
    virtual void Exit();
    virtual void Reset();
    // The message loop; answers the program's exit value (1 once WM_QUIT arrives, 0 without a window).
    virtual int Run();
    virtual void Quit(int code1, int code2);
    virtual void Idle();
    virtual void DeleteApp();
    virtual bool OnCommandHook(int notifyCode, int id, LPARAM lParam);
    virtual bool LoadAccelerators(const char* name);
    virtual void OnQuitDestroyed();
    virtual CWindowBase* CreateWindowObject();
    virtual CAppBase* CreateAppObject();
    virtual void DeleteWindowObject();
    virtual void DeleteAppObject();
    virtual void FillWndClass();
    virtual void FillCreateStruct();

    // One turn of the loop: every queued message, then one frame, or a wait for events while
    // frames do not run (inactive, or quitting).
    LoopStep RunOnce();
    bool FramesRunning() const { return m_bActive && m_bRunning; }
    // After n frames the program closes itself the normal way (headless runs); 0 = never.
    void SetFrameLimit(std::uint32_t frames) { m_nFrameLimit = frames; }

    CWindowBase* m_pWindow = nullptr;
    CAppBase* m_pApp = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HACCEL m_hAccel = nullptr;
    AppCreateParams m_params{};
    WNDCLASS m_wndClass{};
    CREATESTRUCT m_createStruct{};
    bool m_bActive = false;
    bool m_bRunning = false;
    bool m_bQuitting = false;
    int m_nExitCode[2] = {0, 0};
    std::uint32_t m_nFramesRun = 0;

private:
    bool m_bClassRegistered = false;
    std::uint32_t m_nFrameLimit = 0;
};

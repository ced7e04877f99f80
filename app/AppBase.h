#pragma once
// The framework's application base: frame pacing (a frame-rate cap, the clamped frame time,
// frames counted per second) and the input and command handlers the window passes on, all
// refusing here. The game's application object derives from it.
#include <cstdint>

#include "platform/win32types.h"

class CWindowBase;
class CAppMainBase;

class CAppBase {
public:
    static constexpr std::uint32_t kMaxFrameDelta = 100;  // ms; longer gaps count as this

    CAppBase();
    virtual ~CAppBase();
    CAppBase(const CAppBase&) = delete;
    CAppBase& operator=(const CAppBase&) = delete;

    // Refused without a window object that has a window. Starts the timer; no frame cap yet.
    virtual bool Init(CWindowBase* window, const char* commandLine);
    virtual void Term();
    virtual void Reset();
    virtual bool HasWindow() const;
    // One frame of the program; the base runs the frame step.
    virtual int Update();
    virtual bool OnCommand(int notifyCode, int id, LPARAM lParam);
    virtual bool OnPaint();
    virtual bool OnMouseMove(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonUp(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonUp(WPARAM keyFlags, int x, int y);
    virtual bool OnSysCommand(WPARAM command);
    virtual bool OnSysKeyDown(WPARAM key, LPARAM lParam);
    virtual bool OnKeyDown(WPARAM key, LPARAM lParam);
    virtual bool OnKeyUp(WPARAM key, LPARAM lParam);
    virtual bool OnChar(WPARAM character, LPARAM lParam);

    void SetTargetFps(int fps);
    void RestartFpsWindow(bool clearFps);
    void ResetFrameTimes();
    // Returns once n ms have passed: sleeps, and spins only the last fraction of a millisecond.
    void WaitMs(std::uint32_t n);
    // Measures the frame delta, holds the frame-rate cap and counts frames; returns 1.
    int FrameStep();
    // g_nFrameTime = the frame delta; the game clock moves on by it.
    void AdvanceGameClock() const;

    CWindowBase* m_pWindow = nullptr;
    CAppMainBase* m_pMain = nullptr;
    int m_nFps = 0;            // frames of the last completed one-second window
    int m_nTargetFps = 0;      // 0 = no cap
    int m_nFrameCount = 0;     // frames of the current window
    std::uint32_t m_nWindowStart = 0;
    std::uint32_t m_nTargetPeriod = 0;  // 1000 / target fps
    std::uint32_t m_nLastFrameStart = 0;
    std::uint32_t m_nFrameDelta = 0;    // 0..kMaxFrameDelta
    std::uint32_t m_nLastFrameEnd = 0;  // 0 = no frame yet
};

// The cursor into g_nMouseX/g_nMouseY, in client coordinates of g_hMainWnd.
void SampleMousePosition();

/*
 * Paces the program's frames and supplies input handlers that refuse by default. Init ties the
 * object to a window that already exists; from then on FrameStep measures the time since the step
 * before, waits if a frame cap asks for it, and counts the frame. AdvanceGameClock publishes that
 * measured time to the globals, so it belongs after the frame step and once per frame. Times are
 * unsigned timeGetTime values that are subtracted, which gives the right span even when the
 * counter wraps.
 */
#include "app/AppBase.h"

#include "app/AppGlobals.h"
#include "app/WindowBase.h"
#include "platform/timer.h"
#include "platform/window.h"

CAppBase::CAppBase() { Reset(); }

CAppBase::~CAppBase() { Reset(); }

bool CAppBase::Init(CWindowBase* window, const char*)
{
    if (!window || !window->m_hWnd)
        return false;
    m_pWindow = window;
    m_pMain = window->m_pMain;
    m_nTargetFps = 0;
    RestartFpsWindow(true);
    ResetFrameTimes();
    return true;
}

void CAppBase::Term() { Reset(); }

void CAppBase::Reset()
{
    m_pWindow = nullptr;
    m_pMain = nullptr;
    m_nFps = 0;
    m_nTargetFps = 0;
    m_nFrameCount = 0;
    m_nWindowStart = 0;
    m_nTargetPeriod = 0;
    m_nLastFrameStart = 0;
    m_nFrameDelta = 0;
    m_nLastFrameEnd = 0;
}

bool CAppBase::HasWindow() const { return m_pWindow != nullptr; }

int CAppBase::Update() { return FrameStep(); }

bool CAppBase::OnCommand(int, int, LPARAM) { return false; }
bool CAppBase::OnPaint() { return false; }
bool CAppBase::OnMouseMove(WPARAM, int, int) { return false; }
bool CAppBase::OnLButtonDown(WPARAM, int, int) { return false; }
bool CAppBase::OnRButtonDown(WPARAM, int, int) { return false; }
bool CAppBase::OnLButtonUp(WPARAM, int, int) { return false; }
bool CAppBase::OnRButtonUp(WPARAM, int, int) { return false; }
bool CAppBase::OnSysCommand(WPARAM) { return false; }
bool CAppBase::OnSysKeyDown(WPARAM, LPARAM) { return false; }
bool CAppBase::OnKeyDown(WPARAM, LPARAM) { return false; }
bool CAppBase::OnKeyUp(WPARAM, LPARAM) { return false; }
bool CAppBase::OnChar(WPARAM, LPARAM) { return false; }

void CAppBase::SetTargetFps(int fps)
{
    m_nTargetFps = fps;
    // A cap of 60 gives 1000 / 60 = 16 ms, rounded down. With 0 or less the old period stays in
    // the field, but FrameStep does not read it then.
    if (fps > 0)
        m_nTargetPeriod = 1000u / static_cast<std::uint32_t>(fps);
}

void CAppBase::RestartFpsWindow(bool clearFps)
{
    m_nFrameCount = 0;
    m_nWindowStart = timeGetTime();
    if (clearFps)
        m_nFps = 0;
}

void CAppBase::ResetFrameTimes()
{
    m_nLastFrameStart = timeGetTime();
    m_nFrameDelta = 0;
    m_nLastFrameEnd = 0;
}

void CAppBase::WaitMs(std::uint32_t n)
{
    // Wrap-safe, and an idle game does not keep a core busy.
    platform::WaitPast(timeGetTime() + n);
}

int CAppBase::FrameStep()
{
    timeBeginPeriod(1);
    std::uint32_t now = timeGetTime();
    // Measured from start to start, so it includes the wait made by the previous step. A stall of
    // 5000 ms counts as 100, which keeps the game clock from leaping.
    m_nFrameDelta = now - m_nLastFrameStart;
    if (m_nFrameDelta > kMaxFrameDelta)
        m_nFrameDelta = kMaxFrameDelta;
    m_nLastFrameStart = now;
    // The period runs from the end of the last step: with 16 ms allowed and 10 ms gone, 6 ms are
    // waited. The clock is read again afterwards so the next period starts after the wait.
    if (m_nTargetFps > 0 && m_nLastFrameEnd != 0) {
        const std::uint32_t elapsed = now - m_nLastFrameEnd;
        if (elapsed < m_nTargetPeriod) {
            WaitMs(m_nTargetPeriod - elapsed);
            now = timeGetTime();
        }
    }
    m_nLastFrameEnd = now;
    ++m_nFrameCount;
    if (m_nLastFrameStart - m_nWindowStart >= 1000u) {
        // Stored before the restart clears the count; passing false keeps this fresh result.
        m_nFps = m_nFrameCount;
        RestartFpsWindow(false);
    }
    // Must match the timeBeginPeriod(1) above, so an early return between the two would leave the
    // request open.
    timeEndPeriod(1);
    return 1;
}

void CAppBase::AdvanceGameClock() const
{
    g_nFrameTime = m_nFrameDelta;
    g_nGameClock += g_nFrameTime;
}

void SampleMousePosition()
{
    POINT p{0, 0};
    // If either call fails, the globals keep the last known position.
    if (GetCursorPos(&p) && ScreenToClient(g_hMainWnd, &p)) {
        g_nMouseX = p.x;
        g_nMouseY = p.y;
    }
}

/*
 * Defines the process-wide values with their start values; CAppBase::AdvanceGameClock writes the
 * clock pair and SampleMousePosition the mouse pair. Resetting destroys no window.
 */
#include "app/AppGlobals.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hMainWnd = nullptr;
bool g_bAppInitialised = false;
std::uint32_t g_nGameClock = 0;
std::uint32_t g_nFrameTime = 0;
std::int32_t g_nMouseX = 0;
std::int32_t g_nMouseY = 0;
bool g_bFrameFreeze = false;

void ResetProgramGlobals()
{
    g_hInstance = nullptr;
    g_hMainWnd = nullptr;
    g_bAppInitialised = false;
    g_nGameClock = 0;
    g_nFrameTime = 0;
    g_nMouseX = 0;
    g_nMouseY = 0;
    g_bFrameFreeze = false;
}

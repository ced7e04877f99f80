#pragma once
// The program's process-wide values: the module and main window, and what every frame
// publishes (game clock, frame time, mouse position).
#include <cstdint>

#include "platform/win32types.h"

extern HINSTANCE g_hInstance;   // kept by the entry point
extern HWND g_hMainWnd;         // the main window: target of every command
extern bool g_bAppInitialised;  // the application's Init has finished

// Game clock in ms: 0 at program start, advanced once per frame by g_nFrameTime (0..100).
extern std::uint32_t g_nGameClock;
extern std::uint32_t g_nFrameTime;
// Cursor in client coordinates of the main window, sampled at the start of each frame; may lie
// outside 0..799 / 0..599.
extern std::int32_t g_nMouseX;
extern std::int32_t g_nMouseY;
// Pause in cheat mode: while it and cheat mode are both on, no frame runs.
extern bool g_bFrameFreeze;

// Back to the values of a program that has just started.
void ResetProgramGlobals();

/*
 * Holds one borrowed window pointer; registering neither creates nor destroys a window.
 */
#include "platform/sdl_window_internal.h"

namespace {
SDL_Window* g_mainWindow = nullptr;
}

namespace platform {
SDL_Window* MainSdlWindow() { return g_mainWindow; }
void SetMainSdlWindow(SDL_Window* window) { g_mainWindow = window; }
}  // namespace platform

#pragma once
// Shared inside platform/ (and with its tests) only: the one SDL window, created by the window
// service and drawn into by the presenter.
struct SDL_Window;

namespace platform {
SDL_Window* MainSdlWindow();
void SetMainSdlWindow(SDL_Window* window);
}  // namespace platform

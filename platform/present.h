#pragma once
// The presenter: shows the primary surface (16-bit 5-6-5) in the main window through one SDL
// renderer and one streaming texture, scaled and letterboxed into the window or the desktop in
// full screen. Presents never wait for the vertical blank, so a run of partial presents costs
// no frames. Without a window only the frame buffer below is kept (headless runs).
#include <cstdint>
#include <vector>

namespace platform {

// Full screen is the desktop-sized window with the picture letterboxed; off is the normal
// window. The DirectDraw cooperative level drives it.
void SetPresenterFullScreen(bool fullScreen);
bool IsPresenterFullScreen();

// Draws the last presented frame again (after the window was exposed or resized).
void RepresentLastFrame();

// The last presented frame: false while nothing has been presented yet.
bool ReadPresentedFrame565(std::vector<std::uint16_t>& pixels, int& width, int& height);
bool ReadPresentedFrameRgb888(std::vector<std::uint8_t>& rgb, int& width, int& height);
// Number of presents since the program started (whole and partial).
int PresentCount();
// True while presents reach an SDL renderer (a window is registered).
bool PresenterHasRenderer();

// For tests that run without the window service: makes (or destroys) an SDL window of the
// given size under the current video driver and registers it as the main window.
bool OpenTestWindow(int width, int height);
void CloseTestWindow();
// Whether the registered main window currently covers the desktop.
bool MainWindowIsFullScreen();
// What the renderer last put into the window, as 0xRRGGBB values row by row; false without one.
bool ReadWindowPixelsForTest(std::vector<std::uint32_t>& pixels, int& width, int& height);

}  // namespace platform
